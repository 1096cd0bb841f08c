/*
 * Drives a scanner through ScanWorker, previews the scanned pages and hands the accepted ones to
 * the caller as files with names. The first show lists the devices, choosing a device reads its
 * capabilities, and only that answer fills the setting boxes and enables the start button. During
 * a scan the worker's signals add pages to m_pages; the end of the scan reveals the turning,
 * naming and attach controls. m_scanning guards the actions, and closing during a scan first
 * cancels it. One dialog instance serves repeated calls, so ResetScan clears the earlier pages
 * before each use.
 */
#include "ui/dialogs/TFormSkanuj.h"
#include "ui/dialogs/DialogKeys.h"

#include "attachments/ImageTools.h"
#include "base/Guid.h"
#include "base/UserDialogs.h"
#include "config/ProgramState.h"
#include "lang/LangAdmin.h"
#include "scan/ScanFiles.h"
#include "scan/ScanStatus.h"
#include "scan/ScanWorker.h"
#include "ui/dialogs/ScanProvider.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

// The paint box of the preview: the scan fitted through the one cached bitmap.
class ScanPreview : public QWidget
{
public:
    explicit ScanPreview(QWidget* parent) : QWidget(parent)
    {
        setObjectName(QStringLiteral("PaintBoxGlowneZdjecie"));
        setMinimumSize(360, 380);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    }
    // Always asks for a repaint. An empty path is what showPage passes when there is no page.
    void setPath(const QString& path)
    {
        m_path = path;
        update();
    }
    const QString& path() const { return m_path; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        imageTools().PaintCachedImage(p, size(), 10, m_path, QColor(242, 240, 227), true);
    }

private:
    QString m_path;
};

namespace {

const QString kKom = QStringLiteral("KOM");

// The switch has no default, so a mode outside the three listed yields an empty caption.
QString modeCaption(ScanMode m)
{
    switch (m) {
    case ScanMode::Color: return QStringLiteral("Kolor");
    case ScanMode::Gray: return QStringLiteral("Odcienie szarości");
    case ScanMode::Lineart: return QStringLiteral("Czarno-biały");
    }
    return {};
}

QString sourceCaption(ScanSource s)
{
    return s == ScanSource::Feeder ? QStringLiteral("Podajnik dokumentów") : QStringLiteral("Szyba skanera");
}

QString pageCaption(PageSize s)
{
    switch (s) {
    case PageSize::A4: return QStringLiteral("A4 (210 × 297 mm)");
    case PageSize::A5: return QStringLiteral("A5 (148 × 210 mm)");
    case PageSize::Letter: return QStringLiteral("Letter (216 × 279 mm)");
    case PageSize::Full: return QStringLiteral("Cały obszar skanera");
    }
    return {};
}

QPushButton* button(QWidget* parent, const char* name, const QString& caption)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QLatin1String(name));
    return b;
}

// Selects the item whose data is nearest to value.
void selectNearest(QComboBox* box, int value)
{
    // A best of -1 means no item seen yet. For 250 among 100, 200 and 300 the gaps are 150, 50 and
    // 50; the test is strictly less, so the earlier item, 200, wins the tie. An empty box is left
    // alone.
    int best = -1, gap = 0;
    for (int i = 0; i < box->count(); ++i) {
        const int g = std::abs(box->itemData(i).toInt() - value);
        if (best < 0 || g < gap)
            best = i, gap = g;
    }
    if (best >= 0)
        box->setCurrentIndex(best);
}

// Falls back to the first item when the value is not offered; an empty box simply stays without a
// selection.
void selectData(QComboBox* box, int value)
{
    const int i = box->findData(value);
    box->setCurrentIndex(i >= 0 ? i : 0);
}

} // namespace

