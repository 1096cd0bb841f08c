#pragma once
#include "config/Vocabulary.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QSet>
#include <QString>

#include <optional>

class TBazaDM;

// The archive's trash ("Kosz"): what a delete took away, kept until it is restored,
// purged or ages out. One row per deleted document, attachment or file. The stored
// files stay in the files folder; the row's "Pliki" text lists them, so the rule that
// deletes a file only when nothing lists it keeps them. A program that does not know
// the table simply never sees these documents.
namespace TrashTable {

inline const QString kTable = QStringLiteral("SK_KOSZ");

struct Entry
{
    qint64 id = 0;
    TrashKind kind = TrashKind::Document;
    QString table;          // the document table it came from
    int group = 0;
    QString documentId;
    QString name;           // the document's title when it was deleted
    QString number;
    QString fileLabel;      // a file item's label; empty for the others
    QDateTime deleted;      // UTC
    QString operation;      // one delete of the user: its items are undone together
    // A document: "row", every column of its row, and "texts", its files' read text.
    // An attachment or a file: "attachment" (its place), "file" (a file's place) and "texts".
    QJsonObject contents;
    QString files;          // the "Pliki" text of what it keeps
};

// Creates the table when missing; run by the schema check.
bool ensure(TBazaDM& dm);

// Adds entry and fills in its id. Inside the caller's transaction when one is open.
bool add(TBazaDM& dm, Entry& entry);
std::optional<Entry> load(TBazaDM& dm, qint64 id);
// Every entry, newest first, without contents and files. False when it cannot be read.
bool list(TBazaDM& dm, QList<Entry>& out);
// Removes the row; false when there was none (another program took it first) or it failed.
bool remove(TBazaDM& dm, qint64 id);

QList<qint64> deletedBefore(TBazaDM& dm, const QDateTime& cutoff);
QList<qint64> ofOperation(TBazaDM& dm, const QString& operation);
// The newest document item of documentId, or 0.
qint64 documentItem(TBazaDM& dm, const QString& documentId);
// The newest attachment item of documentId whose attachment has this code and number, or 0.
qint64 attachmentItem(TBazaDM& dm, const QString& documentId, const QString& code, const QString& number);

// Whether an entry lists the stored name; true when that cannot be told.
bool lists(TBazaDM& dm, const QString& storedName);
// Adds every stored name the entries list; false when the trash could not be read.
bool listedNames(TBazaDM& dm, QSet<QString>& names);

// The whole row of the document id in table, column by column; nullopt when there is none.
std::optional<QJsonObject> readRow(TBazaDM& dm, const QString& table, const QString& id);
// A column of such a row by name, whatever case the backend reported it in.
QJsonValue field(const QJsonObject& row, const QString& name);
void setField(QJsonObject& row, const QString& name, const QJsonValue& value);
// Inserts a row read by readRow.
bool insertRow(TBazaDM& dm, const QString& table, const QJsonObject& row);

// The read text of the document's files (of those in storedNames, when given), to keep
// with its trash item; and its return to the restored document.
QJsonArray readTexts(TBazaDM& dm, const QString& table, qint64 iddb, const QStringList& storedNames = {});
void restoreTexts(TBazaDM& dm, const QString& table, qint64 iddb, const QJsonArray& texts);

} // namespace TrashTable
