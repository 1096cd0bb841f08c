#pragma once
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>

class SqlDialect;
class TBazaDM;

// The text read from the stored files, in a table of its own beside the document
// tables: one row per stored file a document lists (stored name, the document's table
// and number, text, recognition languages, when read, state, the reason a file could
// not be read, the pages read so far and the file's size and time when read). Its
// trigram index answers search words like the documents' one.
namespace FileTextTable {

inline const QString kTable = QStringLiteral("PLIKI_TEKST");
inline const QString kIndex = QStringLiteral("PLIKI_TEKST_FTS");

enum State { Waiting = 0, Read = 1, Unreadable = 2, NoText = 3 };

// Creates what is missing (through the connection's dialect); run by the schema check.
// The trigram index and the triggers that drop a file's text together with the
// document or the file are SQLite's.
enum class Readiness { None, Table, TableAndIndex };
Readiness ensure(TBazaDM& dm);

// Brings the rows in step with the files the documents list: rows of files no longer
// listed go, new files are added waiting (or with the text already read for the same
// stored file). False when the archive could not be read or written.
bool sync(TBazaDM& dm, QString* error = nullptr);

struct Counts
{
    int waiting = 0;
    int read = 0;
    int unreadable = 0;
    int noText = 0;
    int total() const { return waiting + read + unreadable + noText; }
};
Counts counts(TBazaDM& dm);

// Whether any file of the table's documents has text (read, or read in part): without any, a search need not
// look at file texts (the plain field search is several times faster).
bool hasText(TBazaDM& dm, const QString& table);

// The next stored file waiting to be read (after the given one, so that a file that
// could not be stored is not picked again at once); empty when none waits.
QString nextWaiting(TBazaDM& dm, const QString& after = {});

// A file read part way: its first pages, kept while it still waits.
struct Progress
{
    int pages = 0;          // pages read, from the first
    QString text;           // their text, pages separated by a form feed
    QString language;
    QString version;        // the file's size and time when they were read
};
Progress progressOf(TBazaDM& dm, const QString& storedName);
// Keeps the pages read so far of every row of that file still waiting.
bool saveProgress(TBazaDM& dm, const QString& storedName, const Progress& progress);

// Stores what reading storedName gave, for every row of that file still waiting. The
// text is kept for an unreadable file too: the pages read before it broke a limit.
bool store(TBazaDM& dm, const QString& storedName, int state, const QString& text, const QString& language,
           const QString& reason, const QString& version = {}, int pages = 0);

// The files finished (read, unreadable, without text) with the version they were read
// in; rows of an older program have none.
QList<QPair<QString, QString>> finishedVersions(TBazaDM& dm);
// Sets the files waiting again, from their first page (they have changed).
bool markWaiting(TBazaDM& dm, const QStringList& storedNames);

struct Entry
{
    QString storedName;
    int state = Waiting;
    QString text;
    QString language;
    QString readAt;
    QString reason;
};
// The rows of one document (table "DK_ITEMS" or "ZV_ITEMS", the document's ID).
QList<Entry> forDocument(TBazaDM& dm, const QString& table, const QString& documentId);

// The search condition of one word over the text of a document's files, for the list
// query of table: " IDDB in (...)" with its bound values appended to values.
QString wordCondition(const SqlDialect& dialect, const QString& table, const QString& likePattern,
                      const QString& ftsPhrase, bool useIndex, QVariantList& values);

// Where the first search word occurs in the text, with some text either side.
struct Excerpt
{
    QString storedName;
    QString text;                      // on one line
    QList<QPair<int, int>> marks;      // start and length of every search word in text
    bool isEmpty() const { return text.isEmpty(); }
};
// The first file of the document whose text (also the pages kept of a file read in part)
// holds one of words (case ignored), with
// up to context characters either side of the hit. excerptOf leaves storedName empty.
Excerpt firstHit(TBazaDM& dm, const QString& table, const QString& documentId, const QStringList& words, int context = 60);
Excerpt excerptOf(const QString& text, const QStringList& words, int context = 60);

} // namespace FileTextTable
