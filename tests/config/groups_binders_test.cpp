/*
 * Checks how groups and binders travel between memory and their INI files. Groups fill the single
 * section [grupy] of grupy.ini; binders are kept in segregatory.ini with one [type_N] section for
 * each group, N being the number passed to read and write. The tests either write a file by hand
 * and read it through GroupList or BinderList, or write a list and look at the file through
 * IniFile or as raw text. Writing replaces the list's own section and leaves the others alone. A
 * binder list also carries a changed flag, which reading, adding and clearing affect.
 */
#include "config/Binders.h"
#include "config/Groups.h"
#include "base/IniFile.h"
#include "base/UserDialogs.h"
#include "RecordingDialogs.h"
#include "TestFolders.h"

#include <QDir>
#include <gtest/gtest.h>

using testsupport::TempFolder;

TEST(Groups, MissingOrEmptyFileGivesSixDefaultsCustomsLast)
{
    TempFolder dir;
    // The null entry stands for a missing file and has to come first: all rounds share one folder,
    // so after the second round a file would already be there. Count=0 and unreadable text are
    // treated like no file at all.
    for (const QByteArray& content : {QByteArray(), QByteArray("[grupy]\r\nCount=0\r\n"), QByteArray("garbage\x01\x02")}) {
        if (!content.isNull())
            testsupport::writeAll(dir.file("grupy.ini"), content);
        GroupList groups;
        groups.read(dir.file("grupy.ini"));
        ASSERT_EQ(groups.items().size(), 6);
        EXPECT_EQ(groups.items().first().name, QStringLiteral("Ogólne - grupa 1"));
        EXPECT_EQ(groups.items().last().name, QStringLiteral("Celne"));
        EXPECT_EQ(groups.items().last().code, 6);
        // typeOf takes the group's code, not its index or its stored type.
        EXPECT_EQ(groups.typeOf(6), GroupType::Customs);
        EXPECT_EQ(groups.typeOf(3), GroupType::General);
    }
}

TEST(Groups, FileNamingTwoGroupsAndMissingKeyDefaults)
{
    TempFolder dir;
    // Count promises three groups but only two are described, and the second has no visible key.
    // The count decides how many are read, and missing keys are filled with defaults.
    testsupport::writeAll(dir.file("grupy.ini"),
                          "[grupy]\r\nCount=3\r\nItem_0_kod=1\r\nItem_0_typ=1\r\nItem_0_visible=0\r\nItem_0_name=Faktury\r\n"
                          "Item_1_kod=6\r\nItem_1_typ=2\r\nItem_1_name=\r\n");
    GroupList groups;
    groups.read(dir.file("grupy.ini"));
    ASSERT_EQ(groups.items().size(), 3);
    EXPECT_EQ(groups.items()[0].visible, 0);
    // A missing visible key means visible, so a group is hidden only by an explicit 0.
    EXPECT_EQ(groups.items()[1].visible, 1);
    EXPECT_EQ(GroupList::displayName(groups.items()[1]), QStringLiteral("{brak nazwy}"));
    const DA_Grupa& third = groups.items()[2];   // every key missing
    EXPECT_EQ(third.code, -10);
    EXPECT_EQ(third.type, 100);
    EXPECT_EQ(third.visible, 1);
    // Only the first group is hidden. The third, made up of defaults alone, counts as visible,
    // which gives 2 of 3.
    EXPECT_EQ(groups.visibleGroups().size(), 2);
}

TEST(Groups, StoredTypeMeansCustomsOnlyForTwo)
{
    // 100 is what a missing type key is read as, so a group without one counts as general.
    const struct { int stored; GroupType kind; } cases[] = {
        {2, GroupType::Customs}, {1, GroupType::General}, {100, GroupType::General},
        {0, GroupType::General}, {-5, GroupType::General}, {3, GroupType::General},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(groupTypeOf(c.stored), c.kind) << c.stored;
        // The extra round brackets keep the commas inside the braces from splitting the macro's
        // arguments.
        EXPECT_EQ((DA_Grupa{1, 1, c.stored, QString()}.kind()), c.kind) << c.stored;
    }
}

