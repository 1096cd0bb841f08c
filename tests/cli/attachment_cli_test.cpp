// The attachment verbs of the command line over a real archive and real files.
#include "PgServer.h"
#include "TestFolders.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <gtest/gtest.h>

#include <poppler-qt6.h>

#include <algorithm>
#include <memory>
#include <vector>

using testsupport::runCli;
using testsupport::TempFolder;

namespace {

// Drives the attachment commands through the command line and checks exit codes, printed text and
// the files left under ZV_Files. The fixture starts from a new archive whose one document has
// attachment 1 with the text file as file 1, and the tests then change it and read it back with
// show. The server tests build a similar document in a PostgreSQL database, start many programs at
// once against it and look only at the final state. Attachments and files are numbered from 1 on
// the command line, while the JSON arrays start at 0.
struct AttachmentCli : ::testing::Test
{
    TempFolder dir;
    TempFolder source;
    // Built from dir, so dir has to stay declared above it: members are initialised in order of
    // declaration.
    QString archive = dir.file("skrytn.skdb");
    QString id;
    QString jpg, txt;

    int cli(QStringList args, QByteArray* out = nullptr, QByteArray* err = nullptr)
    {
        return runCli(QStringList{"--archive", archive} + args, out, err);
    }
    // Takes the command line's 1-based number, so files(1) reads array index 0. A number that is
    // not there yields an empty array, not a crash.
    QJsonArray files(int attachment)
    {
        QByteArray out;
        EXPECT_EQ(cli({"show", id, "--group", "1"}, &out), 0);
        return QJsonDocument::fromJson(out).object()["attachments"].toArray().at(attachment - 1).toObject()["files"].toArray();
    }
    // QDir sorts by name by default, so two listings of the same files compare equal.
    QStringList stored() const { return QDir(dir.file("ZV_Files")).entryList(QDir::Files); }

    // Each step needs the one before it: add needs the archive and attach needs the printed
    // identifier. Only the text file is attached; the picture stays outside the archive for the
    // tests to add.
    void SetUp() override
    {
        ASSERT_EQ(cli({"init"}), 0);
        QByteArray out;
        ASSERT_EQ(cli({"add", "--group", "1", "--set", "Nazwa=Umowa"}, &out), 0);
        id = QString::fromUtf8(out).trimmed();
        jpg = source.file("strona.jpg");
        QImage image(200, 100, QImage::Format_RGB32);
        image.fill(Qt::green);
        ASSERT_TRUE(image.save(jpg));
        txt = source.file("opis.txt");
        ASSERT_TRUE(testsupport::writeAll(txt, "opis"));
        ASSERT_EQ(cli({"attach", id, "--group", "1", "--code", "A", txt}), 0);
    }
};

} // namespace

TEST_F(AttachmentCli, AddMergeExportAndRemoveFiles)
{
    // The same picture given twice becomes two entries, files 2 and 3 after the text file.
    ASSERT_EQ(cli({"add-files", id, "--group", "1", "--attachment", "1", jpg, jpg}), 0);
    EXPECT_EQ(files(1).size(), 3);

    QByteArray out;
    // Merging appends a new file and keeps its sources, so with three files present the printed
    // number is 4 and the result is at index 3.
    ASSERT_EQ(cli({"merge-files", id, "--group", "1", "--attachment", "1", "--files", "2,3"}, &out), 0);
    EXPECT_EQ(out.trimmed(), "4");
    EXPECT_EQ(files(1).at(3).toObject()["name"].toString(), "strona");

    const QString exported = source.file("wynik.pdf");
    ASSERT_EQ(cli({"export-file", id, "--group", "1", "--attachment", "1", "--file", "4", "--out", exported}), 0);
    auto pdf = Poppler::Document::load(exported);
    ASSERT_TRUE(pdf);
    // One page for each merged picture.
    EXPECT_EQ(pdf->numPages(), 2);

    ASSERT_EQ(cli({"remove-file", id, "--group", "1", "--attachment", "1", "--file", "4"}), 0);
    EXPECT_EQ(files(1).size(), 3);
    // The document lists three files again, but the disk still holds four: the text, two pictures
    // and the merged PDF. Emptying the trash brings it down to three.
    EXPECT_EQ(stored().size(), 4) << "the removed file waits in the trash";
    ASSERT_EQ(cli({"trash", "empty"}), 0);
    EXPECT_EQ(stored().size(), 3);
}

