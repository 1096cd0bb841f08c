#pragma once
#include "pdf/PdfPageRenderer.h"

#include <QObject>
#include <QString>

class QThread;

// Converts a PDF file's pages to JPEG files beside it on a worker thread, so the
// window stays alive; the caller polls pagesDone() for its progress and may cancel.
class PdfToJpegJob : public QObject
{
    Q_OBJECT
public:
    explicit PdfToJpegJob(QObject* parent = nullptr);
    ~PdfToJpegJob() override;   // cancels and waits

    bool start(const QString& pdfPath, int dpi = 300);
    void cancel() { m_control.cancel = true; }
    bool isRunning() const;
    bool cancelled() const { return m_control.cancel; }

    int pageCount() const { return m_control.pages; }   // 0 until the file is open
    int pagesDone() const { return m_control.done; }
    // Valid after finished().
    const pdfrender::Result& result() const { return m_result; }

Q_SIGNALS:
    void finished();

private:
    QThread* m_thread = nullptr;
    pdfrender::Control m_control;
    pdfrender::Result m_result;
};
