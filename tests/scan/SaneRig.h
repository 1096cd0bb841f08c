#pragma once
// SANE's own "test" backend through a private configuration folder, so tests never
// read /etc/sane.d or touch a real scanner.
#include "TestFolders.h"
#include <gtest/gtest.h>
#include "scan/SaneScanner.h"
#include "scan/SaneSession.h"

#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QImage>
#include <QList>
#include <QStringList>

#include <cstdio>
#include <unistd.h>
#include <cstdlib>
#include <memory>

namespace scanrig {

// libsane reads its configuration once per process (and a later sane_init with a
// changed one may even crash the test backend), so every test of a process shares
// one: the test backend with its two devices. Variations go through backend options.
inline QString configFolder()
{
    // A child run of this binary may be pointed at another configuration.
    if (const QString other = qEnvironmentVariable("SKRYTNIK_TEST_SANE_CONFIG"); !other.isEmpty())
        return other;
    static testsupport::TempFolder folder;
    static const bool written = [] {
        testsupport::writeAll(folder.file(QStringLiteral("dll.conf")), "test\n");
        testsupport::writeAll(folder.file(QStringLiteral("test.conf")), "number_of_devices 2\n");
        return true;
    }();
    Q_UNUSED(written);
    return folder.path();
}

// Points SANE at the private configuration and brings the session back to the
// devices' initial option values.
inline void configure()
{
    qputenv("SANE_CONFIG_DIR", QFile::encodeName(configFolder()));
    SaneSession::instance().setLibraryName(QStringLiteral("libsane.so.1"));
    SaneSession::instance().restart();
}

// A configuration folder for a child process (skrytnik-cli) with the given dll.conf
// and test.conf lines; the folder lives as long as the returned object.
inline std::unique_ptr<testsupport::TempFolder> childConfig(const QStringList& backends, const QStringList& testConf = {})
{
    auto folder = std::make_unique<testsupport::TempFolder>();
    testsupport::writeAll(folder->file(QStringLiteral("dll.conf")), backends.join(QLatin1Char('\n')).toUtf8() + "\n");
    QStringList conf{QStringLiteral("number_of_devices 2")};
    conf << testConf;
    testsupport::writeAll(folder->file(QStringLiteral("test.conf")), conf.join(QLatin1Char('\n')).toUtf8() + "\n");
    return folder;
}

// A copy of the system's own SANE configuration (/etc/sane.d as the distribution
// installs it, every backend listed) with the test backend added; null when the
// system has none.
inline std::unique_ptr<testsupport::TempFolder> stockConfigWithTest()
{
    const QDir stock(QStringLiteral("/etc/sane.d"));
    if (!QFileInfo(stock.filePath(QStringLiteral("dll.conf"))).isFile())
        return nullptr;
    auto folder = std::make_unique<testsupport::TempFolder>();
    QDir(folder->path()).mkpath(QStringLiteral("dll.d"));
    for (const QString& name : stock.entryList(QDir::Files))
        QFile::copy(stock.filePath(name), folder->file(name));
    const QDir extra(stock.filePath(QStringLiteral("dll.d")));
    for (const QString& name : extra.entryList(QDir::Files))
        QFile::copy(extra.filePath(name), folder->file(QStringLiteral("dll.d/") + name));
    QFile dll(folder->file(QStringLiteral("dll.conf")));
    dll.setPermissions(dll.permissions() | QFile::WriteOwner);
    if (!dll.open(QIODevice::Append))
        return nullptr;
    dll.write("\ntest\n");
    return folder;
}

// While alive, child processes read the given configuration folder.
class ChildSaneConfig
{
public:
    explicit ChildSaneConfig(const QString& folder) { qputenv("SANE_CONFIG_DIR", QFile::encodeName(folder)); }
    ~ChildSaneConfig() { qputenv("SANE_CONFIG_DIR", QFile::encodeName(configFolder())); }
};

// Scans into pictures kept in memory.
struct MemoryScan
{
    SaneScanner::Outcome outcome;
    QList<QImage> pages;
};

// Backends keep option values from one scan to the next within a session, so the
// session restarts first: every scan starts from the device's initial state.
inline MemoryScan scanToMemory(const ScanSettings& settings, bool fresh = true)
{
    if (fresh)
        configure();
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

// Runs checks in a fresh child process (the test binary run again for this test
// alone), ended after two minutes at the latest. SANE's test backend stops its
// reader thread with an asynchronous pthread_cancel when a scan ends early; caught
// inside malloc, the thread locks itself up and the process hangs. The scans these
// tests stop give the reader long sleeps, so that is unlikely, and should it happen
// it fails this test alone.
#define SCAN_IN_CHILD(checks)                                                                    \
    do {                                                                                         \
        GTEST_FLAG_SET(death_test_style, "threadsafe");                                          \
        EXPECT_EXIT(                                                                             \
            {                                                                                    \
                alarm(120);                                                                      \
                checks;                                                                          \
                fflush(stdout);                                                                  \
                fflush(stderr);                                                                  \
                std::_Exit(::testing::Test::HasFailure() ? 1 : 0);                               \
            },                                                                                   \
            ::testing::ExitedWithCode(0), "");                                                   \
    } while (0)
