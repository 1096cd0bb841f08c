// The attachment panel under the document list and the editor's preview: every button
// reachable at the smallest window, the file column taking the free width, the panel's
// height kept between runs, the file pictures beside the list and PDF pages in the editor.
#include "UiRig.h"
#include "PreviewFixtures.h"
#include "TestFolders.h"
#include "attachments/DocFiles.h"
#include "db/ArchiveDatabase.h"
#include "ui/dialogs/FilePreviewPane.h"
#include "ui/dialogs/TFormZalacznikEdycja.h"
#include "ui/main/AttachmentPanel.h"
#include "ui/main/FilesListModel.h"
#include "ui/main/ThumbnailStrip.h"

#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPdfWriter>
#include <QPushButton>
#include <QSignalSpy>
#include <QSplitter>
#include <QStackedWidget>
#include <QTableView>
#include <QTest>
#include <QToolButton>

using namespace uitest;

namespace {

// Object names looked up through Rig::find. The first test walks this list twice, to record the
// places and to compare them after a selection, so a button missing from it goes unchecked.
const char* const kPanelButtons[] = {"ButtonDodaj",    "ButtonEdytuj",  "ButtonUsun",
                                     "ButtonMail",     "ButtonPrzypisz", "ButtonSkanuj",
                                     "ButtonUsunPrzypisanie", "ButtonPokaz"};

// Lets pending layout work finish after a resize or a selection. Handling one event can post
// another, such as a layout request from a resized parent, hence several rounds. Results made on
// other threads are not waited for here; waitFor() does that.
void settle()
{
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
}

// Waits until cond holds or the time is up (pictures are made on other threads).
// The window keeps the size a test gives it.
void noMaximise(const PrivateHome& home)
{
    // A fresh home may not have the folder yet; mkpath also succeeds when it is already there.
    QDir().mkpath(QFileInfo(home.configFile("sk.ini")).path());
    // A failed ASSERT leaves just this helper, so the calling test records the failure but runs
    // on.
    ASSERT_TRUE(testsupport::writeAll(home.configFile("sk.ini"), "[Ogolne]\nMaxStart=0\n"));
}

// QTest::qWait runs the event loop between the polls, so results queued by worker threads can
// reach the widgets. The condition is tested once more at the end: one that comes true during the
// last 10 ms still counts, and one that already holds returns without waiting.
bool waitFor(const std::function<bool()>& cond, int ms = 10000)
{
    QElapsedTimer t;
    t.start();
    while (!cond() && t.elapsed() < ms)
        QTest::qWait(10);
    return cond();
}

// Returns the path so that a file can be written and named in one expression. A failed write is
// recorded, but the path is returned all the same.
QString writePdf(const QString& path, const QList<QPageSize>& pages)
{
    EXPECT_TRUE(previewfixture::writePdf(path, pages));
    return path;
}

// A started window with two source files, a 400x300 picture and a two-page PDF. Tests build
// attachments with attachment(), hand them to show(), and then look at the panel through panel()
// and files().
struct PanelRig
{
    PanelRig()
    {
        jpg = source.file("skan1.jpg");
        QImage image(400, 300, QImage::Format_RGB32);
        image.fill(Qt::red);
        EXPECT_TRUE(image.save(jpg));
        pdf = writePdf(source.file("umowa.pdf"), {QPageSize(QPageSize::A4), QPageSize(QPageSize::A5)});
        script.steps = {{SelectionDialogScript::NewAt, {}}};
        noMaximise(home);
        // Built here through a pointer because a plain member would be constructed before this
        // body runs, that is, before the script has its step and the ini file is written.
        rig = std::make_unique<Rig>();
        rig->start();
    }
    ~PanelRig()
    {
        // The answer has to be waiting before close(), which may ask a question.
        dialogs.answers = {UserDialogs::Yes};
        rig->window.close();
    }
    // Saves a document with the given attachments and brings it into the panel. The item is saved
    // first because the list is then refreshed with its id.
    QString show(P_DocFiles attachments)
    {
        DA_Item item;
        item.name = QStringLiteral("Umowa");
        item.attachments() = std::move(attachments);
        rig->baza.Save(item);
        rig->window.OdswiezListe(true, item.id());
        // Called directly, so the panel is filled now and the test does not depend on when the
        // timer would fire.
        rig->window.TimerShowInfoDokTimer();
        return item.id();
    }
    // Adds the files to the running archive's attachment folder, so the rig must exist already.
    // The order of the list is the order that the tests later expect as file index and as the
    // number in the picture's caption.
    P_DocFile attachment(const QString& code, const QStringList& files)
    {
        P_DocFile a;
        a.Code = code;
        for (const QString& f : files)
            EXPECT_TRUE(a.AddFile({}, f, true, rig->state.attachmentFolder));
        return a;
    }
    AttachmentPanel* panel() { return rig->window.attachmentPanel(); }
    QTableView* files() { return panel()->view(); }

