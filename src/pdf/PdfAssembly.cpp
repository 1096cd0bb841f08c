/*
 * Loads PDFs into memory with libqpdf, lays text layers over their pages and writes several of
 * them out as one file. A loaded document keeps its bytes and its parser together, since the
 * parser goes on reading those bytes until the final write. Font tagging and overlays change a
 * loaded document in place, so they belong before the write. The write copies pages into a fresh
 * document, builds the result in memory and only then hands it to the atomic file writer.
 * libqpdf's exceptions are caught in each step and become a null pointer, false with a message or,
 * for font tags, nothing.
 */
#include "pdf/PdfAssembly.h"
#include "base/AtomicFile.h"

#include <QFile>

#include <qpdf/Buffer.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include <exception>

namespace pdfassembly {

struct LoadedPdf::Impl
{
    // Declared before qpdf, so it is destroyed after it.
    QByteArray bytes;   // QPDF reads from this buffer for its whole life
    QPDF qpdf;
    int pages = 0;
    // Documents whose pages were laid over ours: their streams are read when written.
    std::vector<std::unique_ptr<LoadedPdf>> overlays;
};

LoadedPdf::LoadedPdf() : d(std::make_unique<Impl>()) {}
LoadedPdf::~LoadedPdf() = default;

int LoadedPdf::pageCount() const { return d->pages; }

// Null for empty input, for anything libqpdf throws on and for a document without pages, so a
// returned object has at least one page.
std::unique_ptr<LoadedPdf> LoadedPdf::fromBytes(const QByteArray& bytes, const QString& description)
{
    if (bytes.isEmpty())
        return nullptr;
    std::unique_ptr<LoadedPdf> pdf(new LoadedPdf);
    // Stored before parsing because processMemoryFile keeps the pointer it is given and makes no
    // copy; it must point into this member.
    pdf->d->bytes = bytes;
    try {
        QPDF& q = pdf->d->qpdf;
        q.setSuppressWarnings(true);
        q.processMemoryFile(description.toStdString().c_str(), pdf->d->bytes.constData(),
                            static_cast<size_t>(pdf->d->bytes.size()), "");
        // Walking the page tree inside the try turns a broken tree into a null result here; the
        // count is kept for pageCount().
        pdf->d->pages = static_cast<int>(QPDFPageDocumentHelper(q).getAllPages().size());
    } catch (const std::exception&) {
        return nullptr;
    }
    if (pdf->d->pages <= 0)
        return nullptr;
    return pdf;
}

// An unopenable file and an unreadable PDF both give null. The path serves as the description
// libqpdf puts in its messages.
std::unique_ptr<LoadedPdf> LoadedPdf::fromFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return nullptr;
    return fromBytes(file.readAll(), path);
}

namespace {

// The name still has its leading slash, so the six capitals are at 1 to 6 and the plus at 7:
// "/SKAAAB+Tahoma" passes, "/Tahoma" is too short.
bool hasSubsetTag(const std::string& name)
{
    if (name.size() < 8 || name[7] != '+')   // "/ABCDEF+..."
        return false;
    for (size_t i = 1; i < 7; ++i)
        if (name[i] < 'A' || name[i] > 'Z')
            return false;
    return true;
}

// The handle is passed by value but refers to the same dictionary, so the document changes. An
// already tagged name is kept, which makes a second pass harmless.
void tagName(QPDFObjectHandle dict, const char* key, const std::string& tag)
{
    QPDFObjectHandle name = dict.getKey(key);
    if (name.isName() && !hasSubsetTag(name.getName()))
        dict.replaceKey(key, QPDFObjectHandle::newName("/" + tag + "+" + name.getName().substr(1)));
}

} // namespace

