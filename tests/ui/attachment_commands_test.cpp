// The attachment commands of the main window and the attachment editor, on a real
// archive with real files: adding, viewing, cutting and pasting, detaching, merging,
// drops, and what happens when a file or a save fails.
#include "app/ArchiveTrash.h"
#include "UiRig.h"
#include "TestFolders.h"
#include "app/AttachmentCommands.h"
#include "db/ArchiveDatabase.h"
#include "ui/dialogs/TFormZalacznikEdycja.h"
#include "ui/main/AttachmentPanel.h"

#include <QAction>
#include <QDir>
#include <QDropEvent>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QPdfWriter>
#include <QStackedWidget>
#include <QTableView>
#include <QToolButton>

#include <poppler-qt6.h>

#include <functional>

using namespace uitest;
using testsupport::RecordingDialogs;

namespace {

// Works the attachment panel and the attachment editor through their own widgets, found by object
// name, with dialogs that give queued answers and record what was asked. A typical test saves and
// shows a document with AttRig, selects a file row, clicks a button or triggers a menu action, and
// then compares three things: the document read back from the archive, the files on disk and the
// recorded messages. Answers, file choices and the action for a modal editor have to be queued
// before the click that needs them. Later tests add a second archive, failing saves and clicks
// made while a question is open.
bool savePicture(const QString& path, int w, int h, QColor colour)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(colour);
    return image.save(path);
}

// Runs act on the attachment editor once it is shown modally, then closes it.
void whenEditorShown(const std::function<void(TFormZalacznikEdycja*)>& act)
{
    // The click that opens the editor does not return until the editor closes, so the work inside
    // it has to come from the event loop. The timer is started before that click and holds its own
    // copy of act; whatever act refers to must live until the editor has closed.
    auto* timer = new QTimer;
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [timer, act] {
        auto* editor = qobject_cast<TFormZalacznikEdycja*>(QApplication::activeModalWidget());
        // Until the editor is up, or while some other window is the modal one, the timer just
        // tries again 5 ms later.
        if (!editor || !editor->isVisible())
            return;
        // Stopped before act runs: act may open an event loop of its own, and a timer still
        // running would then start act a second time. The deletion is deferred because this code
        // is called from the timer's own signal.
        timer->stop();
        timer->deleteLater();
        act(editor);
        // Closing the editor ends its modal loop and lets the test's click return, so the checks
        // after the click see the finished command.
        editor->findChild<QPushButton*>("ButtonZamknij")->click();
    });
    timer->start();
}

// One running main window on a fresh archive, with four source files to attach: two pictures, a
// text file and a PDF. The sources lie outside the archive's files folder, so a test can compare a
// stored copy with its source.
struct AttRig
{
    AttRig()
    {
        // Queued before start(), so that the choice of an archive finds its answer during
        // start-up.
        script.steps = {{SelectionDialogScript::NewAt, {}}};
        rig.start();
        jpg1 = source.file("skan1.jpg");
        jpg2 = source.file("skan2.jpg");
        txt = source.file("opis.txt");
        EXPECT_TRUE(savePicture(jpg1, 400, 300, Qt::red));
        EXPECT_TRUE(savePicture(jpg2, 300, 400, Qt::blue));
        EXPECT_TRUE(testsupport::writeAll(txt, "opis"));
        pdf = source.file("umowa.pdf");
        QPdfWriter writer(pdf);
        writer.setPageSize(QPageSize(QPageSize::A5));
        QPainter p(&writer);
        p.drawText(100, 100, QStringLiteral("umowa"));
        // Leaves the PDF with two A5 pages, the second one empty; the merge test counts on both.
        // Ending the painter completes the file, which must be whole before a test attaches or
        // copies it.
        writer.newPage();
        p.end();
    }
    ~AttRig()
    {
        // An answer is ready in case closing asks a question, so that the window can go down
        // without a user.
        dialogs.answers = {UserDialogs::Yes};
        rig.window.close();
    }

    // A general document with the attachments, shown selected.
    QString show(P_DocFiles attachments = {}, const QString& name = QStringLiteral("Umowa"))
    {
        DA_Item item;
        item.name = name;
        item.attachments() = std::move(attachments);
        rig.baza.Save(item);
        // Selects the saved document in the list. The panel is filled by a timer's handler, which
        // is called directly on the next line so that the file rows are there when show() returns.
        rig.window.OdswiezListe(true, item.id());
        rig.window.TimerShowInfoDokTimer();
        return item.id();
    }
    // Each file is copied into the current files folder right here, before a document lists it. A
    // test that counts stored files must therefore take its snapshot after this call.
    P_DocFile attachment(const QString& code, const QStringList& files)
    {
        P_DocFile a;
        a.Code = code;
        for (const QString& f : files)
            EXPECT_TRUE(a.AddFile({}, f, true, rig.state.attachmentFolder));
        return a;
    }
    // Reads the document from the archive anew, so the checks see what was saved and not what the
    // window holds in memory.
    DA_Item stored(const QString& id)
    {
        DA_Item item;
        EXPECT_TRUE(rig.baza.LoadById(id, item));
        return item;
    }
    QTableView* files() { return rig.find<QTableView>("ListViewPliki"); }
    // The list has one row for each file, and an attachment without files still has a row. Rows
    // need not follow the stored order: with "Umowa" stored before "Aneks", the files of "Aneks"
    // come first. After a cut or a delete the rows below move up.
    void selectFileRow(int row) { files()->selectRow(row); }
    void click(const char* name) { rig.find<QPushButton>(name)->click(); }
    void trigger(const char* name)
    {
        QMenu* popup = rig.find<QMenu>("PopupMenuAkcjeZalacznik");
        // The menu sets its actions on or off when it is about to show. Without this signal the
        // check below would see the state left from an earlier selection. The ASSERT leaves only
        // this helper, and the test goes on after it.
        Q_EMIT popup->aboutToShow();
        QAction* a = rig.find<QAction>(name);
        ASSERT_TRUE(a->isEnabled()) << name;
        a->trigger();
    }
    // Lists the files folder of the archive open at the moment; after another archive is opened it
    // means that one's folder. The names are sorted, so two snapshots can be compared directly.
    QStringList storedFiles() const
    {
        return QDir(rig.state.attachmentFolder).entryList(QDir::Files, QDir::Name);
    }

