#include "db/PostgresDialect.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStringList>
#include <QVariant>

bool PostgresDialect::prepareConnection(QSqlDatabase& db) const
{
    QSqlQuery q(db);
    // Texts travel as UTF-8; a lock held by another program is waited for, not forever.
    // The schema check's "already exists" notices would land on stderr.
    return q.exec(QStringLiteral("set client_min_messages to warning")) &&
           q.exec(QStringLiteral("set client_encoding to 'UTF8'")) &&
           q.exec(QStringLiteral("set standard_conforming_strings to on")) &&
           q.exec(QStringLiteral("set lock_timeout to '15s'"));
}

QString PostgresDialect::searchText(const QStringList& columns)
{
    QStringList parts;
    for (const QString& c : columns)
        parts << QStringLiteral("coalesce(%1, '')").arg(c);
    return QStringLiteral("sk_fold(") + parts.join(QStringLiteral(" || E'\\n' || ")) + QChar(')');
}

QString PostgresDialect::indexedWords(const QString&, const QStringList& columns, const QStringList& words,
                                      QVariantList& values) const
{
    // The same expression as the trigram index, so the planner uses it.
    const QString text = searchText(columns);
    QString sql;
    for (const QString& w : words) {
        sql += QStringLiteral(" and %1 like sk_fold(CAST(? AS text)) escape ''").arg(text);
        values << QStringLiteral("%") + w + QStringLiteral("%");
    }
    return sql;
}
