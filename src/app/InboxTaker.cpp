/*
 * Files inbox entries into the archive, as new documents or as attachments of an existing one. The
 * steps keep one order: selectGroup, claimAndCopy, save, then release of the claim. A failure
 * after the claim goes through putBack, which gives up the stored copy and returns the file to the
 * inbox, so the inbox file is deleted only once the save has succeeded. fileAsDocuments takes a
 * whole batch through these steps with one folder sync and one transaction.
 */
#include "app/InboxTaker.h"
#include "app/AttachmentCommands.h"
#include "app/StoredFileRule.h"
#include "attachments/FileNames.h"
#include "base/Guid.h"
#include "base/PathInside.h"
#include "base/ProgramLog.h"
#include "db/DocumentStore.h"
#include "db/WriteTransaction.h"
#include "lang/MessageText.h"

#include <QDir>
#include <QFileInfo>

namespace {

// Saves that met another program's save of the same document are tried again on the
// document as it now is.
constexpr int kSaveTries = 5;

// A rename keeps size and modification time, so the claimed file can be compared with the entry
// scanned under its old path. Caching is off so that the values come from the disk.
bool unchanged(const QString& path, const InboxEntry& entry)
{
    QFileInfo info(path);
    info.setCaching(false);
    return info.isFile() && info.size() == entry.size && info.lastModified().toUTC() == entry.modified;
}

} // namespace

InboxTaker::InboxTaker(TBazaDM& dm, const ProgramState& state) : m_state(state)
{
    // The store is built on m_state, this object's own copy, which selectGroup changes later, and
    // not on the caller's state.
    m_store = std::make_unique<DA_Baza>(dm, m_state);
    m_store->groups.read(m_state.groupFile);
}

InboxTaker::~InboxTaker() = default;

bool InboxTaker::selectGroup(int group, QString* why)
{
    if (!m_store->groups.byCode(group)) {
        *why = kom("Nie ma takiej grupy") + QStringLiteral(": ") + QString::number(group);
        return false;
    }
    if (m_store->groups.typeOf(group) != GroupType::General) {
        *why = kom("Pliki ze skrzynki trafiają tylko do grup dokumentów ogólnych");
        return false;
    }
    m_state.setCurrentGroup(group);
    return true;
}

// On true the claim is held and attachment lists the stored copy; the caller must then release or
// put back. On false result tells why, and a claim that was made has already gone through putBack.
bool InboxTaker::claimAndCopy(const InboxEntry& entry, InboxClaim& claim, P_DocFile& attachment, InboxResult& result,
                              bool syncEntry)
{
    result.inboxPath = entry.path;
    if (entry.state == InboxState::Refused) {
        result.reason = entry.reason;
        return false;
    }
    InboxClaim::Take how = InboxClaim::Take::Failed;
    QString why;
    claim = InboxClaim::take(entry.path, &how, &why);
    if (how != InboxClaim::Take::Held) {
        result.outcome = how == InboxClaim::Take::Gone ? InboxOutcome::Gone : InboxOutcome::LeftInInbox;
        result.reason = why;
        return false;
    }
    // Another program may have opened or changed it since the scan.
    if (InboxFolder::openForWriting(claim.claimedPath()) || !unchanged(claim.claimedPath(), entry)) {
        result = putBack(claim, attachment, result, kom("Plik jest jeszcze zapisywany"));
        return false;
    }
    const QString filesFolder = m_state.attachmentFolder;
    if (filesFolder.isEmpty() || !QDir().mkpath(filesFolder) || !QFileInfo(filesFolder).isDir()) {
        result = putBack(claim, attachment, result,
                         kom("Nie można skopiować pliku do katalogu plików") + QStringLiteral(" ") +
                             QDir::toNativeSeparators(filesFolder));
        return false;
    }
    // A new GUID name keeps two inbox files of the same name apart in the files folder; the
    // readable name is kept in the attachment.
    const QString stored = NewGuidName() + StoredExtension(entry.path);
    if (!AttachmentCommands::CopyVerified(claim.claimedPath(), pathInside(filesFolder, stored), &why, syncEntry)) {
        result = putBack(claim, attachment, result,
                         kom("Nie można skopiować pliku do katalogu plików") + QStringLiteral(": ") + why);
        return false;
    }
    // From here on putBack finds the copy in attachment. The earlier failures pass it without this
    // copy, as there is none to give up yet.
    attachment.Files.append({FileNameWithoutExtension(entry.path), stored});
    attachment.Code = FileNameWithoutExtension(entry.path);
    // A writer that slipped in during the copy would leave a copy of a part of it.
    if (!unchanged(claim.claimedPath(), entry)) {
        result = putBack(claim, attachment, result, kom("Plik jest jeszcze zapisywany"));
        return false;
    }
    return true;
}

