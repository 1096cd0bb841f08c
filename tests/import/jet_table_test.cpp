#include "JetFixture.h"
#include "import/JetTable.h"

#include <gtest/gtest.h>

using jettest::mdbExport;

namespace {

QString fixture(const QString& name) { return testsupport::dataFile(QStringLiteral("jet/") + name); }

} // namespace

// The reader gives every table of every fixture exactly as mdb-export does: the same
// columns, rows in the same order, the same texts (memos on long-value pages and
// Polish letters included), numbers and dates.
TEST(JetTable, ReadsEveryTableLikeMdbExport)
{
    struct Case { const char* file; QStringList tables; } cases[] = {
        {"mirovex/dokumenty.mvx", {"DOK_ITEMS", "DOK_OSOBY", "DOK_OBIEKTY", "DOK_KATEGORIE"}},
        {"windows-archive/current/skrytn.skdb", {"ZV_ITEMS", "DK_ITEMS"}},
        {"windows-archive/older/skrytn.skdb", {"ZV_ITEMS", "DK_ITEMS"}},
    };
    for (const auto& c : cases) {
        JetFile file(fixture(c.file));
        ASSERT_TRUE(file.isOpen()) << c.file;
        EXPECT_EQ(file.tableNames(), c.tables) << c.file;
        for (const QString& name : c.tables) {
            const QList<QStringList> expected = mdbExport(fixture(c.file), name);
            ASSERT_GT(expected.size(), 1) << c.file << " " << name.toStdString();
            JetTable table(file, name);
            ASSERT_TRUE(table.isOpen());
            EXPECT_EQ(table.columns(), expected.first());
            EXPECT_EQ(table.rowCount(), expected.size() - 1);
            int row = 1;
            while (table.next()) {
                ASSERT_LT(row, expected.size());
                for (int col = 0; col < table.columns().size(); ++col)
                    EXPECT_EQ(table.text(col), expected[row][col])
                        << c.file << " " << name.toStdString() << " row " << row << " "
                        << table.columns()[col].toStdString();
                ++row;
            }
            EXPECT_EQ(row, expected.size());
            EXPECT_EQ(table.rowsRead(), expected.size() - 1);
            EXPECT_FALSE(table.hasShortfall()) << c.file << " " << name.toStdString();
        }
    }
}

// A few bytes changed in a data page (row entries marked deleted, a page claimed by another
// table): libmdb skips those rows without a word; the table tells it against its own count.
TEST(JetTable, DamagedDataPageShowsAsShortfall)
{
    struct Case { const char* file; const char* table; qint64 read, announced; } cases[] = {
        {"damaged/dokumenty_items.mvx", "DOK_ITEMS", 6, 8},
        {"damaged/dokumenty_osoby.mvx", "DOK_OSOBY", 3, 4},
        {"damaged/skrytn_zv_items.skdb", "ZV_ITEMS", 0, 2},
    };
    for (const auto& c : cases) {
        JetFile file(fixture(c.file));
        JetTable table(file, c.table);
        ASSERT_TRUE(table.isOpen()) << c.file;
        while (table.next()) {
        }
        EXPECT_TRUE(table.hasShortfall()) << c.file;
        const JetRowShortfall s = table.shortfall();
        EXPECT_EQ(s.table, c.table);
        EXPECT_EQ(s.read, c.read) << c.file;
        EXPECT_EQ(s.announced, c.announced) << c.file;
        EXPECT_EQ(static_cast<qint64>(mdbExport(fixture(c.file), c.table).size() - 1), c.read)
            << "mdb-export skips the same rows";
    }
    // Before the end nothing is claimed: the rest may still come.
    JetFile file(fixture("damaged/dokumenty_items.mvx"));
    JetTable table(file, "DOK_ITEMS");
    ASSERT_TRUE(table.next());
    EXPECT_FALSE(table.hasShortfall());
}

TEST(JetTable, TypedValuesAndLookups)
{
    JetFile file(fixture("mirovex/dokumenty.mvx"));
    JetTable t(file, "DOK_ITEMS");
    EXPECT_EQ(t.columnIndex("dok_data"), 3) << "Jet compares column names ignoring case";
    EXPECT_EQ(t.columnIndex("NIE_MA"), -1);
    ASSERT_TRUE(t.next());
    EXPECT_EQ(t.dateTime(3), QDateTime(QDate(2019, 5, 17), QTime(0, 0)));
    EXPECT_EQ(t.integer(t.columnIndex("WAZNOSC_TYP")), 2);
    EXPECT_EQ(t.value(t.columnIndex("WAZNOSC_TYP")).typeId(), QMetaType::Int);
    ASSERT_TRUE(t.next());
    EXPECT_TRUE(t.isNull(0)) << "the row with an empty ID";
    EXPECT_TRUE(t.text(0).isEmpty());

    EXPECT_FALSE(JetTable(file, "NIE_MA").isOpen());
    EXPECT_EQ(JetTable::dateFromJet(0.75), QDateTime(QDate(1899, 12, 30), QTime(18, 0)));
    EXPECT_EQ(JetTable::dateFromJet(43602.5), QDateTime(QDate(2019, 5, 17), QTime(12, 0)));
    EXPECT_EQ(JetTable::dateFromJet(-1.25), QDateTime(QDate(1899, 12, 29), QTime(6, 0)));
}

// Files that are not whole Jet databases are refused, never read past their end.
TEST(JetTable, RefusesDamagedAndForeignFiles)
{
    testsupport::TempFolder dir;
    const QByteArray jet = testsupport::readAll(fixture("mirovex/dokumenty.mvx"));
    QByteArray garbledCatalog = jet;
    for (int i = 4096 * 2; i < 4096 * 3; ++i)
        garbledCatalog[i] = char(0xA5);
    struct Case { const char* name; QByteArray bytes; } cases[] = {
        {"empty.mvx", QByteArray()},
        {"text.mvx", "to nie jest baza danych\n"},
        {"head_only.mvx", jet.left(200)},
        {"one_page.mvx", jet.left(4096)},
        {"sqlite.mvx", QByteArray("SQLite format 3\0", 16) + QByteArray(9000, '\0')},
    };
    for (const auto& c : cases) {
        const QString path = dir.file(c.name);
        testsupport::writeAll(path, c.bytes);
        JetFile file(path);
        EXPECT_FALSE(file.isOpen()) << c.name;
        EXPECT_TRUE(file.tableNames().isEmpty());
        EXPECT_FALSE(JetTable(file, "DOK_ITEMS").isOpen());
    }
    // A file cut after its catalogue opens but its tables end early: no crash, fewer rows.
    const QString cut = dir.file("cut.mvx");
    testsupport::writeAll(cut, jet.left(jet.size() / 2));
    JetFile cutFile(cut);
    if (cutFile.isOpen()) {
        JetTable t(cutFile, "DOK_ITEMS");
        int rows = 0;
        while (t.isOpen() && t.next())
            ++rows;
        EXPECT_LE(rows, 8);
    }
    const QString garbled = dir.file("garbled.mvx");
    testsupport::writeAll(garbled, garbledCatalog);
    JetFile garbledFile(garbled);
    JetTable g(garbledFile, "DOK_ITEMS");
    while (g.isOpen() && g.next()) {
    }
}
