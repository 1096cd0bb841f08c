/*
 * Checks how interface texts are looked up, collected and saved per language, and how texts with
 * placeholders are filled in. The LANG_admin tests each use a new temporary program folder:
 * SetLanguage loads the list of a language, GetText looks a text up and adds it if it is missing,
 * and the next SetLanguage writes the grown list. A file can therefore be checked only after a
 * second SetLanguage call.
 */
#include "lang/LangAdmin.h"
#include "TestFolders.h"

#include <QDir>
#include <gtest/gtest.h>

using testsupport::TempFolder;

namespace {

// The slash is added because languageFilePath gets the folder in the same form as SetLanguage
// does.
QString langFile(const TempFolder& program, const QString& code)
{
    return LANG_admin::languageFilePath(program.path() + "/", code);
}

} // namespace

TEST(LangAdmin, PolishReturnsTextAndTouchesNothing)
{
    TempFolder program;
    LANG_admin lang;
    EXPECT_EQ(lang.GetText("KOM", "Pytanie"), "Pytanie");
    EXPECT_TRUE(lang.translations().isEmpty());
    lang.SetLanguage(program.path() + "/", "PL");
    EXPECT_TRUE(QDir(program.path()).isEmpty()) << "switching PL to PL writes nothing";
}

TEST(LangAdmin, MissingTextsGrowTheListAndAreWrittenSortedWithBom)
{
    TempFolder program;
    ASSERT_TRUE(QDir(program.path()).mkpath("LANG"));
    LANG_admin lang;
    lang.SetLanguage(program.path() + "/", "EN");   // no file yet
    EXPECT_EQ(lang.GetText("KOM", "Żółw"), "Żółw");
    // The first lookup returned the bare text but stored it with the NEW_ prefix, which is what
    // every later lookup gets.
    EXPECT_EQ(lang.GetText("KOM", "Żółw"), "NEW_Żółw") << "second lookup finds the added entry";
    EXPECT_EQ(lang.GetText("KOM", "ala"), "ala");
    EXPECT_EQ(lang.GetText("KOM", "Bela"), "Bela");
    lang.SetLanguage(program.path() + "/", "PL");
    EXPECT_TRUE(lang.translations().isEmpty());
    // The order ala, Bela, Żółw ignores case; a plain byte order would put the capital B first.
    const QByteArray expected = QByteArray("\xEF\xBB\xBF") +
        QStringLiteral("KOM_ala=NEW_ala\r\nKOM_Bela=NEW_Bela\r\nKOM_Żółw=NEW_Żółw\r\n").toUtf8();
    EXPECT_EQ(testsupport::readAll(langFile(program, "EN")), expected);
}

TEST(LangAdmin, FileLookupRules)
{
    TempFolder program;
    ASSERT_TRUE(QDir(program.path()).mkpath("LANG"));
    // Lines end in LF, CR and CR LF in turn, and all three must be split. Each line is cut at its
    // first '=': KOM_a=b=Never gives the key KOM_a and the value b=Never, so looking up "a=b"
    // finds nothing.
    const QByteArray file = QByteArray("\xEF\xBB\xBF") + QStringLiteral(
        "kom_Kopia została utworzona.=Copy made.\n"
        "KOM_Wynik=a=b\r"
        "KOM_a=b=Never\r\n"
        "line without equals\r\n").toUtf8();
    ASSERT_TRUE(testsupport::writeAll(langFile(program, "EN"), file));
    LANG_admin lang;
    lang.SetLanguage(program.path() + "/", "EN");
    struct Case { QString section, text, expected; } cases[] = {
        {"KOM", QStringLiteral("Kopia została utworzona."), "Copy made."},   // section case differs
        {"KOM", "Wynik", "a=b"},                                            // value keeps its '='
        {"KOM", "a=b", "a=b"},                                              // a Polish text with '=' never matches
    };
    for (const auto& c : cases)
        EXPECT_EQ(lang.GetText(c.section, c.text), c.expected) << c.text.toStdString();
    EXPECT_TRUE(lang.translations().contains("line without equals"));
}

TEST(LangAdmin, MultiLineTextIsOneEntryButNeverMatchesAfterReadBack)
{
    TempFolder program;
    ASSERT_TRUE(QDir(program.path()).mkpath("LANG"));
    const QString text = QStringLiteral("Pobrana została nowa wersja programu.\r\nUruchom ponownie program.");
    LANG_admin lang;
    lang.SetLanguage(program.path() + "/", "EN");
    lang.GetText("KOM", text);
    EXPECT_EQ(lang.translations().size(), 1);
    lang.SetLanguage(program.path() + "/", "EN");  // writes and reads back at once
    // The CR LF inside the text splits the saved entry into separate lines, so its full key is
    // gone after reading back and GetText falls back to the text itself.
    EXPECT_EQ(lang.GetText("KOM", text), text);
}

TEST(LangAdmin, UnwritableLanguageFolderIsSilent)
{
    TempFolder program;   // no LANG folder: writing fails quietly
    LANG_admin lang;
    lang.SetLanguage(program.path() + "/", "DE");
    EXPECT_EQ(lang.GetText("KOM", "Tak"), "Tak");
    lang.SetLanguage(program.path() + "/", "PL");
    EXPECT_EQ(lang.GetText("KOM", "Tak"), "Tak");
}

TEST(PP_LangManager, FormattedTexts)
{
    registerDefaultFormattedTexts();
    PP_LangManager& m = langManager();
    EXPECT_EQ(m.GetFormatted(QStringLiteral("Załączniki (%d)"), 3), QStringLiteral("Załączniki (3)"));
    EXPECT_EQ(m.GetFormatted(QString::fromLatin1(kFileOpenElsewhereKey), QStringLiteral("/tmp/a.pdf")),
              QStringLiteral("Plik [/tmp/a.pdf] jest otwarty w innym programie. Zamknij program i ponownie uruchom funkcję."));
    PP_LangManager own;
    // The entry holds a backslash and an n, not a line feed; GetFormatted turns the pair into CR
    // LF. The lookup also ignores the case of the key and leaves out its _PL ending.
    own.AddEntry("linie_PL=pierwsza\\ndruga %s");
    EXPECT_EQ(own.GetFormatted("LINIE", "x"), "pierwsza\r\ndruga x");
}