    // Members are destroyed in reverse order: the rig, declared last, goes first, while the
    // dialogs, the script and the folders it works with still exist.
    PrivateHome home;
    testsupport::RecordingDialogs dialogs;
    SelectionDialogScript script;
    testsupport::TempFolder source;
    QString jpg, pdf;
    std::unique_ptr<Rig> rig;
};

// Window coordinates show a move even when it is a parent container that shifted;
// QWidget::geometry() is relative to the parent and would stay the same.
QRect geometryIn(QWidget* w, QWidget* window)
{
    return QRect(w->mapTo(window, QPoint(0, 0)), w->size());
}

} // namespace

TEST(AttachmentPanel, EveryButtonIsReachableAtEachWindowSizeAndNothingMovesOnSelection)
{
    PanelRig r;
    r.show({r.attachment("A", {r.jpg, r.pdf})});
    QWidget& window = r.rig->window;
    for (const QSize size : {QSize(1024, 700), QSize(1600, 1000)}) {
        window.resize(size);
        settle();
        // A window held open by its minimum size would be larger than asked, and the buttons would
        // then fit without proving anything about this size.
        ASSERT_LE(window.height(), size.height()) << "the window cannot shrink to " << size.height();
        QMap<QString, QRect> before;
        for (const char* name : kPanelButtons) {
            auto* b = r.rig->find<QPushButton>(name);
            ASSERT_TRUE(b->isVisibleTo(&window)) << name;
            const QRect g = geometryIn(b, &window);
            EXPECT_TRUE(window.rect().contains(g)) << name << " at " << size.width() << "x" << size.height();
            // Not squeezed either: the panel is as tall as its buttons need.
            EXPECT_GE(b->height(), b->sizeHint().height()) << name << " at " << size.width() << "x" << size.height();
            before[name] = g;
        }
        // A file row: the file buttons come on in place, none appears or moves.
        r.files()->selectRow(1);
        settle();
        EXPECT_TRUE(r.rig->find<QPushButton>("ButtonPokaz")->isEnabled());
        for (const char* name : kPanelButtons)
            EXPECT_EQ(geometryIn(r.rig->find<QPushButton>(name), &window), before[name]) << name;
        r.files()->clearSelection();
        settle();
        EXPECT_FALSE(r.rig->find<QPushButton>("ButtonPokaz")->isEnabled());
        // Without a selection the button is disabled but not hidden; hiding it would let the
        // layout move its neighbours.
        EXPECT_TRUE(r.rig->find<QPushButton>("ButtonPokaz")->isVisibleTo(&window));
    }
}

TEST(AttachmentPanel, TheFileColumnTakesTheFreeWidthAfterEveryResize)
{
    PanelRig r;
    r.show({r.attachment("A", {r.jpg})});
    QWidget& window = r.rig->window;
    QHeaderView* header = r.files()->horizontalHeader();
    const int last = header->count() - 1;
    // The width the last column should have, read from the live widgets at each call. Hidden
    // columns count as 0, 30 pixels stay free and 100 is the floor: a list 900 wide with 400 in
    // the other columns gives 470, while one 300 wide gives 100.
    const auto expected = [&] {
        int others = 0;
        for (int i = 0; i < last; ++i)
            others += header->isSectionHidden(i) ? 0 : header->sectionSize(i);
        return qMax(100, r.files()->width() - others - 30);
    };
    // The widths go down and then up, so the column has to shrink as well as grow.
    for (const int width : {1600, 1024, 1900}) {
        window.resize(width, 800);
        settle();
        EXPECT_EQ(header->sectionSize(last), expected()) << width;
    }
    // Rules out that the equality above was met merely by the floor of 100.
    EXPECT_GT(header->sectionSize(last), 300);
    // Dragging the list/picture splitter narrows the list: the column follows.
    auto* lists = r.rig->find<QSplitter>("SplitterMiniatury");
    const int wide = header->sectionSize(last);
    lists->setSizes({lists->width() / 2, lists->width() / 2});
    settle();
    // The strict comparison shows that the drag changed the column, before its exact width is
    // checked.
    EXPECT_LT(header->sectionSize(last), wide);
    EXPECT_EQ(header->sectionSize(last), expected());
}

