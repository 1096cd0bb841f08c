/*
 * Converts a Windows archive, a Jet file with its attachment folder, into a new archive in another
 * folder. Converter::run() copies the two document tables into a working file in one transaction,
 * reconnects so that the search index is built, copies the attachments and dictionaries, and only
 * then gives the file its final name. While rows are copied, checkGroup() and checkFiles() note in
 * the report what will not be visible or has no file; such findings do not stop the conversion. A
 * failure or a cancel after the working file is begun removes it and the files copied so far.
 */
#include "import/WindowsArchiveConversion.h"
#include "attachments/DocFiles.h"
#include "base/AtomicFile.h"
#include "config/ArchiveLayout.h"
#include "config/Groups.h"
#include "db/ArchiveDatabase.h"
#include "db/Tables.h"
#include "import/JetTable.h"
#include "import/MirovexImport.h"
#include "lang/MessageText.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QSqlQuery>
#include <QSqlRecord>

namespace {

// Bound as references, so no string is copied during static initialisation, when a constant from
// another source file might not be constructed yet.
const QString& kArchiveName = ArchiveLayout::kArchiveFile;
const QString& kFilesFolder = ArchiveLayout::kFilesFolder;
const QString kReportName = QStringLiteral("przeniesienie z wersji Windows.txt");
// Also sets how soon a cancel is noticed: while rows are copied the callback is asked once per
// thousand.
constexpr int kRowsPerProgress = 1000;

// One name serves both sides: it is the table read from the Jet file and the table written in the
// new archive. The group type is what checkGroup() expects of the rows in it.
struct TableCopy
{
    QString name;
    GroupType groupType;
};

// The condition 1=0 selects no rows, yet the result still describes the columns. An empty list
// means the query failed, and copyTable() treats it as an error.
QStringList targetColumns(TBazaDM& dm, const QString& table)
{
    QStringList columns;
    QSqlQuery q = dm.newQuery();
    if (dm.Execute(QStringLiteral("select * from %1 where 1=0").arg(table), true, {}, &q)) {
        const QSqlRecord r = q.record();
        for (int i = 0; i < r.count(); ++i)
            columns << r.fieldName(i);
    }
    return columns;
}

// Holds the state of one conversion, so make a new object for each run. The report is kept by
// reference and must outlive the object.
class Converter
{
public:
    Converter(const QString& jetPath, const QString& folder, WindowsArchiveReport& report,
              const std::function<bool(qint64, qint64)>& progress)
        : m_jetPath(jetPath), m_folder(folder), m_report(report), m_progress(progress)
    {
    }

    bool run(QString* error);

private:
    bool copyTable(TBazaDM& dm, JetFile& file, const TableCopy& table);
    bool copyFiles();
    void checkFiles(const QString& document, const QString& pliki);
    // False when no group of the list shows the row.
    bool checkGroup(const TableCopy& table, const QString& document, const QVariant& group);
    QString groupCaption(const QVariant& group) const;
    bool tick(qint64 amount = 1);
    void undoCopies();

