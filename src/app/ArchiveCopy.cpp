/*
 * Copies an archive in four stages: stored files, table rows, dictionary files, then a recount of
 * the target. It refuses a target that already holds documents or trash. Files go before rows so
 * that no copied document names a file that has not arrived, and the rows of all tables share one
 * transaction. Until that transaction is committed, a failure or a stop by the progress callback
 * removes the files this run created. After the commit, trouble with a dictionary file becomes a
 * note, while a count that differs becomes an error.
 */
#include "app/ArchiveCopy.h"
#include "base/PathInside.h"
#include "config/ArchiveLayout.h"
#include "db/ArchiveDatabase.h"
#include "db/Tables.h"
#include "db/TrashTable.h"
#include "db/WriteTransaction.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

namespace {

// Returns -1 when the query fails, which callers must keep apart from 0: an unreadable table is
// not an empty one.
qint64 count(TBazaDM& dm, const QString& table)
{
    const auto rows = dm.select(QStringLiteral("select count(*) from %1").arg(table));
    return rows && rows->next() ? rows->integer(0) : -1;
}

// Lists bare file names, hidden files included, without descending into subfolders. The same list
// drives both the copying and the final check.
QStringList storedFiles(const QString& folder)
{
    QStringList names;
    QDir dir(ArchiveLayout::filesFolder(folder));
    for (const QFileInfo& f : dir.entryInfoList(QDir::Files | QDir::Hidden, QDir::Name))
        names << f.fileName();
    return names;
}

// Compares sizes first, then contents in pieces of 1 MiB, so large files are not held in memory
// whole. A file that cannot be opened counts as different.
bool sameBytes(const QString& a, const QString& b)
{
    QFile fa(a), fb(b);
    if (!fa.open(QIODevice::ReadOnly) || !fb.open(QIODevice::ReadOnly) || fa.size() != fb.size())
        return false;
    while (!fa.atEnd())
        if (fa.read(1 << 20) != fb.read(1 << 20))
            return false;
    return true;
}

// The condition 1=0 matches no row, so the query yields just the column names. A failed query
// gives an empty record.
QSqlRecord columnsOf(TBazaDM& dm, const QString& table)
{
    QSqlQuery q = dm.newQuery();
    return dm.Execute(QStringLiteral("select * from %1 where 1=0").arg(table), true, {}, &q) ? q.record() : QSqlRecord();
}

// The columns both tables have, in the source's order.
QStringList commonColumns(TBazaDM& from, TBazaDM& to, const QString& table)
{
    const QSqlRecord source = columnsOf(from, table);
    const QSqlRecord target = columnsOf(to, table);
    QStringList columns;
    // QSqlRecord::indexOf ignores case, so IDDB in one database matches iddb in the other. The
    // source's spelling is kept, and columns the target lacks are left out.
    for (int i = 0; i < source.count(); ++i)
        if (target.indexOf(source.fieldName(i)) >= 0)
            columns << source.fieldName(i);
    return columns;
}

} // namespace

