// The program's own leftovers in "Temp" and "Podglad" go after a day; nothing else does.
#include "config/Folders.h"
#include "config/ProgramState.h"
#include "TestFolders.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

using testsupport::TempFolder;

// Both states adopt the same archive, as two program runs started side by side would, so no folder
// name may be derived from the archive path alone.
TEST(WorkingFolders, EachRunHasFoldersOfItsOwnMadeExclusively)
{
    TempFolder archive;
    ProgramState one, two;
    Folders::adoptArchive(one, archive.file("skrytn.skdb"));
    Folders::adoptArchive(two, archive.file("skrytn.skdb"));
    EXPECT_NE(one.tempFolder, two.tempFolder);
    EXPECT_NE(one.previewFolder, two.previewFolder);
    for (const ProgramState* s : {&one, &two}) {
        // The folder paths end with a separator, and QFileInfo would then return the folder itself
        // as its parent, so cleanPath strips it first.
        EXPECT_EQ(QFileInfo(QDir::cleanPath(s->tempFolder)).absolutePath(), archive.file("Temp"));
        EXPECT_TRUE(QDir(s->tempFolder).exists());
        EXPECT_EQ(QFileInfo(QDir::cleanPath(s->tempFolder)).permissions() & (QFile::ReadOther | QFile::ReadGroup), 0);
    }
    // Moving to another archive leaves no empty folder of this run behind.
    TempFolder other;
    // Copied before the second call, so the check below looks at the first archive's folder
    // whatever the state holds by then.
    const QString left = one.tempFolder;
    Folders::adoptArchive(one, other.file("skrytn.skdb"));
    EXPECT_FALSE(QDir(left).exists());
}

TEST(WorkingFolders, OnlyOurFilesOlderThanADayAndNotOpenAreRemoved)
{
    TempFolder archive;
    ProgramState state;
    Folders::adoptArchive(state, archive.file("skrytn.skdb"));
    const QDateTime now = QDateTime::currentDateTime().addDays(2);   // every file made now is two days old then

    // These two names must pass as folders of an earlier run while "skrytnik-nieNasz" below must
    // not, so the prefix alone does not decide.
    const QString earlier = archive.file("Temp/skrytnik-0earlier");
    const QString earlierPreview = archive.file("Podglad/skrytnik-0preview");
    // Four rows have `stays` false, which is where the expected count of removals comes from.
    const struct
    {
        QString path;
        bool fresh;       // touched an hour before `now`
        bool held;        // kept open by this test
        bool stays;
        const char* why;
    } cases[] = {
        {earlier + "/Załącznik nr 1) Faktura_1.pdf", false, false, false, "an old copy of an earlier run"},
        {earlier + "/wysylka-ab12cd/skan_1.jpg", false, false, false, "an old send's copy left by a crash"},
        {earlierPreview + "/Umowa.pdf", false, false, false, "an old preview copy"},
        {earlier + "/lista dokumentów.csv", true, false, true, "a fresh file of ours"},
        {earlier + "/otwarty.pdf", false, true, true, "an old file still open"},
        {state.tempFolder + "skan.jpg", false, false, false, "an old file of this very run"},
        {archive.file("Temp/moje notatki.txt"), false, false, true, "the user's own file in Temp"},
        {archive.file("Temp/Moje/umowa.pdf"), false, false, true, "the user's own folder in Temp"},
        {archive.file("Temp/skrytnik-nieNasz/umowa.pdf"), false, false, true, "a folder that only looks like ours"},
        {archive.file("Podglad/zdjecie.jpg"), false, false, true, "the user's own file in Podglad"},
    };
    // The files stay open through the removal, and they are held by pointer because a QFile cannot
    // be copied.
    QList<QFile*> held;
    for (const auto& c : cases) {
        ASSERT_TRUE(QDir().mkpath(QFileInfo(c.path).absolutePath()));
        ASSERT_TRUE(testsupport::writeAll(c.path, "x")) << c.why;
        // Writing the file stamped it with the real time, so a fresh one is moved to an hour
        // before `now`, about 47 hours ahead of the real clock.
        if (c.fresh) {
            QFile f(c.path);
            ASSERT_TRUE(f.open(QIODevice::ReadWrite));
            ASSERT_TRUE(f.setFileTime(now.addSecs(-3600), QFileDevice::FileModificationTime));
        }
        if (c.held) {
            held << new QFile(c.path);
            ASSERT_TRUE(held.last()->open(QIODevice::ReadOnly));
        }
    }

    // Only files are counted: the emptied folders checked below go too, yet the result stays 4.
    EXPECT_EQ(Folders::removeLeftovers(state, now), 4);
    for (const auto& c : cases)
        EXPECT_EQ(QFile::exists(c.path), c.stays) << c.why;
    EXPECT_FALSE(QDir(earlier + "/wysylka-ab12cd").exists()) << "emptied folders go";
    EXPECT_FALSE(QDir(earlierPreview).exists()) << "an earlier run's emptied folder goes";
    // Its only file, skan.jpg, has just been removed, so being empty is no reason to drop the
    // current run's folder.
    EXPECT_TRUE(QDir(state.tempFolder).exists()) << "this run keeps its folder";
    EXPECT_TRUE(QDir(state.previewFolder).exists());
    qDeleteAll(held);
}
