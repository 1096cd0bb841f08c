/*
 * Checks what TBazaDM does with the file it is told to open: an empty one gets both tables, an
 * older one gains the columns and index it lacks, and foreign bytes are refused and left as they
 * were. These tests prepare a file in a temporary folder, call Connect and then look through the
 * same object at columns, rows or the error text. A failed Connect must also end the connection
 * held before it. The last three tests need no open archive, as they call the quoting, date and
 * pattern matching functions directly with tables of inputs and results.
 */
#include "db/ArchiveDatabase.h"
#include "TestArchive.h"
#include "TestFolders.h"

#include <QFile>
#include <QSqlQuery>
#include <QSqlRecord>
#include <gtest/gtest.h>

using testsupport::TempFolder;

namespace {

// The names come from the result's record, which describes the columns even when no row has IDDB
// 1, so this works on empty tables. A failed statement gives an empty list. The table name is
// pasted into the text because SQL cannot bind identifiers.
QStringList columnsOf(TBazaDM& dm, const QString& table)
{
    QSqlQuery q = dm.newQuery();
    QStringList names;
    if (dm.Execute(QStringLiteral("select * from %1 where IDDB=1").arg(table), true, {}, &q))
        for (int i = 0; i < q.record().count(); ++i)
            names << q.record().fieldName(i);
    return names;
}

// SQLite raises this number whenever the schema changes, so equal values before and after a call
// show that no table or column was touched. -1 means the statement gave no row.
int schemaVersion(TBazaDM& dm)
{
    QSqlQuery q = dm.newQuery();
    dm.Execute("PRAGMA schema_version", true, {}, &q);
    return q.next() ? q.value(0).toInt() : -1;
}

} // namespace

TEST(Connection, EmptyFileBecomesNewArchiveWithBothTables)
{
    TempFolder dir;
    const QString path = dir.file("skrytn.skdb");
    ASSERT_TRUE(testsupport::writeAll(path, ""));
    TBazaDM dm;
    ASSERT_TRUE(dm.Connect(path)) << dm.lastError().toStdString();
    const QStringList general = columnsOf(dm, "DK_ITEMS");
    // The Windows columns in their order, Wartosc last; only the row version follows them.
    ASSERT_GE(general.size(), 2);
    EXPECT_EQ(general.at(general.size() - 2), "Wartosc");
    EXPECT_EQ(general.last(), "Wersja");
    EXPECT_EQ(columnsOf(dm, "ZV_ITEMS").last(), "Wersja");
    EXPECT_TRUE(general.contains("Wystawca") && general.contains("MiejsceWystawienia"));
    const QStringList customs = columnsOf(dm, "ZV_ITEMS");
    for (const char* c : {"IDDB", "ID", "NumerWlasny", "FakturaNumer", "DataZgl", "Odprawa", "TowarOpisMemo", "Grupa", "Pliki", "UWAGI"})
        EXPECT_TRUE(customs.contains(c)) << c;
    EXPECT_TRUE(dm.hasSearchIndex());
}

TEST(Connection, OlderCustomsTableGetsMissingColumnsAndGroupSix)
{
    TempFolder dir;
    const QString path = dir.file("old.skdb");
    {
        // The old file is built through a named connection of its own. The block destroys `db` and
        // `q` before removeDatabase, as Qt warns about a connection still in use when it is
        // removed.
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "maker");
        db.setDatabaseName(path);
        ASSERT_TRUE(db.open());
        QSqlQuery q(db);
        // Grupa, Odprawa, FakturaNumer and TowarOpisMemo are left out, so the select after Connect
        // works only if they were added.
        ASSERT_TRUE(q.exec("create table ZV_ITEMS (IDDB INTEGER PRIMARY KEY AUTOINCREMENT, ID varchar(100), "
                           "NumerWlasny varchar(200), DataZgl TEXT, Pliki TEXT, UWAGI TEXT)"));
        ASSERT_TRUE(q.exec("insert into ZV_ITEMS (ID, NumerWlasny) values ('{A}', 'W/1'), ('{B}', 'W/2')"));
        ASSERT_TRUE(q.exec("create table DK_ITEMS (IDDB INTEGER PRIMARY KEY AUTOINCREMENT, ID varchar(100), Segregator varchar(200), "
                           "Teczka varchar(200), Nazwa varchar(200), Numer varchar(200), DataWystawienia varchar(100), "
                           "DataWaznosci varchar(100), Grupa integer, Pliki TEXT, UWAGI TEXT)"));
        ASSERT_TRUE(q.exec("insert into DK_ITEMS (ID, Nazwa, Grupa) values ('{C}', 'Umowa najmu', 2)"));
        db.close();
    }
    QSqlDatabase::removeDatabase("maker");
    TBazaDM dm;
    ASSERT_TRUE(dm.Connect(path));
    QSqlQuery q = dm.newQuery();
    ASSERT_TRUE(dm.Execute("select Grupa, Odprawa, FakturaNumer, TowarOpisMemo from ZV_ITEMS order by IDDB", true, {}, &q));
    int rows = 0;
    while (q.next()) {
        // The rows were inserted before the column existed, so the 6 must be filled into old rows
        // as well; a NULL would read as 0 here.
        EXPECT_EQ(q.value(0).toInt(), 6);
        ++rows;
    }
    EXPECT_EQ(rows, 2);
    EXPECT_TRUE(columnsOf(dm, "DK_ITEMS").contains("Wartosc"));
    EXPECT_TRUE(columnsOf(dm, "DK_ITEMS").contains("MiejsceWystawienia"));
    // The index was built from the rows already there.
    ASSERT_TRUE(dm.Execute("select count(*) from DK_ITEMS_FTS where DK_ITEMS_FTS match '\"najmu\"'", true, {}, &q));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toInt(), 1);
}

