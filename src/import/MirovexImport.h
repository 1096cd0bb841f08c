#pragma once
#include "config/Binders.h"
#include "db/DocumentRecord.h"
#include "import/JetTable.h"

#include <QElapsedTimer>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class DA_Baza;
class GeneralDocumentCopier;

// What the user chose in the import window.
struct MirovexOptions
{
    QString dataFile;
    int binderChoice = -1;      // -1: nothing chosen; 0 none, 1/2 category 1/2, 3 first person, 4 first object
    int folderChoice = -1;
    bool separateAttachments = false;
};

// The choices of the binder and folder lists, by index.
QStringList mirovexChoiceTexts();

struct MirovexSummary
{
    int processed = 0;
    int inserted = 0;
    int copiedFiles = 0;
    int refusedFiles = 0;       // stored names with a folder part, "..", or a drive: never read or written
    int missingFiles = 0;       // named by an inserted row but not in MX_Files
    int failedFiles = 0;        // in MX_Files but the copy failed (disk full, no rights)
    QString error;              // a row failed: the message shown before the summary
    // Tables of the data file that gave another number of rows than they hold: the file
    // is damaged and rows were not imported.
    QList<JetRowShortfall> shortfalls;

    // "Import został zakończony." with the two counts, a line on refused, missing and
    // failed files for each kind there was, and the damaged tables with their counts.
    QString text() const;
};

// The import of the other program's documents into a general group: one row of its
// DOK_ITEMS becomes one document. Runs in steps so that a window can repaint between
// them; rows are saved in batches, each batch one transaction.
class MirovexImport
{
public:
    // rowsPerBatch: rows saved in one transaction (a commit waits for the disk).
    explicit MirovexImport(DA_Baza& store, int rowsPerBatch = 2000);
    ~MirovexImport();

    // Checks the choices and connects: an empty result means ready, otherwise the
    // message to show (in the order the window checks them). The current group of
    // the store is the target.
    QString start(const MirovexOptions& options);

    qint64 rowCount() const { return m_rowCount; }
    // Imports rows until budgetMs has passed (at least one row); false once finished.
    bool step(int budgetMs = 50);
    bool finished() const { return m_finished; }
    const MirovexSummary& summary() const { return m_summary; }

    // Runs start and every step; progress(processed, total) after each step.
    static MirovexSummary run(DA_Baza& store, const MirovexOptions& options, QString* message,
                              const std::function<void(int, qint64)>& progress = {});

    // After a run that inserted documents: sorts and writes the current group's binders
    // when the import changed them (then the tree needs rebuilding, written or not).
    enum class BinderSave { Unchanged, Written, Failed };
    static BinderSave saveBinders(DA_Baza& store);

    // The other program's settings: the data file it last used, or empty.
    static QString lastDataFile(const QString& settingsPath);

    // A stored name the import may read and write: a plain file name.
    static bool isSafeStoredName(const QString& name);

private:
    bool connect(const QString& path);
    void readDictionaries();
    bool importRow(QStringList& filesToCopy);
    bool fillRecord(DA_Item& item);
    QString nameByChoice(int choice, const DA_Item& item) const;
    void commitBatch();
    void finish();

    DA_Baza& m_store;
    const int m_rowsPerBatch;
    MirovexOptions m_options;
    int m_targetGroup = 0;
    std::unique_ptr<JetFile> m_file;
    std::unique_ptr<JetTable> m_rows;
    std::unique_ptr<GeneralDocumentCopier> m_copier;
    qint64 m_rowCount = 0;
    bool m_finished = true;
    bool m_inTransaction = false;
    int m_rowsInBatch = 0;
    int m_insertedInBatch = 0;
    BinderList m_bindersBeforeBatch;   // what a batch that fails to commit gives back
    QStringList m_pendingCopies;       // stored names of the open batch's inserted rows
    QSet<QString> m_failedCopies;      // each file counted once, however many rows name it
    MirovexSummary m_summary;
};
