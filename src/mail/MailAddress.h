#pragma once
#include <QByteArray>
#include <QList>
#include <QString>

// One mailbox: an optional display name and a plain ASCII address.
struct MailAddress
{
    QString name;
    QString address;

    // "name" <address> for a header (encoded when the name is not ASCII), or the address alone.
    QByteArray headerForm() const;
    // <address> for the SMTP envelope.
    QByteArray envelopeForm() const;
};

// Reads "a@b.pl", "Jan Kowalski <a@b.pl>" or several of them separated by "," or ";".
// False when the text holds no address or a piece that is not a valid address; bad
// then names the first piece that failed.
bool parseAddressList(const QString& text, QList<MailAddress>& out, QString* bad = nullptr);

// True for local@domain with the usual characters only (no blanks, quotes, brackets
// or line breaks), so an address can never change the SMTP commands it goes into.
bool isValidAddress(const QString& address);
