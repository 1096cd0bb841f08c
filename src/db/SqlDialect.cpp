#include "db/SqlDialect.h"
#include "db/Tables.h"

#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlQuery>
#include <QVariant>

#include <sqlite3.h>

namespace {

inline char16_t fold(char16_t c)
{
    if (c < 0x80)
        return (c >= 'A' && c <= 'Z') ? char16_t(c + 32) : c;
    return QChar::toCaseFolded(c);
}

// Matches folded pattern against folded text; '%' any run, '_' one character.
// Greedy with one back-tracking point (the last '%'): a later '%' never needs to undo
// an earlier one, so the time is at most pattern length times text length, whatever
// the number of '%'.
bool matchFolded(const char16_t* p, const char16_t* pEnd, const char16_t* t, const char16_t* tEnd)
{
    const char16_t* star = nullptr;   // just after the last '%' met
    const char16_t* resume = nullptr; // where the text resumes when the '%' takes one more
    while (t < tEnd) {
        if (p < pEnd && *p == u'%') {
            while (p < pEnd && *p == u'%')
                ++p;
            if (p == pEnd)
                return true;
            star = p;
            // Jump to the next place the literal after '%' can start.
            if (*p != u'_')
                while (t < tEnd && *t != *p)
                    ++t;
            resume = t;
            continue;
        }
        if (p < pEnd && (*p == u'_' || *p == *t)) {
            ++p;
            ++t;
            continue;
        }
        if (!star)
            return false;
        p = star;
        t = ++resume;
        if (*p != u'_')
            while (t < tEnd && *t != *p)
                ++t;
        resume = t;
    }
    while (p < pEnd && *p == u'%')
        ++p;
    return p == pEnd;
}

QString foldedCopy(QStringView s)
{
    QString out(s.size(), Qt::Uninitialized);
    char16_t* d = reinterpret_cast<char16_t*>(out.data());
    for (qsizetype i = 0; i < s.size(); ++i)
        d[i] = fold(s.utf16()[i]);
    return out;
}

void freeFoldedPattern(void* p) { delete static_cast<QString*>(p); }

void sqliteLike(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL || sqlite3_value_type(argv[1]) == SQLITE_NULL)
        return; // NULL result, as the built-in LIKE
    // Cache the folded pattern for the statement's life.
    auto* pattern = static_cast<QString*>(sqlite3_get_auxdata(ctx, 0));
    if (!pattern) {
        const auto* raw = static_cast<const char16_t*>(sqlite3_value_text16(argv[0]));
        const int bytes = sqlite3_value_bytes16(argv[0]);
        pattern = new QString(foldedCopy(QStringView(raw, bytes / 2)));
        sqlite3_set_auxdata(ctx, 0, pattern, freeFoldedPattern);
        pattern = static_cast<QString*>(sqlite3_get_auxdata(ctx, 0));
        if (!pattern) {
            sqlite3_result_error_nomem(ctx);
            return;
        }
    }
    const auto* raw = static_cast<const char16_t*>(sqlite3_value_text16(argv[1]));
    const int bytes = sqlite3_value_bytes16(argv[1]);
    const qsizetype n = bytes / 2;
    // Fold the value on the stack when it is short, which almost every value is.
    char16_t small[512];
    QString big;
    char16_t* folded = small;
    if (n > qsizetype(std::size(small))) {
        big.resize(n);
        folded = reinterpret_cast<char16_t*>(big.data());
    }
    for (qsizetype i = 0; i < n; ++i)
        folded[i] = fold(raw[i]);
    const char16_t* p = reinterpret_cast<const char16_t*>(pattern->utf16());
    sqlite3_result_int(ctx, matchFolded(p, p + pattern->size(), folded, folded + n) ? 1 : 0);
}

// sk_fold(text): the text case-folded as the LIKE above folds it, for comparisons
// that must treat "IM" and "im", "Łódź" and "ŁÓDŹ" alike.
void sqliteFold(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL)
        return;
    const auto* raw = static_cast<const char16_t*>(sqlite3_value_text16(argv[0]));
    const int bytes = sqlite3_value_bytes16(argv[0]);
    const QString folded = foldedCopy(QStringView(raw, bytes / 2));
    sqlite3_result_text16(ctx, folded.utf16(), int(folded.size() * 2), SQLITE_TRANSIENT);
}

} // namespace

bool unicodeLike(QStringView pattern, QStringView text)
{
    const QString p = foldedCopy(pattern);
    const QString t = foldedCopy(text);
    const auto* pp = reinterpret_cast<const char16_t*>(p.utf16());
    const auto* tt = reinterpret_cast<const char16_t*>(t.utf16());
    return matchFolded(pp, pp + p.size(), tt, tt + t.size());
}