TFormSkanuj::TFormSkanuj(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TFormSkanuj"));
    setWindowTitle(QStringLiteral("Skanowanie dokumentu"));
    // Owned by the dialog as a child. Its signals are connected further down, before any request
    // is made to it.
    m_worker = new ScanWorker(this);

    // Device and settings.
    m_deviceGroup = new QGroupBox(QStringLiteral(" Skaner "), this);
    m_deviceGroup->setObjectName(QStringLiteral("GroupBoxSkaner"));
    m_device = new QComboBox(m_deviceGroup);
    m_device->setObjectName(QStringLiteral("ComboUrzadzenie"));
    m_device->setMinimumWidth(220);
    m_refresh = button(m_deviceGroup, "ButtonOdswiez", QStringLiteral("Odśwież"));
    m_resolution = new QComboBox(m_deviceGroup);
    m_resolution->setObjectName(QStringLiteral("ComboRozdzielczosc"));
    m_mode = new QComboBox(m_deviceGroup);
    m_mode->setObjectName(QStringLiteral("ComboTryb"));
    m_source = new QComboBox(m_deviceGroup);
    m_source->setObjectName(QStringLiteral("ComboZrodlo"));
    m_page = new QComboBox(m_deviceGroup);
    m_page->setObjectName(QStringLiteral("ComboFormat"));
    m_resolutionLabel = new QLabel(QStringLiteral("Rozdzielczość"), m_deviceGroup);
    m_modeLabel = new QLabel(QStringLiteral("Tryb"), m_deviceGroup);
    m_sourceLabel = new QLabel(QStringLiteral("Źródło"), m_deviceGroup);
    m_pageLabel = new QLabel(QStringLiteral("Rozmiar"), m_deviceGroup);
    auto* deviceRow = new QHBoxLayout;
    deviceRow->addWidget(m_device, 1);
    deviceRow->addWidget(m_refresh);
    auto* form = new QFormLayout;
    form->addRow(m_resolutionLabel, m_resolution);
    form->addRow(m_modeLabel, m_mode);
    form->addRow(m_sourceLabel, m_source);
    form->addRow(m_pageLabel, m_page);
    auto* deviceLayout = new QVBoxLayout(m_deviceGroup);
    deviceLayout->addWidget(new QLabel(QStringLiteral("Urządzenie"), m_deviceGroup));
    deviceLayout->addLayout(deviceRow);
    deviceLayout->addLayout(form);

    m_start = button(this, "Button3", QStringLiteral("Rozpocznij skanowanie"));
    m_start->setMinimumHeight(34);
    m_progress = new QProgressBar(this);
    m_progress->setObjectName(QStringLiteral("ProgressBarSkanowanie"));
    m_progress->setRange(0, 1000);
    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("LabelStan"));
    m_status->setWordWrap(true);
    m_stop = button(this, "ButtonPrzerwij", QStringLiteral("Przerwij"));

    auto* left = new QVBoxLayout;
    left->addWidget(m_deviceGroup);
    left->addWidget(m_start);
    left->addWidget(m_progress);
    left->addWidget(m_status);
    left->addWidget(m_stop);
    left->addStretch();

    // Preview with its page bar.
    auto* previewGroup = new QGroupBox(QStringLiteral(" Podgląd zeskanowanego dokumentu "), this);
    previewGroup->setObjectName(QStringLiteral("GroupBoxPodglad"));
    m_preview = new ScanPreview(previewGroup);
    m_pageBar = new QWidget(previewGroup);
    m_prevPage = button(m_pageBar, "ButtonPoprzedniaStrona", QStringLiteral("◀"));
    m_nextPage = button(m_pageBar, "ButtonNastepnaStrona", QStringLiteral("▶"));
    m_pageNumber = new QLabel(m_pageBar);
    m_pageNumber->setObjectName(QStringLiteral("LabelStrona"));
    auto* pageLayout = new QHBoxLayout(m_pageBar);
    pageLayout->setContentsMargins(0, 0, 0, 0);
    pageLayout->addStretch();
    pageLayout->addWidget(m_prevPage);
    pageLayout->addWidget(m_pageNumber);
    pageLayout->addWidget(m_nextPage);
    pageLayout->addStretch();
    auto* previewLayout = new QVBoxLayout(previewGroup);
    previewLayout->addWidget(m_preview, 1);
    previewLayout->addWidget(m_pageBar);

    // Turning, name, hand-over.
    m_turnGroup = new QGroupBox(QStringLiteral(" Obróć "), this);
    m_turnGroup->setObjectName(QStringLiteral("AdvGroupBoxObrot"));
    auto* turnLayout = new QVBoxLayout(m_turnGroup);
    const struct { const char* name; const char* caption; int tag; } turns[] = {
        {"SpeedButton1", "w prawo o 90", 1}, {"SpeedButton2", "w lewo o 90", 2}, {"SpeedButton3", "o 180", 3},
        {"SpeedButton4", "w poziomie", 4},   {"SpeedButton5", "w pionie", 5},
    };
    for (const auto& t : turns) {
        QPushButton* b = button(m_turnGroup, t.name, QString::fromUtf8(t.caption));
        b->setProperty("tag", t.tag);
        turnLayout->addWidget(b);
        // The tag is captured by value, because t is a loop reference and is gone by the time the
        // button is pressed. The number goes on unchanged to TransformImageFile.
        connect(b, &QPushButton::clicked, this, [this, tag = t.tag] { SpeedButtonObrotClick(tag); });
    }
    m_nameLabel = new QLabel(QStringLiteral("Nazwa dokumentu"), this);
    m_name = new QLineEdit(this);
    m_name->setObjectName(QStringLiteral("AdvEditNazwaDokumentu"));
    m_nameLabel->setBuddy(m_name);
    m_attach = button(this, "SpeedButtonZatwierdz", QStringLiteral("Dołącz do dokumentu"));
    m_attach->setMinimumHeight(34);
    m_close = button(this, "Button1", QStringLiteral("Zamknij"));

    auto* right = new QVBoxLayout;
    right->addWidget(m_turnGroup);
    right->addSpacing(12);
    right->addWidget(m_nameLabel);
    right->addWidget(m_name);
    right->addWidget(m_attach);
    right->addStretch();
    right->addWidget(m_close);

    auto* layout = new QHBoxLayout(this);
    layout->addLayout(left);
    layout->addWidget(previewGroup, 1);
    layout->addLayout(right);
    resize(1000, 560);

    // Page sizes are the same for each device and are filled once here. Resolutions, modes and
    // sources depend on the device and are filled in capabilitiesRead.
    for (PageSize s : {PageSize::A4, PageSize::A5, PageSize::Letter, PageSize::Full})
        m_page->addItem(pageCaption(s), static_cast<int>(s));

    connect(m_start, &QPushButton::clicked, this, &TFormSkanuj::Button3Click);
    connect(m_stop, &QPushButton::clicked, this, &TFormSkanuj::ButtonPrzerwijClick);
    connect(m_refresh, &QPushButton::clicked, this, &TFormSkanuj::ButtonOdswiezClick);
    connect(m_attach, &QPushButton::clicked, this, &TFormSkanuj::SpeedButtonZatwierdzClick);
    connect(m_close, &QPushButton::clicked, this, &TFormSkanuj::reject);
    connect(m_prevPage, &QPushButton::clicked, this, [this] { showPage(m_current - 1); });
    connect(m_nextPage, &QPushButton::clicked, this, [this] { showPage(m_current + 1); });
    connect(m_device, &QComboBox::currentIndexChanged, this, &TFormSkanuj::ComboUrzadzenieChange);
    connect(m_worker, &ScanWorker::devicesListed, this, &TFormSkanuj::devicesListed);
    connect(m_worker, &ScanWorker::capabilitiesRead, this, &TFormSkanuj::capabilitiesRead);
    connect(m_worker, &ScanWorker::progress, this, &TFormSkanuj::progress);
    connect(m_worker, &ScanWorker::pageScanned, this, &TFormSkanuj::pageScanned);
    connect(m_worker, &ScanWorker::scanFinished, this, &TFormSkanuj::scanFinished);

    // Brings the controls into their idle state with progress bar and stop button hidden;
    // ResetScan then hides the controls that need a scan.
    setScanControls(false);
    ResetScan();
    DialogKeys::enterMovesOn(this);
}

