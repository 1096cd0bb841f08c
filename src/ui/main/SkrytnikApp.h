#pragma once

// Desktop program entry: creates the application, its windows and runs the event loop.
int runSkrytnik(int argc, char** argv);

class QString;

// Tells the user once, in a message, that the program ended unexpectedly last time and
// where the crash report is (nothing when no report of the desktop program is new).
void announceEarlierCrash(const QString& reportFolder);
