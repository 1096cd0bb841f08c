/*
 * Works on a BinderList for the editors: finds free names, looks binders up by identifier,
 * converts folder lists to and from memo text, and applies edits. An edit is judged by comparing
 * the binder's text form before and after, so the changed flag is raised only for a real
 * difference.
 */
#include "config/BinderRules.h"

namespace BinderRules {

namespace {
// The comparison is exact, so names differing only in case count as different. The default of -1
// equals no index and therefore exempts no binder.
bool nameTaken(const BinderList& binders, const QString& name, int except = -1)
{
    for (int i = 0; i < binders.items().size(); ++i)
        if (i != except && binders.items().at(i).name == name)
            return true;
    return false;
}

QString stateText(const Segregator& s)
{
    return s.name + QChar('\n') + s.address + QChar('\n') + s.notes + QChar('\n') + joinFolderList(s.folders());
}
} // namespace

QString FreeName(const BinderList& binders, const QString& base)
{
    // With "Umowy" and "Umowy (2)" taken, the loop stops at "Umowy (3)"; a free base is returned
    // unchanged.
    QString name = base;
    for (int n = 2; nameTaken(binders, name); ++n)
        name = base + QStringLiteral(" (%1)").arg(n);
    return name;
}

int IndexOfId(const BinderList& binders, const QString& id)
{
    if (id.isEmpty())
        return -1;
    for (int i = 0; i < binders.items().size(); ++i)
        if (binders.items().at(i).id() == id)
            return i;
    return -1;
}

QStringList FoldersFromText(const QString& text)
{
    QStringList folders;
    QString normalised = text;
    normalised.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QChar('\r'), QChar('\n'));
    for (const QString& line : normalised.split(QChar('\n'))) {
        const QString name = line.trimmed();
        if (!name.isEmpty())
            folders << name;
    }
    return folders;
}

QString FoldersToText(const QStringList& folders)
{
    return folders.join(QChar('\n')).trimmed();
}

bool ApplyEdit(BinderList& binders, int index, const QString& typedName, const QString& location,
               const QString& notes, const QString& foldersText)
{
    if (index < 0 || index >= binders.items().size())
        return false;
    Segregator& s = binders.items()[index];
    // Taken before any field is assigned, because s refers to the binder in the list itself.
    const QString before = stateText(s);
    const QString name = typedName.trimmed();
    // An emptied name field would leave a binder the binder file cannot keep.
    if (!name.isEmpty() && !nameTaken(binders, name, index))
        s.name = name;
    s.address = location;
    s.notes = notes;
    s.setFolders(FoldersFromText(foldersText));
    // Both texts hold the sorted, duplicate-free folder list, so retyping the same folders in
    // another order is no change.
    if (stateText(s) == before)
        return false;
    binders.setChanged(true);
    return true;
}

bool AddTypedFolder(BinderList& binders, const QString& binderName, const QString& folder)
{
    if (folder.isEmpty())
        return false;
    Segregator* s = binders.find(binderName);
    if (!s || s->folders().contains(folder))
        return false;
    s->addFolder(folder);
    binders.setChanged(true);
    return true;
}

} // namespace BinderRules
