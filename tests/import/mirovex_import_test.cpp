#include "JetFixture.h"
#include "RecordingDialogs.h"
#include "TestArchive.h"
#include "import/MirovexImport.h"

#include <QDirIterator>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <gtest/gtest.h>

namespace {

// An archive with general group 1 current, and a copy of the other program's data
// folder (dokumenty.mvx with MX_Files) nested two folders deep, so that a climbing
// stored name would have somewhere to land.
struct MirovexFixture
{
    MirovexFixture()
    {
        archive.state.setCurrentGroup(1);
        jettest::copyFixture("mirovex", dataFolder());
        dataFile = QDir(dataFolder()).filePath("dokumenty.mvx");
    }
    QString dataFolder() const { return outer.file("a/b/mirovex"); }

    MirovexSummary run(int binder, int folder, bool separate = false, QString* message = nullptr)
    {
        MirovexOptions o;
        o.dataFile = dataFile;
        o.binderChoice = binder;
        o.folderChoice = folder;
        o.separateAttachments = separate;
        QString m;
        MirovexSummary s = MirovexImport::run(*archive.store, o, &m);
        if (message)
            *message = m;
        return s;
    }
    DA_Item doc(const QString& id)
    {
        DA_Item item;
        archive.store->LoadById(id, item);
        return item;
    }
    QStringList ids()
    {
        QStringList list;
        QSqlQuery q = archive.dm.newQuery();
        q.exec("select ID from DK_ITEMS order by IDDB");
        while (q.next())
            list << q.value(0).toString();
        return list;
    }
    int inGroup(int group)
    {
        QSqlQuery q = archive.dm.newQuery();
        q.exec(QStringLiteral("select count(*) from DK_ITEMS where Grupa=%1").arg(group));
        return q.next() ? q.value(0).toInt() : -1;
    }
    QString filesFolder() const { return archive.state.attachmentFolder; }

    testsupport::TestArchive archive;
    testsupport::TempFolder outer;
    QString dataFile;
};

const QString kCar = "{6D4B9ADB-EBCD-1F5E-C9C1-8070B6D13089}";
const QString kPolicy = "{092FDDDF-18F2-C41C-5D92-B243E0FD67DD}";
const QString kWarranty = "{420B0EBE-378C-74DC-7EB0-ADF422CEDAFB}";
const QString kLease = "{6BD0638B-4D10-0D8F-DAF0-105BA06C05A1}";
const QString kLetter = "{92F3277B-62C8-2185-D55E-C1A581DAAD10}";
const QString kBills = "{07564931-EDCF-6109-EA6D-5547AE966193}";
const QString kNotes = "{B2D87D5E-29C0-E596-B210-9307ABD8952C}";

} // namespace

