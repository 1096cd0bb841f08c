// The window's side of the update check: the progress strip during a download.
#include "LoopbackServer.h"
#include "RecordingDialogs.h"
#include "TestFolders.h"
#include "base/IniFile.h"
#include "ui/main/UpdateCommand.h"
#include "update/UpdateRules.h"

#include <QDir>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <gtest/gtest.h>

using namespace updatetest;

// Runs one portable update through UpdateCommand and records how the progress strip looks when the
// flow signals the start and the end of the download. The program address leads to a file the
// service does not deliver, so the strip has to open and close around a failed download. The event
// loop inside done.wait() drives the network work, and the answer to the question has to be queued
// before the command starts.
TEST(UpdateCommand, TheDownloadOpensTheStripWithItsTextsAndClosesIt)
{
    LoopbackServer server;
    ASSERT_TRUE(server.running());
    server.setAnswer("OK:2.7.0.0");
    testsupport::TempFolder dir;
    QDir(dir.path()).mkpath("App");
    IniFile ini(dir.file("sk.ini"));
    ini.writeString("Aktualizacja", "Adres", server.address());
    ini.writeString("Aktualizacja", "AdresProgramu", server.address() + "brak/SkrytnikPortable");
    ASSERT_TRUE(ini.save());

    QFrame strip;
    strip.setFixedHeight(1);
    auto* label = new QLabel(&strip);
    auto* bar = new QProgressBar(&strip);
    auto* layout = new QHBoxLayout(&strip);
    layout->addWidget(label);
    layout->addWidget(bar, 1);
    // isVisible() on a child is true only while its parents are shown, so without this the button
    // check in the lambda would give 0.
    strip.show();
    UpdateEnvironment env{dir.file("sk.ini"), "2.6.0.0", true, dir.file("App/SkrytnikPortable"),
                          dir.file("App/SkrytnikPortable.update")};
    UpdateCommand command(env, &strip, label, bar);
    QStringList seen;
    QObject::connect(&command.flow(), &UpdateFlow::downloadStarted, [&] {
        seen << QString("%1 %2 %3 %4").arg(strip.maximumHeight()).arg(label->text(), bar->format())
                    .arg(strip.findChild<QPushButton*>("ButtonPrzerwijPobieranie")->isVisible());
    });
    QObject::connect(&command.flow(), &UpdateFlow::downloadEnded, [&] { seen << QString::number(strip.maximumHeight()); });
    testsupport::RecordingDialogs dialogs;
    dialogs.answers = {UserDialogs::Yes};
    QSignalSpy done(&command.flow(), &UpdateFlow::done);
    command.runMenuCommand();
    ASSERT_TRUE(done.wait(20000));
    // maximumHeight is 30 while open and back to the initial 1 when closed. format() returns the
    // raw template, hence the literal %p%, and the last 1 is the visible cancel button.
    EXPECT_EQ(seen, (QStringList{"30 Plik: 1/1 Plik aplikacji %p% 1", "1"}));
    EXPECT_EQ(dialogs.messages, QStringList{"Program nie został poprawnie zaktualizowany.\r\nSpróbuj ponownie!"});
}
