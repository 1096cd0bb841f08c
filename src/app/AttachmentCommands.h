#pragma once
#include "attachments/DocFiles.h"
#include "config/FileFolders.h"

#include <QList>
#include <QString>
#include <QStringList>

class DA_Baza;
class DA_Item;

// What a row of the attachment list points at, taken when the list was filled: the
// document, the attachment (its identity in memory and its place) and the file.
struct AttachmentRef
{
    QString documentId;
    QString attachmentId;
    int attachment = -1;
    int file = -1;          // -1: the row shows no file
    QString storedName;     // of that file
};

// A file cut out of its attachment, or an attachment detached from its document,
// waiting to be pasted. folder is the files folder of the archive it was taken from:
// another archive may be open by the time it is pasted.
struct HeldFile
{
    P_FileItem entry;
    QString folder;
    bool isHeld() const { return !entry.StoredName.isEmpty(); }
};
struct HeldAttachment
{
    P_DocFile attachment;   // its Held flag tells whether one is held
    QString folder;
    bool isHeld() const { return attachment.Held; }
};

// Where a file is shown: the viewing copy, opened by program when one is set for PDF
// files, else by the desktop's default application.
struct ViewTarget
{
    QString path;
    QString program;   // empty: the default application
};

// The commands on a document's attachments, shared by the main window, the editor
// and the command line. Every command that changes the list saves the document at
// once. A failed save puts the list back, deletes the files this command copied in,
// deletes nothing else, and tells the user. Messages go through UserDialogs.
class AttachmentCommands
{
public:
    explicit AttachmentCommands(DA_Baza& baza) : m_baza(baza) {}

    // Copies files into filesFolder as new entries of attachment; the files that could
    // not be copied are named in one message. Returns how many were added.
    static int AddFiles(P_DocFile& attachment, const QStringList& files, const QString& filesFolder,
                        QStringList* failed = nullptr);
    // Stored names the attachments of after hold that before did not.
    static QStringList NewStoredNames(const P_DocFiles& before, const P_DocFiles& after);

    // Saves doc after its attachments changed from before; false after putting back.
    bool Save(DA_Item& doc, const P_DocFiles& before);

    // Appends attachment (its files already copied in) and saves.
    bool Append(DA_Item& doc, const P_DocFile& attachment);
    // One new attachment holding files, its code from the first file's name.
    bool AppendFromFiles(DA_Item& doc, const QStringList& files);
    // Files from disk into attachment i.
    bool AddFilesTo(DA_Item& doc, int i, const QStringList& files);
    // File k of attachment i: entry removed, document saved, then the file kept in the trash.
    bool RemoveFile(DA_Item& doc, int i, int k);
    // Attachment i: entry removed, document saved, then it is kept in the trash with its files.
    bool DeleteAttachment(DA_Item& doc, int i);
    // Saves doc after the attachment editor changed it from before: the files the editor
    // removed that the document listed go into the trash; copies it made and removed
    // again are deleted.
    bool SaveEdited(DA_Item& doc, const P_DocFiles& before, const P_DocFile& removed);
    // The last delete of these commands that went into the trash (empty: none).
    const QString& lastTrashOperation() const { return m_lastTrashOperation; }
    // "Zamień na PDF" on files (indices) of attachment i, saved; searchable lays each
    // picture's recognised text over it ("Dodawaj tekst do plików PDF").
    bool MergeFiles(DA_Item& doc, int i, const QList<int>& files, bool searchable = false);

    // Whether ref points into doc, the document selected now: same document, the same
    // attachment (found again by identity when the list was reordered, ref's place then
    // updated) and, for a file row, the same stored file.
    static bool Locate(const DA_Item& doc, AttachmentRef& ref);
    // The delete questions, naming what they delete.
    static QString DeleteFileQuestion(const P_DocFile& attachment, int k);
    static QString DeleteAttachmentQuestion(const P_DocFile& attachment);

    // The held cut file and detached attachment of the main window. Pasting into
    // another archive than the one they came from first copies their stored files in
    // (verified); only once the document is saved does the first archive's copy go.
    // A failed copy changes nothing in either archive and names the file.
    bool CutFileIntoNewAttachment(DA_Item& doc, int i, int k);
    bool CutFile(DA_Item& doc, int i, int k, HeldFile& held);
    bool PasteCutFile(DA_Item& doc, int i, HeldFile& held);
    bool Detach(DA_Item& doc, int i, HeldAttachment& held);
    bool InsertDetached(DA_Item& doc, HeldAttachment& held);
    // At the end of the program: deletes what is still held, unless a document refers to it.
    void DisposeHeld(HeldFile& cut, HeldAttachment& detached);

    // Whether any document of the archive still refers to the stored name.
    bool IsReferenced(const QString& storedName);

    // The viewing copy of file k and who opens it.
    static ViewTarget ViewTargetFor(const P_DocFile& attachment, int k, const QString& pdfProgram,
                                    const FileFolders& folders);
    // Makes the viewing copy of file k and has it opened (through UserDialogs).
    static void View(const P_DocFile& attachment, int k, const QString& pdfProgram, const FileFolders& folders);

    // The files folder of this store's archive.
    QString CurrentFolder() const;
    // Copies the stored files of entries from folder into the files folder of the
    // archive open now, each synced and compared with its source; a stored name taken
    // there gets a new one (entries are updated). All or nothing: after a failure the
    // copies made are removed and the message names the file.
    bool BringIn(QList<P_FileItem>& entries, const QString& folder);
    // Copies source to target (which must not exist): written, synced, read back and
    // compared; on failure the target is gone and why says what failed. Without
    // syncEntry the caller syncs the folder (SyncFolder) once for many copies.
    static bool CopyVerified(const QString& source, const QString& target, QString* why, bool syncEntry = true);
    static bool SyncFolder(const QString& folder);

private:
    // A held file given up: deleted from the folder it lies in, unless (in the archive
    // open now) a document refers to it.
    void letGo(const QString& folder, const QString& storedName);

    DA_Baza& m_baza;
    QString m_lastTrashOperation;
};
