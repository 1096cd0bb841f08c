// Enter, Esc and Ctrl+S in the editors and dialogs, pressed on the real widgets.
#include "EditingRig.h"
#include "TestFolders.h"
#include "attachments/DocFiles.h"
#include "config/Groups.h"
#include "config/Settings.h"
#include "ui/dialogs/TFormSegregatory.h"
#include "ui/dialogs/TFormUstawieniaProgramu.h"
#include "ui/dialogs/TFormZalacznikEdycja.h"

#include <QComboBox>
#include <QMenu>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

using namespace editingtest;

namespace {

// Keyboard focus belongs to the active window, so the key tests must wait for activation before
// they press anything. The function returns void because ASSERT_ macros leave the function they
// stand in with a plain return.
void showActive(QWidget* w)
{
    w->show();
    w->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w));
}

// Presses Enter in the control as a user would; returns the control that has the focus after.
QWidget* pressEnterIn(QWidget* field)
{
    // Events are processed after setting the focus and again after the key, so that queued focus
    // changes are finished before the focus is read.
    field->setFocus();
    QApplication::processEvents();
    // The key goes to the widget that really holds the focus, which need not be the named field
    // itself; the field is used only when nothing has the focus.
    QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : field;
    QTest::keyClick(target, Qt::Key_Return);
    QApplication::processEvents();
    return QApplication::focusWidget();
}

void pressCtrlS(QWidget* dialog)
{
    // Sent to the focused widget, so the shortcut has to work from inside an edit field and not
    // only on the dialog.
    QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : dialog;
    QTest::keyClick(target, Qt::Key_S, Qt::ControlModifier);
    QApplication::processEvents();
}

// Enter in each named single-line field leaves the dialog open, pops up no menu and no
// dialog, and moves the focus on.
void expectEnterMovesOn(QDialog& dialog, const QStringList& fields, const std::function<void()>& nothingElse)
{
    for (const QString& name : fields) {
        auto* field = dialog.findChild<QWidget*>(name);
        ASSERT_NE(field, nullptr) << name.toStdString();
        QWidget* after = pressEnterIn(field);
        EXPECT_TRUE(dialog.isVisible()) << "Enter in " << name.toStdString() << " closed the dialog";
        EXPECT_EQ(QApplication::activePopupWidget(), nullptr) << "Enter in " << name.toStdString() << " opened a menu";
        // A modal dialog may be its own active modal widget; any other one means that Enter opened
        // something.
        EXPECT_EQ(QApplication::activeModalWidget(), dialog.isModal() ? &dialog : nullptr) << name.toStdString();
        // Focus that ends up on a child of the same field, such as the inner line edit of a combo
        // box, does not count as moved on.
        EXPECT_TRUE(after && after != field && !field->isAncestorOf(after))
            << "Enter in " << name.toStdString() << " kept the focus";
        // The caller's own check runs after each field, so a failure shows up at the field that
        // caused it.
        nothingElse();
        // Puts the dialog back in order after a failure, so that one bad field does not make the
        // following ones fail too.
        if (QWidget* popup = QApplication::activePopupWidget())
            popup->close();
        if (!dialog.isVisible())
            showActive(&dialog);
    }
}

TEST(DialogKeys, EnterInTheGeneralEditorMovesToTheNextFieldAndNeverOpensTheBinderMenu)
{
    Rig rig;
    // With a binder present the menu would have something to show, so its staying closed means
    // something.
    rig.addBinder("Segregator A", {"Teczka 1"});
    TFormSegregator editor(rig.archive.state, rig.store());
    DA_Item item;
    item.name = "Umowa";
    item.binder = "Segregator A";
    editor.setItem(&item);
    showActive(&editor);
    expectEnterMovesOn(editor,
                       {"AdvEditNazwa", "AdvEditNumer", "AdvComboBoxWystawca", "AdvComboBoxMiejsceWystawienia",
                        "AdvEditDataWydania", "AdvEditDataWazosci", "AdvEditWartosc", "AdvEditSegregatorName",
                        "AdvComboBoxTeczka"},
                       [&] {
                           EXPECT_FALSE(editor.binderMenu()->isVisible());
                           EXPECT_FALSE(editor.manager()->isVisible());
                           EXPECT_FALSE(editor.saved());
                       });
    // Enter from the name lands in the number: the order follows the form.
    EXPECT_EQ(pressEnterIn(child<QWidget>(&editor, "AdvEditNazwa")), child<QWidget>(&editor, "AdvEditNumer"));
    // Moving through the fields writes nothing to the record.
    EXPECT_EQ(item.name, "Umowa");
}

