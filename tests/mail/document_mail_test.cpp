// A document's attachments mailed: list lines, outgoing names and files, the whole
// send through the core and through skrytnik-cli.
#include "MailRig.h"
#include "PdfProbe.h"
#include "TestArchive.h"
#include "attachments/FileNames.h"
#include "config/Folders.h"
#include "config/Settings.h"
#include "mail/DocumentMail.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

using namespace documentmail;

// Stored files of a test attachment: display name and fixture file made on the fly.
struct FileSpec
{
    // May be empty, as for c.txt below; the outgoing name then has no part for it.
    QString name;
    QString source;   // "a.jpg", "b.pdf" ...
};

// Builds one attachment with its files in the store. Each source file is made on first use, then
// added with AddFile and given its display name. The size check guards the next line: if AddFile
// added nothing, SetFileName would rename the previous file or get index -1.
P_DocFile makeAttachment(const QString& filesFolder, testsupport::TempFolder& dir, const QString& code,
                         const QString& number, const QList<FileSpec>& files)
{
    P_DocFile a;
    a.Code = code;
    a.Number = number;
    for (const FileSpec& f : files) {
        const QString source = dir.file(f.source);
        if (!QFile::exists(source)) {
            // Pictures must be real because some tests turn them into PDF pages. The other files
            // only need to be copied, so a PDF header and a little text will do; the source name
            // in that text makes the contents differ, which gives the byte comparisons their
            // meaning.
            if (IsImageFile(source))
                EXPECT_TRUE(probe::savePicture(source, 40, 30));
            else
                EXPECT_TRUE(testsupport::writeAll(source, "%PDF-1.4 zawartość " + f.source.toUtf8()));
        }
        const qsizetype before = a.Files.size();
        a.AddFile(QStringLiteral("x"), source, true, filesFolder);
        EXPECT_EQ(a.Files.size(), before + 1);
        a.SetFileName(a.Files.size() - 1, f.name);
    }
    return a;
}

// Drops the folders, which differ from run to run, so that only the names are compared.
QStringList fileNames(const QStringList& paths)
{
    QStringList names;
    for (const QString& p : paths)
        names << QFileInfo(p).fileName();
    return names;
}

// An unreadable PDF gives -1, so the page check fails without touching a null document.
int pages(const QString& pdf)
{
    auto doc = probe::open(pdf);
    return doc ? doc->numPages() : -1;
}

struct MailArchive
{
    testsupport::TestArchive archive;
    testsupport::TempFolder fixtures;
    P_DocFiles attachments;

    MailArchive()
    {
        attachments << makeAttachment(archive.state.attachmentFolder, fixtures, "Faktura", "12/2015", {{"strona 1", "a.jpg"}, {"strona 2", "b.pdf"}})
                    << makeAttachment(archive.state.attachmentFolder, fixtures, "", "Umowa: najem", {{"", "c.txt"}})
                    << makeAttachment(archive.state.attachmentFolder, fixtures, "Bez plików", "", {})
                    << makeAttachment(archive.state.attachmentFolder, fixtures, "Zdjęcia", "", {{"foto a", "d.JPG"}, {"opis", "e.pdf"}, {"foto b", "f.png"}});
    }
};