// Every row becomes a document of the current group with the fields of its row; the
// binder is the first person's name, the folder the first category's.
TEST(MirovexImport, EveryRowWithItsFields)
{
    MirovexFixture f;
    f.archive.state.setCurrentGroup(3);
    QString message;
    const MirovexSummary s = f.run(3, 1, false, &message);
    ASSERT_TRUE(message.isEmpty()) << message.toStdString();
    EXPECT_TRUE(s.error.isEmpty());
    EXPECT_EQ(s.processed, 8);
    EXPECT_EQ(s.inserted, 8);
    EXPECT_EQ(f.inGroup(3), 8);

    struct Row { QString id, binder, folder, name, number, issued, expiry, issuer, place; } rows[] = {
        {kCar, "Kowalski Jan", "Samochody", "Umowa kupna samochodu", "UK/7/2019", "17-05-2019", "17-05-2029",
         "Auto-Serwis Żuraw", "Kraków"},
        // Expiry kind 1 keeps no expiry date even with a date in the row.
        {kPolicy, "Bank Śląski S.A.", "Umowy", "Polisa OC", "OC-2021", "04-03-2021", "", "", ""},
        // No linked person: no binder; the category still names the folder.
        {kWarranty, "", "Gwarancje", "Gwarancja lodówki", "", "", "", "", ""},
        // "x" is a piece of one character; " {…}" loses its blank and names Łęcka.
        {kLease, "Łęcka Żaneta", "Umowy", "Umowa najmu", "", "", "", "", ""},
        // Unknown person and category identifiers give empty names.
        {kLetter, "", "", "Pismo z urzędu", "", "", "", "", ""},
        {kBills, "", "", "Rachunki", "R-7", "", "", "", ""},
    };
    for (const Row& r : rows) {
        const DA_Item d = f.doc(r.id);
        ASSERT_EQ(d.id(), r.id);
        EXPECT_EQ(d.binder, r.binder) << r.name.toStdString();
        EXPECT_EQ(d.folder, r.folder) << r.name.toStdString();
        EXPECT_EQ(d.name, r.name);
        EXPECT_EQ(d.number, r.number);
        EXPECT_EQ(d.issueDate, r.issued) << r.name.toStdString();
        EXPECT_EQ(d.expiryDate, r.expiry) << r.name.toStdString();
        EXPECT_EQ(d.issuer, r.issuer);
        EXPECT_EQ(d.placeOfIssue, r.place);
        EXPECT_TRUE(d.value.isEmpty());
    }
    // The row with an empty ID got a new identifier.
    const QStringList ids = f.ids();
    ASSERT_EQ(ids.size(), 8);
    EXPECT_EQ(ids[1].size(), 38);
    EXPECT_EQ(f.doc(ids[1]).name, "Paragon – pralka");
    EXPECT_EQ(f.doc(ids[1]).binder, "Bank Śląski S.A.");

    // Notes: the notes text, then label/value lines and the key words, CR LF between.
    EXPECT_EQ(f.doc(kCar).notes, "Oryginał w sejfie\r\nVIN: WVWZZZ1JZXW000001\r\nSłowa kluczowe: auto, umowa");
    EXPECT_EQ(f.doc(kWarranty).notes, "Gwarancja\r\n36 miesięcy\r\nSłowa kluczowe: AGD");
    EXPECT_EQ(f.doc(kNotes).notes.size(), jettest::mdbExport(f.dataFile, "DOK_ITEMS")[8][10].size());
    EXPECT_GT(f.doc(kNotes).notes.size(), 1700);

    // The binder dictionary of the group gained the binders with their folders.
    const BinderList& binders = f.archive.state.binders;
    ASSERT_NE(const_cast<BinderList&>(binders).find("Bank Śląski S.A."), nullptr);
    EXPECT_EQ(const_cast<BinderList&>(binders).find("Bank Śląski S.A.")->folders(), QStringList({"Gwarancje", "Umowy"}));
    EXPECT_EQ(binders.items().size(), 3);
    EXPECT_TRUE(binders.changed());
    // A binder file that cannot be written is said, and the binders stay to be saved.
    const QString binderFile = f.archive.state.binderFile;
    f.archive.state.binderFile = binderFile + "/brak/segregatory.ini";
    EXPECT_EQ(MirovexImport::saveBinders(*f.archive.store), MirovexImport::BinderSave::Failed);
    EXPECT_TRUE(binders.changed());
    f.archive.state.binderFile = binderFile;
    EXPECT_EQ(MirovexImport::saveBinders(*f.archive.store), MirovexImport::BinderSave::Written);
    EXPECT_FALSE(binders.changed());
    BinderList reread;
    reread.read(f.archive.state.binderFile, 3);
    EXPECT_EQ(reread.items().size(), 3);
    EXPECT_EQ(reread.items().first().name, "Bank Śląski S.A.");

    // The dictionaries stay in the store after the import.
    EXPECT_EQ(f.archive.store->dictionaries.persons.size(), 4);
    EXPECT_EQ(f.archive.store->dictionaries.persons.first().displayName(), "Bank Śląski S.A.") << "ordered by OPIS";
}

