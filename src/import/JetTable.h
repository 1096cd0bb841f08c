#pragma once
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <memory>

// A Jet (Access) database file opened read-only through libmdb. The file is never
// written: libmdb opens it without write access.
class JetFile
{
public:
    explicit JetFile(const QString& path);
    ~JetFile();
    JetFile(const JetFile&) = delete;
    JetFile& operator=(const JetFile&) = delete;

    bool isOpen() const;
    const QString& path() const { return m_path; }
    // Names of the user tables, in catalogue order.
    QStringList tableNames() const;
    bool hasTable(const QString& name) const;

private:
    friend class JetTable;
    struct Handle;
    std::unique_ptr<Handle> m_handle;
    QString m_path;
};

// A table read to its end that gave another number of rows than its definition holds:
// pages or row entries of the file are damaged, and rows went unread.
struct JetRowShortfall
{
    QString table;
    qint64 read = 0;
    qint64 announced = 0;

    // "Tabela T: odczytano wierszy: r, definicja tabeli podaje: a"
    QString text() const;
};

// One table of a JetFile, read row by row in storage order.
class JetTable
{
public:
    JetTable(JetFile& file, const QString& name);
    ~JetTable();
    JetTable(const JetTable&) = delete;
    JetTable& operator=(const JetTable&) = delete;

    bool isOpen() const;
    const QStringList& columns() const { return m_columns; }
    // Column position by name (case-insensitive, as Jet compares them), or -1.
    int columnIndex(const QString& name) const;
    bool hasColumn(const QString& name) const { return columnIndex(name) >= 0; }
    // Rows the table definition announces (deleted rows excluded).
    qint64 rowCount() const;

    // Moves to the next row; false past the last one.
    bool next();
    qint64 rowsRead() const { return m_read; }
    // Once next() has gone past the last row: whether the rows read differ from the
    // count of the table definition (libmdb skips pages and rows it cannot place).
    bool hasShortfall() const { return m_atEnd && m_read != rowCount(); }
    JetRowShortfall shortfall() const { return {m_name, m_read, rowCount()}; }
    // Values of the current row. Null values give an empty text / invalid variant.
    // Texts and memos come whole; numbers as numbers; dates as QDateTime (local, no zone).
    bool isNull(int column) const;
    QString text(int column) const;
    QVariant value(int column) const;
    QDateTime dateTime(int column) const;
    int integer(int column, int def = 0) const;

    // Jet stores a date as days since 1899-12-30 with the time as the fraction.
    static QDateTime dateFromJet(double days);

private:
    struct Table;
    std::unique_ptr<Table> m_table;
    QStringList m_columns;
    QString m_name;
    qint64 m_read = 0;
    bool m_atEnd = false;
    JetFile& m_file;
};
