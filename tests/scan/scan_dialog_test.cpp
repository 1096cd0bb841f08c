/*
 * Drives the scan dialog through its real widgets, found by object name, against SANE test
 * devices, and checks what ends up on screen, on disk and in the caller's hands. Tests either show
 * a dialog through Rig or let the program open it modally and act on it from a queued timer. The
 * usual order is ready(), then choose() for the settings, then scan(), because settings can be
 * picked only once the device's options are listed. Program state, the SANE session and the scan
 * provider are shared by the whole process, so tests that redirect them put them back at the end.
 */
#include "RecordingDialogs.h"
#include "SaneRig.h"
#include "TestFolders.h"
#include "config/ProgramState.h"
#include "scan/SaneSession.h"
#include "scan/ScanFiles.h"
#include "scan/ScanSettings.h"
#include "attachments/DocFiles.h"
#include "ui/dialogs/ScanProvider.h"
#include "ui/dialogs/TFormSkanuj.h"
#include "ui/dialogs/TFormZalacznikEdycja.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

using testsupport::TempFolder;

namespace {

// Finds a descendant by object name and type. The check is an EXPECT because ASSERT macros need a
// function returning void. A wrong name is therefore reported together with that name, and the
// null pointer still goes back to the caller.
template <typename T>
T* child(QWidget* w, const char* name)
{
    T* c = w->findChild<T*>(QLatin1String(name));
    EXPECT_NE(c, nullptr) << name;
    return c;
}

QPushButton* button(QWidget* w, const char* name) { return child<QPushButton>(w, name); }

// Selects an entry by its stored data, such as 75 for the resolution or a ScanSource value, so
// tests do not depend on the order or the wording of the entries. findData gives -1 when the value
// is not offered. The ASSERT then leaves only this helper, and the calling test runs on with the
// old selection.
void choose(QComboBox* box, int data)
{
    const int i = box->findData(data);
    ASSERT_GE(i, 0) << data;
    box->setCurrentIndex(i);
}

// Waits until the devices are listed and the chosen one's options read.
bool ready(TFormSkanuj& d)
{
    QPushButton* start = d.findChild<QPushButton*>(QStringLiteral("Button3"));
    QComboBox* resolution = d.findChild<QComboBox*>(QStringLiteral("ComboRozdzielczosc"));
    // Both conditions are needed: the start button is also enabled when no scanner was found, as
    // AMissingScanningServiceIsToldWhenScanning expects, and only a filled resolution list shows
    // that a device's options have arrived. qWaitFor keeps events running and gives false after
    // ten seconds.
    return QTest::qWaitFor([&] { return start->isEnabled() && resolution->count() > 0; }, 10000);
}

// Presses "Rozpocznij skanowanie" and waits for the scan to end.
bool scan(TFormSkanuj& d, int timeout = 30000)
{
    button(&d, "Button3")->click();
    // scanning() must already be true when click() returns, so a scan that never started gives
    // false at once instead of using up the timeout. True means only that the scan ended: a scan
    // refused by the device also gives true, so callers check the files or messages themselves.
    return d.scanning() && QTest::qWaitFor([&] { return !d.scanning(); }, timeout);
}

// A dialog on the given test configuration, shown, scanning into its own folder.
struct Rig
{
    // The members, the dialog included, are constructed before this body runs, so configure()
    // comes after the dialog's constructor but before show(). The folder and the backend options
    // are likewise set before the dialog is shown.
    explicit Rig(const QList<QPair<QString, QString>>& options = {{QStringLiteral("test-picture"),
                                                                   QStringLiteral("Color pattern")}})
    {
        scanrig::configure();
        dialog.setScanFolder(folder.path());
        dialog.setBackendOptions(options);
        dialog.show();
    }
    // The body of a destructor runs before the members are destroyed, so the scan files are
    // removed while the folder and the dialog still exist. After that the members go in reverse
    // order: dialog, messages, folder. The dialog thus never outlives the recorder or the folder
    // it scans into.
    ~Rig() { ScanFiles::removeAll(); }
    TempFolder folder;
    testsupport::RecordingDialogs messages;
    TFormSkanuj dialog;
};

// RGB888 gives three bytes per pixel whatever the file held, which meanDifference() relies on when
// it walks the raw lines.
QImage picture(const QString& path) { return QImageReader(path).read().convertToFormat(QImage::Format_RGB888); }

// Mean difference of all channels; JPEG re-encoding leaves a little.
double meanDifference(const QImage& a, const QImage& b)
{
    // Pictures of different size count as 255, the largest possible difference, so a wrongly
    // turned page fails the "less than" checks. Two unreadable files both give empty images of
    // equal size; the division below is then 0/0, and comparisons with the resulting NaN fail
    // either way.
    if (a.size() != b.size())
        return 255;
    double sum = 0;
    // The inner loop stops at width * 3 and not at the end of the scan line, because QImage pads
    // lines to four bytes. A picture 437 pixels wide has 1311 bytes of colour in a line of 1312,
    // and the padding byte has no defined meaning.
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width() * 3; ++x)
            sum += std::abs(int(a.constScanLine(y)[x]) - int(b.constScanLine(y)[x]));
    return sum / (double(a.width()) * a.height() * 3);
}

} // namespace

