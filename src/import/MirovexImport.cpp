/*
 * Reads documents from another program's Jet database and saves them into the store's current
 * group, then copies their attachment files. start() checks the choices, and connect() fills the
 * store's dictionaries, from which nameByChoice() later takes binder and folder names. step()
 * passes rows one at a time through importRow() and fillRecord(), inside a transaction that
 * commitBatch() closes. File names wait in m_pendingCopies until that commit succeeds, so a row
 * that was not stored brings no file with it. finish() commits the last batch and releases the
 * data file.
 */
#include "import/MirovexImport.h"
#include "base/IniFile.h"
#include "config/ProgramState.h"
#include "db/ArchiveDatabase.h"
#include "db/DocumentStore.h"
#include "import/JetTable.h"
#include "lang/LangAdmin.h"

#include <QCollator>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlField>
#include <QSqlRecord>

#include <algorithm>

namespace {

QString mf(const QString& text) { return GetText(QStringLiteral("MF"), text); }

// Leading and trailing blanks and control characters go, as the other program trims.
QString trimControls(const QString& text)
{
    // Everything up to 0x20 counts as blank, so "\t Nr 5 \r\n" becomes "Nr 5" while inner blanks
    // stay. For a text of blanks alone b reaches e, the second loop does not run and the result is
    // empty.
    qsizetype b = 0, e = text.size();
    while (b < e && text.at(b).unicode() <= 0x20)
        ++b;
    while (e > b && text.at(e - 1).unicode() <= 0x20)
        --e;
    return text.mid(b, e - b);
}

// Pieces of at least two characters (before trimming), trimmed, in order.
QStringList splitLinks(const QString& text)
{
    QStringList list;
    if (text.isEmpty())
        return list;
    // The length is tested before the trim: "12,7, 7" gives "12" and "7", because the bare "7" is
    // one character long and " 7" is two.
    for (const QString& piece : text.split(QChar(',')))
        if (piece.size() >= 2)
            list << piece.trimmed();
    return list;
}

// A whole table as records, ordered like the other program's "order by": empty
// values first, then by the Polish collation ignoring case.
// A table that gives another number of rows than it holds adds itself to shortfalls.
QList<QSqlRecord> tableRecords(JetFile& file, const QString& name, const QStringList& orderBy, bool* ok,
                               QList<JetRowShortfall>* shortfalls)
{
    QList<QSqlRecord> rows;
    JetTable table(file, name);
    *ok = table.isOpen();
    if (!*ok)
        return rows;
    // The template record carries the column names, so the sort below can ask for values by name
    // instead of by position.
    QSqlRecord shape;
    for (const QString& column : table.columns())
        shape.append(QSqlField(column, QMetaType(QMetaType::QString)));
    while (table.next()) {
        QSqlRecord r = shape;
        for (int i = 0; i < table.columns().size(); ++i)
            r.setValue(i, table.value(i));
        rows << r;
    }
    if (table.hasShortfall())
        *shortfalls << table.shortfall();
    QCollator collator{QLocale(QLocale::Polish, QLocale::Poland)};
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    // A later column decides only when the earlier ones tie. Rows equal in all of them keep their
    // order in the file, because the sort is stable.
    std::stable_sort(rows.begin(), rows.end(), [&](const QSqlRecord& a, const QSqlRecord& b) {
        for (const QString& column : orderBy) {
            const QString x = a.value(column).toString(), y = b.value(column).toString();
            const int c = collator.compare(x, y);
            if (c != 0)
                return c < 0;
        }
        return false;
    });
    return rows;
}

// The column's text form as the other program shows it: dates in the short form
// "dd-MM-yyyy", with the time only when there is one.
QString shortDateText(const QDateTime& dt)
{
    if (!dt.isValid())
        return {};
    QString text = dt.date().toString(QStringLiteral("dd-MM-yyyy"));
    // Midnight is taken as "no time": 7 March 2015 00:00 gives "07-03-2015", the same day at 14:05
    // gives "07-03-2015 14:05:00".
    if (dt.time() != QTime(0, 0))
        text += dt.time().toString(QStringLiteral(" HH:mm:ss"));
    return text;
}

// The values index kColumnNames and the col array in fillRecord(), so both lists must keep the
// same order. cL1 to cL5, cV1 to cV5 and the pair cKat1, cKat2 must also stay consecutive, because
// fillRecord() computes with cL1 + i, cV1 + i and i - cKat1.
enum Column {
    cID, cNazwa, cNumer, cData, cMiejsce, cWystawca, cWaznoscTyp, cWaznoscData, cOsoby, cObiekty, cUwagi,
    cL1, cL2, cL3, cL4, cL5, cV1, cV2, cV3, cV4, cV5, cTagi, cDokumenty, cKat1, cKat2, cCount
};
const char* const kColumnNames[cCount] = {
    "ID", "Nazwa", "DOK_NUMER", "DOK_DATA", "DOK_MIEJSCE", "DOK_WYSTAWCA", "WAZNOSC_TYP", "WAZNOSC_DATA",
    "DOTYCZY_OSOBY", "DOTYCZY_OBIEKTY", "WL_UWAGI", "WLPOLE1_L", "WLPOLE2_L", "WLPOLE3_L", "WLPOLE4_L",
    "WLPOLE5_L", "WLPOLE1_V", "WLPOLE2_V", "WLPOLE3_V", "WLPOLE4_V", "WLPOLE5_V", "TAGI", "DOKUMENTY",
    "Kat1", "Kat2"};

} // namespace