// Files named by inserted rows are copied from MX_Files; a missing one is skipped, and a
// stored name that climbs out is never read, copied or created; its entry stays.
TEST(MirovexImport, FilesStayInsideBothFolders)
{
    MirovexFixture f;
    // Bait where the climbing name would lead from MX_Files and from ZV_Files.
    testsupport::writeAll(f.outer.file("a/poza_archiwum.txt"), "nie czytać");
    const MirovexSummary s = f.run(0, 0);
    EXPECT_EQ(s.refusedFiles, 1);
    EXPECT_EQ(s.copiedFiles, 5);
    QStringList copied = QDir(f.filesFolder()).entryList(QDir::Files);
    copied.sort(Qt::CaseInsensitive);
    QStringList expected = QDir(QDir(f.dataFolder()).filePath("MX_Files")).entryList(QDir::Files);
    expected.sort(Qt::CaseInsensitive);
    EXPECT_EQ(copied, expected);
    for (const QString& name : expected)
        EXPECT_EQ(testsupport::readAll(QDir(f.filesFolder()).filePath(name)),
                  testsupport::readAll(QDir(f.dataFolder()).filePath("MX_Files/" + name)));
    QDirIterator it(f.archive.folder.path(), {"*poza_archiwum*"}, QDir::Files, QDirIterator::Subdirectories);
    EXPECT_FALSE(it.hasNext()) << it.next().toStdString();
    EXPECT_FALSE(QFileInfo::exists(QFileInfo(f.archive.folder.path()).dir().filePath("poza_archiwum.txt")));

    const DA_Item bills = f.doc(kBills);
    // Grouped reader: the two documents (missing file, climbing name) and one photo attachment.
    ASSERT_EQ(bills.attachments().size(), 3);
    EXPECT_EQ(bills.attachments()[0].Files[0].StoredName, "{633A50EE-E0F9-E038-EB8F-624FB804D820}.pdf");
    EXPECT_EQ(bills.attachments()[1].Files[0].StoredName, "..\\..\\poza_archiwum.txt");
    EXPECT_TRUE(bills.attachments()[1].FilePath(0, f.filesFolder()).isEmpty() || !QFileInfo::exists(bills.attachments()[1].FilePath(0, f.filesFolder())));
    EXPECT_EQ(s.text(), "Import został zakończony.\n\nWszystkich dokumentów: 8\n\nWstawiono do bazy dokumentów: 8"
                        "\n\nPominięte pliki o niedozwolonej nazwie: 1\n\nBrakujące pliki w folderze MX_Files: 1");
}

// A files folder that cannot take the copies: every document still lands, and the
// summary says how many files are missing from the archive rather than nothing.
TEST(MirovexImport, FailedCopiesAreCounted)
{
    MirovexFixture f;
    // A plain file where the files folder should be: no copy into it can succeed.
    const QString folder = QDir::cleanPath(f.filesFolder());
    QDir(folder).removeRecursively();
    testsupport::writeAll(folder, "nie folder");
    ASSERT_TRUE(QFileInfo(folder).isFile());
    const MirovexSummary s = f.run(0, 0);
    EXPECT_EQ(s.inserted, 8);
    EXPECT_EQ(s.copiedFiles, 0);
    EXPECT_EQ(s.failedFiles, 5);
    EXPECT_EQ(s.missingFiles, 1);
    EXPECT_TRUE(s.text().endsWith("Pliki, których nie udało się skopiować: 5")) << s.text().toStdString();
}

// The check box chooses the reader: every file its own attachment, or documents one by
// one with the photographs gathered in one last attachment.
TEST(MirovexImport, AttachmentReaders)
{
    struct Case { bool separate; int attachments; QList<int> files; } cases[] = {
        {true, 3, {1, 1, 1}},
        {false, 2, {1, 2}},
    };
    for (const auto& c : cases) {
        MirovexFixture f;
        f.run(0, 0, c.separate);
        const DA_Item car = f.doc(kCar);
        ASSERT_EQ(car.attachments().size(), c.attachments) << c.separate;
        QList<int> files;
        for (const P_DocFile& a : car.attachments())
            files << a.Files.size();
        EXPECT_EQ(files, c.files);
        EXPECT_EQ(car.attachments()[0].Code, "Umowa");
        EXPECT_EQ(car.attachments()[0].Notes, "podpisana");
        EXPECT_EQ(car.attachments()[0].Files[0].StoredName, "{03E0A813-BDC2-AE99-63D2-E49085EF3430}.pdf");
    }
}

// A second import of the same file: only the row without an identifier is new again;
// nothing stored changes and no file is copied or touched.
TEST(MirovexImport, SecondImportChangesNothing)
{
    MirovexFixture f;
    ASSERT_EQ(f.run(3, 1).inserted, 8);
    f.archive.state.binders.setChanged(false);
    QSqlQuery q = f.archive.dm.newQuery();
    q.exec("select group_concat(IDDB || ID || Segregator || Teczka || Nazwa || coalesce(UWAGI,'') || Pliki, '|') "
           "from DK_ITEMS");
    q.next();
    const QString before = q.value(0).toString();
    const QStringList files = jettest::folderContents(f.filesFolder());

    const MirovexSummary second = f.run(3, 1);
    EXPECT_EQ(second.processed, 8);
    EXPECT_EQ(second.inserted, 1) << "the row with an empty ID is new on every import";
    EXPECT_EQ(second.copiedFiles, 0);
    EXPECT_FALSE(f.archive.state.binders.changed());
    q.exec("select group_concat(IDDB || ID || Segregator || Teczka || Nazwa || coalesce(UWAGI,'') || Pliki, '|') "
           "from DK_ITEMS where IDDB <= 8");
    q.next();
    EXPECT_EQ(q.value(0).toString(), before);
    EXPECT_EQ(jettest::folderContents(f.filesFolder()), files);
    EXPECT_EQ(f.ids().size(), 9);
    EXPECT_EQ(f.doc(f.ids().last()).name, "Paragon – pralka");
}

