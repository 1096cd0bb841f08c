#pragma once
#include "scan/SaneApi.h"
#include "scan/ScanSettings.h"

#include <QString>

// The options of one open SANE device that a scan needs: what the device offers
// and setting the user's choice. Options are found by their standard names, so
// any SANE scanner works; options a device lacks are skipped.
class DeviceOptions
{
public:
    DeviceOptions(const SaneApi& api, SANE_Handle handle) : m_api(api), m_handle(handle) {}

    DeviceCapabilities capabilities() const;

    // Sets resolution, mode, source, scan area and then the backend options. Returns
    // SANE_STATUS_GOOD, or the status of the first setting the device refused, with
    // the option named in detail.
    SANE_Status apply(const ScanSettings& settings, QString* detail);

private:
    int find(const char* name) const;
    const SANE_Option_Descriptor* settable(const char* name, int* index) const;
    bool number(const char* name, double* value) const;
    SANE_Status setNumber(const char* name, double value);
    SANE_Status setString(const char* name, const QString& value);
    SANE_Status setText(const QString& name, const QString& value);
    QStringList strings(const char* name) const;
    QString modeName(ScanMode mode, bool* viaDepth) const;
    QString sourceName(ScanSource source) const;
    SANE_Status applyArea(const ScanSettings& settings);

    const SaneApi& m_api;
    SANE_Handle m_handle;
};
