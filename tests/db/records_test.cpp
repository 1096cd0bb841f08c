/*
 * Checks single documents on their way into the archive and back: saving, loading by identifier,
 * lookup by number, moving and deleting, and the lists drawn from saved documents. The
 * parameterized tests set the current group, act through the store and then often read the raw
 * column with `columnOf`, so a wrong write cannot hide behind a matching wrong read. The last two
 * tests work on DA_Item alone, for the overdue rule, the displayed name and attachments that stay
 * text until first used.
 */
#include "TestArchive.h"

#include <QSqlQuery>
#include <gtest/gtest.h>

using testsupport::TestArchive;

// Every case runs on an archive file and on a server archive.
class Records : public testsupport::BothBackends
{
};
// Gives GetParam() its values; the TEST_P bodies below do not run without it.
INSTANTIATE_FOR_BOTH_BACKENDS(Records);

namespace {

// The marker text tells a missing row from a row whose column is NULL. Only the identifier is
// bound, as SQL cannot bind column or table names.
QVariant columnOf(TBazaDM& dm, const QString& table, const QString& column, const QString& id)
{
    QSqlQuery q = dm.newQuery();
    dm.Execute(QStringLiteral("select %1 from %2 where ID=?").arg(column, table), true, {id}, &q);
    return q.next() ? q.value(0) : QVariant(QStringLiteral("<no row>"));
}

} // namespace

TEST_P(Records, CustomsRoundTripWithEmptyAndRealDates)
{
    TestArchive a(GetParam());
    a.state.setCurrentGroup(6);
    DA_Item item;
    item.ownNumber = "W/2015/01";
    item.documentNumber = "15PL301000E0000001";
    item.clearance = "EKSPORT";
    // The line break here and the apostrophe in the next field must come back unchanged.
    item.goods = "Meble biurowe\r\nKrzesła";
    item.customsNotes = "Uwagi O'Brien";
    item.deliveryTerm = "2015-12-31";
    item.completionDate = "2015-02-30";   // no such date: stored as NULL
    P_DocFile att;
    att.Code = "Faktura";
    att.Number = "FV/1";
    item.attachments().append(att);
    ASSERT_EQ(a.store->Save(item), SaveOutcome::Inserted);
    // The declaration date was never set and the completion date does not exist in the calendar;
    // both end as NULL and must load as empty text below.
    EXPECT_TRUE(columnOf(a.dm, "ZV_ITEMS", "DataZgl", item.id()).isNull());
    EXPECT_TRUE(columnOf(a.dm, "ZV_ITEMS", "DataZak", item.id()).isNull());
    EXPECT_EQ(columnOf(a.dm, "ZV_ITEMS", "Grupa", item.id()).toInt(), 6);

    DA_Item back;
    ASSERT_TRUE(a.store->LoadById(item.id(), back));
    EXPECT_EQ(back.id(), item.id());
    EXPECT_EQ(back.ownNumber, item.ownNumber);
    EXPECT_EQ(back.goods, item.goods);
    EXPECT_EQ(back.customsNotes, "Uwagi O'Brien");
    EXPECT_EQ(back.deliveryTerm, "2015-12-31");
    EXPECT_EQ(back.declarationDate, "");
    EXPECT_EQ(back.completionDate, "");
    ASSERT_EQ(back.attachments().size(), 1);
    EXPECT_EQ(back.attachments()[0].Number, "FV/1");
}

