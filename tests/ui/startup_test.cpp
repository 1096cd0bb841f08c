// Start-up, archive selection, switching archives and the close question.
#include "UiRig.h"
#include "TestFolders.h"
#include "app/ArchiveSession.h"
#include "base/IniFile.h"
#include "base/ProgramLog.h"
#include "ui/dialogs/TFormZmianaBazyDanych.h"
#include "ui/main/WidgetDialogs.h"

#include <QAction>
#include <QDeadlineTimer>
#include <QDir>
#include <QProcess>
#include <QThread>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <stdexcept>

using namespace uitest;
using testsupport::RecordingDialogs;

namespace {

// Builds the window title expected for an archive. Both values go into one arg() call, so a
// percent sign followed by a digit in the path is not taken for a placeholder.
QString captionFor(const QString& path)
{
    return QStringLiteral("Skrytnik v.%1 [%2]").arg(QStringLiteral(SKRYTNIK_VERSION), path);
}

} // namespace

TEST(Startup, FreshHomeOffersNewArchiveInDocumentsAndOpensIt)
{
    PrivateHome home;
    RecordingDialogs dialogs;
    SelectionDialogScript script;
    // With an empty path the script accepts the path the dialog offers, here skrytn.skdb in the
    // documents folder. The steps must be set before start(), which shows the dialog.
    script.steps = {{SelectionDialogScript::NewAt, {}}};
    Rig rig;
    rig.start();

    const QString archive = home.documents("skrytn.skdb");
    // An ASSERT, because first() on the next line needs at least one showing.
    ASSERT_EQ(script.shown, 1);
    EXPECT_EQ(script.offeredPaths.first(), archive);
    EXPECT_TRUE(QFileInfo(archive).isFile());
    EXPECT_TRUE(QFileInfo::exists(home.documents("grupy.ini")));
    EXPECT_TRUE(QFileInfo::exists(home.documents("segregatory.ini")));
    EXPECT_TRUE(QFileInfo(home.documents("ZV_Files")).isDir());
    EXPECT_TRUE(rig.dm.isConnected());
    EXPECT_FALSE(rig.window.startupAbandoned());
    EXPECT_EQ(rig.window.windowTitle(), captionFor(archive));
    EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join('|').toStdString();

    auto* groups = rig.find<QComboBox>("AdvComboBoxGrupy");
    ASSERT_EQ(groups->count(), 6);
    // The selector carries the group code as data: the first entry is code 1, while "Celne" at
    // index 5 is the sixth.
    EXPECT_EQ(groups->currentData().toInt(), 1);
    EXPECT_EQ(groups->itemText(5), QStringLiteral("Celne"));
    // Commands another piece of work provides are there, disabled.
    EXPECT_TRUE(rig.find<QAction>("Importdanych1")->isEnabled()) << "the import works in a general group";
    EXPECT_TRUE(rig.find<QAction>("Otwrz1")->isEnabled());
    EXPECT_TRUE(rig.find<QAction>("Koniec1")->isEnabled());
}

TEST(Startup, ChoosingNewArchiveAtAnExistingArchiveKeepsItsFilesUntouched)
{
    PrivateHome home;
    testsupport::TempFolder other;
    const QString archive = other.file("moje.skdb");
    {
        // Makes a real archive to be found later. The block destroys this connection before the
        // window opens the same file.
        TBazaDM dm;
        ASSERT_TRUE(dm.Connect(archive));
    }
    // One group only, with code 3, so neither the default list of six nor the default current
    // group 1 can be mistaken for it.
    const QByteArray groups = "[Grupy]\r\nCount=1\r\nItem_0_kod=3\r\nItem_0_typ=1\r\nItem_0_visible=1\r\nItem_0_name=Domowe\r\n";
    ASSERT_TRUE(testsupport::writeAll(other.file("grupy.ini"), groups));

    RecordingDialogs dialogs;
    SelectionDialogScript script;
    script.steps = {{SelectionDialogScript::NewAt, archive}};
    Rig rig;
    rig.start();

    // Compared byte for byte: choosing "new" at a place where an archive already stands must open
    // it and not write the default groups over its file.
    EXPECT_EQ(testsupport::readAll(other.file("grupy.ini")), groups);
    EXPECT_EQ(rig.window.windowTitle(), captionFor(archive));
    auto* selector = rig.find<QComboBox>("AdvComboBoxGrupy");
    ASSERT_EQ(selector->count(), 1);
    EXPECT_EQ(selector->itemText(0), QStringLiteral("Domowe"));
    // The saved group 1 names no group here: the one group there is becomes current.
    EXPECT_EQ(rig.state.currentGroup(), 3);
    EXPECT_EQ(rig.state.dataFolder, other.path() + "/");
}

