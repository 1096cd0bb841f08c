/*
 * Wraps one Tesseract engine that turns page pictures into plain text or into an invisible PDF
 * text layer. Both ways go through start(), which loads the models on first use, then set the
 * picture, recognise it and clear it again, so the loaded models serve the next page. Failures
 * come back as an empty result; error() holds the last message set and is not cleared by a later
 * success.
 */
#include "textread/OcrEngine.h"

#include <leptonica/allheaders.h>
#include <tesseract/baseapi.h>
#include <tesseract/ocrclass.h>
#include <tesseract/renderer.h>

#include <QFile>
#include <QTemporaryDir>

#include <string>
#include <vector>

namespace {

// Tesseract polls this during recognition; a null flag means that the work cannot be cancelled.
bool cancelRequested(void* flag, int)
{
    return flag && static_cast<const std::atomic_bool*>(flag)->load();
}

} // namespace

OcrEngine::OcrEngine(const char* languages) : m_languages(languages) {}

OcrEngine::~OcrEngine()
{
    if (m_api)
        m_api->End();
}

bool OcrEngine::start()
{
    if (m_started)
        return true;
    // Leptonica and Tesseract write their notes to stderr, which is the terminal of the
    // window or the script: neither may see them.
    setMsgSeverity(L_SEVERITY_NONE);
    m_api = std::make_unique<tesseract::TessBaseAPI>();
    std::vector<std::string> names{"debug_file"};
    std::vector<std::string> values{"/dev/null"};
    if (m_api->Init(nullptr, m_languages, tesseract::OEM_DEFAULT, nullptr, 0, &names, &values, false) != 0) {
        m_error = QStringLiteral("Brak danych języka polskiego programu rozpoznawania tekstu (pakiety tesseract-ocr-pol i tesseract-ocr-eng).");
        // Dropped so that a later start() tries afresh instead of using a half-set engine.
        m_api.reset();
        return false;
    }
    m_api->SetPageSegMode(tesseract::PSM_AUTO);
    m_started = true;
    return true;
}

QString OcrEngine::recognise(const QImage& page, int dpi, const std::atomic_bool* cancel, bool* stopped)
{
    if (stopped)
        *stopped = false;
    if (!start() || page.isNull())
        return {};
    const QImage grey = page.format() == QImage::Format_Grayscale8 ? page : page.convertToFormat(QImage::Format_Grayscale8);
    // Rows are padded to 4 bytes in a QImage, so the stride is passed: a width of 1001 gives 1004.
    m_api->SetImage(grey.constBits(), grey.width(), grey.height(), 1, static_cast<int>(grey.bytesPerLine()));
    m_api->SetSourceResolution(dpi);
    tesseract::ETEXT_DESC monitor;
    monitor.cancel = cancelRequested;
    monitor.cancel_this = const_cast<std::atomic_bool*>(cancel);
    const int rc = m_api->Recognize(&monitor);
    // Recognition can also fail without a cancel: the text is then empty and stopped stays false.
    if (rc != 0 || (cancel && cancel->load())) {
        m_api->Clear();
        if (stopped)
            *stopped = cancel && cancel->load();
        return {};
    }
    // GetUTF8Text() gives an array that the caller must free with delete[].
    std::unique_ptr<char[]> text(m_api->GetUTF8Text());
    m_api->Clear();
    return text ? QString::fromUtf8(text.get()) : QString();
}

QByteArray OcrEngine::recogniseAsTextLayer(const QImage& page, int dpi)
{
    if (!start() || page.isNull())
        return {};
    const QImage grey = page.format() == QImage::Format_Grayscale8 ? page : page.convertToFormat(QImage::Format_Grayscale8);
    // The renderer reads the page's size and resolution from the input picture.
    Pix* pix = pixCreate(grey.width(), grey.height(), 8);
    if (!pix) {
        m_error = QStringLiteral("Za mało pamięci na obraz strony.");
        return {};
    }
    l_uint32* data = pixGetData(pix);
    const int wpl = pixGetWpl(pix);
    // Leptonica packs the bytes into 32-bit words in the machine's byte order, so they are set
    // through its macro and not copied as a row.
    for (int y = 0; y < grey.height(); ++y) {
        const uchar* row = grey.constScanLine(y);
        l_uint32* line = data + static_cast<qsizetype>(y) * wpl;
        for (int x = 0; x < grey.width(); ++x)
            SET_DATA_BYTE(line, x, row[x]);
    }
    pixSetResolution(pix, dpi, dpi);
    // The renderer writes a file: a private folder for it.
    QTemporaryDir folder;
    const QByteArray base = QFile::encodeName(folder.filePath(QStringLiteral("layer")));
    QByteArray pdf;
    {
        tesseract::TessPDFRenderer renderer(base.constData(), m_api->GetDatapath(), true);
        m_api->SetImage(pix);
        m_api->SetSourceResolution(dpi);
        // The chain stops at the first failure; the file is read only when each step worked.
        const bool ok = folder.isValid() && renderer.BeginDocument("") && m_api->Recognize(nullptr) == 0 &&
                        renderer.AddImage(m_api.get()) && renderer.EndDocument() && renderer.happy();
        m_api->Clear();
        if (ok) {
            QFile file(QFile::decodeName(base + ".pdf"));
            if (file.open(QIODevice::ReadOnly))
                pdf = file.readAll();
        }
    }
    pixDestroy(&pix);
    if (pdf.isEmpty())
        m_error = QStringLiteral("Nie można utworzyć warstwy tekstu strony.");
    return pdf;
}
