/*
 * Stores deleted items as rows of one table, with the original database rows packed as JSON text,
 * and writes them back. For a delete, readRow and readTexts produce the JSON that goes into an
 * Entry for add; for a restore, load returns that Entry, and insertRow and restoreTexts put its
 * parts back. Column names pass through JSON as the backend reported them, so field and setField
 * look them up without regard to case. The other queries find items by age, operation, document or
 * stored file name. Nothing here opens a transaction, so steps that belong together need one from
 * the caller.
 */
#include "db/TrashTable.h"

#include "attachments/DocFiles.h"
#include "db/ArchiveDatabase.h"
#include "db/FileTextTable.h"

#include <QJsonDocument>
#include <QSqlQuery>
#include <QSqlRecord>

namespace TrashTable {

namespace {

// The order is fixed by entryFrom, which reads by position 0 to 9; load appends two more columns
// as 10 and 11. A column added here shifts those two.
const QString kColumns = QStringLiteral("ID, Rodzaj, Tabela, Grupa, Dokument, Nazwa, Numer, Plik, Usunieto, Operacja");

// Sortable and comparable as text on every backend.
QString timeText(const QDateTime& t)
{
    // Converting to UTC first gives every text the same zone and width, so text order is time
    // order: 12:30 at +02:00 is stored as 10:30:00Z. Fractions of a second are dropped.
    return t.toUTC().toString(Qt::ISODate);
}

Entry entryFrom(const RowCursor& rows)
{
    Entry e;
    e.id = rows.integer(0);
    e.kind = TrashKind(rows.integer(1));
    e.table = rows.text(2);
    e.group = int(rows.integer(3));
    e.documentId = rows.text(4);
    e.name = rows.text(5);
    e.number = rows.text(6);
    e.fileLabel = rows.text(7);
    e.deleted = QDateTime::fromString(rows.text(8), Qt::ISODate);
    e.operation = rows.text(9);
    return e;
}

QList<qint64> ids(TBazaDM& dm, const QString& where, const QVariantList& values)
{
    // The condition is pasted into the statement, so it must be fixed text with its values bound.
    // Ascending order puts the newest item last, which documentItem and attachmentItem rely on. A
    // failed select gives an empty list, just like no match.
    QList<qint64> out;
    const auto rows = dm.select(QStringLiteral("select ID from %1 where %2 order by ID").arg(kTable, where), values);
    while (rows && rows->next())
        out << rows->integer(0);
    return out;
}

QJsonValue jsonOf(const QVariant& v)
{
    // Null is kept apart from empty text, so that valueOf can bind a real NULL again on restore.
    if (v.isNull())
        return QJsonValue::Null;
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return v.toLongLong();
    case QMetaType::Double:
        return v.toDouble();
    default:
        // Types without a case above, dates among them, are kept as their text.
        return v.toString();
    }
}

QVariant valueOf(const QJsonValue& v)
{
    if (v.isNull() || v.isUndefined())
        return QVariant(QMetaType::fromType<QString>());
    if (v.isDouble()) {
        const double d = v.toDouble();
        // JSON has a single number type, so a number without a fraction is bound as an integer:
        // 3.0 becomes 3, while 2.5 stays a double.
        return d == double(qint64(d)) ? QVariant(qint64(d)) : QVariant(d);
    }
    return v.toString();
}

// The stored row names its columns: only names the table really has reach the
// statement (an archive file can come from anyone), spelled as the table spells them.
bool insertObject(TBazaDM& dm, const QString& table, const QJsonObject& row)
{
    // The condition 1=0 returns no rows, but the result still describes the table's columns.
    QSqlQuery probe = dm.newQuery();
    if (!dm.Execute(QStringLiteral("select * from %1 where 1=0").arg(table), true, {}, &probe))
        return false;
    const QSqlRecord real = probe.record();
    QStringList columns;
    QVariantList values;
    for (auto it = row.begin(); it != row.end(); ++it) {
        const int at = real.indexOf(it.key());
        // JSON keys differ by case while column names do not: "Nazwa" and "NAZWA" would name one
        // column twice and break the insert. The first key met wins.
        if (at < 0 || columns.contains(real.fieldName(at), Qt::CaseInsensitive))
            continue;
        columns << real.fieldName(at);
        values << valueOf(it.value());
    }
    if (columns.isEmpty())
        return false;
    // One mark per accepted column, in step with values: three columns give "?,?,?".
    const QString marks = QStringList(columns.size(), QStringLiteral("?")).join(QChar(','));
    QSqlQuery q = dm.newQuery();
    return dm.Execute(QStringLiteral("insert into %1 (%2) values (%3)").arg(table, columns.join(QChar(',')), marks), false,
                      values, &q);
}

} // namespace

