#include "app/AttachmentCommands.h"

#include "attachments/AttachmentMerge.h"
#include "attachments/FileNames.h"
#include "base/UserDialogs.h"
#include "config/ProgramState.h"
#include "db/ArchiveDatabase.h"
#include "db/DocumentStore.h"
#include "lang/LangAdmin.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

namespace {

QString kom(const char* text)
{
    return GetText(QStringLiteral("KOM"), QString::fromUtf8(text));
}

QString storedPath(const QString& storedName)
{
    P_DocFile probe;
    probe.Files.append({QString(), storedName});
    return probe.FilePath(0);   // empty for a name that would leave the files folder
}

bool validAttachment(const DA_Item& doc, int i)
{
    return i >= 0 && i < doc.attachments().size();
}

} // namespace

int AttachmentCommands::AddFiles(P_DocFile& attachment, const QStringList& files, QStringList* failed)
{
    QStringList notCopied;
    int added = 0;
    const QString folder = ProgramState::instance().attachmentFolder;
    if (!folder.isEmpty())
        QDir().mkpath(folder);
    for (const QString& file : files) {
        const qsizetype before = attachment.Files.size();
        if (QFileInfo(file).isFile())
            attachment.AddFile(QString(), QFileInfo(file).absoluteFilePath(), true);
        if (attachment.Files.size() > before)
            ++added;
        else
            notCopied << QDir::toNativeSeparators(file);
    }
    if (!notCopied.isEmpty()) {
        UserDialogs::current().showMessage(kom("Nie można skopiować pliku do katalogu plików") + QStringLiteral(":\n\n") +
                                           notCopied.join(QChar('\n')));
    }
    if (failed)
        *failed = notCopied;
    return added;
}

QStringList AttachmentCommands::NewStoredNames(const P_DocFiles& before, const P_DocFiles& after)
{
    QSet<QString> old;
    for (const P_DocFile& a : before)
        for (const P_FileItem& f : a.Files)
            old.insert(f.StoredName);
    QStringList added;
    for (const P_DocFile& a : after)
        for (const P_FileItem& f : a.Files)
            if (!f.StoredName.isEmpty() && !old.contains(f.StoredName))
                added << f.StoredName;
    return added;
}

bool AttachmentCommands::Save(DA_Item& doc, const P_DocFiles& before)
{
    if (m_baza.Save(doc) != 0)
        return true;
    // Nothing was written: the files this command copied in would be referenced by nothing.
    for (const QString& name : NewStoredNames(before, doc.attachments()))
        if (const QString path = storedPath(name); !path.isEmpty())
            QFile::remove(path);
    doc.attachments() = before;
    QString text = kom("Nie można zapisać dokumentu!");
    if (!m_baza.lastError().isEmpty())
        text += QStringLiteral("\n\n") + m_baza.lastError();
    UserDialogs::current().showMessage(text);
    // Another user saved it first: what is stored now replaces the stale copy.
    if (m_baza.lastSaveConflict())
        m_baza.LoadById(doc.id(), doc);
    return false;
}

bool AttachmentCommands::Append(DA_Item& doc, const P_DocFile& attachment)
{
    const P_DocFiles before = doc.attachments();
    doc.attachments().append(attachment);
    return Save(doc, before);
}

bool AttachmentCommands::AppendFromFiles(DA_Item& doc, const QStringList& files)
{
    P_DocFile attachment;
    if (AddFiles(attachment, files) == 0)
        return false;
    if (!files.isEmpty())
        attachment.Code = FileNameWithoutExtension(files.first());
    return Append(doc, attachment);
}

bool AttachmentCommands::AddFilesTo(DA_Item& doc, int i, const QStringList& files)
{
    if (!validAttachment(doc, i) || files.isEmpty())
        return false;
    const P_DocFiles before = doc.attachments();
    AddFiles(doc.attachments()[i], files);
    // The document is saved even when a file was left out: the others are in.
    return Save(doc, before);
}

bool AttachmentCommands::RemoveFile(DA_Item& doc, int i, int k)
{
    if (!validAttachment(doc, i) || k < 0 || k >= doc.attachments().at(i).Files.size())
        return false;
    const P_DocFiles before = doc.attachments();
    const QString path = doc.attachments().at(i).FilePath(k);
    const QString storedName = doc.attachments().at(i).Files.at(k).StoredName;
    doc.attachments()[i].RemoveFile(k);
    if (!Save(doc, before))
        return false;
    // A damaged list may name another document's file: that one stays.
    if (!path.isEmpty() && !IsReferenced(storedName))
        QFile::remove(path);
    return true;
}

bool AttachmentCommands::DeleteAttachment(DA_Item& doc, int i)
{
    if (!validAttachment(doc, i))
        return false;
    const P_DocFiles before = doc.attachments();
    P_DocFile removed = doc.attachments().at(i);
    doc.attachments().RemoveAttachment(i);
    // The files go only once the record no longer names them.
    if (!Save(doc, before))
        return false;
    P_DocFiles gone{removed};
    m_baza.DeleteFilesNoLongerListed(gone);
    return true;
}

