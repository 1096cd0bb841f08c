#pragma once
#include "scan/SaneApi.h"
#include "scan/ScanSettings.h"

#include <QList>
#include <QRecursiveMutex>
#include <QSet>
#include <QString>

// The one SANE session of the process. SANE backends are not reentrant, so every
// call except sane_cancel runs while lock() is held. The session starts on first
// use and is closed by close(), which the application object runs as it ends (still
// inside main): a backend's own static objects are gone once exit() runs, and
// sane_exit after them aborts the process.
class SaneSession
{
public:
    static SaneSession& instance();
    ~SaneSession() = default;   // never sane_exit here: see close()

    // Loads the library and runs sane_init once; false when the scanning service is
    // missing (no library, or sane_init failed) or the session was closed for good.
    bool start();
    // sane_exit and sane_init again: backends return to their initial option values.
    // libsane reads its configuration only at the first start of a process, and a
    // backend may not survive a start with another one, so this never rereads it.
    // Call only while no device is open.
    bool restart();
    void stop();
    bool started() const { return m_started; }

    // The end of the session, once, in the order SANE asks: devices still open are
    // cancelled and closed, then sane_exit. A thread that hangs inside a backend past
    // a few seconds keeps the session as it is: the process then ends without it.
    // Later starts fail.
    void close();
    bool closed() const { return m_closed; }

    // sane_open and sane_close, keeping account of the open devices for close().
    SANE_Status open(const QString& device, SANE_Handle* handle);
    void closeDevice(SANE_Handle handle);

    // The devices SANE finds; status receives SANE's status of the listing.
    QList<ScanDevice> devices(int* status = nullptr);

    const SaneApi& api() const { return m_api; }
    QRecursiveMutex& lock() { return m_lock; }

    // The library looked up by start(); a different name only for tests.
    void setLibraryName(const QString& name);
    QString libraryName() const { return m_libraryName; }

private:
    SaneSession() = default;

    SaneApi m_api;
    QRecursiveMutex m_lock;
    QString m_libraryName = QStringLiteral("libsane.so.1");
    QSet<SANE_Handle> m_open;
    bool m_started = false;
    bool m_closed = false;
    bool m_closeAtAppEnd = false;
};
