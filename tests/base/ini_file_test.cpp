#include "base/IniFile.h"
#include "TestFolders.h"

#include <QDir>
#include <QFile>
#include <QFileDevice>
#include <gtest/gtest.h>
#include <unistd.h>

using testsupport::TempFolder;

TEST(IniFile, NamesAreCaseInsensitiveAndValuesTrimmed)
{
    IniFile ini;
    ini.loadFromBytes("[Baza]\r\n  Plik =  /home/a/skrytn.skdb  \r\n; comment\r\n[Ogolne]\nMaxStart=0\n");
    EXPECT_EQ(ini.readString("BAZA", "plik"), "/home/a/skrytn.skdb");
    EXPECT_FALSE(ini.readBool("ogolne", "MAXSTART", true));
    EXPECT_EQ(ini.readString("Baza", "missing", "def"), "def");
    EXPECT_EQ(ini.readString("missing", "Plik", "def"), "def");
}

TEST(IniFile, IntegersFallBackToDefaultWhenNotANumber)
{
    IniFile ini;
    ini.loadFromBytes("[s]\na=12\nb=abc\nc=\nd= -7 \ne=1.5\n");
    struct Case { const char* key; int expected; } cases[] = {
        {"a", 12}, {"b", 99}, {"c", 99}, {"d", -7}, {"e", 99}, {"absent", 99}};
    for (const auto& c : cases)
        EXPECT_EQ(ini.readInt("s", c.key, 99), c.expected) << c.key;
    EXPECT_TRUE(ini.readBool("s", "a", false));
    EXPECT_TRUE(ini.readBool("s", "b", true));   // unreadable: the default
}

TEST(IniFile, WritesKeepFileOrderAndAppendNewKeysInCallOrder)
{
    IniFile ini;
    ini.loadFromBytes("[B]\nx=1\n[A]\ny=2\n");
    ini.writeString("a", "Y", "3");     // existing key keeps its place and spelling
    ini.writeString("A", "z", "4");
    ini.writeString("C", "k", "v");
    ini.writeString("B", "w", "5");
    EXPECT_EQ(ini.toBytes(), QByteArray("[B]\r\nx=1\r\nw=5\r\n[A]\r\ny=3\r\nz=4\r\n[C]\r\nk=v\r\n"));
}

TEST(IniFile, EraseSectionAndFirstOccurrenceWins)
{
    IniFile ini;
    ini.loadFromBytes("[s]\nk=first\nK=second\n[t]\na=1\n[S]\nj=2\n");
    EXPECT_EQ(ini.readString("s", "k"), "first");
    EXPECT_EQ(ini.readString("s", "j"), "2");   // a repeated section continues the first
    ini.eraseSection("S");
    EXPECT_FALSE(ini.hasSection("s"));
    EXPECT_EQ(ini.toBytes(), QByteArray("[t]\r\na=1\r\n"));
}

TEST(IniFile, ReadsLegacyWindows1250AndWritesUtf8)
{
    TempFolder dir;
    const QString path = dir.file("legacy.ini");
    // "Ogólne - grupa 1" and "Łódź" in Windows-1250.
    ASSERT_TRUE(testsupport::writeAll(path, QByteArray("[grupy]\r\nItem_0_name=Og\xF3lne - grupa 1\r\nCity=\xA3\xF3" "d\x9F\r\n")));
    IniFile ini(path);
    ASSERT_TRUE(ini.load());
    EXPECT_EQ(ini.readString("grupy", "Item_0_name"), QStringLiteral("Ogólne - grupa 1"));
    EXPECT_EQ(ini.readString("grupy", "City"), QStringLiteral("Łódź"));
    ASSERT_TRUE(ini.save());
    EXPECT_TRUE(testsupport::readAll(path).contains(QStringLiteral("Łódź").toUtf8()));
    IniFile again(path);
    ASSERT_TRUE(again.load());
    EXPECT_EQ(again.readString("grupy", "City"), QStringLiteral("Łódź"));
}

TEST(IniFile, DamagedContentNeverBreaksReading)
{
    IniFile ini;
    static const char raw[] = "no section=1\n[broken\nkey=v\n=novalue\n\x00\xFF\xFE garbage\n[ok]\nk=1";
    ini.loadFromBytes(QByteArray(raw, sizeof raw - 1));
    EXPECT_EQ(ini.readString("broken", "key"), "v");
    EXPECT_EQ(ini.readString("", "no section"), "");
    EXPECT_EQ(ini.readInt("ok", "k", 0), 1);
}

TEST(IniFile, FailedWriteLeavesPreviousFileWhole)
{
    TempFolder dir;
    const QString path = dir.file("sk.ini");
    ASSERT_TRUE(testsupport::writeAll(path, "[a]\r\nb=1\r\n"));
    // A read-only folder: the temporary file cannot be made, so nothing changes.
    ASSERT_TRUE(QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner));
    IniFile ini(path);
    ASSERT_TRUE(ini.load());
    ini.writeString("a", "b", "2");
    const bool saved = ini.save();
    QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    if (geteuid() == 0)
        GTEST_SKIP() << "root ignores folder permissions; the file-size-limit case covers failed writes";
    EXPECT_FALSE(saved);
    EXPECT_EQ(testsupport::readAll(path), QByteArray("[a]\r\nb=1\r\n"));
}

TEST(IniFile, FailedWriteOnFullDiskLeavesPreviousFileWhole)
{
    // A file-size limit makes the write fail part way, as a full disk does (also for root).
    TempFolder dir;
    const QString path = dir.file("sk.ini");
    const QByteArray before("[a]\r\nb=1\r\n");
    ASSERT_TRUE(testsupport::writeAll(path, before));
    IniFile ini(path);
    ASSERT_TRUE(ini.load());
    ini.writeString("a", "big", QString(4000, QChar('x')));
    {
        testsupport::FileSizeLimit limit(1024);
        EXPECT_FALSE(ini.save());
    }
    EXPECT_EQ(testsupport::readAll(path), before);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files).size(), 1) << "no temporary file left behind";
}

TEST(IniFile, SaveIntoMissingFolderFails)
{
    TempFolder dir;
    const QString blocker = dir.file("notafolder");
    ASSERT_TRUE(testsupport::writeAll(blocker, "x"));
    IniFile ini(blocker + "/sk.ini");
    ini.writeString("a", "b", "1");
    EXPECT_FALSE(ini.save());
    EXPECT_EQ(testsupport::readAll(blocker), QByteArray("x"));
}