TEST_F(AttachmentCli, ErrorsPrintOneLineAndChangeNothing)
{
    const QStringList before = stored();
    struct Case { QStringList args; const char* message; };
    // The numbers sit just outside what exists: attachment 2 of one, and file 0 below the first.
    // The merge names the text file, and the export aims at a file that SetUp wrote.
    const QList<Case> cases = {
        {{"add-files", id, "--group", "1", "--attachment", "2", jpg}, "no attachment 2"},
        {{"add-files", id, "--group", "1", "--attachment", "1", source.file("brak.jpg")}, "no such file"},
        {{"remove-file", id, "--group", "1", "--attachment", "1", "--file", "0"}, "no file 0"},
        {{"merge-files", id, "--group", "1", "--attachment", "1", "--files", "1"}, "neither a picture nor a PDF"},
        {{"export-file", id, "--group", "1", "--attachment", "1", "--file", "1", "--out", txt}, "exists already"},
        {{"remove-file", "{nie-ma}", "--group", "1", "--attachment", "1", "--file", "1"}, "no document"},
    };
    for (const Case& c : cases) {
        QByteArray err;
        EXPECT_NE(cli(c.args, nullptr, &err), 0) << c.args.join(' ').toStdString();
        EXPECT_TRUE(err.contains(c.message)) << err.toStdString();
        EXPECT_EQ(err.count('\n'), 1) << err.toStdString();
    }
    // The listing on disk and the document's file count together show that no refused command
    // added or removed a file.
    EXPECT_EQ(stored(), before);
    EXPECT_EQ(files(1).size(), 1);
}

// Ten programs adding a file each to one document of a server archive at once: a
// save that another one beat is made again on the document as it now is, so every
// program succeeds and the document lists every file.
namespace {

// A server archive with one document holding attachment "A" with one file.
struct ServerDocument
{
    TempFolder shared;
    TempFolder source;
    QString archive;
    QString id;

    int cli(const QStringList& args, QByteArray* out = nullptr, QByteArray* err = nullptr) const
    {
        return runCli(QStringList{"--archive", archive} + args, out, err);
    }
    // A void method because ASSERT macros return from the function they stand in. That ends only
    // create(), so callers wrap it in ASSERT_NO_FATAL_FAILURE. It also sets archive and id, which
    // the other methods need.
    void create()
    {
        archive = testsupport::PgServer::shared()->newDatabase();
        ASSERT_EQ(cli({"init", "--files-folder", shared.path()}), 0);
        QByteArray out;
        ASSERT_EQ(cli({"add", "--group", "1", "--set", "Nazwa=Umowa"}, &out), 0);
        id = QString::fromUtf8(out).trimmed();
        const QString first = source.file("opis.txt");
        ASSERT_TRUE(testsupport::writeAll(first, "opis"));
        ASSERT_EQ(cli({"attach", id, "--group", "1", "--code", "A", first}), 0);
    }
    // Starts every command at once and expects each to succeed.
    void runAtOnce(const QList<QStringList>& commands) const
    {
        // QProcess can be neither copied nor moved, hence the pointers.
        std::vector<std::unique_ptr<QProcess>> programs;
        for (const QStringList& args : commands) {
            auto p = std::make_unique<QProcess>();
            // start() returns without waiting for the program to end, so all of them are under way
            // before the loop below waits for the first.
            p->start(QStringLiteral(SKRYTNIK_CLI_PATH), QStringList{"--archive", archive} + args);
            programs.push_back(std::move(p));
        }
        for (auto& p : programs) {
            ASSERT_TRUE(p->waitForFinished(120000));
            // The exit code means something only after a normal exit, so both are checked.
            EXPECT_EQ(p->exitStatus(), QProcess::NormalExit);
            EXPECT_EQ(p->exitCode(), 0) << p->readAllStandardError().toStdString();
        }
    }
    QJsonObject show() const
    {
        QByteArray out;
        EXPECT_EQ(cli({"show", id, "--group", "1"}, &out), 0);
        return QJsonDocument::fromJson(out).object();
    }
};

} // namespace

