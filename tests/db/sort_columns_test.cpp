#include "base/IniFile.h"
#include "db/Columns.h"
#include "db/CsvExport.h"
#include "db/SortOrder.h"
#include "TestArchive.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>

using testsupport::TestArchive;

namespace {

QStringList shown(DA_Baza& store, int code)
{
    QStringList texts;
    for (int r = 0; r < store.items.size(); ++r)
        texts << Columns::cellText(store.items.displayed(r), code, true);
    return texts;
}

void addValues(TestArchive& a, int code, const QStringList& texts)
{
    a.state.setCurrentGroup(1);
    for (const QString& t : texts) {
        DA_Item d;
        d.name = "d";
        if (code == 1008)
            d.value = t;
        else if (code == 1004)
            d.issueDate = t;
        else
            d.name = t;
        a.store->Save(d);
    }
}

// The order the collator gives by each document's sort key (ties: the older document
// first), which sortedOrder must match ascending, and reversed descending.
void expectCollatedOrder(const QList<DA_Item>& records, int code, const std::string& what)
{
    const SortCollator& collator = SortCollator::forUser();
    QList<int> expected(records.size());
    std::iota(expected.begin(), expected.end(), 0);
    std::sort(expected.begin(), expected.end(), [&](int a, int b) {
        const int c = collator.compare(Columns::cellText(records.at(a), code, false),
                                       Columns::cellText(records.at(b), code, false));
        return c != 0 ? c < 0 : a > b;
    });
    EXPECT_EQ(sortedOrder(records, code, true), expected) << what << " code " << code;
    std::reverse(expected.begin(), expected.end());
    EXPECT_EQ(sortedOrder(records, code, false), expected) << what << " code " << code << " descending";
}

} // namespace