TEST(DialogKeys, EnterInTheCustomsEditorNeverClosesIt)
{
    Rig rig;
    TFormDokEdycja editor;
    DA_Item item;
    editor.setItem(&item);
    showActive(&editor);
    // The last field is included as well: Enter there must also find another control instead of
    // pressing a button.
    expectEnterMovesOn(editor,
                       {"AdvEditNumerWlasny", "AdvEditNumerDokumentu", "AdvComboBoxOdprawa", "AdvEditProcedura",
                        "AdvEditCzynnosc", "AdvEditNadawca", "AdvEditOdbiorca", "AdvEditDataZgloszenia",
                        "AdvEditDataDostarczenia", "AdvEditDataZakonczenia", "AdvEditFakturaNumer"},
                       [&] { EXPECT_FALSE(editor.saved()); });
}

TEST(DialogKeys, EnterInTheAttachmentEditorAndBinderManagerPressesNoButton)
{
    Rig rig;
    rig.addBinder("Segregator A");
    {
        // The attachment is declared before its editor and so outlives it. The block removes both
        // before the manager opens, so the check for modal dialogs sees only the manager.
        P_DocFile attachment;
        TFormZalacznikEdycja editor;
        editor.OpenAttachment(&attachment, true);
        showActive(&editor);
        expectEnterMovesOn(editor, {"AdvEditKod", "AdvEditNumer", "AdvEditUwagi"}, [&] {
            // The recorded titles stay empty as long as no file dialog is asked for, which catches
            // an Enter that presses a browse button.
            EXPECT_TRUE(rig.dialogs.fileTitles.isEmpty()) << "a file dialog was asked for";
        });
    }
    TFormSegregatory manager(rig.binders());
    // A binder must be selected, since the panel with the edit fields is hidden without one.
    manager.positionOn(rig.binders().items().first().id());
    showActive(&manager);
    expectEnterMovesOn(manager, {"AdvEditSegregatorNazwa", "AdvEditSegregatorLokalizacja", "AdvEditSegregatorUwagi"},
                       [&] { EXPECT_EQ(rig.binders().items().size(), 1) << "Enter added a binder"; });
}

TEST(DialogKeys, CtrlSSavesBothEditorsAndEscClosesWithoutSaving)
{
    Rig rig;
    {
        TFormSegregator editor(rig.archive.state, rig.store());
        DA_Item item;
        editor.setItem(&item);
        showActive(&editor);
        replaceText(child<QLineEdit>(&editor, "AdvEditNazwa"), "Paszport");
        // Esc comes first and the same editor and record are used again for Ctrl+S, so this also
        // shows that a dismissed edit leaves nothing behind in the record.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        EXPECT_FALSE(editor.isVisible());
        EXPECT_FALSE(editor.saved());
        EXPECT_TRUE(item.name.isEmpty());

        // Loads the still empty record again, which replaces the text typed before Esc.
        editor.setItem(&item);
        showActive(&editor);
        replaceText(child<QLineEdit>(&editor, "AdvEditNazwa"), "Paszport");
        pressCtrlS(&editor);
        EXPECT_TRUE(editor.saved());
        EXPECT_FALSE(editor.isVisible());
        EXPECT_EQ(item.name, "Paszport");
    }
    // The customs editor is a separate class, so its shortcut is checked on its own.
    TFormDokEdycja customs;
    DA_Item declaration;
    customs.setItem(&declaration);
    showActive(&customs);
    replaceText(child<QLineEdit>(&customs, "AdvEditNumerWlasny"), "W/17");
    pressCtrlS(&customs);
    EXPECT_TRUE(customs.saved());
    EXPECT_EQ(declaration.ownNumber, "W/17");
}

TEST(DialogKeys, SettingsTakeEnterAndCtrlSAsZapisz)
{
    testsupport::RecordingDialogs dialogs;
    Settings settings;
    GroupList groups;
    groups.setDefaults();
    TFormUstawieniaProgramu dialog(settings, groups);
    // The lambdas refer to the dialog and run only when the loop calls press(), after the page is
    // open and the header is typed.
    struct Case { const char* how; std::function<void()> press; } cases[] = {
        {"Enter", [&] { pressEnterIn(child<QLineEdit>(&dialog, "AdvEditNaglowek")); }},
        {"Ctrl+S", [&] { pressCtrlS(&dialog); }},
    };
    for (const Case& c : cases) {
        dialog.openOnPage(1);
        showActive(&dialog);
        // The text carries the key's name, so the second round cannot pass on the value that the
        // first one stored.
        replaceText(child<QLineEdit>(&dialog, "AdvEditNaglowek"), QString("Nagłówek ") + c.how);
        c.press();
        EXPECT_FALSE(dialog.isVisible()) << c.how;
        // Closing alone is not enough, as Esc would do that too; the result must be Accepted and
        // the header must have reached the settings.
        EXPECT_EQ(dialog.result(), QDialog::Accepted) << c.how;
        EXPECT_EQ(settings.reportHeader, QString("Nagłówek ") + c.how);
    }
}

} // namespace
