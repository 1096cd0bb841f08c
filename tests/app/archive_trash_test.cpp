// The trash: what a delete takes comes back whole, where it was, and its files go only
// when nothing lists them any more.
#include "TestArchive.h"
#include "app/ArchiveTrash.h"
#include "app/AttachmentCommands.h"
#include "app/StoredFileRule.h"
#include "app/TrashCleanup.h"
#include "base/PathInside.h"
#include "db/FileTextTable.h"
#include "db/Tables.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QSqlQuery>
#include <QTest>

#include <gtest/gtest.h>

using testsupport::BothBackends;
using testsupport::TestArchive;

namespace {

// A file that cannot be opened gives the same empty array as an empty file, so compare the result
// with bytes that are not empty.
QByteArray bytesOf(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Gives each test an archive of its own on the backend named by the test parameter. document()
// saves through the store, while store() and file() reach straight into the attachment folder, so
// a test can compare what the database lists with what lies on disk.
class Trash : public BothBackends
{
protected:
    void SetUp() override
    {
        BothBackends::SetUp();
        // A skip raised in the base SetUp() returns from that function only; without this test the
        // archive would still be built for a skipped backend.
        if (IsSkipped())
            return;
        archive = std::make_unique<TestArchive>(GetParam());
        archive->state.setCurrentGroup(1);
        QDir().mkpath(archive->state.attachmentFolder);
    }

    QString store(const QString& name, const QByteArray& bytes)
    {
        QFile f(pathInside(archive->state.attachmentFolder, name));
        // EXPECT rather than ASSERT, because the ASSERT macros of GoogleTest need a function that
        // returns void.
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return f.fileName();
    }
    QString file(const QString& name) const { return pathInside(archive->state.attachmentFolder, name); }

    // A general document with every field filled and attachments holding the named files.
    DA_Item document(const QString& name, const QList<QStringList>& attachments)
    {
        DA_Item d;
        d.name = name;
        d.number = QStringLiteral("FV 12/2024");
        d.value = QStringLiteral("1 234,56");
        d.binder = QStringLiteral("Umowy");
        d.folder = QStringLiteral("Najem");
        d.notes = QStringLiteral("zażółć gęślą jaźń");
        d.issueDate = QStringLiteral("2024-03-05");
        d.expiryDate = QStringLiteral("2026-03-05");
        d.issuer = QStringLiteral("Łódzka Spółdzielnia");
        d.placeOfIssue = QStringLiteral("Łódź");
        // Attachments are numbered from 1 in list order: {{"a.pdf", "b.jpg"}, {"c.png"}} gives
        // "Skan 1" with two files and "Skan 2" with one.
        int n = 0;
        for (const QStringList& files : attachments) {
            P_DocFile a;
            a.Code = QStringLiteral("Skan %1").arg(++n);
            a.Number = QString::number(n);
            for (const QString& f : files) {
                a.Files.append({f.section('.', 0, 0), f});
                // A name that is on disk already is not written again, so two documents can list
                // one shared file.
                if (!QFile::exists(file(f)))
                    store(f, "bytes of " + f.toUtf8());
            }
            d.attachments().append(a);
        }
        EXPECT_EQ(archive->store->Save(d), SaveOutcome::Inserted);
        return d;
    }

    DA_Item reload(const QString& id)
    {
        DA_Item d;
        EXPECT_TRUE(archive->store->LoadById(id, d));
        return d;
    }
    // Turns the attachments into strings such as "Skan 1:a.pdf,b.jpg", so one comparison covers
    // the names, the files and the order of both.
    static QStringList layout(const DA_Item& d)
    {
        QStringList out;
        for (const P_DocFile& a : d.attachments()) {
            QStringList files;
            for (const P_FileItem& f : a.Files)
                files << f.StoredName;
            out << a.Code + QLatin1Char(':') + files.join(QLatin1Char(','));
        }
        return out;
    }
    // Gives 0 when no item of the kind is listed. With several of them the last one listed wins,
    // so call it while the trash holds a single item of that kind.
    qint64 only(TrashKind kind)
    {
        qint64 found = 0;
        for (const auto& e : ArchiveTrash(*archive->store).items())
            if (e.kind == kind)
                found = e.id;
        return found;
    }

    std::unique_ptr<TestArchive> archive;
};

TEST_P(Trash, ADeletedDocumentComesBackWholeWithItsNumberAndFiles)
{
    const DA_Item d = document(QStringLiteral("Umowa najmu"), {{"a.pdf", "b.jpg"}, {"c.png"}});
    // With a document saved after it, the deleted one is not the last row of the table, and the
    // end of the test can check that a neighbour was left alone.
    const DA_Item later = document(QStringLiteral("Polisa"), {});
    // The raw row is kept for comparison after the restore, so a column that came back changed
    // would show even if no check here names it.
    const auto before = TrashTable::readRow(archive->dm, Tables::kGeneral, d.id());
    ASSERT_TRUE(before);

    ArchiveTrash trash(*archive->store);
    const QString operation = ArchiveTrash::newOperation();
    ASSERT_TRUE(trash.moveDocument(Tables::kGeneral, d.id(), operation));
    DA_Item gone;
    EXPECT_FALSE(archive->store->LoadById(d.id(), gone));
    const auto items = trash.items();
    ASSERT_EQ(items.size(), 1);
    EXPECT_EQ(items.first().kind, TrashKind::Document);
    EXPECT_EQ(items.first().name, QStringLiteral("Umowa najmu"));
    EXPECT_EQ(items.first().number, QStringLiteral("FV 12/2024"));
    EXPECT_EQ(items.first().group, 1);
    // Moving a document to the trash must leave its files on disk, and the rule that decides
    // whether a file may go has to count the trash as a place that lists it.
    for (const char* name : {"a.pdf", "b.jpg", "c.png"}) {
        EXPECT_TRUE(QFile::exists(file(name))) << name;
        EXPECT_TRUE(StoredFileRule(*archive->store).StillListed(name)) << "the trash lists " << name;
    }
    // Deleting it again finds nothing and adds nothing.
    EXPECT_FALSE(trash.moveDocument(Tables::kGeneral, d.id(), operation));
    // The repeated move used the same operation, so an extra item would also have been picked up
    // by the restore below.
    EXPECT_EQ(trash.items().size(), 1);

    const ArchiveTrash::Restored r = trash.restoreOperation(operation);
    ASSERT_TRUE(r.ok) << r.error.toStdString();
    EXPECT_EQ(r.documentId, d.id());
    EXPECT_FALSE(r.newIdentifier);
    const auto after = TrashTable::readRow(archive->dm, Tables::kGeneral, d.id());
    ASSERT_TRUE(after);
    EXPECT_EQ(QJsonDocument(*after).toJson(), QJsonDocument(*before).toJson()) << "every column, the number (IDDB) too";
    EXPECT_EQ(bytesOf(file("b.jpg")), QByteArray("bytes of b.jpg"));
    EXPECT_TRUE(trash.items().isEmpty());
    EXPECT_TRUE(archive->store->LoadById(later.id(), gone));
}

TEST_P(Trash, AttachmentsAndFilesGoBackToTheirPlace)
{
    // Both pieces are taken from the middle: f2.pdf is at index 1 of three files and "Skan 2" at
    // index 1 of three attachments. A restore that merely appended them would give another layout.
    DA_Item d = document(QStringLiteral("Faktury"), {{"f1.pdf", "f2.pdf", "f3.pdf"}, {"g.pdf"}, {"h.pdf"}});
    const QStringList whole = layout(reload(d.id()));
    AttachmentCommands commands(*archive->store);
    ASSERT_TRUE(commands.RemoveFile(d, 0, 1));
    // Read right after the command, because the next command puts its own operation in this place.
    const QString fileOperation = commands.lastTrashOperation();
    ASSERT_TRUE(commands.DeleteAttachment(d, 1));
    const QString attachmentOperation = commands.lastTrashOperation();
    EXPECT_NE(fileOperation, attachmentOperation);
    EXPECT_EQ(layout(reload(d.id())), (QStringList{"Skan 1:f1.pdf,f3.pdf", "Skan 3:h.pdf"}));
    for (const char* name : {"f2.pdf", "g.pdf"})
        EXPECT_TRUE(QFile::exists(file(name))) << name;

    ArchiveTrash trash(*archive->store);
    ASSERT_TRUE(trash.restoreOperation(fileOperation).ok);
    ASSERT_TRUE(trash.restoreOperation(attachmentOperation).ok);
    EXPECT_EQ(layout(reload(d.id())), whole);
}

TEST_P(Trash, FilesRemovedInTheEditorAreKeptAndItsOwnCopiesAreNot)
{
    DA_Item d = document(QStringLiteral("Skany"), {{"s1.jpg", "s2.jpg", "s3.jpg"}});
    // A copy is needed, since the attachments of d are changed below while SaveEdited() also wants
    // the state from before the edit.
    const P_DocFiles before = d.attachments();
    // The editor added a copy and removed it again, and removed two stored files.
    store(QStringLiteral("fresh.jpg"), "copy");
    P_DocFile removed;
    // s1.jpg and s3.jpg are in both lists, but fresh.jpg is missing from the earlier state, as
    // nothing saved ever listed it. The order s3, s1 is not the order in the attachment, so the
    // places cannot be taken from this list.
    removed.Files = {{"s3", "s3.jpg"}, {"fresh", "fresh.jpg"}, {"s1", "s1.jpg"}};
    d.attachments()[0].Files = {{"s2", "s2.jpg"}};
    AttachmentCommands commands(*archive->store);
    ASSERT_TRUE(commands.SaveEdited(d, before, removed));
    EXPECT_FALSE(QFile::exists(file("fresh.jpg")));
    EXPECT_TRUE(QFile::exists(file("s1.jpg")));
    EXPECT_TRUE(QFile::exists(file("s3.jpg")));
    // One item for each of the two stored files and none for the copy. Both belong to the one
    // operation of the save, so a single restoreOperation() brings them back.
    EXPECT_EQ(ArchiveTrash(*archive->store).items().size(), 2);

    ASSERT_TRUE(ArchiveTrash(*archive->store).restoreOperation(commands.lastTrashOperation()).ok);
    EXPECT_EQ(layout(reload(d.id())), QStringList{"Skan 1:s1.jpg,s2.jpg,s3.jpg"});
}

TEST_P(Trash, APieceWhoseDocumentOrAttachmentIsInTheTrashNamesWhatToRestoreFirst)
{
    DA_Item d = document(QStringLiteral("Umowa"), {{"a1.pdf", "a2.pdf"}, {"b1.pdf"}});
    AttachmentCommands commands(*archive->store);
    // The pieces go into the trash from the inside out: a1.pdf, then its attachment "Skan 1", then
    // the whole document. Each id is picked up while its kind has just one item.
    ASSERT_TRUE(commands.RemoveFile(d, 0, 0));
    const qint64 fileItem = only(TrashKind::File);
    ASSERT_TRUE(commands.DeleteAttachment(d, 0));
    const qint64 attachmentItem = only(TrashKind::Attachment);
    ArchiveTrash trash(*archive->store);
    ASSERT_TRUE(trash.moveDocument(Tables::kGeneral, d.id(), ArchiveTrash::newOperation()));
    const qint64 documentItem = only(TrashKind::Document);

    // A refused restore has to leave the item where it is, because the same item is tried again
    // after each missing parent is back. The outermost parent is named first: the document, then
    // the attachment.
    const auto first = trash.restore(fileItem);
    EXPECT_FALSE(first.ok);
    EXPECT_EQ(first.needsFirst, documentItem);
    ASSERT_TRUE(trash.restore(documentItem).ok);
    const auto second = trash.restore(fileItem);
    EXPECT_FALSE(second.ok);
    EXPECT_EQ(second.needsFirst, attachmentItem) << "its attachment is in the trash too";
    ASSERT_TRUE(trash.restore(attachmentItem).ok);
    ASSERT_TRUE(trash.restore(fileItem).ok);
    EXPECT_EQ(layout(reload(d.id())), (QStringList{"Skan 1:a1.pdf,a2.pdf", "Skan 2:b1.pdf"}));

    // Gone for good: the file comes back in an attachment of its own.
    d = reload(d.id());   // each restore saved the document
    // The trash is empty again at this point, so only() has one item of each kind to find below.
    ASSERT_TRUE(commands.RemoveFile(d, 1, 0));
    ASSERT_TRUE(commands.DeleteAttachment(d, 1));
    // With the attachment's item purged, nothing can bring the old "Skan 2" back, so the file's
    // item can no longer point to a parent that must be restored first.
    ASSERT_TRUE(trash.purge(only(TrashKind::Attachment)));
    ASSERT_TRUE(trash.restore(only(TrashKind::File)).ok);
    // The layout reads as before although the attachment was made anew: it has the name "Skan 2"
    // again and holds just b1.pdf.
    EXPECT_EQ(layout(reload(d.id())), (QStringList{"Skan 1:a1.pdf,a2.pdf", "Skan 2:b1.pdf"}));
}

TEST_P(Trash, APurgeDeletesOnlyFilesNothingElseLists)
{
    DA_Item keeper = document(QStringLiteral("Keeper"), {{"shared.pdf"}});
    DA_Item other = document(QStringLiteral("Other"), {{"shared.pdf", "lone.pdf"}});
    ArchiveTrash trash(*archive->store);
    ASSERT_TRUE(trash.moveDocument(Tables::kGeneral, other.id(), ArchiveTrash::newOperation()));
    const qint64 otherItem = only(TrashKind::Document);
    ASSERT_TRUE(trash.moveDocument(Tables::kGeneral, keeper.id(), ArchiveTrash::newOperation()));
    // Two documents are in the trash now, so only() would no longer be clear. This counts on the
    // newest item being listed first, and the check below stops the test if it is not.
    const qint64 keeperItem = trash.items().first().id;
    ASSERT_NE(keeperItem, otherItem);

    // lone.pdf was listed by this item alone and goes with it, while shared.pdf is also listed by
    // the keeper's item.
    ASSERT_TRUE(trash.purge(otherItem));
    EXPECT_FALSE(QFile::exists(file("lone.pdf")));
    EXPECT_TRUE(QFile::exists(file("shared.pdf"))) << "another trash item lists it";
    EXPECT_FALSE(trash.purge(otherItem)) << "purged once";
    ASSERT_TRUE(trash.restore(keeperItem).ok);
    ASSERT_TRUE(trash.items().isEmpty());

    // A live document's file survives the purge of the other document's item.
    DA_Item third = document(QStringLiteral("Third"), {{"shared.pdf"}});
    ASSERT_TRUE(trash.moveDocument(Tables::kGeneral, third.id(), ArchiveTrash::newOperation()));
    // Without a date the age does not matter, so an item made a moment ago is taken too. The
    // result is the number of items purged, not of files.
    EXPECT_EQ(trash.empty(), 1);
    EXPECT_TRUE(QFile::exists(file("shared.pdf"))) << "the keeper lists it";
}

TEST_P(Trash, EmptyingByAgeTakesOnlyItemsOlderThanTheLimit)
{
    DA_Item old = document(QStringLiteral("Stara"), {{"old.pdf"}});
    DA_Item recent = document(QStringLiteral("Nowa"), {{"new.pdf"}});
    ArchiveTrash trash(*archive->store);
    ASSERT_TRUE(trash.moveDocument(Tables::kGeneral, old.id(), ArchiveTrash::newOperation()));
    const qint64 oldItem = only(TrashKind::Document);
    ASSERT_TRUE(trash.moveDocument(Tables::kGeneral, recent.id(), ArchiveTrash::newOperation()));
    QSqlQuery q = archive->dm.newQuery();
    // The age is set by hand: one item becomes 31 days old against a limit of 30, and the other
    // keeps the time of its move.
    ASSERT_TRUE(archive->dm.Execute(QStringLiteral("update SK_KOSZ set Usunieto=? where ID=?"), false,
                                    {QDateTime::currentDateTimeUtc().addDays(-31).toString(Qt::ISODate), oldItem}, &q));

    EXPECT_EQ(trash.empty(QDateTime::currentDateTimeUtc().addDays(-30)), 1);
    EXPECT_FALSE(QFile::exists(file("old.pdf")));
    EXPECT_TRUE(QFile::exists(file("new.pdf")));
    ASSERT_EQ(trash.items().size(), 1);
    EXPECT_EQ(trash.items().first().name, QStringLiteral("Nowa"));
}

TEST_P(Trash, EmptyingManyItemsKeepsEveryFileSomethingStillLists)
{
    // Stays live for the whole test and is the reason why shared.pdf must survive.
    document(QStringLiteral("Żywy"), {{"shared.pdf"}});
    ArchiveTrash trash(*archive->store);
    const QString operation = ArchiveTrash::newOperation();
    for (int i = 0; i < 24; ++i) {
        QList<QStringList> files = {{QStringLiteral("own%1.pdf").arg(i)}};
        // Items 0 to 23 each hold a file of their own. Item 0 also lists the live document's file,
        // and item 1 a file that a younger trash item will list, so both ways of keeping a file
        // are met within one emptying.
        if (i == 0)
            files.first() << QStringLiteral("shared.pdf");
        if (i == 1)
            files.first() << QStringLiteral("young.pdf");
        const DA_Item d = document(QStringLiteral("Stary %1").arg(i), files);
        ASSERT_TRUE(trash.moveDocument(Tables::kGeneral, d.id(), operation));
    }
    QSqlQuery q = archive->dm.newQuery();
    // There is no where clause, so this ages the whole trash and has to run before the young
    // document is moved there.
    ASSERT_TRUE(archive->dm.Execute(QStringLiteral("update SK_KOSZ set Usunieto='2020-01-01T00:00:00Z'"), false, {}, &q));
    const DA_Item young = document(QStringLiteral("Młody"), {{"young.pdf"}});
    // Moved under the same operation as the 24 old ones, so the age of an item decides what goes,
    // not the operation it belongs to.
    ASSERT_TRUE(trash.moveDocument(Tables::kGeneral, young.id(), operation));

    EXPECT_EQ(trash.empty(QDateTime::currentDateTimeUtc().addDays(-30)), 24);
    for (int i = 0; i < 24; ++i)
        EXPECT_FALSE(QFile::exists(file(QStringLiteral("own%1.pdf").arg(i)))) << i;
    EXPECT_TRUE(QFile::exists(file("shared.pdf"))) << "a live document lists it";
    EXPECT_TRUE(QFile::exists(file("young.pdf"))) << "an item that stays lists it";
    EXPECT_EQ(trash.items().size(), 1);
}

TEST_P(Trash, AColumnNameInAStoredItemNeverReachesTheStatement)
{
    DA_Item d = document(QStringLiteral("Umowa"), {});
    // If the key below were pasted into an insert, the delete inside it would empty DK_ITEMS, and
    // this live document would be gone.
    DA_Item other = document(QStringLiteral("Inna"), {});
    ArchiveTrash trash(*archive->store);
    ASSERT_TRUE(trash.moveDocument(Tables::kGeneral, d.id(), ArchiveTrash::newOperation()));
    const qint64 item = only(TrashKind::Document);
    // An archive from elsewhere: the stored row carries a hostile column name.
    auto e = TrashTable::load(archive->dm, item);
    ASSERT_TRUE(e);
    QJsonObject row = e->contents.value("row").toObject();
    row.insert(QStringLiteral("Nazwa) values ('x'); delete from DK_ITEMS; --"), QStringLiteral("y"));
    // value() and toObject() gave a copy of the row, so the changed copy must be put back before
    // it is written.
    e->contents.insert("row", row);
    QSqlQuery q = archive->dm.newQuery();
    ASSERT_TRUE(archive->dm.Execute(QStringLiteral("update SK_KOSZ set Zawartosc=? where ID=?"), false,
                                    {QString::fromUtf8(QJsonDocument(e->contents).toJson()), item}, &q));

    // The restore is expected to succeed without the key that is no column, not to give up on the
    // whole item.
    ASSERT_TRUE(trash.restore(item).ok);
    EXPECT_EQ(reload(d.id()).name, QStringLiteral("Umowa"));
    EXPECT_EQ(reload(other.id()).name, QStringLiteral("Inna"));
}

TEST_P(Trash, ATakenIdentifierGivesTheRestoredDocumentANewOne)
{
    DA_Item d = document(QStringLiteral("Umowa"), {});
    ArchiveTrash trash(*archive->store);
    ASSERT_TRUE(trash.moveDocument(Tables::kGeneral, d.id(), ArchiveTrash::newOperation()));
    // Takes over the identifier while its first owner lies in the trash, so the restore finds it
    // in use.
    DA_Item twin;
    twin.setId(d.id());
    twin.name = QStringLiteral("Bliźniak");
    ASSERT_EQ(archive->store->Save(twin), SaveOutcome::Inserted);

    const auto r = trash.restore(only(TrashKind::Document));
    ASSERT_TRUE(r.ok);
    EXPECT_TRUE(r.newIdentifier);
    // The caller has to go on with r.documentId: the old identifier now leads to the twin, which
    // must stay as it was saved.
    EXPECT_NE(r.documentId, d.id());
    EXPECT_EQ(reload(r.documentId).name, QStringLiteral("Umowa"));
    EXPECT_EQ(reload(d.id()).name, QStringLiteral("Bliźniak"));
}

TEST_P(Trash, TwoProgramsNeverTakeOneItemTwice)
{
    DA_Item d = document(QStringLiteral("Umowa"), {{"x.pdf"}});
    // A second connection to the same archive plays the other program. Each side has its own
    // store, so neither learns of the other's changes except through the database.
    TBazaDM otherConnection;
    ASSERT_TRUE(otherConnection.Connect(archive->path)) << otherConnection.lastError().toStdString();
    DA_Baza otherStore(otherConnection, archive->state);
    ArchiveTrash mine(*archive->store), theirs(otherStore);

    ASSERT_TRUE(mine.moveDocument(Tables::kGeneral, d.id(), ArchiveTrash::newOperation()));
    // The row has left the table already, so the second move has to report failure and add no
    // item; otherwise one document could be restored twice.
    EXPECT_FALSE(theirs.moveDocument(Tables::kGeneral, d.id(), ArchiveTrash::newOperation()));
    ASSERT_EQ(theirs.items().size(), 1);
    const qint64 item = theirs.items().first().id;
    ASSERT_TRUE(theirs.restore(item).ok);
    EXPECT_FALSE(mine.restore(item).ok) << "restored by the other program already";
    // A purge that went on after finding no item would delete x.pdf, which the restored document
    // lists again.
    EXPECT_FALSE(mine.purge(item));
    const auto rows = archive->dm.select(QStringLiteral("select count(*) from DK_ITEMS where ID=?"), {d.id()});
    ASSERT_TRUE(rows && rows->next());
    EXPECT_EQ(rows->integer(0), 1);
    EXPECT_TRUE(QFile::exists(file("x.pdf")));
}

TEST_P(Trash, TheReadTextOfAFileComesBackWithIt)
{
    DA_Item d = document(QStringLiteral("Skan"), {{"t.pdf"}});
    // The update below changes existing rows only, so t.pdf needs its row in PLIKI_TEKST first.
    ASSERT_TRUE(FileTextTable::sync(archive->dm));
    QSqlQuery q = archive->dm.newQuery();
    ASSERT_TRUE(archive->dm.Execute(QStringLiteral("update PLIKI_TEKST set Tekst=?, Stan=1 where Plik=?"), false,
                                    {QStringLiteral("przeczytany tekst umowy"), QStringLiteral("t.pdf")}, &q));
    ArchiveTrash trash(*archive->store);
    const QString operation = ArchiveTrash::newOperation();
    ASSERT_TRUE(trash.moveDocument(Tables::kGeneral, d.id(), operation));
    // Run while the file is listed by the trash alone, so its text has to be out of the table here
    // and must come back from what the item kept.
    ASSERT_TRUE(FileTextTable::sync(archive->dm));
    // A failed query gives -1, so it cannot pass for a table without a match.
    auto count = [&] {
        const auto rows = archive->dm.select(QStringLiteral("select count(*) from PLIKI_TEKST where Tekst like '%umowy%'"));
        return rows && rows->next() ? rows->integer(0) : -1;
    };
    EXPECT_EQ(count(), 0) << "the text of a trashed file is out of search";
    ASSERT_TRUE(trash.restoreOperation(operation).ok);
    // No sync runs between the restore and this count, so the restore itself has to put the text
    // back.
    EXPECT_EQ(count(), 1) << "read once, never again";
}

TEST_P(Trash, TheStartUpPurgeRunsOnItsOwnThreadAndConnection)
{
    DA_Item old = document(QStringLiteral("Stara"), {{"old.pdf"}});
    DA_Item recent = document(QStringLiteral("Nowa"), {{"new.pdf"}});
    ArchiveTrash trash(*archive->store);
    ASSERT_TRUE(trash.moveDocument(Tables::kGeneral, old.id(), ArchiveTrash::newOperation()));
    QSqlQuery q = archive->dm.newQuery();
    // As there is no where clause, the second document must be moved to the trash after this, or
    // it would be aged as well.
    ASSERT_TRUE(archive->dm.Execute(QStringLiteral("update SK_KOSZ set Usunieto='2020-01-01T00:00:00Z'"), false, {}, &q));
    ASSERT_TRUE(trash.moveDocument(Tables::kGeneral, recent.id(), ArchiveTrash::newOperation()));

    TrashCleanup cleanup;
    EXPECT_FALSE(cleanup.start(archive->path, archive->dm.serverPassword(), archive->state, 0)) << "0 days: keep";
    // Starts at -1 so that the loop can tell "not finished yet" from a purge that took 0 items.
    int purged = -1;
    QObject::connect(&cleanup, &TrashCleanup::finished, [&](int n) { purged = n; });
    ASSERT_TRUE(cleanup.start(archive->path, archive->dm.serverPassword(), archive->state, 30));
    // qWait() keeps the event loop turning, which a signal queued from another thread needs to
    // arrive. The limit is 6000 waits of 10 ms, about a minute, so a purge that never reports
    // fails the test instead of hanging it.
    for (int i = 0; i < 6000 && purged < 0; ++i)
        QTest::qWait(10);
    EXPECT_EQ(purged, 1);
    EXPECT_FALSE(QFile::exists(file("old.pdf")));
    EXPECT_TRUE(QFile::exists(file("new.pdf")));
    ASSERT_EQ(trash.items().size(), 1);
    EXPECT_EQ(trash.items().first().name, QStringLiteral("Nowa"));
}

// An archive without the trash table is made by dropping it and closing the connection; opening
// the archive again is expected to create the table, and list() succeeds only if it can be read.
TEST(TrashOfAnOlderArchive, ComesWithTheFirstOpen)
{
    TestArchive archive;
    QSqlQuery q = archive.dm.newQuery();
    ASSERT_TRUE(archive.dm.Execute(QStringLiteral("drop table SK_KOSZ"), false, {}, &q));
    archive.dm.Close();
    ASSERT_TRUE(archive.dm.Connect(archive.path));
    QList<TrashTable::Entry> items;
    EXPECT_TRUE(TrashTable::list(archive.dm, items));
}

// The TEST_P bodies above run only through an instantiation of the suite.
INSTANTIATE_FOR_BOTH_BACKENDS(Trash);

} // namespace
