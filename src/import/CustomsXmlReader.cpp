/*
 * Turns one customs message file into the fields of a document record. ReadCustomsXml checks the
 * raw bytes, builds the DOM tree, recognises the message by its root element and a child of it,
 * and hands a copy of the record to readMessage. There the message is first tied to a stored
 * document, which is loaded, and then its fields are written over what was loaded, so the order of
 * these two steps matters. The small lookup helpers throw MissingPart when a required element or
 * attribute is absent; ReadCustomsXml catches it and reports Broken. The caller's record changes
 * only when the read succeeds.
 */
#include "import/CustomsXmlReader.h"
#include "base/UserDialogs.h"
#include "db/DocumentRecord.h"
#include "db/DocumentStore.h"
#include "lang/LangAdmin.h"

#include <QDomDocument>
#include <QFile>
#include <QXmlStreamReader>

#include <array>

namespace {

const QString kKom = QStringLiteral("KOM");

// A required part of the message is missing; ends the read as Broken.
struct MissingPart
{
    // Either "parent/child" for an element or "element[attribute]" for an attribute; shown to the
    // user below the file path.
    QString what;
};

// readMessage switches on this twice, for the own number and for the fields. A new kind needs a
// row in kKinds and a case in the second switch, and one in the first unless its number is
// NrWlasny on the message element.
enum class Kind { DS, SAD, PZC, CLNE, IE515, IE529, IE528, IE599, IE015, IE029, IE045 };

struct KindInfo
{
    Kind kind;
    // Compared with the whole tag name of the document element, and handed back to the caller as
    // the result's kind.
    const char* root;
    // Direct child of the root that must be there too. Several kinds share a name here, so the
    // root alone tells them apart.
    const char* message;
};

// In the order they are tried.
constexpr std::array<KindInfo, 11> kKinds = {{
    {Kind::DS, "DS", "DeklaracjaSkrocona"},
    {Kind::SAD, "SAD", "Zgloszenie"},
    {Kind::PZC, "PZC", "ZwolnienieDoProcedury"},
    {Kind::CLNE, "CLNE", "Przyjecie"},
    {Kind::IE515, "IE515", "Zgloszenie"},
    {Kind::IE529, "IE529", "Zwolnienie"},
    {Kind::IE528, "IE528", "NadanieNumeruEwidencyjnego"},
    {Kind::IE599, "IE599", "PotwierdzenieWywozu"},
    {Kind::IE015, "IE015", "Zgloszenie"},
    {Kind::IE029, "IE029", "Naglowek"},
    {Kind::IE045, "IE045", "Naglowek"},
}};

// Element names are compared exactly, prefix included: "ie015:Towar" is not "Towar".
QDomElement child(const QDomElement& parent, const QString& name)
{
    // A null parent gives a null element, so lookups can be nested, as for IE029, without testing
    // each level.
    if (parent.isNull())
        return {};
    // Looks at direct children only, and the first match wins; an element of that name deeper in
    // the tree is not found.
    for (QDomElement e = parent.firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
        if (e.tagName() == name)
            return e;
    return {};
}

// The result is in document order, whichever of the names matched. goodsDescription relies on
// this, since it numbers goods items by their position.
QList<QDomElement> children(const QDomElement& parent, const QStringList& names)
{
    QList<QDomElement> found;
    for (QDomElement e = parent.firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
        if (names.contains(e.tagName()))
            found << e;
    return found;
}

QDomElement requiredChild(const QDomElement& parent, const QString& name)
{
    QDomElement e = child(parent, name);
    // A missing Naglowek under the root IE015 is reported as "IE015/Naglowek".
    if (e.isNull())
        throw MissingPart{parent.tagName() + QChar('/') + name};
    return e;
}

QString required(const QDomElement& e, const QString& attribute)
{
    // Only presence is tested: an attribute that is there but empty passes. Callers for whom an
    // empty value is dangerous, such as the searches by own number and by MRN, test for that
    // themselves.
    if (!e.hasAttribute(attribute))
        throw MissingPart{QStringLiteral("%1[%2]").arg(e.tagName(), attribute)};
    return e.attribute(attribute);
}

// Sets field only when e exists and carries the attribute.
bool optional(const QDomElement& e, const QString& attribute, QString& field)
{
    if (e.isNull() || !e.hasAttribute(attribute))
        return false;
    // An attribute that is present but empty does overwrite the field; an absent one keeps what
    // the stored document had.
    field = e.attribute(attribute);
    return true;
}

// Nadawca, Odbiorca, Przedstawiajacy: optional, but when present their Nazwa is not.
void party(const QDomElement& message, const QString& name, QString& field)
{
    const QDomElement e = child(message, name);
    if (!e.isNull())
        field = required(e, QStringLiteral("Nazwa"));
}

// Date-time texts whose date part alone is kept.
void datePart(const QDomElement& e, const QString& attribute, QString& field)
{
    // Read into a local first, so that a missing attribute leaves the field as it was.
    QString value;
    // Ten characters hold the yyyy-MM-dd part: "2011-03-04T08:15:00" gives "2011-03-04". A shorter
    // text is kept whole.
    if (optional(e, attribute, value))
        field = value.left(10);
}

void addAttachment(DA_Item& record, const QString& code, const QString& number, const QString& notes = {})
{
    // An entry with this code and number is left as it is, notes included, so a document listed
    // under several goods items is attached once.
    if (record.attachments().ContainsCodeAndNumber(code, number))
        return;
    P_DocFile a;
    a.Code = code;
    a.Number = number;
    a.Notes = notes;
    record.attachments().append(a);
}

// Documents listed below a goods item (or the DS message), as attachments without files.
void listedDocuments(DA_Item& record, const QDomElement& holder)
{
    // The prefixed spelling has to be listed separately because tag names are compared whole.
    static const QStringList names = {QStringLiteral("DokumentWymaganyWPT"), QStringLiteral("ie015:DokumentWymaganyWPT"),
                                      QStringLiteral("DokumentWymagany"), QStringLiteral("DokumentPoprzedni")};
    for (const QDomElement& d : children(holder, names)) {
        // Declared inside the loop, so an attribute missing from one document comes out empty
        // instead of repeating the value of the document before it.
        QString code, number, notes;
        optional(d, QStringLiteral("Kod"), code);
        optional(d, QStringLiteral("Nr"), number);
        optional(d, QStringLiteral("Uwagi"), notes);
        // The texts are put through OneLine before the duplicate test, so the test compares the
        // same form that is stored.
        addAttachment(record, P_DocFiles::OneLine(code), P_DocFiles::OneLine(number), P_DocFiles::OneLine(notes));
    }
}

// Procedure of goods item 1: the requested one replaces the declared one, the
// previous one is appended ("40" and "00" give "4000").
void procedure(DA_Item& record, const QDomElement& first)
{
    QString declared, requested, previous;
    const bool hasDeclared = optional(first, QStringLiteral("Procedura"), declared);
    const bool hasRequested = optional(first, QStringLiteral("ProceduraWnioskowana"), requested);
    const bool hasPrevious = optional(first, QStringLiteral("ProceduraPoprzednia"), previous);
    // With none of the three attributes the record keeps the procedure it had. Otherwise a missing
    // part counts as empty: declared "40", requested "42" and previous "00" give "4200", and
    // declared "40" alone gives "40".
    if (!hasDeclared && !hasRequested && !hasPrevious)
        return;
    // Built from the item alone, so reading the same message again gives the same value.
    record.procedure = (hasRequested ? requested : declared) + previous;
}

// Each described item gives a text line, a line of facts and a blank line. A single item carries
// no number; with two, the lines start with "1) " and "2) ".
QString goodsDescription(const QList<QDomElement>& items)
{
    QStringList lines;
    // Counts every goods item, including those skipped below for having no description, so a
    // printed number is the item's position in the message.
    for (int n = 1; n <= items.size(); ++n) {
        const QDomElement& item = items.at(n - 1);
        if (!item.hasAttribute(QStringLiteral("OpisTowaru")))
            continue;
        const QString text = item.attribute(QStringLiteral("OpisTowaru"));
        if (n == 1) {
            lines << text;
        } else if (n == 2) {
            // Item 1 was written without a number because it might have been the only one; it gets
            // its "1) " now. The list is empty here when item 1 had no description.
            if (!lines.isEmpty())
                lines[0] = QStringLiteral("1) ") + lines[0];
            lines << QStringLiteral("2) ") + text;
        } else {
            lines << QString::number(n) + QStringLiteral(") ") + text;
        }
        // The question mark stands for a missing attribute only; one that is present but empty is
        // printed as empty.
        const auto orUnknown = [&](const QString& attribute) {
            return item.hasAttribute(attribute) ? item.attribute(attribute) : QStringLiteral("?");
        };
        QString facts = QStringLiteral("Masa netto: ") + orUnknown(QStringLiteral("MasaNetto")) +
                        QStringLiteral(" | Kod towarowy: ") + orUnknown(QStringLiteral("KodTowarowy"));
        const QDomElement value = child(item, QStringLiteral("WartoscTowaru"));
        // A missing WartoscTowaru gives a null element, which has no attributes, so the value is
        // simply left out of the line.
        if (value.hasAttribute(QStringLiteral("WartoscStatystyczna")))
            facts += QStringLiteral(" | Wartość towaru: ") + value.attribute(QStringLiteral("WartoscStatystyczna"));
        // The empty string becomes the blank line between items; trimmed() takes off the one after
        // the last item.
        lines << facts << QString();
    }
    return lines.join(QStringLiteral("\r\n")).trimmed();
}

// Goods items, their procedure, description and listed documents.
void goods(DA_Item& record, const QDomElement& message)
{
    const QList<QDomElement> items = children(message, {QStringLiteral("Towar"), QStringLiteral("ie015:Towar")});
    if (!items.isEmpty())
        procedure(record, items.first());
    // Rebuilt from this message's items and assigned as a whole, never appended to the stored
    // description, so a repeated import does not double it.
    record.goods = goodsDescription(items);
    for (const QDomElement& item : items)
        listedDocuments(record, item);
}

// Loads the stored document with the record's own number, if there is one. An empty
// own number matches nothing: it would otherwise pick any document entered without one.
bool loadByOwnNumber(DA_Baza& store, DA_Item& record, CustomsReadResult& result)
{
    // Depends on the number alone and is set before the search, so it is also true for a document
    // that is not stored yet.
    result.matchOwnNumber = !record.ownNumber.isEmpty();
    if (!result.matchOwnNumber)
        return false;
    // Only a result of exactly 1 counts as a stored document found.
    result.existing = store.FindCustomsByOwnNumber(record) == 1;
    return result.existing;
}

// Works in two passes: identify and load, then overwrite. A required part may turn out to be
// missing after some fields are already set, which is why the caller passes a copy of its record.
void readMessage(DA_Baza& store, DA_Item& record, const QString& path, Kind kind, const QDomElement& root,
                 const QDomElement& message, CustomsReadResult& result)
{
    const QString ownNumberAttr = QStringLiteral("NrWlasny");
    // Own number first, then the stored document, so that the fields below overwrite it.
    switch (kind) {
    // The place of the own number depends on the kind: the root for IE515, the Naglowek child for
    // IE015, and another attribute name for IE029, whose message element is Naglowek itself.
    case Kind::IE515:
        record.ownNumber = required(root, ownNumberAttr);
        break;
    case Kind::IE015:
        record.ownNumber = required(requiredChild(root, QStringLiteral("Naglowek")), ownNumberAttr);
        break;
    case Kind::IE029:
        record.ownNumber = required(message, QStringLiteral("NrWlasnyKomunikatuPowiazanego"));
        break;
    case Kind::IE045: {
        const QString mrn = required(message, QStringLiteral("MRN"));
        // Set before the search because the search is given the record, not the number.
        record.documentNumber = mrn;
        // An empty MRN would match any document stored without a number.
        if (mrn.isEmpty() || store.FindCustomsByDocumentNumber(record) != 1) {
            const QString text = GetText(kKom, QStringLiteral("Brak w bazie danych dokumentu o numerze MRN: ")) + mrn +
                                 QStringLiteral("\n\n") + GetText(kKom, QStringLiteral("Plik: ")) + path;
            result.messages << text;
            UserDialogs::current().showMessage(text);
            // Rejected, not Broken: an unknown MRN skips this file and does not stop the batch.
            result.status = CustomsReadResult::Rejected;
            return;
        }
        // The very document found; its own number may be shared or empty.
        result.existing = true;
        result.matchOwnNumber = false;
        break;
    }
    default:
        record.ownNumber = required(message, ownNumberAttr);
        break;
    }
    // IE045 has already found its document by MRN. Going through the own number here could pick a
    // different document and would set matchOwnNumber again.
    if (kind != Kind::IE045)
        loadByOwnNumber(store, record, result);

    // From here on the record may hold a stored document. Fields a case does not touch, and
    // optional attributes the message lacks, keep their stored values.
    switch (kind) {
    case Kind::DS:
        record.operation = QStringLiteral("DSK");
        record.clearance = QStringLiteral("IMPORT");
        party(message, QStringLiteral("Przedstawiajacy"), record.sender);
        party(message, QStringLiteral("Odbiorca"), record.receiver);
        // Both the element and its attribute may be absent; the stored date then stays.
        optional(child(message, QStringLiteral("MiejsceData")), QStringLiteral("Data"), record.declarationDate);
        // The message itself is the one goods item.
        record.goods = goodsDescription({message});
        listedDocuments(record, message);
        addAttachment(record, QStringLiteral("DSK"), QString());
        break;
    case Kind::SAD: {
        optional(message, QStringLiteral("P1a"), record.operation);
        party(message, QStringLiteral("Nadawca"), record.sender);
        party(message, QStringLiteral("Odbiorca"), record.receiver);
        goods(record, message);
        optional(child(message, QStringLiteral("MiejsceData")), QStringLiteral("Data"), record.declarationDate);
        QString type, p1c;
        if (optional(child(message, QStringLiteral("Rodzaj")), QStringLiteral("Typ"), type) &&
            QStringList({"H", "I", "J", "K"}).contains(type))
            record.clearance = QStringLiteral("IMPORT");
        // Tested after Typ so that it wins: Typ "H" with P1c "T2L" first gives IMPORT and ends as
        // INNE. When neither list matches, the clearance is left alone.
        if (optional(message, QStringLiteral("P1c"), p1c) && QStringList({"T2L", "T2LF", "T2LSM", "T2SM"}).contains(p1c))
            record.clearance = QStringLiteral("INNE");
        break;
    }
    case Kind::PZC:
        record.documentNumber = required(message, QStringLiteral("NrCelina"));
        datePart(message, QStringLiteral("DataZwolnienia"), record.completionDate);
        // Uses the number just read, so the attachment and the record's document number agree.
        addAttachment(record, QStringLiteral("PZC"), record.documentNumber);
        break;
    case Kind::CLNE:
        record.documentNumber = required(message, QStringLiteral("NrCelina"));
        break;
    case Kind::IE515: {
        optional(message, QStringLiteral("P1a"), record.operation);
        QString p1b;
        // Other values of P1b, or none, leave the clearance as it was.
        if (optional(message, QStringLiteral("P1b"), p1b) && QStringList({"A", "B", "C", "D", "E"}).contains(p1b))
            record.clearance = QStringLiteral("EKSPORT");
        party(message, QStringLiteral("Nadawca"), record.sender);
        party(message, QStringLiteral("Odbiorca"), record.receiver);
        goods(record, message);
        // Unlike in DS and SAD, a missing MiejsceData makes the message Broken here; the date
        // inside it is still optional.
        optional(requiredChild(message, QStringLiteral("MiejsceData")), QStringLiteral("Data"), record.declarationDate);
        break;
    }
    case Kind::IE529: {
        record.documentNumber = required(message, QStringLiteral("MRN"));
        const QDomElement control = child(message, QStringLiteral("WynikKontroli"));
        // The whole element may be absent, but once present it must carry Termin, of which the
        // first ten characters are kept.
        if (!control.isNull())
            record.deliveryTerm = required(control, QStringLiteral("Termin")).left(10);
        addAttachment(record, QStringLiteral("MRN"), record.documentNumber);
        break;
    }
    case Kind::IE528:
        record.documentNumber = required(message, QStringLiteral("MRN"));
        break;
    case Kind::IE599:
        // Takes over just the completion date; the document number stays as loaded.
        datePart(message, QStringLiteral("DataWyprowadzenia"), record.completionDate);
        break;
    case Kind::IE015: {
        QString type;
        if (optional(message, QStringLiteral("TypDeklaracji"), type)) {
            // Any declared type is stored as the operation, but only the listed ones also set the
            // clearance.
            record.operation = type;
            if (QStringList({"T-", "T1", "T2", "T2F", "TIR"}).contains(type))
                record.clearance = QStringLiteral("TRANZYT");
        }
        party(message, QStringLiteral("Nadawca"), record.sender);
        party(message, QStringLiteral("Odbiorca"), record.receiver);
        goods(record, message);
        optional(requiredChild(message, QStringLiteral("MiejsceData")), QStringLiteral("Data"), record.declarationDate);
        break;
    }
    case Kind::IE029:
        record.documentNumber = required(message, QStringLiteral("MRN"));
        // The message element is Naglowek, so the delivery date is looked up from the root, in a
        // sibling of it. If either level is missing, the stored date stays.
        datePart(child(child(root, QStringLiteral("ZwolnienieDoProcedury")), QStringLiteral("WynikKontroli")),
                 QStringLiteral("TerminDostarczenia"), record.deliveryTerm);
        addAttachment(record, QStringLiteral("MRN"), record.documentNumber);
        break;
    case Kind::IE045:
        // As for IE029, the date stands beside Naglowek, so the lookup starts at the root.
        datePart(child(root, QStringLiteral("ZamkniecieTranzytu")), QStringLiteral("DataZamkniecia"),
                 record.completionDate);
        break;
    }
    // Reached only when no required part was missing. The result starts as Rejected, so an early
    // return never passes for a successful read.
    result.status = CustomsReadResult::Read;
}

} // namespace

QString xmlProblemInPolish(const QString& parserText)
{
    // The XML parser words its errors in English; the user is told in the program's words.
    struct Known
    {
        const char* english;
        const char* polish;
    };
    // Searched from the top as case-insensitive substrings, and the first hit wins, so narrow
    // phrases must stand above broad ones. "Start tag expected" also contains "expected" and would
    // get the general text if that entry came first.
    static const Known known[] = {
        {"Premature end of document", "plik urywa się przed końcem dokumentu (jest niepełny lub pusty)"},
        {"Opening and ending tag mismatch", "znacznik zamykający nie pasuje do otwierającego"},
        {"Extra content at end of document", "za końcem dokumentu są jeszcze inne dane"},
        {"Start tag expected", "brak znacznika otwierającego dokument (to nie jest plik XML)"},
        {"Invalid document", "to nie jest plik XML"},
        {"Invalid XML character", "niedozwolony znak w pliku"},
        {"Encountered incorrectly encoded content", "znaki zapisane w innym kodowaniu niż podane w nagłówku"},
        {"is an invalid encoding name", "nieznane kodowanie znaków w nagłówku"},
        {"is unsupported", "nieobsługiwane kodowanie znaków w nagłówku"},
        {"XML version", "nieobsługiwana wersja XML w nagłówku"},
        {"not declared", "nieznana nazwa encji lub przestrzeni nazw"},
        {"redefined", "ten sam atrybut powtórzony w jednym znaczniku"},
        {"Invalid entity value", "błędna encja"},
        {"Invalid character reference", "błędne odwołanie do znaku (&#...;)"},
        {"Unexpected", "nieoczekiwany znak: budowa znacznika jest uszkodzona"},
        {"Expected", "nieoczekiwany znak: budowa znacznika jest uszkodzona"},
    };
    for (const Known& k : known)
        if (parserText.contains(QLatin1String(k.english), Qt::CaseInsensitive))
            return GetText(kKom, QString::fromUtf8(k.polish));
    // Fallback for parser texts that none of the phrases match; the caller still adds the line and
    // column.
    return GetText(kKom, QStringLiteral("uszkodzona budowa pliku XML"));
}

XmlShapeProblem checkXmlShape(const QByteArray& bytes)
{
    // Streams through the tokens without building a tree, so memory does not grow with a tree for
    // a file that is going to be refused.
    QXmlStreamReader reader(bytes);
    int depth = 0;
    // atEnd() is also true after a syntax error, so a malformed file ends the loop as well.
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::DTD:
            // Customs messages never declare one; entities defined there can blow up.
            return {GetText(kKom, QStringLiteral("deklaracja DOCTYPE jest niedozwolona")), reader.lineNumber(),
                    reader.columnNumber()};
        case QXmlStreamReader::StartElement:
            // The root counts as depth 1, so with a limit of 64 the 64th level passes and the 65th
            // is refused.
            if (++depth > kMaxXmlDepth)
                return {GetText(kKom, QStringLiteral("zbyt głębokie zagnieżdżenie elementów (ponad %1)")).arg(kMaxXmlDepth),
                        reader.lineNumber(), reader.columnNumber()};
            break;
        case QXmlStreamReader::EndElement:
            --depth;
            break;
        default:
            break;
        }
    }
    // Syntax errors are left to the full parse, which words them the usual way.
    return {};
}

