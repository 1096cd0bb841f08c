// The text of stored files: read from PDF text layers and recognised from pictures and
// scanned pages, kept in its own table, found by the search, dropped with its file.
#include "TestArchive.h"
#include "TextFixtures.h"
#include "app/AttachmentCommands.h"
#include "app/FileTextJob.h"
#include "db/FileTextTable.h"
#include "db/Tables.h"
#include "textread/FileTextReader.h"
#include "textread/OcrEngine.h"

#include <QDir>
#include <QFile>
#include <QLockFile>
#include <gtest/gtest.h>

#include <memory>

using testsupport::TempFolder;
using testsupport::TestArchive;

namespace {

const QString kPolish = QStringLiteral("Zażółć gęślą jaźń");

// Runs one search through the store and returns the document names sorted, so that the order of
// the query does not matter. The filter is built anew each time, so nothing of an earlier search
// stays in it. Whether file text is searched depends on settings.searchFileText, which the caller
// sets first. A document listed twice would appear twice.
QStringList namesFound(TestArchive& a, const QString& search)
{
    a.store->items.filter = DA_Filtr{};
    a.store->items.filter.searchText = search;
    EXPECT_EQ(a.store->RunListQuery(), 1) << a.store->lastError().toStdString();
    QStringList names;
    for (const DA_Item& item : a.store->items.records)
        names << item.name;
    names.sort();
    return names;
}

// The k-th text entry of a document. Past the end it gives a default entry, so a missing entry
// shows up as a failed comparison and not as a read out of range.
FileTextTable::Entry entryOf(TestArchive& a, const DA_Item& doc, int k = 0)
{
    const auto entries = FileTextTable::forDocument(a.dm, Tables::kGeneral, doc.id());
    return k < entries.size() ? entries.at(k) : FileTextTable::Entry{};
}

// One archive with one document per kind of file, read once for the whole suite
// (recognition takes seconds a page).
struct ReadArchive : ::testing::Test
{
    // Static because gtest makes a new ReadArchive object for each test, while the archive must
    // outlive them all. The tests therefore share the documents and must leave them as they are.
    static inline std::unique_ptr<TestArchive> a;
    static inline std::unique_ptr<TempFolder> source;
    static inline DA_Item contract, scan, report, damaged, other;
    // Outcome of the run that did the reading; a later run finds nothing waiting, so its counters
    // could not show this.
    static inline FileTextJob::Outcome firstRun;

    // Every document gets the note "uwagi", which gives the search test one word that hits all
    // five whether or not file text is searched. AppendFromFiles fills in the attachment list of
    // doc itself, which is why doc is returned only afterwards; the excerpt test takes a stored
    // name from it.
    static DA_Item withFiles(const QString& name, const QStringList& files)
    {
        DA_Item doc = a->addGeneral(1, name, QString(), QStringLiteral("uwagi"));
        AttachmentCommands(*a->store).AppendFromFiles(doc, files);
        return doc;
    }

    // Writes all source files first, then attaches them, then runs the job once over the lot. The
    // words in the files are the ones the search cases look for, so a changed line here needs a
    // changed case there.
    static void SetUpTestSuite()
    {
        a = std::make_unique<TestArchive>();
        source = std::make_unique<TempFolder>();
        const QString pdf = source->file("umowa.pdf");
        textfixtures::writeTextPdf(pdf, {QStringLiteral("Umowa najmu lokalu użytkowego"),
                                         QStringLiteral("Czynsz płatny do 10 dnia miesiąca, kaucja 4711 zł.")});
        const QString png = source->file("skan.png");
        textfixtures::polishTextPicture({kPolish, QStringLiteral("Faktura numer 58213")}).save(png);
        const QString scanned = source->file("protokol.pdf");
        const QString page = source->file("protokol.png");
        textfixtures::polishTextPicture({QStringLiteral("Protokół odbioru robót"), QStringLiteral("Zlecenie 90346")})
            .save(page);
        textfixtures::writeScannedPdf(scanned, {page});
        const QString broken = source->file("zepsuty.pdf");
        // Has the header and the end mark of a PDF, but no page tree and no cross-reference table.
        testsupport::writeAll(broken, "%PDF-1.4\n1 0 obj << /Type /Catalog >> endobj\ntrailer\n%%EOF garbage");
        const QString cut = source->file("uciety.jpg");
        // The first 200 bytes of the PNG under a .jpg name: a picture cut off early whose content
        // does not match its extension either.
        QFile whole(png);
        whole.open(QIODevice::ReadOnly);
        testsupport::writeAll(cut, whole.read(200));
        const QString odt = source->file("notatka.odt");
        // Begins with the ZIP signature, as a real .odt does, but no archive follows. This file is
        // expected to count as having no text, not as unreadable.
        testsupport::writeAll(odt, "PK\x03\x04 not a text document");

        contract = withFiles(QStringLiteral("Umowa"), {pdf});
        scan = withFiles(QStringLiteral("Skan"), {png});
        report = withFiles(QStringLiteral("Protokół"), {scanned});
        damaged = withFiles(QStringLiteral("Uszkodzony"), {broken, cut});
        other = withFiles(QStringLiteral("Inne"), {odt});
        FileTextJob::Control control;
        firstRun = FileTextJob(a->dm, a->state.attachmentFolder).run(control);
    }
    static void TearDownTestSuite()
    {
        // Released here and not left to static destruction, which would come only after main has
        // returned and its QApplication is gone.
        a.reset();
        source.reset();
    }
    void SetUp() override
    {
        // The search test ends with both switches off, so each test turns them on again for
        // itself.
        a->state.settings.searchFileText = true;
        a->dm.setSearchIndexEnabled(true);
    }
};

} // namespace