// Both dm pointers must be set, as they are dereferenced at once. An empty progress function is
// allowed and means the copy cannot be stopped from outside.
ArchiveCopy::Result ArchiveCopy::copy(const Side& from, const Side& to, const Progress& progress)
{
    Result r;
    TBazaDM& src = *from.dm;
    TBazaDM& dst = *to.dm;
    // The trash goes along: its items keep their numbers and their files.
    QStringList tables = {Tables::kCustoms, Tables::kGeneral, TrashTable::kTable};
    // Matched to tables by index. The key orders the rows and, on a server, names the sequence to
    // move on: a highest number of 41 makes the next one 42, an empty table starts at 1.
    const QStringList keys = {QStringLiteral("IDDB"), QStringLiteral("IDDB"), QStringLiteral("ID")};
    qint64 sourceRows[3] = {count(src, tables[0]), count(src, tables[1]), count(src, tables[2])};
    if (sourceRows[2] < 0) {
        // A source opened read-only that never had a trash.
        sourceRows[2] = 0;
        // The trash is last in the list, so dropping it leaves the indexes of the two document
        // tables and their keys valid.
        tables.removeLast();
    }
    if (sourceRows[0] < 0 || sourceRows[1] < 0) {
        r.error = QStringLiteral("Nie można odczytać dokumentów archiwum %1: %2").arg(src.path(), src.database().lastError().text());
        return r;
    }
    // A document table that cannot be read (-1) is refused like a filled one. For the trash only a
    // positive count is refused, so a target without that table passes here.
    if (count(dst, tables[0]) != 0 || count(dst, tables[1]) != 0 || count(dst, TrashTable::kTable) > 0) {
        r.error = QStringLiteral("Archiwum docelowe %1 nie jest puste; kopiowanie łączyłoby dwa archiwa.").arg(dst.path());
        return r;
    }

    // Files first: the documents that name them arrive only when every file is there.
    const QString fromFiles = ArchiveLayout::filesFolder(from.folder);
    const QString toFiles = ArchiveLayout::filesFolder(to.folder);
    // canonicalFilePath is empty for a missing path, so two missing folders would compare as
    // equal; the exists() test rules that out.
    const bool sameFolder = QFileInfo(fromFiles).canonicalFilePath() == QFileInfo(toFiles).canonicalFilePath() &&
                            QFileInfo(fromFiles).exists();
    const QStringList files = storedFiles(from.folder);
    // One step for each row and each file: 3 customs documents, 5 general ones, 2 trash items and
    // 4 files make 14.
    const qint64 total = sourceRows[0] + sourceRows[1] + sourceRows[2] + files.size();
    qint64 done = 0;
    // Holds just the files this run wrote. Undoing therefore leaves alone files that were in the
    // target folder before.
    QStringList created;
    auto undoFiles = [&] {
        for (const QString& path : std::as_const(created))
            QFile::remove(path);
    };
    if (!sameFolder) {
        QDir().mkpath(toFiles);
        for (const QString& name : files) {
            const QString source = pathInside(fromFiles, name);
            const QString target = pathInside(toFiles, name);
            // An identical file already in place is accepted and not recorded as created.
            // Different contents under the same name stop the copy, because documents refer to
            // files by name.
            if (QFileInfo::exists(target)) {
                if (!sameBytes(source, target)) {
                    undoFiles();
                    r.error = QStringLiteral("W folderze docelowym jest już inny plik o nazwie %1.").arg(target);
                    return r;
                }
            } else if (!QFile::copy(source, target)) {
                undoFiles();
                r.error = QStringLiteral("Nie można skopiować pliku %1 do %2.").arg(source, toFiles);
                return r;
            } else {
                created << target;
            }
            if (progress && !progress(++done, total)) {
                undoFiles();
                r.error = QStringLiteral("Kopiowanie przerwane; archiwum docelowe zostało bez zmian.");
                return r;
            }
        }
    } else {
        // With a shared folder nothing is copied, but the files still count as done so that
        // progress can reach the total.
        done += files.size();
    }

    {
        WriteTransaction transaction(dst);
        bool ok = transaction.began();
        QString why = ok ? QString() : dst.lastError();
        for (int t = 0; ok && t < tables.size(); ++t) {
            const QStringList columns = commonColumns(src, dst, tables[t]);
            // Also catches a table whose columns could not be read: the list is then empty and
            // lacks the key.
            if (!columns.contains(keys[t], Qt::CaseInsensitive)) {
                ok = false;
                why = QStringLiteral("nie można odczytać kolumn tabeli %1").arg(tables[t]);
                break;
            }
            QSqlQuery read = src.newQuery();
            // Forward-only reading lets the driver avoid keeping rows already passed, which
            // matters for large archives.
            read.setForwardOnly(true);
            QSqlQuery write = dst.newQuery();
            // Three columns give "?,?,?". Values are bound by position, so the select and the
            // insert must use the same column list.
            const QString marks = QStringList(columns.size(), QStringLiteral("?")).join(QChar(','));
            ok = read.exec(QStringLiteral("select %1 from %2 order by %3").arg(columns.join(QChar(',')), tables[t], keys[t])) &&
                 write.prepare(QStringLiteral("insert into %1 (%2) values (%3)").arg(tables[t], columns.join(QChar(',')), marks));
            if (!ok)
                why = read.lastError().isValid() ? read.lastError().text() : write.lastError().text();
            while (ok && read.next()) {
                for (int c = 0; c < columns.size(); ++c)
                    write.bindValue(c, read.value(c));
                if (!write.exec()) {
                    ok = false;
                    why = write.lastError().text();
                } else if (progress && !progress(++done, total)) {
                    ok = false;
                    why = QStringLiteral("Kopiowanie przerwane; archiwum docelowe zostało bez zmian.");
                }
            }
            // next() returns false at the end and on an error alike. Without this test a read that
            // broke off halfway would be committed as complete.
            if (ok && read.lastError().isValid()) {
                ok = false;
                why = read.lastError().text();
            }
        }
        // New documents on the server continue after the highest copied number.
        if (ok && dst.isServer())
            for (int t = 0; t < tables.size(); ++t)
                ok = ok && dst.Execute(QStringLiteral("select setval(pg_get_serial_sequence(lower('%1'), lower('%2')), "
                                                      "coalesce(max(%2), 0) + 1, false) from %1").arg(tables[t], keys[t]), true);
        if (ok && !transaction.commit()) {
            ok = false;
            why = dst.lastError();
        }
        if (!ok) {
            undoFiles();
            r.error = QStringLiteral("Nie można skopiować dokumentów do %1: %2").arg(dst.path(), why);
            return r;
        }
    }

    // Groups and binders: the target's own non-empty files are kept.
    for (const QString& name : ArchiveLayout::dictionaries()) {
        const QString source = QDir(from.folder).filePath(name);
        const QString target = QDir(to.folder).filePath(name);
        // The test for the same file is essential: further down the target is removed before
        // copying, which would delete the source itself.
        if (!QFileInfo::exists(source) || QFileInfo(source).canonicalFilePath() == QFileInfo(target).canonicalFilePath())
            continue;
        // A missing file has size 0, as an empty one does, so both are replaced. A target with
        // contents of its own stays and is reported as a note.
        if (QFileInfo(target).size() > 0 && !sameBytes(source, target)) {
            r.notes << QStringLiteral("Pozostawiono istniejący plik %1.").arg(target);
            continue;
        }
        // QFile::copy does not overwrite, so the old file has to go first.
        QFile::remove(target);
        if (!QFile::copy(source, target))
            r.notes << QStringLiteral("Nie można skopiować pliku %1.").arg(source);
    }

    // The check: as many documents and every file, byte for byte the same size.
    r.customs = int(count(dst, tables[0]));
    r.general = int(count(dst, tables[1]));
    r.trash = int(qMax<qint64>(0, count(dst, TrashTable::kTable)));
    int present = 0;
    for (const QString& name : files) {
        const QFileInfo a(pathInside(fromFiles, name)), b(pathInside(toFiles, name));
        // Compares existence and size only; contents are not read again.
        if (b.exists() && a.size() == b.size())
            ++present;
    }
    r.files = present;
    if (r.customs != sourceRows[0] || r.general != sourceRows[1] || r.trash != sourceRows[2] || present != files.size()) {
        r.error = QStringLiteral("Kopia nie zgadza się ze źródłem: dokumenty celne %1 z %2, ogólne %3 z %4, pliki %5 z %6.")
                      .arg(r.customs).arg(sourceRows[0]).arg(r.general).arg(sourceRows[1]).arg(present).arg(files.size());
        return r;
    }
    r.ok = true;
    return r;
}
