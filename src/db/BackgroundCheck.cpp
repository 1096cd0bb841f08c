/*
 * Checks a large SQLite archive on a worker thread and notes the day in an ini file, so the same
 * archive is not due again that day. startIfDue() asks isDue(), creates the state shared with the
 * worker and starts run() there. When the thread ends, a handler on the object's own thread stores
 * the day of a completed check and emits finished(). cancel() reaches the worker through the
 * connection handle in Shared, which both sides use only under its mutex.
 */
#include "db/BackgroundCheck.h"
#include "base/IniFile.h"
#include "db/ArchiveDatabase.h"
#include "db/Tables.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>
#include <QUuid>

#include <sqlite3.h>

namespace {

const QString kSection = QStringLiteral("KontrolaBazy");

// A path may hold "=" or "]": the key is a digest of it.
QString keyFor(const QString& archivePath)
{
    // The absolute path makes relative and full spellings of one archive share a key.
    const QByteArray digest = QCryptographicHash::hash(QFileInfo(archivePath).absoluteFilePath().toUtf8(),
                                                       QCryptographicHash::Sha1);
    return QStringLiteral("Baza_") + QString::fromLatin1(digest.toHex().left(16));
}

// Busy, locked or interrupted: the check did not run, it found nothing.
bool notChecked(const QSqlError& error)
{
    // The low byte is the primary SQLite code. An extended code such as 517 (SQLITE_BUSY_SNAPSHOT)
    // becomes 5, which is SQLITE_BUSY.
    const int code = error.nativeErrorCode().toInt() & 0xff;
    return code == SQLITE_BUSY || code == SQLITE_LOCKED || code == SQLITE_INTERRUPT;
}

} // namespace

// The worker's connection, so that cancel() can interrupt a statement from another thread.
struct BackgroundCheck::Shared
{
    QMutex mutex;
    sqlite3* handle = nullptr;
    bool cancelled = false;
};

BackgroundCheck::BackgroundCheck(QObject* parent) : QObject(parent) {}

BackgroundCheck::~BackgroundCheck()
{
    cancel();
}

bool BackgroundCheck::isDue(const QString& settingsFile, const QString& archivePath, const QDate& today,
                            qint64 sizeLimit)
{
    const QFileInfo info(archivePath);
    if (!info.isFile() || info.size() <= sizeLimit)
        return false;
    IniFile ini(settingsFile);
    ini.load();
    // Text that is no ISO date parses to an invalid QDate, which differs from a valid today, so
    // the archive counts as due.
    return QDate::fromString(ini.readString(kSection, keyFor(archivePath)), Qt::ISODate) != today;
}

bool BackgroundCheck::remember(const QString& settingsFile, const QString& archivePath, const QDate& day)
{
    IniFile ini(settingsFile);
    // A failed load is accepted when the file does not exist yet; save() then writes the first
    // entry.
    if (!ini.load() && QFile::exists(settingsFile))
        return false;   // never replace a file we could not read
    ini.writeString(kSection, keyFor(archivePath), day.toString(Qt::ISODate));
    return ini.save();
}

bool BackgroundCheck::startIfDue(const QString& settingsFile, const QString& archivePath, qint64 sizeLimit)
{
    // A check still running or not yet reported is left to finish.
    if (m_thread || !isDue(settingsFile, archivePath, QDate::currentDate(), sizeLimit))
        return false;
    // Each check gets fresh state, so an earlier cancel cannot stop it.
    m_shared = std::make_shared<Shared>();
    // The worker writes m_result directly into this object. The handler below reads it only after
    // the thread's function has ended, and cancel() waits for the thread before the object goes
    // away.
    m_thread = QThread::create([this, archivePath, shared = m_shared] { m_result = run(archivePath, shared.get()); });
    connect(m_thread, &QThread::finished, this, [this, settingsFile] {
        if (!m_thread)
            return;   // cancelled
        // Copied, and m_thread cleared, before the signal: a slot may start the next check, which
        // overwrites m_result.
        const Result result = m_result;
        m_thread->deleteLater();
        m_thread = nullptr;
        if (result.completed)
            remember(settingsFile, result.path, QDate::currentDate());
        Q_EMIT finished(result);
    });
    // Idle priority: the check only uses time nothing else wants.
    m_thread->start(QThread::IdlePriority);
    return true;
}

