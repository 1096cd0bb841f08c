/*
 * Builds one PDF by appending the files in turn to a PDFManager document and saving it once at the
 * end. Pictures first become one-page A4 files in the scratch folder, each through an ImagesToPdf
 * of its own; other files are appended directly. The first failure stops the run before target is
 * saved.
 */
#include "attachments/FilesToPdf.h"

#include "attachments/FileNames.h"
#include "base/Guid.h"
#include "pdf/PDFManager.h"

#include <QDir>
#include <QFile>

namespace FilesToPdf {

bool merge(const QStringList& files, const QString& target, const QString& scratch, QString* error,
           const ImagesToPdf::TextLayerMaker& textLayer)
{
    const auto fail = [error](const QString& why) {
        if (error)
            *error = why;
        return false;
    };
    PDFManager manager;
    manager.BeginDocument(false);
    QStringList pages;
    // Removes only the pages made here; the caller's own PDF files never enter the list.
    const auto cleanUp = [&pages] {
        for (const QString& p : pages)
            QFile::remove(p);
    };
    for (qsizetype i = 0; i < files.size(); ++i) {
        const QString& file = files.at(i);
        QString pdf = file;
        if (IsImageFile(file)) {
            ImagesToPdf writer;
            writer.FailOnUnreadablePictures = true;
            writer.TextLayer = textLayer;
            writer.SourceList = {file};
            pdf = QDir(scratch).filePath(QStringLiteral("strona-%1-%2.pdf").arg(NewGuidName()).arg(i));
            // Listed before it is written, so that cleanUp also covers a page whose writing
            // failed.
            pages << pdf;
            if (!writer.WriteImagesPdf(0, true, pdf)) {
                cleanUp();
                return fail(writer.LastError.isEmpty()
                                ? QStringLiteral("%1: could not be made into a PDF page").arg(file)
                                : writer.LastError);
            }
        }
        if (!manager.AppendPdfFile(pdf)) {
            cleanUp();
            return fail(QStringLiteral("%1: not a PDF file").arg(file));
        }
    }
    manager.DropFirstPage();
    const bool saved = manager.SaveToFile(target);
    // The scratch pages stay until the save is over and go whether or not it succeeded.
    cleanUp();
    if (!saved)
        return fail(manager.lastError().isEmpty() ? QStringLiteral("%1: cannot be written").arg(target)
                                                  : manager.lastError());
    return true;
}

} // namespace FilesToPdf
