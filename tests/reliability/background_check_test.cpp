// The check of a big archive after its open: what it finds, when it is due, and that a
// cancelled check neither reports nor counts as done.
#include "TestArchive.h"
#include "TestFolders.h"
#include "base/IniFile.h"
#include "db/BackgroundCheck.h"

#include <QSignalSpy>
#include <QSqlQuery>
#include <gtest/gtest.h>

namespace {

// Sixty documents in a closed archive, so that each test can open it by path, change its bytes or
// hand it to a check without a second connection in the way.
struct CheckedArchive : ::testing::Test
{
    testsupport::TestArchive made;
    // Only the path is set here. The file does not exist until a check day or another setting is
    // written, and an archive without a remembered day counts as never checked.
    QString settings = made.folder.file("sk.ini");

    void SetUp() override
    {
        // Long notes spread the documents over many pages.
        for (int i = 1; i <= 60; ++i)
            made.addGeneral(1, QStringLiteral("Dokument-%1").arg(i, 3, 10, QChar('0')), QString::number(i),
                            QString(1500, QChar('x')));
        made.dm.Close();
    }
};

TEST_F(CheckedArchive, FindsADamagedPageAndADamagedSearchIndex)
{
    BackgroundCheck::Result sound = BackgroundCheck::run(made.path);
    EXPECT_TRUE(sound.completed);
    EXPECT_TRUE(sound.damage.isEmpty()) << sound.damage.toStdString();
    EXPECT_FALSE(sound.searchIndexBroken);

    {
        TBazaDM dm;
        ASSERT_TRUE(dm.Connect(made.path));
        QSqlQuery q = dm.newQuery();
        // Takes the term data out of the full-text index behind SQLite's back. FTS5 keeps its
        // averages and structure records in rows up to 10, so the index still looks present but no
        // longer matches the documents.
        ASSERT_TRUE(q.exec("delete from DK_ITEMS_FTS_data where id > 10"));
    }
    const BackgroundCheck::Result index = BackgroundCheck::run(made.path);
    EXPECT_TRUE(index.completed);
    EXPECT_TRUE(index.searchIndexBroken);

    QByteArray bytes = testsupport::readAll(made.path);
    // An SQLite file holds its page size in bytes 16 and 17, high byte first: 0x10 0x00 gives 16 *
    // 256 = 4096.
    const int pageSize = (uchar(bytes[16]) << 8) | uchar(bytes[17]);
    bool damaged = false;
    // Starts at the second page, because the first one begins with the file header. The type byte
    // 0x0D marks a table leaf, so the page that is hit holds document rows and not an index entry
    // with the same name.
    for (qsizetype page = pageSize; page + pageSize <= bytes.size() && !damaged; page += pageSize)
        if (bytes[page] == 0x0D && bytes.mid(page, pageSize).contains("Dokument-030")) {
            // 0x7F is no page type SQLite knows, so the page cannot be walked although its text is
            // untouched.
            bytes[page] = char(0x7F);
            damaged = true;
        }
    // Without a hit the file would be written back unchanged and the last check would prove
    // nothing about pages.
    ASSERT_TRUE(damaged);
    ASSERT_TRUE(testsupport::writeAll(made.path, bytes));
    const BackgroundCheck::Result page = BackgroundCheck::run(made.path);
    EXPECT_TRUE(page.completed);
    EXPECT_FALSE(page.damage.isEmpty());

    // An archive that is not there gives a check that did not complete, which callers must tell
    // apart from a completed one without damage.
    EXPECT_FALSE(BackgroundCheck::run(made.folder.file("brak.skdb")).completed);
}

TEST_F(CheckedArchive, DueOncePerDayForArchivesAboveTheLimit)
{
    // A fixed day keeps the table independent of the date on which the test runs.
    const QDate today(2026, 3, 14);
    const qint64 size = QFileInfo(made.path).size();
    struct Case { const char* what; qint64 limit; QDate checked; bool due; };
    // The size must exceed the limit: a limit equal to the size is not due, one byte less is. An
    // empty date stands for an archive with no remembered day.
    const Case cases[] = {
        {"small archive", size, {}, false},
        {"never checked", size - 1, {}, true},
        {"checked today", size - 1, today, false},
        {"checked yesterday", size - 1, today.addDays(-1), true},
    };
    for (const Case& c : cases) {
        // Each case starts without the day remembered by the case before it.
        QFile::remove(settings);
        if (c.checked.isValid()) {
            ASSERT_TRUE(BackgroundCheck::remember(settings, made.path, c.checked));
        }
        EXPECT_EQ(BackgroundCheck::isDue(settings, made.path, today, c.limit), c.due) << c.what;
    }
    // Another archive's day is its own; the other settings stay.
    IniFile ini(settings);
    ini.writeString("Baza", "Plik", made.path);
    ASSERT_TRUE(ini.save());
    ASSERT_TRUE(BackgroundCheck::remember(settings, made.folder.file("inna.skdb"), today));
    // The last case left yesterday as this archive's day. Remembering today for the other archive
    // must not replace it, so the check is still due.
    EXPECT_TRUE(BackgroundCheck::isDue(settings, made.path, today, 0));
    // Read again from disk, since remember wrote to the file and not to this object.
    ASSERT_TRUE(ini.load());
    EXPECT_EQ(ini.readString("Baza", "Plik"), made.path);
}

TEST_F(CheckedArchive, AFinishedCheckIsToldAndRememberedACancelledOneNeither)
{
    {
        BackgroundCheck check;
        QSignalSpy finished(&check, &BackgroundCheck::finished);
        ASSERT_TRUE(check.startIfDue(settings, made.path, 0));
        EXPECT_FALSE(check.startIfDue(settings, made.path, 0)) << "one check at a time";
        // The wait runs the event loop, which lets the signal arrive, and gives up after a minute.
        ASSERT_TRUE(finished.wait(60000));
        const auto result = finished.first().first().value<BackgroundCheck::Result>();
        EXPECT_TRUE(result.completed);
        EXPECT_TRUE(result.damage.isEmpty());
        EXPECT_FALSE(BackgroundCheck::isDue(settings, made.path, QDate::currentDate(), 0));
        EXPECT_FALSE(check.startIfDue(settings, made.path, 0)) << "not twice a day";
    }
    // Forgets the day stored by the first half; otherwise the second check would not start at all.
    QFile::remove(settings);
    BackgroundCheck check;
    QSignalSpy finished(&check, &BackgroundCheck::finished);
    ASSERT_TRUE(check.startIfDue(settings, made.path, 0));
    check.cancel();
    // Gives a signal already queued the chance to arrive, so that a count of zero means none was
    // sent before the cancel.
    QCoreApplication::processEvents();
    EXPECT_EQ(finished.count(), 0);
    EXPECT_TRUE(BackgroundCheck::isDue(settings, made.path, QDate::currentDate(), 0));
}

} // namespace
