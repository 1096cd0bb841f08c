/*
 * Pins down the editing rules for binders, groups and the mail port without opening a window. The
 * binder cases start from an in-memory list, clear its changed flag where they look at it, call a
 * rule, and then compare the return value, the stored items and the flag. A rule reports a change
 * only when the content really differs, and the flag has to agree with what it returned. The group
 * case shows a set of edits being refused as a whole or taken as a whole.
 */
#include "config/BinderRules.h"
#include "config/SettingsRules.h"

#include <gtest/gtest.h>

namespace {

// Appends straight to items(), so the order of the names is the order of the indexes and a test
// can address a binder by its place.
BinderList bindersNamed(const QStringList& names)
{
    BinderList list;
    for (const QString& n : names) {
        Segregator s;
        s.name = n;
        list.items().append(s);
    }
    return list;
}

TEST(BinderRules, FreeNameCountsUpFromTwo)
{
    const QString base = QStringLiteral("Nowy segregator");
    EXPECT_EQ(BinderRules::FreeName(bindersNamed({}), base), base);
    EXPECT_EQ(BinderRules::FreeName(bindersNamed({base}), base), base + " (2)");
    // With the base name and number 2 both taken, the count goes on to 3.
    EXPECT_EQ(BinderRules::FreeName(bindersNamed({base, base + " (2)"}), base), base + " (3)");
    // Names differing only in letter case do not collide.
    EXPECT_EQ(BinderRules::FreeName(bindersNamed({"nowy segregator"}), base), base);
}

TEST(BinderRules, RenamingTakesOnlyFreeNonEmptyNames)
{
    struct Case
    {
        const char* typed;
        const char* nameAfter;
        bool changed;
    };
    const Case cases[] = {
        {"Umowy", "Umowy", false},      // unchanged
        {"Faktury", "Umowy", false},    // another binder's name: kept
        {"Faktury2", "Faktury2", true}, // one more letter: free, taken
        {"  Polisy  ", "Polisy", true}, // trimmed
        {"", "Umowy", false},           // an emptied field keeps the name
        {"faktury", "faktury", true},   // letter case counts
    };
    for (const Case& c : cases) {
        // A new list for each row, since a name taken in one row would otherwise be the starting
        // name of the next. Index 1 is "Umowy"; index 0 holds the name it may collide with.
        BinderList list = bindersNamed({"Faktury", "Umowy"});
        list.setChanged(false);
        // Address, notes and folders are passed empty, as they are in the new binder, so only the
        // name can make this a change.
        const bool changed = BinderRules::ApplyEdit(list, 1, QString::fromUtf8(c.typed), {}, {}, {});
        EXPECT_EQ(list.items()[1].name, QString::fromUtf8(c.nameAfter)) << c.typed;
        EXPECT_EQ(changed, c.changed) << c.typed;
        EXPECT_EQ(list.changed(), c.changed) << c.typed;
    }
}

TEST(BinderRules, FolderLinesTrimmedWithoutBlanksOrRepeats)
{
    BinderList list = bindersNamed({"A"});
    list.setChanged(false);
    // The blanks, the tab and the "\r" around a line go, and empty lines are skipped. "rachunki"
    // is dropped because folders, unlike binder names, are compared without regard to letter case,
    // and the first spelling stays.
    EXPECT_TRUE(BinderRules::ApplyEdit(list, 0, "A", "Szafa 2", "stare",
                                       "  Rachunki \r\n\n\tUmowy\nrachunki\n   \nŁódź\n"));
    EXPECT_EQ(list.items()[0].folders(), (QStringList{"Rachunki", "Umowy", "Łódź"}));
    EXPECT_EQ(list.items()[0].address, "Szafa 2");
    EXPECT_EQ(list.items()[0].notes, "stare");
    EXPECT_EQ(BinderRules::FoldersToText(list.items()[0].folders()), "Rachunki\nUmowy\nŁódź");
    // The first edit set the flag, so it is cleared to judge the second alone. The second text
    // lists the same folders in another order and still counts as equal.
    list.setChanged(false);
    // The same content typed again changes nothing.
    EXPECT_FALSE(BinderRules::ApplyEdit(list, 0, "A", "Szafa 2", "stare", "Umowy\nŁódź\nRachunki"));
    EXPECT_FALSE(list.changed());
}

TEST(BinderRules, TypedFolderJoinsOnlyAListedBinder)
{
    BinderList list = bindersNamed({"B"});
    list.items()[0].setFolders({"Faktury"});
    list.setChanged(false);
    // Four refusals: a folder already there, an empty one, an unknown binder, and a binder name in
    // the wrong letter case. The size check below shows that an unknown name does not create a
    // binder either.
    EXPECT_FALSE(BinderRules::AddTypedFolder(list, "B", "Faktury"));
    EXPECT_FALSE(BinderRules::AddTypedFolder(list, "B", ""));
    EXPECT_FALSE(BinderRules::AddTypedFolder(list, "Nieznany", "Nowa"));
    EXPECT_FALSE(BinderRules::AddTypedFolder(list, "b", "Nowa"));
    EXPECT_FALSE(list.changed());
    EXPECT_EQ(list.items().size(), 1);
    EXPECT_TRUE(BinderRules::AddTypedFolder(list, "B", "Umowy"));
    EXPECT_TRUE(list.changed());
    EXPECT_EQ(list.items()[0].folders(), (QStringList{"Faktury", "Umowy"}));
}

TEST(SettingsRules, GroupEditsNeedOneVisibleGroup)
{
    GroupList groups;
    groups.setDefaults();
    QList<SettingsRules::GroupEdit> edits;
    for (int code = 1; code <= 6; ++code)
        edits << SettingsRules::GroupEdit{code, QStringLiteral("G%1").arg(code), false};
    // All six groups are hidden here, so the whole set is refused: group 1 keeps its old name too,
    // not just its visibility.
    EXPECT_FALSE(SettingsRules::ApplyGroupEdits(groups, edits));
    EXPECT_EQ(groups.byCode(1)->name, "Ogólne - grupa 1");
    EXPECT_EQ(groups.byCode(1)->visible, 1);

    // One visible group, code 6 at index 5, is enough. The cleared name of group 1 is accepted,
    // unlike an emptied binder name, which keeps the old one.
    edits[5].visible = true;
    edits[0].name.clear();
    EXPECT_TRUE(SettingsRules::ApplyGroupEdits(groups, edits));
    EXPECT_EQ(groups.byCode(1)->name, "");
    EXPECT_EQ(groups.byCode(1)->visible, 0);
    EXPECT_EQ(groups.byCode(6)->name, "G6");
    EXPECT_EQ(groups.visibleGroups().size(), 1);
}

TEST(SettingsRules, PortField)
{
    // 0 stands for "no port" and is the result for empty text as well as for text that is no
    // number.
    EXPECT_EQ(SettingsRules::PortFromText(""), 0);
    EXPECT_EQ(SettingsRules::PortFromText("465"), 465);
    EXPECT_EQ(SettingsRules::PortFromText(" 587 "), 587);
    EXPECT_EQ(SettingsRules::PortFromText("x"), 0);
}

} // namespace