    // The order of these members matters: the home folder, the dialogs and the script exist before
    // the rig is built and are destroyed after it, so the window has them for its whole life.
    PrivateHome home;
    RecordingDialogs dialogs;
    SelectionDialogScript script;
    Rig rig;
    testsupport::TempFolder source;
    QString jpg1, jpg2, txt, pdf;
};

QStringList labels(QListWidget* list)
{
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        out << list->item(i)->text();
    return out;
}

} // namespace

TEST(AttachmentCommands, AddThroughTheEditorThenViewWithTheDesktopOrThePdfProgram)
{
    AttRig r;
    const QString id = r.show();
    // One inner list answers one file choice: here the user picks two files at once, and they
    // become a single attachment.
    r.dialogs.fileLists = {{r.jpg1, r.pdf}};
    whenEditorShown([&](TFormZalacznikEdycja* editor) {
        EXPECT_EQ(editor->windowTitle(), QStringLiteral("Nowy załącznik"));
        editor->findChild<QPushButton*>("ButtonPrzypisz")->click();
        // The code comes from the first chosen file; the first file is selected and previewed.
        EXPECT_EQ(editor->findChild<QLineEdit*>("AdvEditKod")->text(), QStringLiteral("skan1"));
        auto* list = editor->findChild<QListWidget*>("ListBoxItems");
        EXPECT_EQ(labels(list), QStringList({" (1/2) skan1.jpg", " (2/2) umowa.pdf"}));
    });
    r.click("ButtonDodaj");

    DA_Item item = r.stored(id);
    ASSERT_EQ(item.attachments().size(), 1);
    EXPECT_EQ(item.attachments().at(0).Code, QStringLiteral("skan1"));
    EXPECT_EQ(item.attachments().at(0).Files.size(), 2);
    EXPECT_EQ(r.storedFiles().size(), 2);

    struct Case { int row; QString program; bool external; };
    // Row 1 is the PDF and row 0 the picture. Without a program set the PDF goes to the desktop;
    // with one set it goes to that program, while the picture still goes to the desktop.
    for (const Case& c : QList<Case>{{1, "", false}, {1, "/opt/czytnik/pdf", true}, {0, "/opt/czytnik/pdf", false}}) {
        r.rig.state.settings.pdfProgram = c.program;
        // Cleared for each case, so that the size checks below count only this case's calls.
        r.dialogs.opened.clear();
        r.dialogs.started.clear();
        r.selectFileRow(c.row);
        r.click("ButtonPokaz");
        // What is opened is a file in the preview folder under its visible name, not the stored
        // file under its stored name.
        const QString expected = QDir(r.rig.state.previewFolder).filePath(c.row == 1 ? "umowa.pdf" : "skan1.jpg");
        if (c.external) {
            ASSERT_EQ(r.dialogs.started.size(), 1);
            EXPECT_EQ(r.dialogs.started.first(), QStringList({c.program, expected}));
            EXPECT_TRUE(r.dialogs.opened.isEmpty());
        } else {
            EXPECT_EQ(r.dialogs.opened, QStringList{expected});
            EXPECT_TRUE(r.dialogs.started.isEmpty());
        }
        EXPECT_TRUE(QFileInfo(expected).isFile()) << c.row;
    }
}

TEST(AttachmentCommands, ANewAttachmentClosedAtOnceKeepsNothingAndEditWithoutRowAsks)
{
    AttRig r;
    const QString id = r.show();
    // Does nothing in the editor: it is closed as soon as it is shown, and the document must stay
    // without attachments.
    whenEditorShown([](TFormZalacznikEdycja*) {});
    r.click("ButtonDodaj");
    EXPECT_TRUE(r.stored(id).attachments().isEmpty());
    // Enabled by hand to reach the command with no row selected. The command has to notice that
    // itself and ask for a row.
    r.rig.window.attachmentPanel()->editButton()->setEnabled(true);
    r.click("ButtonEdytuj");
    EXPECT_EQ(r.dialogs.messages.last(), QStringLiteral("Zaznacz załącznik na liście!"));
}

TEST(AttachmentCommands, CutFilesAreGoneAtCloseUnlessPastedElsewhere)
{
    AttRig r;
    const QString first = r.show({r.attachment("A", {r.jpg1, r.jpg2, r.txt})}, "Pierwszy");
    const QStringList before = r.storedFiles();
    ASSERT_EQ(before.size(), 3);

    // Cut file 1, then file 2: the first cut file goes as soon as the second is cut.
    r.selectFileRow(0);
    r.trigger("Wytnijplik1");
    r.selectFileRow(0);
    r.trigger("Wytnijplik1");
    // Traced: skan1 is cut and still held, so three files are there; cutting skan2 drops skan1,
    // which leaves the held skan2 and the listed opis. Row 0 is used twice because the list moves
    // up after the first cut.
    EXPECT_EQ(r.storedFiles().size(), 2);
    EXPECT_EQ(r.stored(first).attachments().at(0).Files.size(), 1);

    // Paste into another document's attachment: same stored name, moved entry.
    const QString second = r.show({r.attachment("B", {r.txt})}, "Drugi");
    // Taken while skan2 is still held, so it includes that file. The pasted entry's stored name
    // must be in this list, which shows that the paste within one archive moved the entry and made
    // no new copy.
    const QStringList withSecond = r.storedFiles();
    r.selectFileRow(0);
    r.trigger("Wklejwycietyplik1");
    const DA_Item pasted = r.stored(second);
    ASSERT_EQ(pasted.attachments().at(0).Files.size(), 2);
    EXPECT_TRUE(withSecond.contains(pasted.attachments().at(0).Files.at(1).StoredName));

    // Cut again and close: nothing held is left behind, nothing referenced is lost.
    r.selectFileRow(0);
    // Row 0 is now the text file of "B", with the pasted skan2 behind it. The text file is held
    // when the window closes, and nothing pastes it.
    r.trigger("Wytnijplik1");
    const QString held = r.stored(second).attachments().at(0).Files.size() == 1 ? QString() : QString();
    Q_UNUSED(held);
    r.dialogs.answers = {UserDialogs::Yes};
    r.rig.window.close();
    QStringList referenced;
    for (const QString& id : {first, second}) {
        const DA_Item stored = r.stored(id);   // attachments() refers into it
        for (const P_DocFile& a : stored.attachments())
            for (const P_FileItem& f : a.Files)
                referenced << f.StoredName;
    }
    // Sorted because the names were gathered in document order while storedFiles() gives them by
    // name. Comparing whole lists finds both a file left over and a listed file that is gone.
    referenced.sort();
    EXPECT_EQ(r.storedFiles(), referenced);
}

