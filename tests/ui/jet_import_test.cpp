#include "JetFixture.h"
#include "RecordingDialogs.h"
#include "TestArchive.h"
#include "UiRig.h"
#include "TestFolders.h"
#include "ui/dialogs/TFormImportDanych.h"
#include "ui/main/DocumentListPanel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QProgressBar>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTableView>

using testsupport::RecordingDialogs;
using uitest::PrivateHome;
using uitest::Rig;
using uitest::SelectionDialogScript;

namespace {

int rows(TBazaDM& dm, const QString& table)
{
    QSqlQuery q = dm.newQuery();
    q.exec("select count(*) from " + table);
    return q.next() ? q.value(0).toInt() : -1;
}

// Runs the dialog modally; act() works on it while it is shown, then it is closed.
void withDialog(TFormImportDanych& d, const std::function<void()>& act)
{
    QTimer::singleShot(0, &d, [&] {
        act();
        d.findChild<QPushButton*>("ButtonZamknij")->click();
    });
    d.runDialog();
}

} // namespace

// Each opening starts afresh from the other program's settings; the checks come in
// their order; an import fills the progress bar and reports its counts; the dialog stays
// open for another import and the result flag lives for the whole opening.
TEST(ImportDanychWindow, OpeningChecksImportAndSummary)
{
    testsupport::TestArchive a;
    a.state.setCurrentGroup(2);
    a.store->groups.items()[1].name = "Dom";
    testsupport::TempFolder data;
    jettest::copyFixture("mirovex", data.file("mx"));
    const QString file = data.file("mx/dokumenty.mvx");
    a.state.otherProgramSettings = data.file("mx.ini");
    testsupport::writeAll(a.state.otherProgramSettings, ("[Baza]\r\nPlik=" + file + "\r\n").toUtf8());
    RecordingDialogs dialogs;
    TFormImportDanych d(a.state, *a.store);

    withDialog(d, [&] {
        EXPECT_EQ(d.windowTitle(), "Import danych z programu Mirovex");
        EXPECT_EQ(d.findChild<QLineEdit*>("AdvFileNameEditPlik")->text(), file);
        EXPECT_EQ(d.findChild<QLineEdit*>("AdvComboBoxGrupy")->text(), "Dom");
        auto* binder = d.findChild<QComboBox*>("AdvComboBoxSegregator");
        auto* folder = d.findChild<QComboBox*>("AdvComboBoxTeczka");
        EXPECT_EQ(binder->currentIndex(), -1);
        EXPECT_EQ(binder->count(), 5);
        EXPECT_EQ(folder->itemText(4), "na podstawie pierwszego wpisu z listy Obiekty");
        EXPECT_FALSE(d.findChild<QProgressBar*>("AdvProgressPostep")->isVisible());
        auto* run = d.findChild<QPushButton*>("ButtonZapisz");
        run->click();
        binder->setCurrentIndex(2);
        run->click();
        folder->setCurrentIndex(2);
        run->click();
        folder->setCurrentIndex(1);
        d.findChild<QCheckBox*>("AdvOfficeCheckBoxOddzielneZalaczniki")->setChecked(true);
        run->click();
        auto* bar = d.findChild<QProgressBar*>("AdvProgressPostep");
        EXPECT_TRUE(bar->isVisible());
        EXPECT_EQ(bar->maximum(), 8);
        EXPECT_EQ(bar->value(), 8);
        run->click();   // the same file again: only the row without an identifier is new
    });
    EXPECT_EQ(dialogs.messages,
              QStringList({"Wybierz w jaki sposób mają być tworzone segregatory!",
                           "Wybierz w jaki sposób mają być tworzone teczki!",
                           "Segregatory i teczki nie mogą być tworzone na podstawie tego samego atrybutu!",
                           "Import został zakończony.\n\nWszystkich dokumentów: 8\n\nWstawiono do bazy dokumentów: 8"
                           "\n\nPominięte pliki o niedozwolonej nazwie: 1\n\nBrakujące pliki w folderze MX_Files: 1",
                           "Import został zakończony.\n\nWszystkich dokumentów: 8\n\nWstawiono do bazy dokumentów: 1"}));
    EXPECT_TRUE(d.result());
    EXPECT_EQ(rows(a.dm, "DK_ITEMS"), 9);

    // The next opening clears the choices and the result; the check box keeps its state.
    dialogs.messages.clear();
    withDialog(d, [&] {
        EXPECT_EQ(d.findChild<QComboBox*>("AdvComboBoxSegregator")->currentIndex(), -1);
        EXPECT_TRUE(d.findChild<QCheckBox*>("AdvOfficeCheckBoxOddzielneZalaczniki")->isChecked());
        EXPECT_FALSE(d.result());
    });
    EXPECT_FALSE(d.result());
}

