/*
 * Turns a PDF or picture file into tidied text, one page after another. read() gathers the pages
 * that readPages() hands out, while readPages() checks the file and picks the PDF or the picture
 * path. Both paths loop over the pages, watch the cancel flag, run recognition through the shared
 * engine where needed and give each page to the sink before the next one is loaded. A run that
 * stops early returns with stopped set and state still NoText, so callers must look at stopped
 * before state.
 */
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

// Counts letters and digits only, so spaces and punctuation left on a scan do not pass for a text
// layer.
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
    // PDF sizes are in points, 72 to the inch. A page of 2880 by 2880 points is 40 by 40 inches:
    // at 300 dpi that is 144 million pixels, so the result is sqrt(36000000 / 1600) = 150 dpi. An
    // empty size keeps 300.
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
    // Splitting keeps empty pages, so the number of form feeds, and with it each page's position,
    // survives even when a page has no text.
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
    QStringList pages;
    FileText result = readPages(path, 0, INT_MAX, [&](const PageText& page) {
        pages << page.text;
        return true;
    });
    if (result.state == FileText::State::Read && !result.stopped)
        result.text = pages.join(QChar('\f'));
    return result;
}

FileText FileTextReader::readPages(const QString& path, int firstPage, int pageLimit, const PageSink& sink)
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
    firstPage = qMax(0, firstPage);
    if (HasExtension(path, QStringLiteral(".PDF")))
        return readPdf(path, firstPage, pageLimit, sink);
    if (IsImageFile(path))
        return readPicture(path, firstPage, pageLimit, sink);
    // Other types end here with the default NoText, and the sink is never called.
    return result;
}

namespace {

// A page's text as stored: tidied, and a form feed inside it would split it in two.
PageText pageOf(int index, PageText::Kind kind, QString text)
{
    // Must come before tidy(), which keeps form feeds as page breaks.
    text.replace(QChar('\f'), QChar('\n'));
    return PageText{index, kind, FileTextReader::tidy(text)};
}

} // namespace

FileText FileTextReader::readPdf(const QString& path, int firstPage, int pageLimit, const PageSink& sink)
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
    // pageLimit is an end index, not a count of pages to read: with 10 pages and a limit of 4,
    // pages 0 to 3 are read and pastPageLimit is set. A firstPage at or past end reads nothing and
    // still gives Read.
    const int end = qMin(result.pages, pageLimit);
    result.pastPageLimit = result.pages > end;
    int failedPages = 0;
    for (int i = firstPage; i < end; ++i) {
        if (cancelled()) {
            result.stopped = true;
            return result;
        }
        const std::unique_ptr<Poppler::Page> page = doc->page(i);
        PageText::Kind kind = PageText::Kind::TextLayer;
        QString text;
        if (!page) {
            kind = PageText::Kind::Failed;
        } else {
            text = page->text(QRectF());
            if (letters(text) < kLettersOfTextLayer) {
                // No text layer: draw the page and recognise it.
                const double dpi = pageDpi(page->pageSizeF());
                const QImage image = page->renderToImage(dpi, dpi);
                if (image.isNull()) {
                    kind = PageText::Kind::Failed;
                } else {
                    // Started only when a page needs it, so a PDF with text on each page is read
                    // without language data.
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
                    kind = PageText::Kind::Recognised;
                    text = recognised;
                }
            }
        }
        if (kind == PageText::Kind::Failed)
            ++failedPages;
        // Failed pages are handed over too, so the sink sees each index in turn.
        if (!sink(pageOf(i, kind, text))) {
            result.stopped = true;
            return result;
        }
    }
    // Only a run from page 0 has seen the whole range; a later start may follow pages that were
    // read well. The test of end keeps a limit of 0 from counting as a failure.
    if (firstPage == 0 && end > 0 && failedPages == end) {
        result.state = FileText::State::Unreadable;
        result.reason = QStringLiteral("Żadnej strony pliku PDF nie udało się odczytać.");
        return result;
    }
    result.state = FileText::State::Read;
    if (result.recognisedPages > 0)
        result.language = QString::fromLatin1(OcrEngine::kLanguages);
    return result;
}

FileText FileTextReader::readPicture(const QString& path, int firstPage, int pageLimit, const PageSink& sink)
{
    FileText result;
    QImageReader reader(path);
    reader.setAutoTransform(true);
    if (!reader.canRead()) {
        result.state = FileText::State::Unreadable;
        result.reason = QStringLiteral("Obraz jest uszkodzony lub ma nieznany format.");
        return result;
    }
    // A TIFF may hold several pages; every other picture holds one.
    result.pages = qMax(1, reader.imageCount());
    for (int i = 0; i < firstPage; ++i)
        if (!reader.jumpToNextImage()) {
            result.state = FileText::State::Read;   // every page was read before
            return result;
        }
    QString lastError;
    int index = firstPage;
    bool triedAny = false;
    do {
        // Reached only with an image at hand, so hitting the limit here means that the file has a
        // further page.
        if (index >= pageLimit) {
            result.pastPageLimit = true;
            break;
        }
        if (cancelled()) {
            result.stopped = true;
            return result;
        }
        triedAny = true;
        const QSize size = reader.size();
        double scale = 1.0;
        // The product is taken in 64 bits, as two int sides can overflow. A picture of 10000 by
        // 14400 pixels has 144 million, so scale is sqrt(36 / 144) = 0.5 and it is read at 5000 by
        // 7200.
        if (size.isValid() && qint64(size.width()) * size.height() > kMaxPixels) {
            scale = std::sqrt(double(kMaxPixels) / (double(size.width()) * size.height()));
            reader.setScaledSize(QSize(qMax(1, int(size.width() * scale)), qMax(1, int(size.height() * scale))));
        }
        const QImage image = reader.read();
        if (image.isNull()) {
            lastError = reader.errorString();
            if (!sink(pageOf(index++, PageText::Kind::Failed, QString()))) {
                result.stopped = true;
                return result;
            }
            continue;
        }
        // Pictures without a usable resolution are taken as 300 dpi scans.
        int dpi = qRound(image.dotsPerMeterX() * 0.0254);
        // Judged on the stored resolution, before scaling: 11811 dots per metre give 300 dpi, and
        // a picture halved above is then passed on as 150, since its letters are half the size.
        // Values outside 70 to 2400 are replaced by 300.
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
        if (!sink(pageOf(index++, PageText::Kind::Recognised, text))) {
            result.stopped = true;
            return result;
        }
        // A scaled size stays set in the reader and would be forced on the next image too.
        reader.setScaledSize(QSize());
    } while (reader.jumpToNextImage());
    result.pages = qMax(result.pages, index);
    // Recognised pages count even when their text is empty, so a blank picture is Read; Unreadable
    // here means that not one image could be decoded.
    if (firstPage == 0 && triedAny && result.recognisedPages == 0) {
        result.state = FileText::State::Unreadable;
        result.reason = QStringLiteral("Obraz jest uszkodzony: %1").arg(lastError);
        return result;
    }
    result.state = FileText::State::Read;
    if (result.recognisedPages > 0)
        result.language = QString::fromLatin1(OcrEngine::kLanguages);
    return result;
}