TEST(SortKeys, ValueKeys)
{
    struct Case { QString text, key; } cases[] = {
        {"", ""}, {"12,5", "9000000001250"}, {"12.50", "9000000001250"}, {"-5", "5000000000500"},
        {"1 000,00", "9000000100000"}, {"7,123", "9000000000700"}, {"12345678901", "91234567890100"},
        // Texts that are not plain values keep their characters where they fall.
        {"1,2,3", "9000000000100"}, {"abc", "90000000abc00"}, {"- 1.5", "5000000000150"}, {"1.234,5", "9000001.23450"},
        {",5", "9000000000050"}, {"12,", "9000000001200"}, {"zł 12,5", "9000000zł1250"}, {"-", "5000000000000"},
        {"12-3", "5000000012300"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Columns::valueKey(c.text), c.key) << c.text.toStdString();
}

TEST(Sorting, ByValueDateAndName)
{
    {
        TestArchive a;
        addValues(a, 1008, {"1 000,00", "-5", "999"});
        a.store->setSort(GroupType::General, 1008, true);
        a.store->RunListQuery();
        EXPECT_EQ(shown(*a.store, 1008), QStringList({"-5", "999", "1 000,00"}));
    }
    {
        TestArchive a;
        addValues(a, 1004, {"31-12-2015", "2015-01-01", "2014", "12-2015", "bez daty"});
        a.store->setSort(GroupType::General, 1004, true);
        a.store->RunListQuery();
        EXPECT_EQ(shown(*a.store, 1004), QStringList({"bez daty", "2014", "2015-01-01", "12-2015", "31-12-2015"}));
    }
    {
        TestArchive a;
        addValues(a, 1001, {"zebra", "Żaba", "ala", "Łódź", "lody", "co-op", "coop", "Coda"});
        a.store->setSort(GroupType::General, 1001, true);
        a.store->RunListQuery();
        const QStringList names = shown(*a.store, 1001);
        EXPECT_EQ(names.first(), "ala");
        EXPECT_LT(names.indexOf("lody"), names.indexOf("Łódź")) << "Polish letters after their base letter";
        EXPECT_LT(names.indexOf("zebra"), names.indexOf("Żaba"));
        EXPECT_EQ(std::abs(names.indexOf("co-op") - names.indexOf("coop")), 1) << "hyphens are ignored";
        EXPECT_LT(names.indexOf("Coda"), names.indexOf("coop")) << "case-insensitive";
    }
}

TEST(Sorting, EqualKeysAndColumnClicks)
{
    TestArchive a;
    a.state.setCurrentGroup(1);
    QStringList ids;
    for (int i = 0; i < 3; ++i) {
        DA_Item d;
        d.name = "Taka sama";
        d.number = QString::number(i);
        a.store->Save(d);
    }
    a.store->setSort(GroupType::General, 1001, true);
    a.store->RunListQuery();
    EXPECT_EQ(shown(*a.store, 1000), QStringList({"0", "1", "2"})) << "ascending: older first among equals";
    a.store->ColumnClick(1001);
    EXPECT_FALSE(a.store->sortAscending(GroupType::General));
    EXPECT_EQ(shown(*a.store, 1000), QStringList({"2", "1", "0"}));
    a.store->ColumnClick(-1);
    EXPECT_FALSE(a.store->sortAscending(GroupType::General)) << "LP is not sortable";
    a.store->ColumnClick(1000);
    EXPECT_EQ(a.store->sortColumn(GroupType::General), 1000);
    EXPECT_TRUE(a.store->sortAscending(GroupType::General));
    EXPECT_EQ(a.state.settings.docColumn[0], 1000) << "the sort state lives in the settings";
}

TEST(Columns, CellTexts)
{
    DA_Item d;
    d.notes = "pierwsza\r\ndruga\ntrzecia  ";
    EXPECT_EQ(Columns::cellText(d, 1020, true), "pierwsza druga trzecia");
    EXPECT_EQ(Columns::cellText(d, 1020, true, Columns::KeepNoteLineBreaks), d.notes);
    EXPECT_EQ(Columns::cellText(d, 100, true), "-");
    EXPECT_EQ(Columns::cellText(d, 100, true, 0), "0");
    P_DocFile empty, withFile;
    withFile.Files.append(P_FileItem{"skan", "{X}.jpg"});
    d.attachments() << empty << withFile;
    EXPECT_EQ(Columns::cellText(d, 100, true), "2");
    EXPECT_EQ(Columns::cellText(d, 100, false), "0001") << "the key counts attachments with files";
    EXPECT_EQ(Columns::cellText(d, 4242, true), "");
    EXPECT_EQ(Columns::caption(4242), "");
}

TEST(Columns, LayoutRoundTripAndMissingDefaultsAppended)
{
    IniFile ini;
    ini.loadFromBytes("[type_simple]\r\nCount=3\r\nItem_1_kod=1001\r\nItem_1_width=250\r\nItem_1_align=2\r\n"
                      "Item_2_kod=77\r\nItem_3_kod=1008\r\nItem_3_width=0\r\n");
    QList<DA_Column> cols = Columns::readLayout(ini, 1);
    ASSERT_GE(cols.size(), 3);
    EXPECT_EQ(cols[0].code, 1001);
    EXPECT_EQ(cols[0].width, 250);
    EXPECT_EQ(cols[0].align, 2);
    EXPECT_EQ(cols[1].code, 1008);
    EXPECT_EQ(cols[1].width, 0) << "a hidden column stays hidden";
    EXPECT_EQ(cols.size(), Columns::defaultSet(GroupType::General).size()) << "the defaults are completed";
    EXPECT_EQ(cols[2].code, -1) << "missing defaults come at the end in default order";
    IniFile out;
    Columns::writeLayout(out, 1, cols);
    EXPECT_EQ(out.readInt("type_simple", "Count", 0), cols.size());
    EXPECT_EQ(out.readString("type_simple", "Item_1_name"), "Nazwa");
    const QList<DA_Column> back = Columns::readLayout(out, 1);
    ASSERT_EQ(back.size(), cols.size());
    for (int i = 0; i < back.size(); ++i)
        EXPECT_EQ(back[i].code, cols[i].code);
    EXPECT_EQ(Columns::layoutSection(2), "type_2");
    EXPECT_EQ(Columns::layoutSection(100), "type_100");
    EXPECT_EQ(Columns::readLayout(IniFile(), 2).size(), 13);
}

// The attachment list keeps its fixed columns; the file gives widths and alignments,
// read by the same rules as the document list's layout (alignment outside 1..3 is 1,
// a negative width hides), and a column the file does not list has its default width.
TEST(Columns, AttachmentLayoutReadLikeTheDocumentLayout)
{
    struct Case
    {
        const char* name;
        QByteArray stored;       // section type_1 of column_files.ini
        QList<int> widths;       // of 2001-2004
        QList<int> aligns;
    };
    const QList<Case> cases = {
        {"no layout: defaults", "", {130, 180, 100, 300}, {1, 1, 1, 1}},
        {"stored widths, order of the file ignored",
         "Count=2\r\nItem_1_kod=2004\r\nItem_1_width=0\r\nItem_2_kod=2001\r\nItem_2_width=90\r\n",
         {90, 180, 100, 0}, {1, 1, 1, 1}},
        {"stored alignment kept, unknown one read as left",
         "Count=2\r\nItem_1_kod=2002\r\nItem_1_align=3\r\nItem_2_kod=2003\r\nItem_2_align=7\r\n",
         {130, 100, 100, 300}, {1, 3, 1, 1}},
        {"negative width hides, codes of other lists ignored",
         "Count=3\r\nItem_1_kod=2003\r\nItem_1_width=-5\r\nItem_2_kod=1001\r\nItem_2_width=5\r\nItem_3_kod=2006\r\n",
         {130, 180, 0, 300}, {1, 1, 1, 1}},
    };
    for (const Case& c : cases) {
        IniFile ini;
        ini.loadFromBytes("[type_simple]\r\nCount=1\r\nItem_1_kod=2001\r\nItem_1_width=1\r\n[type_1]\r\n" + c.stored);
        const QList<DA_Column> cols = Columns::readAttachmentLayout(ini, 1);
        ASSERT_EQ(cols.size(), 4) << c.name;
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(cols[i].code, 2001 + i) << c.name;
            EXPECT_EQ(cols[i].width, c.widths[i]) << c.name << " column " << i;
            EXPECT_EQ(cols[i].align, c.aligns[i]) << c.name << " column " << i;
        }
    }
    EXPECT_EQ(Columns::attachmentCaption(2003), "Uwagi");

    // Written as the document layout is: an alignment it could not read back is left.
    QList<DA_Column> cols = Columns::attachmentDefaultSet();
    cols[1].align = 9;
    cols[2].width = 0;
    IniFile out;
    Columns::writeAttachmentLayout(out, 2, cols);
    EXPECT_EQ(out.readInt("type_2", "Count", 0), 4);
    EXPECT_EQ(out.readInt("type_2", "Item_2_align", 0), 1);
    EXPECT_EQ(out.readInt("type_2", "Item_3_width", -1), 0);
    EXPECT_EQ(out.readString("type_2", "Item_4_name"), "Plik");
    EXPECT_EQ(Columns::readAttachmentLayout(out, 2)[2].width, 0);
}

