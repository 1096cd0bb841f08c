// Times the attachment panel and editor: filling the list of a document with 200
// files, opening the editor on it, the thumbnail strip (from the cache, and its memory over
// 1,000 documents) and the preview of a 24-megapixel JPEG.
//
//   QT_QPA_PLATFORM=offscreen bench_ui_attachments
#include "attachments/DocFiles.h"
#include "attachments/FilePreview.h"
#include "config/ProgramState.h"
#include "db/ArchiveDatabase.h"
#include "db/DocumentStore.h"
#include "ui/dialogs/FilePreviewPane.h"
#include "ui/dialogs/TFormZalacznikEdycja.h"
#include "ui/main/AttachmentPanel.h"
#include "ui/main/CommandGate.h"
#include "ui/main/ThumbnailStrip.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QImage>
#include <QMenu>
#include <QPainter>
#include <QTableView>
#include <QFileInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>

namespace {

// Calls run the given number of times and returns the shortest wall time in milliseconds. Taking
// the minimum drops runs slowed by cold caches or other processes. Everything inside the callable
// is timed, so setup that should not count has to stay outside it.
template <typename F>
double bestOf(int runs, F&& run)
{
    double best = 1e18;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        run();
        // Nanoseconds divided by 1e6 give milliseconds: 2,500,000 ns becomes 2.5.
        best = std::min(best, t.nsecsElapsed() / 1e6);
    }
    return best;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QTemporaryDir dir;
    ProgramState& state = ProgramState::instance();
    // The folders are pointed into the temporary directory before any panel or attachment uses
    // them. dir removes its contents when it is destroyed, and it is declared before the document
    // and the widgets, so it outlives them.
    state.attachmentFolder = dir.filePath(QStringLiteral("ZV_Files/"));
    state.previewFolder = dir.filePath(QStringLiteral("Podglad/"));
    state.tempFolder = dir.filePath(QStringLiteral("Temp/"));
    QDir().mkpath(state.attachmentFolder);

    // 20 attachments of 10 small JPEG files each.
    const QString page = dir.filePath(QStringLiteral("page.jpg"));
    QImage small(800, 600, QImage::Format_RGB32);
    small.fill(Qt::darkCyan);
    small.save(page, "JPG", 85);
    DA_Item doc;
    // With a = 7 the code is "Załącznik 07" and the number 993: codes rise while numbers fall. 20
    // attachments of 10 files give the 200 files that the printed line names.
    for (int a = 0; a < 20; ++a) {
        P_DocFile attachment;
        attachment.Code = QStringLiteral("Załącznik %1").arg(a, 2, 10, QChar('0'));
        attachment.Number = QString::number(1000 - a);
        for (int k = 0; k < 10; ++k)
            attachment.AddFile(QStringLiteral("strona %1").arg(k + 1), page, true, state.attachmentFolder);
        doc.attachments().append(attachment);
    }

    // dm is never connected here. The panel gets its document from memory, through
    // setDocumentSource and fill, so no query time enters the figures.
    TBazaDM dm;
    DA_Baza baza(dm, state);
    CommandGate gate;
    QMenu columns, popup;
    AttachmentPanel panel(baza, state, gate, &columns, &popup);
    panel.resize(900, 300);
    panel.show();
    // The lambda hands out the address of the local doc, which is declared before the panel and
    // therefore destroyed after it.
    panel.setDocumentSource([&] { return &doc; });
    // Events left over from show() are handled now, so that the first timed fill does not pay for
    // them.
    QApplication::processEvents();
    // processEvents belongs to the measured work: without it, layout and painting that the panel
    // leaves to the event loop would not be counted.
    const double fill = bestOf(20, [&] {
        panel.fill(&doc);
        QApplication::processEvents();
    });
    std::printf("fill the attachment list, 200 files: %.1f ms (%d rows)\n", fill, panel.view()->model()->rowCount());

