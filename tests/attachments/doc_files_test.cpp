// Attachments and their files: taking files in, paths and labels, and which
// operations touch the files on disk.
#include "AttachmentFolders.h"

#include <QFile>
#include <QRegularExpression>

using testsupport::readAll;

namespace {

// Anchored at the start only, so an extension may follow. The match is 38 characters long: 32
// upper-case hex digits, four hyphens and two braces.
const QRegularExpression kGuid(QStringLiteral(
    "^\\{[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\\}"));

// Appends the entries directly instead of through AddFile, so a test can list names that taking a
// file in would not produce, such as "../outside.txt" or an empty one, and nothing is written to
// disk.
P_DocFile withFiles(std::initializer_list<P_FileItem> files)
{
    P_DocFile a;
    for (const P_FileItem& f : files)
        a.Files.append(f);
    return a;
}

} // namespace

using AttachmentFiles = AttachmentFolders;

TEST_F(AttachmentFiles, CopyStoresUnderNewGuidNameWithExtensionAsWritten)
{
    const QString path = source(QStringLiteral("Faktura łódź.JpG"), "picture bytes");
    P_DocFile a;
    // The empty first argument makes AddFile take the display name from the source file, without
    // its extension. With copying on, the second argument is a real path to read from.
    ASSERT_TRUE(a.AddFile(QString(), path, true, filesFolder()));
    ASSERT_EQ(a.Files.size(), 1);
    const P_FileItem& f = a.Files.at(0);
    EXPECT_EQ(f.Name, QStringLiteral("Faktura łódź"));
    // 38 characters of GUID with braces, plus the four of ".JpG".
    EXPECT_EQ(f.StoredName.size(), 38 + 4);
    EXPECT_TRUE(kGuid.match(f.StoredName).hasMatch()) << f.StoredName.toStdString();
    EXPECT_TRUE(f.StoredName.endsWith(QStringLiteral(".JpG")));
    EXPECT_EQ(readAll(a.FilePath(0, filesFolder())), QByteArray("picture bytes"));
    EXPECT_EQ(readAll(path), QByteArray("picture bytes")) << "the source must stay where it was";
}

// A given name wins over the source's own: scan.pdf is listed as "Umowa" but keeps ".pdf" in its
// stored name. README has no dot, so its stored name is the bare 38-character GUID.
TEST_F(AttachmentFiles, CopyKeepsGivenNameAndHandlesSourcesWithoutExtension)
{
    P_DocFile a;
    a.AddFile(QStringLiteral("Umowa"), source(QStringLiteral("scan.pdf"), "pdf"), true, filesFolder());
    a.AddFile(QString(), source(QStringLiteral("README"), "plain"), true, filesFolder());
    ASSERT_EQ(a.Files.size(), 2);
    EXPECT_EQ(a.Files.at(0).Name, QStringLiteral("Umowa"));
    EXPECT_TRUE(a.Files.at(0).StoredName.endsWith(QStringLiteral(".pdf")));
    EXPECT_EQ(a.Files.at(1).Name, QStringLiteral("README"));
    EXPECT_EQ(a.Files.at(1).StoredName.size(), 38);
    EXPECT_EQ(readAll(a.FilePath(1, filesFolder())), QByteArray("plain"));
}

// Stored names do not depend on the source path or content, so a repeated source is neither merged
// nor refused. Two entries that shared one stored file would both break when one of them was
// deleted.
TEST_F(AttachmentFiles, SameSourceTwiceIsStoredTwice)
{
    const QString path = source(QStringLiteral("a.png"), "png");
    P_DocFile a;
    a.AddFile(QString(), path, true, filesFolder());
    a.AddFile(QString(), path, true, filesFolder());
    ASSERT_EQ(a.Files.size(), 2);
    EXPECT_NE(a.Files.at(0).StoredName, a.Files.at(1).StoredName);
    EXPECT_EQ(storedFiles().size(), 2);
}

