#include "import/CustomsXmlImport.h"
#include "base/UserDialogs.h"
#include "db/ArchiveDatabase.h"
#include "db/DocumentRecord.h"
#include "db/DocumentStore.h"
#include "import/CustomsXmlReader.h"
#include "lang/LangAdmin.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

const QString kSaveFailed = QStringLiteral("Wystąpił błąd podczas zapisu do bazy danych z pliku: ");

// Files saved per commit in a batch: a commit waits for the disk, a savepoint does not.
constexpr int kFilesPerCommit = 100;

void tell(XmlFileOutcome& outcome, const QString& text)
{
    outcome.messages << text;
    UserDialogs::current().showMessage(text);
}

QString destinationOf(const QString& path)
{
    const QFileInfo source(path);
    const QDir loaded(source.absoluteDir().filePath(QStringLiteral("LOADED_FILES")));
    QDir().mkpath(loaded.path());
    return loaded.filePath(source.fileName());
}

// Reads the file and saves its record inside the caller's transaction; the file is
// not moved yet. Imported means saved but not committed.
// How a stopped batch stands: what was imported before the broken file and what was
// left unread after it (-1: a single file, nothing to say).
struct BatchPlace
{
    int importedBefore = -1;
    int leftUnread = 0;
};

QString batchStopText(const BatchPlace& place)
{
    QString text = GetText(QStringLiteral("KOM"), QStringLiteral("Wczytywanie plików zostało przerwane."));
    if (place.importedBefore < 0)
        return text;
    text += QChar('\n');
    if (place.importedBefore == 0)
        text += GetText(QStringLiteral("KOM"), QStringLiteral("Przed tym plikiem nie zaimportowano żadnego pliku."));
    else
        text += GetText(QStringLiteral("KOM"), QStringLiteral("Pliki zaimportowane przed tym plikiem: %1."))
                    .arg(place.importedBefore);
    if (place.leftUnread > 0)
        text += QChar('\n') + GetText(QStringLiteral("KOM"), QStringLiteral("Pliki pominięte po nim: %1."))
                                  .arg(place.leftUnread);
    return text;
}

XmlFileOutcome readAndSave(DA_Baza& store, const QString& path, const BatchPlace& place = {})
{
    XmlFileOutcome outcome;
    outcome.path = path;
    DA_Item record;
    const CustomsReadResult read = ReadCustomsXml(store, record, path);
    outcome.kind = read.kind;
    outcome.messages = read.messages;
    if (read.status == CustomsReadResult::Broken) {
        outcome.status = XmlFileOutcome::Stopped;
        tell(outcome, read.error + QStringLiteral("\n") + batchStopText(place));
        return outcome;
    }
    if (!read.ok()) {
        outcome.status = XmlFileOutcome::ReadFailed;
        tell(outcome, QStringLiteral("Błąd podczas wczytywania danych z pliku: ") + path);
        return outcome;
    }
    const SaveOutcome saved = store.Save(record, read.matchOwnNumber);
    if (saved == SaveOutcome::NotWritten) {
        outcome.status = XmlFileOutcome::SaveFailed;
        tell(outcome, kSaveFailed + path);
        return outcome;
    }
    outcome.status = XmlFileOutcome::Imported;
    outcome.inserted = saved == SaveOutcome::Inserted;
    outcome.documentId = record.id();
    return outcome;
}

// After the commit: into LOADED_FILES, never over a file already there (then the
// file just stays where it is).
void moveAside(XmlFileOutcome& outcome, const QString& destination)
{
    if (QFile::rename(outcome.path, destination))
        outcome.movedTo = destination;
}

void commitFailed(XmlFileOutcome& outcome)
{
    outcome.status = XmlFileOutcome::SaveFailed;
    outcome.documentId.clear();
    tell(outcome, kSaveFailed + outcome.path);
}

} // namespace

XmlFileOutcome ImportXmlFile(DA_Baza& store, const QString& path)
{
    if (store.currentType() != GroupType::Customs) {
        XmlFileOutcome outcome;
        outcome.path = path;
        outcome.status = XmlFileOutcome::WrongGroup;
        return outcome;
    }
    const QString destination = destinationOf(path);
    TBazaDM& dm = store.dm();
    if (!dm.beginTransaction()) {
        // Another program kept the archive busy: nothing read, nothing saved.
        XmlFileOutcome outcome;
        outcome.path = path;
        commitFailed(outcome);
        return outcome;
    }
    XmlFileOutcome outcome = readAndSave(store, path);
    if (!outcome.imported()) {
        dm.rollback();
        return outcome;
    }
    // The save and its full-text triggers land together or not at all.
    if (!dm.commit()) {
        dm.rollback();
        commitFailed(outcome);
        return outcome;
    }
    moveAside(outcome, destination);
    return outcome;
}

CustomsImportResult importCustomsXmlFiles(DA_Baza& store, const QStringList& files)
{
    CustomsImportResult result;
    if (store.currentType() != GroupType::Customs) {
        result.wrongGroup = true;
        return result;
    }
    TBazaDM& dm = store.dm();
    // Files saved since the last commit: their outcome index and destination. Each file
    // gets a savepoint of its own, so a failed save undoes only that file; the files
    // move only once their rows are committed.
    QList<QPair<qsizetype, QString>> pending;
    bool open = false;
    bool intact = true;
    const auto flush = [&] {
        if (!open)
            return;
        open = false;
        const bool committed = intact && dm.commit();
        if (!committed)
            dm.rollback();
        for (const auto& [index, destination] : std::as_const(pending)) {
            XmlFileOutcome& outcome = result.files[index];
            if (committed) {
                moveAside(outcome, destination);
                ++result.importedCount;
                result.lastImportedId = outcome.documentId;
            } else {
                commitFailed(outcome);
            }
        }
        pending.clear();
    };

    for (const QString& path : files) {
        if (!open) {
            open = intact = dm.beginTransaction();
            if (!open) {
                // Without a transaction each file commits on its own.
                result.files << ImportXmlFile(store, path);
                const XmlFileOutcome& outcome = result.files.last();
                if (outcome.imported()) {
                    ++result.importedCount;
                    result.lastImportedId = outcome.documentId;
                } else if (outcome.status == XmlFileOutcome::Stopped) {
                    result.stopped = true;
                    break;
                }
                continue;
            }
        }
        const QString destination = destinationOf(path);
        intact = intact && dm.Execute(QStringLiteral("savepoint xmlfile"), false);
        const BatchPlace place{int(result.importedCount + pending.size()),
                               int(files.size() - result.files.size() - 1)};
        result.files << readAndSave(store, path, place);
        const XmlFileOutcome& outcome = result.files.last();
        if (outcome.imported()) {
            intact = intact && dm.Execute(QStringLiteral("release xmlfile"), false);
            pending.append({result.files.size() - 1, destination});
        } else {
            intact = intact && dm.Execute(QStringLiteral("rollback to xmlfile"), false) &&
                     dm.Execute(QStringLiteral("release xmlfile"), false);
        }
        if (outcome.status == XmlFileOutcome::Stopped) {
            result.stopped = true;
            break;
        }
        if (!intact || pending.size() >= kFilesPerCommit)
            flush();
    }
    flush();
    return result;
}