// "nie twórz" for binders with folders from category 1: folders without binders, and
// the binder dictionary stays as it was.
TEST(MirovexImport, FoldersWithoutBinders)
{
    MirovexFixture f;
    const MirovexSummary s = f.run(0, 1);
    EXPECT_EQ(s.inserted, 8);
    EXPECT_EQ(f.doc(kCar).binder, "");
    EXPECT_EQ(f.doc(kCar).folder, "Samochody");
    EXPECT_EQ(f.doc(kWarranty).folder, "Gwarancje");
    EXPECT_TRUE(f.archive.state.binders.items().isEmpty());
    EXPECT_FALSE(f.archive.state.binders.changed());
    EXPECT_EQ(MirovexImport::saveBinders(*f.archive.store), MirovexImport::BinderSave::Unchanged);
}

// The checks in their order; each failure leaves the archive untouched.
TEST(MirovexImport, RefusedChoicesAndFiles)
{
    MirovexFixture f;
    testsupport::TempFolder dir;
    testsupport::writeAll(dir.file("tekst.mvx"), "to nie jest baza danych");
    const QByteArray jet = testsupport::readAll(f.dataFile);
    testsupport::writeAll(dir.file("uszkodzona.mvx"), jet.left(jet.size() / 3));
    testsupport::writeAll(dir.file("pusta.mvx"), "");
    struct Case { QString file; int binder, folder; QString says; } cases[] = {
        {"", 1, 2, "Wskaż plik z bazą danych!"},
        {dir.file("brak.mvx"), 1, 2, "Brak na dysku wskazanego pliku z bazą danych: " + dir.file("brak.mvx")},
        {f.dataFile, -1, 2, "Wybierz w jaki sposób mają być tworzone segregatory!"},
        {f.dataFile, -1, -1, "Wybierz w jaki sposób mają być tworzone segregatory!"},
        {f.dataFile, 1, -1, "Wybierz w jaki sposób mają być tworzone teczki!"},
        {f.dataFile, 2, 2, "Segregatory i teczki nie mogą być tworzone na podstawie tego samego atrybutu!"},
        {f.dataFile, 4, 4, "Segregatory i teczki nie mogą być tworzone na podstawie tego samego atrybutu!"},
        {dir.file("tekst.mvx"), 1, 2, "Nie można połączyć się z bazą danych:\n\n" + dir.file("tekst.mvx")},
        {dir.file("uszkodzona.mvx"), 1, 2, "Nie można połączyć się z bazą danych:\n\n" + dir.file("uszkodzona.mvx")},
        {dir.file("pusta.mvx"), 1, 2, "Nie można połączyć się z bazą danych:\n\n" + dir.file("pusta.mvx")},
        // Without the dictionaries the file is not the other program's data.
        {testsupport::dataFile("jet/windows-archive/current/skrytn.skdb"), 1, 2,
         "Nie można połączyć się z bazą danych:\n\n" + testsupport::dataFile("jet/windows-archive/current/skrytn.skdb")},
    };
    for (const auto& c : cases) {
        MirovexOptions o{c.file, c.binder, c.folder, false};
        QString message;
        const MirovexSummary s = MirovexImport::run(*f.archive.store, o, &message);
        EXPECT_EQ(message, c.says);
        EXPECT_EQ(s.processed, 0);
    }
    EXPECT_TRUE(f.ids().isEmpty());
    EXPECT_TRUE(jettest::folderContents(f.filesFolder()).isEmpty());
    // Both "nie twórz" is a valid choice.
    QString message;
    EXPECT_EQ(MirovexImport::run(*f.archive.store, {f.dataFile, 0, 0, false}, &message).inserted, 8);
    EXPECT_TRUE(message.isEmpty());
}

