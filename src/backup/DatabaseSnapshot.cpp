#include "backup/DatabaseSnapshot.h"

#include "attachments/DocFiles.h"
#include "db/ArchiveDatabase.h"
#include "db/Tables.h"
#include "db/TrashTable.h"

#include <QSet>

#include <sqlite3.h>

namespace DatabaseSnapshot {

namespace {

// About 1 MiB a slice with the usual 4 KiB pages: a stop is seen quickly.
constexpr int kPagesPerSlice = 256;

struct Connection
{
    sqlite3* db = nullptr;
    ~Connection() { sqlite3_close(db); }
};

struct Statement
{
    sqlite3_stmt* s = nullptr;
    ~Statement() { sqlite3_finalize(s); }
};

QString errorOf(sqlite3* db)
{
    return QString::fromUtf8(sqlite3_errmsg(db));
}

qint64 pageSizeOf(sqlite3* db)
{
    Statement statement;
    qint64 size = 4096;
    if (sqlite3_prepare_v2(db, "PRAGMA page_size", -1, &statement.s, nullptr) == SQLITE_OK &&
        sqlite3_step(statement.s) == SQLITE_ROW)
        size = sqlite3_column_int64(statement.s, 0);
    return size;
}

bool hasTable(sqlite3* db, const QString& table, bool* has)
{
    Statement statement;
    if (sqlite3_prepare_v2(db, "select 1 from sqlite_master where type='table' and name=?", -1, &statement.s, nullptr) !=
        SQLITE_OK)
        return false;
    const QByteArray name = table.toUtf8();
    sqlite3_bind_text(statement.s, 1, name.constData(), int(name.size()), SQLITE_TRANSIENT);
    const int rc = sqlite3_step(statement.s);
    *has = rc == SQLITE_ROW;
    return rc == SQLITE_ROW || rc == SQLITE_DONE;
}

// The plain stored names every document and trash item of the snapshot lists, each
// once, in order met.
bool listedNames(sqlite3* db, QStringList* names)
{
    QSet<QString> seen;
    for (const QString& table : {Tables::kGeneral, Tables::kCustoms, TrashTable::kTable}) {
        bool has = false;
        if (!hasTable(db, table, &has))
            return false;
        if (!has)
            continue;
        Statement statement;
        const QByteArray sql = QStringLiteral("select Pliki from %1 where Pliki is not null and Pliki <> ''").arg(table).toUtf8();
        if (sqlite3_prepare_v2(db, sql.constData(), -1, &statement.s, nullptr) != SQLITE_OK)
            return false;
        int rc;
        while ((rc = sqlite3_step(statement.s)) == SQLITE_ROW) {
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement.s, 0));
            for (const QString& name :
                 P_DocFiles::PlainStoredNames(QString::fromUtf8(text, sqlite3_column_bytes(statement.s, 0))))
                if (!seen.contains(name)) {
                    seen.insert(name);
                    names->append(name);
                }
        }
        if (rc != SQLITE_DONE)
            return false;
    }
    return true;
}

} // namespace

Result copy(const QString& source, const QString& target, const std::function<void(const QStringList& listed)>& atSnapshot,
            const std::function<bool(qint64)>& step, QString* error)
{
    Connection from;
    Connection to;
    if (sqlite3_open_v2(source.toUtf8().constData(), &from.db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        *error = errorOf(from.db);
        return Result::Failed;
    }
    // A writer that is committing right now gets the time the program gives its own.
    sqlite3_busy_timeout(from.db, TBazaDM::kBusyTimeoutMs);
    if (sqlite3_open_v2(target.toUtf8().constData(), &to.db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
        SQLITE_OK) {
        *error = errorOf(to.db);
        return Result::Failed;
    }
    // The target is a scratch file: no journal needed while it is filled.
    sqlite3_exec(to.db, "PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF", nullptr, nullptr, nullptr);

    // The read transaction starts with its first read; it fixes the moment of the copy.
    if (sqlite3_exec(from.db, "BEGIN", nullptr, nullptr, nullptr) != SQLITE_OK) {
        *error = errorOf(from.db);
        return Result::Failed;
    }
    QStringList listed;
    if (!listedNames(from.db, &listed)) {
        *error = errorOf(from.db);
        return Result::Failed;
    }
    atSnapshot(listed);

    const qint64 pageSize = pageSizeOf(from.db);
    sqlite3_backup* backup = sqlite3_backup_init(to.db, "main", from.db, "main");
    if (!backup) {
        *error = errorOf(to.db);
        return Result::Failed;
    }
    int rc = SQLITE_OK;
    bool stopped = false;
    while (true) {
        // The source is never written by anyone while its read transaction is open, so
        // a step neither waits nor starts over.
        rc = sqlite3_backup_step(backup, kPagesPerSlice);
        if (rc != SQLITE_OK)
            break;
        const qint64 pages = sqlite3_backup_pagecount(backup) - sqlite3_backup_remaining(backup);
        if (!step(pages * pageSize)) {
            stopped = true;
            break;
        }
    }
    sqlite3_backup_finish(backup);
    sqlite3_exec(from.db, "COMMIT", nullptr, nullptr, nullptr);
    if (stopped)
        return Result::Stopped;
    if (rc != SQLITE_DONE) {
        *error = QString::fromUtf8(sqlite3_errstr(rc));
        return Result::Failed;
    }
    return Result::Done;
}

} // namespace DatabaseSnapshot
