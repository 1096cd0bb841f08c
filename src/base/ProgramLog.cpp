#include "base/ProgramLog.h"
#include "base/CrashReport.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>
#include <QRegularExpression>

Q_LOGGING_CATEGORY(lcArchive, "skrytnik.archive", QtWarningMsg)
Q_LOGGING_CATEGORY(lcStore, "skrytnik.store", QtWarningMsg)
Q_LOGGING_CATEGORY(lcFiles, "skrytnik.files", QtWarningMsg)
Q_LOGGING_CATEGORY(lcUi, "skrytnik.ui", QtWarningMsg)

namespace ProgramLog {

namespace {

constexpr qint64 kKeepBelow = 4 * 1024 * 1024;

struct LogState
{
    QMutex mutex;
    QFile file;
    QtMessageHandler previous = nullptr;
    bool running = false;
};

LogState& logState()
{
    static LogState s;
    return s;
}

const char* typeName(QtMsgType type)
{
    switch (type) {
    case QtDebugMsg: return "debug";
    case QtInfoMsg: return "info";
    case QtWarningMsg: return "warning";
    case QtCriticalMsg: return "critical";
    case QtFatalMsg: return "fatal";
    }
    return "?";
}

void handler(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    LogState& s = logState();
    const bool own = context.category && qstrncmp(context.category, "skrytnik.", 9) == 0;
    QtMessageHandler previous = nullptr;
    {
        QMutexLocker lock(&s.mutex);
        previous = s.previous;
        if (own && s.running) {
            const QByteArray line = QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs).toUtf8() + ' ' +
                                    typeName(type) + ' ' + context.category + ": " + message.toUtf8() + '\n';
            s.file.write(line);
            s.file.flush();   // the trace must survive a crash that follows
        }
    }
    // The log's own chatter (debug, info) stays in the file; its warnings and everything
    // else go on. QtInfoMsg is numbered above the others, so no comparison of levels.
    const bool chatter = type == QtDebugMsg || type == QtInfoMsg;
    if (previous && (!own || !chatter))
        previous(type, context, message);
}

} // namespace

bool wanted()
{
    const QByteArray value = qgetenv(kVariable).trimmed().toLower();
    return value == "1" || value == "on" || value == "true" || value == "yes";
}

bool start(const QString& folder, const QString& program)
{
    LogState& s = logState();
    {
        QMutexLocker lock(&s.mutex);
        if (s.running)
            return true;
        QDir().mkpath(folder);
        const QString path = QDir(folder).filePath(program + QStringLiteral(".log"));
        if (QFileInfo(path).size() > kKeepBelow) {
            QFile::remove(path + QStringLiteral(".1"));
            QFile::rename(path, path + QStringLiteral(".1"));
        }
        s.file.setFileName(path);
        if (!s.file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text))
            return false;
        s.file.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
        s.running = true;
        // Under the lock: a message of another thread waits for the previous handler.
        s.previous = qInstallMessageHandler(handler);
    }
    QLoggingCategory::setFilterRules(QStringLiteral("skrytnik.*=true"));
    qCInfo(lcArchive).noquote() << program << "log started";
    return true;
}

void stop()
{
    LogState& s = logState();
    QtMessageHandler previous = nullptr;
    {
        QMutexLocker lock(&s.mutex);
        if (!s.running)
            return;
        s.running = false;
        s.file.close();
        previous = s.previous;
        s.previous = nullptr;
    }
    qInstallMessageHandler(previous);
    QLoggingCategory::setFilterRules(QString());
}

QString filePath()
{
    LogState& s = logState();
    QMutexLocker lock(&s.mutex);
    return s.running ? s.file.fileName() : QString();
}

QString redacted(const QString& address)
{
    static const QRegularExpression password(QStringLiteral("(://[^/@:]*):.*@"));
    QString text = address;
    return text.replace(password, QStringLiteral("\\1:***@"));
}

void startIfWanted(const QString& program)
{
    if (wanted())
        start(crashreport::defaultFolder(), program);
}

} // namespace ProgramLog
