// Files the text reader cannot read within its limits (memory, processor time, pages):
// each is marked unreadable with the limit it broke, `ocr` reads the files behind it,
// and a file read part way goes on at its next page after a kill.
#include "TestFolders.h"
#include "TextFixtures.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QThread>
#include <QUuid>
#include <gtest/gtest.h>

#include <csignal>

#include <sys/resource.h>

using testsupport::TempFolder;

namespace {

// The address space `ocr` runs in, as on the machine where one small PDF took it down.
constexpr rlim_t kOcrMemory = rlim_t(3) << 30;

// One row of PLIKI_TEKST as the tests see it. A state of -1 means that no row was found; in the
// table 0 is waiting, 1 read and 2 unreadable. A file that is still waiting can already have pages
// and text, which is how a half-read file is recognised.
struct FileRow
{
    int state = -1;
    QString text;
    QString reason;
    QString readAt;
    int pages = 0;
};

// Drives the program only through child processes, as a user would, and looks at the result over a
// separate connection to the same archive file. Each test has its own archive with one document,
// "Segregator", to which the files are attached.
struct ReaderLimits : ::testing::Test
{
    TempFolder dir;
    TempFolder source;
    // Built from dir, so dir has to be declared before it.
    QString archive = dir.file("skrytn.skdb");
    QString id;
    QSqlDatabase db;

    void SetUp() override
    {
        // init has to come first: it creates the archive that the connection below opens.
        ASSERT_EQ(cli({"init"}), 0);
        QByteArray out;
        ASSERT_EQ(cli({"add", "--group", "1", "--set", "Nazwa=Segregator"}, &out), 0);
        // On success `add` prints the id of the new document, which the later commands need.
        id = QString::fromUtf8(out).trimmed();
        // A random connection name, because adding a connection under a name already in use would
        // replace the older one.
        db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QUuid::createUuid().toString());
        db.setDatabaseName(archive);
        ASSERT_TRUE(db.open());
    }
    void TearDown() override
    {
        // The name is taken while db still refers to the connection. The handle must then be
        // dropped before removeDatabase, or Qt warns that the connection is still in use.
        const QString name = db.connectionName();
        db.close();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(name);
    }

    // skrytnik-cli started with the test's limits for the reader, in kOcrMemory.
    void prepare(QProcess& p, const QStringList& args, const QMap<QString, QString>& env = {})
    {
        // Starts from the environment of the test, so the private HOME set in main still applies,
        // and adds the limits on top.
        QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
        for (auto it = env.begin(); it != env.end(); ++it)
            e.insert(it.key(), it.value());
        p.setProcessEnvironment(e);
        p.setProgram(QStringLiteral(SKRYTNIK_CLI_PATH));
        p.setArguments(QStringList{"--archive", archive} + args);
        // Runs in the child between fork and exec, so the limit binds the program and the
        // processes it starts, but not the test. The hard limit is lowered as well, so an
        // unprivileged child cannot raise it again.
        p.setChildProcessModifier([] {
            const rlimit memory{kOcrMemory, kOcrMemory};
            setrlimit(RLIMIT_AS, &memory);
        });
    }
    int cli(const QStringList& args, QByteArray* out = nullptr, const QMap<QString, QString>& env = {})
    {
        QProcess p;
        prepare(p, args, env);
        p.start();
        p.closeWriteChannel();
        if (!p.waitForFinished(600000))
            return -1;
        if (out)
            *out = p.readAllStandardOutput();
        // A crash is moved to -1000 and below, so that it cannot be taken for the -1 of a timeout
        // or for an ordinary exit code.
        return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1000 - p.exitCode();
    }
    // Attaches the file under its own attachment code; returns its stored name.
    QString attach(const QString& path)
    {
        // The code is the file name without its last suffix, "nested-q" for nested-q.pdf, and is
        // used to find the file again in the output of `show`. Files attached in one test
        // therefore need different base names.
        const QString code = QFileInfo(path).completeBaseName();
        EXPECT_EQ(cli({"attach", id, "--group", "1", "--code", code, path}), 0);
        QByteArray out;
        EXPECT_EQ(cli({"show", id, "--group", "1"}, &out), 0);
        for (const QJsonValue a : QJsonDocument::fromJson(out).object().value("attachments").toArray())
            if (a.toObject().value("code").toString() == code)
                return a.toObject().value("files").toArray().at(0).toObject().value("stored").toString();
        ADD_FAILURE() << "no attachment " << code.toStdString();
        return {};
    }
    QString storedPath(const QString& storedName) const { return dir.file("ZV_Files/" + storedName); }
    FileRow row(const QString& storedName)
    {
        FileRow r;
        QSqlQuery q(db);
        q.prepare(QStringLiteral("select Stan, Tekst, Powod, Odczytano, coalesce(Strony, 0) from PLIKI_TEKST "
                                 "where Plik=?"));
        q.addBindValue(storedName);
        if (q.exec() && q.next())
            r = FileRow{q.value(0).toInt(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString(),
                        q.value(4).toInt()};
        return r;
    }
};

QString fixture(const char* name)
{
    return testsupport::dataFile(QStringLiteral("textread/") + QLatin1String(name));
}

// The processes whose parent is pid.
QList<qint64> childrenOf(qint64 pid)
{
    QList<qint64> children;
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool ok = false;
        const qint64 candidate = entry.toLongLong(&ok);
        if (!ok)
            continue;
        // The second field of stat is the command in brackets, which may itself contain spaces and
        // brackets, so the split begins after the last bracket. From "812 (a b) S 640 ..." that
        // leaves "S 640 ...", with the state at 0 and the parent at 1. A process that has ended
        // meanwhile gives an empty array, and the size check skips it.
        const QByteArray stat = testsupport::readAll(QStringLiteral("/proc/%1/stat").arg(candidate));
        const QList<QByteArray> fields = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > 1 && fields.at(1).toLongLong() == pid)
            children << candidate;
    }
    return children;
}

