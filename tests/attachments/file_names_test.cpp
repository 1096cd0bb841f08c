// Name helpers and the preview copy handed to other programs.
#include "AttachmentFolders.h"
#include "attachments/FileNames.h"

#include <QFile>
#include <QRegularExpression>

using testsupport::readAll;
using testsupport::writeAll;

// Only what follows the last dot of the last path component counts: "x.jpg.txt" is no image, and
// the dot in "/folder.jpg/plik" belongs to the folder. In "/a/.jpg" the whole name is extension,
// so the base is empty.
TEST(AttachmentFileNames, ExtensionTests)
{
    struct Case { QString path; bool image; bool pdf; QString ext; QString base; };
    const QList<Case> cases = {
        {"/a/b/skan.jpg", true, false, ".jpg", "skan"},
        {"/a/b/skan.JPEG", true, false, ".JPEG", "skan"},
        {"x.Gif", true, false, ".Gif", "x"},
        {"x.bmp", true, false, ".bmp", "x"},
        {"x.png", true, false, ".png", "x"},
        {"x.tiff", true, false, ".tiff", "x"},
        {"x.TIF", true, false, ".TIF", "x"},
        {"{0A}.pdf", false, true, ".pdf", "{0A}"},
        {"arch.tar.PDF", false, true, ".PDF", "arch.tar"},
        {"x.jpg.txt", false, false, ".txt", "x.jpg"},
        {"x.webp", false, false, ".webp", "x"},
        {"/folder.jpg/plik", false, false, "", "plik"},
        {"bez", false, false, "", "bez"},
        {"jpg", false, false, "", "jpg"},
        {"/a/.jpg", true, false, ".jpg", ""},
        {"", false, false, "", ""},
    };
    for (const Case& c : cases) {
        const std::string at = c.path.toStdString();
        EXPECT_EQ(IsImageFile(c.path), c.image) << at;
        // Asked in upper case on purpose: ".pdf" must match ".PDF", while FileExtension below
        // returns the case as written.
        EXPECT_EQ(HasExtension(c.path, QStringLiteral(".PDF")), c.pdf) << at;
        EXPECT_EQ(FileExtension(c.path), c.ext) << at;
        EXPECT_EQ(FileNameWithoutExtension(c.path), c.base) << at;
    }
    EXPECT_TRUE(HasExtension(QStringLiteral("a.docx"), QStringLiteral(".DOCX")));
    // The whole extension is compared; ".DOC" is merely the beginning of ".docx" and must not
    // match.
    EXPECT_FALSE(HasExtension(QStringLiteral("a.docx"), QStringLiteral(".DOC")));
}

// Each reserved character becomes one underscore, so the length stays the same. Outer blanks, dots
// and accented letters pass through unchanged; trimming is left to the caller.
TEST(AttachmentFileNames, SafeFileNameReplacesTheNineReservedCharacters)
{
    EXPECT_EQ(SafeFileName(QStringLiteral("a\\b/c:d*e?f\"g<h>i|j")), QStringLiteral("a_b_c_d_e_f_g_h_i_j"));
    EXPECT_EQ(SafeFileName(QStringLiteral(" Łódź. (kopia) #1 ")), QStringLiteral(" Łódź. (kopia) #1 "));
    EXPECT_EQ(SafeFileName(QString()), QString());
}

using AttachmentPreviewCopy = AttachmentFolders;

// The name is used first, then the code, then the stored file name. The chosen text is trimmed,
// made a valid file name and given the stored extension in lower case: "  SAD*24  " with "{B}.Pdf"
// becomes "SAD_24.pdf". The slashes in "../../ucieczka" turn into underscores, so it cannot climb
// out of the folder.
TEST_F(AttachmentPreviewCopy, ReadableNameFromNameOrCode)
{
    struct Case { QString name, code, storedName, expectedFile; };
    const QList<Case> cases = {
        {"Faktura 1/2024: kopia", "", "{A}.JPG", "Faktura 1_2024_ kopia.jpg"},
        {"", "  SAD*24  ", "{B}.Pdf", "SAD_24.pdf"},
        {"  Umowa  ", "kod", "{C}.png", "Umowa.png"},
        {"bez rozszerzenia", "", "{D}", "bez rozszerzenia"},
        {"../../ucieczka", "", "{E}.txt", ".._.._ucieczka.txt"},
        {"..", "", "{F}.txt", "{F}.txt"},       // no name of its own: the stored one
        {"", "", "{G}.jpg", "{G}.jpg"},
    };
    for (const Case& c : cases) {
        // The content is the stored name itself, so reading the target back shows which file was
        // copied.
        const QString storedPath = filesFolder() + stored(c.storedName, c.storedName.toUtf8());
        const QString target = PreviewCopy(storedPath, c.name, c.code, previewFolder());
        EXPECT_EQ(target, previewFolder() + c.expectedFile) << c.name.toStdString();
        EXPECT_EQ(readAll(target), c.storedName.toUtf8()) << c.name.toStdString();
        EXPECT_EQ(readAll(storedPath), c.storedName.toUtf8()) << "the stored file stays";
    }
    // Both folders sit directly under root, so a name that climbed one level would leave a file
    // here. QDir::Files keeps the two folders themselves out of the listing.
    EXPECT_EQ(QDir(root.path()).entryList(QDir::Files), QStringList()) << "nothing lands beside the folders";
}

