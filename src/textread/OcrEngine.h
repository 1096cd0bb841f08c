#pragma once
#include <QImage>
#include <QString>

#include <atomic>
#include <memory>

namespace tesseract {
class TessBaseAPI;
}

// Text recognition of pictures with Tesseract. Not shareable between threads: each
// thread that reads keeps its own engine (loading the language models takes a while,
// so an engine is kept for many pages).
class OcrEngine
{
public:
    // Polish first, English for the words that are not.
    static constexpr const char* kLanguages = "pol+eng";

    // languages: Tesseract's language list (kLanguages for the file text reader).
    explicit OcrEngine(const char* languages = kLanguages);
    ~OcrEngine();
    OcrEngine(const OcrEngine&) = delete;
    OcrEngine& operator=(const OcrEngine&) = delete;

    // Loads the models; false with error() when the language data is missing.
    bool start();
    const QString& error() const { return m_error; }

    // The text of page (any format; turned to 8-bit grey). dpi tells Tesseract the
    // size of the letters. cancel, when set during the work, stops it: *stopped is
    // then true and the text is empty.
    QString recognise(const QImage& page, int dpi, const std::atomic_bool* cancel = nullptr, bool* stopped = nullptr);

    // The text of page as a one-page PDF holding only the words, invisible, each over
    // its place on a page of the picture's size at dpi (Tesseract's own PDF renderer
    // without the picture). Empty (with error()) when it cannot be made; a picture
    // without words gives a page without text.
    QByteArray recogniseAsTextLayer(const QImage& page, int dpi);

private:
    std::unique_ptr<tesseract::TessBaseAPI> m_api;
    QString m_error;
    const char* m_languages;
    bool m_started = false;
};
