// The attachment list as kept in the document's "Pliki" column: exact writing,
// reading of every line form, and loading of damaged texts.
#include "AttachmentFolders.h"

#include <algorithm>

namespace {

P_DocFile attachment(const QString& code, const QString& number, const QString& notes,
                     QList<P_FileItem> files = {})
{
    P_DocFile a;
    a.Code = code;
    a.Number = number;
    a.Notes = notes;
    a.Files = files;
    return a;
}

// Reads into a fresh list, so the result depends on this text alone.
P_DocFiles read(const QString& text)
{
    P_DocFiles list;
    list.AttachmentsFromText(text);
    return list;
}

} // namespace

TEST(AttachmentText, WritesHeaderAndFileLinesWithCrLf)
{
    P_DocFiles list;
    EXPECT_EQ(list.AttachmentsToText(), QString());

    // An attachment with nothing in it still writes three lone "#" lines. The reader takes code,
    // number and notes by their position after the header, so leaving out an empty one would shift
    // those after it.
    list.append(attachment({}, {}, {}));
    EXPECT_EQ(list.AttachmentsToText(), QStringLiteral("#PLIK#\r\n#\r\n#\r\n#\r\n"));

    list.clear();
    // Each file takes two lines, "*" with the shown name and "#" with the stored name. The second
    // file has no shown name and still gets its lone "*".
    list << attachment("Faktura", "FV/1/2024", "zapłacona",
                       {{"Strona 1", "{A}.jpg"}, {"", "{B}.PDF"}})
         << attachment("Umowa", "", "");
    EXPECT_EQ(list.AttachmentsToText(),
              QStringLiteral("#PLIK#\r\n#Faktura\r\n#FV/1/2024\r\n#zapłacona\r\n"
                             "*Strona 1\r\n#{A}.jpg\r\n*\r\n#{B}.PDF\r\n"
                             "#PLIK#\r\n#Umowa\r\n#\r\n#\r\n"));
}

TEST(AttachmentText, RoundTripKeepsEveryAttachmentAndOrder)
{
    // Values that look like markers survive because one character is put before each: the code
    // "#PLIK#" is written as "##PLIK#", which is no header, and the name "*" as "**". The blanks
    // and the tab in the last list show that nothing is trimmed.
    const QList<P_DocFiles> lists = {
        {},
        {attachment({}, {}, {})},
        {attachment("SAD", "24PL3010", "odprawa", {{"Strona", "{1}.PNG"}, {"", "{2}.jpg"}, {"c", "{3}"}}),
         attachment({}, {}, {}),
         attachment("#PLIK#", "*5", "#PLIK_NUM5#", {{"#PLIK#", "#x"}, {"*", "*y.tif"}})},
        {attachment("  spacje  ", "\t", "ąćęłńóśźż ĄĆĘŁŃÓŚŹŻ", {{"  ", "{9}.gif"}})},
    };
    for (const P_DocFiles& list : lists) {
        const QString text = list.AttachmentsToText();
        EXPECT_EQ(describe(read(text)), describe(list)) << text.toStdString();
        // The stored form may lose its last line break; it reads the same.
        if (text.endsWith(QStringLiteral("\r\n"))) {
            // Without its last CrLf the text ends in the middle of a line form, for example in a
            // lone "#" for empty notes, which must still count as a line.
            EXPECT_EQ(describe(read(text.chopped(2))), describe(list));
        }
    }
}