void LoadedPdf::tagEmbeddedFontsAsSubsets()
{
    try {
        int count = 0;
        for (QPDFObjectHandle& object : d->qpdf.getAllObjects()) {
            if (!object.isDictionary() || !object.getKey("/Type").isNameAndEquals("/Font"))
                continue;
            QPDFObjectHandle font = object;
            // A composite font keeps its descriptor in its descendant font, so the search goes on
            // there while object stays the outer font.
            if (object.getKey("/Subtype").isNameAndEquals("/Type0")) {
                QPDFObjectHandle descendants = object.getKey("/DescendantFonts");
                if (!descendants.isArray() || descendants.getArrayNItems() < 1)
                    continue;
                font = descendants.getArrayItem(0);
            }
            QPDFObjectHandle descriptor = font.getKey("/FontDescriptor");
            // Only fonts with an embedded TrueType program are tagged; others are skipped and use
            // up no number.
            if (!descriptor.isDictionary() || !descriptor.getKey("/FontFile2").isStream())
                continue;
            // The counter is written in base 26 into the last four letters, rightmost first: 0
            // gives SKAAAA, 1 gives SKAAAB, 27 gives SKAABB.
            std::string tag = "SKAAAA";
            for (int n = count++, i = 5; n > 0 && i >= 2; n /= 26, --i)
                tag[static_cast<size_t>(i)] = static_cast<char>('A' + n % 26);
            tagName(object, "/BaseFont", tag);
            // For a simple font both handles are the same object, already renamed above.
            if (font.getObjGen() != object.getObjGen())
                tagName(font, "/BaseFont", tag);
            tagName(descriptor, "/FontName", tag);
        }
    } catch (const std::exception&) {
        // Names are cosmetic; the document stays as drawn.
    }
}

namespace {

// An empty value leaves its key out. newUnicodeString expects UTF-8, which toStdString delivers.
void setText(QPDFObjectHandle& dict, const char* key, const QString& value)
{
    if (!value.isEmpty())
        dict.replaceKey(key, QPDFObjectHandle::newUnicodeString(value.toStdString()));
}

} // namespace

// Overlay pages count from 0, while the error texts count from 1. Only the first page of each
// overlay PDF is used.
bool addOverlays(LoadedPdf& base, const std::vector<Overlay>& overlays, QString* error)
{
    std::vector<std::unique_ptr<LoadedPdf>> kept;
    try {
        QPDF& q = base.d->qpdf;
        std::vector<QPDFPageObjectHelper> pages = QPDFPageDocumentHelper(q).getAllPages();
        for (const Overlay& overlay : overlays) {
            if (overlay.page < 0 || overlay.page >= static_cast<int>(pages.size())) {
                if (error)
                    *error = QStringLiteral("no page %1 to lay text over").arg(overlay.page + 1);
                return false;
            }
            std::unique_ptr<LoadedPdf> layer = LoadedPdf::fromBytes(overlay.pdf, QStringLiteral("overlay"));
            if (!layer) {
                if (error)
                    *error = QStringLiteral("the text layer of page %1 is not a PDF").arg(overlay.page + 1);
                return false;
            }
            QPDFPageObjectHelper layerPage = QPDFPageDocumentHelper(layer->d->qpdf).getAllPages().at(0);
            // An object of another QPDF cannot be inserted directly. The copy still takes its
            // stream data from the layer, which is why the layer is kept.
            QPDFObjectHandle form = q.copyForeignObject(layerPage.getFormXObjectForPage());
            QPDFPageObjectHelper& page = pages.at(static_cast<size_t>(overlay.page));
            // The true asks for a private copy of shared or inherited resources, so the new entry
            // does not show up on other pages.
            QPDFObjectHandle resources = page.getAttribute("/Resources", true);
            if (!resources.isDictionary()) {
                resources = QPDFObjectHandle::newDictionary();
                page.getObjectHandle().replaceKey("/Resources", resources);
            }
            QPDFObjectHandle xobjects = resources.getKey("/XObject");
            if (!xobjects.isDictionary()) {
                xobjects = QPDFObjectHandle::newDictionary();
                resources.replaceKey("/XObject", xobjects);
            }
            int suffix = 0;
            // A second overlay on the same page finds the first one's name taken and gets the next
            // number.
            const std::string name = resources.getUniqueResourceName("/SkText", suffix);
            xobjects.replaceKey(name, form);
            // top() goes in as the lower y and bottom() as the upper, so the rectangle is in PDF
            // space with y growing upwards: x 50, y 100, 200 x 30 becomes 50, 100, 250, 130. The
            // form is shrunk or enlarged to fit.
            const QRectF& r = overlay.rect;
            const std::string place = page.placeFormXObject(
                form, name, QPDFObjectHandle::Rectangle(r.left(), r.top(), r.right(), r.bottom()), false, true, true);
            // The page's own drawing keeps its graphics state to itself.
            page.addPageContents(QPDFObjectHandle::newStream(&q, "q\n"), true);
            // Q undoes any scaling or shift the page left behind, so the placement matrix starts
            // from the page's default space; coming last, the layer is painted on top.
            page.addPageContents(QPDFObjectHandle::newStream(&q, "\nQ\n" + place), false);
            kept.push_back(std::move(layer));
        }
    } catch (const std::exception& e) {
        if (error)
            *error = QString::fromStdString(e.what());
        return false;
    }
    for (auto& layer : kept)
        base.d->overlays.push_back(std::move(layer));
    return true;
}

