/*
 * Builds the two-level category tree that filters the document list, and holds the dictionaries
 * read from another archive program. rebuild() empties the list and adds each branch first,
 * because its children need the id that add() returns. The dictionaries are filled row by row,
 * either from a query or from records handed in by the caller, and are then searched by id to turn
 * references into display names.
 */
#include "db/CategoryTree.h"
#include "config/Binders.h"
#include "lang/LangAdmin.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <QVariant>

// Given ids are kept as they are and not checked for duplicates. One at or above the counter
// pushes it on: after an entry with id 7 in a new list, the next entry with id -1 gets 8.
int DA_KategoryList::add(DA_Kategory entry)
{
    if (entry.id == -1)
        entry.id = m_nextId++;
    else if (entry.id >= m_nextId)
        m_nextId = entry.id + 1;
    m_items.append(entry);
    return entry.id;
}

// The pointer leads into the list's own storage, so use it only until the list is next changed.
// With duplicate ids the first entry wins.
const DA_Kategory* DA_KategoryList::find(int id) const
{
    for (const DA_Kategory& k : m_items)
        if (k.id == id)
            return &k;
    return nullptr;
}

void DA_KategoryList::clear()
{
    m_items.clear();
    // Automatic ids start at 1, which keeps them apart from parentId 0, the mark of a top-level
    // entry.
    m_nextId = 1;
}

// Parent 0 gives the top-level entries. As with find(), the pointers do not outlast a change to
// the list.
QList<const DA_Kategory*> DA_KategoryList::children(int parentId) const
{
    QList<const DA_Kategory*> result;
    for (const DA_Kategory& k : m_items)
        if (k.parentId == parentId)
            result << &k;
    return result;
}

void DA_KategoryList::rebuild(GroupType groupType, const QStringList& operations, const QStringList& procedures,
                              const BinderList& binders)
{
    clear();
    // Adds a level 1 entry and returns its id, which the child calls need as their parent.
    auto top = [&](const QString& caption, FilterKind kind) {
        return add(DA_Kategory{-1, caption, 0, 1, kind, QString(), QString(), nullptr});
    };
    // The value decides what a child stands for: "*" is any value, an empty string is no value
    // set, and other text is the value itself.
    auto child = [&](int parent, const QString& caption, FilterKind kind, const QString& value) {
        add(DA_Kategory{-1, caption, parent, 2, kind, value, QString(), nullptr});
    };
    const QString any = QStringLiteral("- dowolna -");
    const QString none = QStringLiteral("- nieokreślona -");

    top(GetText(QStringLiteral("KOM"), QStringLiteral("Wszystko")), FilterKind::All);
    if (groupType == GroupType::Customs) {
        const int clearance = top(GetText(QStringLiteral("KOM_ODPRAWA"), QStringLiteral("Odprawa")), FilterKind::Clearance);
        child(clearance, GetText(QStringLiteral("KOM_KAT"), any), FilterKind::Clearance, QStringLiteral("*"));
        child(clearance, GetText(QStringLiteral("KOM_KAT"), none), FilterKind::Clearance, QString());
        // Only the caption goes through GetText(); the filter value is the fixed word in whatever
        // language the caption appears.
        child(clearance, GetText(QStringLiteral("KOM_ODPRAWA_IMPORT"), QStringLiteral("IMPORT")), FilterKind::Clearance, QStringLiteral("IMPORT"));
        child(clearance, GetText(QStringLiteral("KOM_ODPRAWA_EXPORT"), QStringLiteral("EKSPORT")), FilterKind::Clearance, QStringLiteral("EKSPORT"));
        child(clearance, GetText(QStringLiteral("KOM_ODPRAWA_TRANZYT"), QStringLiteral("TRANZYT")), FilterKind::Clearance, QStringLiteral("TRANZYT"));
        child(clearance, GetText(QStringLiteral("KOM_ODPRAWA_INNE"), QStringLiteral("INNE")), FilterKind::Clearance, QStringLiteral("INNE"));

        const int operation = top(GetText(QStringLiteral("KOM_KAT"), QStringLiteral("Czynność")), FilterKind::Operation);
        child(operation, GetText(QStringLiteral("KOM_KAT"), any), FilterKind::Operation, QStringLiteral("*"));
        child(operation, GetText(QStringLiteral("KOM_KAT"), none), FilterKind::Operation, QString());
        for (const QString& op : operations)
            child(operation, op, FilterKind::Operation, op);

        const int procedure = top(GetText(QStringLiteral("KOM_PROC"), QStringLiteral("Procedura")), FilterKind::Procedure);
        child(procedure, GetText(QStringLiteral("KOM_PROC1"), any), FilterKind::Procedure, QStringLiteral("*"));
        child(procedure, GetText(QStringLiteral("KOM_PROC2"), none), FilterKind::Procedure, QString());
        for (const QString& p : procedures)
            child(procedure, p, FilterKind::Procedure, p);
        // A customs group has no binder branches, so the binders passed in are ignored.
        return;
    }
    // A binder without folders still gets the two general children. Each child carries only the
    // folder as its value; the binder is known through the parent entry.
    for (const Segregator& binder : binders.items()) {
        const int b = top(GetText(QStringLiteral("KOM_KAT"), binder.name), FilterKind::BinderFolder);
        child(b, GetText(QStringLiteral("KOM_KAT"), QStringLiteral("- teczka dowolna -")), FilterKind::BinderFolder, QStringLiteral("*"));
        child(b, GetText(QStringLiteral("KOM_KAT"), QStringLiteral("- brak teczki -")), FilterKind::BinderFolder, QString());
        for (const QString& folder : binder.folders())
            child(b, folder, FilterKind::BinderFolder, folder);
    }
}