TEST(Columns, AttachmentOrder)
{
    P_DocFiles list;
    for (auto [code, files] : {std::pair{"b", 1}, {"a", 3}, {"B", 0}, {"c", 2}}) {
        P_DocFile f;
        f.Code = code;
        for (int i = 0; i < files; ++i)
            f.Files.append(P_FileItem{"n", "{X}.pdf"});
        list << f;
    }
    EXPECT_EQ(attachmentOrder(list, 2004, true), QList<int>({2, 0, 3, 1}));
    EXPECT_EQ(attachmentOrder(list, 2004, false), QList<int>({1, 3, 0, 2}));
    EXPECT_EQ(attachmentOrder(list, 2006, true), QList<int>({0, 1, 2, 3}));
    const QList<int> byCode = attachmentOrder(list, 2001, true);
    EXPECT_EQ(byCode.first(), 1);
    EXPECT_EQ(byCode.last(), 3);
}

TEST(CategoryTree, GeneralAndCustomsModels)
{
    TestArchive a;
    a.state.setCurrentGroup(1);
    a.store->RunListQuery();
    ASSERT_EQ(a.store->categories.items().size(), 1);
    EXPECT_EQ(a.store->categories.items()[0].caption, "Wszystko");

    a.state.binders.addBinderAndFolder("Segregator 1", "A");
    a.state.binders.addBinderAndFolder("Segregator 1", "B");
    a.store->RunListQuery();
    QStringList captions;
    for (const DA_Kategory* k : a.store->categories.children(2))
        captions << k->caption;
    EXPECT_EQ(captions, QStringList({"- teczka dowolna -", "- brak teczki -", "A", "B"}));
    EXPECT_EQ(a.store->categories.find(2)->kind, FilterKind::BinderFolder);
    EXPECT_EQ(a.store->categories.find(3)->value, "*");

    a.state.setCurrentGroup(6);
    a.store->RunListQuery();
    const auto tops = a.store->categories.children(0);
    ASSERT_EQ(tops.size(), 4);
    EXPECT_EQ(tops[1]->caption, "Odprawa");
    EXPECT_EQ(a.store->categories.children(tops[1]->id).size(), 6);
    EXPECT_EQ(a.store->categories.children(tops[2]->id).size(), 2);
    EXPECT_EQ(tops[3]->kind, FilterKind::Procedure);
}

TEST(Dictionaries, NamesAndFallbacks)
{
    ImportedDictionaries dict;
    DA_Osoba nowak;
    nowak.setId("P1");
    nowak.surname = "Nowak";
    DA_Osoba firm;
    firm.setId("P2");
    firm.company = 1;
    firm.companyName = "ACME";
    dict.persons << nowak << firm;
    EXPECT_EQ(dict.nameOfPerson("P1", ""), "Nowak");
    EXPECT_EQ(dict.nameOfPerson("P2", ""), "ACME");
    EXPECT_EQ(dict.nameOfPerson("P9", ""), "~wpis usuniety~");
    EXPECT_EQ(dict.nameOfPerson("P9", "stary"), "stary");
    EXPECT_EQ(dict.nameOfCategory("", "x"), "");
}