// The position of a text is the choice number that start() accepts (0 to 4) and nameByChoice()
// switches on; reorder or extend all three together.
QStringList mirovexChoiceTexts()
{
    return {QStringLiteral("nie twórz"), QStringLiteral("na podstawie atrybutu Kategoria #1"),
            QStringLiteral("na podstawie atrybutu Kategoria #2"),
            QStringLiteral("na podstawie pierwszego wpisu z listy Osoby"),
            QStringLiteral("na podstawie pierwszego wpisu z listy Obiekty")};
}

// The two document counts are given every time, the other paragraphs only when there is something
// to tell. The error field is not part of the text, so a caller has to show it separately.
QString MirovexSummary::text() const
{
    QString t = QStringLiteral("Import został zakończony.\n\nWszystkich dokumentów: %1\n\nWstawiono do bazy dokumentów: %2")
                    .arg(processed)
                    .arg(inserted);
    if (refusedFiles > 0)
        t += QStringLiteral("\n\nPominięte pliki o niedozwolonej nazwie: %1").arg(refusedFiles);
    // The rows are stored either way; the user should know which attachments have no file.
    if (missingFiles > 0)
        t += QStringLiteral("\n\nBrakujące pliki w folderze MX_Files: %1").arg(missingFiles);
    if (failedFiles > 0)
        t += QStringLiteral("\n\nPliki, których nie udało się skopiować: %1").arg(failedFiles);
    if (!shortfalls.isEmpty()) {
        t += QStringLiteral("\n\nPlik z bazą danych jest uszkodzony: liczba odczytanych wierszy nie zgadza się "
                            "z definicją tabeli.");
        for (const JetRowShortfall& s : shortfalls)
            t += QStringLiteral("\n") + s.text();
    }
    return t;
}

// A batch size of zero or less becomes 1, which makes each row its own transaction.
MirovexImport::MirovexImport(DA_Baza& store, int rowsPerBatch)
    : m_store(store), m_rowsPerBatch(qMax(1, rowsPerBatch))
{
}

// An import dropped halfway still commits its open batch and copies the files of those rows, so
// the store must outlive this object. If start() never succeeded, m_finished is still true and
// nothing happens.
MirovexImport::~MirovexImport()
{
    if (!m_finished)
        finish();
}

// The leading dot test refuses ".." and also hidden names such as ".lista". Dots further in are
// accepted, as in "umowa..1.pdf", because without a separator they cannot climb. The archive
// conversion uses the same test for its stored names.
bool MirovexImport::isSafeStoredName(const QString& name)
{
    // Names come from the other program's file: a Windows folder part, a drive or a
    // climb would reach outside the files folders.
    return !name.isEmpty() && !name.startsWith(QChar('.')) && !name.contains(QChar('/'))
        && !name.contains(QChar('\\')) && !name.contains(QChar(':')) && !name.contains(QChar(0));
}

QString MirovexImport::lastDataFile(const QString& settingsPath)
{
    IniFile ini(settingsPath);
    if (!ini.load())
        return {};
    return ini.readString(QStringLiteral("Baza"), QStringLiteral("Plik"));
}

