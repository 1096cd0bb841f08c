// Filing the files of an inbox folder: only complete files, each exactly once, and a
// file that cannot be filed stays in the inbox.
#include "TestArchive.h"
#include "TestFolders.h"
#include "app/InboxClaim.h"
#include "app/InboxFolder.h"
#include "app/InboxTaker.h"
#include "base/PathInside.h"
#include "config/ArchiveLayout.h"
#include "config/Folders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QSqlQuery>
#include <QThread>

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using testsupport::TempFolder;
using testsupport::TestArchive;
using namespace std::chrono_literals;

namespace {

// Uses EXPECT because the ASSERT macros return without a value and cannot stand in a function that
// returns one. A failed write is reported, and the test goes on.
QString put(const TempFolder& inbox, const QString& name, const QByteArray& bytes)
{
    const QString path = inbox.file(name);
    EXPECT_TRUE(testsupport::writeAll(path, bytes));
    return path;
}

// The pointer leads into the list passed in, so it lives no longer than that list; a temporary
// scan result lasts just to the end of the full expression. A missing name gives null, which the
// callers do not check for.
const InboxEntry* find(const QList<InboxEntry>& entries, const QString& name)
{
    for (const InboxEntry& e : entries)
        if (QFileInfo(e.path).fileName() == name)
            return &e;
    return nullptr;
}

// The files of the inbox folder itself (the claim folder is hidden).
QStringList inboxFiles(const TempFolder& inbox)
{
    return QDir(inbox.path()).entryList(QDir::Files, QDir::Name);
}

// The order is not fixed here, so callers use only the count. A files folder that does not exist
// also gives an empty list.
QStringList storedFiles(const TestArchive& archive)
{
    return QDir(archive.state.attachmentFolder).entryList(QDir::Files);
}

// Counts documents of all groups, since the query has no group condition. -1 stands for a query
// without a row, so a failed read cannot pass for an empty archive.
int documentCount(TestArchive& archive)
{
    QSqlQuery q = archive.dm.newQuery();
    EXPECT_TRUE(archive.dm.Execute(QStringLiteral("select count(*) from DK_ITEMS"), true, {}, &q));
    return q.next() ? q.value(0).toInt() : -1;
}

// With an interval of 300 ms, the second scan comes at least 350 ms after the first. "stala.pdf"
// has rested that long and is ready, while "rosnie.jpg" was rewritten about 200 ms earlier and has
// to wait again until the third scan.
TEST(InboxFolderScan, OnlyFilesThatStayedTheSameAndAreNotOpenForWritingAreReady)
{
    TempFolder inbox;
    put(inbox, "stala.pdf", "%PDF-1.4 done");
    const QString growing = put(inbox, "rosnie.jpg", "part one");
    const QString held = put(inbox, "otwarty.jpg", "being written");
    put(inbox, ".ukryty.tmp", "a synchronising program's scratch file");

    // One object must make all the scans, because it compares each file with what it saw earlier;
    // a new object would see every file for the first time.
    InboxFolder folder(inbox.path(), 300ms);
    QList<InboxEntry> first = folder.scan();
    ASSERT_EQ(first.size(), 3) << "hidden names are not listed";
    for (const InboxEntry& e : first)
        EXPECT_EQ(e.state, InboxState::Settling) << "a file seen for the first time is not complete yet";

    QFile writer(held);
    // Nothing is ever written through this handle. The size stays the same, so only the open
    // writer can hold the file back.
    ASSERT_TRUE(writer.open(QIODevice::Append));
    QThread::msleep(150);
    ASSERT_TRUE(testsupport::writeAll(growing, "part one, part two"));
    QThread::msleep(200);
    QList<InboxEntry> second = folder.scan();
    EXPECT_EQ(find(second, "stala.pdf")->state, InboxState::Ready);
    EXPECT_EQ(find(second, "rosnie.jpg")->state, InboxState::Settling) << "its size changed";
    EXPECT_EQ(find(second, "otwarty.jpg")->state, InboxState::Settling) << "held open for writing";
    EXPECT_FALSE(find(second, "otwarty.jpg")->reason.isEmpty());

    QThread::msleep(350);
    QList<InboxEntry> third = folder.scan();
    EXPECT_EQ(find(third, "rosnie.jpg")->state, InboxState::Ready) << "unchanged for the interval";
    EXPECT_EQ(find(third, "otwarty.jpg")->state, InboxState::Settling) << "still open for writing";
    writer.close();
    // No further wait is needed after closing: the file has been unchanged since the first scan,
    // and the open handle was the last obstacle.
    EXPECT_EQ(find(folder.scan(), "otwarty.jpg")->state, InboxState::Ready) << "closed by its writer";
}

// Covers an empty file, a folder and a link whose target does not exist. The taker must pass on
// the scan's own reason and must not touch the entry.
TEST(InboxFolderScan, WhatCannotBeStoredIsListedWithItsReasonAndLeftAlone)
{
    TempFolder inbox;
    TestArchive archive;
    put(inbox, "pusty.pdf", "");
    QDir(inbox.path()).mkdir("podfolder");
    ASSERT_TRUE(QFile::link(inbox.file("gdzies.pdf"), inbox.file("skrot.pdf")));

    // With a zero interval a file can be ready on its first scan, so settling time cannot be what
    // keeps these three back.
    InboxFolder folder(inbox.path(), 0ms);
    const QList<InboxEntry> entries = folder.scan();
    ASSERT_EQ(entries.size(), 3);
    InboxTaker taker(archive.dm, archive.state);
    for (const InboxEntry& e : entries) {
        SCOPED_TRACE(e.path.toStdString());
        EXPECT_EQ(e.state, InboxState::Refused);
        EXPECT_FALSE(e.reason.isEmpty());
        const InboxResult r = taker.fileAsDocument(e, {1});
        EXPECT_EQ(r.outcome, InboxOutcome::LeftInInbox);
        EXPECT_EQ(r.reason, e.reason);
    }
    EXPECT_TRUE(QFileInfo::exists(inbox.file("pusty.pdf")));
    EXPECT_TRUE(QFileInfo(inbox.file("podfolder")).isDir());
    EXPECT_EQ(documentCount(archive), 0);
}

TEST(InboxTaker, AReadyFileBecomesADocumentNamedAfterItWithTheFileAsItsAttachment)
{
    TempFolder inbox;
    TestArchive archive;
    // A text of 17 bytes repeated 1000 times gives 17,000 bytes, so the comparison with the stored
    // file covers more than a short header.
    const QByteArray scan = QByteArray("%PDF-1.4 faktura\n").repeated(1000);
    put(inbox, "Faktura 12-2026.pdf", scan);

    InboxFolder folder(inbox.path(), 0ms);
    InboxTaker taker(archive.dm, archive.state);
    const QList<InboxEntry> entries = folder.scan();
    ASSERT_EQ(entries.size(), 1);
    ASSERT_EQ(entries.first().state, InboxState::Ready);
    const InboxResult r = taker.fileAsDocument(entries.first(), {1, "Księgowość", "2026"});
    ASSERT_TRUE(r.filed()) << r.reason.toStdString();

    DA_Item doc;
    // The store works on the current group, so it is set to the group the document was filed in
    // before loading.
    archive.state.setCurrentGroup(1);
    ASSERT_TRUE(archive.store->LoadById(r.documentId, doc));
    EXPECT_EQ(doc.name, "Faktura 12-2026");
    EXPECT_EQ(doc.binder, "Księgowość");
    EXPECT_EQ(doc.folder, "2026");
    ASSERT_EQ(doc.attachments().size(), 1);
    ASSERT_EQ(doc.attachments().first().Files.size(), 1);
    const P_FileItem file = doc.attachments().first().Files.first();
    EXPECT_EQ(file.Name, "Faktura 12-2026");
    EXPECT_TRUE(file.StoredName.endsWith(".pdf"));
    // The attachment keeps the original name without its extension, while the stored name carries
    // the extension and is what leads to the bytes on disk.
    EXPECT_EQ(testsupport::readAll(pathInside(archive.state.attachmentFolder, file.StoredName)), scan);
    EXPECT_TRUE(inboxFiles(inbox).isEmpty()) << "the inbox file goes once the document is committed";
    EXPECT_TRUE(QDir(inbox.file(ArchiveLayout::kInboxClaimFolder)).entryList(QDir::Files).isEmpty());
    // The entry is now out of date, as its file has left the inbox. That is reported as Gone and
    // not as a failure, and the count below shows that no second document was made.
    EXPECT_EQ(taker.fileAsDocument(entries.first(), {1}).outcome, InboxOutcome::Gone) << "never taken twice";
    EXPECT_EQ(documentCount(archive), 1);
}

TEST(InboxTaker, AFileGoesIntoAnExistingDocumentAsANewAttachment)
{
    TempFolder inbox;
    TestArchive archive;
    DA_Item doc = archive.addGeneral(2, "Umowa najmu");
    put(inbox, "aneks.jpg", "\xFF\xD8\xFF jpeg bytes");
    InboxFolder folder(inbox.path(), 0ms);
    InboxTaker taker(archive.dm, archive.state);
    // The target is named by group and document id together; the attachment code then comes from
    // the file name without its extension, here "aneks".
    const InboxResult r = taker.fileIntoDocument(folder.scan().first(), 2, doc.id());
    ASSERT_TRUE(r.filed()) << r.reason.toStdString();
    archive.state.setCurrentGroup(2);
    ASSERT_TRUE(archive.store->LoadById(doc.id(), doc));
    ASSERT_EQ(doc.attachments().size(), 1);
    EXPECT_EQ(doc.attachments().first().Code, "aneks");
    EXPECT_TRUE(inboxFiles(inbox).isEmpty());
}

// The entry was ready when scanned, so the taker has to look again at the time of filing. An open
// writer could still add pages after the copy was taken, so the file returns under its old name
// and nothing is stored.
TEST(InboxTaker, AFileOpenedForWritingAfterTheScanIsPutBack)
{
    TempFolder inbox;
    TestArchive archive;
    const QString path = put(inbox, "skan.jpg", "first page");
    InboxFolder folder(inbox.path(), 0ms);
    const QList<InboxEntry> entries = folder.scan();
    ASSERT_EQ(entries.first().state, InboxState::Ready);
    QFile writer(path);
    ASSERT_TRUE(writer.open(QIODevice::Append));
    InboxTaker taker(archive.dm, archive.state);
    const InboxResult r = taker.fileAsDocument(entries.first(), {1});
    EXPECT_EQ(r.outcome, InboxOutcome::LeftInInbox);
    EXPECT_FALSE(r.reason.isEmpty());
    EXPECT_EQ(r.inboxPath, path);
    EXPECT_EQ(inboxFiles(inbox), QStringList{"skan.jpg"});
    EXPECT_EQ(documentCount(archive), 0);
    EXPECT_TRUE(storedFiles(archive).isEmpty());
}

// Each failure leaves the archive as it was and the file, unchanged, in the inbox.
TEST(InboxTaker, AFailureKeepsTheFileInTheInboxWithTheReason)
{
    // breakIt spoils a fresh archive before the file is put in the inbox, and target is the group
    // to file into. The last two cases spoil nothing and rely on the group alone.
    struct Case
    {
        const char* what;
        std::function<void(TestArchive&)> breakIt;
        int target;
    };
    const Case cases[] = {
        {"the files folder cannot be made (a file has its name)",
         [](TestArchive& a) {
             ASSERT_TRUE(QDir(a.state.attachmentFolder).removeRecursively());
             // cleanPath drops a trailing slash, with which the path could not be opened as a
             // plain file.
             ASSERT_TRUE(testsupport::writeAll(QDir::cleanPath(a.state.attachmentFolder), "not a folder"));
         },
         1},
        {"the save is refused",
         [](TestArchive& a) {
             // The trigger aborts every insert of a document, so the failure comes from the
             // database and not from the file handling.
             ASSERT_TRUE(a.dm.Execute("create trigger refuse before insert on DK_ITEMS "
                                      "begin select raise(abort, 'refused by the test'); end",
                                      false));
         },
         1},
        {"a customs group", [](TestArchive&) {}, 6},
        {"no such group", [](TestArchive&) {}, 77},
    };
    // Each case runs through both entry points, since a batch must give the same outcome as a
    // single filing. Inbox and archive are made again inside the loop because the case before has
    // damaged its own.
    for (const bool batch : {false, true})
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SCOPED_TRACE(batch ? "in a batch" : "alone");
        TempFolder inbox;
        TestArchive archive;
        c.breakIt(archive);
        const QString path = put(inbox, "umowa.pdf", "%PDF-1.4 umowa");
        InboxFolder folder(inbox.path(), 0ms);
        InboxTaker taker(archive.dm, archive.state);
        const InboxResult r = batch ? taker.fileAsDocuments(folder.scan(), {c.target}).first()
                                    : taker.fileAsDocument(folder.scan().first(), {c.target});
        EXPECT_EQ(r.outcome, InboxOutcome::LeftInInbox);
        EXPECT_FALSE(r.reason.isEmpty());
        EXPECT_EQ(r.inboxPath, path);
        EXPECT_EQ(testsupport::readAll(path), "%PDF-1.4 umowa");
        EXPECT_EQ(documentCount(archive), 0);
        // In the first case a plain file has the folder's name, so there is no folder to look into
        // and the check is skipped.
        if (QFileInfo(archive.state.attachmentFolder).isDir())
            EXPECT_TRUE(storedFiles(archive).isEmpty()) << "the copy of a failed filing is removed";
        EXPECT_TRUE(QDir(inbox.file(ArchiveLayout::kInboxClaimFolder)).entryList(QDir::Files).isEmpty());
    }
}

