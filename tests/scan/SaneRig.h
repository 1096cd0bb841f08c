#pragma once
// SANE's own "test" backend through a private configuration folder, so tests never
// read /etc/sane.d or touch a real scanner.
#include "TestFolders.h"
#include "scan/SaneScanner.h"
#include "scan/SaneSession.h"

#include <QDir>
#include <QImage>
#include <QList>
#include <QStringList>

#include <memory>

namespace scanrig {

// Writes dll.conf (backends) and test.conf (two devices, plus extra lines) into a fresh
// folder, points SANE_CONFIG_DIR at it and restarts the session, so the next listing
// or scan sees exactly this configuration. Kept alive until the next call.
inline void configure(const QStringList& testConfLines = {}, const QStringList& backends = {QStringLiteral("test")})
{
    static std::unique_ptr<testsupport::TempFolder> folder;
    folder = std::make_unique<testsupport::TempFolder>();
    testsupport::writeAll(folder->file(QStringLiteral("dll.conf")), backends.join(QLatin1Char('\n')).toUtf8() + "\n");
    QStringList conf{QStringLiteral("number_of_devices 2")};
    conf << testConfLines;
    testsupport::writeAll(folder->file(QStringLiteral("test.conf")), conf.join(QLatin1Char('\n')).toUtf8() + "\n");
    qputenv("SANE_CONFIG_DIR", QFile::encodeName(folder->path()));
    SaneSession::instance().setLibraryName(QStringLiteral("libsane.so.1"));
    SaneSession::instance().restart();
}

// Scans into pictures kept in memory.
struct MemoryScan
{
    SaneScanner::Outcome outcome;
    QList<QImage> pages;
};

// Backends keep option values from one scan to the next within a session, so the
// session restarts first: every scan starts from the device's initial state.
inline MemoryScan scanToMemory(const ScanSettings& settings)
{
    SaneSession::instance().restart();
    MemoryScan result;
    SaneScanner scanner;
    result.outcome = scanner.scan(settings, [&result](int, const QImage& image) {
        result.pages << image;
        return QString();
    });
    return result;
}

inline ScanSettings settings(int dpi, ScanMode mode, QList<QPair<QString, QString>> options = {})
{
    ScanSettings s;
    s.device = QStringLiteral("test:0");
    s.resolution = dpi;
    s.mode = mode;
    s.backendOptions = std::move(options);
    return s;
}

} // namespace scanrig
