// Making a copy: what goes in, how it is stored, its name, and what a stopped or
// failed copy leaves behind.
#include "BackupRig.h"
#include "backup/ArchiveBackup.h"
#include "backup/ArchiveRestore.h"
#include "backup/CopyName.h"
#include "db/ArchiveDatabase.h"

#include <QDateTime>
#include <QFileInfo>

#include <gtest/gtest.h>

using namespace backuptest;
using testsupport::TempFolder;

namespace {

QString copyIn(const TempFolder& folder)
{
    return folder.file(QStringLiteral("kopia.zip"));
}

QStringList documentNames(const QString& archivePath)
{
    TBazaDM dm;
    if (!dm.Connect(archivePath))
        return {QStringLiteral("<cannot open>")};
    QStringList names;
    auto cursor = dm.select(QStringLiteral("select Nazwa from DK_ITEMS order by IDDB"));
    while (cursor && cursor->next())
        names << cursor->text(0);
    return names;
}

} // namespace

TEST(Backup, CopyHoldsDatabaseFilesAndDictionariesAndRestoresToTheSameArchive)
{
    ArchiveWithFiles a;
    TempFolder out;
    JobControl control;
    QList<int> reports;
    control.onProgress = [&reports](int p) { reports << p; };

    const ArchiveBackup::Outcome done = ArchiveBackup::make(a.archive.path, copyIn(out), control);
    ASSERT_EQ(done.status, ArchiveBackup::Outcome::Done) << done.message.toStdString();
    EXPECT_EQ(done.message, QStringLiteral("Kopia została utworzona."));
    EXPECT_EQ(done.copyPath, copyIn(out));
    EXPECT_EQ(treeOf(out.path()), QStringList{"kopia.zip"}) << "no snapshot or partial file is left";
    ASSERT_FALSE(reports.isEmpty());
    EXPECT_EQ(reports.last(), 100);
    EXPECT_TRUE(std::is_sorted(reports.begin(), reports.end()));

    QMap<QString, ZipEntryInfo> entries;
    for (const ZipEntryInfo& e : readZip(copyIn(out)))
        entries.insert(QString::fromUtf8(e.name), e);
    const QStringList expected = {"ZV_Files/2015/{D4}.xml", "ZV_Files/{A1}.jpg", "ZV_Files/{B2}.PDF", "ZV_Files/{C3}.txt",
                                  "grupy.ini", "segregatory.ini", "skrytn.skdb"};
    EXPECT_EQ(entries.keys(), expected);
    for (auto it = a.stored.cbegin(); it != a.stored.cend(); ++it)
        EXPECT_EQ(entries.value("ZV_Files/" + it.key()).bytes, it.value()) << it.key().toStdString();
    EXPECT_EQ(entries.value("grupy.ini").bytes, a.groups);
    EXPECT_EQ(entries.value("segregatory.ini").bytes, a.binders);
    // Pictures and PDF files are stored as they are; text is deflated.
    EXPECT_EQ(entries.value("ZV_Files/{A1}.jpg").method, ZIP_CM_STORE);
    EXPECT_EQ(entries.value("ZV_Files/{B2}.PDF").method, ZIP_CM_STORE);
    EXPECT_EQ(entries.value("ZV_Files/{C3}.txt").method, ZIP_CM_DEFLATE);
    EXPECT_EQ(entries.value("skrytn.skdb").method, ZIP_CM_DEFLATE);

    TempFolder restored;
    const ArchiveRestore::Outcome back = ArchiveRestore::restore(copyIn(out), restored.path(), JobControl{});
    ASSERT_EQ(back.status, ArchiveRestore::Outcome::Done) << back.message.toStdString();
    EXPECT_EQ(back.databasePath, restored.file("Skrytnik/skrytn.skdb"));
    EXPECT_TRUE(back.databaseOpens);
    EXPECT_EQ(documentNames(back.databasePath), (QStringList{"Umowa najmu", "Polisa OC"}));
    EXPECT_EQ(testsupport::readAll(restored.file("Skrytnik/ZV_Files/2015/{D4}.xml")), a.stored.value("2015/{D4}.xml"));
    EXPECT_EQ(testsupport::readAll(restored.file("Skrytnik/grupy.ini")), a.groups);
}