TEST(Startup, ClosingTheSelectionDialogEndsStartUpWithoutWritingAnything)
{
    // Each way of closing gets its own home, so a file left by the first round cannot hide or
    // cause a failure in the second.
    for (auto kind : {SelectionDialogScript::Close, SelectionDialogScript::Escape}) {
        PrivateHome home;
        RecordingDialogs dialogs;
        SelectionDialogScript script;
        script.steps = {{kind, {}}};
        Rig rig;
        rig.start();
        EXPECT_TRUE(rig.window.startupAbandoned());
        EXPECT_FALSE(rig.window.isVisible());
        EXPECT_FALSE(rig.dm.isConnected());
        // The question asked when the program is closed must not appear if no archive was ever
        // opened.
        EXPECT_TRUE(dialogs.questions.isEmpty());
        EXPECT_FALSE(QFileInfo::exists(home.configFile("sk.ini")));
    }
}

TEST(Startup, AFileThatIsNoArchiveIsRefusedAndTheDialogOfferedAgainUntilTheUserGivesUp)
{
    PrivateHome home;
    testsupport::TempFolder junkFolder;
    const QString junk = junkFolder.file("notatki.skdb");
    ASSERT_TRUE(testsupport::writeAll(junk, QByteArray("to nie jest baza danych, tylko zwykły tekst\n").repeated(20)));
    // The settings name the junk file, and the user picks it again in the dialog.
    QDir().mkpath(home.path() + "/.config/varnhold/skrytnik");
    ASSERT_TRUE(testsupport::writeAll(home.configFile("sk.ini"), ("[Baza]\r\nPlik=" + junk + "\r\n").toUtf8()));

    RecordingDialogs dialogs;
    SelectionDialogScript script;
    script.steps = {{SelectionDialogScript::Existing, junk}, {SelectionDialogScript::Existing, junk},
                    {SelectionDialogScript::Close, {}}};
    Rig rig;
    rig.start();

    // Three showings and three messages: the path from the settings fails and the dialog comes up,
    // the file is picked twice and fails twice, each time bringing the dialog back, and the third
    // showing is closed.
    EXPECT_EQ(script.shown, 3);
    ASSERT_EQ(dialogs.messages.size(), 3);
    for (const QString& m : dialogs.messages) {
        EXPECT_TRUE(m.startsWith(QStringLiteral("Nie można połączyć się z bazą:\n\n") + junk)) << m.toStdString();
    }
    // The choice of the existing-archive radio is kept for the next showings.
    EXPECT_EQ(script.existingChosenAtShow, (QList<bool>{false, true, true}));
    EXPECT_TRUE(rig.window.startupAbandoned());
    // The refused file must still begin with its own text, so trying to open it has not written a
    // new header over it.
    EXPECT_EQ(testsupport::readAll(junk).left(10), QByteArray("to nie jes"));
}

