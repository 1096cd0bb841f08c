#include "app/InboxTaker.h"
#include "app/AttachmentCommands.h"
#include "app/StoredFileRule.h"
#include "attachments/FileNames.h"
#include "base/Guid.h"
#include "base/PathInside.h"
#include "base/ProgramLog.h"
#include "db/DocumentStore.h"
#include "lang/MessageText.h"

#include <QDir>
#include <QFileInfo>

namespace {

// Saves that met another program's save of the same document are tried again on the
// document as it now is.
constexpr int kSaveTries = 5;

bool unchanged(const QString& path, const InboxEntry& entry)
{
    QFileInfo info(path);
    info.setCaching(false);
    return info.isFile() && info.size() == entry.size && info.lastModified().toUTC() == entry.modified;
}

} // namespace

InboxTaker::InboxTaker(TBazaDM& dm, const ProgramState& state) : m_state(state)
{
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

bool InboxTaker::claimAndCopy(const InboxEntry& entry, InboxClaim& claim, P_DocFile& attachment, InboxResult& result)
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
    const QString stored = NewGuidName() + StoredExtension(entry.path);
    if (!AttachmentCommands::CopyVerified(claim.claimedPath(), pathInside(filesFolder, stored), &why)) {
        result = putBack(claim, attachment, result,
                         kom("Nie można skopiować pliku do katalogu plików") + QStringLiteral(": ") + why);
        return false;
    }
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
    DA_Item item;
    item.groupCode = target.group;
    item.name = FileNameWithoutExtension(entry.path);
    item.binder = target.binder;
    item.folder = target.binder.isEmpty() ? QString() : target.folder;
    item.attachments().append(attachment);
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
    if (!m_store->LoadById(documentId, item) || item.groupCode != group) {
        result.reason = kom("Dokumentu nie ma już w archiwum.");
        return result;
    }
    InboxClaim claim;
    P_DocFile attachment;
    if (!claimAndCopy(entry, claim, attachment, result))
        return result;
    for (int attempt = 1;; ++attempt) {
        item.attachments().append(attachment);
        if (m_store->Save(item) != SaveOutcome::NotWritten)
            break;
        const bool again = m_store->lastSaveConflict() && attempt < kSaveTries;
        if (!again || !m_store->LoadById(documentId, item) || item.groupCode != group)
            return putBack(claim, attachment, result, kom("Nie można zapisać dokumentu!") + QStringLiteral("\n") + m_store->lastError());
    }
    result.outcome = InboxOutcome::Filed;
    result.documentId = documentId;
    result.inboxPath.clear();
    claim.release(&result.reason);
    return result;
}