// The summary is emptied before connect(), which may already add damaged dictionary tables to it.
// On a new object a refusal leaves m_finished true, so a following step() returns false at once.
QString MirovexImport::start(const MirovexOptions& options)
{
    m_options = options;
    m_summary = {};
    if (options.dataFile.isEmpty())
        return mf(QStringLiteral("Wskaż plik z bazą danych!"));
    if (!QFileInfo(options.dataFile).isFile())
        return mf(QStringLiteral("Brak na dysku wskazanego pliku z bazą danych: ") + options.dataFile);
    // The target is fixed here; switching the store's current group during the import does not
    // redirect later rows.
    m_targetGroup = m_store.currentGroup();
    if (options.binderChoice < 0 || options.binderChoice > 4)
        return mf(QStringLiteral("Wybierz w jaki sposób mają być tworzone segregatory!"));
    if (options.folderChoice < 0 || options.folderChoice > 4)
        return mf(QStringLiteral("Wybierz w jaki sposób mają być tworzone teczki!"));
    // Two zeros are allowed, since creating neither binders nor folders is a valid choice. Any
    // other equal pair is refused, for example 1 and 1.
    if (options.binderChoice == options.folderChoice && options.binderChoice != 0)
        return mf(QStringLiteral("Segregatory i teczki nie mogą być tworzone na podstawie tego samego atrybutu!"));
    if (!connect(options.dataFile))
        return mf(QStringLiteral("Nie można połączyć się z bazą danych:") + QStringLiteral("\n\n") + options.dataFile);
    m_finished = false;
    return {};
}

// Loads the three dictionaries completely before DOK_ITEMS is opened, because names are looked up
// while its rows are read. The old row reader is dropped before m_file is replaced, since it was
// built on that file.
bool MirovexImport::connect(const QString& path)
{
    m_rows.reset();
    m_file = std::make_unique<JetFile>(path);
    if (!m_file->isOpen())
        return false;
    bool ok = true;
    ImportedDictionaries& d = m_store.dictionaries;
    d.clear();
    // A dictionary table with a wrong row count does not stop the import; it is noted in the
    // summary and the rows that could be read are used.
    QList<JetRowShortfall>* shortfalls = &m_summary.shortfalls;
    // When the table cannot be opened the list comes back empty, so the loop does nothing and the
    // check after it ends the connection.
    for (const QSqlRecord& r :
         tableRecords(*m_file, QStringLiteral("DOK_KATEGORIE"), {QStringLiteral("NAZWA")}, &ok, shortfalls))
        d.addCategory(r);
    if (!ok)
        return false;
    for (const QSqlRecord& r : tableRecords(*m_file, QStringLiteral("DOK_OBIEKTY"),
                                            {QStringLiteral("NAZWA"), QStringLiteral("TYP")}, &ok, shortfalls))
        d.addObject(r);
    if (!ok)
        return false;
    for (const QSqlRecord& r :
         tableRecords(*m_file, QStringLiteral("DOK_OSOBY"), {QStringLiteral("OPIS")}, &ok, shortfalls))
        d.addPerson(r);
    if (!ok)
        return false;
    m_rows = std::make_unique<JetTable>(*m_file, QStringLiteral("DOK_ITEMS"));
    if (!m_rows->isOpen()) {
        m_rows.reset();
        return false;
    }
    m_rowCount = m_rows->rowCount();
    m_copier = std::make_unique<GeneralDocumentCopier>(m_store.dm());
    return true;
}

// Works on the row that m_rows currently stands on. Choices 3 and 4 read the item's link lists, so
// fillRecord() must have run first. The trim turns a blank name into an empty one, and choice 0
// gives an empty name too.
QString MirovexImport::nameByChoice(int choice, const DA_Item& item) const
{
    const ImportedDictionaries& d = m_store.dictionaries;
    const QString blank = QStringLiteral(" ");
    switch (choice) {
    case 1:
        return d.nameOfCategory(m_rows->text(m_rows->columnIndex(QStringLiteral("Kat1"))), blank).trimmed();
    case 2:
        return d.nameOfCategory(m_rows->text(m_rows->columnIndex(QStringLiteral("Kat2"))), blank).trimmed();
    case 3:
        return item.linkedPersons.isEmpty() ? QString() : d.nameOfPerson(item.linkedPersons.first(), blank).trimmed();
    case 4:
        return item.linkedObjects.isEmpty() ? QString() : d.nameOfObject(item.linkedObjects.first(), blank).trimmed();
    default:
        return {};
    }
}

