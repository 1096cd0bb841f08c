// The other archive program's "$"-separated file list, read one attachment per file
// or grouped into documents plus one photographs attachment.
#include "AttachmentFolders.h"

namespace {

// describe writes an attachment as code|number|notes[name=stored name,...] and puts " ; " between
// attachments. The fresh list keeps one case from reaching into the next.
QString oneEach(const QString& text)
{
    P_DocFiles list;
    list.AttachmentsFromImportText(text);
    return describe(list);
}

QString grouped(const QString& text)
{
    P_DocFiles list;
    list.AttachmentsFromImportTextGrouped(text);
    return describe(list);
}

} // namespace

TEST(AttachmentImportText, OneAttachmentPerGroup)
{
    struct Case { const char* name; QString text; QString expected; };
    // A group is four fields: marker, code, notes, file. The last three lose their first
    // character, so "x1234.jpg" gives "1234.jpg" and " a b " gives "a b ". No field carries a
    // number, hence nothing between the two bars.
    const QList<Case> cases = {
        {"empty", "", ""},
        {"one document", "#DOK#$xFaktura$xzapłacona$x1234.jpg", "Faktura||zapłacona[=1234.jpg]"},
        {"kind marker ignored, order kept",
         "#ZDJ#$xA$x$xa.jpg$#DOK#$xB$xn$xb.pdf$other$xC$x$xc.tif",
         "A||[=a.jpg] ; B||n[=b.pdf] ; C||[=c.tif]"},
        {"code beginning with a brace is empty", "#DOK#$x{5A2F}$xnotes$xf.jpg", "||notes[=f.jpg]"},
        {"brace later in the code is kept", "#DOK#$xa{b}$x$xf.jpg", "a{b}||[=f.jpg]"},
        {"blanks do not separate", "#DOK#$ Umowa najmu $ a b $ plik 1.jpg", "Umowa najmu ||a b [=plik 1.jpg]"},
        {"empty file field adds no file", "#DOK#$xA$xn$x", "A||n[]"},
        {"incomplete last group still counts", "#DOK#$xA$x$xa.jpg$#DOK#$xB", "A||[=a.jpg] ; B||[]"},
        {"closing dollar makes no extra attachment", "#DOK#$xA$x$xa.jpg$", "A||[=a.jpg]"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(oneEach(c.text), c.expected) << c.name;
}

TEST(AttachmentImportText, GroupedKeepsDocumentsAndCollectsPhotographsLast)
{
    struct Case { const char* name; QString text; QString expected; };
    // Photographs lose their own code and notes (Z1, u); only their files are collected, and their
    // attachment comes last even when the text begins with one. An unknown marker drops its whole
    // group: after #XYZ# and its three fields, B is still found.
    const QList<Case> cases = {
        {"documents and photographs",
         "#DOK#$xFaktura$xn1$xf1.pdf$#ZDJ#$xZ1$xu$xp1.jpg$#ZDJ#$xZ2$x$xp2.jpg$#DOK#$xUmowa$x$xf2.pdf",
         "Faktura||n1[=f1.pdf] ; Umowa||[=f2.pdf] ; ||[=p1.jpg,=p2.jpg]"},
        {"no photographs, no photographs attachment", "#DOK#$xA$x$xa.pdf", "A||[=a.pdf]"},
        {"unknown marker dropped", "#XYZ#$xA$x$xa.pdf$#DOK#$xB$x$xb.pdf", "B||[=b.pdf]"},
        {"markers are exact", "#dok#$xA$x$xa.pdf$ #ZDJ#$xB$x$xb.jpg", ""},
        {"photograph without file field adds nothing", "#DOK#$xA$x$xa.pdf$#ZDJ#$xB", "A||[=a.pdf]"},
        {"incomplete document still counts", "#ZDJ#$x$x$xp.jpg$#DOK#$xB", "B||[] ; ||[=p.jpg]"},
        {"closing dollar", "#ZDJ#$x$x$xp.jpg$", "||[=p.jpg]"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(grouped(c.text), c.expected) << c.name;
}

TEST(AttachmentImportText, ReadingReplacesThePreviousList)
{
    P_DocFiles list;
    // Fills the list first, so that a reader which only appended would show "old" in the result.
    list.AttachmentsFromText(QStringLiteral("#PLIK#\r\n#old\r\n#\r\n#\r\n"));
    list.AttachmentsFromImportText(QStringLiteral("#DOK#$xA$x$xa.jpg"));
    EXPECT_EQ(describe(list), QStringLiteral("A||[=a.jpg]"));
    // Empty text has to clear the list too, not leave it as it was.
    list.AttachmentsFromImportTextGrouped(QString());
    EXPECT_TRUE(list.isEmpty());
}