TEST(AttachmentText, ReadsEveryLineForm)
{
    struct Case { const char* name; QString text; QString expected; };
    // Header lines are taken by position and file lines by their first character. In the
    // #PLIK_NUM5# row K, N and U fill the header, "#skipped" is passed over, then "*f" names the
    // file that "#s.jpg" stores. A near miss such as "#plik#" is no header, so it reads as a
    // stored name "plik#".
    const QList<Case> cases = {
        {"empty text", "", ""},
        {"empty attachment", "#PLIK#\r\n#\r\n#\r\n#\r\n", "||[]"},
        {"num5 header skips one more line",
         "#PLIK_NUM5#\r\n#K\r\n#N\r\n#U\r\n#skipped\r\n*f\r\n#s.jpg\r\n", "K|N|U[f=s.jpg]"},
        {"stored line right after notes has no name", "#PLIK#\r\n#K\r\n#N\r\n#U\r\n#s.jpg\r\n", "K|N|U[=s.jpg]"},
        {"first character dropped whatever it is", "#PLIK#\r\nxK\r\nyN\r\nzU\r\n*f\r\n!s.jpg\r\n", "K|N|U[f=s.jpg]"},
        {"LF only", "#PLIK#\n#K\n#N\n#U\n*f\n#s.jpg\n", "K|N|U[f=s.jpg]"},
        {"CR only", "#PLIK#\r#K\r#N\r#U\r*f\r#s.jpg", "K|N|U[f=s.jpg]"},
        {"files before the first header are dropped",
         "*f\r\n#s.jpg\r\n#t.jpg\r\n#PLIK#\r\n#K\r\n#\r\n#\r\n", "K||[]"},
        {"empty and unknown lines skipped",
         "\r\n#PLIK#\r\n#K\r\n#\r\n#\r\n\r\nrubbish\r\n*f\r\n#s.jpg\r\n\r\n", "K||[f=s.jpg]"},
        {"entry without stored name dropped", "#PLIK#\r\n#\r\n#\r\n#\r\n*f\r\n#\r\n*g\r\n#t.pdf\r\n", "||[g=t.pdf]"},
        {"markers are case-sensitive and exact",
         "#PLIK#\r\n#A\r\n#\r\n#\r\n#plik#\r\n#PLIK# \r\n", "A||[=plik#,=PLIK# ]"},
        {"two attachments", "#PLIK#\r\n#A\r\n#\r\n#\r\n*a\r\n#1.jpg\r\n#PLIK#\r\n#B\r\n#\r\n#\r\n", "A||[a=1.jpg] ; B||[]"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(describe(read(c.text)), c.expected) << c.name;
}

TEST(AttachmentText, DamagedTextsStillLoad)
{
    struct Case { const char* name; QString text; QString expected; };
    // Header lines that are missing leave their fields empty, but the header alone already makes
    // an attachment. A name line makes no file until a stored name follows it.
    const QList<Case> cases = {
        {"header cut after code", "#PLIK#\r\n#K", "K||[]"},
        {"header only", "#PLIK#", "||[]"},
        {"num5 header cut", "#PLIK#\r\n#A\r\n#\r\n#\r\n#PLIK_NUM5#\r\n#K\r\n#N", "A||[] ; K|N|[]"},
        {"name line without stored line", "#PLIK#\r\n#K\r\n#\r\n#\r\n*f", "K||[]"},
        {"name line followed by nothing but a break", "#PLIK#\r\n#K\r\n#\r\n#\r\n*f\r\n", "K||[]"},
        {"only separators", "\r\n\n\r\r\n", ""},
        {"lone markers", "*\r\n#\r\n*", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(describe(read(c.text)), c.expected) << c.name;
}

TEST(AttachmentText, EveryCutOfAValidTextLoadsWithoutEmptyStoredNames)
{
    P_DocFiles list;
    list << attachment("A", "1", "n", {{"x", "{1}.jpg"}, {"", "{2}.pdf"}})
         << attachment("", "", "", {{"y", "{3}.png"}})
         << attachment("C", "", "");
    const QString text = list.AttachmentsToText();
    // Runs up to and including the full size, so both the empty and the whole text are tried.
    for (qsizetype cut = 0; cut <= text.size(); ++cut) {
        const P_DocFiles got = read(text.left(cut));
        // A cut may lose attachments but must not invent any. A second header cut to "#PLI", for
        // instance, reads as a file of the attachment before it.
        EXPECT_LE(got.size(), list.size());
        for (const P_DocFile& a : got)
            for (const P_FileItem& f : a.Files)
                EXPECT_FALSE(f.StoredName.isEmpty()) << "cut at " << cut;
    }
}

TEST(AttachmentText, ReadingReplacesThePreviousList)
{
    P_DocFiles list;
    // The old attachment has a file, so files left behind would show up as well as a code.
    list << attachment("old", "", "", {{"o", "{o}.jpg"}});
    list.AttachmentsFromText(QStringLiteral("#PLIK#\r\n#new\r\n#\r\n#\r\n"));
    EXPECT_EQ(describe(list), QStringLiteral("new||[]"));
    list.AttachmentsFromText(QString());
    EXPECT_TRUE(list.isEmpty());
}

using AttachmentTextFiles = AttachmentFolders;

TEST_F(AttachmentTextFiles, ReadingNeverTouchesTheFilesFolder)
{
    stored(QStringLiteral("{K}.jpg"));
    P_DocFiles list;
    // The second stored name is an absolute path. Reading keeps it as an entry, so the count is 2;
    // it is FilePath that answers with an empty path.
    list.AttachmentsFromText(QStringLiteral("#PLIK#\r\n#\r\n#\r\n#\r\n*n\r\n#{K}.jpg\r\n*m\r\n#/etc/hostname\r\n"));
    // Both files are indexed below, so a wrong count ends the test here.
    ASSERT_EQ(list.CountFiles(), 2);
    EXPECT_EQ(list.at(0).FilePath(0, filesFolder()), filesFolder() + QStringLiteral("{K}.jpg"));
    EXPECT_EQ(list.at(0).FilePath(1, filesFolder()), QString()) << "a stored name with a folder part points nowhere";
    EXPECT_EQ(storedFiles(), QStringList{"{K}.jpg"});
}

// The list counts attachments without reading them: the counts must be what reading
// gives, for every line form, damaged texts and every cut of a valid text.
TEST(AttachmentText, CountingAgreesWithReading)
{
    P_DocFiles valid;
    valid << attachment("A", "1", "n", {{"x", "{1}.jpg"}, {"", "{2}.pdf"}}) << attachment("", "", "")
          << attachment("", "", "", {{"y", "{3}.png"}});
    // No expected counts are written down, since read supplies them; a new line form needs only
    // its text added here. The last row has letters that take two bytes each in UTF-8, so
    // characters and bytes do not line up in it.
    QStringList texts = {
        "", "#PLIK#", "#PLIK#\r\n#K", "#PLIK#\r\n#\r\n#\r\n#\r\n",
        "#PLIK_NUM5#\r\n#K\r\n#N\r\n#U\r\n#skipped\r\n*f\r\n#s.jpg\r\n",
        "#PLIK#\r\n#K\r\n#N\r\n#U\r\n#s.jpg\r\n", "#PLIK#\r#K\r#N\r#U\r*f\r#s.jpg", "#PLIK#\n#K\n#N\n#U\n*f\n#s.jpg\n",
        "*f\r\n#s.jpg\r\n#t.jpg\r\n#PLIK#\r\n#K\r\n#\r\n#\r\n",
        "#PLIK#\r\n#\r\n#\r\n#\r\n*f\r\n#\r\n*g\r\n#t.pdf\r\n", "#PLIK#\r\n#\r\n#\r\n#\r\n*f\r\n#\r\n",
        "#PLIK#\r\n#\r\n#\r\n#\r\n#\r\n#PLIK#\r\n#\r\n#\r\n#\r\n*f\r\n#s\r\n",
        "#PLIK#\r\n#PLIK#\r\n#PLIK#\r\n#PLIK#\r\n#PLIK#\r\n", "#PLIK#\r\n#K\r\n#\r\n#\r\n*f", "#PLIK#\r\n#K\r\n#\r\n#\r\n*f\r\n",
        "#PLIK#\r\n#A\r\n#\r\n#\r\n#plik#\r\n#PLIK# \r\n", "\r\n\n\r\r\n", "*\r\n#\r\n*", "#PLIK#\r\n\r\n\r\n\r\n*\r\n*x\r\n",
        "#PLIK#\r\n#Łódź\r\n#\r\n#\r\n*ż\r\n#ą\r\n#PLIK#\r\n#\r\n#\r\n#\r\n*ż\r\n#\r\n",
    };
    const QString whole = valid.AttachmentsToText();
    for (qsizetype cut = 0; cut <= whole.size(); ++cut)
        texts << whole.left(cut);
    for (const QString& text : texts) {
        const P_DocFiles list = read(text);
        // An attachment whose only entry lost its empty stored name, as in "*f" followed by "#",
        // has no files and must not be counted here.
        const qsizetype withFiles =
            std::count_if(list.cbegin(), list.cend(), [](const P_DocFile& a) { return !a.Files.isEmpty(); });
        const P_DocFiles::Counts counts = P_DocFiles::CountInText(text);
        EXPECT_EQ(counts.attachments, list.size()) << text.toStdString();
        EXPECT_EQ(counts.withFiles, withFiles) << text.toStdString();
        // The view passed below owns no bytes, so this array has to live through both calls.
        const QByteArray utf8 = text.toUtf8();
        // The overload for UTF-8 bytes must give the same counts as the one for QString.
        EXPECT_EQ(P_DocFiles::CountInText(QByteArrayView(utf8)).attachments, list.size()) << text.toStdString();
        EXPECT_EQ(P_DocFiles::CountInText(QByteArrayView(utf8)).withFiles, withFiles) << text.toStdString();
    }
}