QString DA_Osoba::displayName() const
{
    // Only the value 1 marks a company; for any other the person's name is used. Trimming removes
    // the joining space when the surname or first name is missing.
    if (company == 1)
        return companyName;
    return (surname + QChar(' ') + firstName).trimmed();
}

namespace {

// A column missing from the row reads as an empty string, so a table with fewer columns can still
// be imported.
QString field(const QSqlRecord& r, const char* name)
{
    const int i = r.indexOf(QLatin1String(name));
    return i < 0 ? QString() : r.value(i).toString();
}

// Entry needs id() and displayName(). The search is linear and runs for each lookup. An entry that
// is found returns its name even when that name is empty; the fallback serves only ids that are
// not in the list.
template <typename Entry>
QString nameOf(const QList<Entry>& list, const QString& id, const QString& fallback)
{
    for (const Entry& e : list)
        if (e.id() == id)
            return e.displayName();
    return fallback.isEmpty() ? QStringLiteral("~wpis usuniety~") : fallback;
}

} // namespace

void ImportedDictionaries::clear()
{
    persons.clear();
    objects.clear();
    categories.clear();
}

void ImportedDictionaries::readPersons(QSqlQuery& query)
{
    // Emptied before the query runs, so a second read does not double the entries and a failed one
    // leaves none from before.
    persons.clear();
    if (!query.exec(QStringLiteral("select * from DOK_OSOBY where 1=1 order by OPIS")))
        return;
    while (query.next())
        addPerson(query.record());
}

// Appends without clearing. A caller that feeds rows itself must call clear() before a new import.
void ImportedDictionaries::addPerson(const QSqlRecord& r)
{
    DA_Osoba p;
    p.setId(field(r, "ID"));
    p.company = r.value(QStringLiteral("FIRMA")).toInt();
    p.companyName = field(r, "FIRMA_NAZWA");
    p.firstName = field(r, "IMIE");
    p.surname = field(r, "NAZWISKO");
    p.address = field(r, "ADRES");
    p.phone = field(r, "TELEFON");
    p.email = field(r, "MAIL");
    p.web = field(r, "WWW");
    p.notes = field(r, "NOTATKI");
    // The columns count from 1 and the arrays from 0: index 0 takes WLPOLE1_L and WLPOLE1_V, index
    // 4 takes WLPOLE5_L and WLPOLE5_V.
    for (int i = 0; i < 5; ++i) {
        p.userLabels[i] = r.value(QStringLiteral("WLPOLE%1_L").arg(i + 1)).toString();
        p.userValues[i] = r.value(QStringLiteral("WLPOLE%1_V").arg(i + 1)).toString();
    }
    persons.append(p);
}

void ImportedDictionaries::readObjects(QSqlQuery& query)
{
    objects.clear();
    // The order of the statement becomes the order of the list, and with it which entry is found
    // first when ids repeat.
    if (!query.exec(QStringLiteral("select * from DOK_OBIEKTY where 1=1 order by NAZWA, TYP")))
        return;
    while (query.next())
        addObject(query.record());
}

void ImportedDictionaries::addObject(const QSqlRecord& r)
{
    DA_Obiekt o;
    o.setId(field(r, "ID"));
    o.name = field(r, "NAZWA");
    o.type = field(r, "TYP");
    o.address = field(r, "ADRES");
    o.notes = field(r, "NOTATKI");
    o.idNumber = field(r, "NUMER_IDENT");
    objects.append(o);
}

void ImportedDictionaries::readCategories(QSqlQuery& query)
{
    categories.clear();
    if (!query.exec(QStringLiteral("select * from DOK_KATEGORIE where 1=1 order by NAZWA asc")))
        return;
    while (query.next())
        addCategory(query.record());
}

void ImportedDictionaries::addCategory(const QSqlRecord& r)
{
    DA_Kategoria k;
    k.setId(field(r, "ID"));
    k.name = field(r, "NAZWA");
    k.keywords = field(r, "SLOWA_KLUCZOWE");
    // A missing or non-numeric STATUS becomes 0, the same as the field's default.
    k.status = r.value(QStringLiteral("STATUS")).toInt();
    categories.append(k);
}

QString ImportedDictionaries::nameOfPerson(const QString& id, const QString& fallback) const
{
    return nameOf(persons, id, fallback);
}

QString ImportedDictionaries::nameOfObject(const QString& id, const QString& fallback) const
{
    return nameOf(objects, id, fallback);
}

QString ImportedDictionaries::nameOfCategory(const QString& id, const QString& fallback) const
{
    // An empty id means that no category was set and gives an empty name. Persons and objects have
    // no such test: there an empty id is looked up like any other and can end as the deleted-entry
    // text.
    if (id.isEmpty())
        return {};
    return nameOf(categories, id, fallback);
}
