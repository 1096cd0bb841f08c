/*
 * Runs the program's scan command as a child process against SANE's virtual test devices and
 * checks exit codes, output lines and the JPEG files written. The child learns its SANE
 * configuration from SANE_CONFIG_DIR, so each test sets that variable before the start, in its own
 * environment or in the one handed to the process. Standard output carries one written path or
 * device a line, and failures put a single line on standard error. The interrupt test starts the
 * process itself, because it has to watch and signal a scan that is still running.
 */
#include "SaneRig.h"
#include "TestFolders.h"

#include <QDirIterator>
#include <QFileInfo>
#include <QImageReader>
#include <QProcess>
#include <QTest>
#include <gtest/gtest.h>

#include <csignal>

using testsupport::runCli;
using testsupport::TempFolder;

namespace {
// Empty parts are skipped, so "a\nb\n" gives two entries and no output gives an empty list.
QStringList lines(const QByteArray& text)
{
    return QString::fromUtf8(text).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}
} // namespace

TEST(ScanCli, ListPrintsOneDeviceALineWithTabs)
{
    // Sets SANE_CONFIG_DIR in this process, from which the child inherits it; the child would
    // otherwise list the scanners of the machine's own configuration.
    scanrig::configure();
    QByteArray out, err;
    ASSERT_EQ(runCli({QStringLiteral("scan"), QStringLiteral("--list")}, &out, &err), 0) << err.toStdString();
    // Two lines, because the shared test.conf asks for two devices.
    EXPECT_EQ(lines(out), (QStringList{QStringLiteral("test:0\tNoname\tfrontend-tester\tvirtual device"),
                                       QStringLiteral("test:1\tNoname\tfrontend-tester\tvirtual device")}));
}

TEST(ScanCli, ScansOnePageOrEveryFeederPageIntoJpegFiles)
{
    scanrig::configure();
    TempFolder dir;
    const QString one = dir.file(QStringLiteral("strona.jpeg"));
    QByteArray out, err;
    ASSERT_EQ(runCli({QStringLiteral("scan"), QStringLiteral("--device"), QStringLiteral("test:1"),
                      QStringLiteral("--resolution"), QStringLiteral("75"), QStringLiteral("--mode"),
                      QStringLiteral("gray"), QStringLiteral("--out"), one},
                     &out, &err),
              0)
        << err.toStdString();
    EXPECT_EQ(lines(out), QStringList{one});
    // 200 / 25.4 * 75 = 590.55, and the fraction is cut off, not rounded up to 591.
    EXPECT_EQ(QImageReader(one).size(), QSize(590, 590));   // 200 mm, the device's widest, at 75 dpi

    const QString many = dir.file(QStringLiteral("umowa.jpeg"));
    // No --device this time: the program has to choose one by itself. The feeder holds ten sheets,
    // hence the ten files expected below.
    ASSERT_EQ(runCli({QStringLiteral("scan"), QStringLiteral("--resolution"), QStringLiteral("25"),
                      QStringLiteral("--source"), QStringLiteral("adf"), QStringLiteral("--out"), many},
                     &out, &err),
              0)
        << err.toStdString();
    QStringList expected;
    // With several pages the number goes between the base name and the suffix, from 1 and without
    // padding: umowa_1.jpeg to umowa_10.jpeg. The plain name must then not exist.
    for (int i = 1; i <= 10; ++i)
        expected << dir.file(QStringLiteral("umowa_%1.jpeg").arg(i));
    EXPECT_EQ(lines(out), expected);
    for (const QString& f : expected)
        EXPECT_EQ(QImageReader(f).format(), "jpeg") << f.toStdString();
    EXPECT_FALSE(QFileInfo::exists(many));
}

TEST(ScanCli, FailuresEndWithOneClearLine)
{
    TempFolder dir;
    const QString target = dir.file(QStringLiteral("x.jpeg"));
    // Each row gives the backends for dll.conf, extra lines for test.conf, the arguments after
    // "scan" and the start of the expected message.
    const struct {
        QStringList backends;
        QStringList testConf;
        QStringList args;
        const char* message;
    } cases[] = {
        {{}, {}, {QStringLiteral("--list")}, "no scanner found"},
        {{}, {}, {QStringLiteral("--out"), target}, "no scanner found"},
        {{QStringLiteral("nosuchbackend")}, {}, {QStringLiteral("--out"), target}, "no scanner found"},
        {{QStringLiteral("test")}, {}, {QStringLiteral("--device"), QStringLiteral("test:5"), QStringLiteral("--out"), target},
         "scan failed: "},
        {{QStringLiteral("test")}, {}, {QStringLiteral("--mode"), QStringLiteral("sepia"), QStringLiteral("--out"), target},
         "--mode must be color, gray or lineart"},
        {{QStringLiteral("test")}, {}, {QStringLiteral("--resolution"), QStringLiteral("75")}, "scan needs --out"},
    };
    for (const auto& c : cases) {
        const auto folder = scanrig::childConfig(c.backends, c.testConf);
        // Declared after the folder, so it is destroyed first: the variable points back to the
        // shared configuration before this case's folder is deleted. A new child for each case
        // matters, since libsane reads its configuration once per process.
        scanrig::ChildSaneConfig child(folder->path());
        QByteArray out, err;
        EXPECT_NE(runCli(QStringList{QStringLiteral("scan")} + c.args, &out, &err), 0) << c.message;
        const QStringList errLines = lines(err);
        // Fatal, because the next check takes the first element and an empty list has none.
        ASSERT_EQ(errLines.size(), 1) << err.toStdString();
        EXPECT_TRUE(errLines.first().startsWith(QStringLiteral("skrytnik-cli: ") + QString::fromUtf8(c.message)))
            << errLines.first().toStdString();
        EXPECT_FALSE(QFileInfo::exists(target)) << c.message;
    }
}