TEST(Groups, UnusualStoredTypeIsReadAsGeneralAndWrittenBackAsStored)
{
    TempFolder dir;
    testsupport::writeAll(dir.file("grupy.ini"),
                          "[grupy]\r\nCount=2\r\nItem_0_kod=4\r\nItem_0_typ=100\r\nItem_0_name=Inne\r\n"
                          "Item_1_kod=5\r\nItem_1_typ=-5\r\nItem_1_name=Stare\r\n");
    GroupList groups;
    groups.read(dir.file("grupy.ini"));
    EXPECT_EQ(groups.typeOf(4), GroupType::General);
    // The stored number is kept beside its meaning. If only the meaning were kept, writing would
    // turn 100 and -5 into a plain 1 and change the user's file.
    EXPECT_EQ(groups.storedTypeOf(4), 100);
    EXPECT_EQ(groups.typeOf(5), GroupType::General);
    EXPECT_EQ(groups.storedTypeOf(99), 1) << "a missing group is general";
    ASSERT_TRUE(groups.write(dir.file("grupy.ini")));
    IniFile ini(dir.file("grupy.ini"));
    ini.load();
    EXPECT_EQ(ini.readInt("grupy", "Item_0_typ", 0), 100);
    EXPECT_EQ(ini.readInt("grupy", "Item_1_typ", 0), -5);
}

TEST(Groups, WriteErasesSectionAndKeepsKeyOrder)
{
    TempFolder dir;
    // Leftovers of a longer list. The file must end up without Item_8_kod, so write has to erase
    // the section before it fills it.
    testsupport::writeAll(dir.file("grupy.ini"), "[grupy]\r\nCount=9\r\nItem_8_kod=99\r\n");
    GroupList groups;
    groups.setDefaults();
    groups.items().resize(2);
    groups.items()[1].name = QStringLiteral("Umowy & aneksy");
    ASSERT_TRUE(groups.write(dir.file("grupy.ini")));
    // The whole file is compared, so key order, "\r\n" line ends and the unescaped "&" are all
    // fixed by this.
    EXPECT_EQ(QString::fromUtf8(testsupport::readAll(dir.file("grupy.ini"))),
              QStringLiteral("[grupy]\r\nCount=2\r\nItem_0_kod=1\r\nItem_0_typ=1\r\nItem_0_visible=1\r\n"
                             "Item_0_name=Ogólne - grupa 1\r\nItem_1_kod=2\r\nItem_1_typ=1\r\nItem_1_visible=1\r\n"
                             "Item_1_name=Umowy & aneksy\r\n"));
}