// Returns false when a needed column is absent from the table, and importRow() passes that on, so
// the import stops at its first row instead of storing documents with gaps.
bool MirovexImport::fillRecord(DA_Item& item)
{
    JetTable& t = *m_rows;
    int col[cCount];
    // The expression i - cKat1 + 1 turns the column into its choice number: cKat1 gives 1 and
    // cKat2 gives 2. A file without Kat2 is therefore accepted as long as neither choice is 2.
    for (int i = 0; i < cCount; ++i) {
        col[i] = t.columnIndex(QLatin1String(kColumnNames[i]));
        // Kat1 and Kat2 are read only for the choices that need them.
        const bool needed = (i != cKat1 && i != cKat2)
            || m_options.binderChoice == i - cKat1 + 1 || m_options.folderChoice == i - cKat1 + 1;
        if (col[i] < 0 && needed)
            return false;
    }
    item.setId(t.text(col[cID]));
    item.name = t.text(col[cNazwa]);
    item.number = t.text(col[cNumer]);
    // The issue date may arrive as a real date or as another type. A date goes through
    // shortDateText() and keeps its time if it has one; anything else is taken over as its text.
    const QVariant issued = t.value(col[cData]);
    item.issueDate = issued.typeId() == QMetaType::QDateTime ? shortDateText(issued.toDateTime()) : issued.toString();
    item.placeOfIssue = t.text(col[cMiejsce]);
    item.issuer = t.text(col[cWystawca]);
    // The expiry date is taken only for type 2. Cutting to ten characters drops a time part:
    // "07-03-2015 14:05:00" becomes "07-03-2015".
    if (t.integer(col[cWaznoscTyp]) == 2)
        item.expiryDate = shortDateText(t.dateTime(col[cWaznoscData])).left(10);
    item.linkedPersons = splitLinks(t.text(col[cOsoby]));
    item.linkedObjects = splitLinks(t.text(col[cObiekty]));
    item.linkedPersonsChanged = item.linkedObjectsChanged = false;

    QString notes = t.text(col[cUwagi]);
    QStringList lines;
    // Label "Kolor" with value "czerwony" gives "Kolor: czerwony"; if one of them is empty the
    // other stands alone. With both empty the line is empty and is skipped when the notes are
    // joined.
    for (int i = 0; i < 5; ++i) {
        const QString label = t.text(col[cL1 + i]), value = t.text(col[cV1 + i]);
        lines << trimControls(value.isEmpty() ? label : label.isEmpty() ? value : label + QStringLiteral(": ") + value);
    }
    const QString tags = t.text(col[cTagi]);
    lines << (tags.isEmpty() ? QString() : trimControls(QStringLiteral("Słowa kluczowe: ") + tags));
    // The first filled line replaces empty notes instead of being appended, so the text does not
    // begin with a line break.
    for (const QString& line : std::as_const(lines)) {
        if (line.isEmpty())
            continue;
        notes = notes.isEmpty() ? line : notes + QStringLiteral("\r\n") + line;
    }
    item.notes = notes;

    const QString files = t.text(col[cDokumenty]);
    if (m_options.separateAttachments)
        item.attachments().AttachmentsFromImportText(files);
    else
        item.attachments().AttachmentsFromImportTextGrouped(files);
    return true;
}

// False stops the whole import. A document that exists already returns true, so it counts as
// processed but adds nothing to inserted or to filesToCopy.
bool MirovexImport::importRow(QStringList& filesToCopy)
{
    DA_Item item;
    if (!fillRecord(item))
        return false;
    item.binder = nameByChoice(m_options.binderChoice, item);
    item.folder = nameByChoice(m_options.folderChoice, item);
    // Before the save and whatever its result, as the binder dictionary always was.
    m_store.state().binders.addBinderAndFolder(item.binder, item.folder);
    // NotWritten means the archive refused the lookup or the insert: stop rather than count it done.
    const SaveOutcome saved = m_copier->copy(item, m_targetGroup);
    if (saved == SaveOutcome::NotWritten)
        return false;
    if (saved != SaveOutcome::Inserted)
        return true;   // the document exists already: nothing written, nothing copied
    // The first counter is the total for the user; the second is the share that commitBatch()
    // subtracts again if this batch cannot be committed.
    ++m_summary.inserted;
    ++m_insertedInBatch;
    // The names are only collected here, because the row can still be lost with its transaction.
    for (const P_DocFile& a : std::as_const(item.attachments()))
        for (const P_FileItem& f : a.Files)
            filesToCopy << f.StoredName;
    return true;
}

