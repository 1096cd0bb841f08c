#pragma once
#include "attachments/DocFiles.h"

#include <QList>
#include <QString>
#include <QStringList>

class DA_Baza;
class DA_Item;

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

    // Copies files into the store as new entries of attachment; the files that could
    // not be copied are named in one message. Returns how many were added.
    static int AddFiles(P_DocFile& attachment, const QStringList& files, QStringList* failed = nullptr);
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
    // File k of attachment i: entry removed, document saved, then the file deleted.
    bool RemoveFile(DA_Item& doc, int i, int k);
    // Attachment i: entry removed, document saved, then its files deleted.
    bool DeleteAttachment(DA_Item& doc, int i);
    // "Zamień na PDF" on files (indices) of attachment i, saved.
    bool MergeFiles(DA_Item& doc, int i, const QList<int>& files);

    // The held cut file and detached attachment of the main window.
    bool CutFileIntoNewAttachment(DA_Item& doc, int i, int k);
    bool CutFile(DA_Item& doc, int i, int k, P_FileItem& held);
    bool PasteCutFile(DA_Item& doc, int i, P_FileItem& held);
    bool Detach(DA_Item& doc, int i, P_DocFile& held);
    bool InsertDetached(DA_Item& doc, P_DocFile& held);
    // At the end of the program: deletes what is still held, unless a document refers to it.
    void DisposeHeld(P_FileItem& cut, P_DocFile& detached);

    // Whether any document of the archive still refers to the stored name.
    bool IsReferenced(const QString& storedName);

    // The viewing copy of file k and who opens it.
    static ViewTarget ViewTargetFor(const P_DocFile& attachment, int k, const QString& pdfProgram);
    // Makes the viewing copy of file k and has it opened (through UserDialogs).
    static void View(const P_DocFile& attachment, int k, const QString& pdfProgram);

private:
    void deleteUnreferenced(const QString& storedName);

    DA_Baza& m_baza;
};
