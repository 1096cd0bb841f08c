#pragma once
#include <QLocale>
#include <QString>

class DA_Item;

// Texts of the main window that depend on data only: the summary line and the title
// of the information panel.
namespace ListSummary {

// "Liczba wpisów: n | Wartość: total"; pieces with an empty value are left out.
QString summaryLine(qsizetype count, double total, const QLocale& locale = QLocale());

// The document's label in the information panel: own number in the customs group,
// "name [number]" (or the one present) in a general group.
QString documentLabel(const DA_Item& item, bool customs);

// Rich text of the information panel's title; item null means no document.
QString infoTitle(const DA_Item* item, bool customs);

} // namespace ListSummary