// A zombie counts as gone: it has stopped running and only waits for its parent to collect it.
bool gone(qint64 pid)
{
    const QByteArray stat = testsupport::readAll(QStringLiteral("/proc/%1/stat").arg(pid));
    return stat.isEmpty() || stat.mid(stat.lastIndexOf(')') + 2).startsWith('Z');
}

template <typename Condition>
bool waitFor(Condition condition, int seconds = 600)
{
    // Checks about every 20 ms, so 30 seconds make 1500 rounds. Time spent inside the condition
    // comes on top, which makes the limit a lower bound.
    for (int i = 0; i < seconds * 50; ++i) {
        if (condition())
            return true;
        QThread::msleep(20);
    }
    return condition();
}

} // namespace

// Four files each break one limit, and an ordinary one is attached after them. The test then runs
// `ocr` three times: to mark the files, to show that marked files are left alone, and to show that
// a changed file is read again.
TEST_F(ReaderLimits, AFileBreakingALimitIsMarkedWithItAndTheFilesBehindItAreRead)
{
    const QString pages = source.file("trzy-strony.pdf");
    ASSERT_TRUE(testsupport::writeAll(pages, textfixtures::pagesPdf({"Pierwsza strona protokolu 1111",
                                                                     "Druga strona protokolu 2222",
                                                                     "Trzecia strona protokolu 3333"})));
    const QString ordinary = source.file("zwykly.pdf");
    ASSERT_TRUE(testsupport::writeAll(ordinary, textfixtures::pagesPdf({"Zwykla umowa najmu 4711"})));
    struct Case
    {
        QString file;
        const char* reason;     // a part of the reason stored
        QStringList kept;       // words of the pages read before the limit
        QString stored = {};
    };
    // The order matters, since the third case is picked by its index further down. The last file
    // has three pages against a limit of two, so 1111 and 2222 are kept and 3333 must not appear.
    QList<Case> cases = {
        {fixture("nested-q.pdf"), "limit pamięci", {}},
        {fixture("flate-bomb.pdf"), "limit pamięci", {}},
        {fixture("image-bomb.pdf"), "limit czasu", {}},
        {pages, "limit stron", {"1111", "2222"}},
    };
    for (Case& c : cases)
        c.stored = attach(c.file);
    const QString ordinaryStored = attach(ordinary);

    // The 256 MB for the reader lie far below the 3 GiB that prepare() allows, so the reader meets
    // its own limit first.
    const QMap<QString, QString> limits = {{"SKRYTNIK_TEXT_MEMORY_MB", "256"},
                                           {"SKRYTNIK_TEXT_PAGE_SECONDS", "3"},
                                           {"SKRYTNIK_TEXT_PAGES", "2"}};
    QByteArray out;
    ASSERT_EQ(cli({"ocr"}, &out, limits), 0) << out.toStdString();
    // Unreadable files do not make the command fail: the exit code is 0 and the ordinary file is
    // read.
    EXPECT_EQ(out, "read 1\nwaiting 0\nunreadable 4\nwithout text 0\n");
    EXPECT_TRUE(row(ordinaryStored).text.contains("4711"));
    QMap<QString, QString> markedAt;
    for (const Case& c : cases) {
        const FileRow r = row(c.stored);
        EXPECT_EQ(r.state, 2) << c.file.toStdString();
        EXPECT_TRUE(r.reason.contains(QString::fromUtf8(c.reason))) << c.file.toStdString() << ": " << r.reason.toStdString();
        for (const QString& word : c.kept)
            EXPECT_TRUE(r.text.contains(word)) << word.toStdString() << " in " << r.text.toStdString();
        EXPECT_FALSE(r.text.contains("3333"));
        markedAt[c.stored] = r.readAt;
    }
    // The pages read before the limit are found by the search; `text` tells the reason.
    ASSERT_EQ(cli({"list", "--group", "1", "--search", "2222"}, &out), 0);
    EXPECT_TRUE(out.contains("Segregator"));
    ASSERT_EQ(cli({"text", id, "--group", "1"}, &out), 0);
    EXPECT_TRUE(QString::fromUtf8(out).contains(QStringLiteral("unreadable: Odczyt strony 1 przekroczył limit pamięci")))
        << out.toStdString();

    // Never tried again while they stay as they are...
    QThread::msleep(1100);
    // The pause before this run is longer than a second, so even a time kept in whole seconds
    // would differ if a file had been marked again.
    ASSERT_EQ(cli({"ocr"}, &out, limits), 0);
    // The same numbers as before, although nothing was read anew: the summary counts the state of
    // the archive, not the work of the run.
    EXPECT_EQ(out, "read 1\nwaiting 0\nunreadable 4\nwithout text 0\n");
    for (const Case& c : cases)
        EXPECT_EQ(row(c.stored).readAt, markedAt[c.stored]) << c.file.toStdString();
    // ...and read again once one has changed.
    const QString changed = storedPath(cases.at(2).stored);
    ASSERT_FALSE(changed.isEmpty());
    // Overwrites the stored copy of image-bomb.pdf under its old name, so only the file itself
    // tells that something has changed.
    ASSERT_TRUE(testsupport::writeAll(changed, textfixtures::pagesPdf({"Poprawiony plik 5150"})));
    ASSERT_EQ(cli({"ocr"}, &out, limits), 0);
    // One file moves from unreadable to read: 1 + 1 = 2 and 4 - 1 = 3.
    EXPECT_EQ(out, "read 2\nwaiting 0\nunreadable 3\nwithout text 0\n");
    EXPECT_TRUE(row(cases.at(2).stored).text.contains("5150"));
}

