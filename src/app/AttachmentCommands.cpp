/*
 * Carries out the user's changes to a document's attachments and the stored files behind them, and
 * opens those files for viewing. A change follows one path: with a copy of the old attachment list
 * at hand, doc is altered in memory and passed to Save(), which puts the old list back and removes
 * newly copied files if nothing was written. Deleted pieces are captured for the trash before the
 * save and put there after it. Cut files and detached attachments wait in a HeldFile or
 * HeldAttachment that records their folder, so they can also be pasted after another archive was
 * opened.
 */
#include "app/AttachmentCommands.h"
#include "app/ArchiveTrash.h"
#include "app/StoredFileRule.h"

#include "attachments/AttachmentMerge.h"
#include "attachments/FileNames.h"
#include "base/Guid.h"
#include "base/PathInside.h"
#include "base/UserDialogs.h"
#include "config/ProgramState.h"
#include "db/ArchiveDatabase.h"
#include "db/DocumentStore.h"
#include "lang/LangAdmin.h"
#include "lang/MessageText.h"
#include "textread/PdfTextLayer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <fcntl.h>
#include <unistd.h>

namespace {

// Builds the path through a one-file attachment, so the name goes by the same rules as a file of a
// document. The result may be empty, and callers have to check that before they remove anything.
QString storedPath(const QString& folder, const QString& storedName)
{
    P_DocFile probe;
    probe.Files.append({QString(), storedName});
    return probe.FilePath(0, folder);   // empty for a name that would leave the files folder
}

bool validAttachment(const DA_Item& doc, int i)
{
    return i >= 0 && i < doc.attachments().size();
}

bool sameFolder(const QString& a, const QString& b)
{
    // Nothing recorded: taken while no other archive could have been open.
    if (a.isEmpty() || b.isEmpty())
        return true;
    // canonicalFilePath() resolves links and is empty for a folder that does not exist. When both
    // exist, two routes to one folder compare equal; otherwise the cleaned texts are compared, so
    // "/a/b/" and "/a/./b" still match.
    const QString ca = QFileInfo(a).canonicalFilePath(), cb = QFileInfo(b).canonicalFilePath();
    if (!ca.isEmpty() && !cb.isEmpty())
        return ca == cb;
    return QDir::cleanPath(a) == QDir::cleanPath(b);
}

// The name a file is shown under: its display name and the stored file's extension.
QString shownFileName(const P_FileItem& f)
{
    // A dot at position 0 does not start an extension. A stored "x7.pdf" with the Name "Umowa" is
    // shown as "Umowa.pdf", and with a blank Name as "x7.pdf".
    const qsizetype dot = f.StoredName.lastIndexOf(QLatin1Char('.'));
    const QString ext = dot > 0 ? f.StoredName.mid(dot) : QString();
    return f.Name.trimmed().isEmpty() ? f.StoredName : f.Name + ext;
}

QString shownAttachmentName(const P_DocFile& a)
{
    QString name = a.Code.trimmed().isEmpty() ? kom("[brak nazwy]") : a.Code;
    if (!a.Number.trimmed().isEmpty())
        name += QStringLiteral(" ") + a.Number;
    return name;
}

// Syncing a file does not guarantee that its entry in the folder has reached the disk, so the
// folder itself is opened and synced. O_DIRECTORY makes the open fail for anything that is not a
// folder.
bool syncFolder(const QString& folder)
{
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
}

// Copies source to target, which must not exist yet: written, synced, then read back
// and compared with the source byte for byte, its folder entry synced unless the caller
// syncs the folder once for many. On any failure the target is removed.
bool copyVerified(const QString& source, const QString& target, QString* why, bool syncEntry = true)
{
    // why is written to without a null check, here and below, so callers must pass a string.
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly)) {
        *why = in.errorString();
        return false;
    }
    QFile out(target);
    // NewOnly makes the open fail when the target exists, and this early return leaves that file
    // alone. The removal at the end is reached only for a file created here.
    if (!out.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
        *why = out.errorString();
        return false;
    }
    bool ok = true;
    while (ok && !in.atEnd()) {
        const QByteArray chunk = in.read(1 << 20);
        // An empty chunk before the end of the source means a failed read, and a short write
        // counts as a failure too. Chunks of 1 MiB (1 << 20 bytes) keep a large file from being
        // held in memory whole.
        ok = !chunk.isEmpty() && out.write(chunk) == chunk.size();
    }
    // flush() hands Qt's buffer to the system and fsync() has the system write it out. Without the
    // first, the second would miss bytes still in the buffer.
    ok = ok && out.flush() && ::fsync(out.handle()) == 0;
    if (!ok)
        *why = out.error() != QFileDevice::NoError ? out.errorString() : in.errorString();
    out.close();
    if (ok) {
        QFile back(target);
        // The copy loop left the source at its end, so it is rewound first. Differing sizes fail
        // here, before any chunk is compared.
        ok = back.open(QIODevice::ReadOnly) && in.seek(0) && back.size() == in.size();
        while (ok && !in.atEnd())
            ok = in.read(1 << 20) == back.read(1 << 20);
        ok = ok && back.atEnd();
        if (!ok)
            *why = kom("Kopia różni się od oryginału");
    }
    ok = ok && (!syncEntry || syncFolder(QFileInfo(target).absolutePath()));
    if (!ok)
        QFile::remove(target);
    return ok;
}

} // namespace

