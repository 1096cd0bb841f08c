#pragma once
#include <QList>
#include <QPair>
#include <QString>

// One scanner as SANE lists it.
struct ScanDevice
{
    QString name;      // what sane_open takes, e.g. "test:0"
    QString vendor;
    QString model;
    QString type;
};

enum class ScanMode { Color = 0, Gray = 1, Lineart = 2 };
enum class ScanSource { Flatbed = 0, Feeder = 1 };
enum class PageSize { A4 = 0, A5 = 1, Letter = 2, Full = 3 };

// Width and height in millimetres; Full gives 0 x 0 (the device's whole area).
QPair<double, double> pageSizeMm(PageSize size);

// What the user chose for a scan; the last choice is kept in sk.ini, section "Skaner".
struct ScanSettings
{
    QString device;                 // empty: the first device found
    int resolution = 300;           // dots per inch
    ScanMode mode = ScanMode::Color;
    ScanSource source = ScanSource::Flatbed;
    PageSize page = PageSize::A4;
    // Further backend options by name, set after the ones above (not remembered).
    QList<QPair<QString, QString>> backendOptions;

    // A missing file or key, or a value out of range, gives the default.
    static ScanSettings read(const QString& iniPath);
    // Updates the "Skaner" section and keeps every other key; false when not written.
    bool write(const QString& iniPath) const;
};

// What an opened device offers; an empty list means the device has no such option
// (and the window hides it).
struct DeviceCapabilities
{
    QList<int> resolutions;
    QList<ScanMode> modes;
    QList<ScanSource> sources;
    bool hasGeometry = false;
    double maxWidthMm = 0;
    double maxHeightMm = 0;
};
