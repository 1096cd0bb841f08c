#pragma once
#include <QString>
#include <QStringList>

class DA_Baza;
class DA_Item;

// What reading one customs message file gave.
struct CustomsReadResult
{
    enum Status {
        Read,       // the record holds the message
        Rejected,   // not a message we know (or IE045 for an unknown MRN): skip the file
        Broken      // not well-formed, unreadable or a required part missing: stop the batch
    };
    Status status = Rejected;
    QString kind;              // root element of a recognised message ("SAD", "IE015" ...)
    bool existing = false;     // the record was loaded from a stored document
    bool matchOwnNumber = false; // how the save should find the stored row (else by identifier)
    QString error;             // Broken: what is wrong, naming the file
    QStringList messages;      // messages shown to the user while reading

    bool ok() const { return status == Read; }
};

// Reads one customs message file into record. The stored customs document with the
// message's own number (for IE045: with its MRN) is loaded first, so the message
// changes only the fields it carries. Reads the database, never writes it.
CustomsReadResult ReadCustomsXml(DA_Baza& store, DA_Item& record, const QString& path);

// A customs message is under 20 levels deep; far deeper nesting is an attack or junk.
inline constexpr int kMaxXmlDepth = 64;

// Why a message file is refused before it is parsed into a tree: a DOCTYPE (its
// entities could expand without bound) or nesting past kMaxXmlDepth. Empty reason:
// the shape is fine (syntax errors are reported by the full parse).
struct XmlShapeProblem
{
    QString reason;
    qint64 line = 0;
    qint64 column = 0;
};
XmlShapeProblem checkXmlShape(const QByteArray& bytes);

// What the XML parser's English error text means, in the user's words.
QString xmlProblemInPolish(const QString& parserText);