// Returns how many files were added and shows one message that names the others. A path that is
// not a file, such as a folder, counts as not copied. The attachment changes in memory only;
// saving the document is up to the caller.
int AttachmentCommands::AddFiles(P_DocFile& attachment, const QStringList& files, const QString& filesFolder,
                                 QStringList* failed)
{
    QStringList notCopied;
    int added = 0;
    if (!filesFolder.isEmpty())
        QDir().mkpath(filesFolder);
    for (const QString& file : files) {
        // Success is judged by whether the list grew: from 2 entries to 3 means the file is in,
        // and still 2 means it was not copied.
        const qsizetype before = attachment.Files.size();
        if (QFileInfo(file).isFile())
            attachment.AddFile(QString(), QFileInfo(file).absoluteFilePath(), true, filesFolder);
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

// Gives the stored names that after has and before lacks: {a, b} and {b, c} give {c}. A file
// merely moved between attachments is in both lists and is therefore not reported, which keeps
// Save() from deleting it.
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

// before must be the list as it was ahead of the change, since it decides which files count as new
// and is what doc gets back on NotWritten. Any other outcome counts as saved.
bool AttachmentCommands::Save(DA_Item& doc, const P_DocFiles& before)
{
    if (m_baza.Save(doc) != SaveOutcome::NotWritten)
        return true;
    // Nothing was written: the files this command copied in would be referenced by nothing.
    for (const QString& name : NewStoredNames(before, doc.attachments()))
        if (const QString path = storedPath(CurrentFolder(), name); !path.isEmpty())
            QFile::remove(path);
    // Comes after the loop above, which needs the changed list to find the new files: with before
    // already back in doc, the difference would be empty.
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
    // When no file could be copied the command stops before the save, so the document does not
    // gain an empty attachment.
    if (AddFiles(attachment, files, CurrentFolder()) == 0)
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
    AddFiles(doc.attachments()[i], files, CurrentFolder());
    // The document is saved even when a file was left out: the others are in.
    return Save(doc, before);
}

bool AttachmentCommands::RemoveFile(DA_Item& doc, int i, int k)
{
    if (!validAttachment(doc, i) || k < 0 || k >= doc.attachments().at(i).Files.size())
        return false;
    const P_DocFiles before = doc.attachments();
    ArchiveTrash trash(m_baza);
    // The item is built while the document still has the file, because its read text goes with the
    // save. If the save fails, the item is just dropped, as nothing of it was written yet.
    TrashTable::Entry item = trash.fileItem(doc, i, before.at(i), before.at(i).Files.at(k), k);
    doc.attachments()[i].RemoveFile(k);
    if (!Save(doc, before))
        return false;
    // The file stays on disk, listed by its trash item.
    m_lastTrashOperation = ArchiveTrash::newOperation();
    trash.put(item, m_lastTrashOperation);
    return true;
}

bool AttachmentCommands::DeleteAttachment(DA_Item& doc, int i)
{
    if (!validAttachment(doc, i))
        return false;
    const P_DocFiles before = doc.attachments();
    ArchiveTrash trash(m_baza);
    TrashTable::Entry item = trash.attachmentItem(doc, i, before.at(i));
    doc.attachments().RemoveAttachment(i);
    if (!Save(doc, before))
        return false;
    m_lastTrashOperation = ArchiveTrash::newOperation();
    // The result of put() does not change the answer: by now the attachment is out of the saved
    // document.
    trash.put(item, m_lastTrashOperation);
    return true;
}

// Saves a list that was edited elsewhere: doc already holds the new list, and removed holds the
// files taken out of it. Files that before listed become trash items; the others never belonged to
// the stored document and are deleted if nothing lists them.
bool AttachmentCommands::SaveEdited(DA_Item& doc, const P_DocFiles& before, const P_DocFile& removed)
{
    // Taken before the save: it drops the read text of the files it no longer lists.
    m_lastTrashOperation.clear();
    struct Kept
    {
        // Places in before, not in the edited list, kept beside the item for the sort below.
        qsizetype attachment, file;
        TrashTable::Entry item;
    };
    ArchiveTrash trash(m_baza);
    QList<Kept> kept;
    QStringList fresh;
    for (const P_FileItem& f : removed.Files) {
        bool listed = false;
        for (qsizetype i = 0; i < before.size() && !listed; ++i)
            for (qsizetype k = 0; k < before.at(i).Files.size() && !listed; ++k)
                if (before.at(i).Files.at(k).StoredName == f.StoredName) {
                    kept.append({i, k, trash.fileItem(doc, int(i), before.at(i), f, int(k))});
                    listed = true;
                }
        if (!listed)
            fresh << f.StoredName;   // copied in by the editor and removed again
    }
    const bool saved = Save(doc, before);
    // Runs after the save, whether it worked or not, because the rule goes by what is listed at
    // that moment.
    for (const QString& name : std::as_const(fresh))
        StoredFileRule(m_baza).DeleteIfUnlisted(name);
    // With nothing for the trash, m_lastTrashOperation keeps the empty value set at the start, so
    // it does not point to an earlier delete.
    if (!saved || kept.isEmpty())
        return saved;
    // In the order of their places, so that an undo puts each back where it was.
    std::sort(kept.begin(), kept.end(),
              [](const Kept& a, const Kept& b) { return a.attachment != b.attachment ? a.attachment < b.attachment : a.file < b.file; });
    m_lastTrashOperation = ArchiveTrash::newOperation();
    // Items are restored oldest first, so the order of these calls counts. With b and c removed
    // from a, b, c, d, putting b back at 1 and then c at 2 gives the old order; c first would land
    // after d.
    for (Kept& k : kept)
        trash.put(k.item, m_lastTrashOperation);
    return true;
}

bool AttachmentCommands::MergeFiles(DA_Item& doc, int i, const QList<int>& files, bool searchable)
{
    if (!validAttachment(doc, i))
        return false;
    const P_DocFiles before = doc.attachments();
    QString error;
    // Declared outside the call so that it is still alive while the merge uses what maker()
    // returned.
    PdfTextLayer textLayer;
    if (!AttachmentMerge::MergeToPdf(doc.attachments()[i], files, m_baza.state().fileFolders(), &error,
                                     searchable ? textLayer.maker() : ImagesToPdf::TextLayerMaker())) {
        UserDialogs::current().showMessage(error);
        return false;
    }
    return Save(doc, before);
}

// Moves the entry and leaves the stored file where it is. The name is in the list both before and
// after, so a failed save finds nothing new to delete. The new attachment goes to the end without
// a Code.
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

bool AttachmentCommands::CutFile(DA_Item& doc, int i, int k, HeldFile& held)
{
    if (!validAttachment(doc, i) || k < 0 || k >= doc.attachments().at(i).Files.size())
        return false;
    const P_DocFiles before = doc.attachments();
    const P_FileItem entry = doc.attachments().at(i).Files.at(k);
    doc.attachments()[i].RemoveFile(k);
    // held is touched only after the save went through, so a failed cut leaves the earlier cut
    // file ready to paste.
    if (!Save(doc, before))
        return false;
    // The earlier cut file is given up; it goes unless a document took it in since.
    const QString folder = CurrentFolder();
    // If the file just cut is the very one already held, letting it go could delete the file that
    // held is about to keep.
    if (held.isHeld() && !(held.entry.StoredName == entry.StoredName && sameFolder(held.folder, folder)))
        letGo(held.folder, held.entry.StoredName);
    held = {entry, folder};
    return true;
}

bool AttachmentCommands::PasteCutFile(DA_Item& doc, int i, HeldFile& held)
{
    if (!validAttachment(doc, i) || !held.isHeld())
        return false;
    // In the same folder a paste only lists the file again. From another folder the file has to be
    // copied in first, and BringIn() may give the copy a new name.
    const bool elsewhere = !sameFolder(held.folder, CurrentFolder());
    QList<P_FileItem> entries{held.entry};
    if (elsewhere && !BringIn(entries, held.folder))
        return false;
    const P_DocFiles before = doc.attachments();
    doc.attachments()[i].Files.append(entries.first());
    // A failed save removes the copy just brought in (a new stored name of the document).
    if (!Save(doc, before))
        return false;
    // The original goes only after the save, under the old name that held still has. Until then a
    // failed paste can be tried again, because neither held nor the original was changed.
    if (elsewhere)
        StoredFileRule::DeleteTakenFrom(held.folder, held.entry.StoredName);
    held = HeldFile{};
    return true;
}

// Takes the attachment out of the document without making a trash item; its files stay on disk for
// held to paste later.
bool AttachmentCommands::Detach(DA_Item& doc, int i, HeldAttachment& held)
{
    if (!validAttachment(doc, i))
        return false;
    const P_DocFiles before = doc.attachments();
    P_DocFile taken = doc.attachments().at(i);
    doc.attachments().RemoveAttachment(i);
    if (!Save(doc, before))
        return false;
    // One attachment can be held at a time, so the files of the earlier one are let go before it
    // is overwritten.
    if (held.isHeld())
        for (const P_FileItem& f : std::as_const(held.attachment.Files))
            letGo(held.folder, f.StoredName);
    held.attachment = taken;
    held.attachment.Held = true;
    held.folder = CurrentFolder();
    return true;
}

bool AttachmentCommands::InsertDetached(DA_Item& doc, HeldAttachment& held)
{
    if (!held.isHeld())
        return false;
    // Works on a copy, so held keeps its old stored names and its Held mark until the insert is
    // saved.
    P_DocFile copy = held.attachment;
    copy.Held = false;
    const bool elsewhere = !sameFolder(held.folder, CurrentFolder());
    if (elsewhere && !BringIn(copy.Files, held.folder))
        return false;
    if (!Append(doc, copy))
        return false;
    if (elsewhere)
        for (const P_FileItem& f : std::as_const(held.attachment.Files))
            StoredFileRule::DeleteTakenFrom(held.folder, f.StoredName);
    held = HeldAttachment{};
    return true;
}

// Gives up whatever was cut or detached and not pasted. Both holders are reset, so a second call
// finds nothing to let go.
void AttachmentCommands::DisposeHeld(HeldFile& cut, HeldAttachment& detached)
{
    if (cut.isHeld())
        letGo(cut.folder, cut.entry.StoredName);
    cut = HeldFile{};
    if (detached.isHeld())
        for (const P_FileItem& f : std::as_const(detached.attachment.Files))
            letGo(detached.folder, f.StoredName);
    detached = HeldAttachment{};
}

// Read from the state on each call, so it follows a change of archive. That is why held pieces
// record their own folder.
QString AttachmentCommands::CurrentFolder() const
{
    return m_baza.state().attachmentFolder;
}

// Offers the local helper to other code. A caller that copies many files can pass syncEntry as
// false and call SyncFolder() once at the end; without that call the new folder entries might not
// survive a power cut.
bool AttachmentCommands::CopyVerified(const QString& source, const QString& target, QString* why, bool syncEntry)
{
    return copyVerified(source, target, why, syncEntry);
}

bool AttachmentCommands::SyncFolder(const QString& folder)
{
    return syncFolder(folder);
}

// Copies all the entries or none. The work is done on brought, and entries is replaced only after
// the last copy succeeded; on a failure the copies made so far are removed and entries keeps its
// old names.
bool AttachmentCommands::BringIn(QList<P_FileItem>& entries, const QString& folder)
{
    const QString target = CurrentFolder();
    QList<P_FileItem> brought = entries;
    QStringList made;
    for (P_FileItem& f : brought) {
        // An entry without a stored name has no file to copy and is passed on as it is.
        if (f.StoredName.isEmpty())
            continue;
        QString why;
        // The name is checked before it is joined to a folder. A refused name or an empty target
        // ends in the failure branch with why still empty, so the message gives no reason.
        bool ok = P_DocFiles::IsPlainStoredName(f.StoredName) && !target.isEmpty();
        if (ok) {
            // Kept under its name unless that name is taken here (by a file or a listing).
            auto taken = [&](const QString& name) {
                // exists() follows links and is false for a link whose target is missing, hence
                // isSymLink(). IsReferenced() covers a name that is listed while its file is
                // absent: using it would tie two entries to one file.
                const QFileInfo info(pathInside(target, name));
                return info.exists() || info.isSymLink() || IsReferenced(name);
            };
            const qsizetype dot = f.StoredName.lastIndexOf(QLatin1Char('.'));
            QString name = f.StoredName;
            // A taken "x7.pdf" is replaced by a new GUID name that ends in ".pdf". The last name
            // tried is checked once more below before anything is copied.
            for (int tries = 0; tries < 8 && taken(name); ++tries)
                name = NewGuidName() + (dot > 0 ? f.StoredName.mid(dot) : QString());
            ok = !taken(name) && copyVerified(pathInside(folder, f.StoredName), pathInside(target, name), &why);
            if (ok) {
                made << pathInside(target, name);
                f.StoredName = name;
            }
        }
        if (!ok) {
            for (const QString& path : std::as_const(made))
                QFile::remove(path);
            QString text = kom("Nie można skopiować pliku do katalogu plików") + QStringLiteral(":\n\n") +
                           shownFileName(f) + QStringLiteral("\n") +
                           QDir::toNativeSeparators(pathInside(folder, f.StoredName));
            if (!why.isEmpty())
                text += QStringLiteral("\n\n") + why;
            UserDialogs::current().showMessage(text);
            return false;
        }
    }
    entries = brought;
    return true;
}

// Finds what ref points to after the list may have changed, and corrects the positions in it. The
// old position is tried first, then the list is searched by id. ref.attachment may already be
// updated when the file is not found and the result is false.
bool AttachmentCommands::Locate(const DA_Item& doc, AttachmentRef& ref)
{
    if (ref.documentId.isEmpty() || doc.id() != ref.documentId)
        return false;
    const P_DocFiles& list = doc.attachments();
    int at = -1;
    if (validAttachment(doc, ref.attachment) && list.at(ref.attachment).id() == ref.attachmentId)
        at = ref.attachment;
    for (int j = 0; at < 0 && j < list.size(); ++j)
        if (list.at(j).id() == ref.attachmentId)
            at = j;
    if (at < 0)
        return false;
    ref.attachment = at;
    // A negative file means that ref points to the attachment itself, so there is no file to look
    // for.
    if (ref.file < 0)
        return true;
    const QList<P_FileItem>& files = list.at(at).Files;
    // When a stored name occurs twice in the attachment, the old position decides if it still
    // fits; otherwise the search below takes the first.
    if (ref.file < files.size() && files.at(ref.file).StoredName == ref.storedName)
        return true;
    for (int k = 0; k < files.size(); ++k) {
        if (files.at(k).StoredName == ref.storedName) {
            ref.file = k;
            return true;
        }
    }
    return false;
}

// A k out of range still gives the question, just without naming a file.
QString AttachmentCommands::DeleteFileQuestion(const P_DocFile& attachment, int k)
{
    QString text = kom("Czy chcesz usunąć plik załącznika?");
    if (k >= 0 && k < attachment.Files.size())
        text += QStringLiteral("\n\n") + shownFileName(attachment.Files.at(k)) + QStringLiteral("\n(") +
                shownAttachmentName(attachment) + QStringLiteral(")");
    return text;
}

QString AttachmentCommands::DeleteAttachmentQuestion(const P_DocFile& attachment)
{
    QString text = kom("Czy chcesz usunąć załącznik?") + QStringLiteral("\n\n") + shownAttachmentName(attachment);
    // A long list is cut short: the question must fit on the screen.
    constexpr qsizetype kShown = 10;
    for (qsizetype k = 0; k < attachment.Files.size() && k < kShown; ++k)
        text += QStringLiteral("\n  ") + shownFileName(attachment.Files.at(k));
    // With 13 files, ten are named and the closing line reads (+3).
    if (attachment.Files.size() > kShown)
        text += QStringLiteral("\n  … (+%1)").arg(attachment.Files.size() - kShown);
    return text;
}

bool AttachmentCommands::IsReferenced(const QString& storedName)
{
    return StoredFileRule(m_baza).StillListed(storedName);
}

// The open archive can be asked whether it still lists a name, but only for files of its own
// folder. For any other folder the static DeleteTakenFrom() is used, which is given no store to
// ask.
void AttachmentCommands::letGo(const QString& folder, const QString& storedName)
{
    if (sameFolder(folder, CurrentFolder()))
        StoredFileRule(m_baza).DeleteIfUnlisted(storedName);
    else
        StoredFileRule::DeleteTakenFrom(folder, storedName);
}

// An empty path in the result means there is nothing to open, and View() tests for that. It comes
// from a k out of range or a stored name for which FilePath() gives no path.
ViewTarget AttachmentCommands::ViewTargetFor(const P_DocFile& attachment, int k, const QString& pdfProgram,
                                             const FileFolders& folders)
{
    ViewTarget target;
    if (k < 0 || k >= attachment.Files.size())
        return target;
    const QString stored = attachment.FilePath(k, folders.files);
    if (stored.isEmpty())
        return target;
    // The path handed on is the one PreviewCopy() returns, not the stored file's own, and the PDF
    // test below is made on it.
    target.path = PreviewCopy(stored, attachment.Files.at(k).Name, attachment.Code, folders.preview);
    if (!pdfProgram.trimmed().isEmpty() && HasExtension(target.path, QStringLiteral(".PDF")))
        target.program = pdfProgram.trimmed();
    return target;
}

void AttachmentCommands::View(const P_DocFile& attachment, int k, const QString& pdfProgram, const FileFolders& folders)
{
    const ViewTarget target = ViewTargetFor(attachment, k, pdfProgram, folders);
    if (target.path.isEmpty())
        return;
    // The window's dialogs name a file no program opened and offer its folder.
    if (!target.program.isEmpty())
        UserDialogs::current().startProgram(target.program, {target.path});
    else
        UserDialogs::current().openWithDesktop(target.path);
}
