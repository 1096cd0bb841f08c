/*
 * Opens one archive, an SQLite file or a PostgreSQL database, brings its tables and indexes up to
 * date and runs statements on it. Connect drops the old connection, chooses the dialect, opens the
 * database and hands over to checkSchema; for a server, connectServer does this after preparing
 * sk_fold(). Statements go through Execute or select, which simply fail when nothing is open, and
 * writes that belong together stand between beginTransaction and commit or rollback. Flags set
 * while opening tell callers which indexes can serve searches, and Close clears them.
 */
#include "db/ArchiveDatabase.h"
#include "base/ProgramLog.h"
#include "config/ArchiveAddress.h"
#include "config/ServerPasswords.h"
#include "db/CheckAtOpen.h"
#include "db/FileTextTable.h"
#include "db/TrashTable.h"
#include "db/PostgresDialect.h"
#include "db/Tables.h"

#include <QDate>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlRecord>
#include <QUuid>

#include <utility>

namespace {


QString joinLines(const QStringList& lines)
{
    return lines.join(QStringLiteral("\r\n"));
}

} // namespace

// Qt keeps connections in a process-wide list by name, so a fresh UUID keeps two of these objects
// from replacing each other's connection. A dialect is set from the start because isServer() and
// dialect() dereference it even before Connect.
TBazaDM::TBazaDM()
    : m_connectionName(QStringLiteral("skrytnik-") + QUuid::createUuid().toString(QUuid::WithoutBraces)),
      m_dialect(std::make_unique<SqliteDialect>())
{
}

TBazaDM::~TBazaDM()
{
    Close();
}

// Can be called repeatedly, also with nothing open. m_path and m_lastError stay, so a failed
// Connect can close and still say what went wrong; m_dialect stays too, so isServer() keeps
// answering.
void TBazaDM::Close()
{
    // The order matters: Qt wants no query or handle left on a connection when it is removed. So
    // the default query goes first, then m_db gives up its own handle, and only then is the name
    // removed.
    m_query.reset();
    if (m_db.isValid()) {
        m_db.close();
        m_db = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_connectionName);
    }
    m_searchIndex = false;
    m_fileTextIndex = false;
    m_fileTextTable = false;
    m_inTransaction = false;
    m_integrityProblem.clear();
    m_openNote.clear();
}

bool TBazaDM::isConnected() const
{
    return m_db.isValid() && m_db.isOpen();
}

TBazaDM::FileKind TBazaDM::probeFile(const QString& path)
{
    QFile file(path);
    if (!file.exists())
        return FileKind::Missing;
    // Opening a FIFO or a device for reading can block forever: only regular files.
    if (!QFileInfo(path).isFile())
        return FileKind::Other;
    if (!file.open(QIODevice::ReadOnly))
        return FileKind::Other;
    // The content decides, not the file's extension. 32 bytes are enough: the SQLite mark fills
    // bytes 0 to 15, counting its closing zero byte, and the Jet marks start at byte 4.
    const QByteArray head = file.read(32);
    if (head.isEmpty())
        return FileKind::Empty;
    if (head.startsWith(QByteArrayLiteral("SQLite format 3\0")))
        return FileKind::Sqlite;
    if (head.mid(4).startsWith("Standard Jet DB") || head.mid(4).startsWith("Standard ACE DB"))
        return FileKind::Jet;
    return FileKind::Other;
}