TEST_F(ReadArchive, EveryKindOfFileIsReadOrMarkedWithItsReason)
{
    EXPECT_TRUE(firstRun.error.isEmpty()) << firstRun.error.toStdString();
    // Six files went in: umowa.pdf, skan.png and protokol.pdf are read, zepsuty.pdf and uciety.jpg
    // are unreadable, and notatka.odt has no text.
    EXPECT_EQ(firstRun.read, 3);
    EXPECT_EQ(firstRun.unreadable, 2);
    EXPECT_EQ(firstRun.noText, 1);

    const auto pdf = entryOf(*a, contract);
    EXPECT_EQ(pdf.state, FileTextTable::Read);
    EXPECT_TRUE(pdf.text.contains(QStringLiteral("Umowa najmu lokalu użytkowego"))) << pdf.text.toStdString();
    EXPECT_TRUE(pdf.language.isEmpty());   // the text layer, nothing recognised

    const auto picture = entryOf(*a, scan);
    EXPECT_EQ(picture.state, FileTextTable::Read);
    EXPECT_TRUE(picture.text.contains(kPolish)) << picture.text.toStdString();
    EXPECT_TRUE(picture.text.contains(QStringLiteral("58213"))) << picture.text.toStdString();
    EXPECT_EQ(picture.language, QStringLiteral("pol+eng"));

    const auto page = entryOf(*a, report);
    EXPECT_EQ(page.state, FileTextTable::Read);
    EXPECT_TRUE(page.text.contains(QStringLiteral("Protokół odbioru"))) << page.text.toStdString();
    EXPECT_TRUE(page.text.contains(QStringLiteral("90346"))) << page.text.toStdString();

    // Both files belong to the one damaged document. The same is expected of each, so the order of
    // the entries does not matter.
    for (int k : {0, 1}) {
        const auto bad = entryOf(*a, damaged, k);
        EXPECT_EQ(bad.state, FileTextTable::Unreadable) << k;
        EXPECT_FALSE(bad.reason.isEmpty()) << k;
        EXPECT_TRUE(bad.text.isEmpty()) << k;
    }
    EXPECT_EQ(entryOf(*a, other).state, FileTextTable::NoText);
}

// The counters of a run start from zero, while the table keeps its marks: the second run reports 0
// files, yet the table still counts 2 unreadable ones. The unchanged readAt shows that the entry
// was not written again.
TEST_F(ReadArchive, DamagedFilesAreMarkedOnceAndNeverReadAgain)
{
    const QString markedAt = entryOf(*a, damaged).readAt;
    FileTextJob::Control control;
    const auto again = FileTextJob(a->dm, a->state.attachmentFolder).run(control);
    EXPECT_EQ(again.read + again.unreadable + again.noText, 0);
    // Zero means that no file was even queued, not just that none was read successfully.
    EXPECT_EQ(control.total.load(), 0);
    EXPECT_EQ(entryOf(*a, damaged).readAt, markedAt);
    const auto counts = FileTextTable::counts(a->dm);
    EXPECT_EQ(counts.waiting, 0);
    EXPECT_EQ(counts.unreadable, 2);
}