TEST(DocumentMail, ListLinesNamesAndTemplates)
{
    P_DocFiles atts;
    atts.resize(4);
    atts[0].Code = "Faktura";
    atts[0].Number = "12/2015";
    atts[0].Files << P_FileItem{"s", "x.pdf"};
    // The spaces around the number, and the one after "Skan" below, must not reach the list line.
    atts[1].Number = " 7 ";
    atts[1].Files << P_FileItem{"s", "y.pdf"};
    // Has a code but no files, so MailableAttachments skips index 2 and returns 0, 1, 3. The
    // result holds indexes into the full list, not positions among the mailable ones.
    atts[2].Code = "Pusty";
    atts[3].Code = "Skan ";
    atts[3].Files << P_FileItem{"s", "z.pdf"};
    EXPECT_EQ(MailableAttachments(atts), (QList<qsizetype>{0, 1, 3}));
    EXPECT_EQ(AttachmentLine(atts[0]), "Faktura 12/2015");
    EXPECT_EQ(AttachmentLine(atts[1]), "7");
    EXPECT_EQ(AttachmentLine(atts[3]), "Skan");

    struct Case { const char* name; const char* number; const char* docNo; bool customs; const char* expected; };
    // Name and number are joined by a space only when both are present. In the customs case the
    // document number replaces them: "Umowa" and "1" with PL123 give just PL123.
    const Case cases[] = {
        {"Umowa", "", "", false, "Umowa"},
        {"", "12/2015", "", false, "12/2015"},
        {"Umowa najmu", "12/2015", "", false, "Umowa najmu 12/2015"},
        {"Umowa", "1", "PL123", true, "PL123"},
    };
    for (const Case& c : cases) {
        DA_Item d;
        d.name = QString::fromUtf8(c.name);
        d.number = QString::fromUtf8(c.number);
        d.documentNumber = QString::fromUtf8(c.docNo);
        EXPECT_EQ(MailName(d, c.customs), QString::fromUtf8(c.expected));
    }
    EXPECT_EQ(FillTemplate(Settings::defaultMailSubject(), "Umowa"), "Informacja dotycząca dokumentu: Umowa");
    // Every {name} in a template is replaced, not only the first.
    EXPECT_EQ(FillTemplate("{name} i {name}", "X"), "X i X");
}

TEST(DocumentMail, OutgoingFilesAreNamedAndMadeAsTheOptionsSay)
{
    MailArchive m;
    struct Case
    {
        const char* what;
        Options options;
        // One flag per mailable line, not per attachment. An empty list selects everything, while
        // a list of false values selects nothing.
        QList<bool> selected;
        QStringList names;
        QList<int> pdfPages;   // pages of each outgoing file (-1: not looked at)
    };
    const Case cases[] = {
        {"copies", {}, {},
         {"Załącznik nr 1) Faktura 12_2015 strona 1_1.jpg", "Załącznik nr 1) Faktura 12_2015 strona 2_2.pdf",
          "Załącznik nr 2) Umowa_ najem_1.txt", "Załącznik nr 3) Zdjęcia foto a_1.jpg",
          "Załącznik nr 3) Zdjęcia opis_2.pdf", "Załącznik nr 3) Zdjęcia foto b_3.png"},
         {-1, -1, -1, -1, -1, -1}},
        {"a PDF per photograph", {true, false, true}, {},
         {"Załącznik nr 1) Faktura 12_2015_strona 1_1.pdf", "Załącznik nr 1) Faktura 12_2015 strona 2_2.pdf",
          "Załącznik nr 2) Umowa_ najem_1.txt", "Załącznik nr 3) Zdjęcia_foto a_1.pdf",
          "Załącznik nr 3) Zdjęcia opis_2.pdf", "Załącznik nr 3) Zdjęcia_foto b_3.pdf"},
         {1, -1, -1, 1, -1, 1}},
        {"one PDF per attachment", {true, true, false}, {},
         {"Załącznik nr 1) Faktura 12_2015 strona 2_1.pdf", "Załącznik nr 1) Faktura 12_2015_2.pdf",
          "Załącznik nr 2) Umowa_ najem_1.txt", "Załącznik nr 3) Zdjęcia opis_1.pdf", "Załącznik nr 3) Zdjęcia_2.pdf"},
         {-1, 1, -1, -1, 2}},
        {"second line left out: numbering follows the selection", {}, {true, false, true},
         {"Załącznik nr 1) Faktura 12_2015 strona 1_1.jpg", "Załącznik nr 1) Faktura 12_2015 strona 2_2.pdf",
          "Załącznik nr 2) Zdjęcia foto a_1.jpg", "Załącznik nr 2) Zdjęcia opis_2.pdf",
          "Załącznik nr 2) Zdjęcia foto b_3.png"},
         {-1, -1, -1, -1, -1}},
        {"nothing selected", {true, true, true}, {false, false, false}, {}, {}},
    };
    for (const Case& c : cases) {
        // A folder per case, so no case meets the files of the one before.
        testsupport::TempFolder temp;
        const QStringList out = MakeOutgoingFiles(m.archive.state.attachmentFolder, m.attachments, c.selected, c.options, temp.path());
        EXPECT_EQ(fileNames(out), c.names) << c.what;
        // Both bounds are needed: a wrong number of files has already been reported by the name
        // check and must not lead to an index out of range here.
        for (qsizetype i = 0; i < out.size() && i < c.pdfPages.size(); ++i) {
            if (c.pdfPages[i] >= 0) {
                EXPECT_EQ(pages(out[i]), c.pdfPages[i]) << c.what << " " << i;
            }
        }
    }
    // Copies hold the stored bytes.
    testsupport::TempFolder temp;
    const QStringList out = MakeOutgoingFiles(m.archive.state.attachmentFolder, m.attachments, {}, {}, temp.path());
    // Stops the test before out[1] is read from a list that may be too short. Entry 1 is the copy
    // of "strona 2", file 1 of the first attachment.
    ASSERT_EQ(out.size(), 6);
    EXPECT_EQ(testsupport::readAll(out[1]), testsupport::readAll(m.attachments[0].FilePath(1, m.archive.state.attachmentFolder)));
}

