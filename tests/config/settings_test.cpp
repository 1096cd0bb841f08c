/*
 * Checks that Settings survives the way to sk.ini and back, and that the mail password reaches the
 * file protected or not at all. Most tests write a Settings value, look at the file as text or
 * through IniFile, and read it again. Reading fills in defaults for missing or unusable values,
 * and writing changes an existing file without dropping sections that belong to others.
 * SecretStore protects the password with a key kept in a file of its own.
 */
#include "base/IniFile.h"
#include "config/SecretStore.h"
#include "config/Settings.h"
#include "TestFolders.h"

#include <QFileInfo>
#include <gtest/gtest.h>

using testsupport::TempFolder;

TEST(Settings, MissingFileGivesDefaults)
{
    TempFolder dir;
    const Settings s = Settings::read(dir.file("sk.ini"));
    EXPECT_TRUE(s.checkNewVersion);
    EXPECT_TRUE(s.maximiseAtStart);
    EXPECT_EQ(s.smtpPort, 587);
    EXPECT_EQ(s.currentGroup, 1);
    EXPECT_EQ(s.smtpFromName, QStringLiteral("nazwa wysyłającego e-mail"));
    EXPECT_EQ(s.mailSubject, QStringLiteral("Informacja dotycząca dokumentu: {name}"));
    EXPECT_TRUE(s.mailBody.startsWith(QStringLiteral("Witam,\r\n\r\nW załączeniu")));
    // Documents are sorted on two levels. Index 0 is stored as Doc_Column_1 and Doc_1_Asc, index 1
    // under the number 2.
    EXPECT_EQ(s.docColumn[0], 1001);
    EXPECT_EQ(s.docColumn[1], 5);
    EXPECT_FALSE(s.docAsc[1]);
    EXPECT_EQ(s.trashDays, 30);
}

TEST(Settings, WritesEveryKeyInOrderAndReadsBack)
{
    TempFolder dir;
    const QString path = dir.file("sk.ini");
    Settings s;
    s.databaseFile = "/home/u/Dokumenty/Skrytnik/skrytn.skdb";
    // The values set here differ from the defaults, such as 465 against 587 and 0 trash days
    // against 30, so a key lost on the way would show when read back.
    s.smtpPort = 465;
    s.currentGroup = 6;
    s.reportHeader = QStringLiteral("Biuro Łódź");
    s.docAsc[0] = false;
    s.trashDays = 0;
    s.attachmentPanelHeight = 312;
    ASSERT_TRUE(s.write(path));
    const QString text = QString::fromUtf8(testsupport::readAll(path));
    // Entries ending in "=" check only that the key is there and in its place, whatever its value.
    const QStringList order = {"[Ogolne]", "SprawdzNowaWersja=1", "MaxStart=1", "KoszDni=0", "WysokoscPaneluZalacznikow=312", "[Baza]", "Plik=", "BackupFolder=",
                               "PDFEXE=", "[Poczta]", "SMTPSerwer=", "SMTPUser=", "gSMTPSSL=0", "gSMTPZapiszHaslo=0",
                               "gRaportListaZakresRaportuPokazNaWydruku=1", "gRaportListaPodsumowanieRaportuPokazNaWydruku=1",
                               "SMTPPass=", "SMTPPort=465", "SMTPOd=", "SMTPEmail=", "SMTPKopiaDo=", "MailTemat=",
                               "MailTresc2=", "[Wydruk]", "Marginesy=0", "MarginesyGorny=0", "Naglowek=", "[Grupy]",
                               "CurrentGrupa=6", "[Sort]", "Files_1_Asc=1", "Files_2_Asc=1", "Column_1=2001",
                               "Column_2=2001", "Doc_1_Asc=0", "Doc_2_Asc=0", "Doc_Column_1=1001", "Doc_Column_2=5"};
    qsizetype at = 0;
    for (const QString& piece : order) {
        // Each search starts behind the previous hit, so a key that stands too early is not found
        // and indexOf gives -1. That way one pass checks both presence and order.
        const qsizetype found = text.indexOf(piece, at);
        ASSERT_GE(found, 0) << piece.toStdString() << " missing or out of order";
        at = found + piece.size();
    }
    const Settings back = Settings::read(path);
    EXPECT_EQ(back.databaseFile, s.databaseFile);
    EXPECT_EQ(back.smtpPort, 465);
    EXPECT_EQ(back.reportHeader, s.reportHeader);
    EXPECT_FALSE(back.docAsc[0]);
    EXPECT_EQ(back.trashDays, 0) << "0 keeps trash items until the trash is emptied";
    EXPECT_EQ(back.attachmentPanelHeight, 312);
}

