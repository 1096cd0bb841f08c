// A binder file that cannot be read or written is told once, by the services the
// windows and commands call, in the texts users know.
#include "app/ArchiveSession.h"
#include "config/Groups.h"
#include "config/ProgramState.h"
#include "RecordingDialogs.h"
#include "TestFolders.h"

#include <QDir>

#include <gtest/gtest.h>

TEST(BinderMessages, FailuresAreToldWithTheGroupsNameInTheStoredTexts)
{
    testsupport::TempFolder dir;
    testsupport::RecordingDialogs dialogs;
    GroupList groups;
    groups.setDefaults();
    ProgramState state;
    state.setCurrentGroup(1);
    const QString name = GroupList::displayName(*groups.byCode(1));

    state.binderFile = dir.file("brak/segregatory.ini");   // its folder is missing
    state.binders.addBinderAndFolder("Nowy", "");
    EXPECT_FALSE(ArchiveSession::writeBinders(state, groups));

    ASSERT_TRUE(QDir(dir.path()).mkdir("segregatory.ini"));   // a folder cannot be read as the file
    state.binderFile = dir.file("segregatory.ini");
    EXPECT_FALSE(ArchiveSession::readBinders(state, groups));

    // The write text keeps its old spelling: users and their notes search for it.
    EXPECT_EQ(dialogs.messages,
              QStringList({QStringLiteral("Wysąpił błąd podczas zapisu segregatorów do pliku dla grupy: ") + name,
                           QStringLiteral("Wystąpił błąd podczas wczytania segregatorów z pliku dla grupy: ") + name}));

    dialogs.messages.clear();
    state.binderFile = dir.file("segregatory2.ini");
    EXPECT_TRUE(ArchiveSession::writeBinders(state, groups));
    EXPECT_TRUE(ArchiveSession::readBinders(state, groups));
    EXPECT_TRUE(dialogs.messages.isEmpty());
}