TEST(DocumentMail, FilesMissingFromTheStoreAreLeftOutAndOverlongNamesShortened)
{
    MailArchive m;
    // Removes "strona 1" from the store but not from the attachment's list. The remaining file
    // moves up in the numbering, so "strona 2" ends in _1 and not in _2.
    ASSERT_TRUE(QFile::remove(m.attachments[0].FilePath(0, m.archive.state.attachmentFolder)));
    // 200 letters ł take 400 bytes in UTF-8, more than the 255 bytes a file name may have on
    // common Linux file systems. The limit is in bytes, so counting characters would let this name
    // through. Shortening must spare the end, where the position and extension stand.
    m.attachments[1].Number = QString(200, QChar(0x0142));
    testsupport::TempFolder temp;
    const QStringList out = MakeOutgoingFiles(m.archive.state.attachmentFolder, m.attachments, {true, true, false}, {}, temp.path());
    ASSERT_EQ(out.size(), 2);
    EXPECT_EQ(QFileInfo(out[0]).fileName(), "Załącznik nr 1) Faktura 12_2015 strona 2_1.pdf");
    EXPECT_TRUE(QFileInfo(out[1]).fileName().endsWith("_1.txt"));
    EXPECT_LE(QFileInfo(out[1]).fileName().toUtf8().size(), 255);
    EXPECT_TRUE(QFile::exists(out[1]));
}

// Sets no user and no password; a test that needs a login adds them itself.
Settings serverSettings(int port)
{
    Settings s;
    s.smtpServer = "127.0.0.1";
    s.smtpPort = port;
    s.smtpFromName = "Biuro Żak";
    s.smtpFromAddress = "biuro@example.com";
    return s;
}

