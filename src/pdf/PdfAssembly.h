#pragma once
#include <QByteArray>
#include <QRectF>
#include <QString>

#include <memory>
#include <vector>

// Final step of every PDF we write: the pages drawn by QPdfWriter, pages of other
// PDF files after them, the document information QPdfWriter cannot set, and an
// atomic write (a temporary file renamed over the target) so that a failure never
// leaves a half-written file.
namespace pdfassembly {

// The author written into every PDF the program makes (also the reports' footer).
inline const QString kProgramAuthor = QStringLiteral("Skrytnik [https://skrytnik.varnhold.example/]");

struct DocumentInfo
{
    QString author;
    QString title;
    QString subject;
    QString keywords;
    QString creator;
    bool centerWindow = false;   // viewer preference
};

// A PDF file read into memory and parsed; the bytes stay alive with it.
class LoadedPdf
{
public:
    ~LoadedPdf();
    // Null when the file cannot be read or is not a PDF.
    static std::unique_ptr<LoadedPdf> fromFile(const QString& path);
    static std::unique_ptr<LoadedPdf> fromBytes(const QByteArray& bytes, const QString& description);
    int pageCount() const;
    // QPdfWriter embeds only the glyphs used but names the fonts without the
    // subset tag readers look for ("ABCDEF+Name"); this adds it to every embedded
    // TrueType font. Only for documents we drew ourselves.
    void tagEmbeddedFontsAsSubsets();

    struct Impl;
    std::unique_ptr<Impl> d;

private:
    LoadedPdf();
};

// A one-page PDF drawn over page `page` (from 0) of a document, after its own content,
// scaled into rect (points, from the page's lower left corner).
struct Overlay
{
    int page = 0;
    QByteArray pdf;
    QRectF rect;
};
// Draws each overlay over its page of base; false when an overlay is not a PDF or names
// no page of base (base is then not to be written). base keeps the overlays' documents
// for the write.
bool addOverlays(LoadedPdf& base, const std::vector<Overlay>& overlays, QString* error = nullptr);

// Writes base's pages without the first `dropLeading` pages of the whole sequence,
// then every page of each appended document, with the information set. Returns
// false (and leaves target untouched) when anything fails; *error says why.
bool writeAssembled(const LoadedPdf& base, const std::vector<const LoadedPdf*>& appended,
                    int dropLeading, const DocumentInfo& info, const QString& target,
                    QString* error = nullptr);

} // namespace pdfassembly