// Two takers (each with its own connection) on one folder: every file is filed once.
TEST(InboxTaker, TwoTakersOnOneFolderFileEveryFileExactlyOnce)
{
    TempFolder inbox;
    TestArchive archive;
    constexpr int kFiles = 120;
    for (int i = 0; i < kFiles; ++i)
        put(inbox, QStringLiteral("skan-%1.jpg").arg(i, 3, 10, QChar('0')), QByteArray("jpeg ").repeated(i + 1));

    // One files them one by one, the other in batches of 16.
    auto run = [&](QStringList* ids, bool batches) {
        // Each thread opens its own connection inside the thread, because Qt ties a database
        // connection to the thread that created it.
        TBazaDM dm;
        ASSERT_TRUE(dm.Connect(archive.path));
        InboxFolder folder(inbox.path(), 0ms);
        InboxTaker taker(dm, archive.state);
        const QList<InboxEntry> entries = folder.scan();
        QList<InboxResult> results;
        // mid() shortens the last batch by itself: a full list of 120 files gives seven batches of
        // 16 and one of 8.
        for (qsizetype i = 0; i < entries.size(); i += batches ? 16 : 1)
            results += batches ? taker.fileAsDocuments(entries.mid(i, 16), {1})
                               : QList<InboxResult>{taker.fileAsDocument(entries.at(i), {1})};
        for (const InboxResult& r : results) {
            // Losing a file to the other taker is normal and shows as Gone; any other outcome
            // without a document is an error.
            if (r.filed())
                *ids << r.documentId;
            else
                EXPECT_EQ(r.outcome, InboxOutcome::Gone) << r.reason.toStdString();
        }
    };
    QStringList a, b;
    // Each thread fills its own list, and the lists are read only after both joins, so they need
    // no lock.
    std::thread one(run, &a, false), two(run, &b, true);
    one.join();
    two.join();

    EXPECT_EQ(a.size() + b.size(), kFiles);
    EXPECT_TRUE(inboxFiles(inbox).isEmpty());
    EXPECT_EQ(documentCount(archive), kFiles);
    QSqlQuery q = archive.dm.newQuery();
    // The total alone would miss one file filed twice while another was lost. With 120 rows and
    // 120 different names, each file has exactly one document.
    ASSERT_TRUE(archive.dm.Execute("select count(distinct Nazwa) from DK_ITEMS", true, {}, &q));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toInt(), kFiles) << "no file filed twice";
    EXPECT_EQ(storedFiles(archive).size(), kFiles);
}

