// The main window tells what the check after the open found, and mends a broken index.
#include "UiRig.h"
#include "app/FileTextWorker.h"
#include "app/TrashCleanup.h"
#include "db/BackgroundCheck.h"

#include <QSignalSpy>
#include <QSqlQuery>
#include <QTest>

using namespace uitest;
using testsupport::RecordingDialogs;

TEST(BackgroundCheckWindow, ABrokenSearchIndexFoundAfterTheOpenIsRebuiltWithANote)
{
    PrivateHome home;
    RecordingDialogs dialogs;
    SelectionDialogScript script;
    script.steps = {{SelectionDialogScript::NewAt, {}}};
    Rig rig;
    rig.start();
    for (int i = 0; i < 30; ++i)
        rig.add(1, QStringLiteral("Umowa %1").arg(i));
    // The reader of the files' text opens its own connection, whose checks at open
    // would mend the index before the check under test sees it.
    rig.window.fileTextWorker()->stopReading();
    // So does the start-up purge of the trash.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !rig.window.trashCleanup()->isRunning(); }, 60000));
    QSqlQuery q = rig.dm.newQuery();
    ASSERT_TRUE(q.exec("delete from DK_ITEMS_FTS_data where id > 10"));
    q.finish();

    BackgroundCheck* check = rig.window.backgroundCheck();
    QSignalSpy finished(check, &BackgroundCheck::finished);
    ASSERT_TRUE(check->startIfDue(rig.state.settingsFile, rig.dm.path(), 0));
    ASSERT_TRUE(finished.wait(60000));
    ASSERT_FALSE(dialogs.messages.isEmpty());
    EXPECT_TRUE(dialogs.messages.last().contains("został odbudowany")) << dialogs.messages.last().toStdString();
    EXPECT_FALSE(BackgroundCheck::run(rig.dm.path()).searchIndexBroken);

    dialogs.answers = {UserDialogs::Yes};
    rig.window.close();
}
