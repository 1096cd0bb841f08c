#pragma once
#include "db/RowCursor.h"
#include "db/SqlDialect.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariantList>

#include <memory>

// The data module: the one connection to the archive file and the statements run
// on it. Values always travel as bound parameters.
class TBazaDM
{
public:
    TBazaDM();
    ~TBazaDM();
    TBazaDM(const TBazaDM&) = delete;
    TBazaDM& operator=(const TBazaDM&) = delete;

    // Closes any earlier connection, opens path and runs the schema check. False
    // (and no connection) when the file is not an archive this program can open;
    // lastError() then says why. An empty or missing file becomes a new archive.
    // A server address (postgresql://user@host:port/database) opens the archive on
    // that server; its password comes from the protected store (or libpq's own sources).
    bool Connect(const QString& path);
    // A password for the next Connect to a server only (typed by the user).
    void setServerPassword(const QString& password) { m_serverPassword = password; }
    // What a second connection of this program to the same server archive needs.
    const QString& serverPassword() const { return m_serverPassword; }
    // After a failed Connect to a server: whether it asked for a (different) password.
    bool needsPassword() const { return m_needsPassword; }
    // Whether the open archive lives on a database server.
    bool isServer() const { return m_dialect->isServer(); }
    // A value of the archive's own settings table (server archives only); empty when unset.
    QString archiveSetting(const QString& name);
    bool setArchiveSetting(const QString& name, const QString& value);
    void Close();
    bool isConnected() const;
    const QString& path() const { return m_path; }
    const QString& lastError() const { return m_lastError; }

    // Runs a statement with bound values on query (or the default query). Never throws.
    bool Execute(const QString& statement, bool open, const QVariantList& values = {}, QSqlQuery* query = nullptr);
    // Runs a select and returns a cursor over its rows; nullptr when it failed.
    std::unique_ptr<RowCursor> select(const QString& statement, const QVariantList& values = {});
    QSqlQuery newQuery() const;
    QSqlDatabase& database() { return m_db; }
    const SqlDialect& dialect() const { return *m_dialect; }

    // Transactions. Every one of this program's transactions writes, so each begins as
    // a write (BEGIN IMMEDIATE): a second writer waits for the first instead of failing
    // when its read turns into a write, and never works on a row read before the wait.
    bool beginTransaction();
    bool commit();
    void rollback();
    bool inTransaction() const { return m_inTransaction; }

    // How long a statement waits for another program's write before it fails.
    static constexpr int kBusyTimeoutMs = 15000;

    // The result of the check run at open: empty when the file is sound, else what
    // SQLite reported. The archive stays open so that what can be read is not lost.
    const QString& integrityProblem() const { return m_integrityProblem; }
    // Something the user should know about the open archive (a rebuilt search index).
    const QString& openNote() const { return m_openNote; }
    // PRAGMA quick_check (or the full integrity_check): empty when ok.
    QString checkIntegrity(bool full);
    // The search index checked against the documents; rebuilt when it disagrees, and
    // left out of searches (plain scan) when it cannot be rebuilt. Empty when it was sound.
    QString checkSearchIndexContents();

    // Whether the full-text index serves searches on this connection.
    bool hasSearchIndex() const { return m_searchIndex && m_searchIndexEnabled; }
    // Whether the trigram index of the files' text serves searches on this connection.
    bool hasFileTextIndex() const { return m_fileTextIndex && m_searchIndexEnabled; }
    // Whether the archive has the table of the files' text (a read-only old file may not).
    bool hasFileTextTable() const { return m_fileTextTable; }
    // Lets benchmarks and tests compare the index with the plain scan.
    void setSearchIndexEnabled(bool enabled) { m_searchIndexEnabled = enabled; }

    // "'text'" with inner quotes doubled; for LIKE a "%" before and, unless the text
    // already ends with one, after.
    static QString Quote(const QString& text, bool like);
    // The LIKE pattern Quote builds, without the quotes: the value that is bound.
    static QString LikePattern(const QString& text);

    // Date text "yyyy-mm-dd" -> column value (NULL for empty, invalid or on/before 1899-12-30).
    static QVariant DateTextToColumn(const QString& text);
    // Column value -> "yyyy-MM-dd" text, empty for NULL.
    static QString DateColumnToText(const QVariant& value);
    static QString DateColumnToText(const QString& stored);

    // Tells whether the file at path starts like an SQLite database, an empty file or
    // a Jet (Access) database.
    enum class FileKind { Missing, Empty, Sqlite, Jet, Other };
    static FileKind probeFile(const QString& path);

private:
    bool connectServer(const QString& address);
    void checkSchema();
    bool checkServerFunctions();
    void checkServerSearchIndex();
    void checkLookupIndexes();
    void checkSearchIndex();
    bool probe(const QString& statement);

    QString m_connectionName;
    QSqlDatabase m_db;
    std::unique_ptr<QSqlQuery> m_query;
    std::unique_ptr<SqlDialect> m_dialect;
    QString m_path;
    QString m_lastError;
    QString m_integrityProblem;
    QString m_openNote;
    QString m_serverPassword;
    bool m_needsPassword = false;
    bool m_searchIndex = false;
    bool m_searchIndexEnabled = true;
    bool m_fileTextIndex = false;
    bool m_fileTextTable = false;
    bool m_inTransaction = false;
};