TEST_P(Records, GeneralUpdateKeepsTextsAndUsesShownGroup)
{
    TestArchive a(GetParam());
    a.state.setCurrentGroup(2);
    DA_Item item;
    item.name = "Umowa";
    // General documents keep their date as typed, so this day-first text must not be turned into
    // the ISO form used by customs dates.
    item.issueDate = "31-12-2015";
    item.value = "1 000,50";
    ASSERT_EQ(a.store->Save(item), SaveOutcome::Inserted);
    item.name = "Umowa najmu";
    item.groupCode = 5;             // the record's own code is not what a save writes
    a.state.setCurrentGroup(3);
    ASSERT_EQ(a.store->Save(item), SaveOutcome::Updated);
    // Three groups compete here: 2 from the insert, 5 in the record and 3 in the state. The row
    // keeps 2, so moving a document takes SetGroup.
    EXPECT_EQ(columnOf(a.dm, "DK_ITEMS", "Grupa", item.id()).toInt(), 2) << "an update leaves the group";
    DA_Item back;
    ASSERT_TRUE(a.store->LoadById(item.id(), back));
    EXPECT_EQ(back.name, "Umowa najmu");
    EXPECT_EQ(back.issueDate, "31-12-2015");
    EXPECT_EQ(back.value, "1 000,50");
}

TEST_P(Records, CopyIntoGroupInsertsOnlyWhenIdentifierIsNew)
{
    TestArchive a(GetParam());
    DA_Item item = a.addGeneral(1, "Polisa OC");
    DA_Item copy = item;
    copy.name = "zmieniona";
    // In this mode an identifier already in the table leaves the row alone, yet the outcome is
    // still Updated, so callers cannot take that value as proof of a write.
    EXPECT_EQ(a.store->Save(copy, false, true, 4), SaveOutcome::Updated);
    EXPECT_EQ(columnOf(a.dm, "DK_ITEMS", "Nazwa", item.id()).toString(), "Polisa OC") << "nothing written";
    // With no identifier the save inserts a new row and puts the new identifier into `copy`, which
    // the lookups below depend on.
    copy.setId(QString());
    EXPECT_EQ(a.store->Save(copy, false, true, 4), SaveOutcome::Inserted);
    EXPECT_EQ(columnOf(a.dm, "DK_ITEMS", "Grupa", copy.id()).toInt(), 4);
    EXPECT_EQ(columnOf(a.dm, "DK_ITEMS", "Nazwa", copy.id()).toString(), "zmieniona");
}

TEST_P(Records, MatchByOwnNumberUpdatesExistingRowKeepingItsIdentifier)
{
    TestArchive a(GetParam());
    const DA_Item first = a.addCustoms("W/7", "MRN-1");
    a.state.setCurrentGroup(6);
    DA_Item incoming;
    incoming.ownNumber = "W/7";
    incoming.documentNumber = "MRN-2";
    // The second argument makes the save look for a row with the same own number. It finds W/7,
    // overwrites its fields and leaves that row's identifier, so the identifier of `incoming`
    // never reaches the table.
    EXPECT_EQ(a.store->Save(incoming, true), SaveOutcome::Updated);
    EXPECT_EQ(columnOf(a.dm, "ZV_ITEMS", "NumerDokumentu", first.id()).toString(), "MRN-2");
    EXPECT_EQ(columnOf(a.dm, "ZV_ITEMS", "ID", incoming.id()).toString(), "<no row>");
    DA_Item other;
    other.ownNumber = "W/8";
    // No row has W/8, so the same call falls back to an insert under the document's own
    // identifier.
    EXPECT_EQ(a.store->Save(other, true), SaveOutcome::Inserted);
    EXPECT_EQ(columnOf(a.dm, "ZV_ITEMS", "NumerWlasny", other.id()).toString(), "W/8");
}

TEST_P(Records, SuggestionsFoldLetterCaseAndFollowTheUsersCollation)
{
    TestArchive a(GetParam());
    a.state.setCurrentGroup(1);
    for (const char* issuer : {"abc", "Łódź SA", "Abc", "zakład", "Bank", "Lublin", "", "ZAKŁAD"}) {
        DA_Item d;
        d.name = "Dok";
        d.issuer = QString::fromUtf8(issuer);
        d.placeOfIssue = QString::fromUtf8(issuer);
        a.store->Save(d);
    }
    // Spellings that differ only in letter case count once, Polish letters included, and the empty
    // issuer is left out. Ł has to follow L; sorted by character code it would come after Z.
    const QStringList expected = {"Abc", "Bank", "Lublin", "Łódź SA", "ZAKŁAD"};
    EXPECT_EQ(a.store->IssuerSuggestions(), expected);
    EXPECT_EQ(a.store->PlaceSuggestions(), expected);
}

