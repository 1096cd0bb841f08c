#pragma once
#include "attachments/DocFiles.h"
#include "db/TrashTable.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class DA_Baza;
class DA_Item;

// The archive's trash as the window and the command line use it: deletes move a
// document, an attachment or a file into it, and it gives them back exactly where they
// were, or lets them go for good. Stored files stay on disk while an item lists them;
// a purge deletes them through StoredFileRule, so a file that a live document or
// another item lists stays. Every change is one transaction: two programs working on
// one archive never both take the same item, and never lose one.
class ArchiveTrash
{
public:
    explicit ArchiveTrash(DA_Baza& store);

    // A new name for one delete of the user; its items are undone together.
    static QString newOperation();

    // Moves the document id of table into the trash together with its delete. False
    // (and nothing changed) when it is gone already or the archive refused; error says why.
    bool moveDocument(const QString& table, const QString& id, const QString& operation, QString* error = nullptr);

    // The item of an attachment or a file about to be dropped from doc (of the current
    // table), taken before the save that drops it (the read text of its files goes with
    // that save), and put into the trash after it.
    TrashTable::Entry attachmentItem(const DA_Item& doc, int place, const P_DocFile& attachment);
    // filePlace -1: the place is unknown, a restore appends the file.
    TrashTable::Entry fileItem(const DA_Item& doc, int attachmentPlace, const P_DocFile& attachment, const P_FileItem& file,
                               int filePlace);
    bool put(TrashTable::Entry& item, const QString& operation);

    struct Restored
    {
        bool ok = false;
        QString error;
        QString documentId;          // where it went back
        bool newIdentifier = false;  // the document's identifier was taken meanwhile
        // The item to restore first: the document (or the attachment) it belongs to is in the trash.
        qint64 needsFirst = 0;
    };
    Restored restore(qint64 item);
    // Every item of one delete, oldest first; stops at the first one that cannot go back.
    Restored restoreOperation(const QString& operation);

    // Removes the item for good and then deletes the files nothing lists any more.
    bool purge(qint64 item, QString* error = nullptr);
    // Purges every item, or those deleted before cutoff; returns how many went. goOn is
    // asked before each item; false stops there.
    int empty(const std::optional<QDateTime>& before = std::nullopt, QString* error = nullptr,
              const std::function<bool()>& goOn = {});

    QList<TrashTable::Entry> items(QString* error = nullptr);

private:
    Restored restoreDocument(const TrashTable::Entry& e);
    Restored restorePiece(const TrashTable::Entry& e);
    TrashTable::Entry pieceOf(const DA_Item& doc, TrashKind kind);

    DA_Baza& m_store;
};
