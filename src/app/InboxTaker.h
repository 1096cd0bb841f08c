#pragma once
#include "app/InboxClaim.h"
#include "app/InboxFolder.h"
#include "attachments/DocFiles.h"
#include "db/DocumentRecord.h"
#include "config/ProgramState.h"

#include <QList>
#include <QString>

#include <memory>

class DA_Baza;
class TBazaDM;

// Where an inbox files its files: a group (a general one) and optionally a binder and
// its folder.
struct InboxTarget
{
    int group = 1;
    QString binder;
    QString folder;
};

// How taking one inbox file ended.
enum class InboxOutcome
{
    Filed,        // stored, the record committed, the inbox file deleted
    LeftInInbox,  // nothing changed in the archive; the file is in the inbox (inboxPath)
    Gone,         // another program took it first
};

struct InboxResult
{
    InboxOutcome outcome = InboxOutcome::LeftInInbox;
    QString documentId;   // Filed: the document made or given
    QString reason;       // LeftInInbox and Gone: why; Filed: a note (the inbox file could not be deleted)
    QString inboxPath;    // LeftInInbox: where the file is now (another name when its own was taken meanwhile)
    bool filed() const { return outcome == InboxOutcome::Filed; }
};

// Files complete inbox files into the archive. A file is claimed first (InboxClaim),
// its copy stored in the files folder (written, synced and compared), the document
// saved and committed, and only then the inbox file deleted. Any failure removes the
// copy and puts the file back in the inbox with the reason.
class InboxTaker
{
public:
    // dm: the archive's connection; state: its folders (the files folder, the group
    // file). The taker keeps a copy of state, so its group never moves the caller's.
    InboxTaker(TBazaDM& dm, const ProgramState& state);
    ~InboxTaker();

    // entry as InboxFolder::scan gave it (a Refused one is never taken; a Settling one is
    // taken only when no program has it open for writing and it is as the scan saw it).
    // A new document of target's group named after the file (its name without the
    // extension), the file its one attachment.
    InboxResult fileAsDocument(const InboxEntry& entry, const InboxTarget& target);
    // The same for many files in one transaction: each file claimed and its copy stored,
    // the files folder synced once, every document saved, then one commit. A file whose
    // save fails goes back alone; a failed commit puts every file back. Results in the
    // order of entries.
    QList<InboxResult> fileAsDocuments(const QList<InboxEntry>& entries, const InboxTarget& target);
    // A new attachment (named after the file) at the end of document documentId of group.
    InboxResult fileIntoDocument(const InboxEntry& entry, int group, const QString& documentId);

private:
    bool selectGroup(int group, QString* why);
    // Claims the file and stores its copy into attachment; false with result filled in.
    bool claimAndCopy(const InboxEntry& entry, InboxClaim& claim, P_DocFile& attachment, InboxResult& result,
                      bool syncEntry = true);
    static DA_Item newDocument(const InboxEntry& entry, const InboxTarget& target, const P_DocFile& attachment);
    InboxResult putBack(InboxClaim& claim, const P_DocFile& attachment, InboxResult result, const QString& why);

    ProgramState m_state;
    std::unique_ptr<DA_Baza> m_store;
};