InboxResult InboxTaker::putBack(InboxClaim& claim, const P_DocFile& attachment, InboxResult result, const QString& why)
{
    // The copy is listed by nothing: the save did not happen.
    StoredFileRule(*m_store).DeleteUnlisted(attachment);
    result.outcome = InboxOutcome::LeftInInbox;
    result.reason = why;
    QString moveError;
    const QString placed = claim.putBack(&moveError);
    // The file is still in the claim folder, so the result points there instead of to the inbox.
    if (placed.isEmpty()) {
        result.inboxPath = claim.claimedPath();
        result.reason += QStringLiteral("\n") + kom("Nie można przywrócić pliku do skrzynki") + QStringLiteral(": ") +
                         moveError;
    } else {
        result.inboxPath = placed;
    }
    qCWarning(lcFiles) << "inbox: left" << result.inboxPath << result.reason;
    return result;
}

DA_Item InboxTaker::newDocument(const InboxEntry& entry, const InboxTarget& target, const P_DocFile& attachment)
{
    DA_Item item;
    item.groupCode = target.group;
    item.name = FileNameWithoutExtension(entry.path);
    item.binder = target.binder;
    // A folder is stored only together with a binder; without one the target's folder is dropped.
    item.folder = target.binder.isEmpty() ? QString() : target.folder;
    item.attachments().append(attachment);
    return item;
}

QList<InboxResult> InboxTaker::fileAsDocuments(const QList<InboxEntry>& entries, const InboxTarget& target)
{
    QList<InboxResult> results(entries.size());
    QString why;
    const bool group = selectGroup(target.group, &why);
    // Filled in before the group is judged, so a wrong group gives its reason for every entry.
    // With a good group why is empty.
    for (qsizetype i = 0; i < entries.size(); ++i) {
        results[i].inboxPath = entries.at(i).path;
        results[i].reason = why;
    }
    if (!group)
        return results;
    struct Taken
    {
        // Leads back to the entry and its result. If the second of three entries is refused, taken
        // holds indexes 0 and 2, so positions in the vectors do not match those in results.
        qsizetype index = 0;
        InboxClaim claim;
        P_DocFile attachment;
        QString documentId;
    };
    std::vector<Taken> taken;
    for (qsizetype i = 0; i < entries.size(); ++i) {
        Taken t;
        t.index = i;
        // A failed entry has its result already and drops out; the others go on. The false is
        // passed on to CopyVerified, and SyncFolder below is called once for the whole batch
        // instead.
        if (claimAndCopy(entries.at(i), t.claim, t.attachment, results[i], false))
            taken.push_back(std::move(t));
    }
    if (taken.empty())
        return results;
    const auto putAllBack = [&](std::vector<Taken>& files, const QString& reason) {
        for (Taken& t : files)
            results[t.index] = putBack(t.claim, t.attachment, results[t.index], reason);
    };
    // Done before the transaction, so no record is committed for a copy whose folder could not be
    // synced.
    if (!AttachmentCommands::SyncFolder(m_state.attachmentFolder)) {
        putAllBack(taken, kom("Nie można skopiować pliku do katalogu plików") + QStringLiteral(" ") +
                              QDir::toNativeSeparators(m_state.attachmentFolder));
        return results;
    }
    std::vector<Taken> saved, refused;
    QString commitError;
    bool committed = false;
    {
        // The block limits the transaction's life: it is over before putBack below asks
        // StoredFileRule about the copies.
        WriteTransaction transaction(m_store->dm());
        if (!transaction.began()) {
            commitError = m_store->dm().lastError();
            // Nothing was saved, but in this list the files take the same way back as after a
            // failed commit.
            saved = std::move(taken);
        } else {
            for (Taken& t : taken) {
                DA_Item item = newDocument(entries.at(t.index), target, t.attachment);
                // One document that is not written does not stop the batch: its file goes to
                // refused, while the others stay in the transaction.
                if (m_store->Save(item) == SaveOutcome::NotWritten) {
                    results[t.index].reason = m_store->lastError();
                    refused.push_back(std::move(t));
                } else {
                    t.documentId = item.id();
                    saved.push_back(std::move(t));
                }
            }
            // With no document saved there is nothing to commit. That counts as success, since the
            // refused files are put back in either case.
            committed = saved.empty() || transaction.commit();
            if (!committed)
                commitError = m_store->dm().lastError();
        }
    }
    // Rolled back by now: the copies of what was not committed are listed by nothing.
    for (Taken& t : refused)
        results[t.index] = putBack(t.claim, t.attachment, results[t.index],
                                   kom("Nie można zapisać dokumentu!") + QStringLiteral("\n") + results[t.index].reason);
    if (!committed) {
        putAllBack(saved, kom("Nie można zapisać dokumentu!") + QStringLiteral("\n") + commitError);
        return results;
    }
    for (Taken& t : saved) {
        InboxResult& r = results[t.index];
        r.outcome = InboxOutcome::Filed;
        r.documentId = t.documentId;
        r.inboxPath.clear();
        r.reason.clear();
        // The document stands whether or not the inbox file can be deleted. The reason was cleared
        // just before, so text in it next to Filed comes from a failed delete.
        t.claim.release(&r.reason);
    }
    return results;
}

