/*
 * Lets a PdfToJpegJob write the pages of a chosen PDF file while the GUI thread waits in a nested
 * event loop. A timer links the two: every 100 ms it passes the user's cancel to the job and the
 * job's page counts to the progress dialog. The result is read after the loop has ended and
 * decides which message appears and whether the folder opens.
 */
#include "ui/main/PdfToJpegCommand.h"

#include "base/UserDialogs.h"
#include "lang/LangAdmin.h"
#include "lang/MessageText.h"
#include "pdf/PdfToJpegJob.h"
#include "ui/main/CommandGate.h"
#include "ui/dialogs/DesktopOpener.h"

#include <QAction>
#include <QEventLoop>
#include <QFileInfo>
#include <QProgressDialog>
#include <QTimer>
#include <QUrl>

PdfToJpegCommand::PdfToJpegCommand(QWidget* window, QAction* action, CommandGate& gate)
    : QObject(window), m_window(window)
{
    if (!action)
        return;
    gate.provide(action);
    connect(action, &QAction::triggered, this, &PdfToJpegCommand::run);
}

void PdfToJpegCommand::run()
{
    const QString pdf = UserDialogs::current().openFile(QStringLiteral("Konwertuj plik PDF do formatu JPEG"),
                                                        QStringLiteral("Pliki PDF|*.pdf"));
    if (!pdf.isEmpty())
        convert(pdf);
}

void PdfToJpegCommand::convert(const QString& pdfPath)
{
    PdfToJpegJob job;
    QProgressDialog progress(kom(QStringLiteral("Zapisywanie stron w formacie JPEG...")), kom(QStringLiteral("Przerwij")),
                             0, 0, m_window);
    progress.setObjectName(QStringLiteral("ProgressKonwersjaPDF"));
    progress.setWindowTitle(QStringLiteral("Skrytnik"));
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(400);   // a page or two needs no dialog
    // Reaching the maximum must neither reset nor hide the dialog: it stays until the job itself
    // reports its end.
    progress.setAutoReset(false);
    progress.setAutoClose(false);

    QEventLoop loop;
    QTimer poll;
    poll.setInterval(100);
    connect(&poll, &QTimer::timeout, &progress, [&] {
        if (progress.wasCanceled())
            job.cancel();
        // The range starts as 0 to 0, which Qt shows as a busy bar; once the job knows its page
        // count, say 12, it becomes 0 to 12.
        if (job.pageCount() > 0 && progress.maximum() != job.pageCount())
            progress.setMaximum(job.pageCount());
        progress.setValue(job.pagesDone());
    });
    // Connected before start(), so the end of a very short job is not missed.
    connect(&job, &PdfToJpegJob::finished, &loop, &QEventLoop::quit);
    poll.start();
    job.start(pdfPath);
    loop.exec();
    poll.stop();
    progress.close();

    const pdfrender::Result& result = job.result();
    if (!result.opened) {
        UserDialogs::current().showMessage(kom(QStringLiteral("Nie można otworzyć pliku PDF")) + QStringLiteral(":\n\n") +
                                           pdfPath);
        return;
    }
    // A cancel comes first: failed pages are then not listed, just the number of written ones.
    if (job.cancelled())
        UserDialogs::current().showMessage(kom(QStringLiteral("Zapisywanie stron przerwano. Zapisane strony: ")) +
                                           QString::number(result.written.size()));
    else if (!result.failed.isEmpty())
        UserDialogs::current().showMessage(kom(QStringLiteral("Nie udało się zapisać stron:")) + QStringLiteral("\n\n") +
                                           result.failed.join(QChar('\n')));
    // Pages written before a cancel or beside failed ones are still worth showing.
    if (!result.written.isEmpty())
        DesktopOpen::folder(QFileInfo(pdfPath).absolutePath());
}
