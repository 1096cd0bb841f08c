/*
 * Moves documents, attachments and single files of an archive into a trash table, and puts them
 * back or removes them for good. A document goes in one transaction that stores its whole row and
 * deletes it; an attachment or file takes two steps, an item built before the document is saved
 * and put() after it. restore() loads an item, hands it to restoreDocument() or restorePiece() by
 * its kind, and removes it in the same transaction. purge() and empty() commit the removal first
 * and then let StoredFileRule delete the files that nothing lists.
 */
#include "app/ArchiveTrash.h"

#include "app/StoredFileRule.h"
#include "base/Guid.h"
#include "base/ProgramLog.h"
#include "db/ArchiveDatabase.h"
#include "db/DocumentStore.h"
#include "db/Tables.h"
#include "db/WriteTransaction.h"
#include "lang/MessageText.h"

#include <QJsonArray>
#include <QSqlError>
#include <QSqlQuery>

namespace {

// Keys of an item's contents, written when the item is made and read again on restore. Renaming
// one would cut items already in the trash off from that part: without kAttachment, for instance,
// the place reads as -1 and an attachment goes to the end of the list.
const QString kRow = QStringLiteral("row");
const QString kTexts = QStringLiteral("texts");
const QString kAttachment = QStringLiteral("attachment");
const QString kFile = QStringLiteral("file");

// Gives 0 both when the query fails and when no row has that ID. The table name goes into the SQL
// text because a placeholder can stand only for a value; the ID is bound.
qint64 rowNumber(TBazaDM& dm, const QString& table, const QString& id)
{
    const auto rows = dm.select(QStringLiteral("select IDDB from %1 where ID=?").arg(table), {id});
    return rows && rows->next() ? rows->integer(0) : 0;
}

// A failed query counts as a hit, which makes restoreDocument() choose a new ID or drop IDDB
// rather than try an insert that may collide with a row it could not see.
bool exists(TBazaDM& dm, const QString& table, const QString& column, const QVariant& value)
{
    const auto rows = dm.select(QStringLiteral("select 1 from %1 where %2=?").arg(table, column), {value});
    return !rows || rows->next();   // cannot tell: taken
}

// The gate before a table name from a caller or a stored item is put into SQL text:
// moveDocument(), restoreDocument() and restorePiece() go on only for these two tables.
bool isDocumentTable(const QString& table)
{
    return table == Tables::kGeneral || table == Tables::kCustoms;
}

// Where an attachment's item goes back: the same place when the attachment there is
// the same (code and number), else the first that is, else none.
qsizetype attachmentFor(const P_DocFiles& list, int place, const P_DocFile& kept)
{
    // Two attachments with equal Code and Number, even both empty, count as the same here, which
    // is why the recorded place is tried before the search.
    auto same = [&](const P_DocFile& a) { return a.Code == kept.Code && a.Number == kept.Number; };
    if (place >= 0 && place < list.size() && same(list.at(place)))
        return place;
    // With A/1 recorded at place 2 and a list that now holds B/1 and A/1, place 2 is past the end,
    // so the search returns 1.
    for (qsizetype i = 0; i < list.size(); ++i)
        if (same(list.at(i)))
            return i;
    return -1;
}

} // namespace

ArchiveTrash::ArchiveTrash(DA_Baza& store) : m_store(store) {}

QString ArchiveTrash::newOperation()
{
    return NewGuidName();
}

bool ArchiveTrash::moveDocument(const QString& table, const QString& id, const QString& operation, QString* error)
{
    TBazaDM& dm = m_store.dm();
    auto failed = [&](const QString& why) {
        if (error)
            *error = why;
        return false;
    };
    if (!isDocumentTable(table))
        return failed(QStringLiteral("unknown table"));
    // Reading the row, adding the item and deleting the row share one transaction, so the item
    // holds the row as it was when it was deleted.
    WriteTransaction transaction(dm);
    if (!transaction.began())
        return failed(dm.lastError());
    const auto row = TrashTable::readRow(dm, table, id);
    if (!row)
        return failed(kom("Dokumentu nie ma już w archiwum."));
    TrashTable::Entry e;
    e.kind = TrashKind::Document;
    e.table = table;
    e.group = TrashTable::field(*row, QStringLiteral("Grupa")).toInt();
    e.documentId = id;
    e.operation = operation;
    // The customs table names these two columns differently. A restore does not read either field:
    // it works from the whole row stored under kRow.
    if (table == Tables::kCustoms) {
        e.name = TrashTable::field(*row, QStringLiteral("NumerWlasny")).toString();
        e.number = TrashTable::field(*row, QStringLiteral("NumerDokumentu")).toString();
    } else {
        e.name = TrashTable::field(*row, QStringLiteral("Nazwa")).toString();
        e.number = TrashTable::field(*row, QStringLiteral("Numer")).toString();
    }
    e.files = TrashTable::field(*row, QStringLiteral("Pliki")).toString();
    e.contents.insert(kRow, *row);
    // The texts are looked up by the row's IDDB, not by its ID, and are copied ahead of the delete
    // below.
    e.contents.insert(kTexts, TrashTable::readTexts(dm, table, TrashTable::field(*row, QStringLiteral("IDDB")).toInteger()));
    QSqlQuery q = dm.newQuery();
    // The order in this chain matters: the commit is tried only after both the insert and the
    // delete worked. A delete that hit no row counts as a failure too, so no item is kept for a
    // document that someone else removed.
    if (!TrashTable::add(dm, e) ||
        !dm.Execute(QStringLiteral("delete from %1 where ID=?").arg(table), false, {id}, &q) || q.numRowsAffected() < 1 ||
        !transaction.commit())
        return failed(dm.lastError().isEmpty() ? q.lastError().text() : dm.lastError());
    qCInfo(lcArchive) << "document moved to the trash as item" << e.id;
    return true;
}