TFormSkanuj::~TFormSkanuj() = default;

// Runs the dialog modally and returns the pages, or an empty result when it was not accepted. The
// returned files should be taken over before the next call, since that starts with ResetScan and
// its ScanFiles::removeAll.
TFormSkanuj::Pages TFormSkanuj::scanPages(QWidget* parent)
{
    // The dialog is kept between calls, so the device list and chosen settings survive. QPointer
    // turns null when a parent deletes the dialog, and the next call then builds a new one.
    static QPointer<TFormSkanuj> dialog;
    if (!dialog)
        dialog = new TFormSkanuj(parent);
    else if (dialog->parentWidget() != parent)
        dialog->setParent(parent, dialog->windowFlags());   // modal over the window that asked
    dialog->ResetScan();
    if (dialog->exec() != QDialog::Accepted)
        return {};
    return Pages{dialog->ScanFiles(), dialog->PageNames()};
}

void TFormSkanuj::InstallScanProvider()
{
    setScanProvider([](QWidget* parent) {
        const Pages pages = scanPages(parent);
        QList<ScannedFile> files;
        // Files and names are paired by index; PageNames gives exactly one name per page, so the
        // two lists have equal length.
        for (qsizetype i = 0; i < pages.files.size(); ++i)
            files.append({pages.names.value(i), pages.files.at(i)});
        return files;
    });
}