TEST(Connection, SecondConnectChangesNothing)
{
    testsupport::TestArchive a;
    a.addGeneral(1, "Polisa");
    const int before = schemaVersion(a.dm);
    const QByteArray bytes = testsupport::readAll(a.path);
    ASSERT_TRUE(a.dm.Connect(a.path));
    EXPECT_EQ(schemaVersion(a.dm), before);
    // The bytes are compared after closing, so a write made while the connection shuts down would
    // be noticed too.
    a.dm.Close();
    EXPECT_EQ(testsupport::readAll(a.path), bytes);
}

TEST(Connection, ForeignFilesAreRefusedAndLeftUntouched)
{
    TempFolder dir;
    // The length 16 is passed for the SQLite signature because its last byte is NUL, where a plain
    // C string would end. That file starts like a real database and only the 200 bytes after the
    // signature are wrong.
    struct Case { QString name; QByteArray bytes; } cases[] = {
        {"jet.skdb", testsupport::readAll(testsupport::dataFile("proto_dok.mdb"))},
        {"text.skdb", "to nie jest baza danych, tylko tekst\n"},
        {"broken.skdb", QByteArray("SQLite format 3\0", 16) + QByteArray(200, '\x7f')},
    };
    for (const auto& c : cases) {
        // An empty file would be accepted as a new archive, as the first test shows, so a sample
        // without bytes would test the wrong thing.
        ASSERT_FALSE(c.bytes.isEmpty());
        const QString path = dir.file(c.name);
        ASSERT_TRUE(testsupport::writeAll(path, c.bytes));
        TBazaDM dm;
        EXPECT_FALSE(dm.Connect(path)) << c.name.toStdString();
        EXPECT_FALSE(dm.isConnected());
        EXPECT_FALSE(dm.lastError().isEmpty());
        EXPECT_EQ(testsupport::readAll(path), c.bytes) << c.name.toStdString();
    }
    TBazaDM dm;
    dm.Connect(dir.file("jet.skdb"));
    EXPECT_TRUE(dm.lastError().contains("Jet"));
}

TEST(Connection, FailedConnectClosesEarlierConnection)
{
    testsupport::TestArchive a;
    ASSERT_TRUE(a.dm.isConnected());
    testsupport::writeAll(a.folder.file("bad.skdb"), "xx");
    EXPECT_FALSE(a.dm.Connect(a.folder.file("bad.skdb")));
    EXPECT_FALSE(a.dm.isConnected());
    // Even a statement that needs no table must fail, which shows that the earlier archive no
    // longer answers.
    EXPECT_FALSE(a.dm.Execute("select 1", true));
}

TEST(Quote, DocumentedResults)
{
    // Apostrophes are doubled, and the like form adds a percent sign at each end unless one is
    // there already: "abc%" gets only the leading one, while "it's" becomes '%it''s%'.
    struct Case { QString text; bool like; QString quoted; } cases[] = {
        {"abc", false, "'abc'"},
        {"O'Brien", false, "'O''Brien'"},
        {"abc", true, "'%abc%'"},
        {"abc%", true, "'%abc%'"},
        {"", true, "'%%'"},
        {"it's", true, "'%it''s%'"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TBazaDM::Quote(c.text, c.like), c.quoted) << c.text.toStdString();
}

TEST(DateColumns, Conversions)
{
    // Text that is not a real date in full yyyy-mm-dd form becomes NULL, such as 30 February or
    // the one-digit month in "2015-1-05". 1899-12-31 is accepted and the day before it is not.
    struct Case { QString text; QString stored; } cases[] = {
        {"2015-12-31", "2015-12-31"}, {"2015-02-30", ""}, {"", ""}, {"2015-1-05", ""},
        {"abcd-ef-gh", ""}, {"1899-12-30", ""}, {"1899-12-31", "1899-12-31"}, {"2016-02-29", "2016-02-29"},
    };
    for (const auto& c : cases) {
        const QVariant v = TBazaDM::DateTextToColumn(c.text);
        EXPECT_EQ(v.isNull(), c.stored.isEmpty()) << c.text.toStdString();
        EXPECT_EQ(TBazaDM::DateColumnToText(v), c.stored) << c.text.toStdString();
    }
}

TEST(UnicodeLike, FoldsPolishLettersAndKeepsWildcards)
{
    // The pattern comes first. Letter case is folded but accents are not, so "%ą%" does not find
    // "a". A percent sign may stand for nothing, which lets "%%" match empty text, and without one
    // at the end the text must end with the pattern.
    struct Case { QString pattern, text; bool match; } cases[] = {
        {"%łódź%", "ul. ŁÓDŹ 12", true}, {"%ŻÓŁW%", "żółw", true}, {"%abc%", "xABCx", true},
        {"a_c", "abc", true}, {"a_c", "abbc", false}, {"%a%c%", "xxaxxcxx", true}, {"%%", "", true},
        {"%abc", "zabc", true}, {"%abc", "abcz", false}, {"%ą%", "a", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(unicodeLike(c.pattern, c.text), c.match) << c.pattern.toStdString() << " / " << c.text.toStdString();
}