    QString m_jetPath;
    QString m_folder;
    WindowsArchiveReport& m_report;
    std::function<bool(qint64, qint64)> m_progress;
    QDir m_sourceFolder;
    GroupList m_groups;
    // Progress is measured in units of one row or one source file. The total comes from the row
    // counts in the table definitions, so copyTable() has to correct for tables that hold more or
    // fewer rows.
    qint64 m_done = 0;
    qint64 m_total = 0;
    // Once set it stays set; run() uses it to tell a cancel from a failure in its message.
    bool m_cancelled = false;
    // Full paths of files this run created itself. Files that were already in the target folder
    // are not entered, so undoCopies() leaves them alone.
    QStringList m_copied;
    QStringList m_sourceFiles;
    QSet<QString> m_sourceFileSet;   // one listing instead of a look-up per named file
};

// False means stop, and callers must pass it on. The reported value is capped at the total, and
// without a callback the conversion cannot be cancelled.
bool Converter::tick(qint64 amount)
{
    m_done += amount;
    if (m_progress && !m_progress(qMin(m_done, m_total), m_total))
        m_cancelled = true;
    return !m_cancelled;
}

QString quoted(const QString& text)
{
    return QStringLiteral("„") + text + QStringLiteral("”");
}

// A row as the user knows it: its name and number (a customs document: its own number and
// document number), not the table and row number.
QString documentCaption(const QStringList& columns, const QVariantList& values, bool customs)
{
    // A column that the table lacks gives an empty text, the same as an empty value, so the
    // caption falls back to its "bez..." wording. columns and values must run in parallel.
    const auto field = [&](const char* name) {
        const int i = columns.indexOf(QLatin1String(name));
        return i >= 0 ? values.at(i).toString().trimmed() : QString();
    };
    QStringList parts;
    // With the Polish texts, own number "12/2009" and document number "A5" give: dokument celny
    // „12/2009”, nr dokumentu A5. An empty document number drops the second part together with its
    // comma.
    if (customs) {
        const QString own = field("NumerWlasny");
        const QString number = field("NumerDokumentu");
        parts << kom(QStringLiteral("dokument celny")) + QChar(' ') +
                     (own.isEmpty() ? kom(QStringLiteral("bez numeru własnego")) : quoted(own));
        if (!number.isEmpty())
            parts << kom(QStringLiteral("nr dokumentu")) + QChar(' ') + number;
    } else {
        const QString name = field("Nazwa");
        const QString number = field("Numer");
        parts << kom(QStringLiteral("dokument")) + QChar(' ') +
                     (name.isEmpty() ? kom(QStringLiteral("bez nazwy")) : quoted(name));
        if (!number.isEmpty())
            parts << kom(QStringLiteral("nr")) + QChar(' ') + number;
    }
    return parts.join(QStringLiteral(", "));
}

// A value that is not a number or not in the group list is shown as it stands, and a null one as
// "(pusta)".
QString Converter::groupCaption(const QVariant& group) const
{
    bool ok = false;
    const int code = group.toInt(&ok);
    if (const DA_Grupa* g = ok && !group.isNull() ? m_groups.byCode(code) : nullptr)
        return kom(QStringLiteral("Grupa")) + QChar(' ') + quoted(GroupList::displayName(*g));
    return kom(QStringLiteral("Grupa")) + QChar(' ') + (group.isNull() ? kom(QStringLiteral("(pusta)")) : group.toString());
}

// Compares the names in the Pliki text with the listing of the source folder, not with what
// copyFiles() manages to copy later. A name refused by isSafeStoredName() is reported as missing
// as well.
void Converter::checkFiles(const QString& document, const QString& pliki)
{
    if (pliki.isEmpty())
        return;
    P_DocFiles attachments;
    attachments.AttachmentsFromText(pliki);
    for (const P_DocFile& a : std::as_const(attachments))
        for (qsizetype k = 0; k < a.Files.size(); ++k) {
            const P_FileItem& f = a.Files.at(k);
            const bool present = MirovexImport::isSafeStoredName(f.StoredName) && m_sourceFileSet.contains(f.StoredName);
            if (present)
                continue;
            // The stored name stays in brackets: under it the file is looked for in ZV_Files.
            m_report.missingFiles << document + QStringLiteral(": ") + kom(QStringLiteral("załącznik")) + QChar(' ') +
                                         quoted(a.Code) + QStringLiteral(", ") + kom(QStringLiteral("plik")) +
                                         QChar(' ') + quoted(a.FileLabel(k).trimmed()) + QStringLiteral(" (") +
                                         kFilesFolder + QChar('/') + f.StoredName + QChar(')');
        }
}

// The group must exist and be of the table's own kind: a general document that names a customs
// group is reported, although its row is already in the new archive. A hidden group of the right
// kind passes without a report line but is left out of documentsInGroup.
bool Converter::checkGroup(const TableCopy& table, const QString& document, const QVariant& group)
{
    bool ok = false;
    const int code = group.toInt(&ok);
    const DA_Grupa* g = ok && !group.isNull() ? m_groups.byCode(code) : nullptr;
    const bool shown = g && g->kind() == table.groupType;
    if (!shown)
        m_report.ungroupedRows << document + QStringLiteral(": ") +
                                      (group.isNull() ? kom(QStringLiteral("bez grupy"))
                                                      : kom(QStringLiteral("grupa %1 nie istnieje lub jest innego rodzaju"))
                                                            .arg(group.toString()));
    else if (g->visible)
        ++m_report.documentsInGroup[code];
    return shown;
}

// The working file becomes the archive only when complete, so it needs no journal while
// it is written; the search index is built once at the end instead of row by row.
void prepareBulkFile(TBazaDM& dm)
{
    // With its journal off SQLite cannot be relied on to roll back, so what undoes a failed
    // conversion is run() deleting the working file.
    dm.Execute(QStringLiteral("PRAGMA journal_mode=OFF"), true);
    dm.Execute(QStringLiteral("PRAGMA synchronous=OFF"), false);
    // A negative cache size is in KiB, so -65536 allows 64 MiB.
    dm.Execute(QStringLiteral("PRAGMA cache_size=-65536"), false);
    // The triggers go before the index table they belong to; left in place, they would fire at
    // each insert and look for a table that is gone.
    for (const QString& table : {Tables::forType(GroupType::Customs), Tables::forType(GroupType::General)}) {
        const QString index = Tables::searchIndexOf(table);
        for (const char* suffix : {"_ai", "_ad", "_au"})
            dm.Execute(QStringLiteral("drop trigger if exists %1%2").arg(index, QLatin1String(suffix)), false);
        dm.Execute(QStringLiteral("drop table if exists %1").arg(index), false);
    }
    // These ordinary indexes are dropped so that the inserts need not keep them up to date.
    for (const char* index : {"DK_ITEMS_ID", "ZV_ITEMS_ID", "ZV_ITEMS_NumerWlasny", "ZV_ITEMS_NumerDokumentu",
                              "DK_ITEMS_grupa", "ZV_ITEMS_grupa"})
        dm.Execute(QStringLiteral("drop index if exists %1").arg(QLatin1String(index)), false);
}

// The target's columns lead: a source column unknown to the new table is left out, and a target
// column missing in the source becomes null. False means a failure or a cancel, and run() then
// discards the working file.
bool Converter::copyTable(TBazaDM& dm, JetFile& file, const TableCopy& table)
{
    JetTable source(file, table.name);
    if (!source.isOpen())
        return false;
    const QStringList columns = targetColumns(dm, table.name);
    if (columns.isEmpty())
        return false;
    QList<int> from;   // source column per target column, -1 when the file lacks it
    for (const QString& c : columns)
        from << source.columnIndex(c);
    const int groupColumn = columns.indexOf(QStringLiteral("Grupa"));
    const int filesColumn = columns.indexOf(QStringLiteral("Pliki"));
    const bool customs = table.groupType == GroupType::Customs;

    // Prepared once and run for each row. Values are bound by position, so columns, from and
    // values share one index; three columns give the marks "?,?,?".
    QSqlQuery insert = dm.newQuery();
    const QString marks = QStringList(columns.size(), QStringLiteral("?")).join(QChar(','));
    if (!insert.prepare(QStringLiteral("insert into %1 (%2) values (%3)").arg(table.name, columns.join(QChar(',')), marks)))
        return false;
    qint64 sinceTick = 0;
    while (source.next()) {
        QVariantList values;
        for (int i = 0; i < columns.size(); ++i) {
            QVariant v;
            // Dates are first written as "yyyy-MM-dd", which drops any time of day, and then put
            // into the form the archive's columns use.
            if (from[i] >= 0) {
                v = source.value(from[i]);
                if (v.typeId() == QMetaType::QDateTime)
                    v = TBazaDM::DateTextToColumn(v.toDateTime().toString(QStringLiteral("yyyy-MM-dd")));
            } else if (i == groupColumn && customs) {
                v = 6;   // older files kept only the customs group in this table
            }
            // Binds a typed null instead of an invalid variant. In the captions such a value reads
            // as empty text.
            if (!v.isValid())
                v = QVariant(QMetaType::fromType<QString>());
            insert.bindValue(i, v);
            values << v;
        }
        if (!insert.exec())
            return false;
        const QString document = documentCaption(columns, values, customs);
        const QVariant group = groupColumn >= 0 ? values.at(groupColumn) : QVariant();
        // checkGroup() must stay on the left of the &&, because it also fills the report and has
        // to run for tables without a Pliki column. A row that no group shows has its missing
        // files listed without a group name in front.
        if (checkGroup(table, document, group) && filesColumn >= 0)
            checkFiles(groupCaption(group) + QStringLiteral(", ") + document, values.at(filesColumn).toString());
        else if (filesColumn >= 0)
            checkFiles(document, values.at(filesColumn).toString());
        (customs ? m_report.customsRows : m_report.generalRows)++;
        if (++sinceTick == kRowsPerProgress) {
            sinceTick = 0;
            if (!tick(kRowsPerProgress))
                return false;
        }
    }
    if (source.hasShortfall()) {
        m_report.shortfalls << source.shortfall();
        // The progress was counted from the table definitions: it ends at its end all the same.
        const qint64 gap = source.rowCount() - source.rowsRead();
        // If 5000 rows are defined and 4200 read, 200 are still unreported; the gap of 800 makes
        // that 1000 and progress reaches 5000. If 130 rows come from a table defined with 100, the
        // gap is -30 and the total grows by 30 instead.
        if (gap > 0)
            sinceTick += gap;
        else
            m_total -= gap;
    }
    // Reports the remainder below a thousand and gives the callback a last chance to cancel before
    // the next table.
    return tick(sinceTick);
}

// Copies all files listed in the source folder, whether or not a document names them. A file that
// cannot be copied is put in the report and the work goes on; only a cancel returns false.
bool Converter::copyFiles()
{
    const QDir target(QDir(m_folder).filePath(kFilesFolder));
    QDir().mkpath(target.path());
    for (const QString& name : std::as_const(m_sourceFiles)) {
        const QString to = target.filePath(name);
        // A file already in the target folder is kept as it is and not counted as copied, but it
        // still moves the progress on.
        if (!QFileInfo::exists(to)) {
            if (QFile::copy(m_sourceFolder.filePath(kFilesFolder + QChar('/') + name), to)) {
                m_copied << to;
                ++m_report.copiedFiles;
            } else {
                m_report.failedCopies << name;
            }
        }
        if (!tick())
            return false;
    }
    // Dictionaries are optional: one that the source folder lacks is passed over, and one already
    // in the target is kept. They were not part of the total, so they do not tick.
    for (const QString& name : ArchiveLayout::dictionaries()) {
        const QString to = QDir(m_folder).filePath(name);
        if (QFileInfo(m_sourceFolder.filePath(name)).isFile() && !QFileInfo::exists(to)
            && QFile::copy(m_sourceFolder.filePath(name), to))
            m_copied << to;
    }
    return true;
}

// Removes files only; folders created on the way stay.
void Converter::undoCopies()
{
    for (const QString& path : std::as_const(m_copied))
        QFile::remove(path);
    m_copied.clear();
}

// The checks come first and leave with their own message before the working file is touched. From
// then on a failure goes through the common clean-up near the end, except a failed first connect,
// which removes the working file itself.
bool Converter::run(QString* error)
{
    JetFile file(m_jetPath);
    if (!file.isOpen() || !file.hasTable(QStringLiteral("ZV_ITEMS")) || !file.hasTable(QStringLiteral("DK_ITEMS"))) {
        *error = QStringLiteral("Plik %1 nie jest archiwum wersji dla Windows lub jest uszkodzony.").arg(m_jetPath);
        return false;
    }
    m_sourceFolder = QFileInfo(m_jetPath).absoluteDir();
    const QDir target(m_folder);
    // Canonical paths resolve links, so a link to the source folder is recognised too. For a
    // folder that does not exist yet the path is empty and does not match.
    if (QFileInfo(m_folder).canonicalFilePath() == m_sourceFolder.canonicalPath()) {
        *error = QStringLiteral("Nowe archiwum musi powstać w innym folderze niż dane wersji dla Windows.");
        return false;
    }
    const QString archive = target.filePath(kArchiveName);
    // An existing archive is never replaced or added to.
    if (QFileInfo::exists(archive)) {
        *error = QStringLiteral("W folderze %1 jest już archiwum %2; wskaż inny folder.").arg(m_folder, kArchiveName);
        return false;
    }
    if (!QDir().mkpath(m_folder)) {
        *error = QStringLiteral("Nie można utworzyć folderu %1.").arg(m_folder);
        return false;
    }
    QString groupFile = ArchiveLayout::groupFile(m_sourceFolder.path());
    m_groups.read(groupFile);   // the six default groups when the file is missing
    // The listing is taken once and serves the progress total, the check for missing files and the
    // copying, so all three agree on which files there are.
    m_sourceFiles = QDir(m_sourceFolder.filePath(kFilesFolder)).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    m_sourceFileSet = QSet<QString>(m_sourceFiles.begin(), m_sourceFiles.end());
    {
        // Opened only for their row counts and closed with this block; copyTable() opens its own
        // readers.
        JetTable zv(file, QStringLiteral("ZV_ITEMS")), dk(file, QStringLiteral("DK_ITEMS"));
        m_total = zv.rowCount() + dk.rowCount() + m_sourceFiles.size();
    }

    // Rows go into a working file that becomes the archive only when complete.
    const QString part = archive + QStringLiteral(".part");
    // A working file left by an interrupted run would otherwise be opened with its old rows still
    // in it.
    QFile::remove(part);
    bool ok = false;
    {
        // The block ends the connection before the finished file is renamed below.
        TBazaDM dm;
        if (!dm.Connect(part)) {
            *error = QStringLiteral("Nie można utworzyć archiwum %1: %2").arg(archive, dm.lastError());
            QFile::remove(part);
            return false;
        }
        prepareBulkFile(dm);
        // Stops at the first part that fails, so the commit is reached only when both tables were
        // copied completely.
        ok = dm.beginTransaction() && copyTable(dm, file, {QStringLiteral("ZV_ITEMS"), GroupType::Customs})
            && copyTable(dm, file, {QStringLiteral("DK_ITEMS"), GroupType::General}) && dm.commit();
        if (!ok)
            dm.rollback();
        dm.Close();
        // The next connect builds the search index over all rows at once.
        ok = ok && !m_cancelled && dm.Connect(part) && dm.hasSearchIndex();
        dm.Close();
    }
    if (ok)
        ok = copyFiles();
    // Renaming comes after the attachments, so an archive under its final name already has its
    // files beside it.
    if (ok)
        ok = QFile::rename(part, archive);
    // Handles failed rows, a failed index, a cancel and a failed rename alike. undoCopies() has
    // nothing to do if copying had not begun.
    if (!ok) {
        QFile::remove(part);
        undoCopies();
        *error = m_cancelled ? QStringLiteral("Przenoszenie danych zostało przerwane; nic nie zostało zapisane.")
                             : QStringLiteral("Nie udało się zapisać archiwum %1.").arg(archive);
        return false;
    }
    m_report.archivePath = archive;
    m_report.reportPath = target.filePath(kReportName);
    // The archive is complete either way; the message says where the report is not.
    if (!writeFileAtomically(m_report.reportPath, m_report.text().toUtf8(), &m_report.reportError))
        m_report.reportPath.clear();
    return true;
}

} // namespace

