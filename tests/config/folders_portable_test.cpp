/*
 * Checks on real files how the program chooses its folders and how a waiting program update is
 * moved into place. Folders::resolve works out the edition from the program's path and fills
 * ProgramState; adoptArchive later points the data side of that state at the folder of an opened
 * archive. The update cases cover two routes: the launcher, which makes a plan from its own file
 * name and swaps files by it, and PortableAdmin, which renames them itself. Several tests share
 * the documents and configuration folders and one PortableAdmin instance, so they have to clear or
 * restore what others would trip over.
 */
#include "config/Folders.h"
#include "config/Portable.h"
#include "config/ProgramState.h"
#include "TestFolders.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QStandardPaths>
#include <gtest/gtest.h>

using testsupport::TempFolder;

namespace {

// Two tests delete this folder with everything in it, so a test run needs it to resolve to a
// scratch location.
QString documents() { return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation); }
QString config() { return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation); }

} // namespace

TEST(Folders, InstalledEditionUsesConfigAndDocuments)
{
    TempFolder program;
    // A data folder left by another test must not be found here: an existing "ZV - Skrytnik" would
    // be chosen instead of "Skrytnik", as the next test shows.
    QDir(documents()).removeRecursively();
    ProgramState state;
    // Only the path is given; no program file exists there. The file name is not the portable one,
    // which makes this the installed edition.
    Folders::resolve(state, program.file("skrytnik"));
    EXPECT_FALSE(state.portable);
    EXPECT_EQ(state.configFolder, config() + "/varnhold/skrytnik/");
    EXPECT_EQ(state.settingsFile, config() + "/varnhold/skrytnik/sk.ini");
    EXPECT_EQ(state.dataFolder, documents() + "/Skrytnik/");
    // The run's own folder inside "Temp" (see WorkingFolders below).
    EXPECT_TRUE(QRegularExpression("^" + QRegularExpression::escape(documents()) + "/Skrytnik/Temp/skrytnik-[a-z0-9]{8}/$")
                    .match(state.tempFolder)
                    .hasMatch())
        << state.tempFolder.toStdString();
    for (const QString& folder : {state.configFolder, state.dataFolder, state.exportFolder, state.previewFolder, state.tempFolder})
        EXPECT_TRUE(QDir(folder).exists()) << folder.toStdString();
    // No template lies beside the program, so the .mdb name is the answer. The next test puts
    // baza.temp there, and then that file is chosen.
    EXPECT_EQ(state.databaseTemplate, program.file("baza.mdb"));
    EXPECT_EQ(Folders::defaultArchivePath(state), documents() + "/Skrytnik/skrytn.skdb");
    EXPECT_EQ(state.settings.smtpPort, 587) << "settings read (defaults without a file)";
}

TEST(Folders, OlderDataFolderWinsAndLegacyGroupFileIsCopiedOnce)
{
    TempFolder program;
    QDir(documents()).removeRecursively();
    ASSERT_TRUE(QDir().mkpath(documents() + "/ZV - Skrytnik"));
    ASSERT_TRUE(QDir().mkpath(config() + "/varnhold/skrytnik"));
    // The older group file lies in the configuration folder, while state.groupFile belongs to the
    // data folder, so resolve has to copy it across.
    testsupport::writeAll(config() + "/varnhold/skrytnik/grupy.ini", "[grupy]\r\nCount=0\r\n");
    testsupport::writeAll(program.file("baza.temp"), "");
    ProgramState state;
    Folders::resolve(state, program.file("skrytnik"));
    EXPECT_EQ(state.dataFolder, documents() + "/ZV - Skrytnik/");
    EXPECT_EQ(state.databaseTemplate, program.file("baza.temp"));
    EXPECT_EQ(testsupport::readAll(state.groupFile), QByteArray("[grupy]\r\nCount=0\r\n"));
    // The copy now says Count=1 and the source still Count=0, so a second copy by resolve would
    // show in the comparison below.
    testsupport::writeAll(state.groupFile, "[grupy]\r\nCount=1\r\n");
    Folders::resolve(state, program.file("skrytnik"));
    EXPECT_EQ(testsupport::readAll(state.groupFile), QByteArray("[grupy]\r\nCount=1\r\n")) << "never overwritten";
    // Both places are shared with other tests. A leftover group file would be copied into their
    // data folders, and a leftover "ZV - Skrytnik" would win over the usual name.
    QFile::remove(config() + "/varnhold/skrytnik/grupy.ini");
    QDir(documents()).removeRecursively();
}

TEST(Folders, OpeningAnArchiveMovesDataFolderAlong)
{
    TempFolder program, other;
    ProgramState state;
    Folders::resolve(state, program.file("skrytnik"));
    // The archive file itself is never created; its path is enough to move the data, attachment,
    // export and preview folders and the group file along.
    Folders::adoptArchive(state, other.file("biuro.skdb"));
    EXPECT_EQ(state.archivePath, other.file("biuro.skdb"));
    EXPECT_EQ(state.dataFolder, other.path() + "/");
    EXPECT_EQ(state.attachmentFolder, other.path() + "/ZV_Files/");
    EXPECT_EQ(state.groupFile, other.file("grupy.ini"));
    // Only the start is compared, because the rest of the name belongs to this run, as with the
    // temporary folder above.
    EXPECT_TRUE(state.previewFolder.startsWith(other.path() + "/Podglad/skrytnik-")) << state.previewFolder.toStdString();
    EXPECT_TRUE(QDir(state.previewFolder).exists());
    EXPECT_TRUE(QDir(state.attachmentFolder).exists());
    EXPECT_TRUE(QDir(state.exportFolder).exists());
}

