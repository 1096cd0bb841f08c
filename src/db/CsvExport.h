#pragma once
#include "db/Columns.h"

#include <QByteArray>
#include <QList>
#include <QString>

class DA_Item;

// The CSV file of the document list: UTF-8 with BOM, CR LF after every line, ","
// between fields, a header of captions when at least one document is written.
namespace CsvExport {

// The columns exported: those wider than 1 pixel, in list order.
QList<DA_Column> exportedColumns(const QList<DA_Column>& listColumns);

// One field as written: quoted when it holds a blank, a control character, a quote
// or a comma (quotes doubled inside).
QString field(const QString& value);

// The value of a document for a column in export form: LP numbers from 1, the
// description keeps its line breaks, no attachments is "0", lone LFs become CR LF.
QString value(const DA_Item& item, int code, int position);

// The whole file for documents in export order.
QByteArray build(const QList<const DA_Item*>& documents, const QList<DA_Column>& listColumns);

// Writes the file through a temporary file; false with a message naming the file when
// it cannot be written (the previous file then stays as it was).
bool write(const QString& path, const QByteArray& bytes, QString* error);

// File name in the temporary folder.
inline QString fileName() { return QStringLiteral("lista dokumentów.csv"); }

} // namespace CsvExport

// Every LF that is not part of a CR LF pair becomes CR LF, when the text holds no CR LF.
QString NormaliseLineBreaks(const QString& text);
