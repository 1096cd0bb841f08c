/*
 * Removes stored files from disk once neither a document nor the trash names them. A single name
 * or a short list is looked up name by name through StillListed, while a long list is compared
 * with one set gathered beforehand. Both ways end in keeping the file when the archive is not
 * connected. The lookups see the archive as it is at that moment, so a caller saves its change
 * before coming here.
 */
#include "app/StoredFileRule.h"

#include "attachments/DocFiles.h"
#include "base/PathInside.h"
#include "config/ProgramState.h"
#include "db/ArchiveDatabase.h"
#include "db/DocumentStore.h"
#include "db/TrashTable.h"

#include <QFile>
#include <QSet>

StoredFileRule::StoredFileRule(DA_Baza& store) : m_store(store) {}

bool StoredFileRule::StillListed(const QString& storedName)
{
    if (storedName.isEmpty())
        return false;
    // The connection is tested first, so the two lookups run only on an open archive. The
    // documents are asked before the trash, and the first yes ends the search.
    return !m_store.dm().isConnected() || m_store.StoredNameListed(storedName) ||
           TrashTable::lists(m_store.dm(), storedName);
}

bool StoredFileRule::DeleteIfUnlisted(const QString& storedName)
{
    const QString folder = m_store.state().attachmentFolder;
    if (folder.isEmpty() || !P_DocFiles::IsPlainStoredName(storedName) || StillListed(storedName))
        return false;
    return QFile::remove(pathInside(folder, storedName));   // a missing or locked file stays silently
}

void StoredFileRule::DeleteUnlisted(const P_DocFile& entries)
{
    for (const P_FileItem& f : entries.Files)
        DeleteIfUnlisted(f.StoredName);
}

void StoredFileRule::DeleteTakenFrom(const QString& folder, const QString& storedName)
{
    // Nothing is looked up here: the folder belongs to another archive, and m_store could not
    // answer for it. The caller must already hold its own copy.
    if (!folder.isEmpty() && P_DocFiles::IsPlainStoredName(storedName))
        QFile::remove(pathInside(folder, storedName));
}

void StoredFileRule::DeleteUnlisted(const P_DocFiles& entries)
{
    for (const P_DocFile& a : entries)
        DeleteUnlisted(a);
}

void StoredFileRule::DeleteUnlisted(const QStringList& storedNames)
{
    // A few names: a look each is cheaper than reading every list.
    constexpr qsizetype kFew = 16;
    if (storedNames.size() <= kFew) {
        for (const QString& name : storedNames)
            DeleteIfUnlisted(name);
        return;
    }
    const QString folder = m_store.state().attachmentFolder;
    QSet<QString> listed;
    // Both reads add to the same set, and either one failing ends the purge. With half a set, a
    // file that is still listed would look free to delete.
    if (folder.isEmpty() || !m_store.dm().isConnected() || !m_store.ListedStoredNames(listed) ||
        !TrashTable::listedNames(m_store.dm(), listed))
        return;   // cannot tell: every file stays
    for (const QString& name : storedNames)
        if (!listed.contains(name) && P_DocFiles::IsPlainStoredName(name))
            QFile::remove(pathInside(folder, name));
}