bool TBazaDM::Connect(const QString& path)
{
    m_path = path;
    m_lastError.clear();
    m_needsPassword = false;
    Close();
    if (ArchiveAddress::isServer(path))
        return connectServer(path);
    // Set anew each time, because an earlier Connect may have left the PostgreSQL dialect here.
    m_dialect = std::make_unique<SqliteDialect>();
    switch (probeFile(path)) {
    case FileKind::Jet:
        m_lastError = QStringLiteral("Plik %1 jest bazą danych w formacie Access (Jet) z wersji dla Windows; "
                                     "taka baza nie może zostać otwarta bez przeniesienia danych.").arg(path);
        return false;
    case FileKind::Other:
        m_lastError = QStringLiteral("Plik %1 nie jest bazą danych archiwum lub nie można go odczytać.").arg(path);
        return false;
    // Missing, Empty and Sqlite go on: SQLite creates a missing file and takes an empty one as a
    // new database, which checkSchema then fills with tables.
    default:
        break;
    }
    m_db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_connectionName);
    m_db.setDatabaseName(path);
    m_db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(kBusyTimeoutMs));
    if (!m_db.open() || !m_dialect->prepareConnection(m_db)) {
        // Must be read before Close, which drops m_db and its error with it.
        m_lastError = m_db.lastError().text();
        Close();
        return false;
    }
    m_query = std::make_unique<QSqlQuery>(m_db);
    // A damaged file opens but fails its first read.
    if (!Execute(m_dialect->readCheck(), true)) {
        m_lastError = QStringLiteral("Plik %1 nie jest bazą danych archiwum lub jest uszkodzony.").arg(path);
        Close();
        return false;
    }
    // Reports nothing back, so a step that fails in there does not stop a file from opening.
    checkSchema();
    // The checks read every page: seconds on a big archive, which every CLI command and
    // every start would pay. Big archives are checked by `init`; their read errors are
    // still reported by the reads themselves.
    if (QFileInfo(path).size() <= kCheckAtOpenLimit) {
        // The search index is looked at only when the file itself shows no problem, since
        // repairing the index means writing to the file.
        m_integrityProblem = checkIntegrity(false);
        if (m_integrityProblem.isEmpty())
            m_openNote = checkSearchIndexContents();
    }
    return true;
}

bool TBazaDM::connectServer(const QString& address)
{
    // Taken out of the member, so a typed password serves one attempt and is gone even when the
    // address cannot be parsed.
    const QString password = std::exchange(m_serverPassword, QString());
    QString why;
    const auto server = ArchiveAddress::parse(address, &why);
    if (!server) {
        m_lastError = why;
        return false;
    }
    // The stored password is looked up under this canonical form, so it has to be set before the
    // lookup below.
    m_path = ArchiveAddress::canonical(*server);
    if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QPSQL"))) {
        m_lastError = QStringLiteral("Brak sterownika PostgreSQL dla Qt (pakiet libqt6sql6-psql).");
        return false;
    }
    m_dialect = std::make_unique<PostgresDialect>();
    m_db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), m_connectionName);
    if (!server->host.isEmpty())
        m_db.setHostName(server->host);
    m_db.setPort(server->port);
    m_db.setUserName(server->user);
    m_db.setDatabaseName(server->database);
    // A typed password wins over the stored one. When both are empty none is set, which leaves
    // libpq free to use its own sources.
    const QString pass = password.isEmpty() ? ServerPasswords::forAddress(m_path) : password;
    if (!pass.isEmpty())
        m_db.setPassword(pass);
    m_db.setConnectOptions(QStringLiteral("connect_timeout=10;application_name=skrytnik"));
    if (!m_db.open() || !m_dialect->prepareConnection(m_db)) {
        m_lastError = m_db.lastError().text();
        // Connect cleared this flag at its start, so it is true only when this attempt's error
        // text mentions a password.
        m_needsPassword = m_lastError.contains(QLatin1String("password"), Qt::CaseInsensitive);
        Close();
        return false;
    }
    m_query = std::make_unique<QSqlQuery>(m_db);
    // Has to come before checkSchema, whose search index on a server is built over folded text.
    if (!checkServerFunctions()) {
        Close();
        return false;
    }
    checkSchema();
    // checkSchema returns no result, so its failures show here: reading the row version from both
    // tables proves that each exists and has the column that saves compare.
    if (!probe(QStringLiteral("select %1 from DK_ITEMS where IDDB=1").arg(Tables::kRowVersion)) ||
        !probe(QStringLiteral("select %1 from ZV_ITEMS where IDDB=1").arg(Tables::kRowVersion))) {
        m_lastError = QStringLiteral("Baza %1 nie ma tabel archiwum i nie można ich utworzyć "
                                     "(brak uprawnień do tworzenia tabel?): %2").arg(m_path, m_db.lastError().text());
        Close();
        return false;
    }
    return true;
}