// In a batch, a file whose save fails goes back alone; the others are filed.
TEST(InboxTaker, ABatchFilesWhatItCanAndPutsBackWhatFailed)
{
    TempFolder inbox;
    TestArchive archive;
    // The trigger fires only for the name "zly skan", which the taker derives from the file name,
    // so the other saves in the same batch go through.
    ASSERT_TRUE(archive.dm.Execute("create trigger refuse before insert on DK_ITEMS when new.Nazwa = 'zly skan' "
                                   "begin select raise(abort, 'refused by the test'); end",
                                   false));
    // Two files fail in different ways: the empty one is already refused by the scan, the other
    // only when its document is saved.
    for (const char* name : {"a.jpg", "b.pdf", "zly skan.jpg", "c.jpg", "pusty.pdf"})
        put(inbox, name, QByteArray(name) == "pusty.pdf" ? QByteArray() : QByteArray("bytes of ") + name);
    InboxFolder folder(inbox.path(), 0ms);
    const QList<InboxEntry> entries = folder.scan();
    InboxTaker taker(archive.dm, archive.state);
    const QList<InboxResult> results = taker.fileAsDocuments(entries, {1, "Skany"});
    ASSERT_EQ(results.size(), entries.size());
    QStringList filed, left;
    for (qsizetype i = 0; i < results.size(); ++i) {
        // Results are matched to entries by index, so the batch must return one result for each
        // entry in the order given, refused ones included.
        const QString name = QFileInfo(entries.at(i).path).fileName();
        (results.at(i).filed() ? filed : left) << name;
        if (!results.at(i).filed())
            EXPECT_FALSE(results.at(i).reason.isEmpty()) << name.toStdString();
    }
    EXPECT_EQ(filed, QStringList({"a.jpg", "b.pdf", "c.jpg"}));
    EXPECT_EQ(left, QStringList({"pusty.pdf", "zly skan.jpg"}));
    EXPECT_EQ(inboxFiles(inbox), left);
    EXPECT_EQ(documentCount(archive), 3);
    EXPECT_EQ(storedFiles(archive).size(), 3) << "the refused file's copy is removed";
}