// Checks the retry rule without window or archive, by handing repeatOpen a function that plays
// back prepared results and notes each path it is called with.
TEST(Startup, RepeatOpenNeverLoopsOnUnexpectedFailures)
{
    struct Case
    {
        QList<OpenOutcome> resultsForPath;   // results while the given path is passed
        OpenOutcome resultForDialog;         // result once the dialog is offered (empty path)
        OpenOutcome expected;
        QStringList expectedCalls;
    };
    constexpr auto Opened = OpenOutcome::Opened, GivenUp = OpenOutcome::GivenUp, Failed = OpenOutcome::Failed;
    // The given path is tried at most twice; after that repeatOpen passes an empty path, which
    // stands for offering the dialog. The fourth row has four failures ready but uses only two:
    // the calls are "a", "a" and "", and the dialog's GivenUp ends it. Opened and GivenUp end the
    // run at once, as the first two rows show.
    const QList<Case> cases = {
        {{Opened}, Opened, Opened, {"a"}},
        {{GivenUp}, Opened, GivenUp, {"a"}},
        {{Failed, Opened}, Opened, Opened, {"a", "a"}},
        {{Failed, Failed, Failed, Failed}, GivenUp, GivenUp, {"a", "a", ""}},
        {{Failed, Failed}, Opened, Opened, {"a", "a", ""}},
    };
    for (const Case& c : cases) {
        QStringList calls;
        QList<OpenOutcome> results = c.resultsForPath;
        int dialogShowings = 0;
        const OpenOutcome result = ArchiveSession::repeatOpen(
            [&](const QString& path) {
                calls << path;
                // A brake of the test's own: the first two dialog showings give the row's result
                // and the third gives up, so a loop would show as a wrong call list and not as a
                // test that hangs.
                if (path.isEmpty())
                    return ++dialogShowings < 3 ? c.resultForDialog : GivenUp;
                // Once the prepared results are used up the path goes on failing, which also keeps
                // takeFirst() away from an empty list.
                return results.isEmpty() ? Failed : results.takeFirst();
            },
            QStringLiteral("a"));
        EXPECT_EQ(result, c.expected);
        EXPECT_EQ(calls, c.expectedCalls);
    }
}

TEST(Startup, RepeatOpenStopsAnAttemptThatKeepsFailingAndSaysSo)
{
    RecordingDialogs dialogs;
    QStringList calls;
    const OpenOutcome result = ArchiveSession::repeatOpen(
        [&](const QString& path) {
            calls << path;
            // Fails for the first 99 calls and gives up at the hundredth. A run without a limit
            // would therefore end with GivenUp and miss the Failed expected below.
            return calls.size() < 100 ? OpenOutcome::Failed : OpenOutcome::GivenUp;   // a bound of the test's own
        },
        QStringLiteral("/nie/ma/archiwum.skdb"));
    EXPECT_EQ(result, OpenOutcome::Failed);
    // The path twice, then empty paths up to the limit: for a limit of n, n - 2 empty strings. The
    // limit is read from the class, so changing it does not break the test.
    QStringList expected = {"/nie/ma/archiwum.skdb", "/nie/ma/archiwum.skdb"};
    while (expected.size() < ArchiveSession::kOpenAttempts)
        expected << QString();
    EXPECT_EQ(calls, expected);
    // One message for the whole run, not one per attempt, and it names the path first given
    // although the last attempts had an empty one.
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_EQ(dialogs.messages.first(), QStringLiteral("Nie udało się otworzyć bazy danych.\n\n/nie/ma/archiwum.skdb"));
}

namespace {

// Dialogs whose first message fails the way a broken front end or a full disk would.
class FailingOnceDialogs : public RecordingDialogs
{
public:
    void showMessage(const QString& text, const QString& caption) override
    {
        if (!m_thrown) {
            // Set before the throw, or each later message would fail as well. The message that
            // fails is not recorded, so the first one in messages is the one shown after it.
            m_thrown = true;
            throw std::runtime_error("urządzenie odłączone");
        }
        RecordingDialogs::showMessage(text, caption);
    }

private:
    bool m_thrown = false;
};

} // namespace

TEST(Startup, AnExceptionWhileOpeningIsLoggedAndToldNotSwallowed)
{
    PrivateHome home;
    testsupport::TempFolder junkFolder, logFolder;
    const QString junk = junkFolder.file("notatki.skdb");
    ASSERT_TRUE(testsupport::writeAll(junk, QByteArray("zwykły tekst\n").repeated(40)));
    QDir().mkpath(home.path() + "/.config/varnhold/skrytnik");
    ASSERT_TRUE(testsupport::writeAll(home.configFile("sk.ini"), ("[Baza]\r\nPlik=" + junk + "\r\n").toUtf8()));
    // The log has to run before the window starts, since the failure happens inside start().
    ASSERT_TRUE(ProgramLog::start(logFolder.path(), "skrytnik"));

    FailingOnceDialogs dialogs;
    SelectionDialogScript script;
    script.steps = {{SelectionDialogScript::Close, {}}};
    {
        // The block destroys the window before the log is read.
        Rig rig;
        rig.start();
        EXPECT_TRUE(rig.window.startupAbandoned());
    }
    // Read before stop(), so the line must already be in the file while the log is still open.
    const QString log = QString::fromUtf8(testsupport::readAll(logFolder.file("skrytnik.log")));
    ProgramLog::stop();

    ASSERT_FALSE(dialogs.messages.isEmpty());
    // The refusal of the junk file was the message that threw, so what is recorded first is the
    // report of that exception, with the path and the exception's own text.
    EXPECT_EQ(dialogs.messages.first(),
              QStringLiteral("Nie udało się otworzyć bazy danych.\n\n%1\n\nurządzenie odłączone").arg(junk));
    EXPECT_TRUE(log.contains(QStringLiteral("critical skrytnik.ui: opening %1 failed: urządzenie odłączone").arg(junk)))
        << log.toStdString();
}