// sk_fold() folds case for the matching and the search index; it must exist before
// any statement uses it.
bool TBazaDM::checkServerFunctions()
{
    // Tests the result and not just that the function exists, so one that leaves these Polish
    // capitals unchanged is replaced as well.
    QSqlQuery q(m_db);
    if (Execute(QStringLiteral("select sk_fold('ŁÓDŹ')"), true, {}, &q) && q.next() &&
        q.value(0).toString() == QStringLiteral("łódź"))
        return true;
    // ICU's root collation lowers every letter whatever locale the database was made with.
    const bool made = Execute(QStringLiteral("create or replace function sk_fold(text) returns text language sql "
                                             "immutable strict parallel safe as $$ select lower($1 collate \"und-x-icu\") $$"),
                              false, {}, &q);
    if (!made) {
        m_lastError = QStringLiteral("Nie można przygotować bazy %1 (funkcja sk_fold): %2").arg(m_path, q.lastError().text());
        return false;
    }
    return true;
}

QString TBazaDM::archiveSetting(const QString& name)
{
    // The settings table is made only on a server, so a file gets the empty answer without a
    // query. An unset name and a failed query give empty text too.
    if (!isServer())
        return {};
    const auto rows = select(QStringLiteral("select Wartosc from SK_USTAWIENIA where Nazwa=?"), {name});
    return rows && rows->next() ? rows->text(0) : QString();
}

bool TBazaDM::setArchiveSetting(const QString& name, const QString& value)
{
    if (!isServer())
        return false;
    // One statement inserts or overwrites. It relies on Nazwa being the primary key: setting a
    // name twice leaves one row with the later value.
    return Execute(QStringLiteral("insert into SK_USTAWIENIA (Nazwa, Wartosc) values (?, ?) "
                                  "on conflict (Nazwa) do update set Wartosc = excluded.Wartosc"),
                   false, {name, value});
}

QString TBazaDM::checkIntegrity(bool full)
{
    // The server keeps its own files sound; there is no file to check here.
    if (isServer())
        return {};
    QSqlQuery q(m_db);
    // The quick check leaves out comparing indexes with their tables, which makes it faster than
    // the full one. Both answer a single row "ok" for a sound file and otherwise rows describing
    // the problems.
    if (!Execute(full ? QStringLiteral("PRAGMA integrity_check") : QStringLiteral("PRAGMA quick_check"), true, {}, &q))
        return q.lastError().text();
    QStringList problems;
    while (q.next()) {
        const QString line = q.value(0).toString();
        if (line != QLatin1String("ok"))
            problems << line;
    }
    // next() also returns false when reading breaks off, so without this a check that could not
    // finish might pass as a sound file.
    if (q.lastError().isValid())
        problems << q.lastError().text();
    return problems.join(QChar('\n'));
}

QString TBazaDM::checkSearchIndexContents()
{
    if (!m_searchIndex || isServer())
        return {};
    QStringList rebuilt;
    for (GroupType type : {GroupType::Customs, GroupType::General}) {
        const QString index = Tables::searchIndexOf(Tables::forType(type));
        // Compares the index with the documents it was built from.
        if (Execute(QStringLiteral("insert into %1(%1) values ('integrity-check')").arg(index), false))
            continue;
        // The rebuild runs in one transaction, so a failure halfway is undone and leaves no
        // half-filled index. The chain stops at the first failing step, and the rollback below
        // does nothing when no transaction was started.
        const bool ok = beginTransaction() &&
                        Execute(QStringLiteral("insert into %1(%1) values ('rebuild')").arg(index), false) && commit();
        if (!ok) {
            rollback();
            // One flag covers both tables, so a single index beyond repair turns indexed searching
            // off for customs and general documents alike.
            m_searchIndex = false;
            return QStringLiteral("Indeks wyszukiwania archiwum %1 jest uszkodzony i nie dał się odbudować; "
                                  "wyszukiwanie przegląda wszystkie dokumenty.").arg(m_path);
        }
        rebuilt << index;
    }
    if (rebuilt.isEmpty())
        return {};
    return QStringLiteral("Indeks wyszukiwania archiwum %1 był uszkodzony i został odbudowany.").arg(m_path);
}

// The query holds on to this connection, so it has to be gone before Close removes the connection.
QSqlQuery TBazaDM::newQuery() const
{
    return QSqlQuery(m_db);
}