// With every backend the distribution lists, the program must end SANE while those
// backends are still whole: listing and scanning end with exit code 0.
TEST(ScanCli, TheSystemsOwnConfigurationListsScansAndEndsCleanly)
{
    const auto stock = scanrig::stockConfigWithTest();
    if (!stock)
        GTEST_SKIP() << "no /etc/sane.d on this system";
    scanrig::ChildSaneConfig child(stock->path());
    TempFolder dir;
    QByteArray out, err;
    EXPECT_EQ(runCli({QStringLiteral("scan"), QStringLiteral("--list")}, &out, &err), 0) << err.toStdString();
    // Looks for the one line instead of comparing the whole list, as the other backends may report
    // real scanners of this machine.
    EXPECT_TRUE(lines(out).contains(QStringLiteral("test:0\tNoname\tfrontend-tester\tvirtual device")))
        << out.toStdString();

    const QString page = dir.file(QStringLiteral("strona.jpeg"));
    EXPECT_EQ(runCli({QStringLiteral("scan"), QStringLiteral("--resolution"), QStringLiteral("25"),
                      QStringLiteral("--mode"), QStringLiteral("gray"), QStringLiteral("--out"), page},
                     &out, &err),
              0)
        << err.toStdString();
    EXPECT_EQ(lines(out), QStringList{page});
    EXPECT_EQ(QImageReader(page).format(), "jpeg");
}

// Ctrl-C in the middle of a feeder scan: the device is cancelled, the pages read so
// far are written, the temporary folder goes and the program says what happened.
TEST(ScanCli, CtrlCCancelsTheScanKeepsItsPagesAndLeavesNoTemporaryFolder)
{
    const auto folder = scanrig::childConfig({QStringLiteral("test")});
    TempFolder tmp;
    TempFolder dir;
    const QString out = dir.file(QStringLiteral("umowa.jpeg"));
    // A QProcess of its own gives the test the process id and lets it act during the scan, between
    // start and end.
    QProcess cli;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("SANE_CONFIG_DIR"), folder->path());
    // A private temporary folder makes it possible to see the first page arrive and, at the end,
    // to tell that nothing of this run was left behind.
    env.insert(QStringLiteral("TMPDIR"), tmp.path());
    cli.setProcessEnvironment(env);
    // Ten slow sheets: the whole batch would take minutes.
    cli.start(QStringLiteral(SKRYTNIK_CLI_PATH),
              {QStringLiteral("scan"), QStringLiteral("--device"), QStringLiteral("test:0"), QStringLiteral("--source"),
               QStringLiteral("adf"), QStringLiteral("--resolution"), QStringLiteral("150"), QStringLiteral("--mode"),
               QStringLiteral("gray"), QStringLiteral("--option"), QStringLiteral("read-delay=yes"),
               QStringLiteral("--option"), QStringLiteral("read-delay-duration=200000"), QStringLiteral("--out"), out});
    ASSERT_TRUE(cli.waitForStarted());
    // Mid-scan: once the first page lies in the temporary folder.
    const auto pageWaiting = [&] {
        // Built anew at each poll, since an iterator made once would not start over. It searches
        // subfolders because the program keeps its pages in a folder of its own.
        QDirIterator it(tmp.path(), {QStringLiteral("*.jpeg")}, QDir::Files, QDirIterator::Subdirectories);
        return it.hasNext();
    };
    ASSERT_TRUE(QTest::qWaitFor(pageWaiting, 60000)) << cli.readAllStandardError().toStdString();
    ::kill(pid_t(cli.processId()), SIGINT);
    ASSERT_TRUE(cli.waitForFinished(60000)) << "the scan did not stop";
    // QProcess reports a process killed by a signal as CrashExit, so a normal exit shows that the
    // program caught SIGINT and finished by its own path.
    EXPECT_EQ(cli.exitStatus(), QProcess::NormalExit) << "the interrupt must not end the program outright";
    // The shell's convention for an interrupted command: 128 + 2, the number of SIGINT.
    EXPECT_EQ(cli.exitCode(), 130);
    const QStringList errLines = lines(cli.readAllStandardError());
    ASSERT_EQ(errLines.size(), 1) << errLines.join('|').toStdString();
    EXPECT_TRUE(errLines.first().startsWith(QStringLiteral("skrytnik-cli: scan cancelled"))) << errLines.first().toStdString();
    const QStringList written = lines(cli.readAllStandardOutput());
    ASSERT_FALSE(written.isEmpty());
    // Ten would mean that the feeder ran empty before the interrupt took effect. At least one is
    // certain, since the signal waited for a page.
    EXPECT_LT(written.size(), 10);
    EXPECT_EQ(written.first(), dir.file(QStringLiteral("umowa_1.jpeg")));
    for (const QString& f : written)
        EXPECT_EQ(QImageReader(f).format(), "jpeg") << f.toStdString();
    // Qt's own runtime folder (runtime-USER, made when XDG_RUNTIME_DIR is unset) aside,
    // nothing is left in the temporary folder.
    QStringList left = QDir(tmp.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    left.removeIf([](const QString& name) { return name.startsWith(QStringLiteral("runtime-")); });
    EXPECT_TRUE(left.isEmpty()) << left.join(' ').toStdString();
}