// dropLeading counts through all sources in order: with a two-page base and a value of 3, the base
// vanishes and the first appended page goes too. The sources must stay alive until the write,
// which reads their streams.
bool writeAssembled(const LoadedPdf& base, const std::vector<const LoadedPdf*>& appended,
                    int dropLeading, const DocumentInfo& info, const QString& target, QString* error)
{
    std::shared_ptr<Buffer> bytes;
    try {
        // A fresh document that takes the pages of every source: none of the
        // sources is changed, so a failed write can simply be repeated.
        QPDF out;
        out.setSuppressWarnings(true);
        out.emptyPDF();
        QPDFPageDocumentHelper outPages(out);
        std::string minVersion = "1.4";
        int toDrop = dropLeading;
        std::vector<const LoadedPdf*> sources{&base};
        sources.insert(sources.end(), appended.begin(), appended.end());
        for (const LoadedPdf* source : sources) {
            QPDF& in = source->d->qpdf;
            // The output declares the highest version among the sources, and at least 1.4.
            if (in.getPDFVersion() > minVersion)
                minVersion = in.getPDFVersion();
            for (QPDFPageObjectHelper& page : QPDFPageDocumentHelper(in).getAllPages()) {
                if (toDrop > 0) {
                    --toDrop;
                    continue;
                }
                outPages.addPage(page, false);
            }
        }

        QPDFObjectHandle dict = QPDFObjectHandle::newDictionary();
        setText(dict, "/Author", info.author);
        setText(dict, "/Title", info.title);
        setText(dict, "/Subject", info.subject);
        setText(dict, "/Keywords", info.keywords);
        setText(dict, "/Creator", info.creator);
        out.getTrailer().replaceKey("/Info", out.makeIndirectObject(dict));
        if (info.centerWindow) {
            QPDFObjectHandle prefs = QPDFObjectHandle::newDictionary();
            prefs.replaceKey("/CenterWindow", QPDFObjectHandle::newBool(true));
            out.getRoot().replaceKey("/ViewerPreferences", prefs);
        }

        QPDFWriter writer(out);
        // Written to memory, so a failure during assembly leaves the target untouched.
        writer.setOutputMemory();
        writer.setMinimumPDFVersion(minVersion);
        writer.write();
        bytes = writer.getBufferSharedPointer();
    } catch (const std::exception& e) {
        if (error)
            *error = QString::fromStdString(e.what());
        return false;
    }

    // fromRawData does not copy; bytes is declared outside the try so that the buffer outlives the
    // file write.
    const QByteArray data = QByteArray::fromRawData(reinterpret_cast<const char*>(bytes->getBuffer()),
                                                    static_cast<qsizetype>(bytes->getSize()));
    return writeFileAtomically(target, data, error);
}

} // namespace pdfassembly
