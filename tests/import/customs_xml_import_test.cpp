/*
 * Runs customs messages through the importer against a temporary archive and checks the stored
 * document, the messages shown and where the file ends up. Each test builds an ImportFixture, puts
 * files in its input folder with stage() or write(), imports them singly or as a batch, then
 * reloads the document from the store. The outcomes form a ladder: an imported file is saved and
 * then moved to LOADED_FILES, an unknown message or a refused save is reported and the batch goes
 * on, and a broken file stops the batch. In the failure cases the file must stay where it was.
 */
#include "ImportFixture.h"
#include "import/CustomsXmlImport.h"
#include "import/CustomsXmlReader.h"

#include <QFileInfo>
#include <QSqlDatabase>
#include <gtest/gtest.h>

using importtest::attachmentsOf;
using importtest::ImportFixture;

namespace {

// The importer appends the full path of the file to this text, so tests compare against the prefix
// plus the path.
const QString kReadFailed = QStringLiteral("Błąd podczas wczytywania danych z pliku: ");

// One staged message and the values expected in the stored document. An empty string is an
// expectation too: the field must have stayed empty.
struct KindCase
{
    const char* file;
    const char* own;
    const char* documentNumber;
    const char* procedure;
    const char* operation;
    const char* declared;
    const char* term;
    const char* completed;
    const char* sender;
    const char* receiver;
    const char* clearance;
    const char* goods;
    // Attachments in the form attachmentsOf() gives: code, number and remarks parted by "|",
    // entries parted by ";". An entry with no remarks still ends in "|", and the empty string
    // means no attachments.
    const char* attachments;
};

} // namespace

// Each message kind imported into an empty archive: a new document holding exactly
// the fields its message carries (a release for an unknown own number included).
TEST(CustomsXmlImport, EachKindIntoEmptyArchive)
{
    // Goods are numbered only when there are several: the three-item declaration gets "1)" to
    // "3)", the single tyre item gets no number. A missing net mass or goods code shows as "?",
    // while a missing value drops its part of the line. Releases that carry an office number or
    // MRN expect it both as the document number and as an attachment, but the acceptance and the
    // IE528 message give the number alone.
    const KindCase cases[] = {
        {"sad_trzy_towary.xml", "ZW/2015/0417", "", "4000", "IM", "2015-03-02", "", "", "Möbelwerk Schröder GmbH",
         "Meblex Sp. z o.o., Łódź", "IMPORT",
         "1) Krzesła biurowe obrotowe\r\nMasa netto: 412.5 | Kod towarowy: 9401300000 | Wartość towaru: 18450.00\r\n\r\n"
         "2) Biurka narożne\r\nMasa netto: 980 | Kod towarowy: 9403303000\r\n\r\n"
         "3) Szafy aktowe\r\nMasa netto: ? | Kod towarowy: 9403109800 | Wartość towaru: 7200.00",
         "N380|FV/2015/0311|faktura handlowa;N337|15PL301000DS000123|"},
        {"sad_t2l.xml", "ZW/2015/0502", "", "42", "IM", "", "", "", "Reifen Handel Berlin KG", "Oponex Poznań", "INNE",
         "Opony samochodowe zimowe\r\nMasa netto: 1200 | Kod towarowy: 4011100000", ""},
        {"pzc_zwolnienie.xml", "ZW/2015/0520", "OGL/301010/00/012345/2015", "", "", "", "", "2015-03-05", "", "", "", "",
         "PZC|OGL/301010/00/012345/2015|"},
        {"clne_przyjecie.xml", "ZW/2015/0611", "OGL/301010/00/054321/2015", "", "", "", "", "", "", "", "", "", ""},
        {"ds_deklaracja.xml", "DS/2015/0033", "", "", "DSK", "2015-04-10", "", "", "Agencja Celna Bursztyn s.c.",
         "Agromet Kielce S.A.", "IMPORT",
         "Części zamienne do maszyn rolniczych\r\nMasa netto: 230 | Kod towarowy: 8433900000 | Wartość towaru: 5100.00",
         "N705|MSCU1234567|konosament;DSK||"},
        {"ie515_wywoz.xml", "EX/2015/0101", "", "1000", "EX", "2015-05-11", "", "", "Fabryka Porcelany Ćmielów",
         "Porzellanhaus Wien", "EKSPORT", "Serwisy obiadowe\r\nMasa netto: 150 | Kod towarowy: 6911100000",
         "N380|FV/EX/77|"},
        {"ie529_zwolnienie.xml", "EX/2015/0101", "15PL44302E0012345", "", "", "", "2015-05-25", "", "", "", "", "",
         "MRN|15PL44302E0012345|"},
        {"ie528_numer.xml", "EX/2015/0230", "15PL44302E0099999", "", "", "", "", "", "", "", "", "", ""},
        {"ie599_wywoz_potwierdzony.xml", "EX/2015/0101", "", "", "", "", "", "2015-05-20", "", "", "", "", ""},
        // Only unprefixed and "ie015:" goods items and documents count.
        {"ie015_tranzyt.xml", "TR/2015/0007", "", "71", "T1", "2015-06-01", "", "", "Baltic Logistics AB",
         "Trans-Pol Sp. z o.o.", "TRANZYT",
         "1) Papier gazetowy w rolach\r\nMasa netto: 21000 | Kod towarowy: 4801000000\r\n\r\n"
         "2) Tektura falista\r\nMasa netto: 500 | Kod towarowy: 4808100000",
         "740|CMR/2015/88|"},
        {"ie029_zwolnienie_tranzyt.xml", "TR/2015/0007", "15PL301000T0004321", "", "", "", "2015-06-08", "", "", "", "",
         "", "MRN|15PL301000T0004321|"},
    };
    for (const KindCase& c : cases) {
        SCOPED_TRACE(c.file);
        // A new archive for each case keeps the own numbers apart: several messages share
        // EX/2015/0101 and would otherwise update one document instead of creating their own.
        ImportFixture f;
        const QString path = f.stage(c.file);
        const XmlFileOutcome outcome = ImportXmlFile(*f.archive.store, path);
        // The outcome's messages are printed on failure, as they tell why the import refused the
        // file.
        ASSERT_EQ(outcome.status, XmlFileOutcome::Imported) << outcome.messages.join('\n').toStdString();
        EXPECT_TRUE(outcome.inserted);
        EXPECT_TRUE(f.dialogs.messages.isEmpty());
        EXPECT_EQ(f.count(), 1);
        // Customs documents have their own table, so the general documents' table must stay empty.
        EXPECT_EQ(f.count("DK_ITEMS"), 0);

        DA_Item stored;
        // The document is loaded again by its id, so the checks below see what was saved and not
        // what the reader held in memory.
        ASSERT_TRUE(f.archive.store->LoadById(outcome.documentId, stored));
        EXPECT_EQ(f.groupOf(outcome.documentId), 6);
        EXPECT_EQ(stored.ownNumber, c.own);
        EXPECT_EQ(stored.documentNumber, c.documentNumber);
        EXPECT_EQ(stored.procedure, c.procedure);
        EXPECT_EQ(stored.operation, c.operation);
        EXPECT_EQ(stored.declarationDate, c.declared);
        EXPECT_EQ(stored.deliveryTerm, c.term);
        EXPECT_EQ(stored.completionDate, c.completed);
        EXPECT_EQ(stored.sender, c.sender);
        EXPECT_EQ(stored.receiver, c.receiver);
        EXPECT_EQ(stored.clearance, c.clearance);
        EXPECT_EQ(stored.goods, c.goods);
        EXPECT_EQ(attachmentsOf(stored), c.attachments);
        EXPECT_EQ(stored.invoiceNumber, "");
        EXPECT_EQ(stored.customsNotes, "");
        // A message names documents but brings no scans, so its attachments must have no files.
        for (const P_DocFile& a : stored.attachments())
            EXPECT_TRUE(a.Files.isEmpty());

        // A successful import moves the file: gone from the input folder, present in LOADED_FILES,
        // and the outcome names the new place.
        EXPECT_FALSE(QFileInfo::exists(path));
        EXPECT_EQ(outcome.movedTo, f.loaded(c.file));
        EXPECT_TRUE(QFileInfo::exists(f.loaded(c.file)));
    }
}