// The return value tells whether a source path was given, not whether a file was added. An empty
// path gives false with or without copying, while a missing file or a folder gives true and still
// leaves the list empty. Callers that need to know must look at Files.
TEST_F(AttachmentFiles, FailedOrEmptySourceAddsNothing)
{
    P_DocFile a;
    EXPECT_FALSE(a.AddFile(QStringLiteral("x"), QString(), true, filesFolder()));
    EXPECT_FALSE(a.AddFile(QStringLiteral("x"), QString(), false, {}));
    EXPECT_TRUE(a.AddFile(QStringLiteral("x"), src.file(QStringLiteral("gone.pdf")), true, filesFolder()));
    EXPECT_TRUE(a.AddFile(QStringLiteral("x"), src.path(), true, filesFolder())) << "a folder is no file to copy";
    EXPECT_TRUE(a.Files.isEmpty());
    EXPECT_TRUE(storedFiles().isEmpty());
}

TEST_F(AttachmentFiles, CopyWithoutFilesFolderAddsNothingAndWritesNowhere)
{
    P_DocFile a;
    // The source exists here, so the missing files folder is the sole reason nothing is added; as
    // with a failed copy, the result is still true.
    EXPECT_TRUE(a.AddFile(QString(), source(QStringLiteral("a.pdf"), "x"), true, QString()));
    EXPECT_TRUE(a.Files.isEmpty());
    EXPECT_EQ(a.FilePath(0, QString()), QString());
}

// With copying off the second argument is already a stored name and is kept word for word. An
// empty display name stays empty too, whereas a copy would fill it from the source. The folder is
// not needed and may be empty.
TEST_F(AttachmentFiles, AddWithoutCopyAppendsAsGivenAndCreatesNoFile)
{
    P_DocFile a;
    EXPECT_TRUE(a.AddFile(QString(), QStringLiteral("{X}.pdf"), false, {}));
    EXPECT_TRUE(a.AddFile(QStringLiteral("Strona"), QStringLiteral("abc.tif"), false, {}));
    EXPECT_EQ(a.Files, (QList<P_FileItem>{{QString(), QStringLiteral("{X}.pdf")},
                                           {QStringLiteral("Strona"), QStringLiteral("abc.tif")}}));
    EXPECT_TRUE(storedFiles().isEmpty());
}

// A stored name must be a single path component. "sub/file.txt" is refused although it would stay
// below the files folder, and "." and ".." are refused although they contain no slash. The answer
// is an empty string, which callers must check before opening anything.
TEST_F(AttachmentFiles, FilePathOnlyForPlainStoredNamesInRange)
{
    struct Case { const char* stored; bool inside; };
    const Case cases[] = {
        {"{A}.pdf", true},
        {"name with spaces.jpg", true},
        {"back\\slash.txt", true},       // a plain character on this system
        {":skan.jpg", true},             // not a Qt resource: still in the files folder
        {"", false},
        {".", false},
        {"..", false},
        {"../outside.txt", false},
        {"sub/file.txt", false},
        {"/etc/passwd", false},
    };
    for (const Case& c : cases) {
        const P_DocFile a = withFiles({{QStringLiteral("n"), QString::fromUtf8(c.stored)}});
        // filesFolder() ends with a slash, so plain joining gives the exact expected path. The
        // files need not exist: FilePath works from the name alone.
        const QString expected = c.inside ? filesFolder() + QString::fromUtf8(c.stored) : QString();
        EXPECT_EQ(a.FilePath(0, filesFolder()), expected) << c.stored;
    }
    const P_DocFile a = withFiles({{QStringLiteral("n"), QStringLiteral("x.pdf")}});
    // One entry means index 0 is the only valid one; -1 and 1 fall just outside on either side and
    // give an empty path, not a crash.
    EXPECT_EQ(a.FilePath(-1, filesFolder()), QString());
    EXPECT_EQ(a.FilePath(1, filesFolder()), QString());
}

