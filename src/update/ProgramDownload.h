#pragma once
#include "update/HttpFetch.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <atomic>

class QThread;
class QTimer;

// Downloads a new program file on a worker thread. The bytes go to a temporary name
// beside the update file; only a complete file, no longer than the options allow,
// whose signature (address + ".sig") verifies under the public key and whose release
// version is newer than the running one becomes the update file, with its run bit
// set. A signed older release would otherwise bring back the faults fixed since.
class ProgramDownload : public QObject
{
    Q_OBJECT
public:
    enum Outcome { Ready, Failed, BadSignature, Cancelled, NotNewer };

    ProgramDownload(const QByteArray& publicKey, const HttpOptions& options, QObject* parent = nullptr);
    ~ProgramDownload() override;   // cancels and waits for a running download

    // The version the downloaded program must be newer than.
    void setRunningVersion(const QString& version) { m_runningVersion = version; }
    bool start(const QString& programUrl, const QString& updateFile);
    void cancel() { m_cancel = true; }
    bool isRunning() const;

    static QString partialFile(const QString& updateFile) { return updateFile + QStringLiteral(".part"); }

Q_SIGNALS:
    // The progress bar's value, polled every 100 ms: never above 95 before the end,
    // 100 once the download has ended well.
    void progress(int value);
    void finished(ProgramDownload::Outcome outcome, const QString& detail);

private:
    void run(const QString& programUrl, const QString& updateFile);
    void poll();

    QByteArray m_publicKey;
    HttpOptions m_options;
    QString m_runningVersion = QStringLiteral(SKRYTNIK_VERSION);
    QThread* m_thread = nullptr;
    QTimer* m_poll = nullptr;
    std::atomic_bool m_cancel = false;
    std::atomic_int m_permille = 0;
    Outcome m_outcome = Failed;
    QString m_detail;
};
