#pragma once
#include "update/HttpFetch.h"

#include <QObject>
#include <QString>

class QThread;

// Asks the version service on a worker thread, so a slow or dead service never holds
// up the window. answered() arrives on the thread that owns this object.
class VersionCheck : public QObject
{
    Q_OBJECT
public:
    explicit VersionCheck(const HttpOptions& options, QObject* parent = nullptr);
    ~VersionCheck() override;   // waits for a running query (bounded by its time-out)

    // Starts one query of url; false when one is still running.
    bool start(const QString& url);
    bool isRunning() const;

    // Blocking form for the command line: reached false when the service did not answer.
    static void ask(const QString& url, const HttpOptions& options, bool* reached, QString* announced);

Q_SIGNALS:
    // reached: the service answered; announced: the version it names (may be empty).
    void answered(bool reached, const QString& announced);

private:
    HttpOptions m_options;
    QThread* m_thread = nullptr;
    bool m_reached = false;
    QString m_announced;
};
