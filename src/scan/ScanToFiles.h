#pragma once
#include <QImage>
#include <QString>
#include <QStringList>

#include <functional>

// Keeps scanned pages as JPEG files in a folder: each page is first written
// losslessly (BMP, or PNG for 16-bit samples), then re-encoded into a JPEG by the picture tools with no turn,
// so the rest of the program sees one JPEG a page; the raw file is then removed.
// Every file made is remembered for the scan-file cleanup.
class ScanToFiles
{
public:
    explicit ScanToFiles(const QString& folder) : m_folder(folder) {}

    // A SaneScanner page sink: empty on success, else what went wrong.
    QString keep(int page, const QImage& image);

    // The JPEG pages written so far, in order.
    const QStringList& files() const { return m_files; }
    // Called after each page with its JPEG path (on the scanning thread).
    std::function<void(int page, const QString& jpeg)> onPage;

private:
    QString m_folder;
    QStringList m_files;
};
