// copy-archive: an office starts with an archive file and moves to the server, or back.
#include "TestArchive.h"
#include "TestFolders.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using testsupport::runCli;
using testsupport::TempFolder;

namespace {

// Copies an archive from a file to a server database and back, and checks that documents, trash
// and stored files come through unchanged. The helpers read an archive only through the command
// line or its folder and return plain bytes or maps, so two archives are compared with a simple
// equality. A second test checks that a target with documents is refused and left as it was.
QString addDocument(const QString& archive, int group, const QStringList& sets)
{
    QStringList args{"--archive", archive, "add", "--group", QString::number(group)};
    for (const QString& s : sets)
        args << "--set" << s;
    QByteArray out, err;
    // A failure here is recorded but does not stop the test, since ASSERT cannot be used in a
    // function that returns a value.
    EXPECT_EQ(runCli(args, &out, &err), 0) << err.toStdString();
    return QString::fromUtf8(out).trimmed();
}

// The raw output is returned unparsed, so a comparison also covers the order of the rows and how
// values are written.
QByteArray listJson(const QString& archive, int group)
{
    QByteArray out, err;
    EXPECT_EQ(runCli({"--archive", archive, "list", "--group", QString::number(group), "--format", "json"}, &out, &err), 0)
        << err.toStdString();
    return out;
}

QByteArray trashJson(const QString& archive)
{
    QByteArray out, err;
    EXPECT_EQ(runCli({"--archive", archive, "trash", "list", "--format", "json"}, &out, &err), 0) << err.toStdString();
    return out;
}

// Every file of the folder with its bytes.
QMap<QString, QByteArray> filesOf(const QString& folder)
{
    // The map is ordered by name, so equality depends on names and contents and not on the order
    // of the listing. A missing folder gives an empty map.
    QMap<QString, QByteArray> files;
    for (const QFileInfo& f : QDir(folder).entryInfoList(QDir::Files))
        files.insert(f.fileName(), testsupport::readAll(f.filePath()));
    return files;
}

} // namespace

