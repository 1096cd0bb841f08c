#include "JetFixture.h"
#include "RecordingDialogs.h"
#include "app/WindowsArchiveTakeOver.h"
#include "db/ArchiveDatabase.h"
#include "import/WindowsArchiveConversion.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <gtest/gtest.h>

namespace {

// A copy of a Windows-edition data folder as "<tmp>/dane", converted into "<tmp>/nowe".
struct ConversionFixture
{
    explicit ConversionFixture(const QString& layout)
    {
        jettest::copyFixture("windows-archive/" + layout, oldFolder());
        jet = QDir(oldFolder()).filePath("skrytn.skdb");
    }
    QString oldFolder() const { return dir.file("dane"); }
    QString newFolder() const { return dir.file("nowe"); }
    bool convert(QString* error = nullptr, const std::function<bool(qint64, qint64)>& progress = {})
    {
        QString e;
        const bool ok = WindowsArchiveConversion::convert(jet, newFolder(), &report, &e, progress);
        if (error)
            *error = e;
        return ok;
    }

    testsupport::TempFolder dir;
    QString jet;
    WindowsArchiveReport report;
};

// Column name -> value as text, for the row with IDDB in the new archive.
QMap<QString, QVariant> storedRow(TBazaDM& dm, const QString& table, const QString& iddb)
{
    QMap<QString, QVariant> row;
    QSqlQuery q = dm.newQuery();
    q.prepare("select * from " + table + " where IDDB=?");
    q.addBindValue(iddb.toLongLong());
    if (q.exec() && q.next())
        for (int i = 0; i < q.record().count(); ++i)
            row[q.record().fieldName(i)] = q.value(i);
    return row;
}

} // namespace

// Both layouts: every row of both tables lands with its IDDB and every value as
// mdb-export reads it (customs dates as "yyyy-MM-dd"); columns an older file lacks are
// filled as the schema check fills them; the Jet folder is left byte for byte.
TEST(WindowsArchive, EveryRowFieldByFieldAndTheOldFolderUntouched)
{
    for (const QString layout : {"current", "older"}) {
        ConversionFixture f(layout);
        testsupport::writeAll(QDir(f.oldFolder()).filePath("grupy.ini"),
                              "[Grupy]\r\nCount=1\r\nItem_0_kod=1\r\nItem_0_typ=1\r\nItem_0_visible=1\r\nItem_0_name=Dom\r\n");
        testsupport::writeAll(QDir(f.oldFolder()).filePath("segregatory.ini"), "[type_1]\r\nCount=0\r\n");
        const QStringList before = jettest::folderContents(f.oldFolder());
        QString error;
        ASSERT_TRUE(f.convert(&error)) << error.toStdString();
        EXPECT_EQ(jettest::folderContents(f.oldFolder()), before) << layout.toStdString();

        TBazaDM dm;
        ASSERT_TRUE(dm.Connect(f.report.archivePath));
        EXPECT_EQ(f.report.archivePath, QDir(f.newFolder()).filePath("skrytn.skdb"));
        for (const QString table : {"ZV_ITEMS", "DK_ITEMS"}) {
            const QList<QStringList> rows = jettest::mdbExport(f.jet, table);
            const QStringList header = rows.first();
            for (qsizetype r = 1; r < rows.size(); ++r) {
                const QMap<QString, QVariant> stored = storedRow(dm, table, rows[r][0]);
                ASSERT_FALSE(stored.isEmpty()) << table.toStdString() << " IDDB " << rows[r][0].toStdString();
                for (qsizetype c = 0; c < header.size(); ++c) {
                    QString expected = rows[r][c];
                    if (header[c].startsWith("Data") && table == "ZV_ITEMS")
                        expected = expected.left(10);
                    EXPECT_EQ(stored.value(header[c]).toString(), expected)
                        << layout.toStdString() << " " << table.toStdString() << " IDDB " << rows[r][0].toStdString()
                        << " " << header[c].toStdString();
                }
                if (table == "ZV_ITEMS" && !header.contains("Grupa")) {
                    EXPECT_EQ(stored.value("Grupa").toInt(), 6);
                }
                if (!header.contains("Wartosc") && table == "DK_ITEMS") {
                    EXPECT_TRUE(stored.value("Wartosc").isNull());
                }
            }
            QSqlQuery q = dm.newQuery();
            q.exec("select count(*) from " + table);
            q.next();
            EXPECT_EQ(q.value(0).toInt(), rows.size() - 1);
        }
        // A date column stays empty (NULL), not an invalid text.
        EXPECT_TRUE(storedRow(dm, "ZV_ITEMS", "1").value("DataZak").isNull());
        // New documents continue after the highest IDDB taken over.
        ASSERT_TRUE(dm.Execute("insert into DK_ITEMS (ID, Nazwa, Grupa) values ('x', 'nowy', 1)", false));
        QSqlQuery q = dm.newQuery();
        q.exec("select max(IDDB) from DK_ITEMS");
        q.next();
        EXPECT_EQ(q.value(0).toInt(), 8);

        // Files and dictionaries come along; the report names what is missing.
        EXPECT_EQ(QDir(QDir(f.newFolder()).filePath("ZV_Files")).entryList(QDir::Files),
                  QDir(QDir(f.oldFolder()).filePath("ZV_Files")).entryList(QDir::Files));
        EXPECT_EQ(f.report.copiedFiles, 3);
        EXPECT_EQ(testsupport::readAll(QDir(f.newFolder()).filePath("grupy.ini")),
                  testsupport::readAll(QDir(f.oldFolder()).filePath("grupy.ini")));
        EXPECT_TRUE(QFileInfo::exists(QDir(f.newFolder()).filePath("segregatory.ini")));
        // Documents as the user knows them: group, name and number, attachment and file label.
        EXPECT_EQ(f.report.missingFiles,
                  QStringList({"Grupa „Dom”, dokument „Faktura za prąd”, nr 12/2015: załącznik „Brak”, plik "
                               "„(1/1) zgubiony.pdf” (ZV_Files/{C6A53877-7733-0BDB-D721-0DFF076CE2EF}.pdf)"}));
        // With one group "Dom" (code 1) only the first general row is shown by a list.
        EXPECT_EQ(f.report.ungroupedRows,
                  QStringList({"dokument celny „W/1/2015”, nr dokumentu 15PL301000E0000001: grupa 6 nie istnieje lub "
                               "jest innego rodzaju",
                               "dokument celny „W/2/2015”, nr dokumentu 15PL301000I0000002: grupa 6 nie istnieje lub "
                               "jest innego rodzaju",
                               "dokument „Umowa o pracę O'Brien”: grupa 2 nie istnieje lub jest innego rodzaju",
                               "dokument „Dowód osobisty”, nr ABC 123456: grupa 5 nie istnieje lub jest innego rodzaju",
                               "dokument „Bez grupy”: bez grupy"}));
        // Only "Dom" shows documents: the window opens on it.
        EXPECT_EQ(f.report.documentsInGroup.keys(), QList<int>{1});
        EXPECT_EQ(testsupport::readAll(f.report.reportPath), f.report.text().toUtf8());
        EXPECT_TRUE(f.report.text().contains("Brakujące pliki: 1\n  Grupa „Dom”, dokument „Faktura za prąd”"));
        EXPECT_FALSE(f.report.text().contains("IDDB"));
    }
}

