// The main window's keys: each runs its command through the real widgets, the menus
// show them, and Tab walks the window in the order of its layout.
#include "UiRig.h"
#include "ui/main/AttachmentPanel.h"
#include "ui/main/CategoryTreePanel.h"
#include "ui/main/DocumentListPanel.h"
#include "ui/main/GroupStrip.h"
#include "ui/main/ListToolStrip.h"
#include "ui/main/MainMenus.h"

#include <QAction>
#include <QComboBox>
#include <QMenu>
#include <QTableView>
#include <QToolButton>

using namespace uitest;

namespace {

// Closes the next modal dialog once it shows and tells its object name.
class ModalCloser
{
public:
    // The key press that opens a modal dialog does not return until that dialog closes, so the
    // closing has to come from a timer, which keeps firing inside the dialog's own event loop. An
    // instance must therefore exist before the key is pressed.
    ModalCloser()
    {
        m_timer.setInterval(5);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            QWidget* w = QApplication::activeModalWidget();
            // A dialog that is not visible yet is left for a later tick, so a recorded name proves
            // that the dialog was really shown.
            if (!w || !w->isVisible())
                return;
            shown << w->objectName();
            w->close();
        });
        m_timer.start();
    }
    // A dialog that stayed open after close() would be found again on the next tick and listed
    // twice. Comparing with a one-name list thus checks that one dialog came up and that one close
    // ended it.
    QStringList shown;

private:
    QTimer m_timer;
};

struct KeyRig : StartedWindow
{
    KeyRig() { activate(); }
    // Also after a dialog closed: the offscreen platform hands the activation back to no one.
    void activate()
    {
        QApplication::processEvents();
        window().activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window()));
        QApplication::processEvents();
    }
    TFormMainForm& window() { return rig->window; }
    QTableView* list() { return window().listPanel()->view(); }
    void press(QWidget* target, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::keyClick(target, Qt::Key(key), modifiers);
        QApplication::processEvents();
    }
    // The target is looked up at each press, so a key goes wherever the previous command left the
    // focus. The window itself stands in when no widget has it.
    void pressInWindow(int key, Qt::KeyboardModifiers modifiers)
    {
        press(QApplication::focusWidget() ? QApplication::focusWidget() : &window(), key, modifiers);
    }
};

} // namespace

TEST(MainWindowKeys, EachShortcutRunsItsCommand)
{
    KeyRig k;
    const int group = k.rig->state.currentGroup();
    // These two documents bypass the list, which still shows 0 rows. That gap is what makes the
    // effect of F5 below visible as a change from 0 to 2.
    k.rig->add(group, "Umowa najmu");
    k.rig->add(group, "Polisa");
    EXPECT_EQ(k.list()->model()->rowCount(), 0) << "saved behind the window's back";

    // F5 also where the list has the focus (the list keeps unmodified keys for its search).
    k.list()->setFocus();
    QApplication::processEvents();
    ASSERT_EQ(QApplication::focusWidget(), k.list());
    k.pressInWindow(Qt::Key_F5, Qt::NoModifier);
    EXPECT_EQ(k.list()->model()->rowCount(), 2) << "F5 reads the list again";

    k.pressInWindow(Qt::Key_F, Qt::ControlModifier);
    EXPECT_EQ(QApplication::focusWidget(), k.window().toolStrip()->search());

    bool printMenuShown = false;
    QObject::connect(k.window().menus().popupPrint, &QMenu::aboutToShow, [&] { printMenuShown = true; });
    k.pressInWindow(Qt::Key_P, Qt::ControlModifier);
    EXPECT_TRUE(printMenuShown) << "Ctrl+P";
    // Qt treats an open popup as the active window when it matches shortcuts, so a menu left open
    // would keep Ctrl+N from reaching the main window.
    if (QWidget* popup = QApplication::activePopupWidget())
        popup->close();

    {
        ModalCloser closer;
        k.pressInWindow(Qt::Key_N, Qt::ControlModifier);
        EXPECT_EQ(closer.shown, QStringList{"TFormSegregator"}) << "Ctrl+N";
    }

    k.activate();
    k.list()->setFocus();
    k.list()->selectRow(0);
    QApplication::processEvents();
    {
        ModalCloser closer;
        k.press(k.list(), Qt::Key_Return);
        EXPECT_EQ(closer.shown, QStringList{"TFormSegregator"}) << "Enter on the list";
    }
    k.activate();
    k.list()->setFocus();
    k.press(k.list(), Qt::Key_Delete);
    // Questions go to the recording dialogs and not to a real message box, so a closer would not
    // see this one. It is counted here instead.
    ASSERT_EQ(k.dialogs.questions.size(), 1) << "Delete asks first";
    EXPECT_EQ(k.list()->model()->rowCount(), 2) << "the question was not answered Yes";

    // Enter and Delete in the search box keep their own meaning.
    k.dialogs.questions.clear();
    QLineEdit* search = k.window().toolStrip()->search();
    search->setFocus();
    {
        // One closer watches both keys. Dialogs would show up in its list and a delete question in
        // the recorded questions, so both have to stay empty.
        ModalCloser closer;
        k.press(search, Qt::Key_Return);
        k.press(search, Qt::Key_Delete);
        EXPECT_TRUE(closer.shown.isEmpty());
    }
    EXPECT_TRUE(k.dialogs.questions.isEmpty());

    k.activate();
    k.list()->clearSelection();
    k.list()->selectRow(0);
    QApplication::processEvents();
    // Calling the timer's slot directly brings the attachment panel up to date at once. The button
    // is then checked first, so a failure below points to the key and not to a disabled command.
    k.window().TimerShowInfoDokTimer();
    ASSERT_TRUE(k.window().attachmentPanel()->addButton()->isEnabled());
    {
        ModalCloser closer;
        k.pressInWindow(Qt::Key_A, Qt::ControlModifier | Qt::ShiftModifier);
        EXPECT_EQ(closer.shown, QStringList{"TFormZalacznikEdycja"}) << "Ctrl+Shift+A";
    }
    k.activate();

}