TEST(Startup, CloseQuestionNoKeepsRunningAndYesSavesForTheNextStart)
{
    PrivateHome home;
    RecordingDialogs dialogs;
    {
        SelectionDialogScript script;
        script.steps = {{SelectionDialogScript::NewAt, {}}};
        Rig rig;
        rig.start();
        ASSERT_TRUE(rig.dm.isConnected());

        // No and Cancel must both keep the window open. The answers are set anew in each round,
        // one for each question.
        for (auto answer : {UserDialogs::No, UserDialogs::Cancel}) {
            dialogs.answers = {answer};
            EXPECT_FALSE(rig.window.close());
            EXPECT_TRUE(rig.window.isVisible());
        }
        // The archive opened is remembered at once, not only at the close.
        EXPECT_EQ(Settings::read(home.configFile("sk.ini")).databaseFile, home.documents("skrytn.skdb"));
        EXPECT_EQ(dialogs.questions, QStringList({"Czy chcesz zamknąć program?", "Czy chcesz zamknąć program?"}));
        EXPECT_EQ(dialogs.captions.last(), QStringLiteral("Pytanie"));

        rig.state.setCurrentGroup(2);
        // Index 1 is the entry for group 2, the same group that was just set in the state.
        rig.find<QComboBox>("AdvComboBoxGrupy")->setCurrentIndex(1);
        dialogs.answers = {UserDialogs::Yes};
        // The menu entry asks the same question as closing the window, hence the Yes queued before
        // it.
        rig.find<QAction>("Koniec1")->trigger();
        EXPECT_FALSE(rig.window.isVisible());
    }
    // The first window is gone by now, so these checks see only what it left on disk.
    IniFile settings(home.configFile("sk.ini"));
    ASSERT_TRUE(settings.load());
    EXPECT_EQ(settings.readString("Baza", "Plik"), home.documents("skrytn.skdb"));
    EXPECT_EQ(settings.readInt("Grupy", "CurrentGrupa", 0), 2);
    EXPECT_TRUE(QFileInfo::exists(home.configFile("column.ini")));
    EXPECT_TRUE(QFileInfo::exists(home.configFile("column_files.ini")));
    IniFile groups(home.documents("grupy.ini"));
    ASSERT_TRUE(groups.load());
    EXPECT_EQ(groups.readInt("Grupy", "Count", 0), 6);

    // The next start opens the saved archive without asking.
    SelectionDialogScript script;
    // The script has no steps; shown staying at 0 proves that no selection dialog came up.
    Rig again;
    again.start();
    EXPECT_EQ(script.shown, 0);
    EXPECT_TRUE(again.dm.isConnected());
    EXPECT_EQ(again.find<QComboBox>("AdvComboBoxGrupy")->currentData().toInt(), 2);
    dialogs.answers = {UserDialogs::Yes};
    again.window.close();
}