TEST(Backup, CopyIsASnapshotOfCommittedDataWhileTheProgramKeepsItsConnection)
{
    ArchiveWithFiles a;
    ASSERT_TRUE(a.archive.dm.beginTransaction());
    a.archive.addGeneral(1, QStringLiteral("Jeszcze nie zapisany"));
    TempFolder out;
    const ArchiveBackup::Outcome done = ArchiveBackup::make(a.archive.path, copyIn(out), JobControl{});
    a.archive.dm.commit();
    ASSERT_EQ(done.status, ArchiveBackup::Outcome::Done) << done.message.toStdString();

    TempFolder restored;
    ASSERT_EQ(ArchiveRestore::restore(copyIn(out), restored.path(), JobControl{}).status, ArchiveRestore::Outcome::Done);
    EXPECT_EQ(documentNames(restored.file("Skrytnik/skrytn.skdb")), (QStringList{"Umowa najmu", "Polisa OC"}));
    // The program's own connection goes on working.
    EXPECT_EQ(documentNames(a.archive.path).size(), 3);
}

TEST(Backup, CopyNameCarriesDateAndTwentyFourHourTime)
{
    const struct
    {
        QDateTime when;
        const char* name;
    } cases[] = {
        {QDateTime(QDate(2015, 3, 1), QTime(14, 5, 9)), "/kopie/skrytn_Kopia_2015-03-01 14-05-09.zip"},
        {QDateTime(QDate(2024, 12, 31), QTime(23, 59, 0)), "/kopie/skrytn_Kopia_2024-12-31 23-59-00.zip"},
        {QDateTime(QDate(2025, 1, 2), QTime(0, 0, 1)), "/kopie/skrytn_Kopia_2025-01-02 00-00-01.zip"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CopyName::forMoment("/kopie", c.when, CopyName::prefix()), QString::fromUtf8(c.name));
}

TEST(Backup, StoppedCopyLeavesNothingInEveryStage)
{
    ArchiveWithFiles a(3000000);
    // Early (database snapshot), while writing and while reading the copy back.
    for (const int at : {0, 40, 90}) {
        TempFolder out;
        StopAt stop(at);
        const ArchiveBackup::Outcome r = ArchiveBackup::make(a.archive.path, copyIn(out), stop.control);
        EXPECT_EQ(r.status, ArchiveBackup::Outcome::Stopped) << at;
        EXPECT_EQ(r.message, QStringLiteral("Operacja została przerwana przez użytkownika!"));
        EXPECT_EQ(treeOf(out.path()), QStringList()) << at;
        EXPECT_LT(stop.reports.last(), 100) << at;
    }
    // The archive is usable afterwards.
    EXPECT_EQ(documentNames(a.archive.path).size(), 2);
}

TEST(Backup, FailuresAreReportedWithTheirPlaceAndLeaveNothing)
{
    ArchiveWithFiles a(400000);
    TempFolder out;

    const QString missing = out.file("nie-ma");
    ArchiveBackup::Outcome r = ArchiveBackup::make(a.archive.path, QDir(missing).filePath("k.zip"), JobControl{});
    EXPECT_EQ(r.status, ArchiveBackup::Outcome::Failed);
    EXPECT_TRUE(r.message.contains(missing)) << r.message.toStdString();

    {
        // A disk that fills up half way.
        testsupport::FileSizeLimit limit(150000);
        r = ArchiveBackup::make(a.archive.path, copyIn(out), JobControl{});
    }
    EXPECT_EQ(r.status, ArchiveBackup::Outcome::Failed);
    EXPECT_NE(r.message, QStringLiteral("Kopia została utworzona."));
    EXPECT_TRUE(r.message.startsWith(QStringLiteral("Nie można"))) << r.message.toStdString();
    EXPECT_EQ(treeOf(out.path()), QStringList());

    const QString notAnArchive = out.file("zepsuta.skdb");
    testsupport::writeAll(notAnArchive, QByteArray(8192, 'x'));
    r = ArchiveBackup::make(notAnArchive, copyIn(out), JobControl{});
    EXPECT_EQ(r.status, ArchiveBackup::Outcome::Failed);
    EXPECT_TRUE(r.message.contains(notAnArchive)) << r.message.toStdString();
    EXPECT_EQ(treeOf(out.path()), QStringList{"zepsuta.skdb"});
}
