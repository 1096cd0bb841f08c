/*
 * Reads and changes one section of the settings file, with a fresh IniFile for each call, so
 * nothing is cached between calls. In load() the address has to be settled before the program URL,
 * which is built from it when the file names none. Writing the day loads the whole file first, so
 * that saving puts the other entries back.
 */
#include "update/UpdateSettings.h"
#include "base/IniFile.h"
#include "update/UpdateRules.h"

#include <QFile>

namespace {
const QString kSection = QStringLiteral("Aktualizacja");
}

bool UpdateSettings::load(const QString& settingsFile)
{
    IniFile ini(settingsFile);
    const bool present = QFile::exists(settingsFile);
    if (!ini.load() && present)
        return false;
    nextCheckDay = ini.readInt(kSection, QStringLiteral("Sprawdz"), 0);
    // Normalising also adds a missing closing slash, which the URL builders rely on when they
    // append their page names.
    address = UpdateRules::normalisedAddress(
        ini.readString(kSection, QStringLiteral("Adres"), UpdateRules::defaultAddress()));
    if (address.isEmpty())   // not an http(s) address: the maker's
        address = UpdateRules::defaultAddress();
    programUrl = ini.readString(kSection, QStringLiteral("AdresProgramu")).trimmed();
    if (programUrl.isEmpty() && !address.isEmpty())
        programUrl = UpdateRules::defaultProgramUrl(address);
    return true;
}

bool UpdateSettings::writeNextCheckDay(const QString& settingsFile, int day)
{
    IniFile ini(settingsFile);
    if (!ini.load() && QFile::exists(settingsFile))
        return false;   // never replace a file we could not read
    ini.writeInt(kSection, QStringLiteral("Sprawdz"), day);
    return ini.save();
}
