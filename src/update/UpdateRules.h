#pragma once
#include <QByteArray>
#include <QDate>
#include <QString>

#include <optional>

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
// begin with "OK:" (letter case counts); the text after it, control characters and
// surrounding blanks removed, at most 100 characters. Empty when the body announces
// nothing.
QString announcedVersion(const QByteArray& body);

// Any difference from the running version is new, an older one too.
bool isNewVersion(const QString& announced, const QString& running);

// Dotted version numbers compared part by part ("2.10" after "2.9", a missing part is
// 0): negative, 0 or positive as a is older, the same or newer than b; nullopt when
// either is not a dotted version.
std::optional<int> compareVersions(const QString& a, const QString& b);

// The release version a program file carries (the mark every build holds: see
// UpdateRules.cpp); empty when the file holds none.
QString releaseVersionOf(const QString& programFile);
// The mark of the running program's release, as it lies in its file.
QByteArray releaseMark();

// The largest program file the portable download takes: a few times the running
// program's size, so a new version may grow but no server can fill the disk.
qint64 downloadLimit(qint64 runningProgramSize);

// Whole days since 30 December 1899, the day numbers kept in sk.ini.
int dayNumber(const QDate& date);

// A program run from /usr is updated by the system's package manager.
bool isSystemInstall(const QString& programFile);

} // namespace UpdateRules
