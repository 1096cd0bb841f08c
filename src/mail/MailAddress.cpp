/*
 * Reads typed address lists into mailboxes and writes a mailbox in its header and envelope forms.
 * parseAddressList splits the text, takes name and address apart and passes each address through
 * isValidAddress; one bad piece rejects the whole list.
 */
#include "mail/MailAddress.h"
#include "mail/MimeText.h"

#include <QRegularExpression>
#include <QStringList>

QByteArray MailAddress::headerForm() const
{
    // Tests the cleaned name, so one with nothing usable left gives the bare address.
    if (mime::headerSafe(name).isEmpty())
        return address.toLatin1();
    return mime::displayName(name) + " <" + address.toLatin1() + ">";
}

QByteArray MailAddress::envelopeForm() const
{
    return "<" + address.toLatin1() + ">";
}

bool isValidAddress(const QString& address)
{
    // Dots can't lead, trail or double. A domain of one label, such as "localhost", passes.
    static const QRegularExpression pattern(QStringLiteral(
        "^[A-Za-z0-9!#$%&'*+/=?^_`{|}~-]+(\\.[A-Za-z0-9!#$%&'*+/=?^_`{|}~-]+)*"
        "@[A-Za-z0-9]([A-Za-z0-9-]*[A-Za-z0-9])?(\\.[A-Za-z0-9]([A-Za-z0-9-]*[A-Za-z0-9])?)*$"));
    return address.size() <= 254 && pattern.match(address).hasMatch();
}

namespace {

// Splits at "," and ";" outside double quotes.
QStringList splitList(const QString& text)
{
    QStringList pieces;
    QString piece;
    bool quoted = false;
    for (QChar c : text) {
        if (c == QLatin1Char('"'))
            quoted = !quoted;
        if (!quoted && (c == QLatin1Char(',') || c == QLatin1Char(';'))) {
            pieces << piece;
            piece.clear();
        } else {
            piece += c;
        }
    }
    pieces << piece;
    return pieces;
}

} // namespace

bool parseAddressList(const QString& text, QList<MailAddress>& out, QString* bad)
{
    out.clear();
    for (const QString& raw : splitList(text)) {
        const QString piece = raw.trimmed();
        if (piece.isEmpty())
            continue;
        MailAddress a;
        const qsizetype open = piece.lastIndexOf(QLatin1Char('<'));
        if (open >= 0 && piece.endsWith(QLatin1Char('>'))) {
            a.address = piece.mid(open + 1, piece.size() - open - 2).trimmed();
            a.name = piece.left(open).trimmed();
            if (a.name.size() >= 2 && a.name.startsWith(QLatin1Char('"')) && a.name.endsWith(QLatin1Char('"')))
                a.name = a.name.mid(1, a.name.size() - 2);
        } else {
            a.address = piece;
        }
        if (!isValidAddress(a.address)) {
            if (bad)
                *bad = piece;
            out.clear();
            return false;
        }
        out << a;
    }
    // Reached with an empty list when the text held only blanks and separators.
    if (out.isEmpty() && bad)
        *bad = text.trimmed();
    return !out.isEmpty();
}