    {
        // The thumbnail strip: a 20-file attachment seen the first time (pictures made on
        // the worker), again in a new run (from the disk cache) and again (from memory).
        QList<ThumbnailStrip::Entry> twenty;
        for (int k = 0; k < 20; ++k) {
            // The red part runs from 200 to 219, so the twenty pictures differ in content as well
            // as in name.
            QImage picture(1240, 1754, QImage::Format_RGB32);
            picture.fill(QColor(200 + k, 220, 240));
            const QString path = dir.filePath(QStringLiteral("skan%1.jpg").arg(k));
            picture.save(path, "JPG", 85);
            twenty << ThumbnailStrip::Entry{path, QStringLiteral("(%1/20) skan.jpg").arg(k + 1), 0, k};
        }
        const QString cache = dir.filePath(QStringLiteral("miniatury"));
        // Keeps the event loop running until the strip reports nothing pending. The extra pass
        // afterwards takes in events queued by the last picture, so their handling is timed too.
        const auto showAll = [](ThumbnailStrip& strip, const QList<ThumbnailStrip::Entry>& files) {
            strip.showFiles(files);
            while (strip.pending() > 0)
                QApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
            QApplication::processEvents();
        };
        ThumbnailStrip first;
        first.resize(300, 400);
        first.show();
        // The first strip finds this folder empty and fills it. The second strip below is a new
        // object given the same folder, which is how it stands for a new run of the program.
        first.setCacheFolder(cache);
        QElapsedTimer t;
        t.start();
        showAll(first, twenty);
        const double made = t.nsecsElapsed() / 1e6;
        ThumbnailStrip again;
        again.resize(300, 400);
        again.show();
        again.setCacheFolder(cache);
        // This strip's show events are handled before the clock restarts and stay out of the disk
        // cache time.
        QApplication::processEvents();
        t.restart();
        showAll(again, twenty);
        const double fromDisk = t.nsecsElapsed() / 1e6;
        // The strip is emptied before each repeat so that showing the twenty files is a real
        // change again. The emptying is part of the measured time.
        const double fromMemory = bestOf(5, [&] {
            again.showFiles({});
            showAll(again, twenty);
        });
        std::printf("thumbnail strip of 20 scans: first look %.0f ms (made in the background), "
                    "a new run from the disk cache %.1f ms, again from memory %.1f ms\n",
                    made, fromDisk, fromMemory);

        // Memory while 1,000 documents of two pictures each pass through the strip.
        const auto rssKiB = [] {
            // Reads the resident size from the line that looks like "VmRSS:   123456 kB": mid(6)
            // cuts the label, trimming and splitting leave 123456. Without such a line, as on
            // systems other than Linux, the result is 0.
            QFile status(QStringLiteral("/proc/self/status"));
            status.open(QIODevice::ReadOnly);
            for (const QByteArray& line : status.readAll().split('\n'))
                if (line.startsWith("VmRSS:"))
                    return line.mid(6).trimmed().split(' ').first().toLongLong();
            return 0LL;
        };
        QImage photo(800, 600, QImage::Format_RGB32);
        QList<QList<ThumbnailStrip::Entry>> documents;
        for (int d = 0; d < 1000; ++d) {
            QList<ThumbnailStrip::Entry> files;
            for (int k = 0; k < 2; ++k) {
                // Document 300 gets red 44 (300 % 256) and its two pictures green 0 and 100.
                // Colours repeat after 256 documents, but the paths, such as d300_1.jpg, stay
                // distinct.
                photo.fill(QColor(d % 256, k * 100, 128));
                const QString path = dir.filePath(QStringLiteral("d%1_%2.jpg").arg(d).arg(k));
                photo.save(path, "JPG", 80);
                files << ThumbnailStrip::Entry{path, QStringLiteral("(%1/2) zdjęcie.jpg").arg(k + 1), 0, k};
            }
            documents << files;
        }
        ThumbnailStrip scrolled;
        scrolled.resize(300, 400);
        scrolled.show();
        scrolled.setCacheFolder(dir.filePath(QStringLiteral("miniatury2")));
        // Fifty documents pass through before the first memory reading, so one-time allocations
        // are not taken for growth. The timed loop starts again at document 0 and shows these
        // fifty a second time.
        for (int d = 0; d < 50; ++d)
            showAll(scrolled, documents.at(d));
        const long long before = rssKiB();
        t.restart();
        for (const auto& files : std::as_const(documents))
            showAll(scrolled, files);
        std::printf("1,000 documents of 2 pictures through the strip: %.1f s, resident memory %lld KiB -> %lld KiB\n",
                    t.nsecsElapsed() / 1e9, before, rssKiB());
    }