bool ensure(TBazaDM& dm)
{
    // The probe only has to run, not find a row, so an existing but empty table passes.
    QSqlQuery probe = dm.newQuery();
    if (dm.Execute(QStringLiteral("select ID from %1 where ID=1").arg(kTable), true, {}, &probe))
        return true;
    const SqlDialect& d = dm.dialect();
    QSqlQuery q = dm.newQuery();
    // Numbered places repeat: %3 is the 40-character type, %4 the 100, %5 the 200 and %6 the long
    // text.
    const QString create =
        QStringLiteral("create table %1 (ID %2 not null, Rodzaj integer, Tabela %3, Grupa integer, Dokument %4, "
                       "Nazwa %5, Numer %5, Plik %5, Usunieto %3, Operacja %4, Zawartosc %6, Pliki %6)")
            .arg(kTable, d.autoIncrementKey(), d.textType(40), d.textType(100), d.textType(200), d.memoType());
    if (!dm.Execute(create, false, {}, &q))
        return false;
    // The results of the index statements are ignored: lookups work without an index, only more
    // slowly.
    dm.Execute(QStringLiteral("create index if not exists %1_Operacja on %1 (Operacja)").arg(kTable), false, {}, &q);
    dm.Execute(QStringLiteral("create index if not exists %1_Dokument on %1 (Dokument)").arg(kTable), false, {}, &q);
    dm.Execute(QStringLiteral("create index if not exists %1_Usunieto on %1 (Usunieto)").arg(kTable), false, {}, &q);
    return true;
}

bool add(TBazaDM& dm, Entry& entry)
{
    if (!entry.deleted.isValid())
        entry.deleted = QDateTime::currentDateTimeUtc();
    // The values follow the column list of the insert below; both must change together.
    const QVariantList values = {int(entry.kind), entry.table, entry.group, entry.documentId, entry.name, entry.number,
                                 entry.fileLabel, timeText(entry.deleted), entry.operation,
                                 QString::fromUtf8(QJsonDocument(entry.contents).toJson(QJsonDocument::Compact)), entry.files};
    QString sql = QStringLiteral("insert into %1 (Rodzaj, Tabela, Grupa, Dokument, Nazwa, Numer, Plik, Usunieto, Operacja, "
                                 "Zawartosc, Pliki) values (?,?,?,?,?,?,?,?,?,?,?)").arg(kTable);
    QSqlQuery q = dm.newQuery();
    // A server returns the new key from the insert itself, so the statement is run as a query and
    // its row read. Otherwise the key comes from lastInsertId, where a missing one reads as 0 and
    // counts as failure.
    if (dm.isServer()) {
        if (!dm.Execute(sql + QStringLiteral(" returning ID"), true, values, &q) || !q.next())
            return false;
        entry.id = q.value(0).toLongLong();
        return true;
    }
    if (!dm.Execute(sql, false, values, &q))
        return false;
    entry.id = q.lastInsertId().toLongLong();
    return entry.id > 0;
}

std::optional<Entry> load(TBazaDM& dm, qint64 id)
{
    const auto rows = dm.select(QStringLiteral("select %1, Zawartosc, Pliki from %2 where ID=?").arg(kColumns, kTable), {id});
    if (!rows || !rows->next())
        return std::nullopt;
    Entry e = entryFrom(*rows);
    // Text that does not parse as a JSON object gives empty contents; the entry is still returned.
    e.contents = QJsonDocument::fromJson(rows->text(10).toUtf8()).object();
    e.files = rows->text(11);
    return e;
}

bool list(TBazaDM& dm, QList<Entry>& out)
{
    out.clear();
    // Times are whole seconds, so the ID decides between items deleted within the same second.
    const auto rows = dm.select(QStringLiteral("select %1 from %2 order by Usunieto desc, ID desc").arg(kColumns, kTable));
    if (!rows)
        return false;
    while (rows->next())
        out << entryFrom(*rows);
    // next() ends the loop both at the last row and on an error; only the error text tells them
    // apart. On false, out may hold part of the list.
    return rows->error().isEmpty();
}

bool remove(TBazaDM& dm, qint64 id)
{
    QSqlQuery q = dm.newQuery();
    return dm.Execute(QStringLiteral("delete from %1 where ID=?").arg(kTable), false, {id}, &q) && q.numRowsAffected() > 0;
}

QList<qint64> deletedBefore(TBazaDM& dm, const QDateTime& cutoff)
{
    // The cutoff loses its fraction too and the comparison is strict: with a cutoff of
    // 10:00:00.900, an item stored as 10:00:00 is not returned.
    return ids(dm, QStringLiteral("Usunieto < ?"), {timeText(cutoff)});
}

QList<qint64> ofOperation(TBazaDM& dm, const QString& operation)
{
    return ids(dm, QStringLiteral("Operacja = ?"), {operation});
}

qint64 documentItem(TBazaDM& dm, const QString& documentId)
{
    const QList<qint64> found = ids(dm, QStringLiteral("Dokument = ? and Rodzaj = ?"), {documentId, int(TrashKind::Document)});
    return found.isEmpty() ? 0 : found.last();
}

