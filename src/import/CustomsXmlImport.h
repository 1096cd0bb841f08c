#pragma once
#include <QList>
#include <QString>
#include <QStringList>

class DA_Baza;

// What became of one customs message file.
struct XmlFileOutcome
{
    enum Status {
        Imported,     // saved; moved into LOADED_FILES unless a file of that name is there
        ReadFailed,   // not a known message (or IE045 for an unknown MRN); the file stays
        SaveFailed,   // the database refused the record; the file stays
        Stopped,      // broken file: the batch ends here; the file stays
        WrongGroup    // the current group is not a customs group; nothing done
    };
    QString path;
    Status status = ReadFailed;
    QString kind;              // root element of the message, when recognised
    QString documentId;        // Imported: identifier of the saved document
    bool inserted = false;     // Imported: a new document (else an update of a stored one)
    QString movedTo;           // Imported and moved: where the file is now; empty when it stayed
    QStringList messages;      // what the user was shown for this file, in order

    bool imported() const { return status == Imported; }
};

// One message file becomes a customs document of the current group, or updates the
// stored document with its own number; then it is moved into "LOADED_FILES" beside
// it. Messages go through UserDialogs and are also returned.
XmlFileOutcome ImportXmlFile(DA_Baza& store, const QString& path);

struct CustomsImportResult
{
    QList<XmlFileOutcome> files;   // in the given order; none for the files after a stop
    QString lastImportedId;        // select this after reloading the list; empty: nothing imported
    int importedCount = 0;
    bool stopped = false;          // a broken file ended the batch
    bool wrongGroup = false;       // the current group is not a customs group: nothing done

    // True when every given file was imported.
    bool allImported(qsizetype given) const { return !wrongGroup && !stopped && importedCount == given; }
};

// Imports files in the given order into the current customs group. A file that is not
// a known message is skipped; a broken one stops the batch (files before it stay
// imported and moved). When lastImportedId is set the caller reloads the list and the
// category tree and selects that document.
CustomsImportResult importCustomsXmlFiles(DA_Baza& store, const QStringList& files);
