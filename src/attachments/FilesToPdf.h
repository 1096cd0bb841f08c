#pragma once
#include "attachments/ImagesToPdf.h"

#include <QString>
#include <QStringList>

// Pictures and PDF files, in the order given, into one PDF file: each picture on an A4
// page of its own, each PDF file's pages as they are. With textLayer, each picture's
// page carries its recognised text (see ImagesToPdf).
namespace FilesToPdf {

// True when target was written; otherwise an old target is left as it was and error
// names the file that could not be used. scratch: a folder for the pictures' pages.
bool merge(const QStringList& files, const QString& target, const QString& scratch, QString* error,
           const ImagesToPdf::TextLayerMaker& textLayer = {});

} // namespace FilesToPdf
