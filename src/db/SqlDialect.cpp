#include "db/SqlDialect.h"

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
bool matchFolded(const char16_t* p, const char16_t* pEnd, const char16_t* t, const char16_t* tEnd)
{
    while (p < pEnd) {
        if (*p == u'%') {
            while (p < pEnd && *p == u'%')
                ++p;
            if (p == pEnd)
                return true;
            // Plain substring to the next wildcard: search it directly.
            const char16_t* lit = p;
            while (lit < pEnd && *lit != u'%' && *lit != u'_')
                ++lit;
            const qsizetype litLen = lit - p;
            if (litLen > 0 && lit == pEnd) {
                // Last literal: it must end the text.
                return tEnd - t >= litLen && std::equal(p, pEnd, tEnd - litLen);
            }
            for (; t <= tEnd; ++t) {
                if (litLen > 0 && (tEnd - t < litLen || !std::equal(p, lit, t)))
                    continue;
                if (matchFolded(p, pEnd, t, tEnd))
                    return true;
            }
            return false;
        }
        if (t == tEnd)
            return false;
        if (*p != u'_' && *p != *t)
            return false;
        ++p;
        ++t;
    }
    return t == tEnd;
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
    bool next() override { return sqlite3_step(m_stmt) == SQLITE_ROW; }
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
    bool isNull(int column) const override { return sqlite3_column_type(m_stmt, column) == SQLITE_NULL; }
    qint64 integer(int column) const override { return sqlite3_column_int64(m_stmt, column); }

private:
    sqlite3_stmt* m_stmt;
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

bool SqliteDialect::prepareConnection(QSqlDatabase& db) const
{
    sqlite3* h = sqliteHandle(db);
    if (!h)
        return false;
    const int flags = SQLITE_UTF16 | SQLITE_DETERMINISTIC;
    if (sqlite3_create_function_v2(h, "like", 2, flags, nullptr, sqliteLike, nullptr, nullptr, nullptr) != SQLITE_OK)
        return false;
    QSqlQuery pragma(db);
    pragma.exec(QStringLiteral("PRAGMA foreign_keys=OFF"));
    return true;
}