TEST(Csv, FileBytes)
{
    DA_Item a;
    a.name = "Umowa, najem";
    a.number = "12";
    a.notes = "linia 1\nlinia 2";
    DA_Item b;
    b.name = "Say \"hi\"";
    QList<DA_Column> cols = {{-1, 40, "LP", 3}, {1001, 200, "Nazwa", 1}, {1008, 0, "Wartość", 3},
                             {1000, 100, "Numer / ID", 3}, {100, 120, "Załączniki", 3}, {1020, 120, "Opis", 1}};
    const QByteArray bytes = CsvExport::build({&a, &b}, cols);
    const QByteArray expected = QByteArray("\xEF\xBB\xBF") +
        QStringLiteral("LP,Nazwa,\"Numer / ID\",Załączniki,Opis\r\n"
                       "1,\"Umowa, najem\",12,0,\"linia 1\r\nlinia 2\"\r\n"
                       "2,\"Say \"\"hi\"\"\",,0,\r\n").toUtf8();
    EXPECT_EQ(bytes, expected);
    EXPECT_EQ(CsvExport::build({}, cols), QByteArray("\xEF\xBB\xBF"));
    EXPECT_EQ(CsvExport::build({&b}, {{1000, 100, "", 1}}), QByteArray("\xEF\xBB\xBF\"Numer / ID\"\r\n\"\"\r\n"));
}

TEST(Csv, UnwritableTargetKeepsOldFileAndNamesIt)
{
    testsupport::TempFolder dir;
    const QString path = dir.file(CsvExport::fileName());
    testsupport::writeAll(path, "old");
    QString error;
    {
        testsupport::FileSizeLimit limit(2);
        EXPECT_FALSE(CsvExport::write(path, QByteArray(100, 'x'), &error));
    }
    EXPECT_TRUE(error.contains(path));
    EXPECT_EQ(testsupport::readAll(path), "old");
}

// Texts that differ only in case or hyphens sort as equal: among them the position
// decides, as for identical texts, on every key kind and in both directions.
TEST(Sorting, TextsThatCollateEqualKeepPositionOrder)
{
    const QStringList names = {"kot", "Łódź", "KOT", "ala", "ko-t", "", "Kot", "łódź", "ala", "Żaba", "K'ot", "lody"};
    const QStringList values = {"10", "1 000,00", "10,00", "-5", "", "10", "abc", "999", "10", "-5", "x", "0,5"};
    const QStringList dates = {"2015", "01-2015", "2015-01-01", "", "2015", "31-12-2014", "bez daty", "2015",
                               "12-2015", "2014", "01-01-2015", "2015"};
    // Once: mostly distinct texts; three times over: many repeats. Both ways of ordering.
    for (int copies : {1, 3}) {
        QList<DA_Item> records;
        for (int copy = 0; copy < copies; ++copy)
            for (qsizetype i = 0; i < names.size(); ++i) {
                DA_Item d(P_Object::NoNewId{});
                d.name = names.at(i);
                d.value = values.at(i);
                d.issueDate = dates.at(i);
                for (qsizetype k = 0; k < i % 3; ++k)
                    d.attachments().append(P_DocFile());
                for (P_DocFile& f : d.attachments())
                    f.Files.append(P_FileItem{QStringLiteral("s"), QStringLiteral("a.jpg")});
                records.append(d);
            }
        for (int code : {1001, 1004, 1008, 100})
            expectCollatedOrder(records, code, "copies " + std::to_string(copies));
    }
}

// Values, dates and counts whose keys are all digits are ordered without collation
// keys: the order must be the collator's, with empty keys and dates that are not
// dates among them, in both directions.
TEST(Sorting, DigitKeysSortAsCollated)
{
    const QStringList someValues = {"10", "1 000,00", "-5", "", "0,5", "12345678901", "10,5", "-0,01", "999", "10"};
    const QStringList dates = {"2015", "", "31-02-2015", "01-2015", "2015-01-01", "bez daty", "1999", "12-2015",
                               "2015", "31-12-1999"};
    // Short keys are compared as integers; a value too long for one is compared as text.
    for (const QString& last : {QStringLiteral("7"), QStringLiteral("123456789012345678")}) {
        QStringList values = someValues;
        values.last() = last;
        QList<DA_Item> records;
        for (qsizetype i = 0; i < values.size(); ++i) {
            DA_Item d(P_Object::NoNewId{});
            d.value = values.at(i);
            d.issueDate = dates.at(i);
            d.expiryDate = dates.at(dates.size() - 1 - i);
            d.setAttachmentsText(QString(QStringLiteral("#PLIK#\r\n#\r\n#\r\n#\r\n*s\r\n#a.jpg\r\n")).repeated(int(i % 4)));
            records.append(d);
        }
        for (int code : {1004, 1005, 1008, 100})
            expectCollatedOrder(records, code, "last value " + last.toStdString());
    }
}
