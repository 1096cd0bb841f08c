#pragma once
#include "scan/SaneApi.h"
#include "scan/ScanSettings.h"

#include <QList>
#include <QRecursiveMutex>
#include <QString>

// The one SANE session of the process. SANE backends are not reentrant, so every
// call except sane_cancel runs while lock() is held; the session starts on first
// use and ends when the process does.
class SaneSession
{
public:
    static SaneSession& instance();
    ~SaneSession();

    // Loads the library and runs sane_init once; false when the scanning service is
    // missing (no library, or sane_init failed).
    bool start();
    // sane_exit and sane_init again: backends return to their initial option values.
    // libsane reads its configuration only at the first start of a process, and a
    // backend may not survive a start with another one, so this never rereads it.
    // Call only while no device is open.
    bool restart();
    void stop();
    bool started() const { return m_started; }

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
    bool m_started = false;
};
