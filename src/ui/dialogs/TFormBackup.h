#pragma once
#include <QDialog>
#include <QString>

#include <atomic>
#include <functional>

class QLineEdit;
class QProgressBar;
class QPushButton;
class QTabWidget;
class QThread;
struct ProgramState;

// "Kopia danych": makes a ZIP copy of the open archive, or unpacks one into a new
// "Skrytnik" folder. The work runs on a worker thread; the dialog stays responsive,
// shows progress and can be stopped, and cannot be closed while busy.
class TFormBackup : public QDialog
{
    Q_OBJECT
public:
    enum Page { BackupPage = 0, RestorePage = 1 };

    explicit TFormBackup(ProgramState& state, QWidget* parent = nullptr);
    ~TFormBackup() override;

    // Prepares page as on every opening and shows the dialog modally.
    void OpenBackupDialog(Page page);
    // The opening without the modal loop: only page is shown, the restore fields are
    // emptied and the backup fields follow the remembered "BackupFolder".
    void preparePage(Page page);

    bool isBusy() const { return m_busy; }
    // The restored archive the user chose to open at once; empty otherwise.
    const QString& archiveToOpen() const { return m_archiveToOpen; }

    // Escape: ignored while busy.
    void reject() override;

protected:
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void SpeedButtonFolderClick();
    void ButtonUtworzKopieClick();
    void ButtonZatrzymajClick();
    void SpeedButtonPlikKopiiClick();
    void SpeedButtonFolderOdtworzClick();
    void ButtonOdtworzClick();
    void ButtonZamknijClick();

    void setProgress(int percent);
    void setBusy(bool busy);
    // Runs job on a worker thread; done runs on this thread when it ends.
    void runInBackground(std::function<void()> job, std::function<void()> done);

    ProgramState& m_state;
    QTabWidget* m_pages = nullptr;
    QLineEdit* m_folder = nullptr;
    QLineEdit* m_copyName = nullptr;
    QPushButton* m_create = nullptr;
    QPushButton* m_stop = nullptr;
    QProgressBar* m_backupProgress = nullptr;
    QLineEdit* m_restoreFile = nullptr;
    QLineEdit* m_restoreFolder = nullptr;
    QPushButton* m_restore = nullptr;
    QPushButton* m_restoreStop = nullptr;
    QPushButton* m_pickFile = nullptr;
    QPushButton* m_pickRestoreFolder = nullptr;
    QProgressBar* m_restoreProgress = nullptr;

    bool m_busy = false;
    std::atomic<bool> m_stopFlag{false};
    QThread* m_worker = nullptr;
    QString m_archiveToOpen;
};
