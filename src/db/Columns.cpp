/*
 * Defines the columns of the document and attachment lists: their codes, captions, widths, cell
 * texts and stored layouts. A fixed catalogue supplies the document columns, and cellText() turns
 * a column code and a document into text to show or a key to sort by. Layouts go through
 * readSection() and writeSection(), which both lists share. After reading, a document layout is
 * completed with missing default columns, while an attachment layout only adjusts a fixed set.
 */
#include "db/Columns.h"
#include "base/IniFile.h"
#include "config/DateReading.h"
#include "db/DocumentRecord.h"

#include <QVarLengthArray>

#include <algorithm>

namespace Columns {

namespace {

struct CatalogueEntry
{
    int code;
    int groupType;   // 0 both, else the GroupType number
    int width;
    const char16_t* caption;
};

// Codes must be unique, since entry() stops at the first match. They are also what layouts store,
// so changing one makes saved layouts lose that column. The order here is the order catalogue()
// returns.
constexpr CatalogueEntry kCatalogue[] = {
    {-1, 0, 40, u"LP"},
    {1, 2, 140, u"Numer własny"},
    {2, 2, 170, u"Numer dokumentu"},
    {3, 2, 80, u"Procedura"},
    {4, 2, 100, u"Czynność"},
    {5, 2, 130, u"Data zgłoszenia"},
    {6, 2, 130, u"Termin dostarczenia"},
    {7, 2, 130, u"Data zakończenia"},
    {8, 2, 150, u"Nadawca"},
    {9, 2, 200, u"Odbiorca"},
    {10, 2, 100, u"Odprawa"},
    {11, 2, 100, u"Towary"},
    {100, 0, 120, u"Załączniki"},
    {110, 2, 100, u"Numer faktury"},
    {1000, 1, 100, u"Numer / ID"},
    {1001, 1, 200, u"Nazwa"},
    {1002, 1, 130, u"Segregator"},
    {1003, 1, 130, u"Teczka"},
    {1004, 1, 140, u"Data wystawienia"},
    {1005, 1, 140, u"Data ważności"},
    {1006, 1, 100, u"Wystawca"},
    {1007, 1, 120, u"Miejsce wystawienia"},
    {1008, 1, 100, u"Wartość"},
    {1020, 1, 120, u"Opis"},
};

// Null for an unknown code; callers turn that into an empty caption, width 100 or "belongs to no
// group".
const CatalogueEntry* entry(int code)
{
    for (const CatalogueEntry& e : kCatalogue)
        if (e.code == code)
            return &e;
    return nullptr;
}

QString oneLine(const QString& notes)
{
    QString s = notes;
    // The pair is replaced first so that it becomes one space: "a\r\nb" gives "a b". In the other
    // order the "\r" would stay in the text.
    s.replace(QStringLiteral("\r\n"), QStringLiteral(" ")).replace(QChar('\n'), QChar(' '));
    return s.trimmed();
}

} // namespace

QString caption(int code)
{
    const CatalogueEntry* e = entry(code);
    return e ? QString::fromUtf16(e->caption) : QString();
}

int defaultWidth(int code)
{
    const CatalogueEntry* e = entry(code);
    return e ? e->width : 100;
}

bool belongsTo(int code, GroupType groupType)
{
    const CatalogueEntry* e = entry(code);
    if (!e)
        return false;
    return e->groupType == 0 || e->groupType == int(groupType);
}

QList<int> catalogue(GroupType groupType)
{
    QList<int> codes;
    for (const CatalogueEntry& e : kCatalogue)
        if (e.code > 0 && belongsTo(e.code, groupType))
            codes << e.code;
    return codes;
}

QList<DA_Column> defaultSet(GroupType groupType)
{
    // Each pair is a column code and its alignment, in the order the columns appear by default.
    static const QList<std::pair<int, int>> customs = {{-1, 3}, {1, 3}, {2, 3}, {10, 2}, {3, 2}, {4, 2}, {5, 3},
                                                       {6, 3},  {7, 3}, {110, 3}, {100, 3}, {8, 1}, {9, 1}};
    static const QList<std::pair<int, int>> general = {{-1, 3},  {1000, 3}, {1001, 1}, {1006, 1}, {1007, 1}, {1008, 3},
                                                       {1004, 3}, {1005, 3}, {1002, 1}, {1003, 1}, {100, 3}, {1020, 1}};
    QList<DA_Column> set;
    for (const auto& [code, align] : groupType == GroupType::Customs ? customs : general)
        set.append(DA_Column{code, defaultWidth(code), caption(code), align});
    return set;
}

// Turns an amount into text that can be compared character by character: a sign digit, the whole
// part padded to 10 digits, then two fraction digits. "1 234,5" becomes "9", "0000001234" and
// "50", so the key is "9000000123450". Padding lines up whole parts of up to 10 digits; a longer
// one gives a longer key.
QString valueKey(const QString& text)
{
    if (text.isEmpty())
        return {};
    // Written straight into the key: this runs for every document of a sort.
    bool negative = false;
    QVarLengthArray<QChar, 32> s;
    // Spaces are dropped because they may group thousands. A minus is noted wherever it stands and
    // is left out of the digits.
    for (const QChar c : text) {
        if (c == QLatin1Char('-'))
            negative = true;
        else if (c != QLatin1Char(' '))
            s.append(c);
    }
    const QChar* begin = s.constData();
    const QChar* end = begin + s.size();
    // A comma is taken as the decimal sign first; a point is tried only when there is no comma, so
    // "12.50" splits as "12" and "50".
    const QChar* split = std::find(begin, end, QLatin1Char(','));
    if (split == end)
        split = std::find(begin, end, QLatin1Char('.'));
    const qsizetype wholeDigits = split - begin;
    const qsizetype fractionDigits = split == end ? 0 : end - split - 1;
    const qsizetype pad = wholeDigits < 10 ? 10 - wholeDigits : 0;
    // The string starts uninitialized, so the code below must write exactly this many characters:
    // sign, padding, whole part and two fraction digits. Each branch for the fraction therefore
    // writes two.
    QString key(1 + pad + wholeDigits + 2, Qt::Uninitialized);
    QChar* out = key.data();
    *out++ = QLatin1Char(negative ? '5' : '9');
    out = std::fill_n(out, pad, QLatin1Char('0'));
    out = std::copy(begin, split, out);
    if (fractionDigits == 1 || fractionDigits == 2) {
        *out++ = split[1];
        *out++ = fractionDigits == 2 ? split[2] : QLatin1Char('0');
    } else {
        *out++ = QLatin1Char('0');
        *out++ = QLatin1Char('0');
    }
    return key;
}

// With display set the result is for the user; without it, it is a sort key, which differs only
// for attachments, the dates 1004 and 1005, the value and notes. The flags matter only for
// display.
QString cellText(const DA_Item& item, int code, bool display, int flags)
{
    switch (code) {
    case 1: return item.ownNumber;
    case 2: return item.documentNumber;
    case 3: return item.procedure;
    case 4: return item.operation;
    case 5: return item.declarationDate;
    case 6: return item.deliveryTerm;
    case 7: return item.completionDate;
    case 8: return item.sender;
    case 9: return item.receiver;
    case 10: return item.clearance;
    case 11: return item.goods;
    case 110: return item.invoiceNumber;
    case 100:
    {
        const P_DocFiles::Counts counts = item.attachmentCounts();
        if (!display)
            return QStringLiteral("%1").arg(counts.withFiles, 4, 10, QChar('0'));
        if (counts.attachments == 0)
            return (flags & ZeroAttachmentsAsDash) ? QStringLiteral("-") : QStringLiteral("0");
        return QString::number(counts.attachments);
    }
    case 1000: return item.number;
    case 1001: return item.name;
    case 1002: return item.binder;
    case 1003: return item.folder;
    case 1004: return display ? item.issueDate : DateSortKey(item.issueDate);
    case 1005: return display ? item.expiryDate : DateSortKey(item.expiryDate);
    case 1006: return item.issuer;
    case 1007: return item.placeOfIssue;
    case 1008: return display ? item.value : valueKey(item.value);
    // Line breaks survive only when shown with KeepNoteLineBreaks; a sort key is always one line.
    case 1020: return (display && (flags & KeepNoteLineBreaks)) ? item.notes : oneLine(item.notes);
    // Codes without a case, such as -1 for "LP", give an empty cell.
    default: return {};
    }
}

// Columns already present keep their place, width and alignment; missing ones are added at the end
// in default order. A default column left out of a stored layout therefore comes back on the next
// read.
void completeWithDefaults(QList<DA_Column>& columns, GroupType groupType)
{
    for (const DA_Column& d : defaultSet(groupType)) {
        const bool present = std::any_of(columns.cbegin(), columns.cend(), [&](const DA_Column& c) { return c.code == d.code; });
        if (!present)
            columns.append(d);
    }
}

QString layoutSection(int storedType)
{
    return storedType == int(GroupType::General) ? QStringLiteral("type_simple") : QStringLiteral("type_%1").arg(storedType);
}

namespace {

// Alignments run from 1 to 3; anything else, such as 0 or 7, becomes 1. Used for both reading and
// writing, so a bad value is neither taken over nor stored.
int knownAlign(int align)
{
    return align >= 1 && align <= 3 ? align : 1;
}

} // namespace

QList<DA_Column> readSection(const IniFile& ini, const QString& section, QString (*captionOf)(int))
{
    QList<DA_Column> columns;
    // The limits keep a damaged Count from causing a negative or endless run of reads.
    const int count = qBound(0, ini.readInt(section, QStringLiteral("Count"), 0), 1000);
    for (int i = 1; i <= count; ++i) {
        const QString prefix = QStringLiteral("Item_%1_").arg(i);
        // The default -10 has no caption in either column set, so an item without a code is
        // skipped just like one with an unknown code.
        const int code = ini.readInt(section, prefix + QStringLiteral("kod"), -10);
        const QString name = captionOf(code);
        if (name.isEmpty())
            continue;
        const int align = knownAlign(ini.readInt(section, prefix + QStringLiteral("align"), 1));
        // The caption comes from captionOf and not from the stored name, so an edited or outdated
        // name in the file has no effect. A negative width becomes 0.
        columns.append(DA_Column{code, qMax(0, ini.readInt(section, prefix + QStringLiteral("width"), 100)), name, align});
    }
    return columns;
}

QList<DA_Column> readLayout(const IniFile& ini, int storedType)
{
    QList<DA_Column> columns = readSection(ini, layoutSection(storedType), caption);
    completeWithDefaults(columns, groupTypeOf(storedType));
    return columns;
}

void writeLayout(IniFile& ini, int storedType, const QList<DA_Column>& columns)
{
    writeSection(ini, layoutSection(storedType), columns);
}

void writeSection(IniFile& ini, const QString& section, const QList<DA_Column>& columns)
{
    // Erased first; otherwise a shorter list would leave the higher-numbered items of the previous
    // one in the section.
    ini.eraseSection(section);
    ini.writeInt(section, QStringLiteral("Count"), int(columns.size()));
    for (int i = 0; i < columns.size(); ++i) {
        const DA_Column& c = columns.at(i);
        // Items are numbered from 1, as readSection() expects.
        const QString prefix = QStringLiteral("Item_%1_").arg(i + 1);
        ini.writeInt(section, prefix + QStringLiteral("kod"), c.code);
        ini.writeInt(section, prefix + QStringLiteral("width"), qMax(0, c.width));
        ini.writeInt(section, prefix + QStringLiteral("align"), knownAlign(c.align));
        ini.writeString(section, prefix + QStringLiteral("name"), c.caption);
    }
}

int attachmentDefaultWidth(int code)
{
    switch (code) {
    case 2001: return 130;
    case 2002: return 180;
    case 2004: return 300;
    case 2005: return 90;
    case 2006: return 110;
    default: return 100;
    }
}

QString attachmentCaption(int code)
{
    switch (code) {
    case 2001: return QStringLiteral("Kod / nazwa");
    case 2002: return QStringLiteral("Numer");
    case 2003: return QStringLiteral("Uwagi");
    case 2004: return QStringLiteral("Plik");
    default: return {};
    }
}

QList<DA_Column> attachmentDefaultSet()
{
    QList<DA_Column> set;
    // The codes must stay consecutive, because the loop builds the set by counting from 2001 to
    // 2004.
    for (int code = 2001; code <= 2004; ++code)
        set.append(DA_Column{code, attachmentDefaultWidth(code), attachmentCaption(code), 1});
    return set;
}

QString attachmentLayoutSection(int storedType)
{
    // For types other than general this is the same name layoutSection() gives. The two layouts
    // must therefore be kept in different ini files, since each write erases the whole section.
    return QStringLiteral("type_%1").arg(storedType);
}

QList<DA_Column> readAttachmentLayout(const IniFile& ini, int storedType)
{
    // Starts from the default set and takes over only width and alignment. The result always has
    // the same four columns in the same order, whatever the file lists; if a code is stored twice,
    // the later item wins.
    QList<DA_Column> columns = attachmentDefaultSet();
    for (const DA_Column& stored : readSection(ini, attachmentLayoutSection(storedType), attachmentCaption)) {
        for (DA_Column& c : columns) {
            if (c.code == stored.code) {
                c.width = stored.width;
                c.align = stored.align;
            }
        }
    }
    return columns;
}

void writeAttachmentLayout(IniFile& ini, int storedType, const QList<DA_Column>& columns)
{
    writeSection(ini, attachmentLayoutSection(storedType), columns);
}

} // namespace Columns
