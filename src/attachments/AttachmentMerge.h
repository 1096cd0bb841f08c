#pragma once
#include "attachments/ImagesToPdf.h"
#include "config/FileFolders.h"

#include <QList>
#include <QString>

class P_DocFile;

// "Zamień na PDF": chosen pictures and PDF files of one attachment become one new PDF
// file at the end of its list; the sources stay.
namespace AttachmentMerge {

// Whether a stored file can take part in a merge (a picture or a PDF file).
bool CanMerge(const QString& path);

// Indices (list order) of the chosen files that can take part.
QList<int> MergeableFiles(const P_DocFile& attachment, const QList<int>& chosen);

// Merges files (indices in list order) of attachment: pictures as A4 pages, PDF
// files appended. The new file is named after the last source with a name. True when
// it was added; otherwise the attachment is unchanged and error says why (naming the
// file that could not be read).
// The new file goes into folders.files; drawing happens in folders.temp. With
// textLayer, each picture's page carries its recognised text (see ImagesToPdf).
bool MergeToPdf(P_DocFile& attachment, const QList<int>& files, const FileFolders& folders, QString* error,
                const ImagesToPdf::TextLayerMaker& textLayer = {});

} // namespace AttachmentMerge