TEST(AttachmentPanel, TheHeightGivenByTheUserSurvivesARestart)
{
    // The home is declared outside both blocks, so the second run finds the settings left by the
    // first. The inner scopes destroy the first window before the second one is built.
    PrivateHome home;
    noMaximise(home);
    testsupport::RecordingDialogs dialogs;
    int kept = 0;
    {
        SelectionDialogScript script;
        script.steps = {{SelectionDialogScript::NewAt, {}}};
        Rig rig;
        rig.window.resize(1280, 900);
        rig.start();
        settle();
        auto* split = rig.find<QSplitter>("SplitterDokumenty");
        const QList<int> first = split->sizes();
        // The first start gives the panel about a third.
        EXPECT_NEAR(first.at(1), (first.at(0) + first.at(1)) / 3, 40);
        // A drag on the handle, as the user does it.
        QSplitterHandle* handle = split->handle(1);
        const QPoint mid(handle->width() / 2, handle->height() / 2);
        QTest::mousePress(handle, Qt::LeftButton, {}, mid);
        // QSplitterHandle follows a move only while the left button is in buttons(), so the event
        // is built by hand with that button held. Moving up by 120 enlarges the lower pane: sizes
        // of 400 and 200 would become 280 and 320.
        QMouseEvent move(QEvent::MouseMove, QPointF(mid.x(), mid.y() - 120), handle->mapToGlobal(QPointF(mid.x(), mid.y() - 120)),
                         Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(handle, &move);
        QTest::mouseRelease(handle, Qt::LeftButton, {}, QPoint(mid.x(), mid.y() - 120));
        kept = split->sizes().at(1);
        // Less than the full 120 is asked for, because minimum sizes may stop the handle early.
        EXPECT_GT(kept, first.at(1) + 60);
        // The setting must already hold the new height after the drag, before the window is
        // closed.
        EXPECT_EQ(rig.state.settings.attachmentPanelHeight, kept);
        dialogs.answers = {UserDialogs::Yes};
        rig.window.close();
    }
    {
        SelectionDialogScript script;
        Rig rig;
        rig.window.resize(1280, 900);
        rig.start();
        settle();
        EXPECT_EQ(rig.state.settings.attachmentPanelHeight, kept);
        // The setting must match exactly, while the laid-out pane may differ by up to 2 pixels.
        EXPECT_NEAR(rig.find<QSplitter>("SplitterDokumenty")->sizes().at(1), kept, 2);
        dialogs.answers = {UserDialogs::Yes};
        rig.window.close();
    }
}

TEST(AttachmentPanel, PicturesOfTheChosenAttachmentSelectAndOpenTheirFile)
{
    PanelRig r;
    r.show({r.attachment("A", {r.jpg, r.pdf}), r.attachment("B", {r.pdf})});
    ThumbnailStrip* strip = r.panel()->thumbnails();
    // Nothing selected: the first attachment's files, in file order.
    ASSERT_EQ(strip->count(), 2);
    EXPECT_EQ(strip->item(0)->text(), QStringLiteral("(1/2) skan1.jpg"));
    EXPECT_EQ(strip->item(1)->text(), QStringLiteral("(2/2) umowa.pdf"));
    ASSERT_TRUE(waitFor([&] { return strip->pending() == 0; }));

    // A click on a picture selects its row; a double click views the file.
    QListWidgetItem* second = strip->item(1);
    // visualItemRect() gives viewport coordinates, so the click is sent to the viewport and not to
    // the strip itself.
    QTest::mouseClick(strip->viewport(), Qt::LeftButton, {}, strip->visualItemRect(second).center());
    const FileRow* row = r.panel()->selectedRow();
    ASSERT_NE(row, nullptr);
    // Both indexes count from zero, while the caption counts from one: file index 1 is the picture
    // marked (2/2).
    EXPECT_EQ(row->attachment, 0);
    EXPECT_EQ(row->fileIndex, 1);
    QTest::mouseDClick(strip->viewport(), Qt::LeftButton, {}, strip->visualItemRect(second).center());
    ASSERT_EQ(r.dialogs.opened.size(), 1);
    EXPECT_TRUE(r.dialogs.opened.first().endsWith("umowa.pdf"));

    // Another attachment's row shows that attachment's files.
    for (int i = 0; i < r.files()->model()->rowCount(); ++i) {
        const FileRow* f = r.panel()->model()->rowAt(i);
        if (f->attachment == 1) {
            r.files()->selectRow(i);
            break;
        }
    }
    ASSERT_EQ(strip->count(), 1);
    EXPECT_EQ(strip->item(0)->text(), QStringLiteral("(1/1) umowa.pdf"));
    // The picture must be finished here, or the fresh strip below would have nothing to take from
    // the cache.
    ASSERT_TRUE(waitFor([&] { return strip->pending() == 0; }));

    // A second look comes from the cache at once, and the stored files are only read.
    const QString stored = r.rig->state.attachmentFolder;
    const QStringList storedBefore = QDir(stored).entryList(QDir::Files, QDir::Name);
    ThumbnailStrip fresh;
    fresh.setCacheFolder(r.rig->state.thumbnailFolder);
    fresh.showFiles(strip->entries());
    // Read straight after showFiles(), with no event loop in between: a picture still to be made
    // would be counted as pending.
    EXPECT_EQ(fresh.pending(), 0);
    EXPECT_EQ(QDir(stored).entryList(QDir::Files, QDir::Name), storedBefore);
    EXPECT_FALSE(QDir(r.rig->state.thumbnailFolder).isEmpty());
}

TEST(AttachmentPanel, AListShownLaterNeverGetsAPictureOfAnEarlierOne)
{
    testsupport::TempFolder dir;
    QImage wide(800, 200, QImage::Format_RGB32);
    wide.fill(Qt::green);
    const QString widePath = dir.file("szeroki.png");
    ASSERT_TRUE(wide.save(widePath));
    QList<ThumbnailStrip::Entry> many;
    // Tall pictures with red from 0 to 220 and no green at all, so none of them can pass for the
    // wide green one in the colour check below.
    for (int i = 0; i < 12; ++i) {
        QImage tall(200, 800, QImage::Format_RGB32);
        tall.fill(QColor(i * 20, 0, 0));
        const QString path = dir.file(QStringLiteral("wysoki%1.png").arg(i));
        ASSERT_TRUE(tall.save(path));
        many << ThumbnailStrip::Entry{path, QString::number(i), 0, i};
    }
    ThumbnailStrip strip;
    strip.setCacheFolder(dir.file("cache"));
    strip.showFiles(many);
    // Replaces the list at once, while pictures of the first one may still be in the making.
    strip.showFiles({ThumbnailStrip::Entry{widePath, QStringLiteral("szeroki"), 1, 0}});
    ASSERT_TRUE(waitFor([&] { return strip.pending() == 0; }));
    // Time for late results of the first list to arrive; without it a wrong picture could turn up
    // after the checks.
    QTest::qWait(200);
    ASSERT_EQ(strip.count(), 1);
    EXPECT_EQ(strip.item(0)->text(), QStringLiteral("szeroki"));
    // The picture drawn is the wide one: more green than anything at the canvas's middle row.
    const QImage drawn = strip.item(0)->icon().pixmap(strip.iconSize()).toImage();
    // Sampled at half the width, 10 pixels above the bottom edge. Pure green reads 0, 255, 0, so
    // the limits leave room for scaling.
    const QColor middle = drawn.pixelColor(drawn.width() / 2, drawn.height() - 10);
    EXPECT_GT(middle.green(), 200);
    EXPECT_LT(middle.red(), 50);
}

TEST(AttachmentEditor, PdfPagesAreShownOneByOneAndAQuickSwitchShowsTheLastFile)
{
    PanelRig r;
    // Three different page sizes, with only the second one landscape, so the shape of the picture
    // tells whether page 2 is shown.
    const QString pdf3 = writePdf(r.source.file("trzy.pdf"),
                                  {QPageSize(QPageSize::A4), QPageSize(QSizeF(297, 210), QPageSize::Millimeter),
                                   QPageSize(QPageSize::A5)});
    const QString damaged = r.source.file("zepsuty.pdf");
    // Has the PDF signature but no document behind it, so the file looks like a PDF and still
    // cannot be loaded.
    ASSERT_TRUE(testsupport::writeAll(damaged, "%PDF-1.4\nto nie jest plik PDF"));
    const QString txt = r.source.file("opis.txt");
    ASSERT_TRUE(testsupport::writeAll(txt, "opis"));
    // The order gives the list rows used below: 0 the PDF, 1 the picture, 2 the damaged PDF, 3 the
    // text file.
    P_DocFile a = r.attachment("Kod", {pdf3, r.jpg, damaged, txt});
    TFormZalacznikEdycja editor;
    editor.OpenAttachment(&a, false);
    editor.show();
    settle();
    auto* list = editor.findChild<QListWidget*>("ListBoxItems");
    auto* pane = editor.findChild<FilePreviewPane*>("PaintBoxPodglad");
    auto* stack = editor.findChild<QStackedWidget*>("PanelTlo");
    auto* label = editor.findChild<QLabel*>("LabelStrona");
    ASSERT_TRUE(pane && stack && label);

    list->setCurrentRow(0, QItemSelectionModel::ClearAndSelect);
    ASSERT_TRUE(waitFor([&] { return !pane->image().isNull(); }));
    EXPECT_EQ(stack->currentWidget(), pane);
    EXPECT_EQ(pane->pageCount(), 3);
    EXPECT_EQ(label->text(), QStringLiteral("Strona 1 z 3"));
    // Height over width of an upright A4 page, about 1.414; the tolerance covers rounding to whole
    // pixels.
    EXPECT_NEAR(double(pane->image().height()) / pane->image().width(), 297.0 / 210.0, 0.02);
    // The next page is the landscape one.
    editor.findChild<QToolButton*>("ButtonNastepnaStrona")->click();
    ASSERT_TRUE(waitFor([&] { return pane->page() == 2 && !pane->image().isNull(); }));
    // A separate wait, because the page number may change while the upright picture of page 1 is
    // still there.
    ASSERT_TRUE(waitFor([&] { return pane->image().width() > pane->image().height(); }));
    EXPECT_EQ(label->text(), QStringLiteral("Strona 2 z 3"));
    EXPECT_TRUE(editor.findChild<QToolButton*>("ButtonPoprzedniaStrona")->isEnabled());

    // Switching quickly: whatever finishes first, the picture of the last file stays.
    for (int i = 0; i < 5; ++i) {
        list->setCurrentRow(0, QItemSelectionModel::ClearAndSelect);
        list->setCurrentRow(1, QItemSelectionModel::ClearAndSelect);
    }
    ASSERT_TRUE(waitFor([&] { return !pane->image().isNull(); }));
    // Gives a late PDF page time to arrive and overwrite the picture, if it could.
    QTest::qWait(300);
    // The picture is 400x300, a ratio of 1.333; an A4 page left over from row 0 would give about
    // 0.707.
    EXPECT_NEAR(double(pane->image().width()) / pane->image().height(), 4.0 / 3.0, 0.02);
    EXPECT_FALSE(label->isVisibleTo(&editor));

    // A damaged PDF says so in the preview; a text file cannot be previewed at all.
    list->setCurrentRow(2, QItemSelectionModel::ClearAndSelect);
    ASSERT_TRUE(waitFor([&] { return !pane->failure().isEmpty(); }));
    EXPECT_TRUE(pane->image().isNull());
    list->setCurrentRow(3, QItemSelectionModel::ClearAndSelect);
    // Checked without waiting: the refusal has to be there as soon as the row is chosen, unlike
    // the damaged PDF, whose failure is waited for.
    EXPECT_TRUE(editor.findChild<QLabel*>("LabelPodglad")->text().startsWith("Podgląd niedostępny"));
    editor.close();
}
