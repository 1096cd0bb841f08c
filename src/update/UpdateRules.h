#pragma once
#include <QByteArray>
#include <QDate>
#include <QString>

// The rules of the maker's version service: addresses, the answer, the schedule.
namespace UpdateRules {

// The service's default base address (key "Adres" of section "Aktualizacja").
QString defaultAddress();

// The base address as used: http(s) only, ending with "/"; empty when unusable.
QString normalisedAddress(const QString& address);

// address + "akt.php?akc=check&id=ZV&ver=" + version
QString versionQueryUrl(const QString& address, const QString& version);
// address + "update.php?id=ZV&ver=" + version
QString updatePageUrl(const QString& address, const QString& version);
// Where the portable program file lies when the settings name no other place.
QString defaultProgramUrl(const QString& address);

// The version an answer announces: the body must be longer than three characters and
// begin with "OK:" (letter case counts); the text after it, control characters removed,
// at most 100 characters. Empty when the body announces nothing.
QString announcedVersion(const QByteArray& body);

// Any difference from the running version is new, an older one too.
bool isNewVersion(const QString& announced, const QString& running);

// Whole days since 30 December 1899, the day numbers kept in sk.ini.
int dayNumber(const QDate& date);

// A program run from /usr is updated by the system's package manager.
bool isSystemInstall(const QString& programFile);

} // namespace UpdateRules
