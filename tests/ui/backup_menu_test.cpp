// Menu "Plik" / "Bezpieczeństwo danych": a copy of the open archive from the window, and
// a restore whose "Yes" opens the restored archive as "Zmień bazę danych" does.
#include "UiRig.h"
#include "TestArchive.h"
#include "TestFolders.h"
#include "backup/ArchiveBackup.h"
#include "ui/dialogs/TFormBackup.h"

#include <QAction>
#include <QElapsedTimer>
#include <QFileInfo>

using namespace uitest;
using testsupport::RecordingDialogs;
using testsupport::TempFolder;

namespace {

// Works the copy window while it is shown modally: once, then closes it when idle.
class BackupDialogScript : public QObject
{
public:
    // Must be set before the window opens, since poll() calls it without checking. It may start a
    // job and return; poll() waits for that job to end.
    std::function<void(TFormBackup*)> act;
    int shown = 0;

    // A timer does the work because the test itself is held inside the menu action while the modal
    // window is open; timers still fire in that window's event loop.
    BackupDialogScript()
    {
        m_timer.setInterval(5);
        QObject::connect(&m_timer, &QTimer::timeout, this, [this] { poll(); });
        m_timer.start();
    }

private:
    // Does nothing until a visible copy window is idle. The first such poll runs act(), and a
    // later idle one presses the close button, so a job started by act() finishes before the
    // window is closed.
    void poll()
    {
        auto* d = qobject_cast<TFormBackup*>(QApplication::activeModalWidget());
        if (!d || !d->isVisible() || d->isBusy())
            return;
        if (m_acted == d) {
            d->findChild<QPushButton*>(QStringLiteral("ButtonZamknij"))->click();
            return;
        }
        // Noted before act() runs, so a poll that comes while act() is still working does not
        // start it again.
        m_acted = d;
        ++shown;
        act(d);
    }

    // Compared by address only and not dereferenced, so it may outlive the window.
    QObject* m_acted = nullptr;
    QTimer m_timer;
};

} // namespace

TEST(BackupMenu, CopyOfTheOpenArchiveFromTheWindow)
{
    PrivateHome home;
    RecordingDialogs dialogs;
    SelectionDialogScript script;
    script.steps = {{SelectionDialogScript::NewAt, {}}};
    Rig rig;
    rig.start();
    rig.add(1, QStringLiteral("Umowa najmu"));
    TempFolder copies;
    rig.state.settings.backupFolder = copies.path();

    BackupDialogScript work;
    work.act = [](TFormBackup* d) { d->findChild<QPushButton*>(QStringLiteral("ButtonUtworzKopie"))->click(); };
    QAction* entry = rig.find<QAction>("Utwrzkopi1");
    ASSERT_TRUE(entry->isEnabled());
    // Returns once the script has closed the window, so the results can be checked without
    // waiting.
    entry->trigger();

    EXPECT_EQ(work.shown, 1);
    EXPECT_EQ(dialogs.messages, QStringList{"Kopia została utworzona."});
    const QStringList made = QDir(copies.path()).entryList(QDir::Files);
    ASSERT_EQ(made.size(), 1);
    EXPECT_TRUE(made.first().startsWith("skrytn_Kopia_"));
    EXPECT_TRUE(rig.dm.isConnected());
}

TEST(BackupMenu, YesAfterARestoreOpensTheRestoredArchive)
{
    PrivateHome home;
    TempFolder work;
    QString copy = work.file("kopia.zip");
    {
        // The source archive lives only in this block; what remains for the restore is the zip,
        // with one document whose name identifies it later.
        testsupport::TestArchive other;
        other.addGeneral(1, QStringLiteral("Z kopii"));
        ASSERT_EQ(ArchiveBackup::make(other.path, copy, JobControl{}).status, ArchiveBackup::Outcome::Done);
    }

    RecordingDialogs dialogs;
    SelectionDialogScript script;
    script.steps = {{SelectionDialogScript::NewAt, {}}};
    Rig rig;
    rig.start();
    const QString first = rig.dm.path();

    BackupDialogScript restore;
    restore.act = [&](TFormBackup* d) {
        d->findChild<QLineEdit*>(QStringLiteral("EditPlikOdtworz"))->setText(copy);
        d->findChild<QLineEdit*>(QStringLiteral("EditFolderOdtworz"))->setText(work.path());
        d->findChild<QPushButton*>(QStringLiteral("ButtonOdtworz"))->click();
    };
    // Queued before the action starts, because the question is asked while trigger() is still
    // running.
    dialogs.answers = {UserDialogs::Yes};
    rig.find<QAction>("Odtwrzdanezkopii1")->trigger();

    // The restore creates its own subfolder inside the folder entered in the window.
    const QString restored = work.file("Skrytnik/skrytn.skdb");
    ASSERT_EQ(dialogs.questions.size(), 1);
    EXPECT_TRUE(dialogs.questions.first().endsWith("Czy otworzyć odtworzoną bazę danych teraz?"));
    EXPECT_NE(first, restored);
    EXPECT_EQ(rig.dm.path(), restored);
    EXPECT_EQ(rig.state.settings.databaseFile, restored);
    EXPECT_TRUE(rig.window.windowTitle().contains(restored));
    // The new archive opened at the start was given no documents, so this single record shows that
    // the list was reloaded from the restored one.
    ASSERT_EQ(rig.baza.items.records.size(), 1);
    EXPECT_EQ(rig.baza.items.records.at(0).name, QStringLiteral("Z kopii"));
}