// Runs 11 searches under four settings, index on or off and file text on or off, which makes 44
// queries. The index may change how a match is found but not which documents come back, so both
// index settings share one expected list.
TEST_F(ReadArchive, SearchFindsWordsOfTheFilesOnlyWithTheOption)
{
    struct Case
    {
        const char* search;
        // These lists must be written in sorted order, because namesFound sorts its result:
        // "Umowa" comes before "Uszkodzony".
        QStringList withText;      // the option on
        QStringList withoutText;   // the option off
    };
    // The words come from the files written in SetUpTestSuite. For example, "47_1" finds the
    // amount 4711 in umowa.pdf because the underscore stands for any one character, and "najmu
    // 58213" finds nothing because its two words are in files of different documents.
    const QList<Case> cases = {
        {"najmu", {"Umowa"}, {}},
        {"ZAŻÓŁĆ", {"Skan"}, {}},                                // case ignored, Polish letters too
        {"\"gęślą jaźń\"", {"Skan"}, {}},                       // a quoted phrase
        {"\"jaźń gęślą\"", {}, {}},                             // the words, but not as that phrase
        {"58213", {"Skan"}, {}},
        {"90346 odbioru", {"Protokół"}, {}},                      // a scanned page
        {"Skan 58213", {"Skan"}, {}},                           // one word in a field, one in the file
        {"najmu 58213", {}, {}},                                // every word must be in the one document
        {"uwagi", {"Inne", "Protokół", "Skan", "Umowa", "Uszkodzony"}, {"Inne", "Protokół", "Skan", "Umowa", "Uszkodzony"}},
        {"zł", {"Umowa"}, {}},                                  // too short for the index: the scan
        {"47_1", {"Umowa"}, {}},                                // a LIKE wildcard: the scan
    };
    for (bool index : {true, false}) {
        a->dm.setSearchIndexEnabled(index);
        for (const Case& c : cases) {
            a->state.settings.searchFileText = true;
            EXPECT_EQ(namesFound(*a, QString::fromUtf8(c.search)), c.withText) << c.search << " index " << index;
            a->state.settings.searchFileText = false;
            EXPECT_EQ(namesFound(*a, QString::fromUtf8(c.search)), c.withoutText) << c.search << " index " << index;
        }
    }
}

// The search word is in capitals and the file has it in small letters: the excerpt must keep the
// spelling of the file. A mark is a start and a length within the excerpt, not within the whole
// text, so mid() on hit.text gives back the word.
TEST_F(ReadArchive, TheExcerptNamesTheFileAndMarksTheWords)
{
    const auto hit = FileTextTable::firstHit(a->dm, Tables::kGeneral, scan.id(), {QStringLiteral("GĘŚLĄ")});
    ASSERT_FALSE(hit.isEmpty());
    // The hit gives the name under which the archive stores the file, not the name of the source
    // file.
    EXPECT_EQ(hit.storedName, scan.attachments().at(0).Files.at(0).StoredName);
    ASSERT_EQ(hit.marks.size(), 1);
    EXPECT_EQ(hit.text.mid(hit.marks.at(0).first, hit.marks.at(0).second), QStringLiteral("gęślą"));
    EXPECT_TRUE(FileTextTable::firstHit(a->dm, Tables::kGeneral, contract.id(), {QStringLiteral("gęślą")}).isEmpty());
}

TEST(FileTextExcerpt, CutsAroundTheFirstHitOnOneLineAndMarksEveryWord)
{
    const QString text = QStringLiteral("Pierwsza strona\fDruga linia\numowa najmu i znowu UMOWA") + QString(200, QChar('x'));
    // With 10 characters of context, the cut starts at "uga linia" plus the line break, which is
    // exactly 10 characters before "umowa"; the break then shows as a space. The second UMOWA
    // begins 15 characters after the first one ends, so it falls outside. "brak" is not in the
    // text and does not stop the other word from being found.
    const auto e = FileTextTable::excerptOf(text, {QStringLiteral("umowa"), QStringLiteral("brak")}, 10);
    EXPECT_TRUE(e.text.startsWith(QStringLiteral("…uga linia umowa najmu")) ) << e.text.toStdString();
    EXPECT_TRUE(e.text.endsWith(QStringLiteral("…")));
    EXPECT_FALSE(e.text.contains(QChar('\n')));
    ASSERT_EQ(e.marks.size(), 1);   // the second UMOWA lies beyond the cut
    EXPECT_EQ(e.text.mid(e.marks.at(0).first, e.marks.at(0).second), QStringLiteral("umowa"));
    // With no word found there is no excerpt at all, not the beginning of the text.
    EXPECT_TRUE(FileTextTable::excerptOf(text, {QStringLiteral("brak")}).isEmpty());
}

