#pragma once
#include <QStringList>

class GroupList;
struct ProgramState;

// Writes "sk.ini" and the group file as the program holds them now, each atomically:
// called whenever the settings or groups change, so that a crash or a kill keeps
// them. Returns the files that could not be written (nothing when the folders are
// not settled yet).
QStringList writeSettingsFiles(const ProgramState& state, const GroupList& groups);
