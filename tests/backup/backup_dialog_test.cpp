// The "Kopia danych" window over a real archive: opening, making a copy, stopping it,
// restoring and offering to open the restored archive.
#include "BackupRig.h"
#include "RecordingDialogs.h"
#include "backup/ArchiveBackup.h"
#include "ui/dialogs/TFormBackup.h"

#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabWidget>

#include <gtest/gtest.h>

using namespace backuptest;
using testsupport::RecordingDialogs;
using testsupport::TempFolder;

namespace {

// Drives the backup window through the object names of its widgets, over a real archive and with
// recorded dialogs in place of real ones. The members are built in the order they are declared:
// the archive first, then the reference to its state, the recorder, and last the form, which is
// given that state. A test queues the answers to coming prompts, clicks, and waits until the form
// is no longer busy before it reads messages, files and widgets, because a job goes on after the
// click that started it. Settings are shared: what a test writes into state the form reads, and
// the other way round.
struct DialogRig
{
    // A larger picture gives the copy more bytes to get through; the test that stops a copy asks
    // for 6000000.
    explicit DialogRig(int pictureBytes = 200000) : files(pictureBytes) {}

    // The lookup needs both the type and the object name to match, so renaming a widget in the
    // form breaks the tests here. EXPECT is used because the ASSERT macros return without a value
    // and do not compile in a function that returns one.
    template <typename T>
    T* find(const char* name)
    {
        T* child = form.findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(child, nullptr) << name;
        return child;
    }
    QString text(const char* name) { return find<QLineEdit>(name)->text(); }
    void click(const char* name) { find<QPushButton>(name)->click(); }
    // Gives back the result of waitUntil, which callers assert before they look at what a job has
    // left.
    bool waitIdle() { return waitUntil([this] { return !form.isBusy(); }); }

    ArchiveWithFiles files;
    ProgramState& state = files.archive.state;
    RecordingDialogs dialogs;
    TFormBackup form{state};
};

} // namespace

TEST(BackupDialog, OpeningFollowsTheRememberedFolder)
{
    DialogRig rig;
    TempFolder copies;
    // No folder remembered, a remembered folder that does not exist, and one that does. The same
    // form serves the three rounds, so preparePage has to replace whatever the round before left
    // in the widgets.
    const struct
    {
        QString remembered;
        bool usable;
    } cases[] = {{QString(), false}, {copies.file("usunięty"), false}, {copies.path(), true}};
    for (const auto& c : cases) {
        rig.state.settings.backupFolder = c.remembered;
        // Text left over on the restore page. It must be gone after preparePage, although the
        // window is opened on the other page.
        rig.find<QLineEdit>("EditPlikOdtworz")->setText("stara.zip");
        rig.form.preparePage(TFormBackup::BackupPage);

        auto* pages = rig.find<QTabWidget>("PageControl1");
        EXPECT_TRUE(pages->isTabVisible(TFormBackup::BackupPage));
        EXPECT_FALSE(pages->isTabVisible(TFormBackup::RestorePage));
        EXPECT_EQ(pages->currentIndex(), int(TFormBackup::BackupPage));
        EXPECT_EQ(rig.text("EditPlikOdtworz"), QString());
        EXPECT_EQ(rig.find<QPushButton>("ButtonUtworzKopie")->isEnabled(), c.usable);
        EXPECT_EQ(rig.find<QProgressBar>("ProgressBarKopia")->value(), 0);
        if (c.usable) {
            EXPECT_EQ(rig.state.settings.backupFolder, c.remembered);
            EXPECT_EQ(rig.text("EditFolderKopii"), c.remembered);
            // The name carries the current time, so its shape is checked and not its value. The
            // folder is escaped because a path may hold characters that mean something in a
            // regular expression.
            const QRegularExpression name("^" + QRegularExpression::escape(c.remembered) +
                                          "/skrytn_Kopia_\\d{4}-\\d\\d-\\d\\d \\d\\d-\\d\\d-\\d\\d\\.zip$");
            EXPECT_TRUE(name.match(rig.text("EditPlikKopii")).hasMatch()) << rig.text("EditPlikKopii").toStdString();
        } else {
            // A folder that is gone is also forgotten in the settings, not merely left out of the
            // field.
            EXPECT_EQ(rig.state.settings.backupFolder, QString());
            EXPECT_EQ(rig.text("EditFolderKopii"), QString());
            EXPECT_EQ(rig.text("EditPlikKopii"), QString());
        }
    }
    rig.form.preparePage(TFormBackup::RestorePage);
    EXPECT_FALSE(rig.find<QTabWidget>("PageControl1")->isTabVisible(TFormBackup::BackupPage));
    EXPECT_EQ(rig.find<QTabWidget>("PageControl1")->currentIndex(), int(TFormBackup::RestorePage));
}

