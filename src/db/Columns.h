#pragma once
#include "config/Vocabulary.h"

#include <QList>
#include <QString>

class DA_Item;
class IniFile;

// One column of the document list.
struct DA_Column
{
    int code = 0;
    int width = 100;
    QString caption;
    int align = 1;   // 1 left, 2 centred, 3 right
};

// The column catalogue: captions, default widths, cell texts and sort keys by code.
namespace Columns {

enum CellFlag {
    ZeroAttachmentsAsDash = 1,  // an attachment count of 0 shows "-" (the list); else "0"
    KeepNoteLineBreaks = 2,     // the description keeps its line breaks (export, reports)
};

// Caption of a code; empty for codes that are not columns.
QString caption(int code);
int defaultWidth(int code);
// Whether the code belongs to the catalogue of groupType (LP and attachments: both).
bool belongsTo(int code, GroupType groupType);
// The codes of groupType's catalogue in code order (without LP).
QList<int> catalogue(GroupType groupType);
// The default column set of a group type, in its order with its alignments.
QList<DA_Column> defaultSet(GroupType groupType);

// The cell text (display) or sort key (!display) of a document for a code.
QString cellText(const DA_Item& item, int code, bool display, int flags = ZeroAttachmentsAsDash);

// Sort key of a free-text value (dates: DateSortKey of config/DateReading.h).
QString valueKey(const QString& text);

// Appends the default columns the list lacks, at its end.
void completeWithDefaults(QList<DA_Column>& columns, GroupType groupType);

// One layout section of a column file: "Count", then "Item_<n>_kod", "_width", "_align"
// and "_name" per column in shown order. Reading keeps the entries whose code has a
// caption in captionOf (the caption comes from there, not from the file), reads a
// negative width as 0 (hidden) and an alignment outside 1..3 as 1; writing does the same.
QList<DA_Column> readSection(const IniFile& ini, const QString& section, QString (*captionOf)(int));
void writeSection(IniFile& ini, const QString& section, const QList<DA_Column>& columns);

// "column.ini": one section per stored group type number, kept as stored ("type_simple"
// for 1, "type_<n>" otherwise, so a group stored as 100 has its own section).
QString layoutSection(int storedType);
QList<DA_Column> readLayout(const IniFile& ini, int storedType);
void writeLayout(IniFile& ini, int storedType, const QList<DA_Column>& columns);

// Attachment list columns (codes 2001-2006); the list shows 2001-2004 in that order.
int attachmentDefaultWidth(int code);
QString attachmentCaption(int code);
QList<DA_Column> attachmentDefaultSet();
// "column_files.ini": one section per group type, "type_<n>" (also for 1). The shown
// columns and their order are fixed; the file gives their widths and alignments, and a
// column it does not list has its default width.
QString attachmentLayoutSection(int storedType);
QList<DA_Column> readAttachmentLayout(const IniFile& ini, int storedType);
void writeAttachmentLayout(IniFile& ini, int storedType, const QList<DA_Column>& columns);

} // namespace Columns