bool AttachmentCommands::MergeFiles(DA_Item& doc, int i, const QList<int>& files)
{
    if (!validAttachment(doc, i))
        return false;
    const P_DocFiles before = doc.attachments();
    QString error;
    if (!AttachmentMerge::MergeToPdf(doc.attachments()[i], files, &error)) {
        UserDialogs::current().showMessage(error);
        return false;
    }
    return Save(doc, before);
}

bool AttachmentCommands::CutFileIntoNewAttachment(DA_Item& doc, int i, int k)
{
    if (!validAttachment(doc, i) || k < 0 || k >= doc.attachments().at(i).Files.size())
        return false;
    const P_DocFiles before = doc.attachments();
    const P_FileItem entry = doc.attachments().at(i).Files.at(k);
    doc.attachments()[i].RemoveFile(k);
    P_DocFile attachment;
    attachment.Files.append(entry);
    doc.attachments().append(attachment);
    return Save(doc, before);
}

bool AttachmentCommands::CutFile(DA_Item& doc, int i, int k, P_FileItem& held)
{
    if (!validAttachment(doc, i) || k < 0 || k >= doc.attachments().at(i).Files.size())
        return false;
    const P_DocFiles before = doc.attachments();
    const P_FileItem entry = doc.attachments().at(i).Files.at(k);
    doc.attachments()[i].RemoveFile(k);
    if (!Save(doc, before))
        return false;
    // The earlier cut file is given up; it goes unless a document took it in since.
    if (!held.StoredName.isEmpty() && held.StoredName != entry.StoredName)
        deleteUnreferenced(held.StoredName);
    held = entry;
    return true;
}

bool AttachmentCommands::PasteCutFile(DA_Item& doc, int i, P_FileItem& held)
{
    if (!validAttachment(doc, i) || held.StoredName.isEmpty())
        return false;
    const P_DocFiles before = doc.attachments();
    doc.attachments()[i].Files.append(held);
    if (!Save(doc, before))
        return false;
    held = P_FileItem{};
    return true;
}

bool AttachmentCommands::Detach(DA_Item& doc, int i, P_DocFile& held)
{
    if (!validAttachment(doc, i))
        return false;
    const P_DocFiles before = doc.attachments();
    P_DocFile taken = doc.attachments().at(i);
    doc.attachments().RemoveAttachment(i);
    if (!Save(doc, before))
        return false;
    if (held.Held) {
        for (const P_FileItem& f : std::as_const(held.Files))
            deleteUnreferenced(f.StoredName);
        held.Clear();
    }
    held = taken;
    held.Held = true;
    return true;
}

bool AttachmentCommands::InsertDetached(DA_Item& doc, P_DocFile& held)
{
    if (!held.Held)
        return false;
    P_DocFile copy = held;
    copy.Held = false;
    if (!Append(doc, copy))
        return false;
    held.Clear();
    held.Held = false;
    return true;
}

void AttachmentCommands::DisposeHeld(P_FileItem& cut, P_DocFile& detached)
{
    if (!cut.StoredName.isEmpty())
        deleteUnreferenced(cut.StoredName);
    cut = P_FileItem{};
    if (detached.Held) {
        for (const P_FileItem& f : std::as_const(detached.Files))
            deleteUnreferenced(f.StoredName);
        detached.Clear();
        detached.Held = false;
    }
}

bool AttachmentCommands::IsReferenced(const QString& storedName)
{
    if (storedName.isEmpty())
        return false;
    // Without an open archive nobody can tell: the file is kept.
    return !m_baza.dm().isConnected() || m_baza.StoredNameListed(storedName);
}

void AttachmentCommands::deleteUnreferenced(const QString& storedName)
{
    const QString path = storedPath(storedName);
    if (!path.isEmpty() && !IsReferenced(storedName))
        QFile::remove(path);
}

ViewTarget AttachmentCommands::ViewTargetFor(const P_DocFile& attachment, int k, const QString& pdfProgram)
{
    ViewTarget target;
    if (k < 0 || k >= attachment.Files.size())
        return target;
    const QString stored = attachment.FilePath(k);
    if (stored.isEmpty())
        return target;
    target.path = PreviewCopy(stored, attachment.Files.at(k).Name, attachment.Code);
    if (!pdfProgram.trimmed().isEmpty() && HasExtension(target.path, QStringLiteral(".PDF")))
        target.program = pdfProgram.trimmed();
    return target;
}

void AttachmentCommands::View(const P_DocFile& attachment, int k, const QString& pdfProgram)
{
    const ViewTarget target = ViewTargetFor(attachment, k, pdfProgram);
    if (target.path.isEmpty())
        return;
    // A failed open shows nothing, as a shell open would.
    if (!target.program.isEmpty())
        UserDialogs::current().startProgram(target.program, {target.path});
    else
        UserDialogs::current().openWithDesktop(target.path);
}