TEST(AttachmentCliServer, TenConcurrentAddFilesAllKeepTheirFile)
{
    SKIP_WITHOUT_POSTGRES();
    ServerDocument doc;
    ASSERT_NO_FATAL_FAILURE(doc.create());
    QList<QStringList> commands;
    QStringList names;
    for (int i = 0; i < 10; ++i) {
        const QString name = QStringLiteral("strona%1").arg(i);
        names << name;
        const QString file = doc.source.file(name + ".txt");
        ASSERT_TRUE(testsupport::writeAll(file, name.toUtf8()));
        // All ten name the same document and attachment, which makes their saves collide.
        commands << QStringList{"add-files", doc.id, "--group", "1", "--attachment", "1", file};
    }
    doc.runAtOnce(commands);

    const QJsonArray files = doc.show()["attachments"].toArray().at(0).toObject()["files"].toArray();
    QStringList listed;
    for (const QJsonValue& f : files)
        listed << f.toObject()["name"].toString();
    names << "opis";
    // Which program saves first is open, so both lists are sorted. A lost save would leave fewer
    // than the eleven names, ten new ones and "opis".
    std::sort(names.begin(), names.end());
    std::sort(listed.begin(), listed.end());
    EXPECT_EQ(listed, names);
    // Every listed file lies in the shared folder, and nothing else does.
    QStringList stored;
    for (const QJsonValue& f : files)
        stored << f.toObject()["stored"].toString();
    // Comparing whole lists also catches a file that a beaten save left behind and a stored name
    // listed twice.
    QStringList present = QDir(doc.shared.path() + "/ZV_Files").entryList(QDir::Files);
    std::sort(stored.begin(), stored.end());
    std::sort(present.begin(), present.end());
    EXPECT_EQ(stored, present);
}

// The other verbs that load, change and save one document do the same: five new
// attachments and five edits at once all succeed and every attachment is kept.
TEST(AttachmentCliServer, ConcurrentAttachAndEditAllSucceed)
{
    SKIP_WITHOUT_POSTGRES();
    ServerDocument doc;
    ASSERT_NO_FATAL_FAILURE(doc.create());
    QList<QStringList> commands;
    // "A" and then B0 to B4 are added in sorted order already, so only the listed codes need
    // sorting later.
    QStringList codes{"A"};
    for (int i = 0; i < 5; ++i) {
        const QString file = doc.source.file(QStringLiteral("aneks%1.txt").arg(i));
        ASSERT_TRUE(testsupport::writeAll(file, "aneks"));
        codes << QStringLiteral("B%1").arg(i);
        commands << QStringList{"attach", doc.id, "--group", "1", "--code", codes.last(), file};
        // Any of the five edits may be saved last, so the test does not check the final name. What
        // counts is that no edit drops an attachment.
        commands << QStringList{"edit", doc.id, "--group", "1", "--set", QStringLiteral("Nazwa=Umowa %1").arg(i)};
    }
    doc.runAtOnce(commands);

    const QJsonObject shown = doc.show();
    QStringList listed;
    for (const QJsonValue& a : shown["attachments"].toArray())
        listed << a.toObject()["code"].toString();
    std::sort(listed.begin(), listed.end());
    EXPECT_EQ(listed, codes);
    // One file from create() and one from each of the five new attachments.
    EXPECT_EQ(QDir(doc.shared.path() + "/ZV_Files").entryList(QDir::Files).size(), 6);
}