TEST(ScanDialog, ScansShowsTurnsAndHandsOverOneJpeg)
{
    // Large squares: JPEG re-encoding barely changes them, a turn or mirror does.
    Rig rig({{QStringLiteral("test-picture"), QStringLiteral("Grid")}});
    TFormSkanuj& d = rig.dialog;
    EXPECT_EQ(d.windowTitle(), QStringLiteral("Skanowanie dokumentu"));
    QGroupBox* turns = child<QGroupBox>(&d, "AdvGroupBoxObrot");
    QLineEdit* name = child<QLineEdit>(&d, "AdvEditNazwaDokumentu");
    QPushButton* attach = button(&d, "SpeedButtonZatwierdz");
    // Before the first scan there is nothing to turn, name or attach, so these controls are
    // hidden; the same three are checked as visible after the scan.
    EXPECT_FALSE(turns->isVisible());
    EXPECT_FALSE(name->isVisible());
    EXPECT_FALSE(attach->isVisible());

    ASSERT_TRUE(ready(d));
    QComboBox* device = child<QComboBox>(&d, "ComboUrzadzenie");
    EXPECT_EQ(device->count(), 2);
    EXPECT_EQ(device->currentData().toString(), QStringLiteral("test:0"));
    QComboBox* resolution = child<QComboBox>(&d, "ComboRozdzielczosc");
    EXPECT_EQ(resolution->currentData().toInt(), 300) << "300 dpi unless chosen otherwise";
    EXPECT_EQ(child<QComboBox>(&d, "ComboTryb")->currentText(), QStringLiteral("Kolor"));
    EXPECT_EQ(child<QComboBox>(&d, "ComboZrodlo")->currentText(), QStringLiteral("Szyba skanera"));
    EXPECT_TRUE(child<QComboBox>(&d, "ComboFormat")->currentText().startsWith(QStringLiteral("A4")));
    // 75 dpi instead of the preselected 300 means a sixteenth of the pixels, which keeps the scan
    // and the later pixel comparisons quick.
    choose(resolution, 75);
    choose(child<QComboBox>(&d, "ComboFormat"), int(PageSize::A5));

    ASSERT_TRUE(scan(d));
    EXPECT_TRUE(rig.messages.messages.isEmpty()) << rig.messages.messages.join('|').toStdString();
    const QString first = d.ScanFile();
    ASSERT_TRUE(QFileInfo::exists(first));
    EXPECT_TRUE(first.startsWith(rig.folder.path()));
    EXPECT_TRUE(first.endsWith(QStringLiteral(".jpeg")));
    // At 75 dpi, 148 mm / 25.4 * 75 gives 437 pixels across. A5 is 210 mm high, but the device
    // ends at 200 mm, and 200 / 25.4 * 75 = 590.55 is cut to 590.
    EXPECT_EQ(QImageReader(first).size(), QSize(437, 590));   // A5 width, the device's 200 mm height
    EXPECT_TRUE(turns->isVisible());
    EXPECT_TRUE(name->isVisible());
    EXPECT_TRUE(attach->isVisible());
    EXPECT_TRUE(name->text().isEmpty());

    // Each turn is a new file and the one before it goes; four turns right give the
    // first picture again.
    const QImage original = picture(first);
    QString previous = first;
    for (int i = 1; i <= 4; ++i) {
        button(&d, "SpeedButton1")->click();
        const QString now = d.ScanFile();
        EXPECT_NE(now, previous);
        EXPECT_FALSE(QFileInfo::exists(previous)) << i;
        // Odd turns lie on their side and even ones stand upright: 590 x 437 after the first, 437
        // x 590 after the second. The size alone cannot tell a right turn from a left one, or the
        // picture from its upside-down self, hence the pixel comparison after the loop.
        EXPECT_EQ(QImageReader(now).size(), i % 2 ? QSize(590, 437) : QSize(437, 590)) << i;
        previous = now;
    }
    // The limit is not zero because the picture has been written as JPEG again with each turn. The
    // distance between 4 here and 20 for the mirrored picture below keeps coding loss from being
    // taken for a changed picture.
    EXPECT_LT(meanDifference(picture(d.ScanFile()), original), 4.0);
    // Mirroring twice gives the same picture; half a turn is not the same.
    button(&d, "SpeedButton4")->click();
    EXPECT_GT(meanDifference(picture(d.ScanFile()), original), 20.0);
    button(&d, "SpeedButton4")->click();
    EXPECT_LT(meanDifference(picture(d.ScanFile()), original), 4.0);
    // One scan, four turns and two mirrorings have produced seven files in turn; only the current
    // one may be left in the folder.
    EXPECT_EQ(QDir(rig.folder.path()).entryList(QDir::Files), QStringList{QFileInfo(d.ScanFile()).fileName()});

    // An empty or blank name falls back to "skan", and outer spaces are cut while inner ones stay.
    // A single page gets the bare name, without the page number that feeder pages carry.
    const struct {
        const char* typed;
        const char* name;
    } names[] = {{"", "skan"}, {"   ", "skan"}, {"  Umowa najmu  ", "Umowa najmu"}};
    for (const auto& n : names) {
        name->setText(QString::fromUtf8(n.typed));
        EXPECT_EQ(d.ScanName(), QString::fromUtf8(n.name));
        EXPECT_EQ(d.PageNames(), QStringList{QString::fromUtf8(n.name)});
    }
    attach->click();
    EXPECT_EQ(d.result(), QDialog::Accepted);
}