// Runs on the caller's query or on the shared m_query, whose earlier rows are then lost; pass a
// query to keep a result while other statements run. The error stays in the query that was used,
// and m_lastError is left alone.
bool TBazaDM::Execute(const QString& statement, bool open, const QVariantList& values, QSqlQuery* query)
{
    if (!isConnected())
        return false;
    QSqlQuery& q = query ? *query : *m_query;
    // Releases what an earlier select may still hold, such as SQLite's read lock, before the query
    // is used again.
    q.finish();
    if (open)
        q.setForwardOnly(true);
    // The server prepares only queries, never definitions or transaction statements.
    bool done = false;
    if (values.isEmpty() && isServer()) {
        done = q.exec(statement);
    } else if (q.prepare(statement)) {
        // Values are bound by position, so their order must match the question marks in the
        // statement.
        for (const QVariant& v : values)
            q.addBindValue(v);
        done = q.exec();
    }
    // Debug only: probes fail on purpose. The values are bound, never in the text.
    if (!done)
        qCDebug(lcStore).noquote() << "statement failed:" << statement.left(300) << "-" << q.lastError().text();
    return done;
}

std::unique_ptr<RowCursor> TBazaDM::select(const QString& statement, const QVariantList& values)
{
    if (!isConnected())
        return nullptr;
    // The dialect may supply a cursor of its own; when it gives null, the ordinary Qt query below
    // does the work.
    if (auto cursor = m_dialect->select(m_db, statement, values))
        return cursor;
    QSqlQuery q(m_db);
    if (!Execute(statement, true, values, &q))
        return nullptr;
    // The cursor takes the query over, so its rows outlive this call and do not disturb m_query.
    return std::make_unique<QueryCursor>(std::move(q));
}

bool TBazaDM::beginTransaction()
{
    // Transactions do not nest: a call while one is running returns false, leaves that one running
    // and sets no error text.
    if (!isConnected() || m_inTransaction)
        return false;
    QSqlQuery q(m_db);
    m_inTransaction = Execute(m_dialect->beginWrite(), false, {}, &q);
    if (!m_inTransaction) {
        m_lastError = q.lastError().text();   // e.g. another program holds the archive
        qCWarning(lcStore).noquote() << "cannot begin writing to" << ProgramLog::redacted(m_path) << "-" << m_lastError;
    }
    return m_inTransaction;
}

bool TBazaDM::commit()
{
    if (!isConnected() || !m_inTransaction)
        return false;
    QSqlQuery q(m_db);
    // The flag is cleared only once this has worked. rollback() returns at once when the flag is
    // clear, so clearing it early would leave a failed transaction open.
    if (!Execute(QStringLiteral("COMMIT"), false, {}, &q)) {
        m_lastError = q.lastError().text();
        qCWarning(lcStore).noquote() << "cannot commit to" << ProgramLog::redacted(m_path) << "-" << m_lastError;
        return false;   // still open: the caller rolls back
    }
    m_inTransaction = false;
    return true;
}

void TBazaDM::rollback()
{
    if (!isConnected() || !m_inTransaction)
        return;
    QSqlQuery q(m_db);
    // The result is not looked at: the flag is cleared either way, so that a later
    // beginTransaction is not refused.
    Execute(QStringLiteral("ROLLBACK"), false, {}, &q);
    m_inTransaction = false;
}

// True when the statement can run, even if it finds no row; that is how the schema checks tell a
// missing table or column from an empty one. On PostgreSQL a failed statement spoils an open
// transaction, so probe outside of one.
bool TBazaDM::probe(const QString& statement)
{
    QSqlQuery q(m_db);
    return Execute(statement, true, {}, &q);
}