TEST_F(ReaderLimits, AKilledReadGoesOnAtTheNextPage)
{
    // Four scanned pages, each with its own number, and an ordinary file.
    QStringList pictures;
    // A different number on each page shows whether a page was lost, repeated or put in the wrong
    // place.
    const QStringList numbers = {"61027", "62038", "63049", "64050"};
    for (const QString& number : numbers) {
        pictures << source.file("strona" + number + ".png");
        ASSERT_TRUE(textfixtures::polishTextPicture({QStringLiteral("Protokół kontroli"), "Strona " + number})
                        .save(pictures.last()));
    }
    const QString scanned = source.file("skan.pdf");
    ASSERT_TRUE(textfixtures::writeScannedPdf(scanned, pictures));
    const QString ordinary = source.file("zwykly.pdf");
    ASSERT_TRUE(testsupport::writeAll(ordinary, textfixtures::pagesPdf({"Zwykla umowa najmu 4711"})));
    const QString stored = attach(scanned);
    attach(ordinary);
    // Pages are separated by a form feed, so four pages have three of them.
    auto pagesOf = [](const QString& text) { return text.split(QChar('\f')); };

    for (const bool killReader : {false, true}) {
        SCOPED_TRACE(killReader ? "the reader killed" : "ocr killed");
        if (killReader) {
            // Puts every file back to waiting for the second round. Text and page count are
            // cleared too, otherwise reading would go on behind the marks left by the first round.
            QSqlQuery(db).exec("update PLIKI_TEKST set Stan=0, Tekst=null, Strony=null, Wersja=null, Odczytano=null");
        }
        QProcess ocr;
        prepare(ocr, {"ocr"});
        ocr.start();
        ASSERT_TRUE(ocr.waitForStarted());
        // Wait for the first pages kept, then kill in the middle of the file.
        int pagesKept = 0;
        ASSERT_TRUE(waitFor([&] {
            const FileRow r = row(stored);
            // Only pages of an unfinished file count. If `ocr` ends early, the condition turns
            // true as well, so the checks below fail at once and not after ten minutes.
            pagesKept = r.state == 0 ? r.pages : 0;
            return pagesKept >= 1 || ocr.waitForFinished(20);
        }));
        ASSERT_GE(pagesKept, 1) << "no page kept while the file was read";
        // The kill has to come between the first and the last page, or there would be nothing left
        // to go on with.
        ASSERT_LT(pagesKept, int(numbers.size()));
        const QList<qint64> readers = childrenOf(ocr.processId());
        // The pages are read in a single child process of `ocr`, which is why the two can be
        // killed separately.
        ASSERT_EQ(readers.size(), 1);
        if (!killReader) {
            // This is SIGKILL, so `ocr` gets no chance to stop its reader.
            ocr.kill();
            ASSERT_TRUE(ocr.waitForFinished());
            // The reader goes with it...
            EXPECT_TRUE(waitFor([&] { return gone(readers.first()); }, 30));
            // ...and what it had read stays: marked here, so that reading it again shows.
            QStringList marks;
            // The page count is taken again, because more pages may have been kept between the
            // check above and the kill. Two kept pages give ZNACZNIK1 and ZNACZNIK2, joined by a
            // form feed.
            for (int i = 0; i < row(stored).pages; ++i)
                marks << QStringLiteral("ZNACZNIK%1").arg(i + 1);
            QSqlQuery mark(db);
            mark.prepare("update PLIKI_TEKST set Tekst=? where Strony=?");
            mark.addBindValue(marks.join(QChar('\f')));
            mark.addBindValue(int(marks.size()));
            ASSERT_TRUE(mark.exec());
            QByteArray out;
            ASSERT_EQ(cli({"ocr"}, &out), 0);
            EXPECT_EQ(out, "read 2\nwaiting 0\nunreadable 0\nwithout text 0\n");
            const QStringList pages = pagesOf(row(stored).text);
            ASSERT_EQ(pages.size(), numbers.size()) << row(stored).text.toStdString();
            for (int i = 0; i < pages.size(); ++i) {
                // Kept pages must still hold their marks, since reading them again would have put
                // the real text back. With two kept, pages 0 and 1 are compared with the marks,
                // and pages 2 and 3 must contain 63049 and 64050.
                if (i < marks.size())
                    EXPECT_EQ(pages.at(i), marks.at(i));
                else
                    EXPECT_TRUE(pages.at(i).contains(numbers.at(i))) << pages.at(i).toStdString();
            }
        } else {
            // `ocr` outlives its reader, and the file is read on from where it was.
            ASSERT_EQ(::kill(pid_t(readers.first()), SIGKILL), 0);
            ASSERT_TRUE(ocr.waitForFinished(600000));
            EXPECT_EQ(ocr.exitStatus(), QProcess::NormalExit);
            EXPECT_EQ(ocr.exitCode(), 0);
            // The same summary as after an undisturbed run: losing the reader neither marks the
            // file unreadable nor holds up the ordinary one.
            EXPECT_EQ(ocr.readAllStandardOutput(), "read 2\nwaiting 0\nunreadable 0\nwithout text 0\n");
            const FileRow r = row(stored);
            EXPECT_EQ(r.state, 1);
            const QStringList pages = pagesOf(r.text);
            ASSERT_EQ(pages.size(), numbers.size()) << r.text.toStdString();
            for (int i = 0; i < pages.size(); ++i)
                EXPECT_TRUE(pages.at(i).contains(numbers.at(i))) << pages.at(i).toStdString();
        }
    }
}
