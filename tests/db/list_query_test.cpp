/*
 * Checks which documents the store lists for a group, a filter and a search text, and in what
 * order. Most tests save a few documents, then call the `query` helper, which replaces the store's
 * filter, reloads the list and returns the names sorted. The larger tests compare two routes to
 * the same result: search with the index against search without it, and loaded documents against
 * those saved. The current group in the archive's state decides both where a save goes and which
 * kind of document is listed, so tests set it first.
 */
#include "db/SearchWords.h"
#include "TestArchive.h"

#include <QRandomGenerator>
#include <QSet>
#include <gtest/gtest.h>

using testsupport::TestArchive;

// Every case runs on an archive file and on a server archive.
class ListQuery : public testsupport::BothBackends
{
};
// GoogleTest runs a TEST_P body only for instantiated parameters, so without this line none of the
// ListQuery cases below that use GetParam() would run.
INSTANTIATE_FOR_BOTH_BACKENDS(ListQuery);

namespace {

// No group is set here, because a save takes it from the state's current group.
DA_Item general(const QString& name, const QString& binder = {}, const QString& folder = {})
{
    DA_Item d;
    d.name = name;
    d.binder = binder;
    d.folder = folder;
    return d;
}

// Customs documents in these tests have no name, so their own number stands in and one helper
// serves both kinds. Rows are read through `displayed`, in the order the list shows them.
QStringList listedNames(DA_Baza& store)
{
    QStringList names;
    for (int r = 0; r < store.items.size(); ++r) {
        const DA_Item& d = store.items.displayed(r);
        names << (d.name.isEmpty() ? d.ownNumber : d.name);
    }
    return names;
}

// The whole filter is replaced, so nothing of the previous case carries over. Sorting makes the
// expected lists independent of save order, which means order itself must be tested without this
// helper. The call also reloads `store.items`, so references into the old records must not be used
// afterwards.
QStringList query(DA_Baza& store, int kind, const QString& value, const QString& binder = {}, const QString& search = {})
{
    store.items.filter = DA_Filtr{FilterKind(kind), value, binder, search};
    store.RunListQuery();
    QStringList names = listedNames(store);
    names.sort();
    return names;
}

} // namespace

