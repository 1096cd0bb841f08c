#pragma once
#include <QByteArrayView>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QVariant>
#include <QString>

// Forward reading of the rows of one select, by column position. The SQLite dialect
// reads straight from the statement; the generic one goes through QSqlQuery.
class RowCursor
{
public:
    virtual ~RowCursor() = default;
    virtual bool next() = 0;
    // Position of a column of the result, -1 when it has none.
    virtual int columnIndex(const QString& name) const = 0;
    virtual QString text(int column) const = 0;
    virtual bool isNull(int column) const = 0;
    virtual qint64 integer(int column) const = 0;
    // The stored UTF-8 bytes of a text column, valid until next(); false when the
    // cursor has no such bytes and text() must be used.
    virtual bool utf8(int column, QByteArrayView& bytes) const
    {
        Q_UNUSED(column);
        Q_UNUSED(bytes);
        return false;
    }
    // Why the last next() returned false when it was not the end of the rows; empty at the end.
    virtual QString error() const = 0;
};

// A cursor over an executed QSqlQuery (positioned before its first row).
class QueryCursor final : public RowCursor
{
public:
    explicit QueryCursor(QSqlQuery query) : m_query(std::move(query)) {}
    bool next() override
    {
        if (m_query.next())
            return true;
        if (m_query.lastError().isValid())
            m_error = m_query.lastError().text();
        return false;
    }
    int columnIndex(const QString& name) const override { return m_query.record().indexOf(name); }
    QString text(int column) const override { return m_query.value(column).toString(); }
    bool isNull(int column) const override { return m_query.isNull(column); }
    qint64 integer(int column) const override { return m_query.value(column).toLongLong(); }
    QString error() const override { return m_error; }

private:
    QSqlQuery m_query;
    QString m_error;
};