// Drops the pages of the previous use. m_pages is emptied straight after the files are removed, so
// the list does not keep pointing at deleted files.
void TFormSkanuj::ResetScan()
{
    ScanFiles::removeAll();
    m_pages.clear();
    m_current = -1;
    m_name->clear();
    setScanShown(false);
    showPage(-1);
}

QString TFormSkanuj::ScanFile() const
{
    return m_pages.isEmpty() ? QString() : m_pages.first();
}

QString TFormSkanuj::ScanName() const
{
    const QString name = m_name->text().trimmed();
    return name.isEmpty() ? QStringLiteral("skan") : name;
}

// One page takes the plain name; several get a number each. Two pages named "Umowa" become "Umowa
// - strona 1" and "Umowa - strona 2", and no pages give an empty list.
QStringList TFormSkanuj::PageNames() const
{
    if (m_pages.size() <= 1)
        return m_pages.isEmpty() ? QStringList() : QStringList{ScanName()};
    QStringList names;
    for (int i = 0; i < m_pages.size(); ++i)
        names << QStringLiteral("%1 - strona %2").arg(ScanName()).arg(i + 1);
    return names;
}

// An explicitly set folder wins, then the program's temp folder, then the system's. Both scans and
// turned copies are written here.
QString TFormSkanuj::scanFolder() const
{
    if (!m_scanFolder.isEmpty())
        return m_scanFolder;
    const QString temp = ProgramState::instance().tempFolder;
    return temp.isEmpty() ? QDir::tempPath() : temp;
}

void TFormSkanuj::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // The search runs at the first show only; later shows keep the list, and the refresh button
    // renews it. If the worker is busy, m_listed stays false and the next show tries again.
    if (!m_listed && !m_worker->busy()) {
        m_listed = true;
        const QString ini = ProgramState::instance().settingsFile;
        if (!ini.isEmpty())
            m_remembered = ScanSettings::read(ini);
        m_wantedDevice = m_remembered.device;
        // The page box is already filled, so the remembered size can be set now. The other
        // remembered values wait until the device reports what it offers.
        selectData(m_page, static_cast<int>(m_remembered.page));
        m_device->clear();
        // This row carries no data, so its device name reads as empty and ComboUrzadzenieChange
        // ignores it.
        m_device->addItem(QStringLiteral("Szukanie skanerów…"));
        m_device->setEnabled(false);
        m_start->setEnabled(false);
        m_worker->listDevices();
    }
}

