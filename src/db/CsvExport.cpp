/*
 * Turns the documents and columns of the list into the bytes of a CSV file and writes them to
 * disk. build works down from file to field: it picks the columns once, then makes one line of
 * captions and one line per document, with value giving the text and field the quoting. Nothing is
 * kept between calls, so building and writing can run apart.
 */
#include "db/CsvExport.h"
#include "base/AtomicFile.h"
#include "db/DocumentRecord.h"

QString NormaliseLineBreaks(const QString& text)
{
    // Text that already has CR LF is returned as it is: replacing its LFs would give CR CR LF.
    if (!text.contains(QChar('\n')) || text.contains(QStringLiteral("\r\n")))
        return text;
    QString s = text;
    return s.replace(QChar('\n'), QStringLiteral("\r\n"));
}

namespace CsvExport {

QList<DA_Column> exportedColumns(const QList<DA_Column>& listColumns)
{
    QList<DA_Column> result;
    for (const DA_Column& c : listColumns)
        if (c.width > 1)
            result << c;
    return result;
}

QString field(const QString& value)
{
    bool quote = false;
    for (QChar c : value)
        if (c == QChar(' ') || c == QChar('"') || c == QChar(',') || c.unicode() < 0x20 || c.category() == QChar::Other_Control) {
            quote = true;
            break;
        }
    if (!quote)
        return value;
    // Inner quotes are doubled before the outer ones are added: a"b becomes "a""b".
    QString v = value;
    return QChar('"') + v.replace(QStringLiteral("\""), QStringLiteral("\"\"")) + QChar('"');
}

QString value(const DA_Item& item, int code, int position)
{
    if (code == -1)
        return QString::number(position);
    return NormaliseLineBreaks(Columns::cellText(item, code, true, Columns::KeepNoteLineBreaks));
}

namespace {
QString line(const QStringList& fields)
{
    // A line of one empty field would vanish: write it as "".
    if (fields.size() == 1 && fields.first().isEmpty())
        return QStringLiteral("\"\"");
    QStringList written;
    for (const QString& f : fields)
        written << field(f);
    return written.join(QChar(','));
}
} // namespace

QByteArray build(const QList<const DA_Item*>& documents, const QList<DA_Column>& listColumns)
{
    const QList<DA_Column> columns = exportedColumns(listColumns);
    QString text;
    for (int i = 0; i < documents.size(); ++i) {
        // The header waits for the first document, so an empty list gives a file of the BOM alone.
        if (i == 0) {
            QStringList header;
            for (const DA_Column& c : columns)
                header << Columns::caption(c.code);
            text += line(header) + QStringLiteral("\r\n");
        }
        QStringList fields;
        for (const DA_Column& c : columns)
            fields << value(*documents.at(i), c.code, i + 1);
        text += line(fields) + QStringLiteral("\r\n");
    }
    return QByteArray("\xEF\xBB\xBF") + text.toUtf8();
}

bool write(const QString& path, const QByteArray& bytes, QString* error)
{
    QString reason;
    if (writeFileAtomically(path, bytes, &reason))
        return true;
    if (error)
        *error = QStringLiteral("Nie można zapisać pliku %1:\n%2").arg(path, reason);
    return false;
}

} // namespace CsvExport
