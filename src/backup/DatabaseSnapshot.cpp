#include "backup/DatabaseSnapshot.h"

#include <QThread>

#include <sqlite3.h>

namespace DatabaseSnapshot {

namespace {

// About 1 MiB a slice with the usual 4 KiB pages: a stop is seen quickly.
constexpr int kPagesPerSlice = 256;
// A writer holding the file gets this long to finish before the copy gives up.
constexpr int kBusyRetries = 200;

struct Connection
{
    sqlite3* db = nullptr;
    ~Connection() { sqlite3_close(db); }
};

qint64 pageSizeOf(sqlite3* db)
{
    sqlite3_stmt* statement = nullptr;
    qint64 size = 4096;
    if (sqlite3_prepare_v2(db, "PRAGMA page_size", -1, &statement, nullptr) == SQLITE_OK &&
        sqlite3_step(statement) == SQLITE_ROW)
        size = sqlite3_column_int64(statement, 0);
    sqlite3_finalize(statement);
    return size;
}

} // namespace

Result copy(const QString& source, const QString& target, const std::function<bool(qint64)>& step, QString* error)
{
    Connection from;
    Connection to;
    if (sqlite3_open_v2(source.toUtf8().constData(), &from.db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        *error = QString::fromUtf8(sqlite3_errmsg(from.db));
        return Result::Failed;
    }
    if (sqlite3_open_v2(target.toUtf8().constData(), &to.db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
        SQLITE_OK) {
        *error = QString::fromUtf8(sqlite3_errmsg(to.db));
        return Result::Failed;
    }
    // The target is a scratch file: no journal needed while it is filled.
    sqlite3_exec(to.db, "PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF", nullptr, nullptr, nullptr);
    const qint64 pageSize = pageSizeOf(from.db);
    sqlite3_backup* backup = sqlite3_backup_init(to.db, "main", from.db, "main");
    if (!backup) {
        *error = QString::fromUtf8(sqlite3_errmsg(to.db));
        return Result::Failed;
    }
    int rc = SQLITE_OK;
    int busy = 0;
    bool stopped = false;
    while (true) {
        rc = sqlite3_backup_step(backup, kPagesPerSlice);
        if (rc == SQLITE_DONE)
            break;
        if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED) {
            if (++busy > kBusyRetries)
                break;
            QThread::msleep(25);
        } else if (rc != SQLITE_OK) {
            break;
        } else {
            busy = 0;
        }
        const qint64 pages = sqlite3_backup_pagecount(backup) - sqlite3_backup_remaining(backup);
        if (!step(pages * pageSize)) {
            stopped = true;
            break;
        }
    }
    sqlite3_backup_finish(backup);
    if (stopped)
        return Result::Stopped;
    if (rc != SQLITE_DONE) {
        *error = QString::fromUtf8(sqlite3_errstr(rc));
        return Result::Failed;
    }
    return Result::Done;
}

} // namespace DatabaseSnapshot