TEST(AttachmentCommands, DetachAndInsertMovesTheWholeAttachmentWithItsFiles)
{
    AttRig r;
    const QString first = r.show({r.attachment("A", {r.jpg1}), r.attachment("B", {r.jpg2, r.txt})}, "Pierwszy");
    const QStringList files = r.storedFiles();
    r.selectFileRow(0);   // "A"
    r.dialogs.answers = {UserDialogs::Yes};
    r.trigger("Wypnijzalacznik1");
    EXPECT_EQ(r.stored(first).attachments().size(), 1);
    EXPECT_EQ(r.storedFiles(), files);   // the files stay while held

    const QString second = r.show({}, "Drugi");
    r.trigger("Wstawwypietyzalacznik1");
    const DA_Item item = r.stored(second);
    ASSERT_EQ(item.attachments().size(), 1);
    EXPECT_EQ(item.attachments().at(0).Code, "A");
    EXPECT_EQ(r.storedFiles(), files);
    // Once inserted, the attachment is no longer held. The menu has to be refreshed before the
    // check, as its actions change only when it is about to show.
    Q_EMIT r.rig.find<QMenu>("PopupMenuAkcjeZalacznik")->aboutToShow();
    EXPECT_FALSE(r.rig.find<QAction>("Wstawwypietyzalacznik1")->isEnabled());
}

TEST(AttachmentCommands, RemovingAFileAndAnAttachmentMovesThemIntoTheTrashAndCofnijBringsThemBack)
{
    AttRig r;
    const QString id = r.show({r.attachment("A", {r.jpg1, r.jpg2}), r.attachment("B", {r.txt})});
    const QStringList files = r.storedFiles();
    auto* undo = r.rig.find<QPushButton>("ButtonCofnij");
    // isVisibleTo asks whether the button itself is hidden within the window, whatever the state
    // of the window on the screen.
    EXPECT_FALSE(undo->isVisibleTo(&r.rig.window));
    r.selectFileRow(1);   // second file of "A"
    r.dialogs.answers = {UserDialogs::Yes};
    r.click("ButtonUsunPrzypisanie");
    EXPECT_EQ(r.stored(id).attachments().at(0).Files.size(), 1);
    EXPECT_TRUE(undo->isVisibleTo(&r.rig.window));
    // With skan2 gone, "A" has only row 0, so row 1 is now the file of "B".
    r.selectFileRow(1);   // "B"
    r.dialogs.answers = {UserDialogs::Yes};
    r.click("ButtonUsun");
    EXPECT_EQ(r.stored(id).attachments().size(), 1);
    EXPECT_EQ(r.storedFiles(), files) << "kept while in the trash";
    EXPECT_EQ(ArchiveTrash(r.rig.baza).items().size(), 2);

    // Cofnij takes back the last delete; the one before stays in the trash.
    undo->click();
    // The button goes after one use although the trash still has an entry: it takes back just the
    // latest delete, here "B", and skan2 of "A" stays in the trash.
    EXPECT_FALSE(undo->isVisibleTo(&r.rig.window));
    ASSERT_EQ(r.stored(id).attachments().size(), 2);
    EXPECT_EQ(r.stored(id).attachments().at(1).Code, "B");
    EXPECT_EQ(r.rig.window.selectedDocument()->attachments().size(), 2) << "the window shows it back";
    EXPECT_EQ(ArchiveTrash(r.rig.baza).items().size(), 1);
}

TEST(AttachmentCommands, AFileThatCannotBeCopiedIsNamedAndAFailedSaveLeavesNoCopy)
{
    AttRig r;
    const QString id = r.show({r.attachment("A", {r.jpg1})});
    r.selectFileRow(0);
    // A path that was never written. It is chosen together with a readable file to show that one
    // failure does not stop the other: 1 file before, 2 after.
    const QString vanished = r.source.file("zniknal.jpg");
    r.dialogs.fileLists = {{r.jpg2, vanished}};
    r.click("ButtonPrzypisz");
    EXPECT_TRUE(r.dialogs.messages.last().contains("zniknal.jpg"));
    EXPECT_EQ(r.stored(id).attachments().at(0).Files.size(), 2);   // the readable one is in

    // The archive refuses every change now: nothing copied stays behind.
    ASSERT_TRUE(r.rig.dm.Execute(
        "CREATE TRIGGER nie BEFORE UPDATE ON DK_ITEMS BEGIN SELECT RAISE(ABORT, 'tylko do odczytu'); END", false));
    const QStringList before = r.storedFiles();
    r.selectFileRow(0);
    r.dialogs.fileLists = {{r.txt}};
    r.click("ButtonPrzypisz");
    // The text file had to be copied before the save could fail; the copy must be taken away
    // again, and the document in the window must go back to its two files.
    EXPECT_EQ(r.storedFiles(), before);
    EXPECT_TRUE(r.dialogs.messages.last().startsWith("Nie można zapisać dokumentu!"));
    EXPECT_EQ(r.rig.window.selectedDocument()->attachments().at(0).Files.size(), 2);
}

