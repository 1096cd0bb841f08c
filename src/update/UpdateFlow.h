#pragma once
#include "update/HttpFetch.h"
#include "update/ProgramDownload.h"

#include <QDate>
#include <QObject>
#include <QString>

class VersionCheck;

// What the update check needs to know about the running program.
struct UpdateEnvironment
{
    QString settingsFile;     // sk.ini
    QString runningVersion;
    bool portable = false;
    QString programFile;      // the running program (an installed one under /usr is the system's)
    QString updateFile;       // portable: where a downloaded program waits for the end of the process
};

// The update check of both editions: the schedule in sk.ini, the query on a worker
// thread, the question, and then the update page (installed) or the download of the
// program file (portable). Talks to the user through UserDialogs; the window shows
// the progress strip and opens the page on the signals.
class UpdateFlow : public QObject
{
    Q_OBJECT
public:
    explicit UpdateFlow(const UpdateEnvironment& environment, QObject* parent = nullptr);
    ~UpdateFlow() override;

    // The key that downloaded program files must be signed with (default: the release key).
    void setPublicKey(const QByteArray& key) { m_publicKey = key; }
    void setHttpOptions(const HttpOptions& options) { m_options = options; }
    void setToday(const QDate& today) { m_today = today; }

    // At the first activation: on schedule only, silent unless a new version is found.
    void runAutomatic();
    // "Pomoc" / "Sprawdź, czy jest nowa wersja".
    void runMenuCommand();
    bool isBusy() const { return m_busy; }
    void cancelDownload();

    static QString systemPackagesText();

Q_SIGNALS:
    void openPageRequested(const QString& url);
    void downloadStarted();          // show the strip: "Plik: 1/1", "Plik aplikacji"
    void downloadProgress(int value);
    void downloadEnded();            // close the strip
    void done();                     // the check has ended, whatever its outcome

private:
    enum Kind { Automatic, Menu };
    QDate today() const { return m_today.isValid() ? m_today : QDate::currentDate(); }
    bool prepareSchedule(int* nextDay);
    void query(Kind kind);
    void onAnswer(bool reached, const QString& announced);
    void update();
    void onDownloadFinished(ProgramDownload::Outcome outcome);
    void finish();

    UpdateEnvironment m_env;
    QByteArray m_publicKey;
    HttpOptions m_options;
    QDate m_today;
    QString m_address;
    QString m_programUrl;
    Kind m_kind = Automatic;
    bool m_busy = false;
    VersionCheck* m_check = nullptr;
    ProgramDownload* m_download = nullptr;
};
