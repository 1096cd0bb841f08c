/*
 * Reads the tables of a Jet database file row by row through libmdb. JetFile checks the file
 * header, opens the file and loads its catalogue; JetTable looks its table up there and walks the
 * rows with next(). Each fetch leaves the position and length of every value in the column
 * structures, and the value methods decode them from the page buffer of the file's handle. Tables
 * of one JetFile share that handle, so read a row's values before moving on in any of them, and
 * keep the JetFile alive longer than its tables.
 */
#include "import/JetTable.h"

// glib first: mdbtools.h uses its types without including it in C++.
#include <glib.h>
#include <mdbtools.h>

#include <QFile>

#include <cmath>

namespace {

// Largest memo or text libmdb hands over whole; longer values are cut by it.
constexpr size_t kBindSize = 1024 * 1024;

} // namespace

struct JetFile::Handle
{
    // Null means the file is not open; every failure in the JetFile constructor ends in this
    // state.
    MdbHandle* mdb = nullptr;
    ~Handle()
    {
        if (mdb)
            mdb_close(mdb);
    }
};

JetFile::JetFile(const QString& path) : m_handle(std::make_unique<Handle>()), m_path(path)
{
    // libmdb trusts the header; refuse anything shorter than its first two pages.
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly) || f.size() < 4096 * 2)
        return;
    const QByteArray head = f.read(32);
    // The signature text starts at byte 4, after the first four bytes of the file.
    if (!head.mid(4).startsWith("Standard Jet DB") && !head.mid(4).startsWith("Standard ACE DB"))
        return;
    f.close();
    m_handle->mdb = mdb_open(QFile::encodeName(path).constData(), MDB_NOFLAGS);
    if (!m_handle->mdb)
        return;
    mdb_set_bind_size(m_handle->mdb, kBindSize);
    if (!mdb_read_catalog(m_handle->mdb, MDB_TABLE)) {
        // Without a catalogue no table can be found, so the file counts as not open. The pointer
        // is cleared so that ~Handle does not close it a second time.
        mdb_close(m_handle->mdb);
        m_handle->mdb = nullptr;
    }
}

// Defined here because unique_ptr needs the complete Handle to delete it.
JetFile::~JetFile() = default;

bool JetFile::isOpen() const { return m_handle->mdb != nullptr; }

QStringList JetFile::tableNames() const
{
    QStringList names;
    if (!isOpen())
        return names;
    MdbHandle* mdb = m_handle->mdb;
    for (unsigned int i = 0; i < mdb->num_catalog; ++i) {
        auto* entry = static_cast<MdbCatalogEntry*>(g_ptr_array_index(mdb->catalog, i));
        if (entry->object_type == MDB_TABLE && !mdb_is_system_table(entry))
            names << QString::fromUtf8(entry->object_name);
    }
    return names;
}

bool JetFile::hasTable(const QString& name) const
{
    return tableNames().contains(name, Qt::CaseInsensitive);
}

struct JetTable::Table
{
    MdbTableDef* def = nullptr;
    // Borrowed from the JetFile, which closes it.
    MdbHandle* mdb = nullptr;
    // The columns belong to def and are gone once it is freed.
    QList<MdbColumn*> columns;
    ~Table()
    {
        if (def)
            mdb_free_tabledef(def);
    }
    // An index out of range, such as the -1 of columnIndex for an unknown name, gives null, which
    // the value methods treat as a null value.
    const MdbColumn* column(int i) const { return i >= 0 && i < columns.size() ? columns.at(i) : nullptr; }
};

JetTable::JetTable(JetFile& file, const QString& name) : m_table(std::make_unique<Table>()), m_name(name), m_file(file)
{
    if (!file.isOpen())
        return;
    MdbHandle* mdb = file.m_handle->mdb;
    QByteArray tableName = name.toUtf8();
    MdbCatalogEntry* entry = mdb_get_catalogentry_by_name(mdb, tableName.data());
    if (!entry || entry->object_type != MDB_TABLE)
        return;
    MdbTableDef* def = mdb_read_table(entry);
    if (!def)
        return;
    if (!mdb_read_columns(def)) {
        // Freed by hand, because def is handed to m_table only after the columns were read.
        mdb_free_tabledef(def);
        return;
    }
    m_table->def = def;
    m_table->mdb = mdb;
    // Both lists are filled in step, so an index from columnIndex fits the libmdb columns too.
    for (unsigned int i = 0; i < def->num_cols; ++i) {
        auto* col = static_cast<MdbColumn*>(g_ptr_array_index(def->columns, i));
        m_table->columns << col;
        m_columns << QString::fromUtf8(col->name);
    }
    mdb_rewind_table(def);
}

