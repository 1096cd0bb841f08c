/*
 * Checks and applies what was typed in the settings dialog.
 */
#include "config/SettingsRules.h"

namespace SettingsRules {

bool AnyVisible(const QList<GroupEdit>& edits)
{
    for (const GroupEdit& e : edits)
        if (e.visible)
            return true;
    return false;
}

bool ApplyGroupEdits(GroupList& groups, const QList<GroupEdit>& edits)
{
    // Checked before the first assignment, so a refusal leaves the groups untouched; an empty list
    // is refused too.
    if (!AnyVisible(edits))
        return false;
    for (const GroupEdit& e : edits)
        for (DA_Grupa& g : groups.items())
            if (g.code == e.code) {
                g.name = e.name;
                g.visible = e.visible ? 1 : 0;
            }
    return true;
}

int PortFromText(const QString& text)
{
    bool ok = false;
    // " 587 " gives 587; "58x" gives 0.
    const int port = text.trimmed().toInt(&ok, 10);
    return ok ? port : 0;
}

} // namespace SettingsRules
