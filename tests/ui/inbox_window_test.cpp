// The inbox in the window: its folders in "Ustawienia programu", the "Skrzynka" view
// and what its buttons do with real files and a real archive, and automatic filing.
#include "UiRig.h"
#include "EditingRig.h"
#include "TestFolders.h"
#include "config/Settings.h"
#include "db/ArchiveDatabase.h"
#include "db/DocumentStore.h"
#include "ui/dialogs/TFormSkrzynka.h"
#include "ui/dialogs/TFormUstawieniaProgramu.h"
#include "ui/main/InboxCommands.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QImage>
#include <QPushButton>
#include <QSqlQuery>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <poppler-qt6.h>

using namespace uitest;

namespace {

// Closes whatever modal window opens next (the general editor after "Nowy dokument").
void closeNextModal(QString* title = nullptr)
{
    // The click that opens the window does not return until it is closed, so the closing is done
    // by a timer that runs in the window's own event loop, looking every 10 ms. Call this before
    // the click; title must outlive the timer, which goes on looking until a modal window appears.
    auto* timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, title] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal)
            return;
        if (title)
            *title = modal->windowTitle();
        // Stopped before close(), so a tick during the closing cannot act on another window.
        // deleteLater() is used because this code runs inside the timer's own signal.
        timer->stop();
        timer->deleteLater();
        modal->close();
    });
    timer->start();
}

struct InboxRig
{
    InboxRig()
    {
        script.steps = {{SelectionDialogScript::NewAt, {}}};
        rig = std::make_unique<Rig>();
        rig->start();
        QDir().mkpath(inbox.path());
        // Folder, group 2 and binder are set before start(). A settle interval of 0 lets a scan
        // take a file that was written a moment ago.
        rig->state.settings.inboxFolders = {InboxWatch{inbox.path(), 2, QStringLiteral("Faktury"), QString()}};
        commands()->setSettleInterval(std::chrono::milliseconds(0));
        commands()->start();
    }
    ~InboxRig()
    {
        dialogs.answers = {UserDialogs::Yes};
        rig->window.close();
    }
    InboxCommands* commands() { return rig->window.inbox(); }
    QString picture(const QString& name, QColor colour = Qt::white)
    {
        QImage image(600, 800, QImage::Format_RGB32);
        image.fill(colour);
        const QString path = inbox.file(name);
        EXPECT_TRUE(image.save(path));
        return path;
    }
    TFormSkrzynka* view()
    {
        // Scans first, so the list shows the files saved since the last call. choose() and click()
        // come through here too and therefore scan again.
        commands()->scan();
        return commands()->view();
    }
    void choose(const QStringList& names)
    {
        QTreeWidget* list = view()->list();
        // Sets the state of each row, so an earlier selection is replaced and not added to. A name
        // that is not listed selects nothing.
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            list->topLevelItem(i)->setSelected(names.contains(list->topLevelItem(i)->text(0)));
    }
    void click(const char* name) { view()->findChild<QPushButton*>(name)->click(); }
    // Documents of group with their names.
    QStringList names(int group)
    {
        // Reads the archive's table directly, so the result does not depend on the group or filter
        // the window is showing.
        QSqlQuery q = rig->dm.newQuery();
        q.prepare(QStringLiteral("select Nazwa from DK_ITEMS where Grupa = ? order by Nazwa"));
        q.addBindValue(group);
        EXPECT_TRUE(q.exec());
        QStringList out;
        while (q.next())
            out << q.value(0).toString();
        return out;
    }
    QStringList inboxFiles() const { return QDir(inbox.path()).entryList(QDir::Files, QDir::Name); }

    PrivateHome home;
    testsupport::RecordingDialogs dialogs;
    SelectionDialogScript script;
    testsupport::TempFolder inbox;
    // Made in the constructor once the script is filled. As the last member it is destroyed first,
    // while the dialogs, the script and the inbox folder still exist.
    std::unique_ptr<Rig> rig;
};

} // namespace

