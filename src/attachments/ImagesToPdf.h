#pragma once
#include "pdf/PdfAssembly.h"

#include <QImage>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>

#include <functional>

// Pictures to PDF, one picture per page: the pictures of SourceList, or one of
// them. Each picture sits on a white sheet with a 5-pixel border (one sheet pixel
// is one point); on an A4 page the sheet is scaled down when larger and placed
// at the top, centred across.
class ImagesToPdf
{
public:
    // Filled by the caller before each write (emptied first). An entry that is
    // not a picture, or a picture that cannot be read, gets an empty page; with
    // FailOnUnreadablePictures such a picture fails the write instead.
    QStringList SourceList;
    bool FailOnUnreadablePictures = false;
    // When set, each picture's recognised text is laid invisibly over it: called with
    // the picture as drawn (without its border) and its resolution on the page, it
    // gives a one-page PDF of the picture's size holding only the text, or false with
    // why (the write then fails).
    using TextLayerMaker = std::function<bool(const QImage& picture, int dpi, QByteArray* layer, QString* why)>;
    TextLayerMaker TextLayer;
    // After a write: the pictures that could not be read, and the last of them as a message.
    QStringList Unreadable;
    QString LastError;

    // pageIndex -1: a page for every entry in order; j >= 0: a one-page document
    // of entry j. fitToA4 off: each page takes its sheet's own size. Returns true
    // when the target was written; a failed write leaves any old target intact.
    bool WriteImagesPdf(int pageIndex, bool fitToA4, const QString& target);

    // Where a sheet of w x h pixels goes on an A4 page of pageSize points.
    static QRectF placeOnPage(const QSizeF& pageSize, double w, double h);
    // The picture inside a sheet drawn into place (top-left origin) on a page pageHeight
    // points high, in PDF page space (from the lower left corner).
    static QRectF pictureOnPage(const QRectF& place, const QSize& sheet, double pageHeight);

    // Written into every file.
    static pdfassembly::DocumentInfo documentInfo();
};

// The program's one writer.
ImagesToPdf& imagesToPdf();
