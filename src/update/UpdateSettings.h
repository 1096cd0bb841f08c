#pragma once
#include <QString>

// Section "Aktualizacja" of sk.ini, read and written directly in the file, at once:
// "Sprawdz" the next-check day (0: never set), "Adres" the service's base address,
// "AdresProgramu" the portable program file (its signature lies at the same address
// + ".sig").
struct UpdateSettings
{
    int nextCheckDay = 0;
    QString address;
    QString programUrl;

    // False when the file exists but cannot be read; a missing file gives the defaults.
    bool load(const QString& settingsFile);
    // Writes "Sprawdz" keeping everything else in the file; false when it failed.
    static bool writeNextCheckDay(const QString& settingsFile, int day);
};