TEST(BinderFolders, QuotingRoundTrip)
{
    // A folder is quoted only if it holds a semicolon or a quote, and quotes inside are doubled; a
    // space needs no quoting. An empty list and an empty text stand for each other.
    struct Case { QStringList folders; QString text; } cases[] = {
        {{"a", "B", "C;D"}, "a;B;\"C;D\""},
        {{"Say \"hi\""}, "\"Say \"\"hi\"\"\""},
        {{}, ""},
        {{"jedna teczka"}, "jedna teczka"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(joinFolderList(c.folders), c.text);
        EXPECT_EQ(splitFolderList(c.text), c.folders) << c.text.toStdString();
    }
}

TEST(Binders, FoldersSortedIgnoringCaseAndWrittenQuoted)
{
    TempFolder dir;
    BinderList list;
    // Added as B, a, C;D and kept as a, B, C;D. An ordinal sort would put the capital B before a.
    list.addBinderAndFolder("Umowy", "B");
    list.addBinderAndFolder("Umowy", "a");
    list.addBinderAndFolder("Umowy", "C;D");
    ASSERT_EQ(list.write(dir.file("segregatory.ini"), 1), 1);
    IniFile ini(dir.file("segregatory.ini"));
    ini.load();
    EXPECT_EQ(ini.readString("type_1", "Seg_0_teczki"), "a;B;\"C;D\"");
    BinderList back;
    ASSERT_EQ(back.read(dir.file("segregatory.ini"), 1), 1);
    ASSERT_EQ(back.items().size(), 1);
    EXPECT_EQ(back.items()[0].folders(), QStringList({"a", "B", "C;D"}));
}

TEST(Binders, EmptyNamedBinderIsSkippedAndNumberingStaysConsecutive)
{
    TempFolder dir;
    BinderList list;
    list.addBinderAndFolder("A", "");
    list.items().append(Segregator());             // a binder without a name
    list.addBinderAndFolder("B", "x");
    // The result 1 means success and is not a count: two binders are written here.
    ASSERT_EQ(list.write(dir.file("segregatory.ini"), 2), 1);
    IniFile ini(dir.file("segregatory.ini"));
    ini.load();
    // Count covers the written binders only. "B" is the third item in memory but gets number 1,
    // since a gap in the numbering would make a reader going by Count miss it.
    EXPECT_EQ(ini.readInt("type_2", "Count", -1), 2);
    EXPECT_EQ(ini.readString("type_2", "Seg_1_name"), "B");
    BinderList back;
    back.read(dir.file("segregatory.ini"), 2);
    ASSERT_EQ(back.items().size(), 2);
    // Reading leaves the flag set, so a caller who wants to notice later edits has to call
    // setChanged(false) after it.
    EXPECT_TRUE(back.changed());
}

TEST(Binders, ReadTrimsSortsOrdinallyAndKeepsOtherGroups)
{
    TempFolder dir;
    // Count=4 includes an entry with an empty name, which is dropped on reading. The blanks after
    // "Archiwum" are trimmed, and its address has to stay with it when the list is sorted.
    testsupport::writeAll(dir.file("segregatory.ini"),
                          "[type_1]\r\nCount=4\r\nSeg_0_name=zeszyt\r\nSeg_1_name=Archiwum   \r\nSeg_1_adres=Szafa 2\r\n"
                          "Seg_2_name=\r\nSeg_3_name=Banki\r\n[type_3]\r\nCount=1\r\nSeg_0_name=Inne\r\n");
    BinderList list;
    ASSERT_EQ(list.read(dir.file("segregatory.ini"), 1), 1);
    QStringList names;
    for (const Segregator& s : list.items())
        names << s.name;
    EXPECT_EQ(names, QStringList({"Archiwum", "Banki", "zeszyt"}));   // upper case before lower
    EXPECT_EQ(list.find("Archiwum")->address, "Szafa 2");
    EXPECT_EQ(list.find("archiwum"), nullptr) << "names are compared exactly";
    // Group 1 is written back into a file that also holds group 3, whose section must survive.
    ASSERT_EQ(list.write(dir.file("segregatory.ini"), 1), 1);
    IniFile ini(dir.file("segregatory.ini"));
    ini.load();
    EXPECT_EQ(ini.readString("type_3", "Seg_0_name"), "Inne");
}

TEST(Binders, ChangedFlagRules)
{
    BinderList list;
    EXPECT_FALSE(list.changed());
    // The name is trimmed before it is tested, so blanks alone count as empty.
    list.addBinderAndFolder("  ", "x");
    EXPECT_FALSE(list.changed()) << "an empty binder name does nothing";
    EXPECT_TRUE(list.items().isEmpty());
    list.addBinderAndFolder(" Umowy ", "");
    EXPECT_TRUE(list.changed());
    ASSERT_NE(list.find("Umowy"), nullptr);
    list.addBinderAndFolder("Umowy", "2015");
    // The folder added just above set the flag; it is cleared so that the repeated call is judged
    // alone.
    list.setChanged(false);
    list.addBinderAndFolder("Umowy", "2015");
    EXPECT_FALSE(list.changed()) << "a known folder changes nothing";
    list.addBinderAndFolder("Umowy", "");
    EXPECT_TRUE(list.changed()) << "the empty folder is never among the folders";
    // The flag is still set from the call above, so this shows that clear resets it along with the
    // items.
    list.clear();
    EXPECT_FALSE(list.changed());
}

// The binder file floor returns the failure and shows nothing; the message is the
// caller's (ArchiveSession::writeBinders, tested with the windows' services).
TEST(Binders, WriteFailureIsReturnedAndFileKept)
{
    TempFolder dir;
    const QString path = dir.file("segregatory.ini");
    // Written before the size limit below is in force, as the limit would stop this write as well.
    testsupport::writeAll(path, "[type_1]\r\nCount=1\r\nSeg_0_name=Stary\r\n");
    testsupport::RecordingDialogs dialogs;
    BinderList list;
    list.addBinderAndFolder("Nowy", "");
    {
        // The braces confine the limit to the one write. The section header with its line end
        // already takes 10 characters, so the list cannot fit.
        testsupport::FileSizeLimit limit(10);
        EXPECT_EQ(list.write(path, 1), 0);
    }
    // Writing straight over the old file would have left it cut short. Finding it whole means a
    // failed write does not touch it.
    EXPECT_EQ(testsupport::readAll(path), QByteArray("[type_1]\r\nCount=1\r\nSeg_0_name=Stary\r\n"));
    EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join('|').toStdString();
}

TEST(Binders, UnreadableFileIsReturned)
{
    TempFolder dir;
    testsupport::RecordingDialogs dialogs;
    BinderList list;
    // A folder where the file should be cannot be read.
    ASSERT_TRUE(QDir(dir.path()).mkdir("segregatory.ini"));
    // 0 reports the failure, as it does for write.
    EXPECT_EQ(list.read(dir.file("segregatory.ini"), 1), 0);
    EXPECT_TRUE(dialogs.messages.isEmpty()) << dialogs.messages.join('|').toStdString();
}
