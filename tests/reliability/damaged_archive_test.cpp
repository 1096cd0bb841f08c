// A damaged archive file or search index never reads as a complete, sound archive.
#include "TestArchive.h"
#include "TestFolders.h"

#include <QFile>
#include <QSqlQuery>
#include <gtest/gtest.h>
#include <sys/stat.h>

using testsupport::runCli;

namespace {

struct DamagedArchive : ::testing::Test
{
    testsupport::TestArchive made;
    QString archive = made.path;

    void SetUp() override
    {
        // Long notes spread the documents over many pages.
        for (int i = 1; i <= 60; ++i)
            made.addGeneral(1, QStringLiteral("Dokument-%1").arg(i, 3, 10, QChar('0')), QString::number(i),
                            QString(1500, QChar('x')));
        made.dm.Close();
        // Run on the sound archive first, so that the failure of init in the damage test can only
        // come from the damage.
        ASSERT_EQ(runCli({"--archive", archive, "init"}), 0);
    }
    int cli(const QStringList& args, QByteArray* out = nullptr, QByteArray* err = nullptr)
    {
        return runCli(QStringList{"--archive", archive} + args, out, err);
    }
};

TEST_F(DamagedArchive, DamagedPageFailsListReportAndInit)
{
    QByteArray bytes = testsupport::readAll(archive);
    // The cast to uchar matters for a page size of 32768: its high byte 0x80 would be negative as
    // a signed char and spoil the sum.
    const int pageSize = (uchar(bytes[16]) << 8) | uchar(bytes[17]);
    bool damaged = false;
    for (qsizetype page = pageSize; page + pageSize <= bytes.size() && !damaged; page += pageSize) {
        // A table leaf page holding one of the middle documents.
        if (bytes[page] == 0x0D && bytes.mid(page, pageSize).contains("Dokument-030")) {
            // Only the type byte changes, so the file keeps its length and its header and still
            // looks like an archive when opened. The damage shows when this page is read.
            bytes[page] = char(0x7F);
            damaged = true;
        }
    }
    ASSERT_TRUE(damaged);
    ASSERT_TRUE(testsupport::writeAll(archive, bytes));

    QByteArray out, err;
    for (const char* format : {"tsv", "csv", "json"}) {
        // Rows before the damaged page can still be read, so a list that just stopped there would
        // look complete. Each format must end with exit code 1 and a message.
        EXPECT_EQ(cli({"list", "--group", "1", "--format", format}, &out, &err), 1) << format;
        EXPECT_TRUE(err.contains("damaged") || err.contains("could not be read")) << err.toStdString();
    }
    EXPECT_EQ(cli({"report", "--group", "1", "--type", "list", "--out", made.folder.file("r.pdf")}), 1);
    EXPECT_EQ(cli({"init"}, &out, &err), 1);
    EXPECT_TRUE(err.contains("damaged")) << err.toStdString();
}

TEST_F(DamagedArchive, DamagedSearchIndexIsRebuilt)
{
    {
        TBazaDM dm;
        ASSERT_TRUE(dm.Connect(archive));
        QSqlQuery q = dm.newQuery();
        // The documents stay whole and only the index loses its data, so everything needed to
        // build it again is still in the archive.
        ASSERT_TRUE(q.exec("delete from DK_ITEMS_FTS_data where id > 10"));
    }
    QByteArray out, err;
    // The search itself has to notice the broken index, rebuild it and still answer with exit code
    // 0; an index trusted as it is could return too few rows.
    ASSERT_EQ(cli({"list", "--group", "1", "--search", "Dokument-03"}, &out, &err), 0) << err.toStdString();
    // A heading line and the ten names from Dokument-030 to Dokument-039.
    EXPECT_EQ(out.count('\n'), 1 + 10) << out.toStdString();
    EXPECT_TRUE(err.contains("odbudowany")) << err.toStdString();
    // Once rebuilt the index serves quietly.
    ASSERT_EQ(cli({"list", "--group", "1", "--search", "Dokument-04"}, &out, &err), 0);
    EXPECT_EQ(out.count('\n'), 1 + 10);
    // Silence shows that the rebuilt index was kept in the archive and is not built again for
    // every search.
    EXPECT_TRUE(err.isEmpty()) << err.toStdString();
}

TEST(DamagedFile, InitOnAFifoIsRefused)
{
    testsupport::TempFolder dir;
    const QString fifo = dir.file("skrytn.skdb");
    // Opening a FIFO for reading normally waits for a writer, so an init that simply opened the
    // path could hang instead of returning 1.
    ASSERT_EQ(::mkfifo(fifo.toLocal8Bit().constData(), 0600), 0);
    QByteArray err;
    EXPECT_EQ(runCli({"--archive", fifo, "init"}, nullptr, &err), 1);
    EXPECT_FALSE(err.isEmpty());
}

} // namespace