TEST(Startup, SwitchingArchiveMovesTheDataFolderAndGivingUpKeepsTheOpenArchive)
{
    PrivateHome home;
    RecordingDialogs dialogs;
    SelectionDialogScript script;
    script.steps = {{SelectionDialogScript::NewAt, {}}};
    Rig rig;
    rig.start();
    const QString first = home.documents("skrytn.skdb");
    rig.add(1, "Umowa najmu");
    // Lists the new document, so that the count of one below shows the list surviving a switch
    // that was given up.
    rig.window.OdswiezListe(true, {});

    // Giving up after a refused file leaves the first archive open and listed.
    testsupport::TempFolder junkFolder;
    const QString junk = junkFolder.file("zla.skdb");
    ASSERT_TRUE(testsupport::writeAll(junk, QByteArray(4096, 'x')));
    // The script object of the first start is still in charge; giving it new steps before the
    // trigger decides what happens in the next dialogs.
    script.steps = {{SelectionDialogScript::Existing, junk}, {SelectionDialogScript::Close, {}}};
    rig.find<QAction>("Otwrz1")->trigger();
    // The first archive must still be connected, or open again, after the refused file: the path,
    // the list and the title are all checked for it.
    EXPECT_TRUE(rig.dm.isConnected());
    EXPECT_EQ(rig.dm.path(), first);
    EXPECT_EQ(rig.baza.items.size(), 1);
    EXPECT_EQ(rig.window.windowTitle(), captionFor(first));

    // A new archive elsewhere: data, temporary folder and dictionaries follow it.
    testsupport::TempFolder elsewhere;
    const QString second = elsewhere.file("nowa.skdb");
    script.steps = {{SelectionDialogScript::NewAt, second}};
    rig.find<QAction>("Otwrz1")->trigger();
    EXPECT_EQ(rig.dm.path(), second);
    EXPECT_EQ(rig.window.windowTitle(), captionFor(second));
    EXPECT_EQ(rig.state.dataFolder, elsewhere.path() + "/");
    // Only the beginning of the temporary folder's name is compared; it must lie under the new
    // archive's folder.
    EXPECT_TRUE(rig.state.tempFolder.startsWith(elsewhere.path() + "/Temp/skrytnik-")) << rig.state.tempFolder.toStdString();
    EXPECT_EQ(rig.state.groupFile, elsewhere.file("grupy.ini"));
    // The new archive is empty, so the document of the first one must have left the list.
    EXPECT_EQ(rig.baza.items.size(), 0);
    // The first archive's group file was written before the switch.
    IniFile groups(home.documents("grupy.ini"));
    ASSERT_TRUE(groups.load());
    EXPECT_EQ(groups.readInt("Grupy", "Count", 0), 6);
    dialogs.answers = {UserDialogs::Yes};
    rig.window.close();
}

TEST(Startup, NewArchiveThatCannotBeCreatedIsReportedAndTheDialogStaysOpen)
{
    PrivateHome home;
    testsupport::TempFolder folder;
    // A folder where the archive file should be: no file can be made there.
    const QString blocked = folder.file("zajete.skdb");
    ASSERT_TRUE(QDir().mkpath(blocked));
    RecordingDialogs dialogs;
    SelectionDialogScript script;
    // The second step is needed because the dialog stays after the failure; closing it is what
    // ends the start.
    script.steps = {{SelectionDialogScript::NewAt, blocked}, {SelectionDialogScript::Close, {}}};
    Rig rig;
    rig.start();
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_EQ(dialogs.messages.first(), QStringLiteral("Nie można utworzyć bazy danych!!!:\n\n") + blocked);
    EXPECT_TRUE(rig.window.startupAbandoned());
}

