#pragma once
#include <QString>
#include <QStringList>

#include <chrono>

// A file of an inbox folder claimed for filing: moved by one atomic rename into this
// taker's own hidden folder of the inbox ("<host>~<pid>" under
// ArchiveLayout::kInboxClaimFolder). Of two programs (or PCs) claiming the same file
// exactly one rename succeeds, so no file is filed twice. A claim is either released
// (the file deleted once its copy is stored and the record committed) or put back
// where it was; one left by a killed taker is put back by recoverStale.
class InboxClaim
{
public:
    // How a claim attempt ended.
    enum class Take { Held, Gone, Failed };

    // Claims path. Gone: the file is no longer there (another taker has it); Failed:
    // it stays in the inbox, why says why.
    static InboxClaim take(const QString& path, Take* how, QString* why);

    bool isHeld() const { return !m_claimed.isEmpty(); }
    const QString& originalPath() const { return m_original; }
    const QString& claimedPath() const { return m_claimed; }

    // Renames the file back to its place; when a new file took that name meanwhile, to
    // a free name beside it ("name (2).ext"). Returns where it went; empty (why set)
    // when it could not be moved and stays claimed.
    QString putBack(QString* why);
    // Deletes the claimed file: its copy is stored and the record committed.
    bool release(QString* why);

    // This taker's folder name: the host name and the process id.
    static QString takerName();
    // Claims of this host's takers that are no longer running, claimed longer than
    // olderThan ago, go back into the inbox (empty taker folders are removed).
    // Returns the paths they were put back to.
    static QStringList recoverStale(const QString& inboxFolder, std::chrono::milliseconds olderThan);

private:
    QString m_original;
    QString m_claimed;
};