void TFormSkanuj::ButtonOdswiezClick()
{
    if (m_scanning || m_worker->busy())
        return;
    // Keeps the current choice so devicesListed can select it again. While a placeholder row is
    // shown, the data is empty and the earlier wanted device stays.
    if (!m_device->currentData().toString().isEmpty())
        m_wantedDevice = m_device->currentData().toString();
    m_device->clear();
    m_device->addItem(QStringLiteral("Szukanie skanerów…"));
    m_device->setEnabled(false);
    m_start->setEnabled(false);
    m_refresh->setEnabled(false);
    m_worker->listDevices();
}

// Fills the device box from the worker's answer and starts reading the capabilities of the
// selected device. Without devices the box holds one placeholder row with no data.
void TFormSkanuj::devicesListed(const QList<ScanDevice>& devices, bool available)
{
    m_serviceAvailable = available;
    // Adding the first row to an empty box selects it, which would read the capabilities of a
    // device the user may not want. Signals stay blocked, and the handler is called once below
    // when the final choice is set.
    const QSignalBlocker block(m_device);
    m_device->clear();
    for (const ScanDevice& d : devices) {
        const QString caption = QStringLiteral("%1 %2").arg(d.vendor, d.model).trimmed();
        // Vendor "A", model "B" and name "x:1" show as "A B (x:1)"; with vendor and model both
        // empty, the name alone is shown. The name is also stored as the row's data, which is what
        // the worker is given.
        m_device->addItem(caption.isEmpty() ? d.name : QStringLiteral("%1 (%2)").arg(caption, d.name), d.name);
    }
    if (devices.isEmpty())
        m_device->addItem(QStringLiteral("Brak skanera"));
    const int wanted = m_device->findData(m_wantedDevice);
    m_device->setCurrentIndex(wanted >= 0 ? wanted : 0);
    m_device->setEnabled(!devices.isEmpty());
    m_refresh->setEnabled(true);
    for (QWidget* w : {static_cast<QWidget*>(m_resolution), static_cast<QWidget*>(m_mode),
                       static_cast<QWidget*>(m_source), static_cast<QWidget*>(m_page)})
        w->setEnabled(!devices.isEmpty());
    // Without a service the button stays pressable: it says what is wrong.
    m_start->setEnabled(!devices.isEmpty() || !available);
    if (!available)
        m_status->setText(ScanStatus::words(ScanStatus::NoService));
    else if (devices.isEmpty())
        m_status->setText(QStringLiteral("Nie znaleziono skanera. Podłącz skaner i naciśnij „Odśwież”."));
    else
        m_status->clear();
    if (!devices.isEmpty())
        ComboUrzadzenieChange();
}

// Asks for the device's capabilities and blocks starting until they arrive. The answer comes later
// through capabilitiesRead.
void TFormSkanuj::ComboUrzadzenieChange()
{
    const QString device = m_device->currentData().toString();
    if (device.isEmpty())
        return;
    m_readingOptions = true;
    m_start->setEnabled(false);
    m_worker->readCapabilities(device);
}