bool BackgroundCheck::isRunning() const
{
    // This can be false while startIfDue() still refuses, because m_thread stays set until the
    // finished handler has run.
    return m_thread && m_thread->isRunning();
}

void BackgroundCheck::cancel()
{
    if (!m_thread)
        return;
    {
        QMutexLocker lock(&m_shared->mutex);
        // Covers a cancel that comes before the worker has published its handle: run() reads the
        // flag under the same lock and skips the checks.
        m_shared->cancelled = true;
        if (m_shared->handle)
            sqlite3_interrupt(m_shared->handle);
    }
    QThread* thread = m_thread;
    // Cleared first, so a finished handler already queued finds no thread and returns without a
    // signal.
    m_thread = nullptr;
    thread->wait();
    delete thread;
}

BackgroundCheck::Result BackgroundCheck::run(const QString& archivePath)
{
    Shared shared;
    return run(archivePath, &shared);
}

BackgroundCheck::Result BackgroundCheck::run(const QString& archivePath, Shared* shared)
{
    Result result;
    result.path = archivePath;
    if (!QFileInfo(archivePath).isFile())
        return result;
    // Connection names are global to the process; a unique one lets several runs exist side by
    // side.
    const QString name = QStringLiteral("skrytnik-check-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    {
        // The inner block destroys the database object and its queries before removeDatabase(),
        // which must not be called while they still use the connection.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(archivePath);
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(TBazaDM::kBusyTimeoutMs));
        if (db.open()) {
            const QVariant handle = db.driver()->handle();
            bool go = false;
            {
                QMutexLocker lock(&shared->mutex);
                if (handle.isValid() && qstrcmp(handle.typeName(), "sqlite3*") == 0)
                    shared->handle = *static_cast<sqlite3* const*>(handle.data());
                go = !shared->cancelled;
            }
            QSqlQuery q(db);
            q.setForwardOnly(true);
            bool checked = go && q.exec(QStringLiteral("PRAGMA quick_check"));
            // Any other failure to run the check is itself a finding, so it is reported as damage
            // and the check counts as done.
            if (go && !checked && !notChecked(q.lastError())) {
                result.damage = q.lastError().text();
                checked = true;
            } else if (checked) {
                QStringList problems;
                while (q.next())
                    if (const QString line = q.value(0).toString(); line != QLatin1String("ok"))
                        problems << line;
                if (q.lastError().isValid()) {
                    // An interrupted read leaves its error text in damage but completed false, so
                    // look at completed first.
                    checked = !notChecked(q.lastError());
                    problems << q.lastError().text();
                }
                result.damage = problems.join(QChar('\n'));
            }
            q.finish();
            // The index check reads the whole index; it only makes sense on a sound file.
            for (GroupType type : {GroupType::General, GroupType::Customs}) {
                if (!checked || !result.damage.isEmpty() || result.searchIndexBroken)
                    break;
                const QString index = Tables::searchIndexOf(Tables::forType(type));
                QSqlQuery exists(db);
                exists.prepare(QStringLiteral("select 1 from sqlite_master where type='table' and name=?"));
                exists.addBindValue(index);
                if (!exists.exec() || !exists.next())
                    continue;
                exists.finish();
                // This insert is a command to SQLite's full-text index and adds no row. It fails
                // when the index is inconsistent. A table name cannot be bound as a value, hence
                // arg().
                if (q.exec(QStringLiteral("insert into %1(%1) values ('integrity-check')").arg(index)))
                    continue;
                if (notChecked(q.lastError()))
                    checked = false;
                else
                    result.searchIndexBroken = true;
            }
            result.completed = checked;
            QMutexLocker lock(&shared->mutex);
            // Withdrawn under the lock before close(), so cancel() never interrupts a closed
            // connection.
            shared->handle = nullptr;
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return result;
}