TEST(ScanDialog, HandsOverThroughTheCallerSeamAndCleansUpAtTheNextReset)
{
    scanrig::configure();
    TempFolder data;
    ProgramState& state = ProgramState::instance();
    // ProgramState is one shared object, so the old folder is kept here and restored on the last
    // line for the tests that follow.
    const QString oldTemp = state.tempFolder;
    state.tempFolder = data.path() + QLatin1Char('/');
    testsupport::RecordingDialogs messages;

    // The user scans, names the page and attaches it.
    QTimer::singleShot(0, [] {
        auto* d = qobject_cast<TFormSkanuj*>(QApplication::activeModalWidget());
        ASSERT_NE(d, nullptr);
        ASSERT_TRUE(ready(*d));
        choose(d->findChild<QComboBox*>(QStringLiteral("ComboRozdzielczosc")), 75);
        ASSERT_TRUE(scan(*d));
        d->findChild<QLineEdit*>(QStringLiteral("AdvEditNazwaDokumentu"))->setText(QStringLiteral("Faktura"));
        d->findChild<QPushButton*>(QStringLiteral("SpeedButtonZatwierdz"))->click();
    });
    const TFormSkanuj::Pages pages = TFormSkanuj::scanPages(nullptr);
    ASSERT_EQ(pages.files.size(), 1);
    EXPECT_EQ(pages.names, QStringList{QStringLiteral("Faktura")});
    EXPECT_TRUE(QFileInfo::exists(pages.files.first()));
    // scanPages() is given no folder, so the scan lands under the program's temporary folder,
    // which points at the test's own data folder.
    EXPECT_TRUE(pages.files.first().startsWith(data.path()));

    // Next time the user scans and closes with "Zamknij": nothing is handed over, and
    // the earlier scan file (already copied by the caller) is gone.
    QTimer::singleShot(0, [] {
        auto* d = qobject_cast<TFormSkanuj*>(QApplication::activeModalWidget());
        ASSERT_NE(d, nullptr);
        EXPECT_TRUE(d->ScanFile().isEmpty());
        EXPECT_FALSE(d->findChild<QGroupBox*>(QStringLiteral("AdvGroupBoxObrot"))->isVisible());
        ASSERT_TRUE(ready(*d));
        ASSERT_TRUE(scan(*d));
        EXPECT_FALSE(d->ScanFile().isEmpty());
        d->findChild<QPushButton*>(QStringLiteral("Button1"))->click();
    });
    EXPECT_TRUE(TFormSkanuj::scanPages(nullptr).isEmpty());
    // The path is still known from the first call, but its file is gone even though the second
    // call handed nothing over. A caller therefore has to copy the pages before it opens the scan
    // window again.
    EXPECT_FALSE(QFileInfo::exists(pages.files.first()));
    EXPECT_TRUE(messages.messages.isEmpty()) << messages.messages.join('|').toStdString();
    ScanFiles::removeAll();
    state.tempFolder = oldTemp;
}

