#pragma once
#include "base/PObject.h"
#include "attachments/DocFiles.h"

#include <QByteArray>
#include <QString>
#include <QStringList>


// One document, of either group type: the record holds both field sets and reads
// and writes the set of its table.
class DA_Item : public P_Object
{
public:
    DA_Item() = default;
    explicit DA_Item(NoNewId tag) : P_Object(tag) {}

    int groupCode = 0;
    // Customs fields (ZV_ITEMS).
    QString ownNumber;        // NumerWlasny
    QString documentNumber;   // NumerDokumentu
    QString procedure;        // Procedura
    QString operation;        // Czynnosc
    QString declarationDate;  // DataZgl, "yyyy-MM-dd" or empty
    QString deliveryTerm;     // DataDos
    QString completionDate;   // DataZak
    QString invoiceNumber;    // FakturaNumer
    QString receiver;         // OdbiorcaNazwa
    QString sender;           // NadawcaNazwa
    QString clearance;        // Odprawa
    QString goods;            // TowarOpisMemo
    QString customsNotes;     // UWAGI
    // General fields (DK_ITEMS).
    QString name;             // Nazwa
    QString number;           // Numer
    QString value;            // Wartosc
    QString binder;           // Segregator
    QString folder;           // Teczka
    QString notes;            // UWAGI
    QString issueDate;        // DataWystawienia, free text
    QString expiryDate;       // DataWaznosci, free text
    QString issuer;           // Wystawca
    QString placeOfIssue;     // MiejsceWystawienia

    // The attachments, read from the stored "Pliki" text on first use: a list of
    // thousands of documents paints and sorts most of them without ever needing them.
    // Records are read on one thread (the first use fills in the list).
    P_DocFiles& attachments() &;
    const P_DocFiles& attachments() const&;
    // A temporary record (a load returned by value) gives a list that outlives it, as
    // its member would in a range-for over it.
    P_DocFiles attachments() &&;
    P_DocFiles attachments() const&&;
    // Keeps the stored text in place of the attachments until they are first used.
    void setAttachmentsText(const QString& text);
    void setAttachmentsUtf8(QByteArrayView text);
    // The number of attachments, and of those with at least one file, without reading them.
    P_DocFiles::Counts attachmentCounts() const;

    // The row version read with the document (-1: not read from the archive, so a save
    // does not compare it). A save refuses when the stored row has moved on since.
    int rowVersion = -1;

    // Filled only by the import from the other archive program; never stored here.
    QStringList linkedPersons;
    QStringList linkedObjects;
    bool linkedPersonsChanged = false;
    bool linkedObjectsChanged = false;

    // True for a customs document whose delivery term has passed without completion.
    bool Overdue(const QString& today) const;
    bool Overdue() const;
    // Title of a general document: "name [number]", or whichever of the two is present.
    QString displayName() const;

private:
    void readAttachments() const;

    mutable P_DocFiles m_attachments;
    mutable QByteArray m_unreadAttachments;   // the stored text (UTF-8, half the size), until the first use
};
