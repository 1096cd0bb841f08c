/*
 * Keeps one row for each pairing of a stored file with a document that lists it, and moves that
 * row from waiting to finished. ensure has to run first, as the rest queries the table it creates;
 * sync then adds and removes rows to match the documents' lists. A reader walks the waiting names
 * with nextWaiting, resumes from progressOf, keeps partial work with saveProgress and ends with
 * store, while markWaiting sends a file back to the start. Searching uses wordCondition inside a
 * list query and firstHit for the passage to show. No state is held between calls: everything
 * lives in the table.
 */
#include "db/FileTextTable.h"
#include "attachments/DocFiles.h"
#include "db/ArchiveDatabase.h"
#include "db/Tables.h"
#include "db/WriteTransaction.h"

#include <QDateTime>
#include <QHash>
#include <QSet>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>

namespace FileTextTable {

namespace {

bool run(TBazaDM& dm, const QString& sql, const QVariantList& values = {})
{
    QSqlQuery q = dm.newQuery();
    return dm.Execute(sql, false, values, &q);
}

// Used as a probe for a table or column: the callers take false to mean that it is missing and
// create it. The condition on a single key keeps the probe cheap on a full archive.
bool exists(TBazaDM& dm, const QString& sql)
{
    QSqlQuery q = dm.newQuery();
    return dm.Execute(sql, true, {}, &q);
}

// The trigram index and the triggers, on SQLite.
bool ensureIndex(TBazaDM& dm)
{
    // Only the index itself is probed, not the triggers. That is why all of them are created in
    // one transaction below: an index committed without its triggers would pass this test and then
    // drift away from the table.
    if (exists(dm, QStringLiteral("select rowid from %1 where rowid=1").arg(kIndex)))
        return true;
    WriteTransaction t(dm);
    // With content= the index holds no copy of the text, so it can't notice changes by itself and
    // the three triggers must report them. FTS5 removes an entry through the special 'delete'
    // insert, which needs the old text exactly as it was indexed; an update is therefore a delete
    // with the old values followed by an insert with the new ones.
    bool ok = t.began() &&
              run(dm, QStringLiteral("create virtual table %1 using fts5(Tekst, content='%2', content_rowid='ID', "
                                     "tokenize='trigram')").arg(kIndex, kTable)) &&
              run(dm, QStringLiteral("create trigger %1_ai after insert on %2 begin "
                                     "insert into %1(rowid, Tekst) values (new.ID, new.Tekst); end").arg(kIndex, kTable)) &&
              run(dm, QStringLiteral("create trigger %1_ad after delete on %2 begin "
                                     "insert into %1(%1, rowid, Tekst) values ('delete', old.ID, old.Tekst); end")
                          .arg(kIndex, kTable)) &&
              run(dm, QStringLiteral("create trigger %1_au after update of Tekst on %2 begin "
                                     "insert into %1(%1, rowid, Tekst) values ('delete', old.ID, old.Tekst); "
                                     "insert into %1(rowid, Tekst) values (new.ID, new.Tekst); end").arg(kIndex, kTable));
    // A document's text goes with the document, and a file's with its entry in "Pliki"
    // (stored names are GUIDs: a substring test is exact).
    for (const QString& table : {Tables::kGeneral, Tables::kCustoms}) {
        // The coalesce turns a list set to null into an empty one, in which no name is found, so
        // all rows of that document go. Rows deleted here fire the delete trigger above in turn,
        // which keeps the index in step.
        ok = ok &&
             run(dm, QStringLiteral("create trigger %1_%2_ad after delete on %2 begin "
                                    "delete from %1 where Tabela='%2' and IDDB=old.IDDB; end").arg(kTable, table)) &&
             run(dm, QStringLiteral("create trigger %1_%2_au after update of Pliki on %2 begin "
                                    "delete from %1 where Tabela='%2' and IDDB=new.IDDB and "
                                    "instr(coalesce(new.Pliki, ''), Plik) = 0; end").arg(kTable, table));
    }
    // The table may already hold rows from before the index existed, and the triggers only see
    // later changes. 'rebuild' indexes what is there now.
    ok = ok && run(dm, QStringLiteral("insert into %1(%1) values ('rebuild')").arg(kIndex)) && t.commit();
    return ok;
}

// Local time, 19 characters long, which is the width of the Odczytano column.
QString now()
{
    return QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
}

// One listing of a stored file by one document: the document is given by its table and its IDDB,
// as the number alone may occur in both tables.
struct Link
{
    QString storedName;
    QString table;
    qint64 iddb = 0;
};

// Identity of a row for the comparison in sync. The separators keep the parts apart: without them
// number 1 with name "2a.pdf" would give the same key as number 12 with name "a.pdf".
QString keyOf(const QString& name, const QString& table, qint64 iddb)
{
    return table + QChar('\n') + QString::number(iddb) + QChar('\n') + name;
}

} // namespace

Readiness ensure(TBazaDM& dm)
{
    const SqlDialect& d = dm.dialect();
    if (!exists(dm, QStringLiteral("select ID from %1 where ID=1").arg(kTable))) {
        const QString create =
            QStringLiteral("create table %1 (ID %2 not null, Plik varchar(255), Tabela varchar(20), IDDB integer, "
                           "Tekst %3, Jezyk varchar(50), Odczytano varchar(19), Stan integer, Powod varchar(400))")
                .arg(kTable, d.autoIncrementKey(), d.memoType());
        // Only a table that can't be created gives None. The results of the later column and index
        // statements are not checked.
        if (!run(dm, create))
            return Readiness::None;
    }
    // Added by a later version: readers by name ignore them.
    if (!exists(dm, QStringLiteral("select Strony from %1 where ID=1").arg(kTable)))
        run(dm, QStringLiteral("alter table %1 add Strony integer").arg(kTable));
    if (!exists(dm, QStringLiteral("select Wersja from %1 where ID=1").arg(kTable)))
        run(dm, QStringLiteral("alter table %1 add Wersja varchar(40)").arg(kTable));
    // One index for each way the rows are looked up: by stored name when a result is saved, by
    // document for its entries and the search, and by state for the waiting files and the counts.
    run(dm, QStringLiteral("create index if not exists %1_Plik on %1 (Plik)").arg(kTable));
    run(dm, QStringLiteral("create index if not exists %1_Dokument on %1 (Tabela, IDDB)").arg(kTable));
    run(dm, QStringLiteral("create index if not exists %1_Stan on %1 (Stan)").arg(kTable));
    // Without the trigram index the table is still usable: wordCondition has a form that searches
    // the text column directly.
    if (dm.database().driverName() != QLatin1String("QSQLITE") || !ensureIndex(dm))
        return Readiness::Table;
    return Readiness::TableAndIndex;
}

// Works out the difference between the listed files and the rows in memory, then applies it in
// batches. A failure leaves the batches already committed in place; the next call computes the
// difference afresh and carries on from there.
bool sync(TBazaDM& dm, QString* error)
{
    auto failed = [&](const QString& why) {
        if (error)
            *error = why;
        return false;
    };
    // Every listed file, read before the write lock is taken.
    QList<Link> wanted;
    QSet<QString> wantedKeys;
    for (const QString& table : {Tables::kGeneral, Tables::kCustoms}) {
        const auto rows = dm.select(QStringLiteral("select IDDB, Pliki from %1 where Pliki is not null and Pliki <> ''").arg(table));
        if (!rows)
            return failed(dm.database().lastError().text());
        while (rows->next()) {
            const qint64 iddb = rows->integer(0);
            // Only plain names inside the files folder are ever read.
            for (const QString& name : P_DocFiles::PlainStoredNames(rows->text(1))) {
                // A name repeated within one document's list gives a single row.
                const QString key = keyOf(name, table, iddb);
                if (!wantedKeys.contains(key)) {
                    wantedKeys.insert(key);
                    wanted << Link{name, table, iddb};
                }
            }
        }
        // The loop ends on a read error just as it does at the end of the rows. Going on with a
        // shortened list would make rows of files that are still listed look stale and delete
        // their text.
        if (!rows->error().isEmpty())
            return failed(rows->error());
    }

    QSet<QString> haveKeys;
    QList<qint64> stale;
    {
        const auto rows = dm.select(QStringLiteral("select ID, Plik, Tabela, IDDB from %1").arg(kTable));
        if (!rows)
            return failed(dm.database().lastError().text());
        while (rows->next()) {
            const QString key = keyOf(rows->text(1), rows->text(2), rows->integer(3));
            // A row is stale when no document lists its file, or when an earlier row already has
            // the same key, so duplicates are reduced to the first one read.
            if (wantedKeys.contains(key) && !haveKeys.contains(key))
                haveKeys.insert(key);
            else
                stale << rows->integer(0);
        }
        if (!rows->error().isEmpty())
            return failed(rows->error());
    }

    // Short write transactions: the window saves in between instead of waiting for a
    // whole archive's list. What changed since the read above is checked in each
    // statement: a row is added only while its document still lists the file.
    constexpr int kBatch = 500;
    QSqlQuery drop = dm.newQuery();
    drop.prepare(QStringLiteral("delete from %1 where ID=?").arg(kTable));
    // Keyed by document table, because a table name can't be a bound value and each table needs
    // its own prepared statement.
    QHash<QString, QSqlQuery> copyRead, addWaiting;
    for (const QString& table : {Tables::kGeneral, Tables::kCustoms}) {
        // Takes two bound values, the document number and then the stored name. They come last in
        // both statements below, which sets the order of the value lists passed to exec.
        const QString listed = QStringLiteral("exists (select 1 from %1 where IDDB=? and %2)")
                                   .arg(table, dm.dialect().containsText(QStringLiteral("Pliki")));
        QSqlQuery copy = dm.newQuery();
        // The same stored file listed again (a copied list) needs no second reading.
        copy.prepare(QStringLiteral("insert into %1 (Plik, Tabela, IDDB, Tekst, Jezyk, Odczytano, Stan, Powod, Strony, Wersja) "
                                    "select ?, '%2', ?, Tekst, Jezyk, Odczytano, Stan, Powod, Strony, Wersja from %1 "
                                    "where Plik=? and Stan<>0 and %3 order by ID limit 1").arg(kTable, table, listed));
        QSqlQuery add = dm.newQuery();
        add.prepare(QStringLiteral("insert into %1 (Plik, Tabela, IDDB, Stan) select ?, '%2', ?, 0 where %3")
                        .arg(kTable, table, listed));
        copyRead.insert(table, copy);
        addWaiting.insert(table, add);
    }
    auto exec = [](QSqlQuery& q, const QVariantList& values) {
        for (int i = 0; i < values.size(); ++i)
            q.bindValue(i, values.at(i));
        return q.exec();
    };
    QList<Link> missing;
    for (const Link& l : wanted)
        if (!haveKeys.contains(keyOf(l.storedName, l.table, l.iddb)))
            missing << l;
    // One running index covers both lists, stale rows first. With 200 stale and 900 missing there
    // are 1100 steps in batches of 500, 500 and 100, and step 200 is the first missing file.
    const qsizetype steps = stale.size() + missing.size();
    for (qsizetype from = 0; from < steps; from += kBatch) {
        WriteTransaction t(dm);
        if (!t.began())
            return failed(dm.lastError());
        for (qsizetype i = from; i < qMin(steps, from + kBatch); ++i) {
            if (i < stale.size()) {
                if (!exec(drop, {stale.at(i)}))
                    return failed(drop.lastError().text());
                continue;
            }
            const Link& l = missing.at(i - stale.size());
            QSqlQuery& copy = copyRead[l.table];
            if (!exec(copy, {l.storedName, l.iddb, l.storedName, l.iddb, l.storedName}))
                return failed(copy.lastError().text());
            // No row inserted means either that no finished row of this file exists or that the
            // document has stopped listing it. The waiting insert settles which: it tests the list
            // again, and adding nothing there is not an error.
            if (copy.numRowsAffected() > 0)
                continue;
            QSqlQuery& add = addWaiting[l.table];
            if (!exec(add, {l.storedName, l.iddb, l.iddb, l.storedName}))
                return failed(add.lastError().text());
        }
        if (!t.commit())
            return failed(dm.lastError());
    }
    return true;
}

// Counts rows, so a file listed by two documents counts twice. A failed query gives zeros.
Counts counts(TBazaDM& dm)
{
    Counts c;
    const auto rows = dm.select(QStringLiteral("select Stan, count(*) from %1 group by Stan").arg(kTable));
    while (rows && rows->next()) {
        const int n = static_cast<int>(rows->integer(1));
        switch (rows->integer(0)) {
        case Read: c.read += n; break;
        case Unreadable: c.unreadable += n; break;
        case NoText: c.noText += n; break;
        // Any other state value counts as waiting, so total() still covers every row.
        default: c.waiting += n; break;
        }
    }
    return c;
}

QString nextWaiting(TBazaDM& dm, const QString& after)
{
    // The strict comparison in name order moves past all rows that share the given name at once.
    // With a, b and c waiting, "b" leads to c, and "c" gives an empty result even though a still
    // waits.
    const auto rows = dm.select(QStringLiteral("select Plik from %1 where Stan=0 and Plik > ? order by Plik limit 1").arg(kTable),
                                {after});
    if (rows && rows->next())
        return rows->text(0);
    return {};
}

Progress progressOf(TBazaDM& dm, const QString& storedName)
{
    Progress p;
    // Rows of the same file can differ: one that sync adds while the file is partly read starts
    // without pages, as only finished rows are copied. Asking for Strony > 0 finds the row that
    // has them.
    const auto rows = dm.select(QStringLiteral("select Strony, Tekst, Jezyk, Wersja from %1 where Plik=? and Stan=0 "
                                               "and Strony > 0 order by ID limit 1").arg(kTable),
                                {storedName});
    if (rows && rows->next()) {
        p.pages = static_cast<int>(rows->integer(0));
        p.text = rows->text(1);
        p.language = rows->text(2);
        p.version = rows->text(3);
    }
    return p;
}

bool saveProgress(TBazaDM& dm, const QString& storedName, const Progress& progress)
{
    WriteTransaction t(dm);
    // Stan stays 0, so the file is still offered by nextWaiting and a later store can still finish
    // it.
    return t.began() &&
           run(dm, QStringLiteral("update %1 set Tekst=?, Jezyk=?, Strony=?, Wersja=? where Plik=? and Stan=0").arg(kTable),
               {progress.text, progress.language, progress.pages, progress.version, storedName}) &&
           t.commit();
}

bool store(TBazaDM& dm, const QString& storedName, int state, const QString& text, const QString& language,
           const QString& reason, const QString& version, int pages)
{
    // For a file without text the column becomes null, which also clears pages kept by
    // saveProgress. hasText relies on this, since it tests for null and not for an empty string.
    const bool keepText = state == Read || (state == Unreadable && !text.isEmpty());
    const QVariant none(QMetaType::fromType<QString>());
    WriteTransaction t(dm);
    // A row that is already finished keeps its result, because only waiting rows match. Zero pages
    // and an empty version are written as null; finishedVersions leaves out rows with a null
    // version.
    return t.began() &&
           run(dm, QStringLiteral("update %1 set Tekst=?, Jezyk=?, Odczytano=?, Stan=?, Powod=?, Strony=?, Wersja=? "
                                  "where Plik=? and Stan=0").arg(kTable),
               {keepText ? QVariant(text) : none, language, now(), state, reason,
                pages > 0 ? QVariant(pages) : QVariant(QMetaType::fromType<int>()),
                version.isEmpty() ? none : QVariant(version), storedName}) &&
           t.commit();
}

QList<QPair<QString, QString>> finishedVersions(TBazaDM& dm)
{
    QList<QPair<QString, QString>> files;
    // Pairs are distinct, not names: a file whose rows were finished in different versions appears
    // once for each version.
    const auto rows = dm.select(QStringLiteral("select distinct Plik, Wersja from %1 where Stan<>0 and Wersja is not null "
                                               "order by Plik").arg(kTable));
    while (rows && rows->next())
        files << qMakePair(rows->text(0), rows->text(1));
    return files;
}

bool markWaiting(TBazaDM& dm, const QStringList& storedNames)
{
    if (storedNames.isEmpty())
        return true;
    WriteTransaction t(dm);
    if (!t.began())
        return false;
    // Applies to rows in any state, including those partly read. Clearing Strony is what makes
    // reading start over, as progressOf ignores rows without pages. All names share one
    // transaction, and the first failure ends the call before the commit.
    for (const QString& name : storedNames)
        if (!run(dm, QStringLiteral("update %1 set Tekst=null, Jezyk=null, Odczytano=null, Stan=0, Powod=null, Strony=null, "
                                    "Wersja=null where Plik=?").arg(kTable),
                 {name}))
            return false;
    return t.commit();
}

QList<Entry> forDocument(TBazaDM& dm, const QString& table, const QString& documentId)
{
    QList<Entry> entries;
    // The table name becomes part of the statement's text, so only the two document tables are let
    // through.
    if (table != Tables::kGeneral && table != Tables::kCustoms)
        return entries;
    const auto rows = dm.select(QStringLiteral("select Plik, Stan, Tekst, Jezyk, Odczytano, Powod from %1 "
                                               "where Tabela=? and IDDB in (select IDDB from %2 where ID=?) order by ID")
                                    .arg(kTable, table),
                                {table, documentId});
    while (rows && rows->next())
        entries << Entry{rows->text(0), static_cast<int>(rows->integer(1)), rows->text(2), rows->text(3), rows->text(4),
                         rows->text(5)};
    return entries;
}

bool hasText(TBazaDM& dm, const QString& table)
{
    // Read files first (the usual case, straight from the index on the state), then the
    // pages kept of files read in part.
    for (const char* states : {"Stan=1", "Stan in (0, 2)"}) {
        // State 3 is left out because store keeps no text for it.
        const auto row = dm.select(QStringLiteral("select 1 from %1 where %2 and Tabela=? and Tekst is not null limit 1")
                                       .arg(kTable, QLatin1String(states)),
                                   {table});
        if (row && row->next())
            return true;
    }
    return false;
}

// The values are bound by position, so the caller must place the returned conditions in its
// statement in the same order as the calls that filled values. ftsPhrase is bound as a match
// expression and must already be in FTS5 query syntax. A trigram index finds nothing for fewer
// than three characters, so shorter words need useIndex false.
QString wordCondition(const SqlDialect& dialect, const QString& table, const QString& likePattern,
                      const QString& ftsPhrase, bool useIndex, QVariantList& values)
{
    values << table;
    if (useIndex) {
        values << ftsPhrase;
        return QStringLiteral("IDDB in (select IDDB from %1 where Tabela=? and ID in "
                              "(select rowid from %2 where %2 match ?))").arg(kTable, kIndex);
    }
    values << likePattern;
    return QStringLiteral("IDDB in (select IDDB from %1 where Tabela=? and %2)")
        .arg(kTable, dialect.likeIgnoringCase(QStringLiteral("Tekst")));
}

// Cuts the text around the earliest hit of any word. For "abc invoice 12" with the word "invoice"
// and context 2, the hit is at 4, the cut runs from 2 up to 13, and the result is "…c invoice 1…"
// with a mark at 3 of length 7.
Excerpt excerptOf(const QString& text, const QStringList& words, int context)
{
    Excerpt e;
    qsizetype first = -1;
    qsizetype firstLength = 0;
    for (const QString& w : words) {
        if (w.isEmpty())
            continue;
        const qsizetype at = text.indexOf(w, 0, Qt::CaseInsensitive);
        if (at >= 0 && (first < 0 || at < first)) {
            first = at;
            firstLength = w.size();
        }
    }
    if (first < 0)
        return e;
    const qsizetype from = qMax<qsizetype>(0, first - context);
    const qsizetype to = qMin(text.size(), first + firstLength + context);
    QString piece = text.mid(from, to - from);
    // Each break is replaced by exactly one space, so the length and all positions in the piece
    // stay the same.
    for (QChar& c : piece)
        if (c == QChar('\n') || c == QChar('\f') || c == QChar('\r') || c == QChar('\t'))
            c = QChar(' ');
    const QString lead = from > 0 ? QStringLiteral("…") : QString();
    e.text = lead + piece + (to < text.size() ? QStringLiteral("…") : QString());
    for (const QString& w : words) {
        // An empty word matches everywhere and would advance the search below by nothing, so the
        // loop would not end.
        if (w.isEmpty())
            continue;
        // The search runs on the cut piece, so a word cut off at its edge gets no mark. Marks are
        // shifted by the length of the leading ellipsis. Hits of one word don't overlap ("aa" in
        // "aaaa" gives 0 and 2), but marks of different words may, as with "inv" and "invoice".
        for (qsizetype at = piece.indexOf(w, 0, Qt::CaseInsensitive); at >= 0;
             at = piece.indexOf(w, at + w.size(), Qt::CaseInsensitive))
            e.marks << qMakePair(int(at + lead.size()), int(w.size()));
    }
    // Marks were collected word by word; sorting puts them in order of position, the shorter first
    // where two start together.
    std::sort(e.marks.begin(), e.marks.end());
    return e;
}

Excerpt firstHit(TBazaDM& dm, const QString& table, const QString& documentId, const QStringList& words, int context)
{
    // Files are tried in the order of their row IDs, and the first one with a hit wins even if a
    // later file matches more of the words.
    for (const Entry& entry : forDocument(dm, table, documentId)) {
        if (entry.text.isEmpty())
            continue;
        Excerpt e = excerptOf(entry.text, words, context);
        if (!e.isEmpty()) {
            e.storedName = entry.storedName;
            return e;
        }
    }
    return {};
}

} // namespace FileTextTable