// A row that cannot be saved stops the import: the rows before it stay with their
// files, nothing of it or after it is written, and the error comes with the counts.
TEST(MirovexImport, FailingRowKeepsEarlierRows)
{
    MirovexFixture f;
    QSqlQuery q = f.archive.dm.newQuery();
    ASSERT_TRUE(q.exec("create trigger refuse before insert on DK_ITEMS when new.Nazwa='Gwarancja lodówki' "
                       "begin select raise(abort, 'refused'); end"));
    const MirovexSummary s = f.run(0, 1);
    EXPECT_EQ(s.error, "Wystąpił błąd podczas importu danych!");
    EXPECT_EQ(s.processed, 3);
    EXPECT_EQ(s.inserted, 3);
    EXPECT_EQ(f.ids().size(), 3);
    EXPECT_EQ(f.doc(kPolicy).name, "Polisa OC");
    EXPECT_TRUE(f.doc(kWarranty).name.isEmpty());
    EXPECT_TRUE(QFileInfo::exists(QDir(f.filesFolder()).filePath("{03E0A813-BDC2-AE99-63D2-E49085EF3430}.pdf")));
    EXPECT_FALSE(QFileInfo::exists(QDir(f.filesFolder()).filePath("{98418117-7906-1596-44F9-794CDD933160}.txt")))
        << "the failed row's file is not copied";

    // A file whose document table lacks a column fails on its first row.
    testsupport::TestArchive other;
    other.state.setCurrentGroup(1);
    QString message;
    const MirovexSummary missing = MirovexImport::run(
        *other.store, {testsupport::dataFile("jet/bez_kolumny_tagi.mvx"), 0, 0, false}, &message);
    EXPECT_TRUE(message.isEmpty());
    EXPECT_EQ(missing.error, "Wystąpił błąd podczas importu danych!");
    EXPECT_EQ(missing.processed, 0);
}

// The import runs in steps the window can interleave with repainting; the row count is
// known from the start for the progress bar.
TEST(MirovexImport, StepsAndSettings)
{
    MirovexFixture f;
    MirovexImport import(*f.archive.store);
    ASSERT_TRUE(import.start({f.dataFile, 0, 0, true}).isEmpty());
    EXPECT_EQ(import.rowCount(), 8);
    int steps = 0;
    while (import.step(0))
        ++steps;
    EXPECT_EQ(steps, 8) << "a zero budget still makes one row per step";
    EXPECT_TRUE(import.finished());
    EXPECT_EQ(import.summary().processed, 8);

    testsupport::TempFolder dir;
    testsupport::writeAll(dir.file("mx.ini"), "[Baza]\r\nPlik=C:\\Dane\\dokumenty.mvx\r\n");
    EXPECT_EQ(MirovexImport::lastDataFile(dir.file("mx.ini")), "C:\\Dane\\dokumenty.mvx");
    EXPECT_EQ(MirovexImport::lastDataFile(dir.file("brak.ini")), "");
}

// A data file with a few bytes changed in a data page: libmdb skips rows without a word.
// The import stores what it could read, and the summary names each table with the rows
// read and the rows its definition holds; the file itself stays as it was.
TEST(MirovexImport, DamagedFileTellsTheRowsItCouldNotRead)
{
    struct Case { const char* damaged; int processed; const char* line; } cases[] = {
        {"damaged/dokumenty_items.mvx", 6, "Tabela DOK_ITEMS: odczytano wierszy: 6, definicja tabeli podaje: 8"},
        {"damaged/dokumenty_osoby.mvx", 8, "Tabela DOK_OSOBY: odczytano wierszy: 3, definicja tabeli podaje: 4"},
    };
    for (const auto& c : cases) {
        MirovexFixture f;
        QFile::remove(f.dataFile);
        jettest::copyFixture(c.damaged, f.dataFile);
        const QByteArray before = testsupport::readAll(f.dataFile);
        QString message;
        const MirovexSummary s = f.run(3, 1, false, &message);
        ASSERT_TRUE(message.isEmpty()) << message.toStdString();
        EXPECT_EQ(s.processed, c.processed) << c.damaged;
        EXPECT_EQ(s.inserted, c.processed);
        EXPECT_EQ(f.ids().size(), c.processed);
        EXPECT_TRUE(s.text().endsWith(QStringLiteral("\n\nPlik z bazą danych jest uszkodzony: liczba odczytanych "
                                                     "wierszy nie zgadza się z definicją tabeli.\n")
                                      + QString::fromUtf8(c.line)))
            << s.text().toStdString();
        EXPECT_EQ(testsupport::readAll(f.dataFile), before) << "the data file is only read";
    }
}

