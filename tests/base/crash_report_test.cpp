// A crash writes a report into the state folder; the next start tells the user once.
#include "base/CrashReport.h"
#include "RecordingDialogs.h"
#include "TestFolders.h"
#include "ui/main/SkrytnikApp.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <csignal>
#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

namespace {

// Runs the crashing child; the signal that ended it (0 when it ended otherwise).
int crashChild(const QString& folder, const char* how)
{
    const QByteArray program = SKRYTNIK_CRASH_WORKER;
    const QByteArray dir = QFile::encodeName(folder);
    char* args[] = {const_cast<char*>(program.constData()), const_cast<char*>(dir.constData()), const_cast<char*>(how),
                    nullptr};
    pid_t pid = 0;
    if (posix_spawn(&pid, program.constData(), nullptr, nullptr, args, environ) != 0)
        return -1;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid)
        return -1;
    return WIFSIGNALED(status) ? WTERMSIG(status) : 0;
}

TEST(CrashReport, ACrashWritesItsReportAndTheNextStartSaysSoOnce)
{
    const struct
    {
        const char* how;
        int signal;
        const char* line;
    } cases[] = {{"segv", SIGSEGV, "Sygnał: 11 (SIGSEGV)"}, {"abort", SIGABRT, "Sygnał: 6 (SIGABRT)"}};
    for (const auto& c : cases) {
        testsupport::TempFolder home;
        const QString folder = home.file("stan/varnhold/skrytnik");
        // The process still ends by its signal: the report does not swallow the crash.
        EXPECT_EQ(crashChild(folder, c.how), c.signal) << c.how;

        const QStringList reports = QDir(folder).entryList({"awaria-skrytnik-*.txt"}, QDir::Files);
        ASSERT_EQ(reports.size(), 1) << c.how;
        const QString path = QDir(folder).filePath(reports.first());
        EXPECT_EQ(QFile(path).permissions() & (QFile::ReadGroup | QFile::ReadOther), 0);
        const QString text = QString::fromUtf8(testsupport::readAll(path));
        EXPECT_TRUE(text.contains("Wersja: " SKRYTNIK_VERSION)) << text.toStdString();
        EXPECT_TRUE(text.contains(QString::fromUtf8(c.line))) << text.toStdString();
        // The crashing thread first, then the two waiting ones, each with its frames.
        EXPECT_TRUE(text.contains("(awaria):\n")) << text.toStdString();
        EXPECT_EQ(text.count("\nWątek "), 3) << text.toStdString();
        EXPECT_TRUE(text.contains("crash_worker(main+")) << text.toStdString();
        EXPECT_EQ(text.count("workerThreadWaiting"), 2) << text.toStdString();

        testsupport::RecordingDialogs dialogs;
        announceEarlierCrash(folder);
        ASSERT_EQ(dialogs.messages.size(), 1) << c.how;
        EXPECT_TRUE(dialogs.messages.first().contains("zakończył się nieoczekiwanie"));
        EXPECT_TRUE(dialogs.messages.first().contains(path)) << dialogs.messages.first().toStdString();
        announceEarlierCrash(folder);
        EXPECT_EQ(dialogs.messages.size(), 1) << "said once";
    }
}

TEST(CrashReport, TheStateFolderFollowsXdgStateHome)
{
    const QByteArray saved = qgetenv("XDG_STATE_HOME");
    qputenv("XDG_STATE_HOME", "/srv/stan");
    EXPECT_EQ(crashreport::defaultFolder(), "/srv/stan/varnhold/skrytnik/");
    qunsetenv("XDG_STATE_HOME");
    EXPECT_EQ(crashreport::defaultFolder(), QDir::homePath() + "/.local/state/varnhold/skrytnik/");
    if (!saved.isEmpty())
        qputenv("XDG_STATE_HOME", saved);
}

TEST(CrashReport, OnlyTheDesktopProgramsNewReportsAreAnnounced)
{
    testsupport::TempFolder folder;
    for (const char* name : {"awaria-skrytnik-cli-20261201-101010-77.txt", "notatki.txt",
                             "awaria-skrytnik-20261201-101011-78.txt"})
        ASSERT_TRUE(testsupport::writeAll(folder.file(name), "x"));
    EXPECT_EQ(crashreport::takeUnannounced(folder.path(), "skrytnik"),
              QStringList{folder.file("awaria-skrytnik-20261201-101011-78.txt")});
    EXPECT_TRUE(crashreport::takeUnannounced(folder.path(), "skrytnik").isEmpty());
    EXPECT_EQ(crashreport::takeUnannounced(folder.path(), "skrytnik-cli").size(), 1);
}

} // namespace