TEST(InboxSettings, FoldersGroupsAndBothSwitchesAreKept)
{
    testsupport::RecordingDialogs dialogs;
    testsupport::TempFolder folder;
    Settings settings;
    GroupList groups;
    groups.setDefaults();
    TFormUstawieniaProgramu dialog(settings, groups);
    dialog.show();
    dialog.pages()->setCurrentWidget(dialog.findChild<QWidget*>("TabSheetSkrzynka"));
    // Answers the folder question that the click on the next line raises.
    dialogs.files = {folder.path()};
    dialog.findChild<QPushButton*>("ButtonDodajSkrzynke")->click();
    QTableWidget* table = dialog.inboxTable();
    ASSERT_EQ(table->rowCount(), 1);
    // Only general groups are offered: a customs document has no name to take from a file.
    auto* group = qobject_cast<QComboBox*>(table->cellWidget(0, 1));
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->count(), 5);
    group->setCurrentIndex(group->findData(3));
    // The spaces are there to be trimmed: the value read back below is "Skany".
    table->item(0, 2)->setText(QStringLiteral(" Skany "));
    dialog.findChild<QCheckBox*>("CheckBoxSkrzynkaAutomatycznie")->setChecked(true);
    dialog.findChild<QCheckBox*>("CheckBoxTekstPDF")->setChecked(true);
    dialog.findChild<QPushButton*>("Button1")->click();

    const QString ini = folder.file("sk.ini");
    ASSERT_TRUE(settings.write(ini));
    // Read into a separate Settings object, so the values checked have really been through the
    // file.
    const Settings back = Settings::read(ini);
    ASSERT_EQ(back.inboxFolders.size(), 1);
    EXPECT_EQ(back.inboxFolders.at(0).folder, QDir::cleanPath(folder.path()));
    EXPECT_EQ(back.inboxFolders.at(0).group, 3);
    EXPECT_EQ(back.inboxFolders.at(0).binder, QStringLiteral("Skany"));
    EXPECT_TRUE(back.inboxAutomatic);
    EXPECT_TRUE(back.pdfTextLayer);

    // Shown again as kept; a removed row is gone after "Zapisz".
    dialog.show();
    // One row, not two: showing the dialog again does not add a second copy of the kept folder.
    ASSERT_EQ(table->rowCount(), 1);
    table->selectRow(0);
    dialog.findChild<QPushButton*>("ButtonUsunSkrzynke")->click();
    dialog.findChild<QPushButton*>("Button1")->click();
    EXPECT_TRUE(settings.inboxFolders.isEmpty());
}

TEST(InboxWindow, NewDocumentAttachAndDeleteFromTheView)
{
    InboxRig r;
    r.picture("Faktura 12.jpg");
    r.picture("paragon.png");
    r.picture("zbedny.png");
    TFormSkrzynka* view = r.view();
    ASSERT_EQ(view->list()->topLevelItemCount(), 3);
    EXPECT_EQ(r.commands()->statusButton()->text(), QStringLiteral("Skrzynka: 3"));

    // "Nowy dokument": a document of the folder's group named after the file, opened in
    // the editor; the file has left the inbox.
    r.choose({"Faktura 12.jpg"});
    QString editor;
    // Has to be armed before the click, which waits inside the editor until something closes it.
    closeNextModal(&editor);
    r.click("ButtonNowyDokument");
    EXPECT_FALSE(editor.isEmpty()) << "the general editor opened on the new document";
    EXPECT_EQ(r.names(2), QStringList{"Faktura 12"});
    EXPECT_EQ(r.inboxFiles(), QStringList({"paragon.png", "zbedny.png"}));
    EXPECT_EQ(r.rig->state.currentGroup(), 2) << "the window shows the new document's group";
    DA_Item* shown = r.rig->window.selectedDocument();
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->name, QStringLiteral("Faktura 12"));
    EXPECT_EQ(shown->binder, QStringLiteral("Faktury"));
    ASSERT_EQ(shown->attachments().size(), 1);

    // "Dołącz do zaznaczonego dokumentu": a new attachment of the selected document.
    r.choose({"paragon.png"});
    r.click("ButtonDolacz");
    EXPECT_EQ(r.inboxFiles(), QStringList{"zbedny.png"});
    // The pointer is fetched again because attaching may have reloaded the list it points into.
    shown = r.rig->window.selectedDocument();
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->attachments().size(), 2);

    // "Usuń" asks; No keeps the file, Yes moves it to the desktop's trash.
    r.choose({"zbedny.png"});
    r.dialogs.answers = {UserDialogs::No};
    r.click("ButtonUsun");
    EXPECT_EQ(r.inboxFiles(), QStringList{"zbedny.png"});
    r.dialogs.answers = {UserDialogs::Yes};
    r.click("ButtonUsun");
    EXPECT_TRUE(r.inboxFiles().isEmpty());
    // An empty inbox hides the button altogether instead of showing a count of 0.
    EXPECT_FALSE(r.commands()->statusButton()->isVisibleTo(&r.rig->window));
}