InboxResult InboxTaker::fileAsDocument(const InboxEntry& entry, const InboxTarget& target)
{
    InboxResult result;
    result.inboxPath = entry.path;
    if (!selectGroup(target.group, &result.reason))
        return result;
    InboxClaim claim;
    P_DocFile attachment;
    if (!claimAndCopy(entry, claim, attachment, result))
        return result;
    DA_Item item = newDocument(entry, target, attachment);
    if (m_store->Save(item) == SaveOutcome::NotWritten)
        return putBack(claim, attachment, result, kom("Nie można zapisać dokumentu!") + QStringLiteral("\n") + m_store->lastError());
    result.outcome = InboxOutcome::Filed;
    result.documentId = item.id();
    result.inboxPath.clear();
    claim.release(&result.reason);
    return result;
}

InboxResult InboxTaker::fileIntoDocument(const InboxEntry& entry, int group, const QString& documentId)
{
    InboxResult result;
    result.inboxPath = entry.path;
    if (!selectGroup(group, &result.reason))
        return result;
    DA_Item item;
    // Checked before the claim, so a document that is gone or now in another group leaves the
    // inbox file untouched.
    if (!m_store->LoadById(documentId, item) || item.groupCode != group) {
        result.reason = kom("Dokumentu nie ma już w archiwum.");
        return result;
    }
    InboxClaim claim;
    P_DocFile attachment;
    if (!claimAndCopy(entry, claim, attachment, result))
        return result;
    // After a conflict the document is loaded again and the attachment appended to that fresh
    // state, which keeps the other program's changes. The claim and the copy are reused. With
    // kSaveTries at 5, failures 1 to 4 may lead to another try and the fifth ends in putBack.
    for (int attempt = 1;; ++attempt) {
        item.attachments().append(attachment);
        if (m_store->Save(item) != SaveOutcome::NotWritten)
            break;
        const bool again = m_store->lastSaveConflict() && attempt < kSaveTries;
        // The reload runs only when another try is allowed. A document that has been deleted or
        // moved to another group meanwhile ends the tries as well.
        if (!again || !m_store->LoadById(documentId, item) || item.groupCode != group)
            return putBack(claim, attachment, result, kom("Nie można zapisać dokumentu!") + QStringLiteral("\n") + m_store->lastError());
    }
    result.outcome = InboxOutcome::Filed;
    result.documentId = documentId;
    result.inboxPath.clear();
    claim.release(&result.reason);
    return result;
}