// Adds only what is missing, so it can run at each opening. The two blocks are lambdas called on
// the spot: a return ends just its own block, so trouble with the customs table does not keep the
// general table from being made.
void TBazaDM::checkSchema()
{
    const SqlDialect& d = *m_dialect;
    const QString memo = d.memoType();
    // Texts declared with a length take the backend's own text type.
    auto run = [&](QString sql, bool open) {
        // The marks are in braces because arg() fills only %1 and the like and leaves them alone
        // until this step.
        sql.replace(QStringLiteral("{text100}"), d.textType(100)).replace(QStringLiteral("{text200}"), d.textType(200));
        return Execute(sql, open);
    };
    // Block 1: customs table.
    [&] {
        if (!probe(QStringLiteral("select * from ZV_ITEMS where IDDB=1"))) {
            const QString create = joinLines({
                QStringLiteral("create table ZV_ITEMS (IDDB %1 not null,").arg(d.autoIncrementKey()),
                QStringLiteral("ID {text100},"),
                QStringLiteral("NumerWlasny {text200}, NumerDokumentu {text200},"),
                QStringLiteral("Procedura {text100}, Czynnosc {text100},"),
                QStringLiteral("FakturaNumer {text100},"),
                QStringLiteral("DataZgl %1, DataDos %1,DataZak %1,").arg(d.dateType()),
                QStringLiteral("NadawcaNazwa {text100}, NadawcaAdres {text100}, NadawcaNIP {text100},"),
                QStringLiteral("NadawcaPanstwo {text100},"),
                QStringLiteral("OdbiorcaNazwa {text100}, OdbiorcaAdres {text100}, OdbiorcaNIP {text100},"),
                QStringLiteral("OdbiorcaPanstwo {text100},"),
                QStringLiteral("Odprawa {text100},TowarOpisMemo %1,").arg(memo),
                QStringLiteral("Grupa integer,"),
                QStringLiteral("Pliki %1,").arg(memo),
                QStringLiteral("UWAGI %1)").arg(memo)});
            if (!run(create, false))
                return;
        }
        if (!probe(QStringLiteral("select Odprawa from ZV_ITEMS where IDDB=1")) &&
            !run(QStringLiteral("ALTER table ZV_ITEMS add Odprawa {text100}"), false))
            return;
        if (!probe(QStringLiteral("select FakturaNumer from ZV_ITEMS where IDDB=1")) &&
            !run(QStringLiteral("ALTER table ZV_ITEMS add FakturaNumer {text100}"), false))
            return;
        if (!probe(QStringLiteral("select TowarOpisMemo from ZV_ITEMS where IDDB=1")) &&
            !run(QStringLiteral("ALTER table ZV_ITEMS add TowarOpisMemo %1").arg(memo), false))
            return;
        if (!probe(QStringLiteral("select Grupa from ZV_ITEMS where IDDB=1"))) {
            if (!run(QStringLiteral("ALTER table  ZV_ITEMS add Grupa integer"), false))
                return;
            // Runs only right after the column was added, when no row has a group yet. Run at
            // every opening, it would move all customs documents into group 6.
            run(QStringLiteral("update ZV_ITEMS set Grupa=6"), false);
        }
    }();
    // Block 2: general table.
    [&] {
        if (!probe(QStringLiteral("select * from DK_ITEMS where IDDB=1"))) {
            const QString create = joinLines({
                QStringLiteral("create table DK_ITEMS (IDDB %1 not null,").arg(d.autoIncrementKey()),
                QStringLiteral("ID {text100},"),
                QStringLiteral("Segregator {text200}, Teczka {text200},"),
                QStringLiteral("Wystawca {text200}, MiejsceWystawienia {text200},"),
                QStringLiteral("Nazwa {text200}, Numer {text200}, DataWystawienia {text100}, DataWaznosci {text100},"),
                QStringLiteral("Grupa integer,"),
                QStringLiteral("Pliki %1,").arg(memo),
                QStringLiteral("UWAGI %1)").arg(memo)});
            if (!run(create, false))
                return;
        }
        // SQLite adds one column per statement.
        if (!probe(QStringLiteral("select Wystawca from DK_ITEMS where IDDB=1"))) {
            if (!run(QStringLiteral("ALTER table  DK_ITEMS add Wystawca {text200}"), false))
                return;
            if (!run(QStringLiteral("ALTER table  DK_ITEMS add MiejsceWystawienia {text200}"), false))
                return;
        }
        if (!probe(QStringLiteral("select Wartosc from DK_ITEMS where IDDB=1")) &&
            !run(QStringLiteral("ALTER table  DK_ITEMS add Wartosc {text200}"), false))
            return;
    }();
    // Every save compares and raises it, so that two users' saves of one document cannot
    // silently overwrite each other. A column added at the end: readers by name ignore it.
    for (const QString& t : {Tables::kCustoms, Tables::kGeneral})
        if (!probe(QStringLiteral("select %1 from %2 where IDDB=1").arg(Tables::kRowVersion, t)))
            run(QStringLiteral("ALTER table %1 add %2 integer default 0").arg(t, Tables::kRowVersion), false);
    // Comes after the blocks because it indexes columns such as Grupa, which an older table gets
    // only there.
    checkLookupIndexes();
    if (d.isServer()) {
        // Where the shared files folder is; one row per setting.
        run(QStringLiteral("create table if not exists SK_USTAWIENIA (Nazwa {text100} primary key, Wartosc %1)").arg(memo),
            false);
        checkServerSearchIndex();
    } else {
        checkSearchIndex();
    }
    TrashTable::ensure(*this);
    const auto fileText = FileTextTable::ensure(*this);
    // The table can be there without its index; then only this flag is set and hasFileTextIndex()
    // stays false.
    m_fileTextTable = fileText != FileTextTable::Readiness::None;
    m_fileTextIndex = fileText == FileTextTable::Readiness::TableAndIndex;
}