CustomsReadResult ReadCustomsXml(DA_Baza& store, DA_Item& record, const QString& path)
{
    CustomsReadResult result;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        result.status = CustomsReadResult::Broken;
        result.error = GetText(kKom, QStringLiteral("Nie można otworzyć pliku: ")) + path + QStringLiteral("\n") +
                       file.errorString();
        return result;
    }
    // Kept in memory because the same bytes are gone through twice, by the shape check and by the
    // full parse.
    const QByteArray bytes = file.readAll();
    QDomDocument doc;
    QString parseError;
    int line = 0, column = 0;
    // Refused before the tree is built: entity bombs and runaway nesting.
    bool safe = true;
    if (const XmlShapeProblem problem = checkXmlShape(bytes); !problem.reason.isEmpty()) {
        safe = false;
        // Filled into the variables the parser would use, so both kinds of refusal share the error
        // report below.
        parseError = problem.reason;
        line = int(problem.line);
        column = int(problem.column);
    }
    // Without namespace processing a prefixed name stays whole ("ie015:Towar").
    if (!safe || !doc.setContent(bytes, false, &parseError, &line, &column)) {
        result.status = CustomsReadResult::Broken;
        // The shape check already words its reason for the user; only the parser's own English
        // text goes through xmlProblemInPolish.
        result.error = GetText(kKom, QStringLiteral("Plik nie jest poprawnym dokumentem XML: ")) + path +
                       QChar('\n') +
                       GetText(kKom, QStringLiteral("Wiersz %1, kolumna %2: %3"))
                           .arg(QString::number(line), QString::number(column),
                                safe ? xmlProblemInPolish(parseError) : parseError);
        return result;
    }

    const QDomElement root = doc.documentElement();
    const KindInfo* info = nullptr;
    for (const KindInfo& k : kKinds)
        if (root.tagName() == QLatin1String(k.root)) {
            info = &k;
            break;
        }
    // An unknown root returns the initial result: Rejected, with no kind, error or message.
    if (!info)
        return result;
    const QDomElement message = child(root, QLatin1String(info->message));
    if (message.isNull())
        return result;
    // Set only after both the root and its message child were found, so a non-empty kind means a
    // recognised message.
    result.kind = QLatin1String(info->root);

    // Read into a copy: a message that turns out broken leaves the caller's record alone.
    DA_Item read = record;
    try {
        readMessage(store, read, path, info->kind, root, message, result);
    } catch (const MissingPart& missing) {
        result.status = CustomsReadResult::Broken;
        // The stored document may have been loaded before the missing part was noticed. That copy
        // is thrown away, so the flag must not claim the caller's record came from the database.
        result.existing = false;
        result.error = GetText(kKom, QStringLiteral("Brak wymaganych danych w pliku: ")) + path + QStringLiteral("\n") +
                       missing.what;
        return result;
    }
    // A rejected IE045 comes through here too; its copy already holds the unknown MRN and must not
    // reach the caller.
    if (result.ok())
        record = read;
    return result;
}