TEST(BackupDialog, MakesACopyWhileStayingOpenAndBusy)
{
    DialogRig rig;
    TempFolder copies;
    rig.form.preparePage(TFormBackup::BackupPage);
    rig.form.show();
    // The answer is queued before the click, because the click itself opens the folder prompt that
    // takes it.
    rig.dialogs.files = {copies.path()};
    rig.click("SpeedButtonFolder");
    EXPECT_EQ(rig.dialogs.fileTitles, QStringList{"Wybierz folder na kopię bazy danych"});
    EXPECT_EQ(rig.state.settings.backupFolder, copies.path());
    // Noted before the copy starts, so that the file found afterwards is compared with the name
    // the window announced.
    const QString copy = rig.text("EditPlikKopii");
    EXPECT_TRUE(copy.startsWith(copies.path() + "/skrytn_Kopia_"));

    // Keeps the peak, so the check for 100 does not depend on what the bar shows once the copy has
    // ended.
    int highest = 0;
    QObject::connect(rig.find<QProgressBar>("ProgressBarKopia"), &QProgressBar::valueChanged,
                     [&highest](int v) { highest = qMax(highest, v); });
    rig.click("ButtonUtworzKopie");
    // The click has returned and the copy is still running. The checks that follow make sense in
    // that state alone, hence ASSERT.
    ASSERT_TRUE(rig.form.isBusy());
    EXPECT_TRUE(rig.find<QPushButton>("ButtonZatrzymaj")->isVisible());
    EXPECT_FALSE(rig.find<QPushButton>("ButtonUtworzKopie")->isEnabled());
    // Neither "Zamknij", Escape nor the close box end the dialog while busy.
    rig.click("ButtonZamknij");
    rig.form.reject();
    EXPECT_FALSE(rig.form.close());
    EXPECT_TRUE(rig.form.isVisible());

    ASSERT_TRUE(rig.waitIdle());
    EXPECT_EQ(rig.dialogs.messages, QStringList{"Kopia została utworzona."});
    EXPECT_TRUE(QFileInfo(copy).isFile());
    EXPECT_EQ(treeOf(copies.path()), QStringList{QFileInfo(copy).fileName()});
    EXPECT_EQ(highest, 100);
    EXPECT_FALSE(rig.find<QPushButton>("ButtonZatrzymaj")->isVisible());
    EXPECT_TRUE(rig.find<QPushButton>("ButtonUtworzKopie")->isEnabled());
    // The same button that was ignored during the copy closes the window now that the form is
    // idle.
    rig.click("ButtonZamknij");
    EXPECT_FALSE(rig.form.isVisible());
}

TEST(BackupDialog, StopEndsTheCopyAndLeavesNoFile)
{
    DialogRig rig(6000000);
    TempFolder copies;
    rig.state.settings.backupFolder = copies.path();
    rig.form.preparePage(TFormBackup::BackupPage);
    rig.form.show();
    rig.click("ButtonUtworzKopie");
    // Follows the start with no wait in between, so that the stop is asked for while most of the
    // picture is still to be copied.
    rig.click("ButtonZatrzymaj");
    ASSERT_TRUE(rig.waitIdle());
    // Comparing the whole list also shows that no message about a finished copy came before or
    // after this one.
    EXPECT_EQ(rig.dialogs.messages, QStringList{"Operacja została przerwana przez użytkownika!"});
    EXPECT_EQ(treeOf(copies.path()), QStringList());
    // The archive's own connection was never taken away.
    EXPECT_TRUE(rig.files.archive.dm.isConnected());
}

TEST(BackupDialog, RestoreOffersToOpenTheRestoredArchive)
{
    DialogRig rig;
    TempFolder work;
    const QString copy = work.file("kopia.zip");
    // The copy is made directly, without the window, since it is just the material for the
    // restore. An empty JobControl neither listens to progress nor asks for a stop.
    ASSERT_EQ(ArchiveBackup::make(rig.files.archive.path, copy, JobControl{}).status, ArchiveBackup::Outcome::Done);

    rig.form.preparePage(TFormBackup::RestorePage);
    rig.form.show();
    // No copy has been chosen yet: the click must end in a message and start no restore.
    rig.click("ButtonOdtworz");
    EXPECT_EQ(rig.dialogs.messages, QStringList{"Wskaż plik z kopią bazy danych!"});

    // No comes first because Yes accepts and hides the form, and both rounds use the same one.
    for (const UserDialogs::Answer answer : {UserDialogs::No, UserDialogs::Yes}) {
        // Each round gets its own folder, as a restore is refused where a Skrytnik folder already
        // exists.
        const QString chosen = work.file(answer == UserDialogs::Yes ? "tak" : "nie");
        QDir().mkpath(chosen);
        // Two prompts take these in order: the button for the copy gets the file, the button for
        // the folder gets the target.
        rig.dialogs.files = {copy, chosen};
        rig.dialogs.answers = {answer};
        // Without this the second round would count the question of the first as well.
        rig.dialogs.questions.clear();
        rig.click("SpeedButtonPlikKopii");
        rig.click("SpeedButtonFolderOdtworz");
        EXPECT_EQ(rig.text("EditPlikOdtworz"), copy);
        EXPECT_EQ(rig.text("EditFolderOdtworz"), chosen);
        rig.click("ButtonOdtworz");
        ASSERT_TRUE(rig.waitIdle());

        ASSERT_EQ(rig.dialogs.questions.size(), 1);
        EXPECT_EQ(rig.dialogs.questions.first(), "Dane zostały odtworzone do folderu:\n\n" + chosen +
                                                     "/Skrytnik\n\nZ menu Plik wybierz funkcję Zmień bazę danych."
                                                     "\n\nCzy otworzyć odtworzoną bazę danych teraz?");
        EXPECT_TRUE(QFileInfo(chosen + "/Skrytnik/skrytn.skdb").isFile());
        if (answer == UserDialogs::Yes) {
            // archiveToOpen is how the form hands the choice to its caller: the path of the
            // restored database after Yes, an empty string after No.
            EXPECT_EQ(rig.form.archiveToOpen(), chosen + "/Skrytnik/skrytn.skdb");
            EXPECT_EQ(rig.form.result(), int(QDialog::Accepted));
            EXPECT_FALSE(rig.form.isVisible());
        } else {
            EXPECT_EQ(rig.form.archiveToOpen(), QString());
            EXPECT_TRUE(rig.form.isVisible());
        }
    }
}
