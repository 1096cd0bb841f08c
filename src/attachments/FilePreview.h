#pragma once
#include "pdf/PagePreview.h"

#include <QString>

// Previews of stored files: the pages of a PDF file and pictures Qt reads, drawn at a
// given width (the height follows the page). Safe on any thread.
namespace filepreview {

// Width of the thumbnails of the attachment strip.
constexpr int kThumbnailWidth = 160;

// Whether the file is a PDF file or a picture, by its content or else (a file that
// cannot be read) its extension.
bool canPreview(const QString& path);

// Page (from 1) of a PDF file, or the picture (page 1, turned as its EXIF orientation
// says), width pixels wide within pagepreview::fittedSize's bounds. A file that cannot
// be shown gives a null image and the reason in error.
pagepreview::Page render(const QString& path, int page, int width);

} // namespace filepreview