JetTable::~JetTable() = default;

bool JetTable::isOpen() const { return m_table->def != nullptr; }

int JetTable::columnIndex(const QString& name) const
{
    for (int i = 0; i < m_columns.size(); ++i)
        if (m_columns.at(i).compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

qint64 JetTable::rowCount() const { return isOpen() ? m_table->def->num_rows : 0; }

bool JetTable::next()
{
    if (!isOpen() || m_atEnd)
        return false;
    if (mdb_fetch_row(m_table->def) == 0) {
        // Remembered so that later calls do not fetch again and hasShortfall() can compare the
        // counts.
        m_atEnd = true;
        return false;
    }
    ++m_read;
    return true;
}

QString JetRowShortfall::text() const
{
    return QStringLiteral("Tabela %1: odczytano wierszy: %2, definicja tabeli podaje: %3").arg(table).arg(read).arg(announced);
}

bool JetTable::isNull(int column) const
{
    const MdbColumn* col = m_table->column(column);
    // For a boolean the length field carries the value itself, so a length of 0 does not mean null
    // there.
    return !col || (col->col_type != MDB_BOOL && col->cur_value_len == 0);
}

QDateTime JetTable::dateFromJet(double days)
{
    // Refuses NaN, infinity and day counts too large to be a plausible date, before they are
    // converted to integers.
    if (!std::isfinite(days) || std::fabs(days) > 3e6)
        return {};
    // Before 1899-12-30 the whole days are negative and the time still counts forward.
    const double whole = std::trunc(days);
    // -1.25 has whole days -1 and 0.25 of a day, 21600 seconds, which gives 1899-12-29 06:00.
    qint64 seconds = std::llround(std::fabs(days - whole) * 86400.0);
    QDate date = QDate(1899, 12, 30).addDays(static_cast<qint64>(whole));
    // Rounding can reach a full day: 1.999999 gives 86400 seconds. QTime would wrap to midnight of
    // the same day, so the date is moved on instead.
    if (seconds >= 86400) {
        seconds -= 86400;
        date = date.addDays(1);
    }
    return QDateTime(date, QTime(0, 0).addSecs(static_cast<int>(seconds)));
}

QDateTime JetTable::dateTime(int column) const
{
    const MdbColumn* col = m_table->column(column);
    if (isNull(column) || col->col_type != MDB_DATETIME || col->cur_value_len < 8)
        return {};
    return dateFromJet(mdb_get_double(m_table->mdb->pg_buf, col->cur_value_start));
}

QVariant JetTable::value(int column) const
{
    const MdbColumn* col = m_table->column(column);
    if (!col)
        return {};
    MdbHandle* mdb = m_table->mdb;
    if (col->col_type == MDB_BOOL)
        return col->cur_value_len == 0;   // libmdb keeps the inverted null bit here
    if (isNull(column))
        return {};
    const int start = col->cur_value_start;
    switch (col->col_type) {
    case MDB_BYTE:
        return int(mdb_get_byte(mdb->pg_buf, start));
    case MDB_INT:
        // The cast to 16 bits keeps the sign: the bytes FF FF give -1, not 65535.
        return int(static_cast<qint16>(mdb_get_int16(mdb->pg_buf, start)));
    case MDB_LONGINT:
        return int(mdb_get_int32(mdb->pg_buf, start));
    case MDB_DOUBLE:
        return mdb_get_double(mdb->pg_buf, start);
    case MDB_FLOAT:
        return double(mdb_get_single(mdb->pg_buf, start));
    case MDB_DATETIME:
        return dateTime(column);
    default:
        break;
    }
    // libmdb allocates this string, so it is released with g_free, which accepts null.
    char* raw = mdb_col_to_string(mdb, mdb->pg_buf, start, col->col_type, col->cur_value_len);
    const QString text = raw ? QString::fromUtf8(raw) : QString();
    g_free(raw);
    return text;
}

QString JetTable::text(int column) const
{
    const QVariant v = value(column);
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    return v.toString();
}

int JetTable::integer(int column, int def) const
{
    bool ok = false;
    const int n = value(column).toInt(&ok);
    // Null values, unknown columns and texts that are not numbers give def.
    return ok ? n : def;
}