TEST(InboxClaim, AClaimLeftByAKilledTakerOfThisHostGoesBack)
{
    TempFolder inbox;
    // The child ends at once and is waited for, which leaves a process number that no longer
    // belongs to a running process. Without the wait it would remain as a zombie and still count
    // as existing. _exit skips the exit handlers inherited from the test program.
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(0);
    ASSERT_GT(child, 0);
    ::waitpid(child, nullptr, 0);

    const QString own = InboxClaim::takerName();
    // A taker name ends in "~" and the process number. Cutting at the last "~" keeps a host name
    // that contains that character whole.
    const QString host = own.left(own.lastIndexOf('~'));
    const QString dead = inbox.file(ArchiveLayout::kInboxClaimFolder + "/" + host + "~" + QString::number(child));
    const QString living = inbox.file(ArchiveLayout::kInboxClaimFolder + "/" + own);
    // Uses the same dead process number under another host name. A number says nothing about
    // processes on another machine, so this claim must stay even with an age limit of zero.
    const QString otherHost = inbox.file(ArchiveLayout::kInboxClaimFolder + "/inny-komputer~" + QString::number(child));
    for (const QString& d : {dead, living, otherHost})
        ASSERT_TRUE(QDir().mkpath(d));
    // The name is taken again while the old claim is still held, so the returning file must get a
    // free name, "skan (2).pdf", and not overwrite the new one.
    put(inbox, "skan.pdf", "a new file of the same name");
    testsupport::writeAll(dead + "/skan.pdf", "claimed by the killed taker");
    testsupport::writeAll(dead + "/list.pdf", "also claimed");
    testsupport::writeAll(living + "/moj.pdf", "this process is alive");
    testsupport::writeAll(otherHost + "/obcy.pdf", "another PC may still be filing it");

    EXPECT_TRUE(InboxClaim::recoverStale(inbox.path(), 10min).isEmpty()) << "claimed just now";
    // With a zero limit, age no longer protects any claim, and only the check of host and process
    // decides. The paths are sorted because the order in which they are returned does not matter.
    QStringList back = InboxClaim::recoverStale(inbox.path(), 0ms);
    back.sort();
    EXPECT_EQ(back, QStringList({inbox.file("list.pdf"), inbox.file("skan (2).pdf")}));
    EXPECT_EQ(testsupport::readAll(inbox.file("skan.pdf")), "a new file of the same name");
    EXPECT_EQ(testsupport::readAll(inbox.file("skan (2).pdf")), "claimed by the killed taker");
    EXPECT_FALSE(QFileInfo::exists(dead)) << "the dead taker's empty folder goes";
    // The folder of the running process stays although its claim is old enough, because its owner
    // is alive.
    EXPECT_TRUE(QFileInfo::exists(living + "/moj.pdf"));
    EXPECT_TRUE(QFileInfo::exists(otherHost + "/obcy.pdf"));
}

} // namespace