// The index counts from zero but the label from one: k = 1 of three files gives " (2/3)
// Faktura.pdf", with the name from Name and the extension from StoredName. The leading space
// belongs to the label. An empty stored name or an index out of range gives an empty label.
TEST(AttachmentLabel, CountsFromOneAndKeepsExtensionCase)
{
    struct Case { QList<P_FileItem> files; qsizetype k; QString label; };
    const QList<Case> cases = {
        {{{"A", "1.jpg"}, {"Faktura", "2.pdf"}, {"C", "3.jpg"}}, 1, " (2/3) Faktura.pdf"},
        {{{"", "{G}.jpg"}}, 0, " (1/1) .jpg"},
        {{{"A", "1.jpg"}, {"B", "2.jpg"}, {"Strona", "{G}.PNG"}}, 2, " (3/3) Strona.PNG"},
        {{{"bez", "{G}"}}, 0, " (1/1) bez"},
        {{{"x", ""}}, 0, ""},
        {{{"x", "1.jpg"}}, 1, ""},
        {{{"x", "1.jpg"}}, -1, ""},
    };
    for (const Case& c : cases) {
        P_DocFile a;
        a.Files = c.files;
        EXPECT_EQ(a.FileLabel(c.k), c.label) << c.label.toStdString();
    }
    P_DocFile many;
    for (int i = 0; i < 12; ++i)
        many.Files.append({QStringLiteral("p"), QStringLiteral("s.tif")});
    // Index 9 of 12 reads as 10/12, so the number is a plain count with two digits where needed.
    EXPECT_EQ(many.FileLabel(9), QStringLiteral(" (10/12) p.tif"));
}

TEST_F(AttachmentFiles, EditingEntriesNeverTouchesStoredFiles)
{
    P_DocFile a = withFiles({{"A", stored("a.jpg", "A")}, {"B", stored("b.jpg", "B")}, {"C", stored("c.jpg", "C")}});
    // Swapping the ends turns A, B, C into C, B, A. Name and stored name move together, so each
    // entry still leads to its own file.
    a.SwapFiles(0, 2);
    EXPECT_EQ(a.Files, (QList<P_FileItem>{{"C", "c.jpg"}, {"B", "b.jpg"}, {"A", "a.jpg"}}));
    a.SwapFiles(1, 1);
    a.SwapFiles(0, 7);                      // out of range: nothing
    a.SetFileName(1, QStringLiteral("Nowa"));
    a.SetFileName(5, QStringLiteral("ignored"));
    EXPECT_EQ(a.Files, (QList<P_FileItem>{{"C", "c.jpg"}, {"Nowa", "b.jpg"}, {"A", "a.jpg"}}));
    // Renaming entry 1 to "Nowa" changed the display name alone; its stored name is still b.jpg,
    // and the content "B" proves the path was not redirected.
    EXPECT_EQ(readAll(a.FilePath(1, filesFolder())), QByteArray("B"));

    a.RemoveFile(0);
    a.RemoveFile(9);
    EXPECT_EQ(a.Files, (QList<P_FileItem>{{"Nowa", "b.jpg"}, {"A", "a.jpg"}}));

    a.Code = QStringLiteral("K");
    a.Held = true;
    a.Clear();
    // Held is still true at this point, so the held mark does not count as content for IsEmpty.
    EXPECT_TRUE(a.IsEmpty());
    EXPECT_TRUE(a.Held) << "Clear leaves the held mark alone";
    // c.jpg left the list through RemoveFile and the other two through Clear, yet all three remain
    // on disk. Deleting is a separate step for the caller.
    EXPECT_EQ(storedFiles(), (QStringList{"a.jpg", "b.jpg", "c.jpg"}));
}

// IsEmpty does not trim: a single space in the code or a tab in the notes makes the attachment
// non-empty. Trimming here would let something the user typed pass for nothing.
TEST(AttachmentEmpty, BlanksCountAsContent)
{
    struct Case { QString code, number, notes; bool withFile; bool empty; };
    const Case cases[] = {
        {"", "", "", false, true},
        {" ", "", "", false, false},
        {"", "1", "", false, false},
        {"", "", "\t", false, false},
        {"", "", "", true, false},
    };
    for (const Case& c : cases) {
        P_DocFile a;
        a.Code = c.code;
        a.Number = c.number;
        a.Notes = c.notes;
        // The entry has no display name and no file behind it, so its mere presence in Files is
        // what counts as content.
        if (c.withFile)
            a.AddFile(QString(), QStringLiteral("s.pdf"), false, {});
        EXPECT_EQ(a.IsEmpty(), c.empty) << c.code.toStdString() << "/" << c.number.toStdString();
    }
}

