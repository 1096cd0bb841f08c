#pragma once
#include "config/Binders.h"

#include <QString>
#include <QStringList>

// Rules the binder editors share: unique names, folders typed one per line.
namespace BinderRules {

// base, or base + " (2)", " (3)" … whichever is not yet a binder name (exact comparison).
QString FreeName(const BinderList& binders, const QString& base);

// Index of the binder with this identifier, or -1.
int IndexOfId(const BinderList& binders, const QString& id);

// Folder names of a memo text: lines trimmed, empty lines dropped.
QStringList FoldersFromText(const QString& text);
// The memo text of a binder's folders, one per line.
QString FoldersToText(const QStringList& folders);

// Applies the four fields typed for binder `index`. The typed name (trimmed) is taken
// only when it is not empty and no other binder bears it; otherwise the binder keeps its
// name. Sets the list's changed flag when anything differs; returns whether it did.
bool ApplyEdit(BinderList& binders, int index, const QString& typedName, const QString& location,
               const QString& notes, const QString& foldersText);

// The general editor's save: a folder the named binder does not list (exact comparison)
// is added to it and the changed flag set. Nothing happens for an empty folder or a name
// that is no binder of the list. Returns whether the folder was added.
bool AddTypedFolder(BinderList& binders, const QString& binderName, const QString& folder);

} // namespace BinderRules