qint64 attachmentItem(TBazaDM& dm, const QString& documentId, const QString& code, const QString& number)
{
    const QList<qint64> found = ids(dm, QStringLiteral("Dokument = ? and Rodzaj = ?"), {documentId, int(TrashKind::Attachment)});
    // Walks from the newest item back and loads each one, because code and number exist only
    // inside the stored text. Just the first attachment of that text is compared; items that
    // cannot be loaded or list none are passed over.
    for (qsizetype i = found.size() - 1; i >= 0; --i) {
        const auto e = load(dm, found.at(i));
        P_DocFiles kept;
        if (e)
            kept.AttachmentsFromText(e->files);
        if (!kept.isEmpty() && kept.first().Code == code && kept.first().Number == number)
            return found.at(i);
    }
    return 0;
}

bool lists(TBazaDM& dm, const QString& storedName)
{
    if (storedName.isEmpty())
        return false;
    // The SQL condition only narrows the rows: "a.pdf" also occurs inside "ba.pdf". The names
    // parsed from the text decide.
    const auto rows = dm.select(QStringLiteral("select Pliki from %1 where %2").arg(kTable, dm.dialect().containsText(QStringLiteral("Pliki"))),
                                {storedName});
    if (!rows)
        return true;   // cannot tell: keep the file
    while (rows->next())
        if (P_DocFiles::PlainStoredNames(rows->text(0)).contains(storedName))
            return true;
    return !rows->error().isEmpty();
}

bool listedNames(TBazaDM& dm, QSet<QString>& names)
{
    const auto rows = dm.select(QStringLiteral("select Pliki from %1").arg(kTable));
    if (!rows)
        return false;
    // Names are added to what the set already holds, and a read that breaks off leaves those found
    // so far in it.
    while (rows->next())
        for (const QString& name : P_DocFiles::PlainStoredNames(rows->text(0)))
            names.insert(name);
    return rows->error().isEmpty();
}

std::optional<QJsonObject> readRow(TBazaDM& dm, const QString& table, const QString& id)
{
    QSqlQuery q = dm.newQuery();
    if (!dm.Execute(QStringLiteral("select * from %1 where ID=?").arg(table), true, {id}, &q) || !q.next())
        return std::nullopt;
    const QSqlRecord record = q.record();
    QJsonObject row;
    for (int i = 0; i < record.count(); ++i)
        row.insert(record.fieldName(i), jsonOf(q.value(i)));
    return row;
}

QJsonValue field(const QJsonObject& row, const QString& name)
{
    for (auto it = row.begin(); it != row.end(); ++it)
        if (it.key().compare(name, Qt::CaseInsensitive) == 0)
            return it.value();
    // Undefined means there is no such column; a column that held NULL gives Null instead.
    return QJsonValue::Undefined;
}

void setField(QJsonObject& row, const QString& name, const QJsonValue& value)
{
    for (auto it = row.begin(); it != row.end(); ++it)
        if (it.key().compare(name, Qt::CaseInsensitive) == 0) {
            // The existing key keeps its spelling. Adding a second one that differs only by case
            // would make insertObject drop one of the two values.
            it.value() = value;
            return;
        }
    row.insert(name, value);
}

bool insertRow(TBazaDM& dm, const QString& table, const QJsonObject& row)
{
    return insertObject(dm, table, row);
}

QJsonArray readTexts(TBazaDM& dm, const QString& table, qint64 iddb, const QStringList& storedNames)
{
    QJsonArray out;
    QSqlQuery q = dm.newQuery();
    if (!dm.hasFileTextTable() ||
        !dm.Execute(QStringLiteral("select * from %1 where Tabela=? and IDDB=?").arg(FileTextTable::kTable), true, {table, iddb}, &q))
        return out;
    while (q.next()) {
        const QSqlRecord record = q.record();
        QJsonObject row;
        for (int i = 0; i < record.count(); ++i)
            if (record.fieldName(i).compare(QStringLiteral("ID"), Qt::CaseInsensitive) != 0)
                row.insert(record.fieldName(i), jsonOf(q.value(i)));
        const QString name = field(row, QStringLiteral("Plik")).toString();
        if (storedNames.isEmpty() || storedNames.contains(name))
            out.append(row);
    }
    return out;
}

void restoreTexts(TBazaDM& dm, const QString& table, qint64 iddb, const QJsonArray& texts)
{
    if (!dm.hasFileTextTable())
        return;
    for (const QJsonValue& v : texts) {
        QJsonObject row = v.toObject();
        // Table and document key are overwritten with the caller's, since the restored document
        // may have another key than the one stored with the text.
        setField(row, QStringLiteral("Tabela"), table);
        setField(row, QStringLiteral("IDDB"), iddb);
        const QString name = field(row, QStringLiteral("Plik")).toString();
        const auto present = dm.select(QStringLiteral("select 1 from %1 where Tabela=? and IDDB=? and Plik=?").arg(FileTextTable::kTable),
                                       {table, iddb, name});
        // A text already present for this file is left alone, so repeating a restore adds no
        // duplicates.
        if (present && present->next())
            continue;
        // The result is not checked: a text that cannot be inserted does not stop the remaining
        // ones.
        insertObject(dm, FileTextTable::kTable, row);
    }
}

} // namespace TrashTable