void TFormSkanuj::capabilitiesRead(const QString& device, const DeviceCapabilities& caps, int status)
{
    // Choosing devices quickly can leave several answers on the way. Only the one for the device
    // now selected may fill the boxes and clear m_readingOptions.
    if (device != m_device->currentData().toString())
        return;   // the user chose another one meanwhile
    m_readingOptions = false;
    // What the window shows now (the remembered choice at first) carries over to the
    // device, as near as it allows.
    ScanSettings wanted = m_remembered;
    // These values must be read before the boxes are cleared below. A box is empty before the
    // first answer, or after a device that did not offer that setting, and then the remembered
    // value counts.
    if (m_resolution->count() > 0)
        wanted.resolution = m_resolution->currentData().toInt();
    if (m_mode->count() > 0)
        wanted.mode = static_cast<ScanMode>(m_mode->currentData().toInt());
    if (m_source->count() > 0)
        wanted.source = static_cast<ScanSource>(m_source->currentData().toInt());

    m_resolution->clear();
    for (int dpi : caps.resolutions)
        m_resolution->addItem(QStringLiteral("%1 dpi").arg(dpi), dpi);
    // With 300 wanted and 150, 200 and 600 offered, the gaps are 150, 100 and 300, so 200 is
    // chosen. Mode and source have no such order and fall back to the first entry.
    selectNearest(m_resolution, wanted.resolution);
    m_resolution->setVisible(!caps.resolutions.isEmpty());
    m_resolutionLabel->setVisible(!caps.resolutions.isEmpty());

    m_mode->clear();
    for (ScanMode m : caps.modes)
        m_mode->addItem(modeCaption(m), static_cast<int>(m));
    selectData(m_mode, static_cast<int>(wanted.mode));
    m_mode->setVisible(!caps.modes.isEmpty());
    m_modeLabel->setVisible(!caps.modes.isEmpty());

    m_source->clear();
    for (ScanSource s : caps.sources)
        m_source->addItem(sourceCaption(s), static_cast<int>(s));
    selectData(m_source, static_cast<int>(wanted.source));
    m_source->setVisible(!caps.sources.isEmpty());
    m_sourceLabel->setVisible(!caps.sources.isEmpty());

    // The size box is only hidden, not emptied, so its choice returns with a device that supports
    // page sizes.
    m_page->setVisible(caps.hasGeometry);
    m_pageLabel->setVisible(caps.hasGeometry);

    // Starting is allowed even after a status other than Good; the label then shows the words for
    // that status.
    m_start->setEnabled(!m_scanning);
    if (status != ScanStatus::Good)
        m_status->setText(ScanStatus::words(status));
    else
        m_status->clear();
}

// Collects what the window offers for this device. A setting whose control is hidden keeps the
// ScanSettings default.
ScanSettings TFormSkanuj::chosenSettings() const
{
    ScanSettings s;
    s.device = m_device->currentData().toString();
    if (m_resolution->count() > 0)
        s.resolution = m_resolution->currentData().toInt();
    // isVisibleTo asks whether the box would show inside this dialog, so the result is the same
    // when the dialog itself is hidden. isVisible would be false for each control then.
    if (m_mode->isVisibleTo(this) && m_mode->count() > 0)
        s.mode = static_cast<ScanMode>(m_mode->currentData().toInt());
    if (m_source->isVisibleTo(this) && m_source->count() > 0)
        s.source = static_cast<ScanSource>(m_source->currentData().toInt());
    if (m_page->isVisibleTo(this))
        s.page = static_cast<PageSize>(m_page->currentData().toInt());
    s.backendOptions = m_backendOptions;
    return s;
}

void TFormSkanuj::Button3Click()
{
    if (m_scanning || m_readingOptions)
        return;
    // Tested before the device: without the service the list can be empty as well, and the message
    // about a missing scanner would hide the real reason.
    if (!m_serviceAvailable) {
        UserDialogs::current().showMessage(ScanStatus::noServiceMessage() + QStringLiteral("\n\n") +
                                           ScanStatus::words(ScanStatus::NoService));
        return;
    }
    const ScanSettings settings = chosenSettings();
    if (settings.device.isEmpty()) {
        UserDialogs::current().showMessage(GetText(kKom, QStringLiteral("Brak skanera. Podłącz skaner i naciśnij „Odśwież”.")));
        return;
    }
    // Both steps come before the worker starts. The flag lets pageScanned recognise the first new
    // page, and progress ignores reports while m_scanning is false.
    m_firstPageOfScan = true;
    setScanControls(true);
    m_worker->scan(settings, scanFolder());
}

