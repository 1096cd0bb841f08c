#include "textread/FileTextReader.h"
#include "attachments/FileNames.h"
#include "textread/OcrEngine.h"

#include <poppler-qt6.h>

#include <QFileInfo>
#include <QImageReader>

#include <cmath>
#include <memory>

namespace {

// A text layer with fewer letters than this is a scan with a stray mark, not text.
constexpr int kLettersOfTextLayer = 8;

void quietPoppler(const QString&, const QVariant&) {}

int letters(const QString& text)
{
    int n = 0;
    for (const QChar c : text)
        if (c.isLetterOrNumber())
            ++n;
    return n;
}

// The resolution that keeps a page of the given size in points within the pixel bound.
double pageDpi(const QSizeF& points)
{
    const double w = points.width() / 72.0, h = points.height() / 72.0;
    double dpi = FileTextReader::kDpi;
    if (w > 0 && h > 0 && w * h * dpi * dpi > double(FileTextReader::kMaxPixels))
        dpi = std::sqrt(double(FileTextReader::kMaxPixels) / (w * h));
    return dpi;
}

} // namespace

bool FileTextReader::canHoldText(const QString& path)
{
    return HasExtension(path, QStringLiteral(".PDF")) || IsImageFile(path);
}

QString FileTextReader::tidy(const QString& text)
{
    QStringList out;
    for (const QString& page : text.split(QChar('\f'))) {
        QStringList lines;
        for (const QString& line : page.split(QChar('\n'))) {
            const QString simple = line.simplified();
            if (!simple.isEmpty())
                lines << simple;
        }
        out << lines.join(QChar('\n'));
    }
    return out.join(QChar('\f'));
}

FileText FileTextReader::read(const QString& path)
{
    FileText result;
    const QFileInfo info(path);
    if (!info.exists()) {
        result.state = FileText::State::Unreadable;
        result.reason = QStringLiteral("Plik nie istnieje.");
        return result;
    }
    if (!info.isFile() || !info.isReadable()) {
        result.state = FileText::State::Unreadable;
        result.reason = QStringLiteral("Nie można odczytać pliku.");
        return result;
    }
    if (HasExtension(path, QStringLiteral(".PDF")))
        return readPdf(path);
    if (IsImageFile(path))
        return readPicture(path);
    return result;
}

FileText FileTextReader::readPdf(const QString& path)
{
    static const bool quiet = (Poppler::setDebugErrorFunction(quietPoppler, QVariant()), true);
    Q_UNUSED(quiet);
    FileText result;
    std::unique_ptr<Poppler::Document> doc = Poppler::Document::load(path);
    if (!doc) {
        result.state = FileText::State::Unreadable;
        result.reason = QStringLiteral("Plik PDF jest uszkodzony lub nie jest plikiem PDF.");
        return result;
    }
    if (doc->isLocked()) {
        result.state = FileText::State::Unreadable;
        result.reason = QStringLiteral("Plik PDF jest chroniony hasłem.");
        return result;
    }
    result.pages = doc->numPages();
    if (result.pages <= 0) {
        result.state = FileText::State::Unreadable;
        result.reason = QStringLiteral("Plik PDF nie ma żadnej strony.");
        return result;
    }
    doc->setRenderHint(Poppler::Document::Antialiasing, true);
    doc->setRenderHint(Poppler::Document::TextAntialiasing, true);
    QStringList pages;
    int failedPages = 0;
    for (int i = 0; i < result.pages; ++i) {
        if (cancelled()) {
            result.stopped = true;
            return result;
        }
        const std::unique_ptr<Poppler::Page> page = doc->page(i);
        if (!page) {
            ++failedPages;
            pages << QString();
            continue;
        }
        QString text = page->text(QRectF());
        if (letters(text) < kLettersOfTextLayer) {
            // No text layer: draw the page and recognise it.
            const double dpi = pageDpi(page->pageSizeF());
            const QImage image = page->renderToImage(dpi, dpi);
            if (image.isNull()) {
                ++failedPages;
                pages << text;
                continue;
            }
            if (!m_engine.start()) {
                result.stopped = true;
                result.reason = m_engine.error();
                return result;
            }
            bool stopped = false;
            const QString recognised = m_engine.recognise(image, qRound(dpi), m_cancel, &stopped);
            if (stopped) {
                result.stopped = true;
                return result;
            }
            ++result.recognisedPages;
            text = recognised;
        }
        pages << text;
    }
    if (failedPages == result.pages) {
        result.state = FileText::State::Unreadable;
        result.reason = QStringLiteral("Żadnej strony pliku PDF nie udało się odczytać.");
        return result;
    }
    result.text = tidy(pages.join(QChar('\f')));
    result.state = FileText::State::Read;
    if (result.recognisedPages > 0)
        result.language = QString::fromLatin1(OcrEngine::kLanguages);
    return result;
}

FileText FileTextReader::readPicture(const QString& path)
{
    FileText result;
    QImageReader reader(path);
    reader.setAutoTransform(true);
    if (!reader.canRead()) {
        result.state = FileText::State::Unreadable;
        result.reason = QStringLiteral("Obraz jest uszkodzony lub ma nieznany format.");
        return result;
    }
    QStringList pages;
    QString lastError;
    // A TIFF may hold several pages; every other picture holds one.
    do {
        if (cancelled()) {
            result.stopped = true;
            return result;
        }
        const QSize size = reader.size();
        double scale = 1.0;
        if (size.isValid() && qint64(size.width()) * size.height() > kMaxPixels) {
            scale = std::sqrt(double(kMaxPixels) / (double(size.width()) * size.height()));
            reader.setScaledSize(QSize(qMax(1, int(size.width() * scale)), qMax(1, int(size.height() * scale))));
        }
        const QImage image = reader.read();
        ++result.pages;
        if (image.isNull()) {
            lastError = reader.errorString();
            continue;
        }
        // Pictures without a usable resolution are taken as 300 dpi scans.
        int dpi = qRound(image.dotsPerMeterX() * 0.0254);
        if (dpi < 70 || dpi > 2400)
            dpi = kDpi;
        else
            dpi = qMax(70, qRound(dpi * scale));
        if (!m_engine.start()) {
            result.stopped = true;
            result.reason = m_engine.error();
            return result;
        }
        bool stopped = false;
        const QString text = m_engine.recognise(image, dpi, m_cancel, &stopped);
        if (stopped) {
            result.stopped = true;
            return result;
        }
        ++result.recognisedPages;
        pages << text;
        reader.setScaledSize(QSize());
    } while (reader.jumpToNextImage());
    if (result.recognisedPages == 0) {
        result.state = FileText::State::Unreadable;
        result.reason = QStringLiteral("Obraz jest uszkodzony: %1").arg(lastError);
        return result;
    }
    result.text = tidy(pages.join(QChar('\f')));
    result.state = FileText::State::Read;
    result.language = QString::fromLatin1(OcrEngine::kLanguages);
    return result;
}