// The messages that follow a declaration fill in the one document: a release by own
// number, the transit closure by MRN; each changes only what it carries.
TEST(CustomsXmlImport, FollowUpMessagesUpdateTheDeclaration)
{
    // A declaration with its two follow-up messages, and the state of the single document after
    // all three.
    struct Chain
    {
        QStringList files;
        const char* own;
        const char* documentNumber;
        const char* term;
        const char* completed;
        const char* operation;
        const char* clearance;
        const char* goodsStart;
        const char* attachments;
    };
    // In the transit chain the declaration gives operation, clearance, goods and the CMR
    // attachment; the release adds the MRN and the term 2015-06-08; the closure adds the
    // completion date 2015-06-06. A field missing from a later message must keep its earlier
    // value, so the final row mixes all three.
    const Chain chains[] = {
        {{"ie015_tranzyt.xml", "ie029_zwolnienie_tranzyt.xml", "ie045_zamkniecie.xml"}, "TR/2015/0007",
         "15PL301000T0004321", "2015-06-08", "2015-06-06", "T1", "TRANZYT", "1) Papier gazetowy",
         "740|CMR/2015/88|;MRN|15PL301000T0004321|"},
        {{"ie515_wywoz.xml", "ie529_zwolnienie.xml", "ie599_wywoz_potwierdzony.xml"}, "EX/2015/0101",
         "15PL44302E0012345", "2015-05-25", "2015-05-20", "EX", "EKSPORT", "Serwisy obiadowe",
         "N380|FV/EX/77|;MRN|15PL44302E0012345|"},
    };
    for (const Chain& c : chains) {
        SCOPED_TRACE(c.own);
        ImportFixture f;
        QStringList paths;
        // Order matters: the closure is looked up by an MRN that only the release before it puts
        // into the document.
        for (const QString& name : c.files)
            paths << f.stage(name);
        const CustomsImportResult result = importCustomsXmlFiles(*f.archive.store, paths);
        // An assertion rather than an expectation, because the lines below index three results.
        ASSERT_EQ(result.importedCount, 3) << f.dialogs.messages.join('\n').toStdString();
        EXPECT_TRUE(f.dialogs.messages.isEmpty());
        EXPECT_EQ(f.count(), 1);
        EXPECT_TRUE(result.files[0].inserted);
        EXPECT_FALSE(result.files[1].inserted);
        EXPECT_FALSE(result.files[2].inserted);
        // The later files report the id of the document they updated, so the last imported id is
        // the declaration's.
        EXPECT_EQ(result.files[2].documentId, result.files[0].documentId);
        EXPECT_EQ(result.lastImportedId, result.files[0].documentId);

        const DA_Item d = f.byOwnNumber(c.own);
        EXPECT_EQ(d.id(), result.files[0].documentId);
        EXPECT_EQ(d.documentNumber, c.documentNumber);
        EXPECT_EQ(d.deliveryTerm, c.term);
        EXPECT_EQ(d.completionDate, c.completed);
        EXPECT_EQ(d.operation, c.operation);
        EXPECT_EQ(d.clearance, c.clearance);
        EXPECT_TRUE(d.goods.startsWith(c.goodsStart)) << d.goods.toStdString();
        // The release's MRN comes after the declaration's own attachment, and the third message
        // adds no entry.
        EXPECT_EQ(attachmentsOf(d), c.attachments);
    }
}