// Opening a Windows-edition archive offers to take it over; Yes writes a new archive
// into the chosen folder and opens it; the old data folder stays as it was.
TEST(ImportDanychWindow, WindowsArchiveIsTakenOverWhenOpened)
{
    PrivateHome home;
    testsupport::TempFolder old;
    jettest::copyFixture("windows-archive/current", old.file("ZV - Skrytnik"));
    const QString jet = old.file("ZV - Skrytnik/skrytn.skdb");
    const QStringList before = jettest::folderContents(old.file("ZV - Skrytnik"));

    // The program was left on a group the old archive has no documents in.
    QDir().mkpath(QFileInfo(home.configFile("sk.ini")).path());
    ASSERT_TRUE(testsupport::writeAll(home.configFile("sk.ini"), "[Grupy]\r\nCurrentGrupa=3\r\n"));

    RecordingDialogs dialogs;
    dialogs.answers = {UserDialogs::Yes};
    dialogs.files = {old.file("Skrytnik")};
    SelectionDialogScript script;
    script.steps = {{SelectionDialogScript::Existing, jet}};
    Rig rig;
    rig.start();

    // The window opens on a group that holds taken-over documents.
    EXPECT_NE(rig.state.currentGroup(), 3);
    EXPECT_GT(rig.window.listPanel()->view()->model()->rowCount(), 0);
    const QString archive = old.file("Skrytnik/skrytn.skdb");
    ASSERT_TRUE(rig.dm.isConnected()) << dialogs.messages.join('|').toStdString();
    EXPECT_EQ(rig.dm.path(), archive);
    EXPECT_EQ(rows(rig.dm, "DK_ITEMS"), 4);
    EXPECT_EQ(rows(rig.dm, "ZV_ITEMS"), 2);
    ASSERT_EQ(dialogs.questions.size(), 1);
    EXPECT_TRUE(dialogs.questions[0].contains("archiwum wersji programu dla Windows"));
    ASSERT_FALSE(dialogs.messages.isEmpty());
    EXPECT_TRUE(dialogs.messages.last().contains("Brakujące pliki: 1")) << dialogs.messages.last().toStdString();
    EXPECT_EQ(jettest::folderContents(old.file("ZV - Skrytnik")), before);
}

// No: the file is not opened (it is no archive this program can open) and the
// selection dialog comes back; nothing is written anywhere.
TEST(ImportDanychWindow, DecliningTheTakeOverWritesNothing)
{
    PrivateHome home;
    testsupport::TempFolder old;
    jettest::copyFixture("windows-archive/older", old.file("dane"));
    const QString jet = old.file("dane/skrytn.skdb");
    RecordingDialogs dialogs;
    dialogs.answers = {UserDialogs::No};
    SelectionDialogScript script;
    script.steps = {{SelectionDialogScript::Existing, jet}, {SelectionDialogScript::Close, {}}};
    Rig rig;
    rig.start();
    EXPECT_TRUE(rig.window.startupAbandoned());
    EXPECT_EQ(script.shown, 2);
    EXPECT_EQ(QDir(old.path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot), QStringList({"dane"}));
}

// What the window says and remembers follows what reached the archive: a commit that
// another program's read lock makes fail leaves the result flag clear and the summary at
// 0 inserted; a damaged data file imports the rows it could read and the summary names
// the table with both counts.
TEST(ImportDanychWindow, FailedCommitAndDamagedFileInTheSummary)
{
    testsupport::TestArchive a;
    a.state.setCurrentGroup(2);
    testsupport::TempFolder data;
    jettest::copyFixture("mirovex", data.file("mx"));
    QFile::remove(data.file("mx/dokumenty.mvx"));
    jettest::copyFixture("damaged/dokumenty_items.mvx", data.file("mx/dokumenty.mvx"));
    a.state.otherProgramSettings = data.file("mx.ini");
    testsupport::writeAll(a.state.otherProgramSettings, ("[Baza]\r\nPlik=" + data.file("mx/dokumenty.mvx") + "\r\n").toUtf8());
    RecordingDialogs dialogs;
    TFormImportDanych d(a.state, *a.store);
    const auto importOnce = [&] {
        withDialog(d, [&] {
            d.findChild<QComboBox*>("AdvComboBoxSegregator")->setCurrentIndex(3);
            d.findChild<QComboBox*>("AdvComboBoxTeczka")->setCurrentIndex(0);
            d.findChild<QPushButton*>("ButtonZapisz")->click();
        });
    };

    {
        QSqlQuery pragma = a.dm.newQuery();
        ASSERT_TRUE(pragma.exec("PRAGMA busy_timeout=200"));
        QSqlDatabase reader = QSqlDatabase::addDatabase("QSQLITE", "reader");
        reader.setDatabaseName(a.path);
        ASSERT_TRUE(reader.open());
        QSqlQuery q(reader);
        q.exec("begin");
        q.exec("select count(*) from DK_ITEMS");
        ASSERT_TRUE(q.next());
        importOnce();
        q.exec("rollback");
    }
    QSqlDatabase::database("reader").close();
    QSqlDatabase::removeDatabase("reader");
    ASSERT_EQ(dialogs.messages.size(), 2);
    EXPECT_EQ(dialogs.messages[0], "Wystąpił błąd podczas importu danych!");
    EXPECT_TRUE(dialogs.messages[1].contains("Wstawiono do bazy dokumentów: 0")) << dialogs.messages[1].toStdString();
    EXPECT_FALSE(d.result());
    EXPECT_EQ(rows(a.dm, "DK_ITEMS"), 0);
    EXPECT_FALSE(a.state.binders.changed());

    dialogs.messages.clear();
    importOnce();
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_TRUE(dialogs.messages[0].startsWith("Import został zakończony.\n\nWszystkich dokumentów: 6\n\n"
                                               "Wstawiono do bazy dokumentów: 6"));
    EXPECT_TRUE(dialogs.messages[0].endsWith("\nTabela DOK_ITEMS: odczytano wierszy: 6, definicja tabeli podaje: 8"))
        << dialogs.messages[0].toStdString();
    EXPECT_TRUE(d.result());
    EXPECT_EQ(rows(a.dm, "DK_ITEMS"), 6);
}