// Fills in what attachment and file items share. The table is the store's current one, so doc has
// to belong to it; a groupCode of 0 falls back to the current group. The operation stays unset
// until put().
TrashTable::Entry ArchiveTrash::pieceOf(const DA_Item& doc, TrashKind kind)
{
    TrashTable::Entry e;
    e.kind = kind;
    e.table = m_store.table();
    e.group = doc.groupCode ? doc.groupCode : m_store.currentGroup();
    e.documentId = doc.id();
    if (m_store.currentType() == GroupType::Customs) {
        e.name = doc.ownNumber;
        e.number = doc.documentNumber;
    } else {
        e.name = doc.name;
        e.number = doc.number;
    }
    return e;
}

// Keeps the attachment as a list of one, in the text form the Pliki column uses, with its place
// and the read texts of its own files. Nothing is written to the database until put().
TrashTable::Entry ArchiveTrash::attachmentItem(const DA_Item& doc, int place, const P_DocFile& attachment)
{
    TrashTable::Entry e = pieceOf(doc, TrashKind::Attachment);
    e.fileLabel = attachment.Code;
    e.files = P_DocFiles{attachment}.AttachmentsToText();
    e.contents.insert(kAttachment, place);
    QStringList names;
    for (const P_FileItem& f : attachment.Files)
        names << f.StoredName;
    TBazaDM& dm = m_store.dm();
    e.contents.insert(kTexts, TrashTable::readTexts(dm, e.table, rowNumber(dm, e.table, doc.id()), names));
    return e;
}

TrashTable::Entry ArchiveTrash::fileItem(const DA_Item& doc, int attachmentPlace, const P_DocFile& attachment,
                                         const P_FileItem& file, int filePlace)
{
    TrashTable::Entry e = pieceOf(doc, TrashKind::File);
    // The holder is the attachment with just this file in it. Its Code and Number are what
    // restorePiece() later compares to find the attachment the file belongs in.
    P_DocFile holder = attachment;
    holder.Files = {file};
    // "Umowa / skan1.jpg": the file's name and its attachment, not its place, which changes.
    QString name = holder.FileLabel(0).trimmed();
    // Cuts the label after its first ") ": in "1) skan1.jpg" the mark is at 1, so the name is
    // taken from 3 and reads "skan1.jpg". A label without the mark is kept whole.
    if (const qsizetype at = name.indexOf(QStringLiteral(") ")); at >= 0)
        name = name.mid(at + 2);
    e.fileLabel = attachment.Code.isEmpty() ? name : attachment.Code + QStringLiteral(" / ") + name;
    e.files = P_DocFiles{holder}.AttachmentsToText();
    e.contents.insert(kAttachment, attachmentPlace);
    e.contents.insert(kFile, filePlace);
    TBazaDM& dm = m_store.dm();
    e.contents.insert(kTexts, TrashTable::readTexts(dm, e.table, rowNumber(dm, e.table, doc.id()), {file.StoredName}));
    return e;
}

// Runs after the document was saved, so a false result takes nothing back: the piece is already
// out of the document.
bool ArchiveTrash::put(TrashTable::Entry& item, const QString& operation)
{
    item.operation = operation;
    if (TrashTable::add(m_store.dm(), item))
        return true;
    // The record no longer lists the files and nothing else does: they stay on disk.
    qCWarning(lcArchive) << "could not keep a deleted piece in the trash; its files stay in the files folder";
    return false;
}

