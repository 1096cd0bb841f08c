/*
 * Turns a count, a total or one document into the texts shown around the list, keeping no state
 * between calls. infoTitle gets its label from documentLabel.
 */
#include "ui/main/ListSummary.h"

#include "config/AmountReading.h"
#include "db/DocumentRecord.h"
#include "lang/LangAdmin.h"

namespace ListSummary {

QString summaryLine(qsizetype count, double total, const QLocale& locale)
{
    // The order here is the order on screen.
    const QList<QPair<QString, QString>> pieces = {
        {QStringLiteral("Liczba wpisów: "), QString::number(count)},
        {QStringLiteral("Wartość: "), Amounts::formatTotal(total, locale)},
    };
    QString line;
    for (const auto& [label, value] : pieces) {
        // A blank value drops its label too. The count is always a number, so an empty list still
        // shows "Liczba wpisów: 0".
        if (value.trimmed().isEmpty())
            continue;
        // Only pieces after the first get the separator: a count of 3 and a total text of 12,50
        // give "Liczba wpisów: 3 | Wartość: 12,50".
        if (line.isEmpty())
            line = (label + value).trimmed();
        else
            line += QStringLiteral(" | ") + label + value;
    }
    return line;
}

QString documentLabel(const DA_Item& item, bool customs)
{
    return customs ? item.ownNumber : item.displayName();
}

QString infoTitle(const DA_Item* item, bool customs)
{
    const QString caption = GetText(QStringLiteral("KOM"), QStringLiteral("Załączniki do dokumentu:"));
    // The null test must come first, because documentLabel takes a reference.
    const QString label = item ? documentLabel(*item, customs)
                               : QStringLiteral("[") +
                                     GetText(QStringLiteral("KOM"), QStringLiteral("nie wybrano dokumentu")) +
                                     QStringLiteral("]");
    // User text goes into rich text: escape it.
    return QStringLiteral("<p align=\"left\" style=\"margin-left:1px\"> ") + caption.toHtmlEscaped() +
           QStringLiteral(" <b>") + label.toHtmlEscaped() + QStringLiteral("</b></p>");
}

} // namespace ListSummary