// A second import of the same files (moved back by the user) updates the same
// documents: nothing doubles, and what the user added in between stays.
TEST(CustomsXmlImport, ReimportUpdatesAndKeepsAttachments)
{
    ImportFixture f;
    const QString sad = f.stage("sad_trzy_towary.xml");
    const XmlFileOutcome first = ImportXmlFile(*f.archive.store, sad);
    ASSERT_TRUE(first.imported());

    DA_Item edited;
    ASSERT_TRUE(f.archive.store->LoadById(first.documentId, edited));
    // Stands for the user's work between the two imports: an attachment with a scanned file, a
    // note and an invoice number, none of which the message carries.
    P_DocFile scan;
    scan.Code = "Faktura korygująca";
    scan.Number = "KOR/2015/12";
    scan.AddFile("skan strony 1", "{0A1B2C3D-0000-0000-0000-000000000001}.jpg", false, {});
    edited.attachments().append(scan);
    edited.customsNotes = "Sprawdzone przez agencję";
    edited.invoiceNumber = "FV/2015/0311";
    ASSERT_EQ(f.archive.store->Save(edited), SaveOutcome::Updated);

    // The first import moved the file away, so it has to be put back under its old path before it
    // can be imported again.
    ASSERT_TRUE(QFile::rename(f.loaded("sad_trzy_towary.xml"), sad));
    const XmlFileOutcome second = ImportXmlFile(*f.archive.store, sad);
    ASSERT_TRUE(second.imported());
    EXPECT_FALSE(second.inserted);
    EXPECT_EQ(second.documentId, first.documentId);
    EXPECT_EQ(f.count(), 1);

    DA_Item back;
    ASSERT_TRUE(f.archive.store->LoadById(first.documentId, back));
    // The message's two attachments are recognised as already present, and the user's entry keeps
    // its place after them.
    EXPECT_EQ(attachmentsOf(back), "N380|FV/2015/0311|faktura handlowa;N337|15PL301000DS000123|;"
                                   "Faktura korygująca|KOR/2015/12|");
    // The scan's file entry must survive too, or the document would lose its link to the stored
    // picture.
    ASSERT_EQ(back.attachments()[2].Files.size(), 1);
    EXPECT_EQ(back.attachments()[2].Files[0].StoredName, "{0A1B2C3D-0000-0000-0000-000000000001}.jpg");
    EXPECT_EQ(back.customsNotes, "Sprawdzone przez agencję");
    EXPECT_EQ(back.invoiceNumber, "FV/2015/0311");
    // Appending to the old value would give "40004000".
    EXPECT_EQ(back.procedure, "4000") << "the procedure is rebuilt, not appended to again";
    EXPECT_EQ(back.goods, edited.goods);

    // A release for the same own number changes only its own fields and adds its attachment once.
    const QByteArray pzc = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<PZC><ZwolnienieDoProcedury NrWlasny=\"ZW/2015/0417\" "
                           "NrCelina=\"OGL/301010/00/077777/2015\" DataZwolnienia=\"2015-03-04T09:00:00\"/></PZC>\n";
    // Two files with the same content but different names, so the second does not meet the first
    // in LOADED_FILES. The second round must find the PZC entry already there and leave the list
    // at four.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        ASSERT_TRUE(ImportXmlFile(*f.archive.store, f.write(QStringLiteral("pzc_%1.xml").arg(round), pzc)).imported());
    }
    ASSERT_TRUE(f.archive.store->LoadById(first.documentId, back));
    EXPECT_EQ(f.count(), 1);
    EXPECT_EQ(back.documentNumber, "OGL/301010/00/077777/2015");
    EXPECT_EQ(back.completionDate, "2015-03-04");
    EXPECT_EQ(back.sender, "Möbelwerk Schröder GmbH");
    EXPECT_EQ(back.goods, edited.goods);
    EXPECT_EQ(back.procedure, "4000");
    EXPECT_EQ(attachmentsOf(back), "N380|FV/2015/0311|faktura handlowa;N337|15PL301000DS000123|;"
                                   "Faktura korygująca|KOR/2015/12|;PZC|OGL/301010/00/077777/2015|");
}

