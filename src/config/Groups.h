#pragma once
#include <QList>
#include <QString>
#include "config/Vocabulary.h"

// One group of documents: its code is stored in each document's Grupa column, its
// stored type is kept as read and written back unchanged; kind() is what it means.
struct DA_Grupa
{
    int code = -10;
    int visible = 1;
    int type = 100;
    QString name;

    GroupType kind() const { return groupTypeOf(type); }
    bool isCustoms() const { return kind() == GroupType::Customs; }
};

// The ordered group list, file "grupy.ini" beside the archive.
class GroupList
{
public:
    // Replaces the list with the file's groups; the six defaults when it yields none.
    void read(const QString& path);
    // Writes the list; false when the file could not be written.
    bool write(const QString& path) const;

    void setDefaults();
    const DA_Grupa* byCode(int code) const;
    // Type of the first group with that code; the general type when there is none.
    GroupType typeOf(int code) const;
    // The stored type number of that group; 1 when there is none.
    int storedTypeOf(int code) const;
    QList<DA_Grupa> visibleGroups() const;

    QList<DA_Grupa>& items() { return m_groups; }
    const QList<DA_Grupa>& items() const { return m_groups; }

    // The name, or the "{brak nazwy}" text when it is empty.
    static QString displayName(const DA_Grupa& group);

private:
    QList<DA_Grupa> m_groups;
};