TEST(ScanDialog, FeederPagesAreShownOneByOneAndHandedOverInOrder)
{
    Rig rig;
    TFormSkanuj& d = rig.dialog;
    ASSERT_TRUE(ready(d));
    choose(child<QComboBox>(&d, "ComboRozdzielczosc"), 75);
    choose(child<QComboBox>(&d, "ComboZrodlo"), int(ScanSource::Feeder));
    ASSERT_TRUE(scan(d));
    ASSERT_EQ(d.ScanFiles().size(), 10);
    // After a feeder scan the first page is the one shown, and ScanFile() follows the page shown
    // while ScanFiles() holds them all.
    EXPECT_EQ(d.ScanFile(), d.ScanFiles().first());
    QLabel* page = child<QLabel>(&d, "LabelStrona");
    EXPECT_TRUE(page->isVisible());
    EXPECT_EQ(page->text(), QStringLiteral("Strona 1 z 10"));
    button(&d, "ButtonNastepnaStrona")->click();
    EXPECT_EQ(page->text(), QStringLiteral("Strona 2 z 10"));
    // A turn changes the page shown, not the first one.
    const QString firstPage = d.ScanFiles().at(0), secondPage = d.ScanFiles().at(1);
    // The second page is on display here, so its entry is replaced in place by the new file and
    // the page order stays as scanned.
    button(&d, "SpeedButton3")->click();
    EXPECT_EQ(d.ScanFiles().at(0), firstPage);
    EXPECT_NE(d.ScanFiles().at(1), secondPage);
    EXPECT_FALSE(QFileInfo::exists(secondPage));
    child<QLineEdit>(&d, "AdvEditNazwaDokumentu")->setText(QStringLiteral("Umowa"));
    const QStringList names = d.PageNames();
    ASSERT_EQ(names.size(), 10);
    // Page numbers count from 1 and are not padded, so index 0 becomes "strona 1" and index 9
    // "strona 10".
    EXPECT_EQ(names.first(), QStringLiteral("Umowa - strona 1"));
    EXPECT_EQ(names.last(), QStringLiteral("Umowa - strona 10"));
}

