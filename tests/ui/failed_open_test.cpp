// When the desktop opens nothing (no xdg-open, no program for the file), the user is told
// which file or address and which folder, and may open the folder instead.
#include "UiRig.h"
#include "TestFolders.h"
#include "ui/dialogs/DesktopOpener.h"
#include "ui/main/WidgetDialogs.h"

#include <QAction>
#include <QDir>
#include <QTableView>
#include <QUrl>

using namespace uitest;

namespace {

// Fails every open and remembers what was asked; a listed answer lets that call succeed.
class FailingOpener : public DesktopOpener
{
public:
    // From here until the destructor installs nullptr, the program's opens land in this object
    // instead of on the desktop. The destructor's call matters because install() was handed a
    // pointer to an object that is about to go.
    FailingOpener() { DesktopOpener::install(this); }
    ~FailingOpener() override { DesktopOpener::install(nullptr); }
    bool openUrl(const QUrl& url) override
    {
        urls << (url.isLocalFile() ? url.toLocalFile() : url.toString());
        // Each call uses up one answer, so {false, true} fails the first open and lets the second
        // succeed. Once the list is empty, opens fail again.
        return succeed.isEmpty() ? false : succeed.takeFirst();
    }
    bool startProgram(const QString& program, const QStringList& arguments) override
    {
        programs << QStringList{program} + arguments;
        return false;
    }
    QStringList urls;
    QList<QStringList> programs;
    QList<bool> succeed;
};

// The desktop program's own opening (WidgetDialogs) with recorded messages and questions.
class OpeningDialogs : public testsupport::RecordingDialogs
{
public:
    bool openWithDesktop(const QString& path) override { return WidgetDialogs().openWithDesktop(path); }
    bool startProgram(const QString& program, const QStringList& arguments) override
    {
        return WidgetDialogs().startProgram(program, arguments);
    }
};

struct OpenRig
{
    OpenRig()
    {
        script.steps = {{SelectionDialogScript::NewAt, {}}};
        rig.start();
    }
    ~OpenRig()
    {
        // Yes is queued before close() for the question the window may ask on closing, and
        // replaces any answers the test left over.
        dialogs.answers = {UserDialogs::Yes};
        rig.window.close();
    }
    // Members are built from top to bottom and destroyed from bottom to top: the rig comes last so
    // that the dialogs, opener and script are there before the window starts and are still there
    // while it is torn down.
    PrivateHome home;
    OpeningDialogs dialogs;
    FailingOpener opener;
    SelectionDialogScript script;
    Rig rig;
};

} // namespace