TEST(AttachmentCommands, FilesDroppedOnThePanelBecomeOneNewAttachment)
{
    AttRig r;
    const QString id = r.show();
    // The events only point at this object and do not own it, so it has to outlive both and is
    // deleted at the end of the test.
    auto* mime = new QMimeData;
    mime->setUrls({QUrl::fromLocalFile(r.jpg2), QUrl::fromLocalFile(r.txt)});
    QWidget* panel = r.rig.find<QWidget>("PanelDokumenty");
    QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(panel, &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(5, 5), Qt::CopyAction, mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(panel, &drop);
    const DA_Item item = r.stored(id);
    ASSERT_EQ(item.attachments().size(), 1);
    // The code comes from the first dropped file, as it does when files are chosen in the editor.
    EXPECT_EQ(item.attachments().at(0).Code, "skan2");
    EXPECT_EQ(item.attachments().at(0).Files.size(), 2);
    delete mime;
}

TEST(AttachmentCommands, AFileRemovedInTheEditorGoesIntoTheTrashOnlyOnceTheSaveWentThrough)
{
    for (const bool saveFails : {false, true}) {
        SCOPED_TRACE(saveFails ? "save fails" : "save works");
        // A new rig for each case, so that the trigger and the trash entry of one case do not
        // reach the other.
        AttRig r;
        const QString id = r.show({r.attachment("A", {r.jpg1, r.jpg2})});
        const P_DocFile a = r.stored(id).attachments().at(0);
        // Both paths are worked out before the edit, because the indexes shift once file 0 is
        // removed.
        const QString removedPath = a.FilePath(0, r.rig.state.attachmentFolder), keptPath = a.FilePath(1, r.rig.state.attachmentFolder);
        if (saveFails) {
            ASSERT_TRUE(r.rig.dm.Execute(
                "CREATE TRIGGER nie BEFORE UPDATE ON DK_ITEMS BEGIN SELECT RAISE(ABORT, 'tylko do odczytu'); END", false));
        }
        r.selectFileRow(0);
        whenEditorShown([&](TFormZalacznikEdycja* editor) {
            // The list allows several selected rows and the removal takes the selected ones.
            // ClearAndSelect makes sure that only row 0 goes.
            editor->findChild<QListWidget*>("ListBoxItems")->setCurrentRow(0, QItemSelectionModel::ClearAndSelect);
            r.dialogs.answers = {UserDialogs::Yes};
            editor->findChild<QPushButton*>("ButtonUsunPrzypisanie")->click();
        });
        r.click("ButtonEdytuj");
        EXPECT_EQ(r.stored(id).attachments().at(0).Files.size(), saveFails ? 2 : 1);
        EXPECT_TRUE(QFileInfo::exists(removedPath)) << "listed by the document or by the trash";
        EXPECT_EQ(ArchiveTrash(r.rig.baza).items().size(), saveFails ? 0 : 1);
        EXPECT_TRUE(QFileInfo::exists(keptPath));
        if (saveFails) {
            EXPECT_TRUE(r.dialogs.messages.last().startsWith("Nie można zapisać dokumentu!"));
        }
    }

    // A new attachment: a copy removed before the save is not left behind.
    AttRig r;
    const QString id = r.show();
    r.dialogs.fileLists = {{r.jpg1, r.jpg2}};
    whenEditorShown([&](TFormZalacznikEdycja* editor) {
        editor->findChild<QPushButton*>("ButtonPrzypisz")->click();
        editor->findChild<QListWidget*>("ListBoxItems")->setCurrentRow(0, QItemSelectionModel::ClearAndSelect);
        r.dialogs.answers = {UserDialogs::Yes};
        editor->findChild<QPushButton*>("ButtonUsunPrzypisanie")->click();
    });
    r.click("ButtonDodaj");
    const DA_Item item = r.stored(id);
    ASSERT_EQ(item.attachments().size(), 1);
    ASSERT_EQ(item.attachments().at(0).Files.size(), 1);
    // Of the two copies made in the editor only the kept one may remain. Comparing the whole
    // folder shows that the removed copy is gone and that the listed one exists.
    EXPECT_EQ(r.storedFiles(), QStringList{item.attachments().at(0).Files.at(0).StoredName});
}

TEST(AttachmentEditor, ButtonsPreviewMovesAndRemoval)
{
    AttRig r;
    P_DocFile a = r.attachment("Kod", {r.jpg1, r.pdf, r.txt});
    TFormZalacznikEdycja editor;
    // The editor works directly on the attachment passed in, so its changes show in a at once. The
    // attachment is declared before the editor and therefore outlives it.
    editor.OpenAttachment(&a, false);
    editor.show();
    auto* list = editor.findChild<QListWidget*>("ListBoxItems");
    auto* preview = editor.findChild<QStackedWidget*>("PanelTlo");
    auto* text = editor.findChild<QLabel*>("LabelPodglad");
    EXPECT_EQ(editor.windowTitle(), QStringLiteral("Edycja załącznika"));
    EXPECT_EQ(list->currentRow(), 0);
    EXPECT_EQ(preview->currentWidget()->objectName(), "PaintBoxPodglad");
    EXPECT_FALSE(editor.changed());

    // A PDF is previewed page by page; a text file is not.
    list->setCurrentRow(1, QItemSelectionModel::ClearAndSelect);
    EXPECT_EQ(preview->currentWidget()->objectName(), "PaintBoxPodglad");
    list->setCurrentRow(2, QItemSelectionModel::ClearAndSelect);
    EXPECT_EQ(preview->currentWidget(), text);
    EXPECT_TRUE(text->text().startsWith("Podgląd niedostępny"));
    // With more than one row selected there is no single file to show, so the preview gives way to
    // a hint and the view button is off.
    list->selectAll();
    EXPECT_EQ(text->text(), QStringLiteral("Wybierz plik do podglądu."));
    EXPECT_FALSE(editor.findChild<QPushButton*>("ButtonPokaz")->isEnabled());

    // Down then up restores the order and leaves the change noted.
    list->setCurrentRow(0, QItemSelectionModel::ClearAndSelect);
    // Traced: skan1, umowa, opis becomes umowa, skan1, opis, and the selection follows the moved
    // file to row 1. Moving it up restores the order, yet changed() stays true: it notes that
    // something was done and does not compare with the start.
    editor.findChild<QToolButton*>("SpeedButtonDol")->click();
    EXPECT_EQ(a.Files.at(1).Name, "skan1");
    EXPECT_EQ(list->currentRow(), 1);
    editor.findChild<QToolButton*>("SpeedButtonGora")->click();
    EXPECT_EQ(a.Files.at(0).Name, "skan1");
    EXPECT_TRUE(editor.changed());

    // Removing the first two selects the one left.
    const QString third = a.FilePath(2, r.rig.state.attachmentFolder);
    const QString firstPath = a.FilePath(0, r.rig.state.attachmentFolder);
    list->clearSelection();
    list->item(0)->setSelected(true);
    list->item(1)->setSelected(true);
    r.dialogs.answers = {UserDialogs::Yes};
    editor.findChild<QPushButton*>("ButtonUsunPrzypisanie")->click();
    EXPECT_EQ(r.dialogs.questions.last(), QStringLiteral("Czy chcesz usunąć zaznaczone pliki (2)"));
    ASSERT_EQ(a.Files.size(), 1);
    EXPECT_EQ(a.FilePath(0, r.rig.state.attachmentFolder), third);
    // The stored files wait for the caller's save.
    EXPECT_TRUE(QFileInfo::exists(firstPath));
    ASSERT_EQ(editor.removedFiles().Files.size(), 2);
    // The removed files are listed from the last to the first: umowa at index 0 and skan1 at index
    // 1. Their stored files still exist, so a caller whose save fails loses nothing.
    EXPECT_EQ(editor.removedFiles().FilePath(1, r.rig.state.attachmentFolder), firstPath);
    EXPECT_EQ(list->currentRow(), 0);
    EXPECT_TRUE(list->item(0)->isSelected());
}

TEST(AttachmentEditor, MergeTwoPicturesAndAPdfIntoOneNewFile)
{
    AttRig r;
    P_DocFile a = r.attachment("Kod", {r.jpg1, r.jpg2, r.pdf});
    a.SetFileName(1, "druga strona");
    TFormZalacznikEdycja editor;
    editor.OpenAttachment(&a, false);
    editor.show();
    editor.findChild<QListWidget*>("ListBoxItems")->selectAll();
    r.dialogs.answers = {UserDialogs::Yes};
    editor.findChild<QPushButton*>("ButtonScalToPDF")->click();
    EXPECT_EQ(r.dialogs.questions.last(), QStringLiteral("Czy chcesz zamienić na jeden plik PDF zaznaczone pliki (3)"));
    ASSERT_EQ(a.Files.size(), 4);   // the sources stay
    EXPECT_EQ(a.Files.at(3).Name, "umowa");
    auto doc = Poppler::Document::load(a.FilePath(3, r.rig.state.attachmentFolder));
    ASSERT_TRUE(doc);
    ASSERT_EQ(doc->numPages(), 4);   // two A4 picture pages, then the PDF's two pages
    // Page sizes in points of 1/72 inch: A4 is 210 x 297 mm, so 210 / 25.4 * 72 gives about 595.
    // The check allows 2 points for rounding. The picture of 400 x 300 is wider than high and
    // still gets an upright A4 page.
    const QSizeF a4(595, 842), a5(420, 595);
    for (int p = 0; p < 4; ++p) {
        const QSizeF size = doc->page(p)->pageSizeF();
        const QSizeF want = p < 2 ? a4 : a5;
        EXPECT_NEAR(size.width(), want.width(), 2) << p;
        EXPECT_NEAR(size.height(), want.height(), 2) << p;
    }
    EXPECT_EQ(editor.findChild<QListWidget*>("ListBoxItems")->currentRow(), 3);
    EXPECT_TRUE(editor.changed());
}

TEST(AttachmentEditor, AMergeOfAnUnreadablePictureNamesItAndChangesNothing)
{
    AttRig r;
    const QString broken = r.source.file("zepsuty.jpg");
    // Plain text under a picture's name. Attaching it works, as the content is not looked at then;
    // the merge is the first step that needs a real picture.
    ASSERT_TRUE(testsupport::writeAll(broken, "to nie jest obraz"));
    P_DocFile a = r.attachment("Kod", {r.jpg1, broken});
    TFormZalacznikEdycja editor;
    editor.OpenAttachment(&a, false);
    editor.show();
    editor.findChild<QListWidget*>("ListBoxItems")->selectAll();
    r.dialogs.answers = {UserDialogs::Yes};
    editor.findChild<QPushButton*>("ButtonScalToPDF")->click();
    // The good picture comes first in the selection, but no partial PDF may be kept: the list
    // stays at two files and the attachment counts as unchanged.
    EXPECT_EQ(a.Files.size(), 2);
    ASSERT_FALSE(r.dialogs.messages.isEmpty());
    EXPECT_TRUE(r.dialogs.messages.last().contains("zepsuty")) << r.dialogs.messages.last().toStdString();
    EXPECT_FALSE(editor.changed());
}

namespace {

// A user's click on a document's row in the document list.
void clickDocument(AttRig& r, const QString& id)
{
    auto* list = r.rig.find<QTableView>("ListViewItems");
    // The row is looked up by id because the list's order is not the order in which the documents
    // were saved.
    const int row = r.rig.baza.items.rowOf(id);
    ASSERT_GE(row, 0);
    int column = 0;
    // A hidden column or one of zero width has no area to click, so the first column with a width
    // is used.
    while (list->isColumnHidden(column) || list->columnWidth(column) == 0)
        ++column;
    const QModelIndex index = list->model()->index(row, column);
    // A row outside the view would give a point that the click cannot hit, so it is scrolled in
    // first.
    list->scrollTo(index);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(index).center());
    // The window's document changes with the click itself. The timer's handler is not called here,
    // so the file panel has not yet been filled for the new document; the tests below depend on
    // that gap.
    ASSERT_EQ(r.rig.window.selectedDocument()->id(), id);
}

// Keeps the order of attachments and files, so comparing two results also finds a mere change of
// order.
QStringList storedNames(const DA_Item& item)
{
    QStringList names;
    for (const P_DocFile& a : item.attachments())
        for (const P_FileItem& f : a.Files)
            names << f.StoredName;
    return names;
}

// Answers like RecordingDialogs, after running whatever the user does while asked.
class DialogsWithHands : public RecordingDialogs
{
public:
    // Set by a test to act while a question is open; left empty, the class answers just like its
    // base.
    std::function<void()> whileAsked;
    Answer ask(const QString& text, const QString& caption) override
    {
        // The function is taken out before it runs, so it runs for one question only, even if it
        // causes another. The answer is given afterwards, when the selection may already have
        // changed.
        if (whileAsked)
            std::exchange(whileAsked, {})();
        return RecordingDialogs::ask(text, caption);
    }
};

} // namespace