// The checks stand in a void function of their own so that the test below can pass the call to
// SCAN_IN_CHILD and ASSERT macros still work in them.
void stopEndsTheScanSilentlyAndKeepsThePreviousScanChecks()
{
    // A slow transfer: the page would take about a minute.
    Rig rig({{QStringLiteral("read-delay"), QStringLiteral("yes")},
             {QStringLiteral("read-delay-duration"), QStringLiteral("200000")}});
    TFormSkanuj& d = rig.dialog;
    ASSERT_TRUE(ready(d));
    QProgressBar* bar = child<QProgressBar>(&d, "ProgressBarSkanowanie");
    QPushButton* stop = button(&d, "ButtonPrzerwij");
    EXPECT_FALSE(stop->isVisible());
    // The button is pressed directly because scan() would wait for the end, and this check needs
    // to act while the transfer is still running.
    button(&d, "Button3")->click();
    ASSERT_TRUE(d.scanning());
    EXPECT_TRUE(stop->isVisible());
    EXPECT_TRUE(bar->isVisible());
    EXPECT_FALSE(child<QComboBox>(&d, "ComboUrzadzenie")->isEnabled()) << "settings are locked while scanning";
    // Waiting for progress makes sure that the stop falls in the middle of a transfer and not
    // before the first bytes have come in.
    ASSERT_TRUE(QTest::qWaitFor([&] { return bar->value() > 0; }, 20000)) << "progress from the bytes read";
    stop->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !d.scanning(); }, 20000));
    EXPECT_TRUE(rig.messages.messages.isEmpty()) << rig.messages.messages.join('|').toStdString();
    // Nothing was scanned before, so the dialog must look as it did at the start: no file, no
    // turning controls, no message, and no half-written page left in the folder.
    EXPECT_TRUE(d.ScanFile().isEmpty());
    EXPECT_FALSE(child<QGroupBox>(&d, "AdvGroupBoxObrot")->isVisible());
    EXPECT_FALSE(stop->isVisible());
    EXPECT_TRUE(QDir(rig.folder.path()).entryList(QDir::Files).isEmpty());

    // "Zamknij" while a scan runs stops it first and then closes.
    button(&d, "Button3")->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return bar->value() > 0; }, 20000));
    button(&d, "Button1")->click();
    // The click only asks for the close: the dialog is still visible when click() returns and goes
    // away later, while events are processed. That is why the next line waits instead of checking
    // at once.
    EXPECT_TRUE(d.isVisible()) << "waits for the device to be let go";
    ASSERT_TRUE(QTest::qWaitFor([&] { return !d.isVisible(); }, 20000));
    EXPECT_EQ(d.result(), QDialog::Rejected);
}

TEST(ScanDialog, StopEndsTheScanSilentlyAndKeepsThePreviousScan)
{
    SCAN_IN_CHILD(stopEndsTheScanSilentlyAndKeepsThePreviousScanChecks());
}

TEST(ScanDialog, AFailedScanIsToldInPolishAndTheEarlierScanStays)
{
    Rig rig;
    TFormSkanuj& d = rig.dialog;
    ASSERT_TRUE(ready(d));
    choose(child<QComboBox>(&d, "ComboRozdzielczosc"), 75);
    choose(child<QComboBox>(&d, "ComboZrodlo"), int(ScanSource::Feeder));
    ASSERT_TRUE(scan(d));
    const QStringList kept = d.ScanFiles();
    ASSERT_EQ(kept.size(), 10);

    // "Odśwież" lists the devices again and keeps the one chosen.
    button(&d, "ButtonOdswiez")->click();
    ASSERT_TRUE(ready(d));
    EXPECT_EQ(child<QComboBox>(&d, "ComboUrzadzenie")->count(), 2);
    EXPECT_EQ(child<QComboBox>(&d, "ComboUrzadzenie")->currentData().toString(), QStringLiteral("test:0"));

    // The device refuses a setting.
    d.setBackendOptions({{QStringLiteral("mode"), QStringLiteral("Sepia")}});
    // scan() succeeds here although the device refuses the mode, since the scan does start and
    // then ends; the failure shows in the message, which names the option and the value that were
    // refused.
    ASSERT_TRUE(scan(d));
    ASSERT_EQ(rig.messages.messages.size(), 1);
    EXPECT_EQ(rig.messages.messages.first(),
              QStringLiteral("Wystąpił błąd podczas skanowania dokumentu!\n\nNieprawidłowe ustawienia skanera lub dane "
                             "(mode=Sepia: Invalid argument)"));
    // The whole list is compared, so the failed scan may neither drop nor replace any of the ten
    // earlier pages.
    EXPECT_EQ(d.ScanFiles(), kept);
    EXPECT_TRUE(child<QGroupBox>(&d, "AdvGroupBoxObrot")->isVisible());
}