ArchiveTrash::Restored ArchiveTrash::restore(qint64 item)
{
    Restored r;
    TBazaDM& dm = m_store.dm();
    WriteTransaction transaction(dm);
    if (!transaction.began()) {
        r.error = dm.lastError();
        return r;
    }
    const auto e = TrashTable::load(dm, item);
    if (!e) {
        r.error = kom("Tego elementu nie ma już w koszu.");
        return r;
    }
    // Both helpers work inside this transaction and leave the commit to it. When one reports a
    // failure, the item is not removed and nothing is committed.
    r = e->kind == TrashKind::Document ? restoreDocument(*e) : restorePiece(*e);
    if (!r.ok)
        return r;
    // Another program may have restored or purged it meanwhile: then nothing happens here.
    if (!TrashTable::remove(dm, item) || !transaction.commit()) {
        // r may already say ok and name a document, so it is reset: the caller must not be sent to
        // a restore that was not committed.
        r = Restored{};
        r.error = kom("Tego elementu nie ma już w koszu.");
    }
    return r;
}

ArchiveTrash::Restored ArchiveTrash::restoreDocument(const TrashTable::Entry& e)
{
    Restored r;
    TBazaDM& dm = m_store.dm();
    if (!isDocumentTable(e.table)) {
        r.error = kom("Nie można przywrócić dokumentu.");
        return r;
    }
    QJsonObject row = e.contents.value(kRow).toObject();
    r.documentId = e.documentId;
    if (exists(dm, e.table, QStringLiteral("ID"), e.documentId)) {
        // The old ID belongs to another row by now, so the document gets a fresh one, and
        // r.documentId tells the caller where to find it.
        r.documentId = NewGuidName();
        r.newIdentifier = true;
        TrashTable::setField(row, QStringLiteral("ID"), r.documentId);
    }
    const QJsonValue iddb = TrashTable::field(row, QStringLiteral("IDDB"));
    // A free IDDB goes back as it was. A taken one is left out of the insert, whatever the letter
    // case of its key.
    if (!iddb.isUndefined() && exists(dm, e.table, QStringLiteral("IDDB"), iddb.toInteger())) {
        // keys() returns a list of its own, so removing from row inside the loop does not disturb
        // the iteration.
        for (const QString& key : row.keys())
            if (key.compare(QStringLiteral("IDDB"), Qt::CaseInsensitive) == 0)
                row.remove(key);
    }
    if (!TrashTable::insertRow(dm, e.table, row)) {
        r.error = kom("Nie można przywrócić dokumentu.") + QStringLiteral("\n\n") + dm.lastError();
        return r;
    }
    // The row may have another IDDB than the item recorded, so it is asked for again by ID before
    // the texts are attached to it.
    TrashTable::restoreTexts(dm, e.table, rowNumber(dm, e.table, r.documentId), e.contents.value(kTexts).toArray());
    r.ok = true;
    return r;
}

ArchiveTrash::Restored ArchiveTrash::restorePiece(const TrashTable::Entry& e)
{
    Restored r;
    TBazaDM& dm = m_store.dm();
    r.documentId = e.documentId;
    // A table name outside the two known ones gives a null result, just as a failed query does,
    // and both end in the branch for a missing document.
    const auto rows = isDocumentTable(e.table)
                          ? dm.select(QStringLiteral("select IDDB, Pliki from %1 where ID=?").arg(e.table), {e.documentId})
                          : nullptr;
    if (!rows || !rows->next()) {
        r.needsFirst = TrashTable::documentItem(dm, e.documentId);
        r.error = r.needsFirst ? kom("Dokument, do którego należy ten element, jest w koszu.")
                               : kom("Dokumentu, do którego należał ten element, nie ma już w archiwum.");
        return r;
    }
    const qint64 iddb = rows->integer(0);
    P_DocFiles list;
    list.AttachmentsFromText(rows->text(1));
    P_DocFiles kept;
    kept.AttachmentsFromText(e.files);
    if (kept.isEmpty()) {
        r.error = kom("Nie można przywrócić elementu.");
        return r;
    }
    const int place = e.contents.value(kAttachment).toInt(-1);
    if (e.kind == TrashKind::Attachment) {
        // The place is bounded by the list as it is now: with 2 attachments left, a recorded place
        // of 5 inserts at 2, the end, and so does an unknown place (-1).
        list.insert(qBound(0, place < 0 ? int(list.size()) : place, int(list.size())), kept.first());
    } else {
        qsizetype at = attachmentFor(list, place, kept.first());
        if (at < 0) {
            // Its attachment went too: that one first, or the file comes back in an attachment of its own.
            r.needsFirst = TrashTable::attachmentItem(dm, e.documentId, kept.first().Code, kept.first().Number);
            if (r.needsFirst) {
                r.error = kom("Załącznik, do którego należy ten plik, jest w koszu.");
                return r;
            }
            // Neither the document nor the trash has the attachment, so an empty one with the same
            // Code and Number is made to take the file.
            at = qBound(0, place < 0 ? int(list.size()) : place, int(list.size()));
            P_DocFile holder = kept.first();
            holder.Files.clear();
            list.insert(at, holder);
        }
        // This reference is taken after the insert above, which may move the list's elements and
        // would leave an earlier one dangling.
        auto& files = list[at].Files;
        const int filePlace = e.contents.value(kFile).toInt(-1);
        files.insert(qBound(0, filePlace < 0 ? int(files.size()) : filePlace, int(files.size())), kept.first().Files.first());
    }
    QSqlQuery q = dm.newQuery();
    // The row version goes up with the list, from 4 to 5 or from null to 1, so a copy of the
    // document loaded earlier carries an older number than the row.
    if (!dm.Execute(QStringLiteral("update %1 set Pliki=?, %2=coalesce(%2, 0)+1 where IDDB=?").arg(e.table, Tables::kRowVersion),
                    false, {list.AttachmentsToText(), iddb}, &q)) {
        r.error = kom("Nie można przywrócić elementu.") + QStringLiteral("\n\n") + q.lastError().text();
        return r;
    }
    TrashTable::restoreTexts(dm, e.table, iddb, e.contents.value(kTexts).toArray());
    r.ok = true;
    return r;
}