namespace {

sqlite3* sqliteHandle(const QSqlDatabase& db)
{
    const QVariant handle = db.driver()->handle();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3* const*>(handle.data());
}

// Reads rows straight from the statement: texts come as UTF-16, no QVariant per cell.
class SqliteCursor final : public RowCursor
{
public:
    explicit SqliteCursor(sqlite3_stmt* stmt) : m_stmt(stmt) {}
    ~SqliteCursor() override { sqlite3_finalize(m_stmt); }
    bool next() override
    {
        const int rc = sqlite3_step(m_stmt);
        if (rc == SQLITE_ROW)
            return true;
        // Anything but the end (a damaged page, a full disk, a lock) must not read as "no more rows".
        if (rc != SQLITE_DONE && m_error.isEmpty())
            m_error = QString::fromUtf8(sqlite3_errmsg(sqlite3_db_handle(m_stmt)));
        return false;
    }
    int columnIndex(const QString& name) const override
    {
        const int n = sqlite3_column_count(m_stmt);
        for (int i = 0; i < n; ++i)
            if (name.compare(QString::fromUtf8(sqlite3_column_name(m_stmt, i)), Qt::CaseInsensitive) == 0)
                return i;
        return -1;
    }
    QString text(int column) const override
    {
        // Stored as UTF-8: one decode straight into the QString.
        const auto* data = reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, column));
        return data ? QString::fromUtf8(data, sqlite3_column_bytes(m_stmt, column)) : QString();
    }
    bool utf8(int column, QByteArrayView& bytes) const override
    {
        const auto* data = reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, column));
        bytes = QByteArrayView(data, data ? sqlite3_column_bytes(m_stmt, column) : 0);
        return true;
    }
    bool isNull(int column) const override { return sqlite3_column_type(m_stmt, column) == SQLITE_NULL; }
    qint64 integer(int column) const override { return sqlite3_column_int64(m_stmt, column); }
    QString error() const override { return m_error; }

private:
    sqlite3_stmt* m_stmt;
    QString m_error;
};

} // namespace

std::unique_ptr<RowCursor> SqliteDialect::select(QSqlDatabase& db, const QString& statement,
                                                 const QVariantList& values) const
{
    sqlite3* h = sqliteHandle(db);
    if (!h)
        return nullptr;
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare16_v2(h, statement.utf16(), int(statement.size() * 2), &stmt, nullptr) != SQLITE_OK || !stmt) {
        sqlite3_finalize(stmt);
        return nullptr;
    }
    for (int i = 0; i < values.size(); ++i) {
        const QVariant& v = values.at(i);
        int rc;
        if (v.isNull())
            rc = sqlite3_bind_null(stmt, i + 1);
        else if (v.typeId() == QMetaType::Int || v.typeId() == QMetaType::LongLong)
            rc = sqlite3_bind_int64(stmt, i + 1, v.toLongLong());
        else {
            const QString text = v.toString();
            rc = sqlite3_bind_text16(stmt, i + 1, text.utf16(), int(text.size() * 2), SQLITE_TRANSIENT);
        }
        if (rc != SQLITE_OK) {
            sqlite3_finalize(stmt);
            return nullptr;
        }
    }
    return std::make_unique<SqliteCursor>(stmt);
}

QString SqliteDialect::indexedWords(const QString& table, const QStringList&, const QStringList& words,
                                    QVariantList& values) const
{
    // Each word a quoted FTS5 string, so nothing in it is query syntax.
    QStringList phrases;
    for (QString w : words)
        phrases << QChar('"') + w.replace(QStringLiteral("\""), QStringLiteral("\"\"")) + QChar('"');
    values << phrases.join(QStringLiteral(" AND "));
    const QString index = Tables::searchIndexOf(table);
    return QStringLiteral(" and IDDB in (select rowid from %1 where %1 match ?)").arg(index);
}

bool SqliteDialect::prepareConnection(QSqlDatabase& db) const
{
    sqlite3* h = sqliteHandle(db);
    if (!h)
        return false;
    const int flags = SQLITE_UTF16 | SQLITE_DETERMINISTIC;
    if (sqlite3_create_function_v2(h, "like", 2, flags, nullptr, sqliteLike, nullptr, nullptr, nullptr) != SQLITE_OK)
        return false;
    if (sqlite3_create_function_v2(h, "sk_fold", 1, flags, nullptr, sqliteFold, nullptr, nullptr, nullptr) != SQLITE_OK)
        return false;
    QSqlQuery pragma(db);
    pragma.exec(QStringLiteral("PRAGMA foreign_keys=OFF"));
    // A rollback journal, not a write-ahead log: the archive stays one file that users
    // copy and that may sit on a network share, where a log beside it would be missed
    // or would not work. FULL syncs every commit: a saved document survives a power cut.
    pragma.exec(QStringLiteral("PRAGMA journal_mode=DELETE"));
    pragma.exec(QStringLiteral("PRAGMA synchronous=FULL"));
    return true;
}
