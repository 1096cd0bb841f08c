// Window commands over worker threads: PDF pages to JPEG and the update check.
#include "LoopbackServer.h"
#include "UiRig.h"
#include "TestFolders.h"
#include "base/IniFile.h"
#include "pdf/PDFManager.h"
#include "update/UpdateRules.h"

#include <QAction>
#include <QDesktopServices>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

using namespace uitest;
using testsupport::RecordingDialogs;

namespace {

// Starts a complete main window on a private home folder and triggers two menu commands that end
// by opening a folder or a web page. UrlRecorder is registered with QDesktopServices for one URL
// scheme, so the address is recorded and no outside program starts. The handler has to be set
// before the command runs and removed before the recorder is destroyed, because the service keeps
// a pointer to it. PrivateHome comes before Window so that the start already uses the private
// folders.
class UrlRecorder : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> opened;
public Q_SLOTS:
    // QDesktopServices calls this by the name "open", so it has to stay a slot that takes one
    // QUrl.
    void open(const QUrl& url) { opened << url; }
};

struct Window
{
    Window()
    {
        script.steps = {{SelectionDialogScript::NewAt, {}}};
        rig = std::make_unique<Rig>();
        rig->start();
    }
    ~Window()
    {
        dialogs.answers = {UserDialogs::Yes};
        rig->window.close();
    }
    RecordingDialogs dialogs;
    SelectionDialogScript script;
    // Declared last and so destroyed first, while the dialogs and the script still exist.
    std::unique_ptr<Rig> rig;
};

} // namespace

TEST(WindowTools, PdfPagesBecomeJpegFilesBesideItAndTheFolderOpens)
{
    PrivateHome home;
    Window w;
    UrlRecorder recorder;
    QDesktopServices::setUrlHandler("file", &recorder, "open");
    testsupport::TempFolder dir;
    const QString pdf = dir.file("skan.pdf");
    {
        PDFManager writer;
        writer.BeginDocument(false);
        for (int page = 0; page < 3; ++page) {
            // Asking for the height of a whole page forces a page break, so the loop gives three
            // pages with one line each.
            if (page > 0)
                writer.NewPageIfNeeded(writer.PageHeight(), 1, false);
            writer.DrawLine(100, 100, 400, 100, Qt::black, 10);
        }
        ASSERT_TRUE(writer.SaveToFile(pdf));
    }
    const QString notPdf = dir.file("tekst.pdf");
    ASSERT_TRUE(testsupport::writeAll(notPdf, "nie PDF"));

    QAction* convert = w.rig->find<QAction>("KonwertujPDFdoJPEG1");
    ASSERT_TRUE(convert->isEnabled());
    // One file is taken per trigger: the real PDF first, the text file on the second.
    w.dialogs.files = {pdf, notPdf};
    convert->trigger();
    for (int page = 1; page <= 3; ++page)
        EXPECT_TRUE(QFileInfo(dir.file(QString("skan_%1.jpeg").arg(page))).size() > 0) << page;
    EXPECT_FALSE(QFile::exists(dir.file("skan_4.jpeg")));
    EXPECT_EQ(recorder.opened, QList<QUrl>{QUrl::fromLocalFile(dir.path())});
    EXPECT_TRUE(w.dialogs.messages.isEmpty());

    convert->trigger();
    EXPECT_EQ(w.dialogs.messages, QStringList{"Nie można otworzyć pliku PDF:\n\n" + notPdf});
    // Still the one folder opened by the first run; the failed file opens nothing.
    EXPECT_EQ(recorder.opened.size(), 1);
    EXPECT_EQ(w.dialogs.fileTitles.first(), QStringLiteral("Konwertuj plik PDF do formatu JPEG"));
    QDesktopServices::unsetUrlHandler("file");
}

TEST(WindowTools, FirstStartSchedulesTheCheckAndTheMenuOpensTheUpdatePage)
{
    PrivateHome home;
    updatetest::LoopbackServer server;
    ASSERT_TRUE(server.running());
    server.setAnswer("OK:9.9.9.9");
    QDir().mkpath(QFileInfo(home.configFile("sk.ini")).path());
    IniFile ini(home.configFile("sk.ini"));
    ini.writeString("Aktualizacja", "Adres", server.address());
    // The file has an address but no Sprawdz day, which makes this a first start. It has to be
    // saved before Window starts.
    ASSERT_TRUE(ini.save());

    Window w;
    UrlRecorder recorder;
    QDesktopServices::setUrlHandler("http", &recorder, "open");
    // Lets the check scheduled during the start run before sk.ini is read again.
    QApplication::processEvents();
    IniFile after(home.configFile("sk.ini"));
    after.load();
    EXPECT_EQ(after.readInt("Aktualizacja", "Sprawdz", 0), UpdateRules::dayNumber(QDate::currentDate()) + 4);
    EXPECT_TRUE(w.dialogs.questions.isEmpty());

    QAction* check = w.rig->find<QAction>("Sprawdczyjestnowawersja1");
    ASSERT_TRUE(check->isEnabled());
    check->trigger();
    QApplication::processEvents();
    EXPECT_EQ(recorder.opened, QList<QUrl>{QUrl(server.address() + "update.php?id=ZV&ver=2.6.0.0")});
    // Covers both halves: the first start only writes the day, and the menu opens the page without
    // a query.
    EXPECT_EQ(server.versionQueries(), 0);
    QDesktopServices::unsetUrlHandler("http");
}

#include "window_tools_test.moc"