// Only requests the cancel. m_scanning stays true until scanFinished, so the controls remain
// locked while the worker still holds the device.
void TFormSkanuj::ButtonPrzerwijClick()
{
    if (!m_scanning)
        return;
    m_stop->setEnabled(false);
    m_status->setText(QStringLiteral("Przerywanie…"));
    m_worker->cancel();
}

void TFormSkanuj::progress(int page, qint64 done, qint64 total)
{
    if (!m_scanning)
        return;
    if (total > 0) {
        m_progress->setRange(0, 1000);
        // Scaled to thousandths: 3000000 of 4000000 gives 750. Multiplying first keeps the
        // fraction that integer division would lose, and the cap covers a page longer than
        // announced.
        m_progress->setValue(static_cast<int>(std::min<qint64>(1000, done * 1000 / total)));
    } else {
        m_progress->setRange(0, 0);   // the device does not say how long the page is
    }
    // A disabled stop button means a cancel is under way, and its status text must not be
    // overwritten. Page numbers start at 0, so page 0 is shown as page 1.
    if (m_stop->isEnabled())
        m_status->setText(QStringLiteral("Skanowanie strony %1…").arg(page + 1));
}

// The old pages are dropped only when a new one arrives, so a scan that yields nothing leaves them
// in place. Each new page is shown as it comes.
void TFormSkanuj::pageScanned(int, const QString& jpeg)
{
    // A new scan replaces the pages shown; their files go at the next reset.
    if (m_firstPageOfScan) {
        m_firstPageOfScan = false;
        m_pages.clear();
    }
    m_pages.append(jpeg);
    showPage(int(m_pages.size()) - 1);
}

// Ends the scan whatever its outcome. Pages that arrived before a cancel or failure are kept, and
// the user can still attach them.
void TFormSkanuj::scanFinished(int status, const QString& detail, const QStringList& files)
{
    setScanControls(false);
    // The first-page flag is cleared by pageScanned, so this is true only if this scan delivered a
    // page. Otherwise the earlier pages and their name stay untouched.
    const bool kept = !m_firstPageOfScan && !files.isEmpty();
    if (kept) {
        m_name->clear();
        setScanShown(true);
        showPage(0);
    }
    if (status == ScanStatus::Good) {
        const QString ini = ProgramState::instance().settingsFile;
        // Only a successful scan updates the remembered settings and, when a settings file is
        // known, writes them there for the next run.
        m_remembered = chosenSettings();
        if (!ini.isEmpty())
            m_remembered.write(ini);
    } else if (status != ScanStatus::Cancelled) {
        UserDialogs::current().showMessage(ScanStatus::failureText(status, detail));
    }
    // Set after setScanControls, which clears the text about cancelling; set earlier, these words
    // could be lost.
    if (status == ScanStatus::Cancelled)
        m_status->setText(ScanStatus::words(status));
    // Carries out the close that reject postponed. Clearing the flag first makes the waiting timer
    // do nothing.
    if (m_closeAfterScan) {
        m_closeAfterScan = false;
        QDialog::reject();
    }
}

// Writes the turned page to a new file and swaps it into the same place in m_pages, so page order
// and names do not change. Does nothing without a current page or during a scan.
void TFormSkanuj::SpeedButtonObrotClick(int tag)
{
    if (m_current < 0 || m_current >= m_pages.size() || m_scanning)
        return;
    const QString old = m_pages.at(m_current);
    const QString turned = QDir(scanFolder()).filePath(NewGuidName() + QStringLiteral(".jpeg"));
    ScanFiles::remember(turned);
    // The old file is removed only after the transform succeeded; on failure the page shown still
    // refers to its original.
    if (!imageTools().TransformImageFile(old, tag, turned))
        return;
    QFile::remove(old);
    m_pages[m_current] = turned;
    showPage(m_current);
}