TEST_P(Records, FindMoveDeleteAndSuggestions)
{
    TestArchive a(GetParam());
    const DA_Item c = a.addCustoms("W/1", "MRN 15PL");
    a.state.setCurrentGroup(6);
    DA_Item probe;
    probe.documentNumber = "MRN 15PL";
    // A hit fills the probe with the stored document, so its identifier is that of `c` afterwards.
    // A lookup without a hit returns 0.
    ASSERT_EQ(a.store->FindCustomsByDocumentNumber(probe), 1);
    EXPECT_EQ(probe.id(), c.id());
    probe.ownNumber = "W/404";
    EXPECT_EQ(a.store->FindCustomsByOwnNumber(probe), 0);

    a.state.setCurrentGroup(1);
    DA_Item g;
    g.name = "Rachunek";
    g.issuer = "PGE";
    g.placeOfIssue = "Łódź";
    a.store->Save(g);
    DA_Item h;
    h.name = "Rachunek 2";
    h.issuer = "Orange";
    a.store->Save(h);
    EXPECT_EQ(a.store->IssuerSuggestions(), QStringList({"Orange", "PGE"}));
    // The second document has no place of issue, so it adds nothing to this list.
    EXPECT_EQ(a.store->PlaceSuggestions(), QStringList({"Łódź"}));

    ASSERT_TRUE(a.store->SetBinderAndFolder(g.id(), "Media", "2015"));
    ASSERT_TRUE(a.store->SetGroup(h.id(), 3));
    EXPECT_EQ(columnOf(a.dm, "DK_ITEMS", "Teczka", g.id()).toString(), "2015");
    EXPECT_EQ(columnOf(a.dm, "DK_ITEMS", "Grupa", h.id()).toInt(), 3);

    EXPECT_EQ(a.store->Delete(g.id()), 1);
    // Delete returns the number of documents removed, so repeating it or passing an unknown
    // identifier gives 0 and is not an error.
    EXPECT_EQ(a.store->Delete(g.id()), 0);
    EXPECT_EQ(a.store->Delete("{00000000-0000-0000-0000-000000000000}"), 0);
}

TEST_P(Records, BindersFromDocumentsIsRepeatable)
{
    TestArchive a(GetParam());
    a.state.setCurrentGroup(1);
    // The first element names std::pair because the list's type cannot be deduced from bare
    // braces. Media without a folder must not add an empty folder, and the folder without a binder
    // must not create a binder.
    for (auto [binder, folder] : {std::pair{"Media", "2015"}, {"Media", ""}, {"Auto", "OC"}, {"", "x"}}) {
        DA_Item d;
        d.name = "d";
        d.binder = binder;
        d.folder = folder;
        a.store->Save(d);
    }
    BinderList first, second;
    a.store->BindersFromDocuments(first);
    a.store->BindersFromDocuments(second);
    ASSERT_EQ(first.items().size(), 2);
    EXPECT_EQ(first.find("Media")->folders(), QStringList({"2015"}));
    EXPECT_EQ(first.find("Auto")->folders(), QStringList({"OC"}));
    ASSERT_EQ(second.items().size(), first.items().size());
    for (int i = 0; i < first.items().size(); ++i) {
        EXPECT_EQ(second.items()[i].name, first.items()[i].name);
        EXPECT_EQ(second.items()[i].folders(), first.items()[i].folders());
    }
}