// Files with a text layer only: no recognition, so each test can have its own archive.
TEST(FileTextLifetime, RemovingAFileOrItsDocumentDropsItsText)
{
    TestArchive a;
    TempFolder source;
    const QString one = source.file("jeden.pdf"), two = source.file("dwa.pdf");
    ASSERT_TRUE(textfixtures::writeTextPdf(one, {QStringLiteral("Polisa ubezpieczeniowa samochodu")}));
    ASSERT_TRUE(textfixtures::writeTextPdf(two, {QStringLiteral("Gwarancja pralki automatycznej")}));
    DA_Item doc = a.addGeneral(1, QStringLiteral("Dokument"));
    AttachmentCommands commands(*a.store);
    ASSERT_TRUE(commands.AppendFromFiles(doc, {one, two}));
    DA_Item copy = a.addGeneral(1, QStringLiteral("Kopia"));
    ASSERT_TRUE(commands.AppendFromFiles(copy, {one}));
    FileTextJob::Control control;
    // Three reads for two source files: jeden.pdf was attached to both documents, and each
    // attachment is stored and read as a file of its own.
    ASSERT_EQ(FileTextJob(a.dm, a.state.attachmentFolder).run(control).read, 3);
    EXPECT_EQ(namesFound(a, QStringLiteral("pralki")), QStringList{QStringLiteral("Dokument")});

    ASSERT_TRUE(commands.RemoveFile(doc, 0, 1));   // "dwa.pdf"
    EXPECT_TRUE(namesFound(a, QStringLiteral("pralki")).isEmpty());
    // Only the text of the removed file is gone; jeden.pdf still leads to both documents.
    EXPECT_EQ(namesFound(a, QStringLiteral("polisa")), (QStringList{QStringLiteral("Dokument"), QStringLiteral("Kopia")}));

    ASSERT_EQ(a.store->Delete(doc.id()), 1);
    EXPECT_EQ(namesFound(a, QStringLiteral("polisa")), QStringList{QStringLiteral("Kopia")});
    EXPECT_TRUE(FileTextTable::forDocument(a.dm, Tables::kGeneral, doc.id()).isEmpty());
    // What is left is the entry of the copy of jeden.pdf that belongs to "Kopia".
    EXPECT_EQ(FileTextTable::counts(a.dm).total(), 1);
}

// Three files, stopped after the first: the first run reads 1 and leaves 2 waiting, and the second
// reads those 2, which makes 3 in the table. What the first run has read must be kept although the
// run was cut short.
TEST(FileTextLifetime, AStoppedRunGoesOnWhereItEnded)
{
    TestArchive a;
    TempFolder source;
    DA_Item doc = a.addGeneral(1, QStringLiteral("Dokument"));
    QStringList files;
    for (int i = 0; i < 3; ++i) {
        files << source.file(QStringLiteral("plik%1.pdf").arg(i));
        ASSERT_TRUE(textfixtures::writeTextPdf(files.last(), {QStringLiteral("Strona numer %1 dokumentu").arg(i)}));
    }
    ASSERT_TRUE(AttachmentCommands(*a.store).AppendFromFiles(doc, files));
    FileTextJob::Control control;
    FileTextJob job(a.dm, a.state.attachmentFolder);
    // The callback runs while the job is working, and raising the flag once one file is done makes
    // the job stop before it takes the next.
    const auto first = job.run(control, [&] {
        if (control.done == 1)
            control.cancel = true;
    });
    EXPECT_TRUE(first.stopped);
    EXPECT_EQ(first.read, 1);
    EXPECT_EQ(FileTextTable::counts(a.dm).waiting, 2);
    // The same control serves both runs, so the flag raised by the callback is taken down before
    // the job goes on.
    control.cancel = false;
    const auto second = job.run(control);
    EXPECT_FALSE(second.stopped);
    EXPECT_EQ(second.read, 2);
    // The total covers the files of this run, the 2 still waiting, and not all 3 of the archive.
    EXPECT_EQ(control.total.load(), 2);
    EXPECT_EQ(FileTextTable::counts(a.dm).read, 3);
}

TEST(FileTextLifetime, AFileListedByASecondDocumentTakesItsTextWithoutReadingAgain)
{
    TestArchive a;
    TempFolder source;
    const QString pdf = source.file("akt.pdf");
    ASSERT_TRUE(textfixtures::writeTextPdf(pdf, {QStringLiteral("Akt notarialny sprzedaży działki")}));
    DA_Item doc = a.addGeneral(1, QStringLiteral("Akt"));
    ASSERT_TRUE(AttachmentCommands(*a.store).AppendFromFiles(doc, {pdf}));
    FileTextJob::Control control;
    FileTextJob job(a.dm, a.state.attachmentFolder);
    ASSERT_EQ(job.run(control).read, 1);

    // A document whose list names the same stored file (as a copied list does).
    DA_Item twin = a.addGeneral(1, QStringLiteral("Odpis"));
    // Copying the list copies the stored names, so two documents now point to one stored file.
    // Attaching the source again would have made a second stored file with a reading of its own,
    // as in the removal test.
    twin.attachments() = doc.attachments();
    // Updated and not inserted, because addGeneral has already saved the document.
    ASSERT_EQ(a.store->Save(twin), SaveOutcome::Updated);
    const auto again = job.run(control);
    EXPECT_EQ(again.read, 0);
    // Nothing was queued, yet the search below finds "Odpis" too, so its text can only come from
    // what was read for "Akt".
    EXPECT_EQ(control.total.load(), 0);
    EXPECT_EQ(namesFound(a, QStringLiteral("notarialny")), (QStringList{QStringLiteral("Akt"), QStringLiteral("Odpis")}));
}