// Also the content of the report file, so archivePath must be set before the call. The counts of
// missing files and of documents without a group appear even when they are zero; failed copies and
// damaged tables appear only when there are some.
QString WindowsArchiveReport::text() const
{
    QStringList lines;
    lines << QStringLiteral("Dane wersji dla Windows zostały przeniesione do archiwum: %1").arg(archivePath)
          << QStringLiteral("Dokumenty celne: %1").arg(customsRows)
          << QStringLiteral("Dokumenty ogólne: %1").arg(generalRows);
    // First, so that the shortened message in the window always shows it.
    if (!shortfalls.isEmpty()) {
        lines << QStringLiteral("Plik archiwum jest uszkodzony: liczba odczytanych wierszy nie zgadza się z definicją "
                                "tabeli. Nowe archiwum zawiera tylko odczytane wiersze; plik wersji dla Windows "
                                "pozostał bez zmian.");
        for (const JetRowShortfall& s : shortfalls)
            lines << QStringLiteral("  ") + s.text();
    }
    lines << QStringLiteral("Skopiowane pliki: %1").arg(copiedFiles)
          << QStringLiteral("Brakujące pliki: %1").arg(missingFiles.size());
    for (const QString& m : missingFiles)
        lines << QStringLiteral("  ") + m;
    if (!failedCopies.isEmpty()) {
        lines << QStringLiteral("Pliki, których nie udało się skopiować: %1").arg(failedCopies.size());
        for (const QString& f : failedCopies)
            lines << QStringLiteral("  ") + f;
    }
    lines << QStringLiteral("Dokumenty bez widocznej grupy: %1").arg(ungroupedRows.size());
    for (const QString& u : ungroupedRows)
        lines << QStringLiteral("  ") + u;
    return lines.join(QChar('\n')) + QChar('\n');
}

