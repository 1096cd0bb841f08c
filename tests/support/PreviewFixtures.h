#pragma once
// Small stored files for the preview tests: pictures (one with an EXIF turn) and PDF files.
#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

namespace previewfixture {

// A picture whose left half is red and right half blue.
inline QImage halves(int w, int h, QColor left = Qt::red, QColor right = Qt::blue)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(right);
    QPainter(&image).fillRect(0, 0, w / 2, h, left);
    return image;
}

inline QByteArray jpegBytes(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 95);
    return bytes;
}

// The JPEG with an EXIF block saying "turn 90 degrees clockwise to show" (orientation 6),
// as a phone writes a picture taken upright.
inline QByteArray withExifTurn(const QByteArray& jpeg, quint16 orientation = 6)
{
    QByteArray exif("Exif\0\0", 6);
    exif += QByteArray("MM\0\x2A\0\0\0\x08", 8);                    // big-endian TIFF, IFD at 8
    exif += QByteArray("\0\x01", 2);                               // one entry
    exif += QByteArray("\x01\x12\0\x03\0\0\0\x01", 8);               // Orientation, SHORT, 1
    exif += char(orientation >> 8);
    exif += char(orientation & 0xff);
    exif += QByteArray("\0\0", 2);
    exif += QByteArray("\0\0\0\0", 4);                             // no next IFD
    const int length = int(exif.size()) + 2;
    QByteArray segment("\xFF\xE1", 2);
    segment += char(length >> 8);
    segment += char(length & 0xff);
    segment += exif;
    return jpeg.left(2) + segment + jpeg.mid(2);
}

// PDF pages of the given sizes; the left half of each is red.
inline bool writePdf(const QString& path, const QList<QPageSize>& sizes)
{
    QPdfWriter writer(path);
    writer.setPageSize(sizes.first());
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    QPainter painter(&writer);
    for (int i = 0; i < sizes.size(); ++i) {
        if (i > 0) {
            writer.setPageSize(sizes.at(i));
            writer.newPage();
        }
        painter.fillRect(QRect(0, 0, writer.width() / 2, writer.height()), Qt::red);
    }
    painter.end();
    return QFile::exists(path);
}

} // namespace previewfixture