// Saves look documents up by identifier and the customs import by its numbers; without
// these every lookup would read the whole table.
void TBazaDM::checkLookupIndexes()
{
    // The results are ignored on purpose: a missing index makes lookups slower, not wrong.
    Execute(QStringLiteral("create index if not exists DK_ITEMS_ID on DK_ITEMS (ID)"), false);
    Execute(QStringLiteral("create index if not exists ZV_ITEMS_ID on ZV_ITEMS (ID)"), false);
    Execute(QStringLiteral("create index if not exists ZV_ITEMS_NumerWlasny on ZV_ITEMS (NumerWlasny)"), false);
    Execute(QStringLiteral("create index if not exists ZV_ITEMS_NumerDokumentu on ZV_ITEMS (NumerDokumentu)"), false);
    // Counts a group's documents (the list reserves room for them) from a small index
    // instead of reading the whole table: a seventh of loading a group of 100,000. The
    // queries that read a group's rows keep the table scan ("+grupa").
    Execute(QStringLiteral("create index if not exists DK_ITEMS_grupa on DK_ITEMS (grupa)"), false);
    Execute(QStringLiteral("create index if not exists ZV_ITEMS_grupa on ZV_ITEMS (grupa)"), false);
}

// A trigram full-text index per document table, kept in step by triggers, answers
// search words without scanning every row.
void TBazaDM::checkSearchIndex()
{
    // Starts true and is lowered by a failure; the loop does not raise it again, so true at the
    // end means that both tables have their index.
    m_searchIndex = true;
    for (GroupType type : {GroupType::Customs, GroupType::General}) {
        const QString& table = Tables::forType(type);
        const QString index = Tables::searchIndexOf(table);
        const QStringList columns = Tables::searchColumns(type);
        // An index that can be read is kept whatever columns it has, so a change to
        // Tables::searchColumns does not reach archives that already have one.
        if (probe(QStringLiteral("select rowid from %1 where rowid=1").arg(index)))
            continue;
        const QString cols = columns.join(QStringLiteral(", "));
        QStringList newCols, oldCols;
        for (const QString& c : columns) {
            newCols << QStringLiteral("new.") + c;
            oldCols << QStringLiteral("old.") + c;
        }
        const QString insertNew = QStringLiteral("insert into %1(rowid, %2) values (new.IDDB, %3);")
                                      .arg(index, cols, newCols.join(QStringLiteral(", ")));
        // With content= the index keeps no copy of the texts, so FTS5 must be handed the old
        // values to take their words out.
        const QString deleteOld = QStringLiteral("insert into %1(%1, rowid, %2) values ('delete', old.IDDB, %3);")
                                      .arg(index, cols, oldCols.join(QStringLiteral(", ")));
        // Table, triggers and first filling share one transaction, so the index is either complete
        // and kept up to date or not there, and the next opening tries again. The update trigger
        // removes the old words before it adds the new ones; the closing rebuild reads in the
        // documents already stored.
        const bool ok =
            beginTransaction() &&
            Execute(QStringLiteral("create virtual table %1 using fts5(%2, content='%3', content_rowid='IDDB', "
                                   "tokenize='trigram')").arg(index, cols, table), false) &&
            Execute(QStringLiteral("create trigger %1_ai after insert on %2 begin %3 end").arg(index, table, insertNew), false) &&
            Execute(QStringLiteral("create trigger %1_ad after delete on %2 begin %3 end").arg(index, table, deleteOld), false) &&
            Execute(QStringLiteral("create trigger %1_au after update on %2 begin %3 %4 end")
                        .arg(index, table, deleteOld, insertNew), false) &&
            Execute(QStringLiteral("insert into %1(%1) values ('rebuild')").arg(index), false) && commit();
        if (!ok) {
            rollback();
            m_searchIndex = false;
        }
    }
}