// Files that cannot be copied and a report that cannot be written are told, not hidden;
// the archive itself is complete.
TEST(WindowsArchive, FailedCopiesAndReportAreTold)
{
    ConversionFixture f("current");
    QDir().mkpath(f.newFolder());
    // A plain file where the files folder goes, a folder where the report goes.
    testsupport::writeAll(QDir(f.newFolder()).filePath("ZV_Files"), "nie folder");
    QDir().mkpath(QDir(f.newFolder()).filePath("przeniesienie z wersji Windows.txt"));
    ASSERT_TRUE(f.convert());
    EXPECT_EQ(f.report.copiedFiles, 0);
    EXPECT_EQ(f.report.failedCopies.size(), 3);
    EXPECT_TRUE(f.report.text().contains("Pliki, których nie udało się skopiować: 3\n  "));
    EXPECT_FALSE(f.report.reportError.isEmpty());
    EXPECT_TRUE(f.report.reportPath.isEmpty());
    EXPECT_TRUE(QFileInfo(f.report.archivePath).isFile());
}

TEST(WindowsArchive, DefaultGroupsWhenTheFileHasNone)
{
    ConversionFixture f("current");
    ASSERT_TRUE(f.convert());
    EXPECT_EQ(f.report.ungroupedRows, QStringList({"dokument „Bez grupy”: bez grupy"}));
    EXPECT_EQ(f.report.customsRows, 2);
    EXPECT_EQ(f.report.generalRows, 4);
}

// What is refused, and a cancelled run, leave both folders as they were.
TEST(WindowsArchive, RefusalsAndCancelLeaveNothingBehind)
{
    ConversionFixture f("current");
    const QStringList before = jettest::folderContents(f.oldFolder());
    QString error;
    // Cancelled at the first report of progress.
    EXPECT_FALSE(f.convert(&error, [](qint64, qint64) { return false; }));
    EXPECT_TRUE(error.contains("przerwane"));
    EXPECT_TRUE(jettest::folderContents(f.newFolder()).isEmpty());

    // Into the old data folder itself.
    EXPECT_FALSE(WindowsArchiveConversion::convert(f.jet, f.oldFolder(), &f.report, &error));
    EXPECT_FALSE(error.isEmpty());
    // Over an archive that exists.
    testsupport::writeAll(QDir(f.newFolder()).filePath("skrytn.skdb"), "moje dane");
    EXPECT_FALSE(f.convert(&error));
    EXPECT_TRUE(error.contains("jest już archiwum"));
    EXPECT_EQ(testsupport::readAll(QDir(f.newFolder()).filePath("skrytn.skdb")), "moje dane");
    EXPECT_EQ(jettest::folderContents(f.oldFolder()), before);

    // Not an archive of the Windows edition.
    testsupport::TempFolder other;
    jettest::copyFixture("mirovex/dokumenty.mvx", other.file("dokumenty.mvx"));
    EXPECT_FALSE(WindowsArchiveConversion::isWindowsArchive(other.file("dokumenty.mvx")));
    EXPECT_FALSE(WindowsArchiveConversion::convert(other.file("dokumenty.mvx"), other.file("nowe"), &f.report, &error));
    EXPECT_FALSE(QFileInfo::exists(other.file("nowe/skrytn.skdb")));
    EXPECT_TRUE(WindowsArchiveConversion::isWindowsArchive(f.jet));
}

