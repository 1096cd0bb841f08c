#pragma once
#include <QLoggingCategory>
#include <QString>

// The program's log categories. Their warnings reach stderr as any Qt message does
// (debug and info are off); nothing is kept in a file until the log is switched on
// (ProgramLog::start). Then every
// message of these categories, debug included, is appended to a file in the state folder
// beside the crash reports, so a failure leaves a trace. Never pass them a password, a
// mail credential or a document's contents: file paths, archive paths and error texts only.
Q_DECLARE_LOGGING_CATEGORY(lcArchive)   // "skrytnik.archive": opening, creating and switching archives
Q_DECLARE_LOGGING_CATEGORY(lcStore)     // "skrytnik.store": the archive database and its documents
Q_DECLARE_LOGGING_CATEGORY(lcFiles)     // "skrytnik.files": stored files, group and binder files, written PDF files
Q_DECLARE_LOGGING_CATEGORY(lcUi)        // "skrytnik.ui": failures the windows caught

namespace ProgramLog {

// The environment variable that switches the log on ("1", "on", "true", "yes").
inline constexpr const char* kVariable = "SKRYTNIK_LOG";

// Whether the environment asks for the log.
bool wanted();

// Starts appending to folder/<program>.log (the folder is made when missing); a file
// grown over 4 MiB is first kept as <program>.log.1, replacing an older one. Messages of
// other categories, and this log's warnings, still go to the handler in force before.
// False when the file cannot be opened (the log stays off).
bool start(const QString& folder, const QString& program);
// Stops writing and restores the previous message handler.
void stop();
// The file written to; empty while the log is off.
QString filePath();

// An archive address or path fit for the log: a password written into an address
// ("scheme://user:password@host") is replaced by "***" (up to the last "@": rather too
// much than a part of it).
QString redacted(const QString& address);

// Starts the log in the state folder when the environment asks for it.
void startIfWanted(const QString& program);

} // namespace ProgramLog