namespace WindowsArchiveConversion {

// The file kind is probed first and only a Jet file is opened. Both tables must be present, the
// same condition run() checks again before converting.
bool isWindowsArchive(const QString& path)
{
    if (TBazaDM::probeFile(path) != TBazaDM::FileKind::Jet)
        return false;
    JetFile file(path);
    return file.isOpen() && file.hasTable(QStringLiteral("ZV_ITEMS")) && file.hasTable(QStringLiteral("DK_ITEMS"));
}

// Proposes a folder beside the source folder: for /dane/stare/plik.mdb it is /dane/Skrytnik, then
// "Skrytnik 2" if that one holds an archive. An existing folder without an archive can be
// proposed, and nothing is created here.
QString defaultTargetFolder(const QString& jetPath)
{
    QDir parent = QFileInfo(jetPath).absoluteDir();
    parent.cdUp();
    // Never propose a folder that already holds an archive.
    QString folder = parent.filePath(QStringLiteral("Skrytnik"));
    for (int n = 2; QFileInfo::exists(QDir(folder).filePath(kArchiveName)); ++n)
        folder = parent.filePath(QStringLiteral("Skrytnik %1").arg(n));
    return folder;
}

// Returning false from progress cancels the conversion. The report is emptied first and can be
// partly filled after a failure, so use it only when the result is true. The target path is made
// absolute here, so messages and the report show it in full.
bool convert(const QString& jetPath, const QString& targetFolder, WindowsArchiveReport* report, QString* error,
             const std::function<bool(qint64, qint64)>& progress)
{
    *report = {};
    Converter converter(jetPath, QDir(targetFolder).absolutePath(), *report, progress);
    return converter.run(error);
}

} // namespace WindowsArchiveConversion