// The offered folder sits beside the old data folder and never holds an archive; the
// question flow converts only on Yes with a chosen folder.
TEST(WindowsArchive, TakeOverQuestionAndFolder)
{
    ConversionFixture f("older");
    EXPECT_EQ(WindowsArchiveConversion::defaultTargetFolder(f.jet), f.dir.file("Skrytnik"));
    QDir().mkpath(f.dir.file("Skrytnik"));
    testsupport::writeAll(f.dir.file("Skrytnik/skrytn.skdb"), "");
    EXPECT_EQ(WindowsArchiveConversion::defaultTargetFolder(f.jet), f.dir.file("Skrytnik 2"));

    testsupport::RecordingDialogs dialogs;
    dialogs.answers = {UserDialogs::No, UserDialogs::Yes, UserDialogs::Yes};
    EXPECT_TRUE(WindowsArchiveTakeOver::offer(f.jet).isEmpty());
    EXPECT_TRUE(WindowsArchiveTakeOver::offer(f.jet).isEmpty()) << "no folder chosen";
    EXPECT_FALSE(QFileInfo::exists(f.dir.file("Skrytnik 2"))) << "the offered folder goes again while empty";
    dialogs.files = {f.dir.file("Skrytnik 2")};
    EXPECT_EQ(WindowsArchiveTakeOver::offer(f.jet), f.dir.file("Skrytnik 2/skrytn.skdb"));
    EXPECT_EQ(dialogs.questions.size(), 3);
    EXPECT_EQ(dialogs.fileTitles, QStringList({"Wskaż folder nowego archiwum", "Wskaż folder nowego archiwum"}));
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_TRUE(dialogs.messages[0].startsWith("Dane wersji dla Windows zostały przeniesione do archiwum: "));
}

// A Jet file whose customs data page is claimed by another table: the new archive holds
// the rows that could be read, and the report and the final message of the take-over
// name the table with both counts; the old folder stays byte for byte; the progress still
// ends full, though fewer rows came than the definitions counted.
TEST(WindowsArchive, DamagedTableIsReportedWithItsCounts)
{
    ConversionFixture f("current");
    QFile::remove(f.jet);
    jettest::copyFixture("damaged/skrytn_zv_items.skdb", f.jet);
    const QStringList before = jettest::folderContents(f.oldFolder());
    const QString line = "  Tabela ZV_ITEMS: odczytano wierszy: 0, definicja tabeli podaje: 2";
    QPair<qint64, qint64> last;
    ASSERT_TRUE(f.convert(nullptr, [&](qint64 done, qint64 total) {
        last = {done, total};
        return true;
    }));
    EXPECT_EQ(last.first, last.second) << "the progress ends full, so the window's progress closes";
    EXPECT_EQ(f.report.customsRows, 0);
    EXPECT_EQ(f.report.generalRows, 4);
    ASSERT_EQ(f.report.shortfalls.size(), 1);
    EXPECT_EQ(f.report.shortfalls[0].read, 0);
    EXPECT_EQ(f.report.shortfalls[0].announced, 2);
    EXPECT_TRUE(f.report.text().contains("Plik archiwum jest uszkodzony")) << f.report.text().toStdString();
    EXPECT_TRUE(f.report.text().contains("\n" + line + "\n"));
    EXPECT_TRUE(testsupport::readAll(f.report.reportPath).contains(line.toUtf8()));
    EXPECT_EQ(jettest::folderContents(f.oldFolder()), before);

    // The window's take-over shows the same lines in its final message.
    testsupport::RecordingDialogs dialogs;
    dialogs.answers = {UserDialogs::Yes};
    dialogs.files = {f.dir.file("przez okno")};
    EXPECT_EQ(WindowsArchiveTakeOver::offer(f.jet), f.dir.file("przez okno/skrytn.skdb"));
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_TRUE(dialogs.messages[0].contains("\n" + line + "\n")) << dialogs.messages[0].toStdString();
    EXPECT_EQ(jettest::folderContents(f.oldFolder()), before);
}