TEST(AttachmentCommands, AClickOnAnotherDocumentTurnsTheRowCommandsOffAtOnce)
{
    // popup tells how the command is reached: through the context menu's action or through a
    // button of the panel.
    struct Case { const char* command; bool popup; };
    const Case cases[] = {{"ButtonUsunPrzypisanie", false}, {"ButtonUsun", false}, {"ButtonPokaz", false},
                          {"ButtonPrzypisz", false}, {"ButtonEdytuj", false}, {"Wytnijplik1", true},
                          {"WytnijplikJakoNowyZalacznik1", true}, {"Wypnijzalacznik1", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        AttRig r;
        const QString b = r.show({r.attachment("Faktura", {r.jpg2, r.txt})}, "Drugi");
        // Shown last, so "Pierwszy" is the selected document and its files are in the panel when
        // the test starts.
        const QString a = r.show({r.attachment("Umowa", {r.jpg1, r.pdf})}, "Pierwszy");
        const QStringList filesOfA = storedNames(r.stored(a)), filesOfB = storedNames(r.stored(b));
        const QStringList onDisk = r.storedFiles();
        r.selectFileRow(1);   // the second file of A
        ASSERT_TRUE(r.rig.find<QPushButton>("ButtonUsunPrzypisanie")->isEnabled());

        // The click and the command come before the timer has shown B's attachments.
        clickDocument(r, b);
        for (const char* name : {"ButtonPrzypisz", "ButtonSkanuj", "ButtonUsunPrzypisanie", "ButtonPokaz",
                                 "ButtonEdytuj", "ButtonUsun"})
            EXPECT_FALSE(r.rig.find<QPushButton>(name)->isEnabled()) << name;
        EXPECT_EQ(r.rig.window.attachmentPanel()->selectedRow(), nullptr);
        // A "yes" and a file choice are ready on purpose: if a command ran in spite of being off,
        // it would go through and show in the lists compared below.
        r.dialogs.answers = {UserDialogs::Yes};
        r.dialogs.fileLists = {{r.txt}};
        if (c.popup) {
            // Not done with r.trigger(), which demands an enabled action. Here the action must be
            // off, and Qt ignores trigger() on a disabled action just as it ignores click() on a
            // disabled button.
            Q_EMIT r.rig.find<QMenu>("PopupMenuAkcjeZalacznik")->aboutToShow();
            QAction* action = r.rig.find<QAction>(c.command);
            EXPECT_FALSE(action->isEnabled());
            action->trigger();
        } else {
            r.click(c.command);
        }
        EXPECT_TRUE(r.dialogs.questions.isEmpty());
        EXPECT_TRUE(r.dialogs.opened.isEmpty());
        EXPECT_EQ(storedNames(r.stored(b)), filesOfB);
        EXPECT_EQ(storedNames(r.stored(a)), filesOfA);
        EXPECT_EQ(r.storedFiles(), onDisk);
    }
}

TEST(AttachmentCommands, TheDeleteQuestionsNameWhatGoesAndAMoveAwayMeanwhileDeletesNothing)
{
    AttRig r;
    const QString b = r.show({r.attachment("Faktura", {r.jpg2})}, "Drugi");
    const QString a = r.show({r.attachment("Umowa", {r.jpg1, r.pdf})}, "Pierwszy");

    r.selectFileRow(1);
    r.click("ButtonUsunPrzypisanie");   // answered Cancel
    ASSERT_EQ(r.dialogs.questions.size(), 1);
    EXPECT_TRUE(r.dialogs.questions.last().startsWith("Czy chcesz usunąć plik załącznika?"));
    EXPECT_TRUE(r.dialogs.questions.last().contains("umowa.pdf")) << r.dialogs.questions.last().toStdString();
    // Deleting a file names that file alone; deleting an attachment, tested next, names the
    // attachment and both of its files.
    EXPECT_FALSE(r.dialogs.questions.last().contains("skan1"));
    r.selectFileRow(0);
    r.click("ButtonUsun");
    EXPECT_TRUE(r.dialogs.questions.last().startsWith("Czy chcesz usunąć załącznik?"));
    EXPECT_TRUE(r.dialogs.questions.last().contains("Umowa"));
    EXPECT_TRUE(r.dialogs.questions.last().contains("skan1.jpg"));
    EXPECT_TRUE(r.dialogs.questions.last().contains("umowa.pdf"));

    // The user answers "Tak" after having clicked another document: nothing goes.
    const QStringList filesOfA = storedNames(r.stored(a)), filesOfB = storedNames(r.stored(b));
    const QStringList onDisk = r.storedFiles();
    for (const char* command : {"ButtonUsunPrzypisanie", "ButtonUsun"}) {
        SCOPED_TRACE(command);
        // Takes the questions over from r.dialogs while it lives, which is this turn of the loop.
        DialogsWithHands hands;
        // Goes back to the first document and fills the panel again, since the previous turn ended
        // with the other document selected.
        r.rig.window.OdswiezListe(false, a);
        r.rig.window.TimerShowInfoDokTimer();
        r.selectFileRow(0);
        hands.whileAsked = [&] { clickDocument(r, b); };
        hands.answers = {UserDialogs::Yes};
        r.click(command);
        // Shows that the question was really asked. Without this check a command that did nothing
        // at all would pass too.
        EXPECT_EQ(hands.questions.size(), 1);
        EXPECT_EQ(storedNames(r.stored(a)), filesOfA);
        EXPECT_EQ(storedNames(r.stored(b)), filesOfB);
        EXPECT_EQ(r.storedFiles(), onDisk);
    }
}

TEST(AttachmentCommands, ARowIsFoundAgainByIdentityOrNotAtAll)
{
    DA_Item doc;
    P_DocFile first, second;
    // Each entry is a visible name followed by a stored name; the reference below finds its file
    // by the stored name.
    first.Files = {{"a", "{A}.jpg"}, {"b", "{B}.pdf"}};
    second.Files = {{"c", "{C}.png"}};
    doc.attachments() = {first, second};
    // Holds the document's id, the attachment's id, the places last known (attachment 0, file 1)
    // and the stored name. The ids and the name decide what is meant; the places are only where it
    // was.
    const AttachmentRef fileB{doc.id(), first.id(), 0, 1, "{B}.pdf"};

    struct Case { const char* what; std::function<void(DA_Item&)> change; bool found; int attachment; int file; };
    // Moving the attachment turns place 0, 1 into 1, 1, and swapping the files turns it into 0, 0.
    // A document with the same content but another id does not match, nor do attachments rebuilt
    // from their text, so a reference does not outlast a fresh read. Where found is false the two
    // numbers are not checked.
    const Case cases[] = {
        {"unchanged", [](DA_Item&) {}, true, 0, 1},
        {"attachments reordered", [](DA_Item& d) { d.attachments().swapItemsAt(0, 1); }, true, 1, 1},
        {"files reordered", [](DA_Item& d) { d.attachments()[0].SwapFiles(0, 1); }, true, 0, 0},
        {"file gone", [](DA_Item& d) { d.attachments()[0].RemoveFile(1); }, false, 0, 1},
        {"another document", [](DA_Item& d) { d.setId(NewGuidName()); }, false, 0, 1},
        {"read again", [](DA_Item& d) {
             P_DocFiles again;
             again.AttachmentsFromText(d.attachments().AttachmentsToText());
             d.attachments() = again;
         }, false, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DA_Item changed = doc;
        c.change(changed);
        // A copy for each case, because Locate writes the new places into the reference it is
        // given.
        AttachmentRef ref = fileB;
        EXPECT_EQ(AttachmentCommands::Locate(changed, ref), c.found);
        if (c.found) {
            EXPECT_EQ(ref.attachment, c.attachment);
            EXPECT_EQ(ref.file, c.file);
        }
    }
}

namespace {

QByteArray contentOf(const QString& path)
{
    QFile f(path);
    // A file that cannot be opened gives a marker text and not an empty array, so a missing file
    // is not taken for an empty one.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(brak)");
}

QStringList filesIn(const QString& folder)
{
    // Gives bare names in sorted order. When the path is not a folder the list is empty, which the
    // test with a file in the folder's place relies on.
    return QDir(folder).entryList(QDir::Files, QDir::Name);
}

// In the first archive: file "skan2" of "Aneks" cut, attachment "Umowa" (skan1, umowa)
// detached; then a second archive opened and one document with an empty attachment
// shown there. Returns that document's id.
QString holdThenOpenAnother(AttRig& r, testsupport::TempFolder& elsewhere, QString* first)
{
    *first = r.show({r.attachment("Umowa", {r.jpg1, r.pdf}), r.attachment("Aneks", {r.jpg2, r.txt})}, "Pierwszy");
    r.selectFileRow(0);   // "Aneks", skan2
    r.trigger("Wytnijplik1");
    // "Aneks" still has opis in row 0 after the cut, so "Umowa" begins at row 1. Now a cut file
    // and a detached attachment are held at the same time.
    r.selectFileRow(1);   // "Umowa"
    r.dialogs.answers = {UserDialogs::Yes};
    r.trigger("Wypnijzalacznik1");
    EXPECT_EQ(r.stored(*first).attachments().size(), 1);

    r.script.steps = {{SelectionDialogScript::NewAt, elsewhere.file("druga.skdb")}};
    // Opening another archive also changes the rig's attachmentFolder, so a test that needs the
    // earlier folder must note it before calling this helper.
    r.rig.find<QAction>("Otwrz1")->trigger();
    EXPECT_EQ(r.rig.dm.path(), elsewhere.file("druga.skdb"));
    // The application's state is the process-wide one; here it is copied over.
    ProgramState::instance().attachmentFolder = r.rig.state.attachmentFolder;
    // An attachment without files gives the new document a row to select, which pasting a cut file
    // needs.
    P_DocFile empty;
    empty.Code = "Faktura";
    return r.show({empty}, "Drugi");
}

} // namespace

TEST(AttachmentCommands, PastedIntoAnotherArchiveHeldFilesMoveIntoItsFilesFolder)
{
    AttRig r;
    const QString firstFolder = r.rig.state.attachmentFolder;
    testsupport::TempFolder elsewhere;
    QString first;
    const QString second = holdThenOpenAnother(r, elsewhere, &first);
    const QString secondFolder = r.rig.state.attachmentFolder;
    // Compared as real paths, so that two spellings of one folder do not pass for two folders.
    ASSERT_NE(QDir(firstFolder).canonicalPath(), QDir(secondFolder).canonicalPath());
    // A file of the second archive already has the cut file's stored name: it is kept.
    QString clash;
    // The stored name is not known here, so the cut file is found by its content. The folder path
    // ends with a separator, which is why a name can be added to it directly.
    for (const QString& name : filesIn(firstFolder))
        if (contentOf(firstFolder + name) == contentOf(r.jpg2))
            clash = name;
    ASSERT_FALSE(clash.isEmpty());
    // Puts a different file in the way of the paste. The pasted file has to take another stored
    // name, and this one must keep its content.
    ASSERT_TRUE(testsupport::writeAll(secondFolder + clash, "inny plik"));

    r.selectFileRow(0);
    r.trigger("Wklejwycietyplik1");
    r.trigger("Wstawwypietyzalacznik1");

    const DA_Item item = r.stored(second);
    // Two attachments: "Faktura", which took the cut skan2, and the inserted "Umowa" with skan1
    // and umowa.
    ASSERT_EQ(item.attachments().size(), 2);
    QMap<QString, QByteArray> expected{{"skan2", contentOf(r.jpg2)}, {"skan1", contentOf(r.jpg1)},
                                       {"umowa", contentOf(r.pdf)}};
    QStringList listed;
    for (const P_DocFile& a : item.attachments()) {
        for (qsizetype k = 0; k < a.Files.size(); ++k) {
            SCOPED_TRACE(a.Files.at(k).Name.toStdString());
            EXPECT_TRUE(a.FilePath(k, r.rig.state.attachmentFolder).startsWith(secondFolder));
            // The content is looked up by visible name, so a file that arrived under the wrong
            // entry would be noticed.
            EXPECT_EQ(contentOf(a.FilePath(k, r.rig.state.attachmentFolder)), expected.value(a.Files.at(k).Name));
            listed << a.Files.at(k).StoredName;
        }
    }
    EXPECT_EQ(listed.size(), 3);
    EXPECT_FALSE(listed.contains(clash));
    EXPECT_EQ(contentOf(secondFolder + clash), "inny plik");
    listed << clash;
    listed.sort();
    // The three pasted files and the one that was there before make up the whole folder; a copy
    // left over under another name would fail here.
    EXPECT_EQ(filesIn(secondFolder), listed);
    // The first archive keeps only what its document still lists.
    ASSERT_EQ(filesIn(firstFolder).size(), 1);
    EXPECT_EQ(contentOf(firstFolder + filesIn(firstFolder).first()), contentOf(r.txt));
    Q_EMIT r.rig.find<QMenu>("PopupMenuAkcjeZalacznik")->aboutToShow();
    EXPECT_FALSE(r.rig.find<QAction>("Wklejwycietyplik1")->isEnabled());
    EXPECT_FALSE(r.rig.find<QAction>("Wstawwypietyzalacznik1")->isEnabled());
}

TEST(AttachmentCommands, AFailedCopyIntoAnotherArchiveChangesNeitherArchiveAndNamesTheFile)
{
    struct Case { const char* what; bool sourceGone; const char* cutName; const char* detachedName; };
    // When sources are gone, the detached attachment fails at its second file, umowa, after skan1
    // could be read. When the folder cannot be written, it fails at its first file, skan1. The
    // expected names follow from that.
    const Case cases[] = {{"a held file is gone from the first archive", true, "skan2.jpg", "umowa.pdf"},
                          {"the files folder of the second archive is a file", false, "skan2.jpg", "skan1.jpg"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AttRig r;
        const QString firstFolder = r.rig.state.attachmentFolder;
        testsupport::TempFolder elsewhere;
        QString first;
        const QString second = holdThenOpenAnother(r, elsewhere, &first);
        const QString secondFolder = r.rig.state.attachmentFolder;
        if (c.sourceGone) {
            // The cut file, and the second of the detached attachment's two files.
            for (const QString& name : filesIn(firstFolder)) {
                const QByteArray content = contentOf(firstFolder + name);
                // Removes the sources of skan2 and umowa and leaves skan1, so that inserting the
                // attachment fails halfway and has a copy to take back.
                if (content == contentOf(r.jpg2) || content == contentOf(r.pdf)) {
                    ASSERT_TRUE(QFile::remove(firstFolder + name));
                }
            }
        } else {
            ASSERT_TRUE(QDir(secondFolder).removeRecursively());
            // cleanPath drops the separator at the end of the path, so that a plain file can be
            // made where the folder was.
            ASSERT_TRUE(testsupport::writeAll(QDir::cleanPath(secondFolder), "nie katalog"));
        }
        // The snapshots are taken after the damage is done, so any difference later comes from the
        // paste itself.
        const QStringList firstBefore = filesIn(firstFolder);
        const QStringList secondBefore = filesIn(secondFolder);
        const QString storedBefore = r.stored(second).attachments().AttachmentsToText();

        struct Paste { const char* action; const char* name; };
        // Both pastes run against the same state. The second can rely on row 0 only because the
        // first one changed nothing.
        for (const Paste& p : {Paste{"Wklejwycietyplik1", c.cutName}, Paste{"Wstawwypietyzalacznik1", c.detachedName}}) {
            SCOPED_TRACE(p.action);
            r.dialogs.messages.clear();
            r.selectFileRow(0);
            r.trigger(p.action);
            ASSERT_EQ(r.dialogs.messages.size(), 1);
            // The message must give the visible name with its ending, which the user knows, and
            // not the stored name.
            EXPECT_TRUE(r.dialogs.messages.last().contains(p.name)) << r.dialogs.messages.last().toStdString();
            EXPECT_EQ(r.stored(second).attachments().AttachmentsToText(), storedBefore);
            EXPECT_EQ(filesIn(firstFolder), firstBefore);
            EXPECT_EQ(filesIn(secondFolder), secondBefore);
            // Still held: it can be pasted once the cause is mended.
            Q_EMIT r.rig.find<QMenu>("PopupMenuAkcjeZalacznik")->aboutToShow();
            EXPECT_TRUE(r.rig.find<QAction>(p.action)->isEnabled());
        }
        if (!c.sourceGone) {
            // The plain file standing in the folder's place must not be replaced or written over
            // by the attempt.
            EXPECT_EQ(contentOf(QDir::cleanPath(secondFolder)), "nie katalog");
        }
    }
}