TEST(Folders, PortableEditionKeepsEverythingUnderItsRoot)
{
    TempFolder root;
    // The portable program lives in "App" and its data beside it in "Dane", so the root is one
    // level above the program's folder.
    ASSERT_TRUE(QDir(root.path()).mkpath("App"));
    ProgramState state;
    Folders::resolve(state, root.file("App/skrytnikportable"));   // the name matches ignoring case
    EXPECT_TRUE(state.portable);
    EXPECT_EQ(state.configFolder, root.path() + "/App/Config/");
    EXPECT_EQ(state.dataFolder, root.path() + "/Dane/");
    EXPECT_TRUE(QDir(root.file("App/wersje_programu")).exists());
    EXPECT_EQ(PortableAdmin::instance().portableMark(), " PORTABLE");
    // The instance is shared by the whole process and reports the portable edition after resolve.
    // Without this call later tests would still see it as portable.
    PortableAdmin::instance().setUp(root.file("App/skrytnik"), "SkrytnikPortable");   // back to installed
}

TEST(Launcher, NamingRules)
{
    // "startSkrytnikstart" leads to the same target as "Skrytnikstart", so a "start" at the front
    // does not end up in the program's name. Files that are no launcher get an empty target.
    struct Case { QString file; bool launcher; QString target; } cases[] = {
        {"/opt/x/Skrytnikstart", true, "/opt/x/App/SkrytnikPortable"},
        {"/opt/x/startSkrytnikstart", true, "/opt/x/App/SkrytnikPortable"},
        {"/opt/x/START", false, ""},
        {"/opt/x/Skrytnik", false, ""},
    };
    for (const auto& c : cases) {
        const LauncherPlan plan = planLauncher(c.file);
        EXPECT_EQ(plan.isLauncher, c.launcher) << c.file.toStdString();
        EXPECT_EQ(plan.target, c.target);
    }
    EXPECT_EQ(planLauncher("/opt/x/Skrytnikstart").updateFile, "/opt/x/App/SkrytnikPortable.update");
}

TEST(Launcher, SwapsPendingUpdateReplacingOlderCopy)
{
    TempFolder root;
    QDir(root.path()).mkpath("App");
    testsupport::writeAll(root.file("App/SkrytnikPortable"), "v1");
    testsupport::writeAll(root.file("App/SkrytnikPortable.update"), "v2");
    // Three different contents show where each file ends up: v2 becomes the program, v1 becomes
    // the old copy, and v0 is gone. An existing .old file must therefore not block the swap.
    testsupport::writeAll(root.file("App/SkrytnikPortable.old"), "v0");
    const LauncherPlan plan = planLauncher(root.file("Skrytnikstart"));
    ASSERT_TRUE(swapLauncherUpdate(plan));
    EXPECT_EQ(testsupport::readAll(root.file("App/SkrytnikPortable")), "v2");
    EXPECT_EQ(testsupport::readAll(root.file("App/SkrytnikPortable.old")), "v1");
    EXPECT_FALSE(QFile::exists(root.file("App/SkrytnikPortable.update")));
    ASSERT_TRUE(swapLauncherUpdate(plan)) << "nothing pending is fine";
    EXPECT_EQ(testsupport::readAll(root.file("App/SkrytnikPortable")), "v2");
}

TEST(PortableUpdate, AppliedAtEndOnlyInPortableEdition)
{
    TempFolder root;
    QDir(root.path()).mkpath("App");
    const QString program = root.file("App/SkrytnikPortable");
    testsupport::writeAll(program, "old");
    testsupport::writeAll(root.file("App/SkrytnikPortable.update"), "new");

    // Separate objects instead of the shared instance, so the edition set here does not reach
    // other tests.
    PortableAdmin installed;
    installed.setUp(root.file("App/Skrytnik"), "SkrytnikPortable");
    // An update really waits beside the installed program, so its staying in place is due to the
    // edition and not to a missing file.
    testsupport::writeAll(root.file("App/Skrytnik.update"), "x");
    installed.applyPendingUpdate();
    EXPECT_TRUE(QFile::exists(root.file("App/Skrytnik.update"))) << "installed edition moves nothing";

    PortableAdmin portable;
    ASSERT_TRUE(portable.setUp(program, "SkrytnikPortable"));
    // Two renames in a fixed order: the running program first gives up its name to the
    // "_wersja_ostatnia" copy, and only then can the update take that name.
    portable.applyPendingUpdate();
    EXPECT_EQ(testsupport::readAll(program), "new");
    EXPECT_EQ(testsupport::readAll(root.file("App/SkrytnikPortable_wersja_ostatnia")), "old");

    // A latest-version file from an earlier update blocks both renames; the update waits.
    testsupport::writeAll(root.file("App/SkrytnikPortable.update"), "newer");
    portable.applyPendingUpdate();
    EXPECT_EQ(testsupport::readAll(program), "new");
    EXPECT_EQ(testsupport::readAll(root.file("App/SkrytnikPortable.update")), "newer");
}