TEST_F(AttachmentFiles, DeleteFilesAndClearRemovesItsFilesSkippingMissingAndUnsafeOnes)
{
    // The files folder lies directly under root, so "../outside.txt" would reach this very file if
    // the name were followed.
    const QString outside = root.file(QStringLiteral("outside.txt"));
    testsupport::writeAll(outside, "keep me");
    // Present in the files folder but not listed by the attachment, so it must survive: deletion
    // goes by the list, not by the folder.
    stored("other.jpg");
    P_DocFile a = withFiles({{"A", stored("a.jpg")}, {"gone", "missing.jpg"}, {"evil", "../outside.txt"},
                             {"B", stored("b.pdf")}});
    a.Code = QStringLiteral("K");
    a.Held = true;
    // The missing and the refused name stand between a.jpg and b.pdf, so b.pdf disappears only if
    // the loop carries on past both. Unlike Clear, this call also resets Held.
    a.DeleteFilesAndClear(filesFolder());
    EXPECT_TRUE(a.IsEmpty());
    EXPECT_FALSE(a.Held);
    EXPECT_EQ(storedFiles(), QStringList{"other.jpg"});
    EXPECT_EQ(readAll(outside), QByteArray("keep me"));
}

TEST_F(AttachmentFiles, DeleteAndRemoveAttachmentDifferOnlyInTheFiles)
{
    // Writes the three files anew on every call, so the second half of the test starts with a full
    // folder even though the first half deleted a1.jpg and a2.jpg.
    auto make = [this] {
        P_DocFiles list;
        list.append(withFiles({{"A", stored("a1.jpg")}, {"B", stored("a2.jpg")}}));
        list.append(withFiles({{"C", stored("b1.jpg")}}));
        list[0].Code = QStringLiteral("first");
        list[1].Code = QStringLiteral("second");
        return list;
    };
    P_DocFiles list = make();
    EXPECT_TRUE(list.DeleteAttachment(0, filesFolder()));
    // One attachment is left after the first call, so index 3 is out of range: the result is false
    // and neither list nor disk changes.
    EXPECT_FALSE(list.DeleteAttachment(3, filesFolder()));
    ASSERT_EQ(list.size(), 1);
    EXPECT_EQ(list.at(0).Code, QStringLiteral("second"));
    EXPECT_EQ(storedFiles(), QStringList{"b1.jpg"});

    list = make();
    // Drops "second" from the list while b1.jpg stays on disk. The call with -1 must then be
    // ignored and leave "first" in place.
    list.RemoveAttachment(1);
    list.RemoveAttachment(-1);
    ASSERT_EQ(list.size(), 1);
    EXPECT_EQ(list.at(0).Code, QStringLiteral("first"));
    EXPECT_EQ(storedFiles(), (QStringList{"a1.jpg", "a2.jpg", "b1.jpg"}));
}

// Code and number must both match within one attachment, with case and blanks significant. "SAD"
// with an empty number is not found, although a has that code and b has an empty number, so halves
// of different attachments do not combine.
TEST(AttachmentList, CountsFilesAndFindsExactCodeAndNumber)
{
    P_DocFiles list;
    EXPECT_EQ(list.CountFiles(), 0);
    P_DocFile a = withFiles({{"", "1.jpg"}, {"", "2.jpg"}});
    a.Code = QStringLiteral("SAD");
    a.Number = QStringLiteral("24PL0001");
    P_DocFile b = withFiles({{"", "3.pdf"}});
    P_DocFile c;
    c.Code = QStringLiteral("Faktura");
    list << a << b << c;
    // Two files in a, one in b and none in c: the total counts files, not attachments.
    EXPECT_EQ(list.CountFiles(), 3);

    struct Case { QString code, number; bool found; };
    const Case cases[] = {
        {"SAD", "24PL0001", true},
        {"sad", "24PL0001", false},
        {"SAD", "24pl0001", false},
        {"SAD", "", false},
        {"Faktura", "", true},
        {"", "", true},          // b has empty code and number
        {"SAD ", "24PL0001", false},
    };
    for (const Case& t : cases)
        EXPECT_EQ(list.ContainsCodeAndNumber(t.code, t.number), t.found)
            << t.code.toStdString() << "/" << t.number.toStdString();
}
