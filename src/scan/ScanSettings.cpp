/*
 * Loads and saves the scan choices in one ini section and gives paper sizes in millimetres. Enums
 * are stored as their numbers, so renumbering one changes the meaning of saved files.
 */
#include "scan/ScanSettings.h"
#include "base/IniFile.h"
#include <QFile>

namespace {
const QString kSection = QStringLiteral("Skaner");

// last is the highest valid number and must grow with the enum. A stored mode of 5 with last = 2
// gives def.
template <typename E>
E readEnum(const IniFile& ini, const QString& key, E def, int last)
{
    const int v = ini.readInt(kSection, key, static_cast<int>(def));
    return v >= 0 && v <= last ? static_cast<E>(v) : def;
}
} // namespace

QPair<double, double> pageSizeMm(PageSize size)
{
    switch (size) {
    case PageSize::A4: return {210.0, 297.0};
    case PageSize::A5: return {148.0, 210.0};
    case PageSize::Letter: return {215.9, 279.4};
    case PageSize::Full: break;
    }
    return {0.0, 0.0};
}

ScanSettings ScanSettings::read(const QString& iniPath)
{
    ScanSettings s;
    IniFile ini(iniPath);
    ini.load();
    s.device = ini.readString(kSection, QStringLiteral("Urzadzenie"));
    const int dpi = ini.readInt(kSection, QStringLiteral("Rozdzielczosc"), s.resolution);
    // A stored 0 or 20000 leaves the default of 300.
    if (dpi > 0 && dpi <= 19200)
        s.resolution = dpi;
    s.mode = readEnum(ini, QStringLiteral("Tryb"), s.mode, 2);
    s.source = readEnum(ini, QStringLiteral("Zrodlo"), s.source, 1);
    s.page = readEnum(ini, QStringLiteral("Format"), s.page, 3);
    return s;
}

bool ScanSettings::write(const QString& iniPath) const
{
    IniFile ini(iniPath);
    // A failed load is accepted only when the file does not exist yet; it is then created by
    // save().
    if (!ini.load() && QFile::exists(iniPath))
        return false;   // never replace a settings file we could not read
    ini.writeString(kSection, QStringLiteral("Urzadzenie"), device);
    ini.writeInt(kSection, QStringLiteral("Rozdzielczosc"), resolution);
    ini.writeInt(kSection, QStringLiteral("Tryb"), static_cast<int>(mode));
    ini.writeInt(kSection, QStringLiteral("Zrodlo"), static_cast<int>(source));
    ini.writeInt(kSection, QStringLiteral("Format"), static_cast<int>(page));
    return ini.save();
}
