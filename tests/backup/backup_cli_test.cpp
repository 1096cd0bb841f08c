// skrytnik-cli backup and restore: the printed path, and one line with a non-zero exit
// on a refusal.
#include "BackupRig.h"

#include <QFileInfo>
#include <QRegularExpression>

#include <gtest/gtest.h>

using namespace backuptest;
using testsupport::runCli;
using testsupport::TempFolder;

// Runs the command line program through runCli and holds it to its contract: a success returns 0
// and prints one path on standard output, a refusal returns 1 with a single line on the error
// stream. The first test passes the path printed by backup on to restore, so the two commands are
// checked as a chain. The second goes through argument lists that must fail. Both compare the
// folder of copies with an expected tree, so a leftover file would show.
TEST(BackupCli, CopyThenRestoreThenRefuseTheSameFolder)
{
    ArchiveWithFiles a;
    TempFolder copies;
    QByteArray out, err;
    ASSERT_EQ(runCli({"--archive", a.archive.path, "backup", "--to", copies.path()}, &out, &err), 0) << err.toStdString();
    const QString copy = QString::fromUtf8(out).trimmed();
    EXPECT_TRUE(QRegularExpression("^" + QRegularExpression::escape(copies.path()) +
                                   "/skrytn_Kopia_\\d{4}-\\d\\d-\\d\\d \\d\\d-\\d\\d-\\d\\d\\.zip$")
                    .match(copy)
                    .hasMatch())
        << copy.toStdString();
    EXPECT_EQ(treeOf(copies.path()), QStringList{QFileInfo(copy).fileName()});

    TempFolder target;
    ASSERT_EQ(runCli({"restore", copy, "--to", target.path()}, &out, &err), 0) << err.toStdString();
    EXPECT_EQ(QString::fromUtf8(out).trimmed(), target.file("Skrytnik"));
    EXPECT_EQ(testsupport::readAll(target.file("Skrytnik/ZV_Files/{A1}.jpg")), a.stored.value("{A1}.jpg"));

    // The target holds Skrytnik from the restore above, so the very same command must now be
    // refused.
    EXPECT_EQ(runCli({"restore", copy, "--to", target.path()}, &out, &err), 1);
    EXPECT_TRUE(out.isEmpty());
    EXPECT_EQ(err.count('\n'), 1) << err.toStdString();
    EXPECT_TRUE(err.contains("Folder o nazwie Skrytnik jest już w tym folderze")) << err.toStdString();
}

TEST(BackupCli, MissingOrWrongArgumentsFailWithOneLine)
{
    ArchiveWithFiles a;
    TempFolder copies;
    // In order: no --to, a target folder that does not exist, no --archive, a copy that does not
    // exist, and no copy named at all.
    const QList<QStringList> cases = {
        {"--archive", a.archive.path, "backup"},
        {"--archive", a.archive.path, "backup", "--to", copies.file("brak")},
        {"backup", "--to", copies.path()},
        {"restore", copies.file("brak.zip"), "--to", copies.path()},
        {"restore", "--to", copies.path()},
    };
    for (const QStringList& args : cases) {
        QByteArray out, err;
        EXPECT_EQ(runCli(args, &out, &err), 1) << args.join(' ').toStdString();
        EXPECT_EQ(err.count('\n'), 1) << err.toStdString();
    }
    EXPECT_EQ(treeOf(copies.path()), QStringList());
}