// Goods numbering and the procedure of item 1, on small hand-made declarations.
TEST(CustomsXmlImport, GoodsDescriptionAndProcedure)
{
    // The fragment of goods items to import, with the goods text and procedure expected from it.
    struct Case
    {
        const char* name;
        const char* items;
        const char* goods;
        const char* procedure;
    };
    // Numbers follow the item's place in the message, not in the text: with three items and no
    // description on the first, the text starts at "2)". The procedure joins declared and previous
    // codes, "40" and "00" giving "4000"; a requested code takes the place of the declared one, so
    // "51" stands alone; a previous code on its own is kept. Only the first item is looked at, so
    // "40" on the second gives nothing.
    const Case cases[] = {
        {"one item, no number", R"(<Towar OpisTowaru="Rowery" MasaNetto="10" KodTowarowy="8712"/>)",
         "Rowery\r\nMasa netto: 10 | Kod towarowy: 8712", ""},
        {"item without description still counts",
         R"(<Towar MasaNetto="1"/><Towar OpisTowaru="Kaski"/><Towar OpisTowaru="Dzwonki"/>)",
         "2) Kaski\r\nMasa netto: ? | Kod towarowy: ?\r\n\r\n3) Dzwonki\r\nMasa netto: ? | Kod towarowy: ?", ""},
        {"value without WartoscStatystyczna is left out",
         R"(<Towar OpisTowaru="Lampy" KodTowarowy="9405"><WartoscTowaru Waluta="EUR"/></Towar>)",
         "Lampy\r\nMasa netto: ? | Kod towarowy: 9405", ""},
        {"no goods items: empty description", "", "", ""},
        {"declared and previous", R"(<Towar Procedura="40" ProceduraPoprzednia="00"/>)", "", "4000"},
        {"requested replaces declared", R"(<Towar Procedura="40" ProceduraWnioskowana="51"/>)", "", "51"},
        {"only previous", R"(<Towar ProceduraPoprzednia="71"/>)", "", "71"},
        {"item 2 does not count", R"(<Towar/><Towar Procedura="40"/>)", "", ""},
    };
    // One archive serves all cases, which works because each has its own number, G/1, G/2 and so
    // on; a repeated number would update the earlier document.
    ImportFixture f;
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The counter is raised here and used again for the file name below, so the own number and
        // the file carry the same n.
        const QByteArray xml = QByteArray("<?xml version=\"1.0\" encoding=\"UTF-8\"?><SAD><Zgloszenie NrWlasny=\"G/") +
                               QByteArray::number(++n) + "\">" + c.items + "</Zgloszenie></SAD>";
        const XmlFileOutcome outcome = ImportXmlFile(*f.archive.store, f.write(QStringLiteral("g%1.xml").arg(n), xml));
        ASSERT_TRUE(outcome.imported());
        DA_Item d;
        ASSERT_TRUE(f.archive.store->LoadById(outcome.documentId, d));
        EXPECT_EQ(d.goods, c.goods);
        EXPECT_EQ(d.procedure, c.procedure);
    }
}

// Clearance and operation from the declaration's codes.
TEST(CustomsXmlImport, ClearanceRules)
{
    // A complete message with the clearance and operation it should lead to.
    struct Case
    {
        const char* xml;
        const char* clearance;
        const char* operation;
    };
    // T2L or T2SM in P1c gives INNE and outweighs the kind: K1 has Typ "I" and still is no IMPORT.
    // K3 has T1 there, so its Typ "K" decides for IMPORT, while "A" gives nothing. For IE515 only
    // the "E" case is EKSPORT. For transit, the unknown type "TX" leaves the clearance empty but
    // is still stored as the operation, so the two fields are derived separately.
    const Case cases[] = {
        {R"(<SAD><Zgloszenie NrWlasny="K1" P1c="T2L"><Rodzaj Typ="I"/></Zgloszenie></SAD>)", "INNE", ""},
        {R"(<SAD><Zgloszenie NrWlasny="K2" P1c="T2SM"/></SAD>)", "INNE", ""},
        {R"(<SAD><Zgloszenie NrWlasny="K3" P1a="IM" P1c="T1"><Rodzaj Typ="K"/></Zgloszenie></SAD>)", "IMPORT", "IM"},
        {R"(<SAD><Zgloszenie NrWlasny="K4" P1a="EX"><Rodzaj Typ="A"/></Zgloszenie></SAD>)", "", "EX"},
        {R"(<IE515 NrWlasny="K5"><Zgloszenie P1b="E"><MiejsceData/></Zgloszenie></IE515>)", "EKSPORT", ""},
        {R"(<IE515 NrWlasny="K6"><Zgloszenie P1b="Z"><MiejsceData/></Zgloszenie></IE515>)", "", ""},
        {R"(<IE015><Naglowek NrWlasny="K7"/><Zgloszenie TypDeklaracji="TIR"><MiejsceData/></Zgloszenie></IE015>)",
         "TRANZYT", "TIR"},
        {R"(<IE015><Naglowek NrWlasny="K8"/><Zgloszenie TypDeklaracji="T2F"><MiejsceData/></Zgloszenie></IE015>)",
         "TRANZYT", "T2F"},
        {R"(<IE015><Naglowek NrWlasny="K9"/><Zgloszenie TypDeklaracji="TX"><MiejsceData/></Zgloszenie></IE015>)", "",
         "TX"},
    };
    ImportFixture f;
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.xml);
        const XmlFileOutcome outcome =
            ImportXmlFile(*f.archive.store, f.write(QStringLiteral("k%1.xml").arg(++n), QByteArray(c.xml)));
        ASSERT_TRUE(outcome.imported()) << outcome.messages.join('\n').toStdString();
        DA_Item d;
        ASSERT_TRUE(f.archive.store->LoadById(outcome.documentId, d));
        EXPECT_EQ(d.clearance, c.clearance);
        EXPECT_EQ(d.operation, c.operation);
    }
}

