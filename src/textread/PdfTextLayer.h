#pragma once
#include "attachments/ImagesToPdf.h"

#include <memory>

class OcrEngine;

// Searchable PDF files: ImagesToPdf lays each picture's recognised text (the text
// reader's engine) invisibly over the picture, each word over its place,
// so the page looks as before and its words can be found and copied. The engine loads
// its models once and serves every page; one thread.
class PdfTextLayer
{
public:
    // Polish alone: a second model costs about half as much time again on every page.
    static constexpr const char* kLanguages = "pol";

    PdfTextLayer();
    ~PdfTextLayer();
    PdfTextLayer(const PdfTextLayer&) = delete;
    PdfTextLayer& operator=(const PdfTextLayer&) = delete;

    // For ImagesToPdf::TextLayer; valid while this object lives.
    ImagesToPdf::TextLayerMaker maker();
    // Sets writer's maker to this one.
    void attachTo(ImagesToPdf& writer) { writer.TextLayer = maker(); }

private:
    std::unique_ptr<OcrEngine> m_engine;
};
