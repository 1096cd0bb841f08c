#pragma once
// What a reader of a PDF sees, through poppler, and small picture fixtures.
#include <QColor>
#include <QImage>
#include <QPainter>
#include <QRect>
#include <QString>
#include <QStringList>

#include <poppler-qt6.h>

#include <memory>

namespace probe {

inline std::unique_ptr<Poppler::Document> open(const QString& path)
{
    auto doc = Poppler::Document::load(path);
    if (doc && doc->isLocked())
        return nullptr;
    return doc;
}

inline QSizeF pageSize(Poppler::Document& doc, int page) { return doc.page(page)->pageSizeF(); }

// Text of a page with runs of white space made single blanks.
inline QString pageText(Poppler::Document& doc, int page)
{
    return doc.page(page)->text(QRectF()).simplified();
}

// Words of a page in reading order.
inline QStringList pageWords(Poppler::Document& doc, int page)
{
    QStringList words;
    for (const auto& box : doc.page(page)->textList())
        words << box->text();
    return words;
}

inline QImage render(Poppler::Document& doc, int page, double dpi = 72.0)
{
    return doc.page(page)->renderToImage(dpi, dpi).convertToFormat(QImage::Format_RGB32);
}

inline bool near(QColor a, QColor b, int tolerance = 40)
{
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance;
}

// Bounding box of the pixels close to colour.
inline QRect boxOf(const QImage& image, QColor colour, int tolerance = 40)
{
    QRect box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (near(image.pixelColor(x, y), colour, tolerance))
                box = box.united(QRect(x, y, 1, 1));
    return box;
}

// A picture of one colour, or of four coloured quarters when quarters is set.
inline QImage picture(int w, int h, QColor colour = Qt::red, bool quarters = false)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(colour);
    if (quarters) {
        QPainter p(&image);
        p.fillRect(0, 0, w / 2, h / 2, Qt::red);
        p.fillRect(w / 2, 0, w - w / 2, h / 2, Qt::green);
        p.fillRect(0, h / 2, w / 2, h - h / 2, Qt::blue);
        p.fillRect(w / 2, h / 2, w - w / 2, h - h / 2, Qt::yellow);
    }
    return image;
}

inline bool savePicture(const QString& path, int w, int h, QColor colour = Qt::red, bool quarters = false,
                        int quality = 95)
{
    return picture(w, h, colour, quarters).save(path, nullptr, quality);
}

} // namespace probe
