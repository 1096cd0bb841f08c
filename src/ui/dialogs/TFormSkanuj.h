#pragma once
#include "scan/ScanSettings.h"

#include <QDialog>
#include <QList>
#include <QStringList>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QWidget;
class ScanPreview;
class ScanWorker;

// "Skanowanie dokumentu": chooses a scanner and its settings, scans one page (every
// page of the document feeder) on a worker thread, shows it, turns or mirrors it,
// names it and hands the JPEG file(s) to the caller.
class TFormSkanuj : public QDialog
{
    Q_OBJECT
public:
    // What a caller adds to an attachment: files in order, each with its name.
    struct Pages
    {
        QStringList files;
        QStringList names;
        bool isEmpty() const { return files.isEmpty(); }
    };

    explicit TFormSkanuj(QWidget* parent = nullptr);
    ~TFormSkanuj() override;

    // Resets the program's one scan dialog, shows it modally and returns the scanned
    // pages when the user pressed "Dołącz do dokumentu"; empty otherwise. The files
    // stay in the temporary folder until the next scan or the end of the program,
    // so the caller copies them (AddFile with copy).
    static Pages scanPages(QWidget* parent);
    // Makes scanPages the program's scan provider: the "Skanuj" buttons of the
    // attachment panel and the attachment editor run this window.
    static void InstallScanProvider();

    // Hides the turn group, the name and "Dołącz do dokumentu", forgets the scan and
    // removes the scan files left from earlier showings.
    void ResetScan();
    // The first page's JPEG; empty when there is no scan.
    QString ScanFile() const;
    // Every page's JPEG, in order.
    QStringList ScanFiles() const { return m_pages; }
    // The name edit's text trimmed, or "skan" when that is empty.
    QString ScanName() const;
    // ScanName for one page; "<name> - strona N" for each of several pages.
    QStringList PageNames() const;

    // Where scans are written; the data folder's temporary folder unless set.
    void setScanFolder(const QString& folder) { m_scanFolder = folder; }
    // Backend options set on every scan after the window's own, as the command
    // line's --option NAME=VALUE.
    void setBackendOptions(const QList<QPair<QString, QString>>& options) { m_backendOptions = options; }
    bool scanning() const { return m_scanning; }

protected:
    void showEvent(QShowEvent* event) override;
    void reject() override;
    void closeEvent(QCloseEvent* event) override;

private:
    void Button3Click();
    void ButtonPrzerwijClick();
    void ButtonOdswiezClick();
    void SpeedButtonObrotClick(int tag);
    void SpeedButtonZatwierdzClick();
    void ComboUrzadzenieChange();

    void devicesListed(const QList<ScanDevice>& devices, bool available);
    void capabilitiesRead(const QString& device, const DeviceCapabilities& caps, int status);
    void progress(int page, qint64 done, qint64 total);
    void pageScanned(int page, const QString& jpeg);
    void scanFinished(int status, const QString& detail, const QStringList& files);

    ScanSettings chosenSettings() const;
    void showPage(int index);
    void setScanControls(bool scanning);
    void setScanShown(bool shown);
    QString scanFolder() const;

    ScanWorker* m_worker = nullptr;
    bool m_listed = false;
    bool m_serviceAvailable = true;
    bool m_scanning = false;
    bool m_readingOptions = false;
    bool m_closeAfterScan = false;
    bool m_firstPageOfScan = false;
    ScanSettings m_remembered;
    QString m_wantedDevice;
    QString m_scanFolder;
    QList<QPair<QString, QString>> m_backendOptions;
    QStringList m_pages;
    int m_current = -1;

    QGroupBox* m_deviceGroup = nullptr;
    QComboBox* m_device = nullptr;
    QPushButton* m_refresh = nullptr;
    QLabel* m_resolutionLabel = nullptr;
    QComboBox* m_resolution = nullptr;
    QLabel* m_modeLabel = nullptr;
    QComboBox* m_mode = nullptr;
    QLabel* m_sourceLabel = nullptr;
    QComboBox* m_source = nullptr;
    QLabel* m_pageLabel = nullptr;
    QComboBox* m_page = nullptr;
    QPushButton* m_start = nullptr;
    QProgressBar* m_progress = nullptr;
    QLabel* m_status = nullptr;
    QPushButton* m_stop = nullptr;
    ScanPreview* m_preview = nullptr;
    QWidget* m_pageBar = nullptr;
    QPushButton* m_prevPage = nullptr;
    QPushButton* m_nextPage = nullptr;
    QLabel* m_pageNumber = nullptr;
    QGroupBox* m_turnGroup = nullptr;
    QLabel* m_nameLabel = nullptr;
    QLineEdit* m_name = nullptr;
    QPushButton* m_attach = nullptr;
    QPushButton* m_close = nullptr;
};
