// The document commands reached from the main window: buttons, menus and the pop-up.
#include "UiRig.h"
#include "EditingRig.h"
#include "ui/dialogs/TFormKosz.h"

#include <QClipboard>
#include <QMenu>
#include <QTableView>
#include <QToolButton>
#include <QTreeWidget>

using namespace uitest;

namespace {

// Drives the document commands through the main window's real widgets, looked up by object name,
// and compares the rig's records, the selection and the recorded questions afterwards. Tests add
// records straight to the rig and then call OdswiezListe so that the list shows them before rows
// are selected. Answers are queued in dialogs.answers before the command that asks, and work
// inside a modal window is queued on a zero timer before the click that opens it.
struct Window : StartedWindow
{
    QTableView* list() { return rig->find<QTableView>("ListViewItems"); }
    void selectRows(const QList<int>& rows)
    {
        // Rows are added with the Select flag, which keeps what is already selected, so the old
        // selection has to go first. An empty list therefore means nothing selected.
        list()->clearSelection();
        for (int r : rows)
            list()->selectionModel()->select(list()->model()->index(r, 0),
                                             QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    QMenu* popup()
    {
        auto* menu = rig->find<QMenu>("PopupMenuAkcje");
        // Emits the signal by name, so the slots that prepare the entries run without a menu
        // opening on screen.
        QMetaObject::invokeMethod(menu, "aboutToShow");
        return menu;
    }
    QAction* popupEntry(const char* name) { return rig->find<QAction>(QLatin1String(name)); }
};

TEST(WindowCommands, AddThroughTheButtonShowsTheNewDocumentSelected)
{
    Window w;
    w.rig->add(1, "Stary");
    w.rig->window.OdswiezListe(false, QString());
    // The click below does not return until the modal editor closes. The timer fires inside the
    // editor's own event loop, fills in the name and saves, which lets the click return.
    QTimer::singleShot(0, [] {
        auto* editor = qobject_cast<TFormSegregator*>(QApplication::activeModalWidget());
        ASSERT_NE(editor, nullptr);
        editingtest::typeText(editor->findChild<QLineEdit*>("AdvEditNazwa"), "Nowy dokument");
        editor->findChild<QPushButton*>("ButtonZapisz")->click();
    });
    QTest::mouseClick(w.rig->find<QToolButton>("SpeedButtonDodajForm"), Qt::LeftButton);
    ASSERT_EQ(w.rig->baza.items.records.size(), 2);
    const DA_Item* selected = w.rig->window.selectedDocument();
    ASSERT_NE(selected, nullptr);
    EXPECT_EQ(selected->name, "Nowy dokument");
}

TEST(WindowCommands, PopUpCopiesDeletesAndMovesTheSelectedDocuments)
{
    Window w;
    const DA_Item a = w.rig->add(1, "A", "N-1");
    w.rig->add(1, "B");
    w.rig->add(1, "C");
    w.rig->window.OdswiezListe(false, QString());
    // The row is looked up by id, so the test does not depend on how the list sorts the three
    // documents.
    const int rowA = w.rig->baza.items.rowOf(a.id());

    w.selectRows({});
    w.popup();
    EXPECT_FALSE(w.popupEntry("Utwrzkopibezzacznikw2")->isEnabled());
    EXPECT_TRUE(w.rig->find<QMenu>("KopiujOgolne")->menuAction()->isVisible());
    EXPECT_FALSE(w.rig->find<QMenu>("KopiujCelne")->menuAction()->isVisible());

    w.selectRows({rowA});
    w.popup();
    w.rig->find<QMenu>("KopiujOgolne")->actions()[1]->trigger();
    EXPECT_EQ(QApplication::clipboard()->text(), "N-1");
    w.popupEntry("Utwrzkopibezzacznikw2")->trigger();
    // Three added documents and the copy make four, and the selection has moved from A to its
    // copy.
    EXPECT_EQ(w.rig->baza.items.records.size(), 4);
    EXPECT_EQ(w.rig->window.selectedDocument()->name, "A - kopia");

    // The group menu disables the current group; moving asks first.
    w.selectRows({0, 1});
    w.popup();
    QMenu* groups = w.rig->find<QMenu>("grupy1");
    ASSERT_EQ(groups->actions().size(), 5);
    EXPECT_FALSE(groups->actions()[0]->isEnabled());
    w.dialogs.answers = {UserDialogs::Yes};
    groups->actions()[1]->trigger();
    // Moving rows 0 and 1 takes them out of the records of the current group: 4 - 2 = 2.
    EXPECT_EQ(w.rig->baza.items.records.size(), 2);

    w.selectRows({0, 1});
    w.dialogs.answers = {UserDialogs::Yes};
    QTest::mouseClick(w.rig->find<QToolButton>("SpeedButtonUsun"), Qt::LeftButton);
    EXPECT_EQ(w.rig->baza.items.records.size(), 0);
    // The move above asked a question too and the recorder keeps both, so the delete question is
    // the last one.
    EXPECT_EQ(w.dialogs.questions.last(), "Czy usunąć wszystkie zaznaczone pozycje?");
}

TEST(WindowCommands, DeletedDocumentsComeBackByCtrlZAndFromTheTrashWindow)
{
    Window w;
    const DA_Item a = w.rig->add(1, "Umowa", "U-1");
    const DA_Item b = w.rig->add(1, "Polisa");
    w.rig->window.OdswiezListe(false, QString());
    w.selectRows({0, 1});
    w.dialogs.answers = {UserDialogs::Yes};
    QTest::mouseClick(w.rig->find<QToolButton>("SpeedButtonUsun"), Qt::LeftButton);
    ASSERT_EQ(w.rig->baza.items.records.size(), 0);
    QAction* undo = w.rig->find<QAction>("Cofnij1");
    EXPECT_TRUE(undo->isEnabled());
    EXPECT_EQ(undo->shortcut(), QKeySequence(QKeySequence::Undo));
    QApplication::processEvents();
    w.rig->window.activateWindow();
    // Ctrl+Z is matched against the action's shortcut only while its window is active. The event
    // rounds before and after let the activation and the focus change take effect before the key
    // is sent.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w.rig->window));
    QApplication::processEvents();
    w.list()->setFocus();
    QApplication::processEvents();
    QTest::keyClick(w.list(), Qt::Key_Z, Qt::ControlModifier);
    QApplication::processEvents();
    EXPECT_EQ(w.rig->baza.items.records.size(), 2) << "one undo brings back the whole delete";
    // Both documents were one undo step, so nothing is left to undo.
    EXPECT_FALSE(undo->isEnabled());

    // One more delete, and the trash window restores it.
    w.selectRows({w.rig->baza.items.rowOf(a.id())});
    w.dialogs.answers = {UserDialogs::Yes};
    QTest::mouseClick(w.rig->find<QToolButton>("SpeedButtonUsun"), Qt::LeftButton);
    ASSERT_EQ(w.rig->baza.items.records.size(), 1);
    QStringList shown;
    QTimer::singleShot(0, [&] {
        auto* trash = qobject_cast<TFormKosz*>(QApplication::activeModalWidget());
        ASSERT_NE(trash, nullptr);
        auto* list = trash->findChild<QTreeWidget*>("ListaKosz");
        // The two documents brought back by undo are no longer in the trash, so only the later
        // delete is listed.
        ASSERT_EQ(list->topLevelItemCount(), 1);
        for (int c = 0; c < list->columnCount(); ++c)
            shown << list->topLevelItem(0)->text(c);
        // The cell texts are copied before this point because restoring takes the row out of the
        // list.
        list->topLevelItem(0)->setSelected(true);
        trash->findChild<QPushButton*>("ButtonPrzywroc")->click();
        EXPECT_EQ(list->topLevelItemCount(), 0);
        trash->findChild<QPushButton*>("ButtonZamknij")->click();
    });
    w.rig->find<QAction>("Kosz1")->trigger();
    // Guards the indexes 0 and 2 below, and also fails when the timer code stopped before it
    // reached the list.
    ASSERT_GE(shown.size(), 4);
    EXPECT_EQ(shown[0], "Dokument");
    EXPECT_EQ(shown[2], "Umowa [U-1]");
    ASSERT_EQ(w.rig->baza.items.records.size(), 2);
    EXPECT_EQ(w.rig->window.selectedDocument()->id(), a.id()) << "the restored document is selected";
    Q_UNUSED(b);
}

} // namespace