TEST(MainWindowKeys, MenusShowTheKeysBesideTheirEntries)
{
    KeyRig k;
    MainMenus& menus = k.window().menus();
    EXPECT_EQ(menus.add->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_N));
    EXPECT_EQ(menus.popAdd->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_N));
    EXPECT_EQ(menus.popAddAttachment->shortcut(), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_A));
    // Enter and Del appear as text after a tab, which Qt menus draw in the shortcut column. They
    // are not compared as shortcuts of the action, in line with the search box keeping both keys
    // for itself.
    for (QAction* a : {menus.edit, menus.popEdit})
        EXPECT_TRUE(a->text().endsWith("\tEnter")) << a->text().toStdString();
    for (QAction* a : {menus.remove, menus.popDelete})
        EXPECT_TRUE(a->text().endsWith("\tDel")) << a->text().toStdString();
    EXPECT_TRUE(k.window().toolStrip()->printButton()->toolTip().contains("Ctrl+P"));
    EXPECT_TRUE(k.window().categoryPanel()->refreshButton()->toolTip().contains("F5"));
}

TEST(MainWindowKeys, TabFollowsTheLayout)
{
    KeyRig k;
    TFormMainForm& w = k.window();
    QWidget* start = w.groupStrip()->groups();
    const QList<QWidget*> parts = {w.groupStrip(), w.categoryPanel(), w.listPanel(), w.attachmentPanel(),
                                   w.toolStrip()};
    // The part each stop belongs to, in Tab order from the group selector.
    QList<int> seen;
    QWidget* stop = start;
    // The focus chain is a ring, so the walk ends when it returns to the start; 200 steps is a
    // bound against a chain that never does.
    for (int steps = 0; steps < 200; ++steps) {
        // The chain also holds widgets that Tab skips, hence the policy test. Neighbouring stops
        // in one part are merged: parts 0, 0, 1, 1, 2 give 0, 1, 2. Going back to an earlier part
        // adds it again, as in 0, 1, 0, and fails the comparison.
        for (int p = 0; p < parts.size(); ++p)
            if ((stop->focusPolicy() & Qt::TabFocus) && (parts.at(p) == stop || parts.at(p)->isAncestorOf(stop)) &&
                (seen.isEmpty() || seen.last() != p))
                seen << p;
        stop = stop->nextInFocusChain();
        if (stop == start)
            break;
    }
    EXPECT_EQ(seen, QList<int>({0, 1, 2, 3, 4}));
}
