// Line breaks in attachment texts and deletes of files other documents list.
#include "CliRig.h"
#include "TestArchive.h"
#include "attachments/DocFiles.h"

#include <QFile>
#include <QSqlQuery>

using reliability::CliRig;

namespace {

TEST(AttachmentText, EveryValueIsWrittenOnOneLine)
{
    struct Case { QString value; QString stored; };
    // In the second case the pair \r\n counts as one break, so three breaks give three spaces. The
    // last two cases put a '#' at the start of a line, where the list text keeps stored file
    // names; a break left in place there could be read back as a file entry.
    const QList<Case> cases = {
        {"zapłacono\nprzelewem", "zapłacono przelewem"},
        {"a\r\nb\rc\nd", "a b c d"},
        {"Uwagi:\n#{AAAA}.pdf", "Uwagi: #{AAAA}.pdf"},
        {"\n#PLIK#\n", " #PLIK# "},
    };
    for (const Case& c : cases) {
        P_DocFiles files;
        P_DocFile a;
        a.Code = c.value;
        a.Number = c.value;
        a.Notes = c.value;
        // The value is also used as the shown name of a file, while the stored name is plain, so
        // the checks below show that the two lines of a file entry stay apart.
        a.Files.append({c.value, "{1}.pdf"});
        files.append(a);
        P_DocFiles back;
        // Goes through the text form and back, because a stray line would only show up as an extra
        // entry or a cut value when the text is read again.
        back.AttachmentsFromText(files.AttachmentsToText());
        // Stops the test here on a wrong count, since back[0] is read next.
        ASSERT_EQ(back.size(), 1) << c.value.toStdString();
        EXPECT_EQ(back[0].Code, c.stored);
        EXPECT_EQ(back[0].Number, c.stored);
        EXPECT_EQ(back[0].Notes, c.stored);
        ASSERT_EQ(back[0].Files.size(), 1);
        EXPECT_EQ(back[0].Files[0].Name, c.stored);
        EXPECT_EQ(back[0].Files[0].StoredName, "{1}.pdf");
    }
}

TEST_F(CliRig, NotesNamingAnotherDocumentsFileCannotDeleteIt)
{
    const QString d1 = add(1, "Pierwszy");
    ASSERT_EQ(cli({"attach", d1, "--group", "1", source("f.txt")}), 0);
    const QString s1 = attachments(d1)[0].toObject()["files"].toArray()[0].toObject()["stored"].toString();
    ASSERT_TRUE(QFile::exists(storedFile(s1)));

    const QString d2 = add(1, "Drugi");
    // The second line of the notes is exactly the line that would list document 1's stored file.
    ASSERT_EQ(cli({"attach", d2, "--group", "1", "--notes", "Uwagi:\n#" + s1, source("g.txt")}), 0);
    const QJsonArray a2 = attachments(d2);
    ASSERT_EQ(a2.size(), 1);
    EXPECT_EQ(a2[0].toObject()["notes"].toString(), "Uwagi: #" + s1);
    // Only g.txt is listed; a second entry here would mean that the line from the notes was taken
    // for a file.
    EXPECT_EQ(a2[0].toObject()["files"].toArray().size(), 1);

    // The deleted document waits in the trash; emptying it deletes only what nobody lists.
    ASSERT_EQ(cli({"delete", d2, "--group", "1"}), 0);
    ASSERT_EQ(cli({"trash", "empty"}), 0);
    EXPECT_TRUE(QFile::exists(storedFile(s1)));
    // The copy of g.txt is gone and the copy of f.txt is the only file left, so emptying the trash
    // did delete something.
    EXPECT_EQ(storedFiles(), QStringList{s1});
}

TEST_F(CliRig, LineBreakInSourceFileNameStaysInTheName)
{
    const QString d = add(1, "Skan");
    // The source file really has a line break in its name on disk, so attach must open it under
    // the true name and clean only the name it records.
    ASSERT_EQ(cli({"attach", d, "--group", "1", "--notes", "zapłacono\nprzelewem", source("skan\n#x.txt")}), 0);
    const QJsonArray a = attachments(d);
    ASSERT_EQ(a.size(), 1);
    EXPECT_EQ(a[0].toObject()["notes"].toString(), "zapłacono przelewem");
    const QJsonArray files = a[0].toObject()["files"].toArray();
    ASSERT_EQ(files.size(), 1);
    // The shown name loses the extension and gets a space for the break: "skan\n#x.txt" becomes
    // "skan #x".
    EXPECT_EQ(files[0].toObject()["name"].toString(), "skan #x");
    EXPECT_TRUE(QFile::exists(storedFile(files[0].toObject()["stored"].toString())));
}

TEST_F(CliRig, DeleteKeepsFilesAStoredListAlreadySharesAndDropsTheRest)
{
    // An archive damaged before the fix: document 2's list names document 1's file.
    const QString d1 = add(1, "Pierwszy");
    ASSERT_EQ(cli({"attach", d1, "--group", "1", source("f.txt")}), 0);
    const QString s1 = attachments(d1)[0].toObject()["files"].toArray()[0].toObject()["stored"].toString();
    const QString d2 = add(1, "Drugi");
    ASSERT_EQ(cli({"attach", d2, "--group", "1", source("g.txt")}), 0);
    const QString s2 = attachments(d2)[0].toObject()["files"].toArray()[0].toObject()["stored"].toString();
    {
        // The block ends the query and this direct connection before the next CLI run opens the
        // archive.
        TBazaDM dm;
        ASSERT_TRUE(dm.Connect(archive));
        QSqlQuery q = dm.newQuery();
        q.prepare("update DK_ITEMS set Pliki = Pliki || ? where ID = ?");
        // Written in the list's own form, a '*' line with the shown name and a '#' line with the
        // stored name, and appended straight to the column, past the code that cleans line breaks.
        q.addBindValue(QStringLiteral("*obcy\r\n#%1\r\n").arg(s1));
        q.addBindValue(d2);
        ASSERT_TRUE(q.exec());
    }
    // Proves that the appended lines were read as a second file of the same attachment; otherwise
    // the checks below would pass without any sharing.
    ASSERT_EQ(attachments(d2)[0].toObject()["files"].toArray().size(), 2);

    ASSERT_EQ(cli({"delete", d2, "--group", "1"}), 0);
    EXPECT_TRUE(QFile::exists(storedFile(s2))) << "kept by the trash";
    ASSERT_EQ(cli({"trash", "empty"}), 0);
    EXPECT_TRUE(QFile::exists(storedFile(s1))) << "still listed by document 1";
    EXPECT_FALSE(QFile::exists(storedFile(s2))) << "listed by nobody now";
    // Once document 1 is deleted and the trash emptied, nothing lists the shared file, so it has
    // to go as well.
    ASSERT_EQ(cli({"delete", d1, "--group", "1"}), 0);
    ASSERT_EQ(cli({"trash", "empty"}), 0);
    EXPECT_FALSE(QFile::exists(storedFile(s1)));
}

} // namespace