TEST_F(AttachmentPreviewCopy, ReplacesAnEarlierCopyAndReportsPathEvenWhenCopyFails)
{
    const QString storedPath = filesFolder() + stored(QStringLiteral("{A}.pdf"), "new");
    const QString target = previewFolder() + QStringLiteral("Umowa.pdf");
    // Occupies the target beforehand. QFile::copy does not overwrite an existing file, so the old
    // copy has to be out of the way before a new one can take its place.
    writeAll(target, "old preview");
    EXPECT_EQ(PreviewCopy(storedPath, QStringLiteral("Umowa"), QString(), previewFolder()), target);
    EXPECT_EQ(readAll(target), QByteArray("new"));

    // The target path comes back although there was nothing to copy, so the return value is no
    // proof of success; a caller has to check that the file exists.
    EXPECT_EQ(PreviewCopy(filesFolder() + QStringLiteral("{missing}.pdf"), QStringLiteral("Umowa"), QString(), previewFolder()), target);
    EXPECT_FALSE(QFile::exists(target)) << "a stale preview must not pass for the missing file";
}

// The limit is in bytes, not characters. "ł" takes two bytes in UTF-8, so the full name would need
// 400 bytes plus 4 for ".jpg", although its 204 characters would pass a limit of 255 characters.
// The cut must spare the extension, by which other programs recognise the file.
TEST_F(AttachmentPreviewCopy, VeryLongNameIsShortenedToAValidFileName)
{
    const QString storedPath = filesFolder() + stored(QStringLiteral("{L}.jpg"), "long");
    const QString target = PreviewCopy(storedPath, QString(200, QChar(0x0142)), QString(), previewFolder());   // 200 × "ł"
    EXPECT_TRUE(target.endsWith(QStringLiteral(".jpg")));
    EXPECT_LE(QFileInfo(target).fileName().toUtf8().size(), 255);
    EXPECT_EQ(readAll(target), QByteArray("long"));
}

// Characters other than Latin letters and digits are dropped, not replaced, so "pd\nf" becomes
// "pdf". If nothing is left, as with "\r\n", the dot goes too. What remains is cut to its first
// ten characters: sixteen letters from a to p end at j.
TEST(AttachmentFileNames, StoredExtensionKeepsOnlyLatinLettersAndDigits)
{
    const struct
    {
        QString source;
        QString ext;
    } cases[] = {
        {"/a/skan.pdf", ".pdf"},
        {"/a/skan.JPEG", ".JPEG"},        // the case as written
        {"/a/arch.tar.Gz", ".Gz"},
        {"/a/skan.pd\nf", ".pdf"},
        {"/a/skan.jp\tg", ".jpg"},
        {"/a/skan.b\\c", ".bc"},
        {"/a/skan.p d f ", ".pdf"},
        {"/a/skan.\r\n", ""},
        {"/a/skan.ąę", ""},
        {"/a/skan.mp4ł", ".mp4"},
        {"/a/skan.", ""},
        {"/a/bez", ""},
        {"/a/skan.abcdefghijklmnop", ".abcdefghij"},
        {"/a/skan." + QString(250, QChar('x')), "." + QString(kStoredExtensionLength, QChar('x'))},
    };
    // kStoredExtensionLength does not count the dot, so the longest result is one character longer
    // than the constant.
    for (const auto& c : cases)
        EXPECT_EQ(StoredExtension(c.source), c.ext) << c.source.toStdString();
}

using AttachmentStoredNames = AttachmentFolders;

// Whatever the source file is called, its stored name is a GUID and a plain extension,
// and the entry finds its file again after the "Pliki" text is written and read back.
TEST_F(AttachmentStoredNames, OddSourceNamesGivePlainStoredNames)
{
    // The long name is 252 bytes, which still fits the usual 255-byte limit for a source file,
    // while its extension is far beyond what a stored name keeps.
    const QStringList sources = {"skan.pd\nf", "skan.jp\tg", "skan.b\\c", "umowa.PDF", "a." + QString(250, QChar('x')),
                                 "bez"};
    // Anchored at both ends, so nothing may follow the extension, which is one to ten characters
    // long or absent together with its dot.
    const QRegularExpression plain(QStringLiteral("^\\{[0-9A-F]{8}(-[0-9A-F]{4}){3}-[0-9A-F]{12}\\}(\\.[A-Za-z0-9]{1,10})?$"));
    P_DocFiles list;
    list.append(P_DocFile());
    // Each source holds its own name as content, which lets the last loop tell the files apart.
    // ASSERT alone would not reveal a failed copy, since AddFile returns true for that as well;
    // the size check after the loop does.
    for (const QString& name : sources)
        ASSERT_TRUE(list[0].AddFile(QString(), source(name, name.toUtf8()), true, filesFolder()));
    ASSERT_EQ(list[0].Files.size(), sources.size());

    P_DocFiles back;
    // The new list knows nothing but the text, so a stored name damaged in writing or reading
    // would no longer lead to its file.
    back.AttachmentsFromText(list.AttachmentsToText());
    ASSERT_EQ(back.size(), 1);
    ASSERT_EQ(back[0].Files.size(), sources.size());
    // Entry k is compared with source k, so the files must also come back from the text in the
    // order they were added.
    for (qsizetype k = 0; k < sources.size(); ++k) {
        const QString stored = back[0].Files.at(k).StoredName;
        EXPECT_TRUE(plain.match(stored).hasMatch()) << stored.toStdString();
        // Skips the 38 characters of the GUID. For "bez" nothing is left, which equals its empty
        // stored extension.
        EXPECT_EQ(stored.mid(38), StoredExtension(sources.at(k))) << stored.toStdString();
        EXPECT_EQ(readAll(back[0].FilePath(k, filesFolder())), sources.at(k).toUtf8()) << stored.toStdString();
    }
    EXPECT_EQ(storedFiles().size(), sources.size());
}
