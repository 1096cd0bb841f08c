#pragma once
#include "app/InboxFolder.h"
#include "ui/dialogs/TFormSkrzynka.h"

#include <QObject>
#include <QSet>

#include <chrono>
#include <functional>
#include <memory>
#include <vector>

class DA_Item;
class MainMenus;
class QFileSystemWatcher;
class QPushButton;
class QStatusBar;
class QTimer;
class TBazaDM;
class InboxTaker;
struct InboxResult;
struct ProgramState;

// The inbox: the folders of "Ustawienia programu" watched for new files (file-system
// notices and a scan every few seconds, so network shares work too), the count in the
// status bar, Edycja > "Skrzynka ..." with what can be done with the files, and the
// automatic filing of every complete file when the settings ask for it.
class InboxCommands : public QObject
{
    Q_OBJECT
public:
    struct WindowSteps
    {
        std::function<void(int group, const QString& id)> showDocument;   // switches group when needed
        std::function<void()> editSelected;                               // the general editor on it
        std::function<DA_Item*()> selectedDocument;
        std::function<void()> refreshList;                                // keeps the selection
    };

    InboxCommands(QWidget* window, MainMenus& menus, QStatusBar* status, ProgramState& state, TBazaDM& dm,
                  WindowSteps steps);
    ~InboxCommands() override;

    // (Re)starts watching the folders of the settings (after opening an archive or a
    // change of the settings); no folders: stops.
    void start();
    void stop();
    // How long a file must keep its size and time before it is taken (3 s).
    void setSettleInterval(std::chrono::milliseconds settle) { m_settle = settle; }
    // Scans now (the timer and file-system notices call it too).
    void scan();

    TFormSkrzynka* view();
    const QList<TFormSkrzynka::Row>& rows() const { return m_rows; }
    QPushButton* statusButton() const { return m_statusButton; }

Q_SIGNALS:
    // After each scan, for tests and the status bar.
    void scanned();

private:
    struct Filing
    {
        int filed = 0;
        QStringList failed;   // "file: reason" lines
        QString lastId;       // of the last file filed
        int lastWatch = -1;   // its inbox folder
    };
    // Takes each chosen complete file with take, then shows the inbox again.
    Filing fileChosen(const std::function<InboxResult(InboxTaker&, const TFormSkrzynka::Row&)>& take);
    void tellFailures(const QStringList& failed);
    void newDocuments();
    void attachToSelected();
    void mergeChosen();
    void deleteChosen();
    void fileAutomatically();
    void showCount();

    QWidget* m_window;
    ProgramState& m_state;
    TBazaDM& m_dm;
    WindowSteps m_steps;
    std::vector<std::unique_ptr<InboxFolder>> m_folders;
    QList<TFormSkrzynka::Row> m_rows;
    QFileSystemWatcher* m_watcher = nullptr;
    QTimer* m_timer = nullptr;
    QTimer* m_soon = nullptr;
    QPushButton* m_statusButton = nullptr;
    TFormSkrzynka* m_view = nullptr;
    bool m_filing = false;
    std::chrono::milliseconds m_settle = std::chrono::seconds(3);
    QStatusBar* m_status = nullptr;
    QSet<QString> m_autoFailed;   // left to the user after an automatic attempt failed
};
