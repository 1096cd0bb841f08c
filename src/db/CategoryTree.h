#pragma once
#include "base/PObject.h"
#include "config/Vocabulary.h"

#include <QList>
#include <QString>
#include <QStringList>

class BinderList;
class QSqlQuery;
class QSqlRecord;

// One entry of the category tree; choosing it sets the list filter (kind, value and,
// for a child, the binder from its parent's caption).
struct DA_Kategory
{
    int id = -1;
    QString caption;
    int parentId = 0;
    int level = 1;
    FilterKind kind = FilterKind::All;
    QString value;
    QString suffix;
    void* node = nullptr;   // the tree item built from this entry, set by the window
};

class DA_KategoryList
{
public:
    // Appends the entry; id -1 takes the next free id. Returns the id.
    int add(DA_Kategory entry);
    const DA_Kategory* find(int id) const;
    void clear();
    QList<DA_Kategory>& items() { return m_items; }
    const QList<DA_Kategory>& items() const { return m_items; }

    // Children of parentId in list order.
    QList<const DA_Kategory*> children(int parentId) const;

    // Refills the list: "Wszystko", then the clearance, operation and procedure
    // branches of a customs group, or one branch per binder of a general group.
    void rebuild(GroupType groupType, const QStringList& operations, const QStringList& procedures, const BinderList& binders);

private:
    QList<DA_Kategory> m_items;
    int m_nextId = 1;
};

// The other archive program's dictionaries, read while its data are imported.
class DA_Osoba : public P_Object
{
public:
    int company = 0;
    QString companyName, firstName, surname, address, phone, email, web, notes;
    QString userLabels[5];
    QString userValues[5];
    QString displayName() const;
};

class DA_Obiekt : public P_Object
{
public:
    QString name, type, address, notes, idNumber;
    QString displayName() const { return name; }
};

class DA_Kategoria : public P_Object
{
public:
    QString name, keywords;
    int status = 0;
    QString displayName() const { return name; }
};

class ImportedDictionaries
{
public:
    // Each read runs its statement on the other program's query object and appends
    // one entry per row in query order.
    void readPersons(QSqlQuery& query);
    void readObjects(QSqlQuery& query);
    void readCategories(QSqlQuery& query);
    // One entry from a row of the same columns, for readers that are not SQL queries.
    void addPerson(const QSqlRecord& row);
    void addObject(const QSqlRecord& row);
    void addCategory(const QSqlRecord& row);
    void clear();

    // The display name of the first entry with id; the fallback when there is none,
    // or "~wpis usuniety~" when the fallback is empty.
    QString nameOfPerson(const QString& id, const QString& fallback) const;
    QString nameOfObject(const QString& id, const QString& fallback) const;
    QString nameOfCategory(const QString& id, const QString& fallback) const;

    QList<DA_Osoba> persons;
    QList<DA_Obiekt> objects;
    QList<DA_Kategoria> categories;
};