// Only the path is picked here and nothing is opened, so a file with plain text in it can stand
// for the archive.
TEST(Startup, PickingAnExistingArchiveAsTheNewOneAsksNoReplaceQuestion)
{
    PrivateHome home;
    testsupport::TempFolder dir;
    const QString existing = dir.file("stare.skdb");
    ASSERT_TRUE(testsupport::writeAll(existing, "archive"));
    WidgetDialogs widgets;
    // Puts the real dialogs in place of recorded ones. They are a local object, so the pointer is
    // taken out again with install(nullptr) before the test ends.
    UserDialogs::install(&widgets);
    TFormZmianaBazyDanych dialog;
    dialog.setNewDatabasePath(dir.file("skrytn.skdb"));
    dialog.show();

    // Drives the real file dialog: picks the existing file, notes any question box.
    bool replaceAsked = false;
    bool picked = false;
    QTimer driver;
    // The click below blocks while the file dialog is open, so a timer repeating every 20 ms looks
    // for the modal window from inside that dialog's event loop.
    driver.setInterval(20);
    QObject::connect(&driver, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            replaceAsked = true;
            // Queued, so the box closes after this handler has returned. That gives control back
            // to the file dialog.
            QTimer::singleShot(0, box, &QMessageBox::reject);
        } else if (auto* files = qobject_cast<QFileDialog*>(modal)) {
            // After an unwanted question the file dialog is cancelled too. Without this the click
            // would never return, and the test would hang instead of failing.
            if (replaceAsked) {
                QTimer::singleShot(0, files, &QFileDialog::reject);
            } else if (!picked) {
                // The timer may fire again before the dialog has closed; the flag keeps the name
                // from being entered and accepted twice.
                picked = true;
                // Typed into the name field: selectFile waits for the folder listing, which
                // another test's dialog in the same process may still hold up.
                if (auto* name = files->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
                    name->setText(existing);
                else
                    files->selectFile(existing);
                // accept() is protected in QFileDialog, so it is called by name as a slot, and
                // queued so that the dialog closes outside this handler.
                QMetaObject::invokeMethod(files, "accept", Qt::QueuedConnection);
            }
        }
    });
    driver.start();
    QTest::mouseClick(dialog.findChild<QPushButton*>("SpeedButtonZmien"), Qt::LeftButton);
    driver.stop();
    UserDialogs::install(nullptr);

    EXPECT_TRUE(picked);
    EXPECT_FALSE(replaceAsked);
    EXPECT_EQ(dialog.findChild<QLineEdit*>("AdvEditBazaDanych")->text(), existing);
    // The content is unchanged, so choosing a file as the new archive neither empties nor replaces
    // it.
    EXPECT_EQ(testsupport::readAll(existing), "archive");
}

TEST(Startup, ALauncherSwapsTheUpdateStartsThePortableProgramAndOpensNothing)
{
    PrivateHome home;
    testsupport::TempFolder root;
    ASSERT_TRUE(QDir(root.path()).mkdir("App"));
    const QString marker = root.file("started.txt");
    // Each program file tells which one ran.
    auto program = [&](const QString& path, const QByteArray& name) {
        ASSERT_TRUE(testsupport::writeAll(path, "#!/bin/sh\necho " + name + " > '" + marker.toUtf8() + "'\n"));
        QFile::setPermissions(path, QFile::permissions(path) | QFile::ExeOwner);
    };
    program(root.file("App/SkrytnikPortable"), "old");
    program(root.file("App/SkrytnikPortable.update"), "new");
    // The link puts the real GUI program beside App under the name Skrytnikstart.
    ASSERT_TRUE(QFile::link(QStringLiteral(SKRYTNIK_GUI_PATH), root.file("Skrytnikstart")));

    QProcess launcher;
    launcher.start(root.file("Skrytnikstart"), {});
    // Waits up to 20 seconds. A program that opened its window would not end by itself, so it is
    // killed before the ASSERT leaves the test.
    const bool ended = launcher.waitForFinished(20000);
    if (!ended)
        launcher.kill();
    ASSERT_TRUE(ended) << "the launcher must end, not open the window";
    EXPECT_EQ(launcher.exitCode(), 0);
    // The launcher can end before the program it started has written anything, so the marker is
    // waited for separately, for up to 10 seconds.
    QDeadlineTimer started(10000);
    while (!QFile::exists(marker) && !started.hasExpired())
        QThread::msleep(20);
    // The shell creates the marker when it opens the redirection, a moment before echo fills it;
    // the pause keeps the read from finding an empty file.
    QThread::msleep(100);
    EXPECT_EQ(testsupport::readAll(marker), "new\n");
    // The swap keeps the former program under .old, and the update file is gone because it has
    // taken the program's name.
    EXPECT_TRUE(QFile::exists(root.file("App/SkrytnikPortable.old")));
    EXPECT_FALSE(QFile::exists(root.file("App/SkrytnikPortable.update")));
    // Neither settings nor a documents folder in the private home: the launcher must end before
    // the normal start, which would create both.
    EXPECT_FALSE(QFile::exists(home.configFile("sk.ini")));
    EXPECT_FALSE(QDir(home.documents("")).exists());
}