// An own number that is empty matches nothing: a document typed in without one is
// never overwritten by a message.
TEST(CustomsXmlImport, EmptyOwnNumberNeverMergesIntoAnotherDocument)
{
    ImportFixture f;
    DA_Item manual = f.archive.addCustoms("", "", "IMPORT");
    QSqlQuery q = f.archive.dm.newQuery();
    // In SQL a comparison with '' matches an empty string but not a null, so both columns are set
    // to '' to make sure a careless lookup would really hit this row.
    ASSERT_TRUE(q.exec("update ZV_ITEMS set NumerWlasny='', NumerDokumentu=''"));

    const XmlFileOutcome release = ImportXmlFile(
        *f.archive.store, f.write("pusty.xml", R"(<PZC><ZwolnienieDoProcedury NrWlasny="" NrCelina="OGL/1"/></PZC>)"));
    ASSERT_TRUE(release.imported());
    // With no number to match, the release becomes a document of its own.
    EXPECT_TRUE(release.inserted);
    EXPECT_NE(release.documentId, manual.id());
    // IE045 with an empty MRN finds nothing either.
    const XmlFileOutcome closure = ImportXmlFile(
        *f.archive.store, f.write("ie045.xml", R"(<IE045><Naglowek MRN=""/><ZamkniecieTranzytu DataZamkniecia="2015-01-01"/></IE045>)"));
    // A closure differs from a release: it can only complete an existing document, so finding none
    // is a read failure and creates nothing.
    EXPECT_EQ(closure.status, XmlFileOutcome::ReadFailed);

    DA_Item back;
    ASSERT_TRUE(f.archive.store->LoadById(manual.id(), back));
    // The release brought a number and the closure a date; either one here would mean that the
    // typed-in document was matched after all.
    EXPECT_EQ(back.documentNumber, "");
    EXPECT_EQ(back.completionDate, "");
    EXPECT_EQ(back.clearance, "IMPORT");
    // The typed-in document and the one made by the release; the closure added none.
    EXPECT_EQ(f.count(), 2);
}

// The archive does hold a document, with the own number used by the transit declaration, but its
// MRN ends in 9999 while the closure asks for 4321. The MRN alone decides, so nothing may be
// changed.
TEST(CustomsXmlImport, TransitClosureForUnknownMrnIsRejected)
{
    ImportFixture f;
    f.archive.addCustoms("TR/2015/0007", "15PL301000T0009999");
    const QString path = f.stage("ie045_zamkniecie.xml");
    const XmlFileOutcome outcome = ImportXmlFile(*f.archive.store, path);
    EXPECT_EQ(outcome.status, XmlFileOutcome::ReadFailed);
    // Two messages in this order: first the reason with the MRN, then the general read failure.
    // Both are shown to the user and returned in the outcome.
    const QStringList expected = {
        "Brak w bazie danych dokumentu o numerze MRN: 15PL301000T0004321\n\nPlik: " + path, kReadFailed + path};
    EXPECT_EQ(f.dialogs.messages, expected);
    EXPECT_EQ(outcome.messages, expected);
    // A rejected file stays in place, so it can be imported again once its declaration is in the
    // archive.
    EXPECT_TRUE(QFileInfo::exists(path));
    EXPECT_FALSE(QFileInfo::exists(f.loaded("ie045_zamkniecie.xml")));
    EXPECT_EQ(f.count(), 1);
    EXPECT_EQ(f.byOwnNumber("TR/2015/0007").completionDate, "");
}

// Files that are no message we know are skipped with the read-failure message; the
// batch goes on with the next file.
TEST(CustomsXmlImport, UnknownMessagesAreSkipped)
{
    // Each case misses recognition by one detail: a foreign root element, a SAD without
    // Zgloszenie, a root in lower case, a prefixed root, a prefixed child, and an IE529 holding
    // Zgloszenie where a release has Zwolnienie. Names are therefore matched exactly, with case
    // and prefix.
    const char* unknown[] = {
        R"(<?xml version="1.0"?><Faktura NrWlasny="X"/>)",
        R"(<?xml version="1.0"?><SAD><Naglowek NrWlasny="X"/></SAD>)",
        R"(<?xml version="1.0"?><sad><Zgloszenie NrWlasny="X"/></sad>)",
        R"(<?xml version="1.0"?><ie015:IE015 xmlns:ie015="urn:x"><Naglowek NrWlasny="X"/><Zgloszenie/></ie015:IE015>)",
        R"(<?xml version="1.0"?><SAD xmlns:ns="urn:x"><ns:Zgloszenie NrWlasny="X"/></SAD>)",
        R"(<?xml version="1.0"?><IE529><Zgloszenie NrWlasny="X" MRN="Y"/></IE529>)",
    };
    for (const char* xml : unknown) {
        SCOPED_TRACE(xml);
        ImportFixture f;
        const QString bad = f.write("obcy.xml", xml);
        const QString good = f.stage("clne_przyjecie.xml");
        const CustomsImportResult result = importCustomsXmlFiles(*f.archive.store, {bad, good});
        // An unknown message counts as a failed file, not as a reason to stop, so both files have
        // a result.
        EXPECT_FALSE(result.stopped);
        ASSERT_EQ(result.files.size(), 2);
        EXPECT_EQ(result.files[0].status, XmlFileOutcome::ReadFailed);
        EXPECT_EQ(f.dialogs.messages, QStringList{kReadFailed + bad});
        EXPECT_TRUE(QFileInfo::exists(bad));
        EXPECT_TRUE(result.files[1].imported());
        EXPECT_EQ(result.lastImportedId, result.files[1].documentId);
        EXPECT_EQ(f.count(), 1);
        // One of the two files failed, which is enough to make this false.
        EXPECT_FALSE(result.allImported(2));
    }
}