TEST(DocumentMail, TheOutgoingFilesGoAfterTheSendWhateverItsResult)
{
    MailArchive m;
    mailrig::SmtpServer server({"--auth", "jan:dobre"});
    testsupport::TempFolder temp;
    Request r;
    r.to = "Odbiorca <odbiorca@example.com>";
    r.cc = "kopia@example.com";
    r.subject = "Informacja dotycząca dokumentu: Faktura 12/2015";
    r.body = "Witam,\r\nw załączeniu.";
    r.attachments = m.attachments;
    // Leaves out the second mailable line, Umowa. Zdjęcia therefore becomes number 2 in the names
    // expected below.
    r.selected = {true, false, true};
    r.options = {true, true, true};
    r.filesFolder = m.archive.state.attachmentFolder;
    r.tempFolder = temp.path();
    Settings s = serverSettings(server.port());
    s.smtpUser = "jan";
    // Deliberately not the password the server was started with, so the first Send gets as far as
    // making its files and is then refused at login.
    s.smtpPassword = "zle";

    // A file of the same name already in the temporary folder is not ours to replace.
    const QString userFile = temp.file("Załącznik nr 1) Faktura 12_2015 strona 2_1.pdf");
    ASSERT_TRUE(testsupport::writeAll(userFile, "plik użytkownika"));

    const Outcome refused = Send(r, s);
    EXPECT_FALSE(refused.ok);
    EXPECT_TRUE(refused.error.contains("odrzucił logowanie")) << refused.error.toStdString();
    // Two files from each selected attachment: its stored PDF and one PDF made from its
    // photographs. The outcome still lists the paths after the files are gone, which lets the loop
    // check each of them.
    ASSERT_EQ(refused.outgoing.size(), 4);
    for (const QString& p : refused.outgoing) {
        EXPECT_FALSE(QFile::exists(p)) << p.toStdString();
        EXPECT_NE(QFileInfo(p).absolutePath(), QDir(temp.path()).absolutePath()) << "made in a folder of its own";
    }
    // Folders are listed too, so this also shows that the folder made for the send has been
    // removed and only the user's file is left.
    EXPECT_EQ(QDir(temp.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
              QStringList{QFileInfo(userFile).fileName()});

    s.smtpPassword = "dobre";
    qint64 lastSent = 0, total = 0;
    const Outcome sent = Send(r, s, [&](qint64 done, qint64 all) { lastSent = done; total = all; });
    ASSERT_TRUE(sent.ok) << sent.error.toStdString();
    EXPECT_EQ(lastSent, total);
    for (const QString& p : sent.outgoing)
        EXPECT_FALSE(QFile::exists(p)) << p.toStdString();
    EXPECT_EQ(QDir(temp.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
              QStringList{QFileInfo(userFile).fileName()});
    EXPECT_EQ(testsupport::readAll(userFile), "plik użytkownika");
    // Only the second send arrived; the refused one delivered nothing.
    ASSERT_EQ(server.count(), 1);
    const QJsonObject got = server.message(1);
    EXPECT_EQ(got["subject"].toString(), r.subject);
    EXPECT_EQ(got["from"].toArray().at(0).toString(), "Biuro Żak <biuro@example.com>");
    // The envelope must name both the To and the Cc address, since the server delivers by the
    // envelope and not by the headers.
    EXPECT_EQ(got["rcpt_tos"].toArray().size(), 2);
    EXPECT_EQ(mailrig::attachmentNames(got),
              (QStringList{"Załącznik nr 1) Faktura 12_2015 strona 2_1.pdf", "Załącznik nr 1) Faktura 12_2015_2.pdf",
                           "Załącznik nr 2) Zdjęcia opis_1.pdf", "Załącznik nr 2) Zdjęcia_2.pdf"}));
    // The first part sent is "strona 2", which is file 1 in the store because the photograph
    // before it went into the joined PDF.
    EXPECT_EQ(mailrig::attachmentBytes(got, 0), testsupport::readAll(m.attachments[0].FilePath(1, m.archive.state.attachmentFolder)));
    testsupport::TempFolder check;
    const QString twoPhotos = check.file("zdjecia.pdf");
    // Part 3 is the joined PDF of Zdjęcia. It is saved first because pages() opens a path, and its
    // two pages are "foto a" and "foto b".
    ASSERT_TRUE(testsupport::writeAll(twoPhotos, mailrig::attachmentBytes(got, 3)));
    EXPECT_EQ(pages(twoPhotos), 2);
}

TEST(DocumentMail, TwoSendsAtOnceFromOneFolderEachCarryOnlyTheirOwnFiles)
{
    // Two clients' documents whose attachments give the same outgoing names, stored in
    // one archive's files folder.
    testsupport::TestArchive archive;
    testsupport::TempFolder fixtures, temp;
    // Builds twelve files whose contents begin with the client's name, so a received file shows
    // whose it is. The source names differ between the clients, but the display names "skan 0" to
    // "skan 11" are the same, which makes the outgoing names collide.
    auto client = [&](const char* who) {
        P_DocFiles atts;
        P_DocFile a;
        a.Code = "Faktura";
        a.Number = "1";
        for (int i = 0; i < 12; ++i) {
            const QString source = fixtures.file(QStringLiteral("%1_%2.pdf").arg(QLatin1String(who)).arg(i));
            // Large enough that making the copies takes a while.
            EXPECT_TRUE(testsupport::writeAll(source, QByteArray(who) + QByteArray(400000, char('a' + i))));
            a.AddFile(QStringLiteral("x"), source, true, archive.state.attachmentFolder);
            a.SetFileName(a.Files.size() - 1, QStringLiteral("skan %1").arg(i));
        }
        atts << a;
        return atts;
    };
    mailrig::SmtpServer server;
    const Settings s = serverSettings(server.port());
    Request a, b;
    a.attachments = client("klientA");
    b.attachments = client("klientB");
    a.to = "a@example.com";
    b.to = "b@example.com";
    a.subject = "A";
    b.subject = "B";
    a.filesFolder = b.filesFolder = archive.state.attachmentFolder;
    // The shared temporary folder is the point of the test: without a separate place for each
    // send, one would overwrite or remove the files of the other.
    a.tempFolder = b.tempFolder = temp.path();

    Outcome outA, outB;
    std::atomic_int ready = 0;
    // Each thread counts itself in and spins until both have arrived, so the two sends start
    // nearly together. Without this the first could be finished before the second thread runs.
    auto run = [&ready](const Request& r, Outcome& out, const Settings& settings) {
        ++ready;
        while (ready.load() < 2) {
        }
        out = Send(r, settings);
    };
    // std::thread copies its arguments, so the outcomes are passed with std::ref to be filled in
    // place. They may be read only after both joins.
    std::thread ta(run, std::cref(a), std::ref(outA), std::cref(s));
    std::thread tb(run, std::cref(b), std::ref(outB), std::cref(s));
    ta.join();
    tb.join();
    ASSERT_TRUE(outA.ok) << outA.error.toStdString();
    ASSERT_TRUE(outB.ok) << outB.error.toStdString();
    ASSERT_EQ(server.count(), 2);
    // Either message may arrive first, so the subject and not the number decides which client's
    // files are expected.
    for (int n = 1; n <= 2; ++n) {
        const QJsonObject got = server.message(n);
        const QByteArray who = got["subject"].toString() == "A" ? "klientA" : "klientB";
        const QJsonArray files = got["attachments"].toArray();
        ASSERT_EQ(files.size(), 12);
        for (int i = 0; i < files.size(); ++i) {
            const QByteArray bytes = mailrig::attachmentBytes(got, i);
            EXPECT_TRUE(bytes.startsWith(who)) << "message " << who.constData() << " file " << i << " carries "
                                               << bytes.left(7).constData();
        }
    }
    EXPECT_TRUE(QDir(temp.path()).isEmpty());
}

TEST(DocumentMail, AddressesAndSettingsAreCheckedBeforeAnythingIsMade)
{
    MailArchive m;
    struct Case { const char* to; const char* cc; const char* from; const char* server; const char* error; };
    // Each case spoils one field and names a part of the error expected for it. The valid fields
    // around it make sure that this check, and no other, is the one that answers.
    const Case cases[] = {
        {"", "", "biuro@example.com", "127.0.0.1", "Wypełnij pole: [Wyślij do]"},
        {"nie adres", "", "biuro@example.com", "127.0.0.1", "Nieprawidłowy adres e-mail odbiorcy: nie adres"},
        {"a@example.com", "zla kopia", "biuro@example.com", "127.0.0.1", "[Kopia do]"},
        {"a@example.com", "", "zwrotny adres e-mail", "127.0.0.1", "adres e-mail nadawcy"},
        {"a@example.com", "", "biuro@example.com", "", "Nie podano serwera SMTP"},
    };
    for (const Case& c : cases) {
        testsupport::TempFolder temp;
        Request r;
        r.to = QString::fromUtf8(c.to);
        r.cc = QString::fromUtf8(c.cc);
        r.attachments = m.attachments;
        r.filesFolder = m.archive.state.attachmentFolder;
        r.tempFolder = temp.path();
        // No server is started for these cases, as the send has to fail before it would need one.
        Settings s = serverSettings(25);
        s.smtpFromAddress = QString::fromUtf8(c.from);
        s.smtpServer = QString::fromUtf8(c.server);
        const Outcome o = Send(r, s);
        EXPECT_FALSE(o.ok);
        EXPECT_TRUE(o.error.contains(QString::fromUtf8(c.error))) << o.error.toStdString();
        EXPECT_TRUE(QDir(temp.path()).isEmpty()) << c.error;
    }
    // "Użyj SSL" picks the TLS form by port; the extra certificate file comes from sk.ini.
    Settings s;
    // With SSL on, port 465 means TLS from the first byte and 587 a plain start raised by
    // STARTTLS. With SSL off there is no encryption, even on 587. The spaces around the
    // certificate path are trimmed.
    s.smtpSsl = true;
    s.smtpPort = 465;
    s.smtpCaFile = " /etc/firma/ca.pem ";
    EXPECT_EQ(ServerSettings(s).security, SmtpSettings::Security::Implicit);
    EXPECT_EQ(ServerSettings(s).extraCaFile, "/etc/firma/ca.pem");
    s.smtpPort = 587;
    EXPECT_EQ(ServerSettings(s).security, SmtpSettings::Security::StartTls);
    s.smtpSsl = false;
    EXPECT_EQ(ServerSettings(s).security, SmtpSettings::Security::None);
}

TEST(DocumentMail, CommandLineSendsWithTheSettingsFileAndReportsFailureInOneLine)
{
    MailArchive m;
    DA_Item doc = m.archive.addGeneral(1, "Umowa", "7/2020");
    doc.attachments() = m.attachments;
    // The command line tool runs on the archive folder, so the document has to be saved there
    // before it can be found by its id.
    ASSERT_NE(m.archive.store->Save(doc), SaveOutcome::NotWritten);
    mailrig::SmtpServer server({"--refuse-rcpt", "nieznany"});
    Settings s = serverSettings(server.port());
    s.smtpCopyTo = "kopia@example.com";
    // The settings file can only be written once its folder exists. No option below names a
    // server, so the tool has to take it from this file.
    QDir().mkpath(Folders::installedConfigFolder());
    const QString ini = QDir(Folders::installedConfigFolder()).filePath("sk.ini");
    ASSERT_TRUE(s.write(ini));
    EXPECT_EQ(Settings::read(ini).smtpCaFile, QString());

    QByteArray out, err;
    const QStringList base = {"--archive", m.archive.path, "mail", doc.id(), "--group", "1"};
    // The numbers count mailable lines from 1, so 1,3 means Faktura and Zdjęcia. With two files
    // from each, four parts are expected below; if the attachment without files were counted, 3
    // would mean that one and only two would arrive.
    ASSERT_EQ(testsupport::runCli(base + QStringList{"--to", "jan@example.com", "--attachments", "1,3", "--photos-pdf",
                                                     "--per-attachment"},
                                  &out, &err),
              0)
        << err.toStdString();
    EXPECT_TRUE(out.isEmpty());
    ASSERT_EQ(server.count(), 1);
    const QJsonObject got = server.message(1);
    // No subject, body or copy address was given on the command line, so they come from the
    // templates and from smtpCopyTo in the settings.
    EXPECT_EQ(got["subject"].toString(), "Informacja dotycząca dokumentu: Umowa 7/2020");
    EXPECT_TRUE(got["body"].toString().contains("dotyczące dokumentu: Umowa 7/2020."));
    EXPECT_EQ(got["cc"].toArray().at(0).toString(), "kopia@example.com");
    EXPECT_EQ(mailrig::attachmentNames(got).size(), 4);
    EXPECT_TRUE(QDir(m.archive.state.tempFolder).entryList(QDir::Files).isEmpty());

    EXPECT_EQ(testsupport::runCli(base + QStringList{"--to", "nieznany@example.com", "--subject", "S", "--body", "B"},
                                  &out, &err),
              1);
    // Scripts can rely on exit code 1 and exactly one line on standard error.
    EXPECT_EQ(err.count('\n'), 1) << err.toStdString();
    EXPECT_TRUE(QString::fromUtf8(err).contains("odrzucił adres odbiorcy")) << err.toStdString();
    // Still the one message from the first run: the refused recipient stopped the whole send,
    // although the copy address came from the settings as before.
    EXPECT_EQ(server.count(), 1);
    EXPECT_TRUE(QDir(m.archive.state.tempFolder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty())
        << "nothing is left after a failure either";

    // Only three lines can be mailed, so 9 is rejected with a message and not silently ignored.
    EXPECT_EQ(testsupport::runCli(base + QStringList{"--to", "jan@example.com", "--attachments", "9"}, &out, &err), 1);
    EXPECT_TRUE(err.contains("no attachment 9")) << err.toStdString();
}

} // namespace
