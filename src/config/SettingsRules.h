#pragma once
#include "config/Groups.h"

#include <QList>
#include <QString>

// Rules of the settings dialog that do not need a window.
namespace SettingsRules {

// The name and visibility typed for one group.
struct GroupEdit
{
    int code = 0;
    QString name;
    bool visible = true;
};

// At least one group must stay visible.
bool AnyVisible(const QList<GroupEdit>& edits);

// Takes the typed names (as typed, also empty) and visibilities into the groups with
// those codes. Refuses, changing nothing, when no group would be visible.
bool ApplyGroupEdits(GroupList& groups, const QList<GroupEdit>& edits);

// The port field: digits only; empty or unreadable gives 0.
int PortFromText(const QString& text);

} // namespace SettingsRules