// A trigram index over the folded searched columns answers LIKE searches; triggers
// announce every change so that other programs refresh their lists.
void TBazaDM::checkServerSearchIndex()
{
    // pg_trgm is a trusted extension: the owner of the database may create it.
    Execute(QStringLiteral("create extension if not exists pg_trgm"), false);
    m_searchIndex = true;
    for (GroupType type : {GroupType::Customs, GroupType::General}) {
        const QString& table = Tables::forType(type);
        const QString index = Tables::searchIndexOf(table);
        // PostgreSQL turns unquoted names into lower case: an index created as ZV_ITEMS_ID is
        // listed as zv_items_id. Without lower() the name would not be found here and the creation
        // below would fail.
        const auto existing = select(QStringLiteral("select 1 from pg_indexes where indexname = lower(?)"), {index});
        if (existing && existing->next())
            continue;
        // Without it searches read every row, with the same results.
        if (!Execute(QStringLiteral("create index %1 on %2 using gin ((%3) gin_trgm_ops)")
                         .arg(index, table, PostgresDialect::searchText(Tables::searchColumns(type))), false))
            m_searchIndex = false;
    }
    // The result of an AFTER trigger is ignored, hence the null. Listeners hear of a change once
    // its transaction commits, and a statement that changes 500 rows calls this once, not 500
    // times.
    Execute(QStringLiteral("create or replace function sk_notify() returns trigger language plpgsql as "
                           "$$ begin perform pg_notify('%1', TG_TABLE_NAME); return null; end $$")
                .arg(PostgresDialect::changeChannel()), false);
    for (const QString& t : {Tables::kCustoms, Tables::kGeneral})
        Execute(QStringLiteral("create or replace trigger %1_ZMIANY after insert or update or delete on %1 "
                               "for each statement execute function sk_notify()").arg(t), false);
}

// "abc" and "abc%" both give "%abc%", and empty text gives "%%". A % or _ within the text keeps
// its LIKE meaning.
QString TBazaDM::LikePattern(const QString& text)
{
    QString pattern = QStringLiteral("%") + text;
    if (!text.endsWith(QChar('%')))
        pattern += QChar('%');
    return pattern;
}

QString TBazaDM::Quote(const QString& text, bool like)
{
    QString value = like ? LikePattern(text) : text;
    // O'Neil becomes 'O''Neil', and with like '%O''Neil%'.
    return QChar('\'') + value.replace(QStringLiteral("'"), QStringLiteral("''")) + QChar('\'');
}

// Year, month and day are read from positions 0, 5 and 8, whatever stands between them, and text
// after the tenth character is ignored: "2024-03-05 10:30" gives "2024-03-05". "2024-02-30" is no
// real day and gives NULL.
QVariant TBazaDM::DateTextToColumn(const QString& text)
{
    const QVariant null(QMetaType::fromType<QString>());
    if (text.size() < 10)
        return null;
    bool okY = false, okM = false, okD = false;
    const int y = text.mid(0, 4).toInt(&okY);
    const int m = text.mid(5, 2).toInt(&okM);
    const int d = text.mid(8, 2).toInt(&okD);
    if (!okY || !okM || !okD)
        return null;
    const QDate date(y, m, d);
    // The limit itself counts as no date: 1899-12-30 gives NULL, and 1899-12-31 is the first day
    // kept.
    if (!date.isValid() || date <= QDate(1899, 12, 30))
        return null;
    return date.toString(QStringLiteral("yyyy-MM-dd"));
}

QString TBazaDM::DateColumnToText(const QVariant& value)
{
    // NULL and text that is no date both end up as an empty string, so callers cannot tell them
    // apart.
    return value.isNull() ? QString() : DateColumnToText(value.toString());
}

QString TBazaDM::DateColumnToText(const QString& text)
{
    // Stored dates are already "yyyy-MM-dd": take them as they are.
    if (text.size() == 10 && text.at(4) == QChar('-') && text.at(7) == QChar('-'))
        return text;
    // Only the first ten characters count: "2024-03-05T00:00:00" gives "2024-03-05".
    const QDate date = QDate::fromString(text.left(10), QStringLiteral("yyyy-MM-dd"));
    return date.isValid() ? date.toString(QStringLiteral("yyyy-MM-dd")) : QString();
}
