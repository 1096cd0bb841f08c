#pragma once
#include "db/Columns.h"
#include "db/DocumentStore.h"

#include <QList>
#include <QString>

class DA_Item;
struct Settings;

// PDF reports of documents: the details report (one document a page with its main
// fields and attachments) and the list report (one table row a document, with the
// document list's columns). Needs a QGuiApplication; draws with its own PDFManager.
namespace reports {

enum class Kind { Details, List };
// Chosen: the first selected document; AllOfList: the whole list in list order;
// AllSelected: the selected documents in list order.
enum class Scope { Chosen, AllOfList, AllSelected };
enum class Orientation { Upright, Sideways };

// The print settings, read afresh for every report.
struct Options
{
    int margins = 0;          // 0: 1.5 / 1.5 cm, 1: 2.0 / 1.0 cm, 2: 2.5 / 1.0 cm (left / right)
    int topMargin = 0;        // 0: 1.5 cm, 1: 2.0 cm, 2: 2.5 cm
    QString header;           // page header; empty: none
    bool showRange = true;    // list report: the range line above the table
    bool showTotal = true;    // list report: the sum of "Wartość" under the last row

    static Options fromSettings(const Settings& settings);
};

struct Request
{
    Kind kind = Kind::Details;
    Orientation orientation = Orientation::Upright;   // the details report is always upright
    QList<const DA_Item*> documents;                  // in list order
    QList<DA_Column> columns;                         // list report: the list's columns in their order
    DA_Filtr filter;                                  // list report: what the range line names
    Options options;
    QString version = QStringLiteral(SKRYTNIK_VERSION);
};

struct Result
{
    enum Status { Written, NoDocumentChosen, WriteFailed };
    Status status = WriteFailed;
    QString path;     // the output file (also when writing failed: an older copy may be there)
    QString error;    // empty when written; NoDocumentChosen carries the user's message
    int pages = 0;    // pages drawn

    bool ok() const { return status == Written; }
};

// Name of the output file in the temporary folder: "lista dokumentów.pdf" for the
// whole list or the selection, the document's name + ".pdf" for the chosen one.
QString OutputFileName(Scope scope, const DA_Item* chosen);

// The range line of the list report for a list filter.
QString RangeText(const DA_Filtr& filter);

// Draws the report and writes it to target (through a temporary file: a failed write
// leaves an older file untouched). A target that exists and cannot be replaced gets
// the program's "file is open elsewhere" message as the result's error.
Result WriteReport(const Request& request, const QString& target);

// The main window's entry: gathers the documents of scope from the store's current
// list (selectedRows are display rows, in any order), takes the list's columns and
// filter and the program's settings, and writes into the temporary folder. Opening
// the file and the wait cursor are the caller's.
Result GenerateReport(DA_Baza& store, Kind kind, Scope scope, Orientation orientation,
                      const QList<int>& selectedRows);

} // namespace reports
