// The indexed INI lookups keep the Windows rules.
#include "base/IniFile.h"
#include "config/Groups.h"
#include "TestFolders.h"

#include <gtest/gtest.h>

namespace {

TEST(IniLookup, NamesFoldCaseAcrossEditsAndRepeatedSections)
{
    IniFile ini;
    ini.loadFromBytes("[Grupa]\r\nKlucz=1\r\n[Inna]\r\nA=x\r\n[GRUPA]\r\nklucz=2\r\nDrugi=3\r\n[Żółw]\r\nŁoś=4\r\n");
    EXPECT_EQ(ini.readString("grupa", "KLUCZ"), "1") << "the first value of a repeated key wins";
    EXPECT_EQ(ini.readString("grupa", "drugi"), "3") << "a repeated section continues the first";
    EXPECT_EQ(ini.readString("ŻÓŁW", "łoŚ"), "4");
    // Removes a section from the middle, which moves [Żółw] to an earlier place; an index that
    // remembers positions must follow.
    ini.eraseSection("INNA");
    EXPECT_FALSE(ini.hasSection("inna"));
    EXPECT_EQ(ini.readString("żółw", "ŁOŚ"), "4") << "sections after an erased one are still found";
    // Names an existing key in another case, so it has to change that value. The key list below
    // still shows the single spelling Łoś from the file.
    ini.writeString("żółw", "łoś", "5");
    ini.writeString("nowa", "k", "6");
    // [GRUPA] gets no entry of its own, and the new section comes last.
    EXPECT_EQ(ini.sections(), QStringList({"Grupa", "Żółw", "nowa"}));
    EXPECT_EQ(ini.keys("ŻÓŁW"), QStringList{"Łoś"});
    IniFile back;
    // The edited object is written out and read by a new one, so the folding must also hold for
    // names that went through bytes.
    back.loadFromBytes(ini.toBytes());
    EXPECT_EQ(back.readString("Żółw", "Łoś"), "5");
    EXPECT_EQ(back.readString("NOWA", "K"), "6");
}

TEST(IniLookup, TenThousandGroupsAreAllRead)
{
    testsupport::TempFolder dir;
    QByteArray text = "[grupy]\r\nCount=10000\r\n";
    // Codes run from 100 to 10099, so item 9999 has code 10099. Finding that last group by code
    // shows that the reading did not stop early.
    for (int i = 0; i < 10000; ++i)
        text += QStringLiteral("Item_%1_kod=%2\r\nItem_%1_typ=1\r\nItem_%1_visible=1\r\nItem_%1_name=Grupa %1\r\n")
                    .arg(i)
                    .arg(100 + i)
                    .toUtf8();
    ASSERT_TRUE(testsupport::writeAll(dir.file("grupy.ini"), text));
    GroupList groups;
    groups.read(dir.file("grupy.ini"));
    ASSERT_NE(groups.byCode(10099), nullptr);
    EXPECT_EQ(groups.byCode(10099)->name, "Grupa 9999");
}

} // namespace
