/*
 * Runs one conversion at a time on a worker thread; the atomics in m_control carry progress out
 * and the cancel request in.
 */
#include "pdf/PdfToJpegJob.h"

#include <QThread>

PdfToJpegJob::PdfToJpegJob(QObject* parent) : QObject(parent) {}

PdfToJpegJob::~PdfToJpegJob()
{
    if (m_thread) {
        m_control.cancel = true;
        m_thread->wait();
        delete m_thread;
    }
}

bool PdfToJpegJob::isRunning() const
{
    return m_thread && m_thread->isRunning();
}

bool PdfToJpegJob::start(const QString& pdfPath, int dpi)
{
    if (isRunning())
        return false;
    // A finished thread object stays until the next start or the destructor, so it is freed before
    // being replaced.
    if (m_thread) {
        m_thread->wait();
        delete m_thread;
    }
    m_control.pages = 0;
    m_control.done = 0;
    m_control.cancel = false;
    m_result = {};
    m_thread = QThread::create([this, pdfPath, dpi] { m_result = pdfrender::renderToJpeg(pdfPath, dpi, 0, 85, &m_control); });
    connect(m_thread, &QThread::finished, this, &PdfToJpegJob::finished);
    m_thread->start();
    return true;
}
