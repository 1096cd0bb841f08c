// Language files that ship with the program (read only) and the user's own file in the
// configuration folder, which takes the "NEW_" lines.
#include "lang/LangAdmin.h"
#include "TestFolders.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <gtest/gtest.h>

using testsupport::TempFolder;

namespace {

const QByteArray kBom("\xEF\xBB\xBF");

struct ShippedAndUser
{
    TempFolder shipped;
    TempFolder user;
    QString shippedFile() const { return LANG_admin::languageFilePath(shipped.path() + "/", "EN"); }
    QString userFile() const { return LANG_admin::languageFilePath(user.path() + "/", "EN"); }
    QString userFolder() const { return user.path() + "/"; }

    explicit ShippedAndUser(const QByteArray& shippedLines)
    {
        QDir(shipped.path()).mkpath("LANG");
        testsupport::writeAll(shippedFile(), kBom + shippedLines);
        QFile::setPermissions(shippedFile(), QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
    }
};

} // namespace

TEST(ShippedLanguage, TranslatesFromShippedFileAndWritesOnlyNewLinesToUserFolder)
{
    ShippedAndUser f(QStringLiteral("KOM_Pytanie=Question\r\nKOM_KAT_Czynność=Activity\r\n").toUtf8());
    const QByteArray shippedBefore = testsupport::readAll(f.shippedFile());
    LANG_admin lang;
    lang.setShippedFolder(f.shipped.path() + "/");
    lang.SetLanguage(f.userFolder(), "EN");
    EXPECT_EQ(lang.GetText("kom", "Pytanie"), "Question");
    EXPECT_EQ(lang.GetText("KOM_KAT", QStringLiteral("Czynność")), "Activity");
    EXPECT_EQ(lang.GetText("KOM", QStringLiteral("Żółw")), QStringLiteral("Żółw"));

    lang.SetLanguage(f.userFolder(), "PL");   // the user folder has no LANG yet
    EXPECT_EQ(testsupport::readAll(f.userFile()), kBom + QStringLiteral("KOM_Żółw=NEW_Żółw\r\n").toUtf8());
    EXPECT_EQ(testsupport::readAll(f.shippedFile()), shippedBefore) << "the shipped file is never written";

    // Back in English: shipped translations and the user's line are there again.
    lang.SetLanguage(f.userFolder(), "EN");
    EXPECT_EQ(lang.GetText("KOM", "Pytanie"), "Question");
    EXPECT_EQ(lang.GetText("KOM", QStringLiteral("Żółw")), QStringLiteral("NEW_Żółw"));
}

TEST(ShippedLanguage, UserTranslationWinsButUserPlaceholderNeverHidesShippedOne)
{
    ShippedAndUser f("KOM_Pytanie=Question\r\nKOM_Tak=Yes\r\n");
    QDir(f.user.path()).mkpath("LANG");
    // An older run wrote a placeholder for Pytanie; the user translated Tak their own way.
    testsupport::writeAll(f.userFile(), kBom + "KOM_Pytanie=NEW_Pytanie\r\nKOM_tak=Yep\r\nKOM_Nie=No\r\n");
    LANG_admin lang;
    lang.setShippedFolder(f.shipped.path() + "/");
    lang.SetLanguage(f.userFolder(), "EN");
    struct Case { const char* text; const char* expected; } cases[] = {
        {"Pytanie", "Question"},   // shipped translation, the placeholder is dropped
        {"Tak", "Yep"},            // the user's own translation
        {"Nie", "No"},             // only in the user's file
    };
    for (const auto& c : cases)
        EXPECT_EQ(lang.GetText("KOM", c.text), c.expected) << c.text;

    lang.SetLanguage(f.userFolder(), "EN");   // EN to EN writes and reads back at once
    EXPECT_EQ(testsupport::readAll(f.userFile()), kBom + "KOM_Nie=No\r\nKOM_tak=Yep\r\n");
    EXPECT_EQ(lang.GetText("KOM", "Tak"), "Yep");
}

TEST(ShippedLanguage, SameFolderForBothIsReadOnceAndKeepsEveryLine)
{
    // The portable edition keeps LANG/ beside the program: shipped and user file are one.
    ShippedAndUser f("KOM_Pytanie=Question\r\n");
    QFile::setPermissions(f.shippedFile(), QFile::ReadOwner | QFile::WriteOwner);
    LANG_admin lang;
    lang.setShippedFolder(f.shipped.path() + "/");
    lang.SetLanguage(f.shipped.path() + "/", "EN");
    lang.GetText("KOM", "Tak");
    lang.SetLanguage(f.shipped.path() + "/", "PL");
    EXPECT_EQ(testsupport::readAll(f.shippedFile()), kBom + "KOM_Pytanie=Question\r\nKOM_Tak=NEW_Tak\r\n");
}

TEST(ShippedLanguage, EnglishFileTranslatesEveryFixedTextOfTheProgram)
{
    const QString source = QStringLiteral(SKRYTNIK_SOURCE_DIR);
    const QString english = source + "/resources/LANG/EN.txt";
    const QByteArray bytes = testsupport::readAll(english);
    ASSERT_TRUE(bytes.startsWith(kBom));
    const QStringList lines = QString::fromUtf8(bytes.mid(3)).split("\r\n");
    ASSERT_TRUE(lines.constLast().isEmpty()) << "every line ends with CR LF";
    for (qsizetype i = 0; i + 1 < lines.size(); ++i) {
        const QString& line = lines.at(i);
        EXPECT_FALSE(line.contains('\n') || line.contains('\r')) << line.toStdString();
        EXPECT_GT(line.indexOf('='), 0) << line.toStdString();
        EXPECT_FALSE(line.mid(line.indexOf('=') + 1).startsWith("NEW_")) << "untranslated: " << line.toStdString();
    }

    QProcess check;
    check.start("/usr/bin/python3", {source + "/scripts/lang-texts.py", "--check", english});
    ASSERT_TRUE(check.waitForFinished(60000));
    EXPECT_EQ(check.exitCode(), 0)
        << "texts looked up in src/ without an English translation (add them to resources/LANG/EN.txt, "
           "scripts/lang-texts.py --missing lists them):\n"
        << check.readAllStandardOutput().toStdString() << check.readAllStandardError().toStdString();

    // A known text really comes out in English through the real file.
    LANG_admin lang;
    lang.setShippedFolder(source + "/resources/");
    TempFolder user;
    lang.SetLanguage(user.path() + "/", "EN");
    EXPECT_EQ(lang.GetText("KOM", QStringLiteral("Czy chcesz zamknąć program?")), "Do you want to close the program?");
}