TEST(FailedOpen, PreviewOfAFileNamesItAndItsFolderAndOpensTheFolderOnYes)
{
    OpenRig r;
    testsupport::TempFolder source;
    const QString pdf = source.file("umowa.pdf");
    ASSERT_TRUE(testsupport::writeAll(pdf, "%PDF-1.4\n%%EOF\n"));
    DA_Item item;
    item.name = "Umowa";
    P_DocFile a;
    a.Code = "umowa";
    ASSERT_TRUE(a.AddFile({}, pdf, true, r.rig.state.attachmentFolder));
    item.attachments().append(a);
    r.rig.baza.Save(item);
    r.rig.window.OdswiezListe(true, item.id());
    // The timer's slot is called directly, so the attachment list is filled before the next line
    // selects its first row, without waiting for the timer.
    r.rig.window.TimerShowInfoDokTimer();
    r.rig.find<QTableView>("ListViewPliki")->selectRow(0);
    // Previewing opens the file from previewFolder under its own name, and the folder offered is
    // the one holding it there, not the source folder or the attachment folder.
    const QString preview = QDir(r.rig.state.previewFolder).filePath("umowa.pdf");
    const QString folder = QDir::toNativeSeparators(QFileInfo(preview).absolutePath());

    // The file fails; the folder opens.
    struct Case { QString program; UserDialogs::Answer answer; QList<bool> opens; QStringList urls; QString named; };
    const Case cases[] = {
        {"", UserDialogs::Yes, {false, true}, {preview, folder}, preview},   // the desktop, then the folder
        {"", UserDialogs::No, {false}, {preview}, preview},                  // No: nothing more is opened
        {"/opt/brak/czytnik-pdf", UserDialogs::Yes, {true}, {folder}, "/opt/brak/czytnik-pdf"},   // the PDF program
    };
    for (const Case& c : cases) {
        r.rig.state.settings.pdfProgram = c.program;
        r.opener.urls.clear();
        r.dialogs.questions.clear();
        r.dialogs.messages.clear();
        // With No, one answer is enough: had the folder been opened all the same, urls would hold
        // two entries and the comparison below would fail. With the PDF program, the single true
        // goes to the folder, because startProgram takes nothing from the list.
        r.opener.succeed = c.opens;
        r.dialogs.answers = {c.answer};
        r.rig.find<QPushButton>("ButtonPokaz")->click();
        ASSERT_EQ(r.dialogs.questions.size(), 1) << c.program.toStdString();
        const QString& q = r.dialogs.questions.first();
        EXPECT_TRUE(q.contains(c.named)) << q.toStdString();
        EXPECT_TRUE(q.contains(folder)) << q.toStdString();
        EXPECT_TRUE(q.contains(QStringLiteral("Czy otworzyć ten folder?"))) << q.toStdString();
        EXPECT_EQ(r.opener.urls, c.urls) << c.program.toStdString();
        EXPECT_TRUE(r.dialogs.messages.isEmpty()) << r.dialogs.messages.join('|').toStdString();
    }
    // programs is not cleared between the cases, so one entry in total also shows that the two
    // cases with an empty pdfProgram started no program.
    ASSERT_EQ(r.opener.programs.size(), 1);
    EXPECT_EQ(r.opener.programs.first(), QStringList({"/opt/brak/czytnik-pdf", preview}));
}

TEST(FailedOpen, CsvExportNamesTheWrittenFileAndAFolderThatFailsToo)
{
    OpenRig r;
    r.rig.add(r.rig.state.currentGroup(), "Faktura");
    r.rig.window.OdswiezListe(true, QString());
    r.dialogs.answers = {UserDialogs::Yes};
    r.rig.find<QAction>("CSVWszystkiezlisty1")->trigger();
    // succeed was left empty, so both opens fail: first the CSV file, then, after the Yes, its
    // folder.
    ASSERT_EQ(r.opener.urls.size(), 2);
    const QString csv = r.opener.urls.first();
    EXPECT_TRUE(csv.endsWith(".csv")) << csv.toStdString();
    EXPECT_TRUE(QFileInfo(csv).isFile());
    ASSERT_EQ(r.dialogs.questions.size(), 1);
    EXPECT_TRUE(r.dialogs.questions.first().contains(QDir::toNativeSeparators(csv)));
    // The folder failed as well: said once, by name.
    ASSERT_EQ(r.dialogs.messages.size(), 1);
    EXPECT_TRUE(r.dialogs.messages.first().startsWith(QStringLiteral("Nie udało się otworzyć folderu:")));
    EXPECT_TRUE(r.dialogs.messages.first().contains(QDir::toNativeSeparators(QFileInfo(csv).absolutePath())));
}

TEST(FailedOpen, AnAddressThatOpensNowhereIsShownToCopy)
{
    testsupport::RecordingDialogs dialogs;
    FailingOpener opener;
    EXPECT_FALSE(DesktopOpen::address("https://skrytnik.varnhold.example/pobierz"));
    EXPECT_EQ(opener.urls, QStringList{"https://skrytnik.varnhold.example/pobierz"});
    ASSERT_EQ(dialogs.messages.size(), 1);
    EXPECT_TRUE(dialogs.messages.first().contains("https://skrytnik.varnhold.example/pobierz"));
    // An address has no folder to offer, so it is told in a message and no question is asked.
    EXPECT_TRUE(dialogs.questions.isEmpty());

    opener.succeed = {true};
    EXPECT_TRUE(DesktopOpen::file("/tmp/cokolwiek.pdf"));
    EXPECT_EQ(dialogs.messages.size(), 1) << "an open that worked says nothing";
}