TEST(Settings, TemplatesSurviveLineBreaksOfEveryKind)
{
    TempFolder dir;
    const QString path = dir.file("sk.ini");
    Settings s;
    s.mailBody = "a\r\nb\rc\nd";
    s.mailSubject = "Temat {name}";
    ASSERT_TRUE(s.write(path));
    // An INI value has to stay on one line, so each kind of break has its own marker. "\r\n"
    // becomes one #rn#; handled as two single characters it would become #r##n#.
    EXPECT_TRUE(testsupport::readAll(path).contains("MailTresc2=a#rn#b#r#c#n#d"));
    const Settings back = Settings::read(path);
    EXPECT_EQ(back.mailBody, "a\r\nb\rc\nd");
    EXPECT_EQ(back.mailSubject, "Temat {name}");
}

TEST(Settings, TypedEscapeMarkerBecomesLineBreakAndEmptyTemplatesGetDefaults)
{
    TempFolder dir;
    const QString path = dir.file("sk.ini");
    // A marker typed by hand cannot be told from one that write produced, so "#n#" is read as a
    // line break. The empty subject and the port "abc" fall back to their defaults.
    ASSERT_TRUE(testsupport::writeAll(path, "[Poczta]\r\nMailTemat=\r\nMailTresc2=raz#n#dwa\r\nSMTPPort=abc\r\n"));
    const Settings s = Settings::read(path);
    EXPECT_EQ(s.mailBody, "raz\ndwa");
    EXPECT_EQ(s.mailSubject, Settings::defaultMailSubject());
    EXPECT_EQ(s.smtpPort, 587);
}

TEST(Settings, PasswordIsStoredProtectedOrEmpty)
{
    TempFolder dir;
    const QString path = dir.file("sk.ini");
    Settings s;
    s.smtpPassword = QStringLiteral("tajne hasło");
    // With saving switched off the key is still written, but empty, although the password is set
    // in memory.
    s.smtpSavePassword = false;
    ASSERT_TRUE(s.write(path));
    IniFile ini(path);
    ini.load();
    // Checked apart from the value, so that an empty password is not confused with a missing key.
    EXPECT_TRUE(ini.hasKey("Poczta", "SMTPPass"));
    EXPECT_EQ(ini.readString("Poczta", "SMTPPass"), "");

    s.smtpSavePassword = true;
    ASSERT_TRUE(s.write(path));
    // Loaded again because ini still holds the content from before the second write.
    ini.load();
    const QString stored = ini.readString("Poczta", "SMTPPass");
    EXPECT_TRUE(SecretStore::isProtected(stored));
    // Searches the raw bytes of the whole file, so the password may not appear under another key
    // either.
    EXPECT_FALSE(testsupport::readAll(path).contains(QStringLiteral("tajne hasło").toUtf8()));
    EXPECT_EQ(Settings::read(path).smtpPassword, QStringLiteral("tajne hasło"));
    // The key lives outside the settings folder, readable by its owner only.
    const QFileInfo key(SecretStore::keyFilePath());
    EXPECT_NE(key.absolutePath(), QFileInfo(path).absolutePath());
    // The mask keeps just the read bits of group and others, and none of them may be set.
    EXPECT_EQ(key.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther), QFileDevice::Permissions());
}