TEST(ScanDialog, AMissingScanningServiceIsToldWhenScanning)
{
    testsupport::RecordingDialogs messages;
    TempFolder folder;
    // The library name is set on the shared session before the dialog exists, so that listing
    // devices already meets the missing library. The inner block destroys the dialog before
    // configure() runs at the end.
    SaneSession::instance().setLibraryName(QStringLiteral("libsane-not-installed.so.1"));
    {
        TFormSkanuj d;
        d.setScanFolder(folder.path());
        d.show();
        QComboBox* device = child<QComboBox>(&d, "ComboUrzadzenie");
        // ready() does not fit here because it waits for resolutions, which come from a device;
        // the placeholder text in the device list marks the end of the search instead.
        ASSERT_TRUE(QTest::qWaitFor([&] { return device->currentText() == QStringLiteral("Brak skanera"); }, 10000));
        EXPECT_FALSE(device->isEnabled());
        // The start button stays usable without a scanner, because pressing it is how the user
        // gets to read the reason. The message is there as soon as click() returns, and no scan is
        // begun.
        ASSERT_TRUE(button(&d, "Button3")->isEnabled());
        button(&d, "Button3")->click();
        EXPECT_FALSE(d.scanning());
        ASSERT_EQ(messages.messages.size(), 1);
        EXPECT_TRUE(messages.messages.first().startsWith(QStringLiteral("Nie można utworzyć obiektu [WiaDeviceManager]")));
        EXPECT_TRUE(d.ScanFile().isEmpty());
    }
    scanrig::configure();
}

TEST(ScanDialog, RemembersTheLastDeviceAndSettings)
{
    TempFolder dir;
    ProgramState& state = ProgramState::instance();
    const QString oldSettings = state.settingsFile;
    // Settings go to a file in a fresh folder, so the first dialog starts with nothing remembered
    // and the real settings file is left alone.
    state.settingsFile = dir.file(QStringLiteral("sk.ini"));
    {
        Rig rig;
        TFormSkanuj& d = rig.dialog;
        ASSERT_TRUE(ready(d));
        child<QComboBox>(&d, "ComboUrzadzenie")->setCurrentIndex(1);
        // The options belong to the chosen device, so after the switch to the second one ready()
        // is asked again before resolution and mode are set.
        ASSERT_TRUE(ready(d));
        choose(child<QComboBox>(&d, "ComboRozdzielczosc"), 75);
        choose(child<QComboBox>(&d, "ComboTryb"), int(ScanMode::Gray));
        ASSERT_TRUE(scan(d));
    }
    // The first dialog is destroyed by now, so the file is the only way its choices can reach the
    // second one. It is read directly first, which tells a fault in saving from a fault in
    // restoring.
    const ScanSettings saved = ScanSettings::read(state.settingsFile);
    EXPECT_EQ(saved.device, QStringLiteral("test:1"));
    EXPECT_EQ(saved.resolution, 75);
    EXPECT_EQ(saved.mode, ScanMode::Gray);
    {
        Rig rig;
        TFormSkanuj& d = rig.dialog;
        ASSERT_TRUE(ready(d));
        EXPECT_EQ(child<QComboBox>(&d, "ComboUrzadzenie")->currentData().toString(), QStringLiteral("test:1"));
        EXPECT_EQ(child<QComboBox>(&d, "ComboRozdzielczosc")->currentData().toInt(), 75);
        EXPECT_EQ(child<QComboBox>(&d, "ComboTryb")->currentText(), QStringLiteral("Odcienie szarości"));
    }
    state.settingsFile = oldSettings;
}