// A broken file in the middle of a batch stops it there: the file before stays imported
// and moved, nothing of the broken one is saved, the file after is not touched.
TEST(CustomsXmlImport, BrokenFileStopsTheBatch)
{
    // The broken content and the parts of the message shown for it.
    struct Case
    {
        const char* name;
        QByteArray xml;   // empty: the damaged fixture
        // Text the message must contain: the general sentence for a file that is not XML, or the
        // missing element or attribute, with attributes in square brackets.
        const char* named;
        const char* where = nullptr;   // the place and the Polish reason, for a file that is no XML
    };
    // The empty file holds one space, as an empty array would select the damaged fixture. Columns
    // are counted to the end of the offending tag: with crossed tags, "<SAD>" takes 5 characters,
    // the Zgloszenie tag 25 and "</SAD>" 6, which gives 36. Several later cases reuse the own
    // number of the file before them and carry "ZMIANA" or the MRN "M", values that would show up
    // in that document if a half-read record were saved.
    const Case cases[] = {
        {"not well-formed", {}, "Plik nie jest poprawnym dokumentem XML",
         "Wiersz 5, kolumna 3: nieoczekiwany znak: budowa znacznika jest uszkodzona"},
        {"empty file", " ", "Plik nie jest poprawnym dokumentem XML",
         "Wiersz 1, kolumna 0: plik urywa się przed końcem dokumentu (jest niepełny lub pusty)"},
        {"tags crossed", "<SAD><Zgloszenie NrWlasny=\"X\"></SAD></Zgloszenie>", "Plik nie jest poprawnym dokumentem XML",
         "Wiersz 1, kolumna 36: znacznik zamykający nie pasuje do otwierającego"},
        // Same own number as the file imported just before: that document must not change.
        {"sender without name", R"(<SAD><Zgloszenie NrWlasny="ZW/2015/0502" P1a="ZMIANA"><Nadawca/></Zgloszenie></SAD>)",
         "Nadawca[Nazwa]"},
        {"own number missing", R"(<SAD><Zgloszenie P1a="IM"/></SAD>)", "Zgloszenie[NrWlasny]"},
        {"header missing", R"(<IE015><Zgloszenie TypDeklaracji="T1"><MiejsceData/></Zgloszenie></IE015>)",
         "IE015/Naglowek"},
        {"place and date missing", R"(<IE515 NrWlasny="ZW/2015/0502"><Zgloszenie P1a="ZMIANA"/></IE515>)",
         "Zgloszenie/MiejsceData"},
        {"term missing", R"(<IE529><Zwolnienie NrWlasny="ZW/2015/0502" MRN="M"><WynikKontroli/></Zwolnienie></IE529>)",
         "WynikKontroli[Termin]"},
        {"customs office number missing", R"(<PZC><ZwolnienieDoProcedury NrWlasny="ZW/2015/0502"/></PZC>)",
         "ZwolnienieDoProcedury[NrCelina]"},
        {"MRN missing", R"(<IE045><Naglowek/></IE045>)", "Naglowek[MRN]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ImportFixture f;
        const QString before = f.stage("sad_t2l.xml");
        const QString broken = c.xml.isEmpty() ? f.stage("uszkodzony.xml") : f.write("uszkodzony.xml", c.xml);
        const QString after = f.stage("clne_przyjecie.xml");
        const CustomsImportResult result = importCustomsXmlFiles(*f.archive.store, {before, broken, after});

        EXPECT_TRUE(result.stopped);
        // Two results for three files: the batch ends at the broken one, and the last file gets no
        // entry.
        ASSERT_EQ(result.files.size(), 2);
        EXPECT_TRUE(result.files[0].imported());
        EXPECT_EQ(result.files[1].status, XmlFileOutcome::Stopped);
        // The stopped file must not take over the last imported id, which stays with the file
        // before it.
        EXPECT_EQ(result.lastImportedId, result.files[0].documentId);
        ASSERT_EQ(f.dialogs.messages.size(), 1);
        EXPECT_TRUE(f.dialogs.messages[0].contains(broken)) << f.dialogs.messages[0].toStdString();
        EXPECT_TRUE(f.dialogs.messages[0].contains(c.named)) << f.dialogs.messages[0].toStdString();
        // Only files that are not XML have a position to report. Words of the XML parser's English
        // errors must not appear, since the message is meant to be in Polish throughout.
        if (c.where) {
            EXPECT_TRUE(f.dialogs.messages[0].contains(QString::fromUtf8(c.where))) << f.dialogs.messages[0].toStdString();
            for (const char* english : {"Premature", "mismatch", "Expected", "Unexpected", "document."})
                EXPECT_FALSE(f.dialogs.messages[0].contains(english)) << f.dialogs.messages[0].toStdString();
        }
        // How the batch stands: one file in, one never read.
        EXPECT_TRUE(f.dialogs.messages[0].endsWith(QStringLiteral(
            "Wczytywanie plików zostało przerwane.\nPliki zaimportowane przed tym plikiem: 1.\nPliki pominięte po nim: 1.")))
            << f.dialogs.messages[0].toStdString();

        EXPECT_TRUE(QFileInfo::exists(f.loaded("sad_t2l.xml")));
        // The broken file and the one after it stay in the input folder, ready for another try.
        EXPECT_TRUE(QFileInfo::exists(broken));
        EXPECT_TRUE(QFileInfo::exists(after));
        EXPECT_EQ(f.count(), 1);
        // The first document still has its own operation and no document number, so neither
        // "ZMIANA" nor "M" got into it.
        EXPECT_EQ(f.byOwnNumber("ZW/2015/0502").operation, "IM");
        EXPECT_EQ(f.byOwnNumber("ZW/2015/0502").documentNumber, "");
    }
}

// The file goes into LOADED_FILES beside it, never over a file already there.
TEST(CustomsXmlImport, MoveNeverOverwrites)
{
    ImportFixture f;
    const QString path = f.stage("clne_przyjecie.xml");
    // Puts a different file under the same name at the destination before the import runs.
    ASSERT_TRUE(QDir(f.in.path()).mkpath("LOADED_FILES"));
    ASSERT_TRUE(testsupport::writeAll(f.loaded("clne_przyjecie.xml"), "wcześniejszy plik"));

    const XmlFileOutcome outcome = ImportXmlFile(*f.archive.store, path);
    EXPECT_TRUE(outcome.imported());
    // A failed move does not undo the import: the document is saved, no message appears, and the
    // empty movedTo is the only sign that the file stayed behind.
    EXPECT_TRUE(outcome.movedTo.isEmpty());
    EXPECT_TRUE(f.dialogs.messages.isEmpty());
    EXPECT_EQ(f.count(), 1);
    EXPECT_TRUE(QFileInfo::exists(path));
    // Both files are compared by content, since an overwrite or a swap would leave both names in
    // place.
    EXPECT_EQ(testsupport::readAll(f.loaded("clne_przyjecie.xml")), "wcześniejszy plik");
    EXPECT_EQ(testsupport::readAll(path), testsupport::readAll(testsupport::dataFile("xml/clne_przyjecie.xml")));
}

// The document is saved before its file is moved, so a refused save must leave the file in place,
// and no half-finished transaction may block the next attempt.
TEST(CustomsXmlImport, SaveFailureKeepsTheFileAndTheConnectionUsable)
{
    ImportFixture f;
    QSqlQuery q = f.archive.dm.newQuery();
    // The trigger raises an error on each insert, which makes the database itself refuse the row
    // without damaging the archive.
    ASSERT_TRUE(q.exec("create trigger refuse before insert on ZV_ITEMS begin select raise(abort, 'dysk pełny'); end"));
    const QString path = f.stage("sad_t2l.xml");
    const XmlFileOutcome outcome = ImportXmlFile(*f.archive.store, path);
    EXPECT_EQ(outcome.status, XmlFileOutcome::SaveFailed);
    EXPECT_EQ(f.dialogs.messages, QStringList{"Wystąpił błąd podczas zapisu do bazy danych z pliku: " + path});
    EXPECT_TRUE(QFileInfo::exists(path));
    EXPECT_EQ(f.count(), 0);

    // With the trigger gone, the same path imports on the same connection, which shows that the
    // failed attempt was rolled back.
    ASSERT_TRUE(q.exec("drop trigger refuse"));
    EXPECT_TRUE(ImportXmlFile(*f.archive.store, path).imported());
    EXPECT_EQ(f.count(), 1);
}

// Files dropped while a general group is shown are left alone.
TEST(CustomsXmlImport, GeneralGroupImportsNothing)
{
    ImportFixture f;
    f.archive.state.setCurrentGroup(2);
    const QString path = f.stage("sad_t2l.xml");
    const CustomsImportResult result = importCustomsXmlFiles(*f.archive.store, {path});
    // The batch refuses as a whole, with a flag and no results per file, while a single import
    // reports the same refusal as its status.
    EXPECT_TRUE(result.wrongGroup);
    EXPECT_TRUE(result.files.isEmpty());
    EXPECT_EQ(ImportXmlFile(*f.archive.store, path).status, XmlFileOutcome::WrongGroup);
    EXPECT_EQ(f.count(), 0);
    EXPECT_EQ(f.count("DK_ITEMS"), 0);
    EXPECT_TRUE(QFileInfo::exists(path));
    // The refusal is silent: no dialog is shown, and telling the user is left to whoever reads the
    // result.
    EXPECT_TRUE(f.dialogs.messages.isEmpty());
}

// Reading alone fills the record and writes nothing; a value broken over lines cannot
// shift the stored attachment text.
TEST(CustomsXmlReader, ReadsWithoutWriting)
{
    ImportFixture f;
    // The line breaks are written as character references, because an XML parser turns plain line
    // breaks inside an attribute into spaces before the reader sees them.
    const QString path = f.write(
        "ds.xml", "<DS><DeklaracjaSkrocona NrWlasny=\"DS/1\"><DokumentPoprzedni Kod=\"N705\" Nr=\"A&#10;B\" "
                  "Uwagi=\"pierwsza&#13;&#10;druga\"/></DeklaracjaSkrocona></DS>");
    DA_Item record;
    const CustomsReadResult read = ReadCustomsXml(*f.archive.store, record, path);
    ASSERT_TRUE(read.ok());
    EXPECT_EQ(read.kind, "DS");
    EXPECT_FALSE(read.existing);
    EXPECT_EQ(f.count(), 0);
    EXPECT_TRUE(QFileInfo::exists(path));
    // Each break becomes one space, with carriage return and line feed counted together. The
    // second entry, DSK with no number, is added for the declaration itself, as it has none in the
    // message.
    EXPECT_EQ(attachmentsOf(record), "N705|A B|pierwsza druga;DSK||");

    P_DocFiles again;
    again.AttachmentsFromText(record.attachments().AttachmentsToText());
    // A break left in a value would split its entry when the stored text is read back, so the
    // count must still be two.
    EXPECT_EQ(again.size(), 2);
}

// In a batch a refused save undoes only its own file; the files around it are saved
// and moved.
TEST(CustomsXmlImport, RefusedSaveInBatchUndoesOnlyThatFile)
{
    ImportFixture f;
    QSqlQuery q = f.archive.dm.newQuery();
    // The condition picks out the own number of the second file only, so inserts before and after
    // it go through.
    ASSERT_TRUE(q.exec("create trigger refuse before insert on ZV_ITEMS when new.NumerWlasny='ZW/2015/0611' "
                       "begin select raise(abort, 'odmowa'); end"));
    const QStringList paths = {f.stage("sad_t2l.xml"), f.stage("clne_przyjecie.xml"), f.stage("ds_deklaracja.xml")};
    const CustomsImportResult result = importCustomsXmlFiles(*f.archive.store, paths);
    ASSERT_EQ(result.files.size(), 3);
    EXPECT_TRUE(result.files[0].imported());
    EXPECT_EQ(result.files[1].status, XmlFileOutcome::SaveFailed);
    EXPECT_TRUE(result.files[2].imported());
    EXPECT_EQ(result.importedCount, 2);
    // The last id comes from the third file, so a failure in the middle neither clears it nor
    // holds it back.
    EXPECT_EQ(result.lastImportedId, result.files[2].documentId);
    EXPECT_EQ(f.dialogs.messages, QStringList{"Wystąpił błąd podczas zapisu do bazy danych z pliku: " + paths[1]});
    EXPECT_EQ(f.count(), 2);
    EXPECT_EQ(f.byOwnNumber("DS/2015/0033").receiver, "Agromet Kielce S.A.");
    EXPECT_TRUE(QFileInfo::exists(f.loaded("sad_t2l.xml")));
    // Only the refused file is left in the input folder; its neighbours are in LOADED_FILES.
    EXPECT_TRUE(QFileInfo::exists(paths[1]));
    EXPECT_TRUE(QFileInfo::exists(f.loaded("ds_deklaracja.xml")));
}

// When the rows cannot be committed (another connection keeps reading the archive),
// no file is moved and each is reported: nothing sits in LOADED_FILES without its row.
// Waits for the archive's busy timeout.
TEST(CustomsXmlImport, UncommittedFilesStayInPlace)
{
    ImportFixture f;
    const QStringList paths = {f.stage("sad_t2l.xml"), f.stage("clne_przyjecie.xml")};
    {
        // A second connection under its own name, as the lock has to be held by someone other than
        // the importer. The inner block ends the life of this handle and its query before the
        // connection is removed.
        QSqlDatabase reader = QSqlDatabase::addDatabase("QSQLITE", "reader");
        reader.setDatabaseName(f.archive.path);
        ASSERT_TRUE(reader.open());
        QSqlQuery hold(reader);
        ASSERT_TRUE(hold.exec("begin"));
        // SQLite's plain "begin" takes no lock yet; the read lock comes with the first read, so a
        // row is fetched and the transaction left open.
        ASSERT_TRUE(hold.exec("select count(*) from ZV_ITEMS"));
        ASSERT_TRUE(hold.next());

        const CustomsImportResult result = importCustomsXmlFiles(*f.archive.store, paths);
        // The rows could be inserted but not committed, so results that looked like successes
        // until then must be turned into failures, with the last imported id cleared as well.
        EXPECT_EQ(result.importedCount, 0);
        EXPECT_TRUE(result.lastImportedId.isEmpty());
        ASSERT_EQ(result.files.size(), 2);
        for (int i = 0; i < 2; ++i) {
            EXPECT_EQ(result.files[i].status, XmlFileOutcome::SaveFailed);
            EXPECT_TRUE(QFileInfo::exists(paths[i]));
        }
        // One message for each file, although a single commit failed for both.
        EXPECT_EQ(f.dialogs.messages.size(), 2);
        // Ends the read transaction and frees the statement, so the archive can be written again.
        hold.exec("rollback");
        hold.finish();
        reader.close();
    }
    // Qt warns that a connection is still in use if a handle or query on it remains, so this has
    // to come after the block.
    QSqlDatabase::removeDatabase("reader");
    EXPECT_EQ(f.count(), 0);
    // The connection is usable again afterwards.
    EXPECT_EQ(importCustomsXmlFiles(*f.archive.store, paths).importedCount, 2);
    EXPECT_EQ(f.count(), 2);
}
