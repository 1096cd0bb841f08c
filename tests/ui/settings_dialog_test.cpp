/*
 * Drives the settings and rename dialogs through their named widgets and checks what reaches the
 * settings, the groups and the files. SettingsRig hands one Settings and one GroupList to the
 * dialog, which changes them only when "Button1" is accepted; writing them to disk is left to the
 * test there. The tests in the started window go through the real menu entry and button instead,
 * where saving must write the files by itself. Those dialogs are modal, so the simulated user has
 * to be queued before the dialog is opened.
 */
#include "UiRig.h"
#include "EditingRig.h"
#include "config/Settings.h"
#include "ui/dialogs/TFormUstawieniaProgramu.h"
#include "ui/dialogs/TFormZmiana.h"

#include <QCheckBox>
#include <QComboBox>
#include <QSpinBox>
#include <QPlainTextEdit>
#include <QAction>
#include <QTabWidget>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace editingtest;

namespace {

struct SettingsRig
{
    // The dialog is handed settings and groups, so both are declared before it. The default groups
    // are filled in after the dialog is built, which works because the fields are loaded on
    // opening.
    SettingsRig() : dialog(settings, groups) { groups.setDefaults(); }
    void open(int page)
    {
        dialog.openOnPage(page);
        dialog.show();
    }
    QLineEdit* edit(const char* name) { return child<QLineEdit>(&dialog, name); }
    QCheckBox* box(const char* name) { return child<QCheckBox>(&dialog, name); }