void TFormSkanuj::SpeedButtonZatwierdzClick()
{
    if (m_scanning)
        return;
    // All pages or none: if one file has disappeared, or there are no pages, the dialog closes as
    // rejected and scanPages returns an empty result.
    const bool allThere = !m_pages.isEmpty() &&
                          std::all_of(m_pages.cbegin(), m_pages.cend(), [](const QString& f) { return QFile::exists(f); });
    if (allThere)
        accept();
    else
        QDialog::reject();
}

// During a scan the close is postponed: the worker is asked to cancel, and scanFinished closes the
// dialog. Otherwise it closes at once.
void TFormSkanuj::reject()
{
    if (m_scanning) {
        // The worker should let go of the device before the window goes; a backend
        // that never answers must not keep the window open for good.
        m_closeAfterScan = true;
        ButtonPrzerwijClick();
        QTimer::singleShot(8000, this, [this] {
            // Both flags are tested because the scan may have ended, or even a new one begun,
            // within the 8 seconds. In either case m_closeAfterScan is already false and the
            // dialog stays as it is.
            if (m_scanning && m_closeAfterScan) {
                m_closeAfterScan = false;
                QDialog::reject();
            }
        });
        return;
    }
    QDialog::reject();
}

void TFormSkanuj::closeEvent(QCloseEvent* event)
{
    if (m_scanning) {
        // The event is refused so the window stays until the worker is done; reject then starts
        // the postponed close.
        event->ignore();
        reject();
        return;
    }
    QDialog::closeEvent(event);
}

void TFormSkanuj::showPage(int index)
{
    // An index out of range goes to the first page, or to -1 when there are none. With three
    // pages, index 3 gives 0. The preview, page number and arrow buttons below all follow from
    // m_current.
    m_current = (index >= 0 && index < m_pages.size()) ? index : (m_pages.isEmpty() ? -1 : 0);
    m_preview->setPath(m_current >= 0 ? m_pages.at(m_current) : QString());
    m_pageBar->setVisible(m_pages.size() > 1);
    m_pageNumber->setText(QStringLiteral("Strona %1 z %2").arg(m_current + 1).arg(m_pages.size()));
    // Disabling the arrows at both ends keeps the plus and minus one of their handlers within
    // range.
    m_prevPage->setEnabled(m_current > 0);
    m_nextPage->setEnabled(m_current + 1 < m_pages.size());
}

// The single place where m_scanning changes, so flag and controls cannot drift apart.
void TFormSkanuj::setScanControls(bool scanning)
{
    m_scanning = scanning;
    m_deviceGroup->setEnabled(!scanning);
    // Starting needs a device row with data and its capabilities read. Without a service the
    // button stays enabled so that pressing it can explain the problem.
    m_start->setEnabled(!scanning && !m_readingOptions && (m_device->currentData().isValid() || !m_serviceAvailable));
    m_progress->setVisible(scanning);
    m_stop->setVisible(scanning);
    m_stop->setEnabled(scanning);
    m_turnGroup->setEnabled(!scanning);
    m_attach->setEnabled(!scanning);
    if (scanning) {
        m_progress->setRange(0, 1000);
        m_progress->setValue(0);
        m_status->setText(QStringLiteral("Skanowanie strony 1…"));
    } else if (m_status->text().startsWith(QStringLiteral("Skanowanie")) ||
               m_status->text().startsWith(QStringLiteral("Przerywanie"))) {
        m_status->clear();
    }
}

// These controls act on scanned pages, so ResetScan hides them and scanFinished reveals them once
// a scan has delivered a page.
void TFormSkanuj::setScanShown(bool shown)
{
    m_turnGroup->setVisible(shown);
    m_nameLabel->setVisible(shown);
    m_name->setVisible(shown);
    m_attach->setVisible(shown);
}
