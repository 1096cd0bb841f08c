/*
 * Writes the settings and the groups independently, so one failed write is listed without stopping
 * the other; an empty path is skipped.
 */
#include "config/SettingsFiles.h"
#include "config/Groups.h"
#include "config/ProgramState.h"

QStringList writeSettingsFiles(const ProgramState& state, const GroupList& groups)
{
    QStringList failed;
    if (!state.settingsFile.isEmpty() && !state.settings.write(state.settingsFile))
        failed << state.settingsFile;
    if (!state.groupFile.isEmpty() && !groups.write(state.groupFile))
        failed << state.groupFile;
    return failed;
}