TEST(RecordsRules, OverdueAndDisplayName)
{
    // Overdue needs a past term, no completion date and a clearance of exactly TRANZYT or EKSPORT:
    // IMPORT and lowercase "eksport" do not count. The result depends on today's date, hence the
    // far-off 2099 for a term still to come.
    struct Case { QString clearance, term, done; bool overdue; } cases[] = {
        {"IMPORT", "2015-03-01", "", false}, {"TRANZYT", "2015-03-01", "", true}, {"EKSPORT", "2015-03-01", "", true},
        {"EKSPORT", "2015-03-01", "2015-03-02", false}, {"EKSPORT", "", "", false}, {"eksport", "2015-03-01", "", false},
        {"TRANZYT", "2099-01-01", "", false},
    };
    for (const auto& c : cases) {
        DA_Item d;
        d.clearance = c.clearance;
        d.deliveryTerm = c.term;
        d.completionDate = c.done;
        EXPECT_EQ(d.Overdue(), c.overdue) << c.clearance.toStdString() << " " << c.term.toStdString();
    }
    // The number goes in brackets only after a name; alone it is shown bare.
    struct Name { QString name, number, shown; } names[] = {
        {"Umowa", "", "Umowa"}, {"Umowa", "12/2015", "Umowa [12/2015]"}, {"", "12/2015", "12/2015"}, {"", "", ""}};
    for (const auto& n : names) {
        DA_Item d;
        d.name = n.name;
        d.number = n.number;
        EXPECT_EQ(d.displayName(), n.shown);
    }
}

// Attachments kept as their stored text until used: copies, changes and counts behave
// as for attachments read at once.
TEST(Records, AttachmentsReadOnFirstUse)
{
    // Each "#PLIK#" starts an attachment, followed by its code and number. A line with "*" starts
    // a file entry, whose file name comes on the next line, so Skan has one file and Pusty has
    // none.
    const QString text = QStringLiteral("#PLIK#\r\n#Skan\r\n#1\r\n#\r\n*strona\r\n#{A}.jpg\r\n#PLIK#\r\n#Pusty\r\n#\r\n#\r\n");
    DA_Item stored(P_Object::NoNewId{});
    stored.setAttachmentsText(text);
    EXPECT_EQ(stored.attachmentCounts().attachments, 2);
    EXPECT_EQ(stored.attachmentCounts().withFiles, 1);

    DA_Item copy = stored;   // copied before either was read
    copy.attachments().removeAt(0);
    EXPECT_EQ(copy.attachmentCounts().attachments, 1);
    EXPECT_EQ(copy.attachmentCounts().withFiles, 0);
    // Removing Skan from the copy must not reach the original, whose text has to come back exactly
    // as it was set. std::as_const picks the read-only access, so this check does not itself ask
    // for a changeable list.
    EXPECT_EQ(std::as_const(stored).attachments().AttachmentsToText(), text);

    stored.attachments()[1].Files.append(P_FileItem{QStringLiteral("s"), QStringLiteral("{B}.pdf")});
    // The list has changed since it was read, so the count must come from the list and no longer
    // from the stored text, which would still give 1.
    EXPECT_EQ(stored.attachmentCounts().withFiles, 2);
    // New text must replace a list that was already read and changed, not only one still unread.
    stored.setAttachmentsText(QString());
    EXPECT_TRUE(stored.attachments().isEmpty());
    EXPECT_EQ(stored.attachmentCounts().attachments, 0);

    // The list of a record returned by value outlives the record in a range-for.
    const auto loaded = [&] {
        DA_Item d(P_Object::NoNewId{});
        d.setAttachmentsText(text);
        return d;
    };
    QStringList codes;
    // Before C++23 the temporary document is destroyed before the loop body first runs, so
    // attachments() on a temporary must hand over the list itself and not a reference into the
    // document.
    for (const P_DocFile& a : loaded().attachments())
        codes << a.Code;
    EXPECT_EQ(codes, QStringList({"Skan", "Pusty"}));
}
