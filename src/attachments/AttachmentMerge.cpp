/*
 * Joins pictures and PDF files of one attachment into a single PDF and adds it to that attachment.
 * MergeableFiles narrows the user's choice to usable indices, and MergeToPdf then checks every
 * source, turns each picture into a temporary PDF, appends everything in order and hands the
 * result to P_DocFile::AddFile. The attachment is touched only in that last step, so an earlier
 * failure leaves its list as it was.
 */
#include "attachments/AttachmentMerge.h"

#include "attachments/DocFiles.h"
#include "attachments/FileNames.h"
#include "attachments/ImagesToPdf.h"
#include "base/Guid.h"
#include "lang/LangAdmin.h"
#include "lang/MessageText.h"
#include "pdf/PDFManager.h"
#include "pdf/PdfAssembly.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>

namespace AttachmentMerge {

namespace {

QString unreadable(const P_DocFile& a, int k)
{
    // An entry may have no user-visible name; the stored name then tells the user which file is
    // meant.
    const QString shown = a.Files.at(k).Name.isEmpty() ? QFileInfo(a.Files.at(k).StoredName).fileName() : a.Files.at(k).Name;
    return kom("Nie można odczytać pliku") + QStringLiteral(":\n\n") + shown;
}

bool readablePicture(const QString& path)
{
    QImageReader reader(path);
    // The content decides the format, so a PNG stored with a .jpg extension still passes.
    reader.setDecideFormatFromContent(true);
    return !reader.size().isEmpty() && reader.canRead();
}

} // namespace

bool CanMerge(const QString& path)
{
    return IsImageFile(path) || HasExtension(path, QStringLiteral(".PDF"));
}

QList<int> MergeableFiles(const P_DocFile& attachment, const QList<int>& chosen)
{
    QList<int> files;
    // Indices outside the list are dropped, and sorting makes the page order follow the list, not
    // the order of clicking. Repeats stay: {3, 1, 1} gives {1, 1, 3}.
    for (int k : chosen)
        if (k >= 0 && k < attachment.Files.size() && CanMerge(attachment.Files.at(k).StoredName))
            files << k;
    std::sort(files.begin(), files.end());
    return files;
}

bool MergeToPdf(P_DocFile& attachment, const QList<int>& files, const FileFolders& folders, QString* error,
                const ImagesToPdf::TextLayerMaker& textLayer)
{
    const QString failed = kom("Wystąpił błąd podczas tworzenia pliku PDF!");
    const QString& temp = folders.temp;
    if (files.isEmpty() || temp.isEmpty()) {
        if (error)
            *error = files.isEmpty() ? kom("Należy zaznaczyć przynajmniej 1 plik typu  (jpg, png, bmp, gif, pdf)!")
                                     : failed;
        return false;
    }
    QDir().mkpath(temp);
    // Everything is checked before anything is drawn: an unreadable source never
    // turns into an empty page.
    for (int k : files) {
        const QString path = attachment.FilePath(k, folders.files);
        const bool ok = IsImageFile(path) ? readablePicture(path)
                                          : QFileInfo(path).isFile() && pdfassembly::LoadedPdf::fromFile(path) != nullptr;
        if (!ok) {
            if (error)
                *error = unreadable(attachment, k);
            return false;
        }
    }

    // The merged file is built in the temp folder under a new GUID name, so it does not collide
    // with the picture PDFs or with another merge.
    const QString target = QDir(temp).filePath(NewGuidName() + QStringLiteral(".pdf"));
    QStringList pages;
    PDFManager manager;
    manager.BeginDocument(false);
    bool appended = true;
    for (int k : files) {
        QString pdf = attachment.FilePath(k, folders.files);
        if (IsImageFile(pdf)) {
            ImagesToPdf writer;
            // An unreadable picture must not become a blank page that replaces the original.
            writer.FailOnUnreadablePictures = true;
            writer.TextLayer = textLayer;
            writer.SourceList = {pdf};
            pdf = QDir(temp).filePath(NewGuidName() + QStringLiteral(".pdf"));
            // Noted before the drawing starts, so a half-written page file is also removed when
            // the drawing fails.
            pages << pdf;
            appended = writer.WriteImagesPdf(0, true, pdf);
        }
        // The first failure ends the loop, and appended = false then keeps the document from being
        // saved: a merge holds all the sources or is not made.
        if (!appended || !manager.AppendPdfFile(pdf)) {
            appended = false;
            break;
        }
    }
    bool written = false;
    if (appended) {
        manager.DropFirstPage();
        written = manager.SaveToFile(target) && QFileInfo(target).isFile();
    }
    // The picture PDFs stay until the save is over, then go whether it succeeded or not.
    for (const QString& page : std::as_const(pages))
        QFile::remove(page);
    if (!written) {
        QFile::remove(target);
        if (error)
            *error = failed;
        return false;
    }

    QString name;
    // The last non-empty name wins: "Scan", "", "Invoice" gives "Invoice". If all are empty,
    // AddFile falls back to the name of the temporary file, which is a GUID.
    for (int k : files)
        if (!attachment.Files.at(k).Name.isEmpty())
            name = attachment.Files.at(k).Name;
    // AddFile returns true even when its copy failed, so only a longer list proves that the file
    // was added.
    const qsizetype before = attachment.Files.size();
    attachment.AddFile(name, target, true, folders.files);
    // AddFile has made its own copy under another name, so the temporary file is no longer needed
    // either way.
    QFile::remove(target);
    if (attachment.Files.size() == before) {
        if (error)
            *error = failed;
        return false;
    }
    return true;
}

} // namespace AttachmentMerge
