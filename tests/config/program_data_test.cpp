// Where the program finds the files it ships (language files, the manual).
#include "config/ProgramData.h"
#include "TestFolders.h"

#include <QDir>
#include <gtest/gtest.h>

using testsupport::TempFolder;

TEST(ProgramData, FindsShippedFilesInEachLayout)
{
    // Each row creates the folders in made, starts from program and expects the data in expected.
    // A place counts as found if it holds LANG or help, and share/skrytnik is preferred to a
    // folder beside the program. If nothing is found, the installed path is returned all the same,
    // so the result need not exist.
    struct Case { const char* name; QStringList made; const char* program; const char* expected; } cases[] = {
        {"installed tree", {"usr/bin", "usr/share/skrytnik/LANG"}, "usr/bin", "usr/share/skrytnik/"},
        {"installed tree, help only", {"opt/s/bin", "opt/s/share/skrytnik/help"}, "opt/s/bin", "opt/s/share/skrytnik/"},
        {"build folder staging", {"build/share/skrytnik/LANG"}, "build", "build/share/skrytnik/"},
        {"portable edition", {"Skrytnik/LANG"}, "Skrytnik", "Skrytnik/"},
        {"nothing shipped", {"usr/bin"}, "usr/bin", "usr/share/skrytnik/"},
        {"installed wins over a stray folder", {"usr/bin/LANG", "usr/share/skrytnik/help"}, "usr/bin",
         "usr/share/skrytnik/"},
    };
    for (const auto& c : cases) {
        TempFolder root;
        for (const QString& folder : c.made)
            ASSERT_TRUE(QDir(root.path()).mkpath(folder));
        // The program folder is passed with a closing slash, and the result ends with one too, so
        // file names can be appended directly.
        const QString program = root.file(c.program) + "/";
        EXPECT_EQ(ProgramData::folder(program), root.file(c.expected)) << c.name;
        EXPECT_EQ(ProgramData::helpPdf(program), root.file(c.expected) + "help/help.pdf") << c.name;
    }
}
