#pragma once
#include "db/RowCursor.h"

#include <QString>
#include <QStringList>
#include <QVariantList>

#include <memory>

class QSqlDatabase;

// The few backend-specific pieces of SQL the archive needs, one object per backend.
class SqlDialect
{
public:
    virtual ~SqlDialect() = default;

    // Length of a text column, for "no value" conditions.
    virtual QString length(const QString& column) const = 0;
    // A date column as "yyyy-mm-dd" text, for searching.
    virtual QString dateAsText(const QString& column) const = 0;
    // Column types of the create statements.
    virtual QString autoIncrementKey() const = 0;
    virtual QString memoType() const = 0;
    virtual QString dateType() const = 0;
    // "column equals the bound value", ignoring case for every letter (Polish ones too).
    virtual QString equalsIgnoringCase(const QString& column) const { return QStringLiteral("lower(%1) = lower(?)").arg(column); }
    // The statement that opens a write transaction.
    virtual QString beginWrite() const { return QStringLiteral("BEGIN"); }
    // Column type of a text column declared with a length (the Windows layout's varchar(n)).
    virtual QString textType(int length) const { return QStringLiteral("varchar(%1)").arg(length); }
    // "expression matches the bound LIKE pattern", ignoring case for every letter; '%' and
    // '_' are the only special characters of the pattern.
    virtual QString likeIgnoringCase(const QString& expression) const { return QStringLiteral("%1 like ?").arg(expression); }
    // "column contains the bound text" (exact, case kept).
    virtual QString containsText(const QString& column) const { return QStringLiteral("instr(%1, ?) > 0").arg(column); }
    // A cheap statement that fails on a file or server that cannot serve as an archive.
    virtual QString readCheck() const { return QStringLiteral("PRAGMA schema_version"); }
    // " and ..." condition: every word (no wildcard, at least three characters) occurs in
    // one of the searched columns of table; answered by the search index. Appends the
    // bound values.
    virtual QString indexedWords(const QString& table, const QStringList& columns, const QStringList& words,
                                 QVariantList& values) const = 0;
    // Whether the archive lives on a database server shared by several programs.
    virtual bool isServer() const { return false; }
    // Prepares a new connection (functions, pragmas); false when it cannot serve.
    virtual bool prepareConnection(QSqlDatabase& db) const = 0;
    // A fast cursor of the backend's own; nullptr lets the caller use QSqlQuery.
    virtual std::unique_ptr<RowCursor> select(QSqlDatabase& db, const QString& statement, const QVariantList& values) const
    {
        return nullptr;
    }
};

// SQLite: dates are stored as "yyyy-MM-dd" text, LIKE is replaced by a Unicode-aware
// case-insensitive one so that "łódź" finds "ŁÓDŹ".
class SqliteDialect final : public SqlDialect
{
public:
    QString length(const QString& column) const override { return QStringLiteral("length(%1)").arg(column); }
    QString dateAsText(const QString& column) const override { return column; }
    QString autoIncrementKey() const override { return QStringLiteral("INTEGER PRIMARY KEY AUTOINCREMENT"); }
    QString memoType() const override { return QStringLiteral("TEXT"); }
    QString dateType() const override { return QStringLiteral("TEXT"); }
    // Takes the write lock at once (waiting out the busy timeout) rather than on the first write.
    QString beginWrite() const override { return QStringLiteral("BEGIN IMMEDIATE"); }
    QString equalsIgnoringCase(const QString& column) const override
    {
        return QStringLiteral("sk_fold(%1) = sk_fold(?)").arg(column);
    }
    QString indexedWords(const QString& table, const QStringList& columns, const QStringList& words,
                         QVariantList& values) const override;
    bool prepareConnection(QSqlDatabase& db) const override;
    std::unique_ptr<RowCursor> select(QSqlDatabase& db, const QString& statement, const QVariantList& values) const override;
};

// Case-insensitive LIKE over Unicode (Polish letters fold like ASCII), with % and _.
// Exposed for tests and for in-memory matching.
bool unicodeLike(QStringView pattern, QStringView text);