    testsupport::RecordingDialogs dialogs;
    testsupport::TempFolder folder;
    Settings settings;
    GroupList groups;
    TFormUstawieniaProgramu dialog;
};

TEST(SettingsDialog, EverySettingTypedSurvivesARestart)
{
    SettingsRig rig;
    rig.open(1);
    rig.box("AdvOfficeCheckBoxSprUpdate")->setChecked(false);
    rig.box("AdvOfficeCheckBoxMaxStart")->setChecked(false);
    replaceText(rig.edit("AdvFileNameEditPlikPDF"), "/usr/bin/okular");
    child<QSpinBox>(&rig.dialog, "SpinEditKoszDni")->setValue(90);
    child<QComboBox>(&rig.dialog, "AdvComboBoxMarginesyGorny")->setCurrentIndex(2);
    child<QComboBox>(&rig.dialog, "AdvComboBoxMarginesy")->setCurrentIndex(1);
    replaceText(rig.edit("AdvEditNaglowek"), "Biuro Łąka");
    rig.box("RaportListaZakresRaportuPokazNaWydruku")->setChecked(false);
    rig.box("RaportListaPodsumowanieRaportuPokazNaWydruku")->setChecked(false);
    replaceText(rig.edit("AdvEditSMTPSerwer"), "smtp.example.org");
    rig.box("AdvOfficeCheckBoxSSL")->setChecked(true);
    replaceText(rig.edit("AdvEditSMTPPort"), "4x65");   // only digits are taken
    replaceText(rig.edit("AdvEditSMTPUser"), "jan");
    replaceText(rig.edit("AdvEditSMTPPass"), "tajne;hasło");
    rig.box("AdvOfficeCheckBoxZapiszHaslo")->setChecked(true);
    replaceText(rig.edit("AdvEditSMTPOd"), "Jan Kowalski");
    replaceText(rig.edit("AdvEditSMTPEmail"), "jan@example.org");
    replaceText(rig.edit("AdvEditKopiaDo"), "archiwum@example.org");
    replaceText(rig.edit("AdvEditMailTytul"), "Dokument {name}");
    auto* body = child<QPlainTextEdit>(&rig.dialog, "MemoBody");
    body->setPlainText("Dzień dobry,\nw załączeniu {name}.");
    replaceText(rig.edit("AdvEditGrupa2"), "Auto & dom");
    rig.box("AdvOfficeCheckBoxGrupa3")->setChecked(false);
    // Accepting moves the typed values into rig.settings and rig.groups; the files come only from
    // the two write() calls below.
    click(&rig.dialog, "Button1");
    ASSERT_TRUE(rig.dialogs.messages.isEmpty());
    EXPECT_EQ(rig.dialog.result(), QDialog::Accepted);

    const QString ini = rig.folder.file("sk.ini");
    const QString groupsFile = rig.folder.file("grupy.ini");
    ASSERT_TRUE(rig.settings.write(ini));
    ASSERT_TRUE(rig.groups.write(groupsFile));
    // Read into a new object, so each value checked has made the trip through the file and none
    // can come from the dialog's own copy.
    const Settings s = Settings::read(ini);
    EXPECT_FALSE(s.checkNewVersion);
    EXPECT_FALSE(s.maximiseAtStart);
    EXPECT_EQ(s.pdfProgram, "/usr/bin/okular");
    EXPECT_EQ(s.trashDays, 90);
    EXPECT_EQ(s.reportTopMargin, 2);
    EXPECT_EQ(s.reportMargins, 1);
    EXPECT_EQ(s.reportHeader, "Biuro Łąka");
    EXPECT_FALSE(s.listReportShowRange);
    EXPECT_FALSE(s.listReportShowTotal);
    EXPECT_EQ(s.smtpServer, "smtp.example.org");
    EXPECT_TRUE(s.smtpSsl);
    // "4x65" was typed; the x is dropped and 465 is left.
    EXPECT_EQ(s.smtpPort, 465);
    EXPECT_EQ(s.smtpUser, "jan");
    EXPECT_EQ(s.smtpPassword, "tajne;hasło");
    EXPECT_TRUE(s.smtpSavePassword);
    EXPECT_EQ(s.smtpFromName, "Jan Kowalski");
    EXPECT_EQ(s.smtpFromAddress, "jan@example.org");
    EXPECT_EQ(s.smtpCopyTo, "archiwum@example.org");
    EXPECT_EQ(s.mailSubject, "Dokument {name}");
    // The edit field separates lines with \n, while the setting holds \r\n. The last check of this
    // test shows the way back: the reopened dialog has \n again.
    EXPECT_EQ(s.mailBody, "Dzień dobry,\r\nw załączeniu {name}.");
    // The password never stands in the file as typed.
    EXPECT_FALSE(QString::fromUtf8(testsupport::readAll(ini)).contains("tajne"));

    GroupList groups;
    groups.read(groupsFile);
    EXPECT_EQ(groups.byCode(2)->name, "Auto & dom");
    EXPECT_EQ(groups.byCode(3)->visible, 0);
    EXPECT_EQ(groups.byCode(1)->visible, 1);

    // Opening again shows what was taken.
    rig.dialog.hide();
    // The same dialog object is shown again, so the body pointer fetched earlier is still valid.
    rig.open(2);
    EXPECT_EQ(rig.edit("AdvEditSMTPPort")->text(), "465");
    EXPECT_EQ(body->toPlainText(), "Dzień dobry,\nw załączeniu {name}.");
}

// The refusal must come before anything is stored: the server and the group name typed here are
// valid in themselves, yet neither may be taken when the group check fails.
TEST(SettingsDialog, NoVisibleGroupIsRefusedAndNothingIsTaken)
{
    SettingsRig rig;
    rig.open(3);
    replaceText(rig.edit("AdvEditSMTPSerwer"), "zmieniony");
    replaceText(rig.edit("AdvEditGrupa1"), "Inna nazwa");
    // Unchecks all six default groups. The name made by toLatin1() is a temporary that lives until
    // the end of the whole statement, long enough for box() to use the pointer.
    for (int i = 1; i <= 6; ++i)
        rig.box(QStringLiteral("AdvOfficeCheckBoxGrupa%1").arg(i).toLatin1().constData())->setChecked(false);
    click(&rig.dialog, "Button1");
    EXPECT_EQ(rig.dialogs.messages, QStringList{"Przynajmniej jedna grupa musi być widoczna!"});
    EXPECT_TRUE(rig.dialog.isVisible());
    EXPECT_TRUE(rig.settings.smtpServer.isEmpty());
    EXPECT_EQ(rig.groups.byCode(1)->name, "Ogólne - grupa 1");
    EXPECT_EQ(rig.groups.visibleGroups().size(), 6);
}

TEST(SettingsDialog, CloseTakesNothingAndPagesFollowTheCaller)
{
    SettingsRig rig;
    // A copy, not a reference, so it keeps the values from before the dialog was used.
    const Settings before = rig.settings;
    rig.open(3);
    auto* pages = child<QTabWidget>(&rig.dialog, "PageControl1");
    // Pages are asked for from 1 and tabs count from 0, so page 3 is index 2.
    EXPECT_EQ(pages->currentIndex(), 2);
    replaceText(rig.edit("AdvEditSMTPUser"), "ktoś");
    replaceText(rig.edit("AdvEditGrupa6"), "Cło");
    rig.box("AdvOfficeCheckBoxMaxStart")->setChecked(!before.maximiseAtStart);
    click(&rig.dialog, "ButtonZamknij");
    EXPECT_EQ(rig.settings.smtpUser, before.smtpUser);
    EXPECT_EQ(rig.settings.maximiseAtStart, before.maximiseAtStart);
    EXPECT_EQ(rig.groups.byCode(6)->name, "Celne");

    // The order of the rows matters, as one dialog runs through them all. Pages 1 to 3 show index
    // 0 to 2; 0 is asked right after 2 and must show index 1, and 4, beyond the last page, must
    // show index 2.
    const struct
    {
        int asked;
        int shown;
    } cases[] = {{1, 0}, {2, 1}, {0, 1}, {3, 2}, {4, 2}};
    for (const auto& c : cases) {
        rig.open(c.asked);
        EXPECT_EQ(pages->currentIndex(), c.shown) << c.asked;
        // Leaves index 1 current for the next row, which asks for page 0 and expects index 1.
        if (c.asked == 2)
            pages->setCurrentIndex(1);
        rig.dialog.hide();
    }
}

TEST(SettingsDialog, GroupsTheGroupFileDoesNotNameCannotBeEdited)
{
    SettingsRig rig;
    // Takes out the second default group, code 2, before opening, since the dialog looks at the
    // list when it opens.
    rig.groups.items().removeAt(1);
    rig.open(3);
    EXPECT_FALSE(rig.edit("AdvEditGrupa2")->isEnabled());
    EXPECT_TRUE(rig.edit("AdvEditGrupa1")->isEnabled());
    // Saving must not bring the missing group back: five groups stay five and code 2 still finds
    // nothing.
    click(&rig.dialog, "Button1");
    EXPECT_EQ(rig.groups.items().size(), 5);
    EXPECT_EQ(rig.groups.byCode(2), nullptr);
}

// Plays the user in the settings dialog once it is shown modally: a server and the
// name of group 2 typed, "Zapisz" pressed.
void saveInSettingsWhenShown(const QString& server, const QString& group2)
{
    // The strings are captured by value because this function returns before the timer fires. A
    // failed ASSERT leaves only the lambda, so the dialog would then stay open.
    QTimer::singleShot(0, [server, group2] {
        auto* d = qobject_cast<TFormUstawieniaProgramu*>(QApplication::activeModalWidget());
        ASSERT_NE(d, nullptr);
        replaceText(child<QLineEdit>(d, "AdvEditSMTPSerwer"), server);
        replaceText(child<QLineEdit>(d, "AdvEditGrupa2"), group2);
        click(d, "Button1");
    });
}

TEST(SettingsInTheWindow, ZapiszWritesTheFilesAtOnceAndTheSelectorShowsTheNewName)
{
    // Both ways into the dialog: the menu entry and the button beside the group selector.
    const struct
    {
        const char* way;
        const char* server;
        const char* group2;
    } cases[] = {{"menu", "smtp.menu.example", "Faktury (menu)"},
                 {"button", "smtp.button.example", "Faktury (przycisk)"}};
    uitest::StartedWindow w;
    uitest::Rig& rig = *w.rig;
    auto* selector = rig.find<QComboBox>("AdvComboBoxGrupy");
    for (const auto& c : cases) {
        // Must come before the trigger or click below, which does not return until the dialog has
        // closed.
        saveInSettingsWhenShown(QString::fromUtf8(c.server), QString::fromUtf8(c.group2));
        // Wrapped in QLatin1String so that the text is compared and not the two pointers.
        if (QLatin1String(c.way) == QLatin1String("menu"))
            rig.find<QAction>("Ustawieniaprogramu1")->trigger();
        else
            QTest::mouseClick(rig.find<QToolButton>("SpeedButton5"), Qt::LeftButton);

        // On disk now, as a kill at this moment would leave them.
        EXPECT_EQ(Settings::read(rig.state.settingsFile).smtpServer, c.server) << c.way;
        GroupList onDisk;
        onDisk.read(rig.state.groupFile);
        ASSERT_NE(onDisk.byCode(2), nullptr);
        EXPECT_EQ(onDisk.byCode(2)->name, QString::fromUtf8(c.group2)) << c.way;
        // Looks the entry up by group code, so the check does not depend on its position in the
        // selector.
        EXPECT_EQ(selector->itemText(selector->findData(2)), QString::fromUtf8(c.group2)) << c.way;
    }
    EXPECT_TRUE(w.dialogs.messages.isEmpty()) << w.dialogs.messages.join('|').toStdString();

    // The group chosen in the selector is kept at once as well.
    selector->setCurrentIndex(selector->findData(3));
    EXPECT_EQ(Settings::read(rig.state.settingsFile).currentGroup, 3);
}

// The save button, changed() and newName() must agree after each edit, all judged by the trimmed
// text against the name given to setName().
TEST(RenameDialog, SaveFollowsTheTrimmedNameExactly)
{
    TFormZmiana dialog;
    dialog.setName("  skan strony 1  ");
    dialog.show();
    auto* field = child<QLineEdit>(&dialog, "EditNazwa");
    auto* save = child<QPushButton>(&dialog, "ButtonAktywuj");
    EXPECT_EQ(field->text(), "skan strony 1");
    EXPECT_FALSE(save->isEnabled());
    // Spaces around the old name are no change, but a different capital letter is. An empty name
    // counts as changed too. The last row types the old name again and must turn the button off,
    // so the comparison is with the original name and not with whether anything was typed.
    const struct
    {
        const char* typed;
        bool changed;
    } cases[] = {{"  skan strony 1 ", false}, {"Skan strony 1", true}, {"", true}, {"skan strony 2", true},
                 {"skan strony 1", false}};
    for (const auto& c : cases) {
        replaceText(field, QString::fromUtf8(c.typed));
        EXPECT_EQ(save->isEnabled(), c.changed) << c.typed;
        EXPECT_EQ(dialog.changed(), c.changed) << c.typed;
        EXPECT_EQ(dialog.newName(), QString::fromUtf8(c.typed).trimmed());
    }
    replaceText(field, "nowa");
    click(&dialog, "ButtonAnuluj");
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    // The same dialog is used again after a cancel: setName() gives it a new name to compare with,
    // and the result must follow the second use.
    dialog.setName("nowa nazwa");
    dialog.show();
    replaceText(field, "inna");
    click(&dialog, "ButtonAktywuj");
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.newName(), "inna");
}

} // namespace
