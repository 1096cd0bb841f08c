#include "db/DocumentRecord.h"

#include <QDate>

bool DA_Item::Overdue(const QString& today) const
{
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
