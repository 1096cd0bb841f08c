#include "import/CustomsXmlImport.h"
#include "app/UserDialogs.h"
#include "db/ArchiveDatabase.h"
#include "db/DocumentRecord.h"
#include "db/DocumentStore.h"
#include "import/CustomsXmlReader.h"
#include "lang/LangAdmin.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

void tell(XmlFileOutcome& outcome, const QString& text)
{
    outcome.messages << text;
    UserDialogs::current().showMessage(text);
}

// One statement, but the full-text triggers write too: all of it or nothing.
int saveInTransaction(DA_Baza& store, DA_Item& record, bool matchOwnNumber)
{
    TBazaDM& dm = store.dm();
    if (!dm.beginTransaction())
        return 0;
    const int saved = store.Save(record, matchOwnNumber);
    if (saved < 1 || !dm.commit()) {
        dm.rollback();
        return 0;
    }
    return saved;
}

} // namespace

XmlFileOutcome ImportXmlFile(DA_Baza& store, const QString& path)
{
    XmlFileOutcome outcome;
    outcome.path = path;
    if (store.currentType() != kGroupTypeCustoms) {
        outcome.status = XmlFileOutcome::WrongGroup;
        return outcome;
    }

    const QFileInfo source(path);
    const QDir loaded(source.absoluteDir().filePath(QStringLiteral("LOADED_FILES")));
    QDir().mkpath(loaded.path());
    const QString destination = loaded.filePath(source.fileName());

    DA_Item record;
    const CustomsReadResult read = ReadCustomsXml(store, record, path);
    outcome.kind = read.kind;
    outcome.messages = read.messages;
    if (read.status == CustomsReadResult::Broken) {
        outcome.status = XmlFileOutcome::Stopped;
        tell(outcome, read.error + QStringLiteral("\n") + GetText(QStringLiteral("KOM"),
                                                                QStringLiteral("Wczytywanie plików zostało przerwane.")));
        return outcome;
    }
    if (!read.ok()) {
        outcome.status = XmlFileOutcome::ReadFailed;
        tell(outcome, QStringLiteral("Błąd podczas wczytywania danych z pliku: ") + path);
        return outcome;
    }

    const int saved = saveInTransaction(store, record, read.matchOwnNumber);
    if (saved < 1) {
        outcome.status = XmlFileOutcome::SaveFailed;
        tell(outcome, QStringLiteral("Wystąpił błąd podczas zapisu do bazy danych z pliku: ") + path);
        return outcome;
    }
    outcome.status = XmlFileOutcome::Imported;
    outcome.inserted = saved == 1;
    outcome.documentId = record.id();
    // Never over an older file of the same name: then this one just stays where it is.
    if (QFile::rename(path, destination))
        outcome.movedTo = destination;
    return outcome;
}

CustomsImportResult importCustomsXmlFiles(DA_Baza& store, const QStringList& files)
{
    CustomsImportResult result;
    if (store.currentType() != kGroupTypeCustoms) {
        result.wrongGroup = true;
        return result;
    }
    for (const QString& path : files) {
        result.files << ImportXmlFile(store, path);
        const XmlFileOutcome& outcome = result.files.last();
        if (outcome.imported()) {
            ++result.importedCount;
            result.lastImportedId = outcome.documentId;
        } else if (outcome.status == XmlFileOutcome::Stopped) {
            result.stopped = true;
            break;
        }
    }
    return result;
}
