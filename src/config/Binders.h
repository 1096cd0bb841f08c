#pragma once
#include "base/PObject.h"

#include <QList>
#include <QString>
#include <QStringList>

// One binder of a general group and the folders inside it.
class Segregator : public P_Object
{
public:
    QString name;
    QString address;
    QString notes;

    const QStringList& folders() const { return m_folders; }
    // Folders stay sorted ignoring case, without duplicates (compared ignoring case).
    bool hasFolder(const QString& folder) const;
    void addFolder(const QString& folder);
    void setFolders(const QStringList& folders);

private:
    QStringList m_folders;
};

// Folder list of one binder in the binder file: joined with ';', a name holding
// ';' or '"' enclosed in quotes with inner quotes doubled.
QString joinFolderList(const QStringList& folders);
QStringList splitFolderList(const QString& text);

// The binders of the current group with their changed flag; file "segregatory.ini",
// one section "type_<group code>" per group.
class BinderList
{
public:
    // Empties the list (clears the changed flag), reads the group's binders, sorts
    // them and sets the flag. 1 on success; 0 when the file exists but cannot be read
    // (binders read so far stay). Logged, never shown: the caller tells the user.
    int read(const QString& path, int groupCode);
    // Rewrites the group's section with every named binder; 1, or 0 after an error
    // (logged; the file keeps its previous content; the caller tells the user).
    int write(const QString& path, int groupCode) const;

    Segregator* find(const QString& name);
    // Adds the binder (when missing) and the folder (when new); sets the changed flag
    // whenever the folder is not yet among the binder's folders.
    void addBinderAndFolder(const QString& binderName, const QString& folderName);
    void sortByName();
    void clear();

    QList<Segregator>& items() { return m_binders; }
    const QList<Segregator>& items() const { return m_binders; }
    bool changed() const { return m_changed; }
    void setChanged(bool changed) { m_changed = changed; }

private:
    QList<Segregator> m_binders;
    bool m_changed = false;
};