TEST(Settings, PlainPasswordOfOlderFileIsReadAndRewrittenProtected)
{
    TempFolder dir;
    const QString path = dir.file("sk.ini");
    // A value without the protected form is taken as the password itself. The section
    // [Aktualizacja] is not one that Settings writes, and it has to outlive the rewrite.
    ASSERT_TRUE(testsupport::writeAll(path, "[Poczta]\r\ngSMTPZapiszHaslo=1\r\nSMTPPass=stare123\r\n[Aktualizacja]\r\nSprawdz=45000\r\n"));
    Settings s = Settings::read(path);
    EXPECT_EQ(s.smtpPassword, "stare123");
    // Nothing was edited in between: reading and writing once is enough to turn the plain password
    // into a protected one.
    ASSERT_TRUE(s.write(path));
    IniFile ini(path);
    ini.load();
    EXPECT_TRUE(SecretStore::isProtected(ini.readString("Poczta", "SMTPPass")));
    EXPECT_EQ(ini.readInt("Aktualizacja", "Sprawdz", 0), 45000) << "keys of other writers stay";
    EXPECT_EQ(Settings::read(path).smtpPassword, "stare123");
}

TEST(Settings, DamagedProtectedValueGivesEmptyPassword)
{
    // The prefix marks these as protected values, so if they cannot be opened the result is empty
    // and not the raw text.
    EXPECT_EQ(SecretStore::reveal(QStringLiteral("SKSB1:bm90IGEgYm94")), "");
    EXPECT_EQ(SecretStore::reveal(QStringLiteral("SKSB1:")), "");
    const QString sealed = SecretStore::protect("x");
    QString tampered = sealed;
    // Picks "B" where the character is already "A", so the text is certain to differ from the
    // sealed one.
    tampered[tampered.size() - 3] = tampered.at(tampered.size() - 3) == 'A' ? 'B' : 'A';
    EXPECT_EQ(SecretStore::reveal(tampered), "");
    // The untouched value still opens, so the empty result above comes from the one changed
    // character.
    EXPECT_EQ(SecretStore::reveal(sealed), "x");
}

TEST(Settings, InboxFoldersAndTheTextLayerOptionAreKeptAndAShorterListLeavesNoOldKeys)
{
    TempFolder dir;
    const QString path = dir.file("sk.ini");
    const Settings defaults = Settings::read(path);
    EXPECT_FALSE(defaults.pdfTextLayer) << "off until the user asks";
    EXPECT_FALSE(defaults.inboxAutomatic);
    EXPECT_TRUE(defaults.inboxFolders.isEmpty());

    Settings s;
    s.pdfTextLayer = true;
    s.inboxAutomatic = true;
    // The fields are path, group, binder and folder. The second entry leaves binder and folder
    // empty, which must survive the round trip too.
    s.inboxFolders = {{"/home/u/Skaner", 2, QStringLiteral("Faktury zakupu"), "2026"},
                      {"/home/u/Telefon/Zdjęcia", 1, {}, {}}};
    ASSERT_TRUE(s.write(path));
    Settings back = Settings::read(path);
    EXPECT_TRUE(back.pdfTextLayer);
    EXPECT_TRUE(back.inboxAutomatic);
    EXPECT_EQ(back.inboxFolders, s.inboxFolders);

    // The second entry moves up to number 1. The file still holds the keys numbered 2 from the
    // first write, and these have to go.
    back.inboxFolders.removeFirst();
    ASSERT_TRUE(back.write(path));
    IniFile ini(path);
    ini.load();
    // keys() lists everything in the section in file order, so a leftover such as Folder2 would
    // make this fail. Empty values are still written, as Segregator1 and Teczka1 show.
    EXPECT_EQ(ini.keys("Skrzynka"), QStringList({"Automatycznie", "Ilosc", "Folder1", "Grupa1", "Segregator1", "Teczka1"}));
    EXPECT_EQ(Settings::read(path).inboxFolders, back.inboxFolders);
}