TEST(SearchWords, Splitting)
{
    // A quoted phrase stays one word, and a doubled quote inside it gives one quote sign: "say
    // ""hi""" becomes say "hi". A phrase left open runs to the end of the text, and an empty
    // phrase gives no word at all.
    struct Case { QString text; QStringList words; } cases[] = {
        {"kowal 2015", {"kowal", "2015"}},
        {"  a\t\tb\r\nc  ", {"a", "b", "c"}},
        {"\"umowa najmu\" lokal", {"umowa najmu", "lokal"}},
        {"\"say \"\"hi\"\"\"", {"say \"hi\""}},
        {"\"open phrase", {"open phrase"}},
        {"", {}},
        {"\"\"", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(splitSearchWords(c.text), c.words) << c.text.toStdString();
}

TEST_P(ListQuery, GroupAndNewestFirst)
{
    TestArchive a(GetParam());
    a.state.setCurrentGroup(1);
    for (const char* n : {"pierwszy", "drugi", "trzeci"}) {
        DA_Item d = general(n);
        a.store->Save(d);
    }
    a.addGeneral(2, "inna grupa");
    a.store->RunListQuery();
    // Stops the test on a wrong count, since first() and last() must not be called on an empty
    // list.
    ASSERT_EQ(a.store->items.records.size(), 3);
    EXPECT_EQ(a.store->items.records.first().name, "trzeci");
    EXPECT_EQ(a.store->items.records.last().name, "pierwszy");
}

TEST_P(ListQuery, BinderAndFolderFilters)
{
    TestArchive a(GetParam());
    a.state.setCurrentGroup(1);
    for (DA_Item d : {general("a1", "Auto", "OC"), general("a2", "Auto", ""), general("a3", "Auto", "AC"),
                      general("m1", "Media", "OC"), general("x")}) {
        a.store->Save(d);
    }
    // With kind 1000, "*" means any folder that is not empty, so a2 is missing, while an empty
    // value picks just the documents without a folder. Other values must equal the folder, and the
    // binder is compared with letter case, so "auto" finds nothing.
    struct Case { int kind; QString value, binder; QStringList names; } cases[] = {
        {1, "", "", {"a1", "a2", "a3", "m1", "x"}},
        {1000, "*", "Auto", {"a1", "a3"}},
        {1000, "", "Auto", {"a2"}},
        {1000, "OC", "Auto", {"a1"}},
        {1000, "OC", "auto", {}},
        {5, "", "", {"a1", "a2", "a3", "m1", "x"}},   // a customs kind restricts nothing here
    };
    for (const auto& c : cases)
        EXPECT_EQ(query(*a.store, c.kind, c.value, c.binder), c.names) << c.kind << " " << c.value.toStdString();
}

TEST_P(ListQuery, CustomsFiltersAndDistinctLists)
{
    TestArchive a(GetParam());
    a.state.setCurrentGroup(6);
    struct Row { const char* own; const char* clearance; const char* operation; const char* procedure; };
    // W1 and W2 differ in the letter case of the operation, and each of the three filtered columns
    // is empty in one row.
    for (const Row& r : {Row{"W1", "IMPORT", "Odprawa", "4000"}, Row{"W2", "", "odprawa", "4000"},
                         Row{"W3", "EKSPORT", "", "1000"}, Row{"W4", "EKSPORT", "Zamknięcie", ""}}) {
        DA_Item d;
        d.ownNumber = r.own;
        d.clearance = r.clearance;
        d.operation = r.operation;
        d.procedure = r.procedure;
        a.store->Save(d);
    }
    // Kinds 5, 3 and 4 filter by clearance, operation and procedure. Here "*" restricts nothing,
    // so W2 with its empty clearance is listed too, unlike the folder filter, where "*" leaves out
    // empty values.
    struct Case { int kind; QString value; QStringList owns; } cases[] = {
        {5, "*", {"W1", "W2", "W3", "W4"}},
        {5, "", {"W2"}},
        {5, "EKSPORT", {"W3", "W4"}},
        {3, "", {"W3"}},
        {4, "4000", {"W1", "W2"}},
        {1000, "x", {"W1", "W2", "W3", "W4"}},   // a binder filter restricts nothing in a customs group
    };
    for (const auto& c : cases)
        EXPECT_EQ(query(*a.store, c.kind, c.value), c.owns) << c.kind << " " << c.value.toStdString();
    // The list holds each procedure once and leaves out the empty one of W4.
    EXPECT_EQ(a.store->items.procedures, QStringList({"1000", "4000"}));
    EXPECT_EQ(a.store->items.operations.size(), 2) << "the two spellings of Odprawa count once";
}

TEST_P(ListQuery, SearchWordsAllMustMatchAnyListedColumn)
{
    TestArchive a(GetParam());
    a.state.setCurrentGroup(1);
    DA_Item d1 = general("Faktura Kowalski");
    d1.issueDate = "2015-03-01";
    DA_Item d2 = general("Umowa najmu lokalu");
    d2.issuer = "KOWALSKI sp. z o.o.";
    DA_Item d3 = general("Umowa lokalu najmu");
    d3.notes = "podpisana 2015";
    DA_Item d4 = general("Ubezpieczenie");
    d4.value = "2015";                      // the value column is not searched
    DA_Item d5 = general("Rachunek ŁÓDŹ");
    d5.placeOfIssue = "Żółkiewka";
    for (DA_Item* d : {&d1, &d2, &d3, &d4, &d5})
        a.store->Save(*d);
    // Words may match in different columns of one document: "kowal 2015" finds d1 by name and
    // issue date, while d2 has no 2015 and d3 no "kowal". Quotes require the words side by side in
    // that order, so d3 drops out of "umowa najmu" as a phrase. An underscore stands for one
    // character, so "u_owa" finds "Umowa".
    struct Case { QString search; QStringList names; } cases[] = {
        {"kowal 2015", {"Faktura Kowalski"}},
        {"kowal", {"Faktura Kowalski", "Umowa najmu lokalu"}},
        {"\"umowa najmu\"", {"Umowa najmu lokalu"}},
        {"umowa najmu", {"Umowa lokalu najmu", "Umowa najmu lokalu"}},
        {"łódź", {"Rachunek ŁÓDŹ"}},
        {"ŻÓŁ", {"Rachunek ŁÓDŹ"}},
        {"2015", {"Faktura Kowalski", "Umowa lokalu najmu"}},
        {"um%nj", {}},
        {"u_owa", {"Umowa lokalu najmu", "Umowa najmu lokalu"}},
        {"zz", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(query(*a.store, 1, "", "", c.search), c.names) << c.search.toStdString();
}

TEST_P(ListQuery, CustomsDatesAreSearchedAsIsoText)
{
    TestArchive a(GetParam());
    a.state.setCurrentGroup(6);
    DA_Item march;
    march.ownNumber = "W1";
    march.declarationDate = "2015-03-14";
    DA_Item april;
    april.ownNumber = "W2";
    april.completionDate = "2015-04-02";
    a.store->Save(march);
    a.store->Save(april);
    EXPECT_EQ(query(*a.store, 1, "", "", "2015-03"), QStringList({"W1"}));
    // Part of a date is enough, and the two documents match through different date columns, one
    // declared and one completed.
    EXPECT_EQ(query(*a.store, 1, "", "", "2015-0"), QStringList({"W1", "W2"}));
}

// The full-text index must give exactly what a plain scan gives.
TEST_P(ListQuery, IndexedSearchEqualsPlainScan)
{
    TestArchive a(GetParam());
    a.state.setCurrentGroup(1);
    const QStringList vocabulary = {"Łódź", "łódź", "ŁÓDŹ", "Kowalski", "kowalska", "umowa", "najmu", "faktura", "VAT",
                                    "2015-03-01", "31-12-2014", "Żółć", "gęślą", "jaźń", "O'Brien", "\"cytat\"", "a_b",
                                    "100%", "Straße", "ĄĘ", "x", "ab", "abc", "lokal-1", "12/2015"};
    // The fixed seed gives the same 300 documents on every run, so a failure can be repeated.
    QRandomGenerator rng(7);
    auto pick = [&] {
        QStringList words;
        // The start value is 0 to 3 and the loop counts down to 0, so a text has one to four
        // words.
        for (int i = int(rng.bounded(4)); i >= 0; --i)
            words << vocabulary.at(rng.bounded(vocabulary.size()));
        // Half of the texts are joined without spaces, which puts the searched pieces in the
        // middle of longer words.
        return words.join(rng.bounded(2) ? " " : "");
    };
    for (int i = 0; i < 300; ++i) {
        DA_Item d;
        d.name = pick();
        d.number = pick();
        d.binder = pick();
        d.issuer = pick();
        d.notes = pick() + "\r\n" + pick();
        // The value column is not searched, so a word that lands only here must not make one route
        // list a document the other leaves out.
        d.value = pick();
        d.issueDate = pick();
        a.store->Save(d);
    }
    const QStringList searches = {"łódź", "ŁÓDŹ kowal", "\"umowa najmu\"", "owa", "ab", "a_b", "100%", "o'brien",
                                  "żółć gęślą", "2015", "-1", "12/2015", "straße", "ąę", "\"\"\"cytat\"\"\"", "vat 31",
                                  "xyz", "jaźń łódź kowalski"};
    // Without an index both passes below would be the same scan, and their equality would prove
    // nothing.
    ASSERT_TRUE(a.dm.hasSearchIndex());
    for (const QString& s : searches) {
        a.dm.setSearchIndexEnabled(true);
        const QStringList indexed = query(*a.store, 1, "", "", s);
        a.dm.setSearchIndexEnabled(false);
        const QStringList scanned = query(*a.store, 1, "", "", s);
        EXPECT_EQ(indexed, scanned) << s.toStdString();
    }
    a.dm.setSearchIndexEnabled(true);
    // Updates and deletes keep the index in step.
    a.store->RunListQuery();
    // The filter still holds the last search of the loop, so this is the newest document matching
    // it. It is a copy because query() reloads the list, and its identifier is needed for the
    // delete.
    DA_Item first = a.store->items.records.first();
    first.name = "zupełnie nowa nazwa";
    a.store->Save(first);
    EXPECT_EQ(query(*a.store, 1, "", "", "zupełnie"), QStringList({"zupełnie nowa nazwa"}));
    a.store->Delete(first.id());
    EXPECT_TRUE(query(*a.store, 1, "", "", "zupełnie").isEmpty());
}

// A loaded list shares equal short texts among documents and keeps attachment lists
// unread until used: every field must still read as the document saved, past the
// point where columns of mostly different texts stop being shared.
TEST(ListQuery, LoadedDocumentsReadAsSaved)
{
    TestArchive a;
    a.state.setCurrentGroup(1);
    // The first and last entries differ only in letter case, so sharing has to compare texts
    // exactly.
    const QStringList binders = {"Segregator 1", "Łódź", "", "Żółć gęślą", "segregator 1"};
    QList<DA_Item> saved;
    // One transaction spares SQLite a separate commit for each of the 700 saves.
    a.dm.beginTransaction();
    for (int i = 0; i < 700; ++i) {
        DA_Item d;
        d.name = QStringLiteral("Faktura %1").arg(i % 7);
        // This text differs in every document while the name has only seven values, which covers
        // both columns that stop being shared and columns that go on.
        d.number = QStringLiteral("%1/2015").arg(i);
        d.value = i % 3 ? QStringLiteral("%1,50").arg(i) : QString();
        d.binder = binders.at(i % binders.size());
        d.folder = i % 2 ? QStringLiteral("Teczka") : QString();
        d.issuer = QString(70, QChar(u'ą')) + QString::number(i % 2);   // too long to be shared
        d.placeOfIssue = QStringLiteral("Kraków");
        d.issueDate = QStringLiteral("01-02-%1").arg(2000 + i % 20);
        d.notes = QStringLiteral("uwagi %1\r\ndruga linia").arg(i);
        // Documents get 0, 1 or 2 attachments and only the second has a file: for i = 5 there are
        // two, the second with "{5}.jpg".
        for (int k = 0; k < i % 3; ++k) {
            P_DocFile f(P_Object::NoNewId{});
            f.Code = QStringLiteral("Skan");
            if (k == 1)
                f.Files.append(P_FileItem{QStringLiteral("strona"), QStringLiteral("{%1}.jpg").arg(i)});
            d.attachments().append(f);
        }
        ASSERT_EQ(a.store->Save(d), SaveOutcome::Inserted);
        saved.prepend(d);   // the list is newest first
    }
    a.dm.commit();
    ASSERT_EQ(a.store->RunListQuery(), 1);
    const QList<DA_Item>& loaded = a.store->items.records;
    ASSERT_EQ(loaded.size(), saved.size());
    for (qsizetype i = 0; i < loaded.size(); ++i) {
        const DA_Item& got = loaded.at(i);
        const DA_Item& want = saved.at(i);
        // Asked before attachments() is called on this document, so the count has to be right
        // while the list is still unread.
        EXPECT_EQ(got.attachmentCounts().attachments, want.attachments().size()) << i;
        const QStringList gotFields = {got.id(), got.name, got.number, got.value, got.binder, got.folder, got.issuer,
                                       got.placeOfIssue, got.issueDate, got.notes, got.attachments().AttachmentsToText()};
        const QStringList wantFields = {want.id(), want.name, want.number, want.value, want.binder, want.folder,
                                        want.issuer, want.placeOfIssue, want.issueDate, want.notes,
                                        want.attachments().AttachmentsToText()};
        ASSERT_EQ(gotFields, wantFields) << i;
    }
    // A shared text changed in one document stays as it was in the others.
    DA_Item& first = a.store->items.records.first();
    const QString place = a.store->items.records.last().placeOfIssue;
    // QString copies its data on write, so the append must give this document a text of its own.
    first.placeOfIssue.append(QStringLiteral(" Podgórze"));
    EXPECT_EQ(a.store->items.records.last().placeOfIssue, place);
}
