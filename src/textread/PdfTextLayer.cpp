/*
 * Hands ImagesToPdf a callback that has one engine make each picture's text layer and passes on
 * the engine's error when none comes back.
 */
#include "textread/PdfTextLayer.h"
#include "textread/OcrEngine.h"

PdfTextLayer::PdfTextLayer() : m_engine(std::make_unique<OcrEngine>(kLanguages)) {}

PdfTextLayer::~PdfTextLayer() = default;

ImagesToPdf::TextLayerMaker PdfTextLayer::maker()
{
    return [this](const QImage& picture, int dpi, QByteArray* layer, QString* why) {
        *layer = m_engine->recogniseAsTextLayer(picture, dpi);
        if (layer->isEmpty())
            *why = m_engine->error();
        return !layer->isEmpty();
    };
}
