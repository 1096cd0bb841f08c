#pragma once
#include <QString>
#include <QStringList>

// A crash (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT) writes a short report into the
// user's state folder: program, version, signal, time and the backtrace of every
// thread. The handler allocates nothing: the paths and texts are prepared when it is
// installed, and it writes with async-signal-safe calls only.
namespace crashreport {

// $XDG_STATE_HOME/varnhold/skrytnik/, or ~/.local/state/varnhold/skrytnik/ when unset.
QString defaultFolder();

// Installs the handlers for program (its name starts every report's file name).
// Creates the folder. A later call replaces the folder and names.
void install(const QString& folder, const QString& program, const QString& version);

// The reports of program in folder that no start has announced yet, oldest first;
// they count as announced from now on.
QStringList takeUnannounced(const QString& folder, const QString& program);

} // namespace crashreport