// The attachment editor's "Skanuj" runs the scan window through the program's scan
// provider and copies every page into the store as a file of the attachment.
TEST(ScanDialog, TheAttachmentEditorAddsEveryScannedPage)
{
    scanrig::configure();
    TempFolder store, temp;
    ProgramState& state = ProgramState::instance();
    const QString oldStore = state.attachmentFolder, oldTemp = state.tempFolder;
    state.attachmentFolder = store.path() + QLatin1Char('/');
    state.tempFolder = temp.path() + QLatin1Char('/');
    testsupport::RecordingDialogs messages;
    // The editor reaches the scan window through a provider shared by the process;
    // setScanProvider({}) at the end takes it out again.
    TFormSkanuj::InstallScanProvider();

    // The editor works on this object through the pointer it is given, so it is declared first and
    // outlives the editor. Scanned pages appear in its Files without the editor being closed.
    P_DocFile attachment;
    attachment.Code = QStringLiteral("Umowa najmu");
    TFormZalacznikEdycja editor;
    editor.OpenAttachment(&attachment, true);
    editor.show();
    QPushButton* scanButton = button(&editor, "ButtonSkanuj");
    ASSERT_TRUE(scanButton->isEnabled());

    // Every sheet of the feeder (the test backend holds ten), named "Umowa".
    QTimer::singleShot(0, [] {
        auto* d = qobject_cast<TFormSkanuj*>(QApplication::activeModalWidget());
        ASSERT_NE(d, nullptr);
        ASSERT_TRUE(ready(*d));
        choose(d->findChild<QComboBox*>(QStringLiteral("ComboRozdzielczosc")), 75);
        choose(d->findChild<QComboBox*>(QStringLiteral("ComboZrodlo")), int(ScanSource::Feeder));
        ASSERT_TRUE(scan(*d));
        d->findChild<QLineEdit*>(QStringLiteral("AdvEditNazwaDokumentu"))->setText(QStringLiteral("Umowa"));
        d->findChild<QPushButton*>(QStringLiteral("SpeedButtonZatwierdz"))->click();
    });
    // This click returns only after the modal scan window has closed, so the pages can be counted
    // on the next line without waiting.
    scanButton->click();
    ASSERT_EQ(attachment.Files.size(), 10);
    EXPECT_EQ(attachment.Files.first().Name, QStringLiteral("Umowa - strona 1"));
    EXPECT_EQ(attachment.Files.last().Name, QStringLiteral("Umowa - strona 10"));
    for (qsizetype i = 0; i < attachment.Files.size(); ++i) {
        const QString stored = attachment.FilePath(i, ProgramState::instance().attachmentFolder);
        EXPECT_TRUE(stored.startsWith(store.path())) << stored.toStdString();
        EXPECT_EQ(QImageReader(stored).format(), "jpeg") << stored.toStdString();
    }
    EXPECT_TRUE(editor.changed());

    // Closing the scan window with "Zamknij" adds nothing.
    QTimer::singleShot(0, [] {
        auto* d = qobject_cast<TFormSkanuj*>(QApplication::activeModalWidget());
        ASSERT_NE(d, nullptr);
        ASSERT_TRUE(ready(*d));
        d->findChild<QPushButton*>(QStringLiteral("Button1"))->click();
    });
    scanButton->click();
    EXPECT_EQ(attachment.Files.size(), 10);
    EXPECT_TRUE(messages.messages.isEmpty()) << messages.messages.join('|').toStdString();

    setScanProvider({});
    ScanFiles::removeAll();
    state.attachmentFolder = oldStore;
    state.tempFolder = oldTemp;
}

// The window's scan path, run whole in a process of its own on the system's SANE
// configuration: the dialog scans, and the process ends through main with exit code 0
// (SANE is ended with the application, not after the backends' own objects are gone).
TEST(ScanDialog, AScanOnTheSystemsOwnConfigurationEndsTheProgramCleanly)
{
    // The configuration is held in a local variable until the test ends, because the process
    // started below is given its path and needs it to be there throughout the run.
    const auto stock = scanrig::stockConfigWithTest();
    if (!stock)
        GTEST_SKIP() << "no /etc/sane.d on this system";
    QProcess run;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("SKRYTNIK_TEST_SANE_CONFIG"), stock->path());
    run.setProcessEnvironment(env);
    run.setProcessChannelMode(QProcess::MergedChannels);
    // The test program starts itself with a filter for a single test, so that the end of the
    // process, and not just the scan, can be judged from outside.
    run.start(QCoreApplication::applicationFilePath(),
              {QStringLiteral("--gtest_filter=ScanDialog.ScansShowsTurnsAndHandsOverOneJpeg")});
    ASSERT_TRUE(run.waitForFinished(120000));
    const QByteArray output = run.readAll();
    // The count matters: a filter that matches no test, for example after a rename, would also end
    // with exit code 0 but report 0 tests passed.
    EXPECT_TRUE(output.contains("[  PASSED  ] 1 test")) << output.toStdString();
    // A crash while the process shuts down comes after the PASSED line, so the output alone would
    // not show it. The exit code has a meaning only when the exit was normal, hence both checks.
    EXPECT_EQ(run.exitStatus(), QProcess::NormalExit) << output.toStdString();
    EXPECT_EQ(run.exitCode(), 0) << output.toStdString();
}