TEST(CopyArchive, FileToServerAndBackKeepsEveryDocumentAndFile)
{
    SKIP_WITHOUT_POSTGRES();
    TempFolder first, shared, last;
    const QString file = first.file("skrytn.skdb");
    ASSERT_EQ(runCli({"--archive", file, "init"}), 0);
    // The values include a slash, a line break and, in the next document, Polish letters, which a
    // careless conversion between the backends would change.
    const QString a = addDocument(file, 1, {"1001=Umowa najmu", "Numer=12/2015", "UWAGI=linia 1\nlinia 2"});
    addDocument(file, 2, {"1001=Polisa ŁÓDŹ", "1002=Auto", "1003=OC"});
    const QString trashed = addDocument(file, 2, {"1001=Do kosza"});
    // Deleted before the copy, so the trash has one item to carry over and two of the three
    // general documents remain.
    ASSERT_EQ(runCli({"--archive", file, "delete", trashed, "--group", "2"}), 0);
    addDocument(file, 6, {"NumerWlasny=W/1", "DataZgl=2015-03-14", "Odprawa=IMPORT"});
    // The length is given explicitly: 3 escaped bytes and 11 characters make 14.
    testsupport::writeAll(first.file("skan.jpg"), QByteArray("\xFF\xD8\xFF jpeg bytes", 14));
    testsupport::writeAll(first.file("umowa.pdf"), QByteArray("%PDF-1.4 pdf bytes"));
    ASSERT_EQ(runCli({"--archive", file, "attach", a, "--group", "1", "--code", "U", first.file("skan.jpg"),
                      first.file("umowa.pdf")}), 0);
    // The extra newline makes grupy.ini differ from its earlier content, so the equality checked
    // below needs the file itself to be copied.
    testsupport::writeAll(first.file("grupy.ini"), testsupport::readAll(first.file("grupy.ini")) + "\n");

    const QString server = testsupport::PgServer::shared()->newDatabase();
    QByteArray out, err;
    // The new database gets no init of its own first; the copy is given the files folder directly.
    ASSERT_EQ(runCli({"copy-archive", "--from", file, "--to", server, "--files-folder", shared.path()}, &out, &err), 0)
        << err.toStdString();
    EXPECT_TRUE(out.contains("customs documents: 1")) << out.toStdString();
    EXPECT_TRUE(out.contains("general documents: 2"));
    EXPECT_TRUE(out.contains("files: 2"));
    EXPECT_TRUE(out.contains("trash items: 1"));
    EXPECT_EQ(trashJson(server), trashJson(file));
    EXPECT_EQ(filesOf(shared.file("ZV_Files")), filesOf(first.file("ZV_Files")));
    // Two empty maps would also be equal, so the count shows that there were files to compare.
    EXPECT_EQ(filesOf(shared.file("ZV_Files")).size(), 2);
    EXPECT_EQ(testsupport::readAll(shared.file("grupy.ini")), testsupport::readAll(first.file("grupy.ini")));
    for (int group : {1, 2, 6})
        EXPECT_EQ(listJson(server, group), listJson(file, group)) << group;

    // New documents and trash items on the server get numbers after the copied ones.
    addDocument(server, 1, {"1001=Nowy na serwerze"});
    const QString secondTrashed = addDocument(server, 1, {"1001=Też do kosza"});
    ASSERT_EQ(runCli({"--archive", server, "delete", secondTrashed, "--group", "1"}, &out, &err), 0) << err.toStdString();

    const QString back = last.file("skrytn.skdb");
    // No files folder is named this time: the files land in ZV_Files beside the new archive file.
    ASSERT_EQ(runCli({"copy-archive", "--from", server, "--to", back}, &out, &err), 0) << err.toStdString();
    // Two copied documents and one added on the server make three; the other new one was deleted
    // and is the second trash item.
    EXPECT_TRUE(out.contains("general documents: 3"));
    EXPECT_TRUE(out.contains("trash items: 2"));
    EXPECT_EQ(trashJson(back), trashJson(server));
    // The documents added on the server have no files, so the set is still that of the first
    // archive.
    EXPECT_EQ(filesOf(last.file("ZV_Files")), filesOf(first.file("ZV_Files")));
    for (int group : {1, 2, 6})
        EXPECT_EQ(listJson(back, group), listJson(server, group)) << group;
}

TEST(CopyArchive, RefusesATargetThatHoldsDocuments)
{
    SKIP_WITHOUT_POSTGRES();
    TempFolder first, shared;
    const QString file = first.file("skrytn.skdb");
    ASSERT_EQ(runCli({"--archive", file, "init"}), 0);
    addDocument(file, 1, {"1001=Z pliku"});
    const QString server = testsupport::PgServer::shared()->newDatabase();
    ASSERT_EQ(runCli({"--archive", server, "init", "--files-folder", shared.path()}), 0);
    addDocument(server, 1, {"1001=Już na serwerze"});
    // Taken before the refused copy, to show afterwards that the server's list is the same byte
    // for byte.
    const QByteArray before = listJson(server, 1);
    QByteArray err;
    EXPECT_NE(runCli({"copy-archive", "--from", file, "--to", server}, nullptr, &err), 0);
    EXPECT_TRUE(err.contains("nie jest puste")) << err.toStdString();
    EXPECT_EQ(err.count('\n'), 1);
    EXPECT_EQ(listJson(server, 1), before);

    // The same target still holds documents, yet the message is about the missing source.
    EXPECT_NE(runCli({"copy-archive", "--from", first.file("brak.skdb"), "--to", server}, nullptr, &err), 0);
    EXPECT_TRUE(err.contains("no such archive"));
    // A server archive is not backed up by this command; the message points to pg_dump instead.
    EXPECT_NE(runCli({"--archive", server, "backup", "--to", shared.path()}, nullptr, &err), 0);
    EXPECT_TRUE(err.contains("pg_dump")) << err.toStdString();
}
