#pragma once
#include <QList>
#include <QString>

// One group of documents: its code is stored in each document's Grupa column, its
// type chooses the table (2 customs, anything else general).
struct DA_Grupa
{
    int code = -10;
    int visible = 1;
    int type = 100;
    QString name;

    bool isCustoms() const { return type == 2; }
};

inline constexpr int kGroupTypeGeneral = 1;
inline constexpr int kGroupTypeCustoms = 2;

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
    int typeOf(int code) const;
    QList<DA_Grupa> visibleGroups() const;

    QList<DA_Grupa>& items() { return m_groups; }
    const QList<DA_Grupa>& items() const { return m_groups; }

    // The name, or the "{brak nazwy}" text when it is empty.
    static QString displayName(const DA_Grupa& group);

private:
    QList<DA_Grupa> m_groups;
};
