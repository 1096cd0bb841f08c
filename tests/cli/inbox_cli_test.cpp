// skrytnik-cli inbox: complete files of a folder become documents, each exactly once.
#include "CliArchiveRig.h"
#include "TestFolders.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QProcess>
#include <QSet>
#include <QThread>
#include <gtest/gtest.h>

#include <csignal>

using testsupport::TempFolder;

namespace {

// Puts files in a folder, runs the inbox command on it and checks which become documents and which
// stay. A filed file leaves the folder and its document's identifier is printed on a line of its
// own, so the tests count lines and compare what remains. The parameterised tests run on both
// backends; the others hold a rig directly and start real processes, two at once or one that keeps
// watching until it is signalled.
struct InboxCli : testsupport::CliArchiveOnBothBackends
{
    TempFolder inbox;
    // A failed ASSERT here returns only from put(); the calling test is marked as failed but goes
    // on.
    void put(const QString& name, const QByteArray& bytes) { ASSERT_TRUE(testsupport::writeAll(inbox.file(name), bytes)); }
    // Sorted by name, so it can be compared with a list written out in the test.
    QStringList inboxFiles() const { return QDir(inbox.path()).entryList(QDir::Files, QDir::Name); }
};
INSTANTIATE_FOR_BOTH_BACKENDS(InboxCli);

TEST_P(InboxCli, OnceFilesTheCompleteFilesAndLeavesTheRestWithAReason)
{
    put("Faktura 7.pdf", "%PDF-1.4 faktura");
    put("paragon.jpg", "\xFF\xD8\xFF paragon");
    put("pusty.pdf", "");
    put("skaner-pisze.pdf", "%PDF-1.4 first pages");
    // This handle stays open through the first run. The file's size does not change meanwhile, so
    // it is the open writer that marks it as unfinished.
    QFile writer(inbox.file("skaner-pisze.pdf"));
    ASSERT_TRUE(writer.open(QIODevice::Append));

    QByteArray out, err;
    EXPECT_EQ(cli({"inbox", "--folder", inbox.path(), "--group", "2", "--binder", "Zakupy", "--binder-folder", "2026",
                   "--settle", "0.3", "--once"},
                  &out, &err),
              0)
        << err.toStdString();
    // One identifier a line; skipping empty parts drops the piece after the last newline.
    const QStringList ids = QString::fromUtf8(out).split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(ids.size(), 2) << out.toStdString();
    QSet<QString> names;
    for (const QString& id : ids) {
        // The document's field 1001 takes the file name without its extension: "Faktura 7.pdf"
        // gives "Faktura 7".
        const QJsonObject doc = show(id, 2);
        names.insert(doc["1001"].toString());
        const QJsonArray files = doc["attachments"].toArray().first().toObject()["files"].toArray();
        ASSERT_EQ(files.size(), 1);
        EXPECT_TRUE(QFile::exists(dir.file("ZV_Files/" + files.first().toObject()["stored"].toString())));
    }
    // A set, because the order of filing does not matter here.
    EXPECT_EQ(names, QSet<QString>({"Faktura 7", "paragon"}));
    EXPECT_EQ(inboxFiles(), QStringList({"pusty.pdf", "skaner-pisze.pdf"}));
    EXPECT_TRUE(err.contains("pusty.pdf")) << err.toStdString();
    EXPECT_TRUE(err.contains("skaner-pisze.pdf")) << err.toStdString();

    // With the writer closed the same file counts as complete. The output is cleared so that the
    // count covers the second run only, and the empty PDF still stays behind.
    writer.close();
    out.clear();
    EXPECT_EQ(cli({"inbox", "--folder", inbox.path(), "--group", "2", "--settle", "0", "--once"}, &out), 0);
    EXPECT_EQ(QString::fromUtf8(out).split('\n', Qt::SkipEmptyParts).size(), 1) << "written to the end: filed";
    EXPECT_EQ(inboxFiles(), QStringList({"pusty.pdf"}));
}

TEST_P(InboxCli, WrongUseChangesNothing)
{
    // A file that could be filed has to be there, or a wrongly accepted call would leave no trace
    // in the final check.
    put("a.pdf", "%PDF-1.4");
    // One fault in each call: no folder, a folder that does not exist, group 6, a settle time that
    // is no number, and a binder folder without a binder.
    const QStringList calls[] = {
        {"inbox", "--group", "1", "--once"},
        {"inbox", "--folder", inbox.file("missing"), "--group", "1", "--once"},
        {"inbox", "--folder", inbox.path(), "--group", "6", "--once"},
        {"inbox", "--folder", inbox.path(), "--group", "1", "--settle", "soon", "--once"},
        {"inbox", "--folder", inbox.path(), "--group", "1", "--binder-folder", "2026", "--once"},
    };
    for (const QStringList& args : calls) {
        SCOPED_TRACE(args.join(' ').toStdString());
        QByteArray err;
        EXPECT_EQ(cli(args, nullptr, &err), 1);
        EXPECT_FALSE(err.isEmpty());
    }
    EXPECT_EQ(inboxFiles(), QStringList({"a.pdf"}));
}

// Two programs on one folder: every file is filed by exactly one of them.
TEST(InboxCliTwoPrograms, EveryFileIsFiledExactlyOnce)
{
    testsupport::CliArchiveBase rig;
    ASSERT_EQ(rig.cli({"init"}), 0);
    TempFolder inbox;
    constexpr int kFiles = 150;
    // The contents differ in length, from 5 bytes for the first file to 750 for the last, so no
    // two files are alike.
    for (int i = 0; i < kFiles; ++i)
        testsupport::writeAll(inbox.file(QStringLiteral("skan-%1.jpg").arg(i)), QByteArray("scan ").repeated(i + 1));
    QProcess one, two;
    const QStringList args{"--archive", rig.archive, "inbox", "--folder", inbox.path(), "--group", "1",
                           "--settle", "0", "--once"};
    // Both are started before either is waited for; otherwise the first would empty the folder
    // alone.
    one.start(SKRYTNIK_CLI_PATH, args);
    two.start(SKRYTNIK_CLI_PATH, args);
    ASSERT_TRUE(one.waitForFinished(120000));
    ASSERT_TRUE(two.waitForFinished(120000));
    EXPECT_EQ(one.exitCode(), 0) << one.readAllStandardError().toStdString();
    EXPECT_EQ(two.exitCode(), 0) << two.readAllStandardError().toStdString();
    // How the files are shared out between the programs is open, so only the joined output is
    // counted.
    const QStringList ids = QString::fromUtf8(one.readAllStandardOutput() + two.readAllStandardOutput())
                                .split('\n', Qt::SkipEmptyParts);
    EXPECT_EQ(ids.size(), kFiles);
    EXPECT_EQ(QSet<QString>(ids.begin(), ids.end()).size(), kFiles);
    EXPECT_TRUE(QDir(inbox.path()).entryList(QDir::Files).isEmpty());

    QByteArray out;
    // Distinct identifiers alone would not show one file filed as two documents while another is
    // lost. Counting 150 rows and 150 different names in the archive does.
    ASSERT_EQ(rig.cli({"list", "--group", "1", "--columns", "1001", "--format", "json"}, &out), 0);
    QSet<QString> names;
    const QJsonArray rows = QJsonDocument::fromJson(out).array();
    for (const QJsonValue& row : rows)
        names.insert(row.toObject()["1001"].toString());
    EXPECT_EQ(rows.size(), kFiles);
    EXPECT_EQ(names.size(), kFiles) << "no file filed twice";
}

TEST(InboxCliWatching, FilesWhatArrivesUntilStoppedThenEndsCleanly)
{
    testsupport::CliArchiveBase rig;
    ASSERT_EQ(rig.cli({"init"}), 0);
    TempFolder inbox;
    QProcess p;
    // Without --once the program keeps running until it is signalled.
    p.start(SKRYTNIK_CLI_PATH, {"--archive", rig.archive, "inbox", "--folder", inbox.path(), "--group", "1",
                                "--settle", "0.2"});
    ASSERT_TRUE(p.waitForStarted());
    // Gives the program time to begin watching, so that the file really arrives later.
    QThread::msleep(300);
    testsupport::writeAll(inbox.file("nowy skan.pdf"), "%PDF-1.4 arrived later");
    QByteArray out;
    // Up to 300 rounds of 100 ms, about 30 seconds. It waits for the newline because a single read
    // may bring only part of the identifier.
    for (int i = 0; i < 300 && !out.contains('\n'); ++i) {
        p.waitForReadyRead(100);
        out += p.readAllStandardOutput();
    }
    ASSERT_TRUE(out.contains('\n')) << "the new file was filed while watching";
    EXPECT_EQ(rig.show(QString::fromUtf8(out).trimmed(), 1)["1001"].toString(), "nowy skan");
    ::kill(pid_t(p.processId()), SIGTERM);
    ASSERT_TRUE(p.waitForFinished(20000));
    // A process killed by SIGTERM's default action would be reported as a crash, so a normal exit
    // shows that the program handled the signal and ended by itself.
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
}

} // namespace