// The clock is read after each row, so even a budget of 0 imports one row. A commit with its file
// copies happens inside the step and can take it past the budget.
bool MirovexImport::step(int budgetMs)
{
    if (m_finished)
        return false;
    TBazaDM& dm = m_store.dm();
    QElapsedTimer clock;
    clock.start();
    do {
        // The binders are remembered together with the start of the batch, so a failed commit can
        // restore them. If no transaction can be begun, the row is handled as a batch of one and
        // the next row tries again.
        if (!m_inTransaction) {
            m_inTransaction = dm.beginTransaction();
            m_rowsInBatch = 0;
            m_insertedInBatch = 0;
            m_bindersBeforeBatch = m_store.state().binders;
        }
        // The shortfall has to be read before finish(), which releases m_rows.
        if (!m_rows->next()) {
            if (m_rows->hasShortfall())
                m_summary.shortfalls << m_rows->shortfall();
            finish();
            return false;
        }
        // A row is one insert statement, which lands whole or not at all; no savepoint is
        // needed (and one per row would make the search index flush at every row).
        QStringList files;
        // The rows saved earlier in this batch are kept: finish() commits them and copies their
        // files. The names of the failed row are not added.
        if (!importRow(files)) {
            m_summary.error = mf(QStringLiteral("Wystąpił błąd podczas importu danych!"));
            finish();
            return false;
        }
        m_pendingCopies << files;
        ++m_summary.processed;
        if (++m_rowsInBatch >= m_rowsPerBatch || !m_inTransaction) {
            commitBatch();
            // A failed commit has already released m_rows, so going round the loop again would use
            // a null pointer.
            if (m_finished)
                return false;
        }
    } while (clock.elapsed() < budgetMs);
    return true;
}

// Called for a full batch and once more by finish(). Without an open transaction it goes straight
// to the waiting files.
void MirovexImport::commitBatch()
{
    TBazaDM& dm = m_store.dm();
    if (m_inTransaction) {
        m_inTransaction = false;
        if (!dm.commit()) {
            // Nothing of this batch was stored: its rows count as not inserted, and the
            // binders and folders they named go again.
            dm.rollback();
            m_summary.inserted -= m_insertedInBatch;
            m_insertedInBatch = 0;
            m_store.state().binders = m_bindersBeforeBatch;
            m_pendingCopies.clear();
            m_summary.error = mf(QStringLiteral("Wystąpił błąd podczas importu danych!"));
            m_rows.reset();
            m_finished = true;
            return;
        }
    }
    m_insertedInBatch = 0;
    // Files follow only rows that are stored, never overwriting and never leaving the two folders.
    const QDir source(QFileInfo(m_options.dataFile).absoluteDir().filePath(QStringLiteral("MX_Files")));
    const QString targetFolder = m_store.state().attachmentFolder;
    if (!m_pendingCopies.isEmpty() && !targetFolder.isEmpty())
        QDir().mkpath(targetFolder);
    // An existing target is checked before the source, so a file already in the archive is neither
    // overwritten nor counted as missing. Refused and missing files are counted per mention, a
    // failed copy once per name.
    for (const QString& name : std::as_const(m_pendingCopies)) {
        if (!isSafeStoredName(name)) {
            ++m_summary.refusedFiles;
            continue;
        }
        const QString from = source.filePath(name);
        const QString to = QDir(targetFolder).filePath(name);
        if (targetFolder.isEmpty() || QFileInfo::exists(to))
            continue;
        if (!QFileInfo(from).isFile())
            ++m_summary.missingFiles;
        else if (QFile::copy(from, to))
            ++m_summary.copiedFiles;
        else if (!m_failedCopies.contains(name)) {
            m_failedCopies.insert(name);
            ++m_summary.failedFiles;
        }
    }
    m_pendingCopies.clear();
}

// The flag is set first, so a second call, such as the one from the destructor, does nothing. The
// row reader goes before the file it reads from.
void MirovexImport::finish()
{
    if (m_finished)
        return;
    m_finished = true;
    commitBatch();
    m_rows.reset();
    m_file.reset();
    m_copier.reset();
}

// A non-empty message means that nothing was imported and the returned summary is blank. An error
// during the rows leaves the message empty and is found in the summary's error field.
MirovexSummary MirovexImport::run(DA_Baza& store, const MirovexOptions& options, QString* message,
                                  const std::function<void(int, qint64)>& progress)
{
    MirovexImport import(store);
    *message = import.start(options);
    if (!message->isEmpty())
        return {};
    while (import.step(100))
        if (progress)
            progress(import.summary().processed, import.rowCount());
    // The last step returns false and skips the loop body, so the final counts are reported here.
    if (progress)
        progress(import.summary().processed, import.rowCount());
    return import.summary();
}

// Writes under the group that is current now, not the one remembered by the import, so call it
// before the user changes groups.
MirovexImport::BinderSave MirovexImport::saveBinders(DA_Baza& store)
{
    ProgramState& state = store.state();
    if (!state.binders.changed())
        return BinderSave::Unchanged;
    state.binders.sortByName();
    const bool written = state.binders.write(state.binderFile, store.currentGroup()) == 1;
    // After a failed write the lists stay marked as changed, so a later call tries again.
    state.binders.setChanged(!written);
    return written ? BinderSave::Written : BinderSave::Failed;
}