namespace {

// Another connection reading the archive: while it holds its read lock, no commit of
// the archive can finish (the rollback journal needs the file to itself).
struct ReaderHoldingTheArchive
{
    explicit ReaderHoldingTheArchive(const QString& path)
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", name);
        db.setDatabaseName(path);
        db.open();
        QSqlQuery q(db);
        q.exec("begin");
        q.exec("select count(*) from DK_ITEMS");
        locked = q.next();
    }
    ~ReaderHoldingTheArchive()
    {
        {
            QSqlDatabase db = QSqlDatabase::database(name);
            QSqlQuery(db).exec("rollback");
            db.close();
        }
        QSqlDatabase::removeDatabase(name);
    }
    const QString name = QStringLiteral("reader");
    bool locked = false;
};

// The archive's own connection gives up waiting for a lock soon.
void shortBusyWait(TBazaDM& dm)
{
    QSqlQuery q = dm.newQuery();
    ASSERT_TRUE(q.exec("PRAGMA busy_timeout=200"));
}

} // namespace

// A batch whose commit fails is rolled back whole: its rows are not counted as inserted,
// its files are not copied, and the binders its rows named leave the dictionary again,
// so nothing is written for documents that do not exist.
TEST(MirovexImport, FailedCommitCountsOnlyWhatWasCommitted)
{
    // The only batch fails: nothing inserted, the dictionary as before.
    {
        MirovexFixture f;
        shortBusyWait(f.archive.dm);
        ReaderHoldingTheArchive reader(f.archive.path);
        ASSERT_TRUE(reader.locked);
        const MirovexSummary s = f.run(3, 1);
        EXPECT_EQ(s.error, "Wystąpił błąd podczas importu danych!");
        EXPECT_EQ(s.inserted, 0);
        EXPECT_TRUE(s.text().contains("Wstawiono do bazy dokumentów: 0"));
        EXPECT_TRUE(f.archive.state.binders.items().isEmpty());
        EXPECT_FALSE(f.archive.state.binders.changed());
        EXPECT_EQ(MirovexImport::saveBinders(*f.archive.store), MirovexImport::BinderSave::Unchanged);
        EXPECT_TRUE(jettest::folderContents(f.filesFolder()).isEmpty());
    }
    // Three rows a batch; the second batch fails: the first three stay, with their binders and files.
    MirovexFixture f;
    shortBusyWait(f.archive.dm);
    MirovexImport import(*f.archive.store, 3);
    ASSERT_TRUE(import.start({f.dataFile, 3, 1, false}).isEmpty());
    for (int row = 0; row < 3; ++row)
        ASSERT_TRUE(import.step(0));
    {
        ReaderHoldingTheArchive reader(f.archive.path);
        ASSERT_TRUE(reader.locked);
        while (import.step(0)) {
        }
    }
    const MirovexSummary& s = import.summary();
    EXPECT_EQ(s.error, "Wystąpił błąd podczas importu danych!");
    EXPECT_EQ(s.processed, 6);
    EXPECT_EQ(s.inserted, 3);
    EXPECT_EQ(f.ids().size(), 3);
    BinderList& binders = f.archive.state.binders;
    EXPECT_NE(binders.find("Kowalski Jan"), nullptr);
    EXPECT_NE(binders.find("Bank Śląski S.A."), nullptr);
    EXPECT_EQ(binders.find("Łęcka Żaneta"), nullptr) << "named only by a row that was rolled back";
    EXPECT_TRUE(QFileInfo::exists(QDir(f.filesFolder()).filePath("{03E0A813-BDC2-AE99-63D2-E49085EF3430}.pdf")));
    EXPECT_FALSE(QFileInfo::exists(QDir(f.filesFolder()).filePath("{98418117-7906-1596-44F9-794CDD933160}.txt")));
    ASSERT_EQ(MirovexImport::saveBinders(*f.archive.store), MirovexImport::BinderSave::Written);
    EXPECT_FALSE(testsupport::readAll(f.archive.state.binderFile).contains("Łęcka"));
}