ArchiveTrash::Restored ArchiveTrash::restoreOperation(const QString& operation)
{
    Restored last;
    // Stands when the loop finds no items, so an operation with nothing left in the trash is
    // reported as an error.
    last.error = kom("Tego elementu nie ma już w koszu.");
    // Each restore() commits for itself: if the third of five items fails, the first two stay
    // restored and the result describes the third.
    for (qint64 id : TrashTable::ofOperation(m_store.dm(), operation)) {
        last = restore(id);
        if (!last.ok)
            break;
    }
    return last;
}

bool ArchiveTrash::purge(qint64 item, QString* error)
{
    TBazaDM& dm = m_store.dm();
    std::optional<TrashTable::Entry> e;
    {
        // This block ends the transaction before any file is touched. The item has to be gone
        // first, because a file that an item still lists is kept, and this item would count as
        // well.
        WriteTransaction transaction(dm);
        e = transaction.began() ? TrashTable::load(dm, item) : std::nullopt;
        if (!e || !TrashTable::remove(dm, item) || !transaction.commit()) {
            if (error)
                *error = kom("Tego elementu nie ma już w koszu.");
            return false;
        }
    }
    P_DocFiles kept;
    kept.AttachmentsFromText(e->files);
    StoredFileRule(m_store).DeleteUnlisted(kept);
    return true;
}

int ArchiveTrash::empty(const std::optional<QDateTime>& before, QString* error, const std::function<bool()>& goOn)
{
    TBazaDM& dm = m_store.dm();
    QList<qint64> ids;
    if (before) {
        ids = TrashTable::deletedBefore(dm, *before);
    } else {
        QList<TrashTable::Entry> all;
        TrashTable::list(dm, all);
        for (const auto& e : all)
            ids << e.id;
    }
    // Items go in small batches of one short transaction each (another program's save
    // waits for no more than one batch); their files after, in one look at what still
    // lists them, rather than one look at the whole archive per file.
    constexpr int kBatch = 50;
    QStringList names;
    int gone = 0;
    // The inner loop moves at forward, so 120 items make batches of 50, 50 and 20, and goOn is
    // asked three times, once before each batch.
    for (qsizetype at = 0; at < ids.size();) {
        if (goOn && !goOn())
            break;
        WriteTransaction transaction(dm);
        if (!transaction.began()) {
            if (error)
                *error = dm.lastError();
            break;
        }
        // The names and count of a batch are held apart until its commit. If that fails, its items
        // are still in the trash and their files must not be offered for deletion.
        QStringList batchNames;
        int batchGone = 0;
        for (int n = 0; n < kBatch && at < ids.size(); ++n, ++at) {
            const auto e = TrashTable::load(dm, ids.at(at));
            if (!e || !TrashTable::remove(dm, ids.at(at)))
                continue;   // another program took it meanwhile
            batchNames << P_DocFiles::PlainStoredNames(e->files);
            ++batchGone;
        }
        if (!transaction.commit()) {
            if (error)
                *error = dm.lastError();
            break;
        }
        names << batchNames;
        gone += batchGone;
    }
    // Reached after an early break too, so the files of batches already committed are still dealt
    // with.
    StoredFileRule(m_store).DeleteUnlisted(names);
    return gone;
}

// An empty list can mean an empty trash or a failed read; error is written only for the failed
// read.
QList<TrashTable::Entry> ArchiveTrash::items(QString* error)
{
    QList<TrashTable::Entry> out;
    if (!TrashTable::list(m_store.dm(), out) && error)
        *error = m_store.dm().lastError();
    return out;
}