    TFormZalacznikEdycja editor;
    P_DocFile big;
    // The files of the 20 attachments are gathered into a single one, because the editor opens one
    // attachment at a time.
    for (const P_DocFile& a : std::as_const(doc.attachments()))
        big.Files += a.Files;
    // grab() renders the window into a pixmap, which forces a full paint inside the timing. Hiding
    // the editor lets the next run show it anew.
    const double open = bestOf(10, [&] {
        editor.OpenAttachment(&big, false);
        editor.show();
        QApplication::processEvents();
        editor.grab();
        editor.hide();
    });
    std::printf("open the editor on 200 files (first picture previewed): %.1f ms\n", open);

    // A 24-megapixel photograph with detail, so the JPEG is of a realistic size.
    const QString photo = dir.filePath(QStringLiteral("photo.jpg"));
    {
        QImage image(6000, 4000, QImage::Format_RGB32);
        QPainter p(&image);
        QLinearGradient g(0, 0, 6000, 4000);
        g.setColorAt(0, Qt::darkBlue);
        g.setColorAt(1, Qt::yellow);
        p.fillRect(image.rect(), g);
        p.setPen(Qt::white);
        // Every line passes through the centre (3000, 2000), since its ends lie at heights i and
        // 4000 - i. Steps of 7 give 572 lines, fine detail that JPEG cannot compress as well as a
        // plain gradient.
        for (int i = 0; i < 4000; i += 7)
            p.drawLine(0, i, 6000, 4000 - i);
        // Painting has to end before the image is saved.
        p.end();
        image.save(photo, "JPG", 90);
    }
    std::printf("24-megapixel JPEG: %.1f MB\n", QFileInfo(photo).size() / 1e6);
    // The baseline: the whole JPEG is read and decoded at 6000 x 4000 in each run. The next
    // measurement asks render for 330, the height of the panes below.
    const double full = bestOf(3, [&] { QImage(photo).isNull(); });
    const double scaled = bestOf(5, [&] { filepreview::render(photo, 1, 330).image.isNull(); });
    FilePreviewPane preview;
    preview.resize(340, 330);
    preview.show();
    // The signal is connected before setPath so that a quick answer is not missed. The loop is
    // entered only while there is neither a picture nor a failure; otherwise it could wait for a
    // signal that has already been sent.
    const auto shownOnce = [&](FilePreviewPane& pane) {
        QEventLoop loop;
        QObject::connect(&pane, &FilePreviewPane::pageReady, &loop, &QEventLoop::quit);
        pane.setPath(photo);
        if (pane.image().isNull() && pane.failure().isEmpty())
            loop.exec();
        pane.grab();
    };
    // A new pane for each run means that no picture held by an earlier pane is reused. Its
    // construction is timed as well.
    const double shown = bestOf(5, [&] {
        FilePreviewPane fresh;
        fresh.resize(340, 330);
        shownOnce(fresh);
    });
    // Loads the picture once outside the timing, so the grabs that follow measure repainting
    // alone.
    shownOnce(preview);
    const double cached = bestOf(5, [&] { preview.grab(); });
    std::printf("preview of it: full decode %.1f ms, decode at shown size %.1f ms, first paint %.1f ms, "
                "repaint from cache %.2f ms\n",
                full, scaled, shown, cached);
    return 0;
}
