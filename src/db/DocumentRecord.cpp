/*
 * Works out a document's overdue state and title, and holds its attachments in one of two forms.
 * The setters store the raw text and empty the list; the first call of attachments parses the text
 * into the list and drops it. While m_unreadAttachments is not empty it is the valid form,
 * otherwise m_attachments is.
 */
#include "db/DocumentRecord.h"

#include <QDate>

bool DA_Item::Overdue(const QString& today) const
{
    // The dates are compared as text, which needs year, month, day order on both sides; a term
    // equal to today is not overdue.
    return (clearance == QLatin1String("EKSPORT") || clearance == QLatin1String("TRANZYT")) && !deliveryTerm.isEmpty() &&
           completionDate.isEmpty() && deliveryTerm < today;
}

bool DA_Item::Overdue() const
{
    return Overdue(QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")));
}

QString DA_Item::displayName() const
{
    if (number.isEmpty() || name.isEmpty())
        return number + name;
    return name + QStringLiteral(" [") + number + QChar(']');
}

P_DocFiles& DA_Item::attachments() &
{
    readAttachments();
    return m_attachments;
}

const P_DocFiles& DA_Item::attachments() const&
{
    readAttachments();
    return m_attachments;
}

P_DocFiles DA_Item::attachments() &&
{
    readAttachments();
    return std::move(m_attachments);
}

P_DocFiles DA_Item::attachments() const&&
{
    readAttachments();
    return m_attachments;
}

void DA_Item::setAttachmentsText(const QString& text)
{
    m_attachments.clear();
    m_unreadAttachments = text.toUtf8();
}

void DA_Item::setAttachmentsUtf8(QByteArrayView text)
{
    m_attachments.clear();
    m_unreadAttachments = text.toByteArray();
}

P_DocFiles::Counts DA_Item::attachmentCounts() const
{
    // The list is still empty here, so the counts have to come from the text.
    if (!m_unreadAttachments.isEmpty())
        return P_DocFiles::CountInText(m_unreadAttachments);
    P_DocFiles::Counts counts;
    counts.attachments = m_attachments.size();
    for (const P_DocFile& a : m_attachments)
        if (!a.Files.isEmpty())
            ++counts.withFiles;
    return counts;
}

void DA_Item::readAttachments() const
{
    if (m_unreadAttachments.isEmpty())
        return;
    m_attachments.AttachmentsFromText(QString::fromUtf8(m_unreadAttachments));
    m_unreadAttachments.clear();
}