TEST(InboxWindow, MergedPicturesBecomeOnePdfInTheInbox)
{
    InboxRig r;
    r.picture("strona1.png", Qt::red);
    r.picture("strona2.png", Qt::blue);
    r.view();
    r.choose({"strona1.png", "strona2.png"});
    r.dialogs.answers = {UserDialogs::Yes};
    r.click("ButtonPolaczPDF");
    const QStringList files = r.inboxFiles();
    // The two pictures are gone and the PDF has taken their place, so a single file is left; its
    // page count below shows one page for each picture.
    ASSERT_EQ(files.size(), 1) << files.join(", ").toStdString();
    EXPECT_TRUE(files.first().startsWith(QStringLiteral("Połączone ")) && files.first().endsWith(".pdf"));
    std::unique_ptr<Poppler::Document> pdf(Poppler::Document::load(r.inbox.file(files.first())));
    ASSERT_TRUE(pdf);
    EXPECT_EQ(pdf->numPages(), 2);
}

TEST(InboxWindow, AFailureLeavesTheFileWithItsReasonAndAutomaticModeFilesTheRest)
{
    InboxRig r;
    // A customs group cannot take inbox files: the file stays, the user is told why.
    r.rig->state.settings.inboxFolders[0].group = 6;
    r.picture("deklaracja.png");
    r.view();
    r.choose({"deklaracja.png"});
    r.click("ButtonNowyDokument");
    EXPECT_EQ(r.inboxFiles(), QStringList{"deklaracja.png"});
    ASSERT_FALSE(r.dialogs.messages.isEmpty());
    EXPECT_TRUE(r.dialogs.messages.last().contains("deklaracja.png"));

    // Automatic mode into a general group: every complete file is filed without asking.
    r.rig->state.settings.inboxFolders[0].group = 1;
    r.rig->state.settings.inboxAutomatic = true;
    r.picture("skan1.png");
    r.picture("skan2.png");
    {
        // While a window of the program is open over the list, nothing is filed.
        QDialog open(&r.rig->window);
        // Shown with show() and not exec(), so the test goes on running while the dialog counts as
        // the active modal window.
        open.setModal(true);
        open.show();
        ASSERT_EQ(QApplication::activeModalWidget(), &open);
        // start() is called again after the folder's group and the automatic switch have changed.
        r.commands()->start();
        r.commands()->scan();
        // Lets the event loop run for a while, so that a filing would have had time to happen; the
        // three files must still be there.
        QTest::qWait(300);
        EXPECT_EQ(r.inboxFiles().size(), 3);
        open.close();
    }
    r.commands()->scan();
    ASSERT_TRUE(QTest::qWaitFor([&] { return r.inboxFiles().isEmpty(); }, 10000)) << r.inboxFiles().join(", ").toStdString();
    // "deklaracja" is among them: the file refused under group 6 is taken once the folder's group
    // is 1.
    EXPECT_EQ(r.names(1), QStringList({"deklaracja", "skan1", "skan2"}));
    EXPECT_TRUE(r.rig->window.statusBar()->currentMessage().startsWith("Skrzynka: dodano dokumenty: "));
}
