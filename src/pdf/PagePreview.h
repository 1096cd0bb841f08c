#pragma once
#include <QImage>
#include <QSize>
#include <QString>

// Pages of a PDF file drawn as pictures for previews and thumbnails. Every call opens
// its own poppler document, so callers on several threads never share one.
namespace pagepreview {

struct Page
{
    QImage image;
    int page = 0;     // the page drawn, from 1
    int pages = 0;    // pages of the file (1 for a picture)
    QString error;    // one sentence for the user; empty on success
};

// Bounds of a drawn page: a hostile page size (a strip of 1 x 14,400 points) must not
// ask for gigabytes of bitmap.
inline constexpr int kMaxWidth = 4000;
inline constexpr int kMaxHeight = 16000;
inline constexpr qint64 kMaxPixels = 24LL * 1000 * 1000;

// The size a page (or picture) of pageSize is drawn at for width: width clamped to
// 1..kMaxWidth, the height following the aspect, then both scaled down together until
// they fit kMaxHeight and kMaxPixels. Empty for an empty or absurd pageSize.
QSize fittedSize(const QSizeF& pageSize, int width);

// Pages of the PDF file at path; 0 when it is not a readable PDF (damaged, locked by a
// password, not a PDF).
int pdfPageCount(const QString& path);

// Page (from 1) of the PDF file at path, width pixels wide (see fittedSize), on white.
Page renderPdfPage(const QString& path, int page, int width);

} // namespace pagepreview
