// Filters chosen in the category tree find every document the tree entry stands for.
#include "TestArchive.h"

#include <gtest/gtest.h>

namespace {

TEST(CategoryFilter, ValuesDifferingOnlyInCaseAreOneEntry)
{
    testsupport::TestArchive a;
    struct Doc { QString operation; QString procedure; };
    a.state.setCurrentGroup(6);
    // Three spellings of IM and two of EX. The procedures with Polish letters matter because
    // SQLite's own NOCASE folds only the ASCII letters, so "ŁÓDŹ" and "łódź" would stay two values
    // there.
    for (const Doc& d : QList<Doc>{{"IM", "4000"}, {"im", "4000"}, {"EX", "ŁÓDŹ"}, {"ex", "łódź"}, {"Im", "x"}}) {
        DA_Item item;
        item.ownNumber = d.operation + d.procedure;
        item.operation = d.operation;
        item.procedure = d.procedure;
        ASSERT_EQ(a.store->Save(item), SaveOutcome::Inserted);
    }
    struct Case { int kind; QString value; int found; };
    // Kind 3 is matched against the operation and kind 4 against the procedure. "I" finds nothing,
    // so whole values are compared and not beginnings.
    for (const Case& c : QList<Case>{{3, "IM", 3}, {3, "im", 3}, {3, "ex", 2}, {4, "Łódź", 2}, {4, "4000", 2}, {3, "I", 0}}) {
        a.store->items.filter = DA_Filtr{FilterKind(c.kind), c.value, {}, {}};
        // The result 1 is success and not a count; it is also expected for the filter that finds
        // no document.
        ASSERT_EQ(a.store->RunListQuery(), 1);
        EXPECT_EQ(a.store->items.size(), c.found) << c.kind << " " << c.value.toStdString();
    }
    a.store->items.filter = DA_Filtr{};
    a.store->RunListQuery();
    // With the filter cleared, the five documents must give two tree entries, one for IM and one
    // for EX.
    EXPECT_EQ(a.store->items.operations.size(), 2) << a.store->items.operations.join(',').toStdString();
}

TEST(CategoryFilter, FoldersDifferingOnlyInCaseAreOneEntry)
{
    testsupport::TestArchive a;
    a.state.setCurrentGroup(1);
    for (const char* folder : {"Umowy", "umowy", "ŻÓŁTE", "żółte"}) {
        DA_Item item;
        item.name = folder;
        item.binder = "Dom";
        item.folder = folder;
        ASSERT_EQ(a.store->Save(item), SaveOutcome::Inserted);
    }
    // Neither value is spelled as any saved folder, so both documents of a pair are found only by
    // folding case, with and without Polish letters.
    for (const char* value : {"UMOWY", "Żółte"}) {
        a.store->items.filter = DA_Filtr{FilterKind::BinderFolder, value, "Dom", {}};
        ASSERT_EQ(a.store->RunListQuery(), 1);
        EXPECT_EQ(a.store->items.size(), 2) << value;
    }
}

} // namespace
