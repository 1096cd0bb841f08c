/*
 * Keeps the ordered list of document groups and moves it between memory and an ini file. Reading
 * rebuilds the list from a count and numbered keys, and falls back to a built-in set when that
 * gives nothing. Writing stores the current order under fresh numbers. Lookups by code scan the
 * list from the front and have a fallback for codes it does not hold.
 */
#include "config/Groups.h"
#include "base/IniFile.h"
#include "lang/LangAdmin.h"

namespace {
const QString kSection = QStringLiteral("grupy");

// The position is zero-based: i = 2 with "kod" gives "Item_2_kod".
QString itemKey(int i, const char* field)
{
    return QStringLiteral("Item_%1_%2").arg(i).arg(QLatin1String(field));
}
} // namespace

void GroupList::setDefaults()
{
    m_groups.clear();
    for (int code = 1; code <= 5; ++code)
        m_groups.append(DA_Grupa{code, 1, int(GroupType::General), QStringLiteral("Ogólne - grupa %1").arg(code)});
    m_groups.append(DA_Grupa{6, 1, int(GroupType::Customs), QStringLiteral("Celne")});
}

void GroupList::read(const QString& path)
{
    m_groups.clear();
    IniFile ini(path);
    ini.load();
    // A damaged count must not make us walk millions of missing keys.
    const int count = qBound(0, ini.readInt(kSection, QStringLiteral("Count"), 0), 10000);
    for (int i = 0; i < count; ++i) {
        DA_Grupa g;
        // The fallbacks equal the member defaults of DA_Grupa, so an entry with missing keys is
        // still added, with code -10 when "kod" is absent.
        g.code = ini.readInt(kSection, itemKey(i, "kod"), -10);
        g.type = ini.readInt(kSection, itemKey(i, "typ"), 100);
        g.visible = ini.readInt(kSection, itemKey(i, "visible"), 1);
        g.name = ini.readString(kSection, itemKey(i, "name"));
        m_groups.append(g);
    }
    // A missing count, zero or a negative number all end here with an empty list.
    if (m_groups.isEmpty())
        setDefaults();
}

bool GroupList::write(const QString& path) const
{
    IniFile ini(path);
    ini.load();
    // Going from six groups to four would otherwise leave the Item_4 and Item_5 keys behind.
    ini.eraseSection(kSection);
    ini.writeInt(kSection, QStringLiteral("Count"), int(m_groups.size()));
    for (int i = 0; i < m_groups.size(); ++i) {
        const DA_Grupa& g = m_groups.at(i);
        ini.writeInt(kSection, itemKey(i, "kod"), g.code);
        ini.writeInt(kSection, itemKey(i, "typ"), g.type);
        ini.writeInt(kSection, itemKey(i, "visible"), g.visible);
        ini.writeString(kSection, itemKey(i, "name"), g.name);
    }
    return ini.save();
}

// The first match wins when a code occurs twice. The pointer leads into m_groups, so it must not
// be kept across a change to the list or another read().
const DA_Grupa* GroupList::byCode(int code) const
{
    for (const DA_Grupa& g : m_groups)
        if (g.code == code)
            return &g;
    return nullptr;
}

GroupType GroupList::typeOf(int code) const
{
    const DA_Grupa* g = byCode(code);
    return g ? g->kind() : GroupType::General;
}

int GroupList::storedTypeOf(int code) const
{
    const DA_Grupa* g = byCode(code);
    return g ? g->type : int(GroupType::General);
}

QList<DA_Grupa> GroupList::visibleGroups() const
{
    QList<DA_Grupa> visible;
    for (const DA_Grupa& g : m_groups)
        if (g.visible)
            visible.append(g);
    return visible;
}

QString GroupList::displayName(const DA_Grupa& group)
{
    return group.name.isEmpty() ? GetText(QStringLiteral("KOM"), QStringLiteral("{brak nazwy}")) : group.name;
}
