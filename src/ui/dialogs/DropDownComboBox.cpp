/*
 * Lets a listener refill the list just before it opens, without losing what was typed.
 */
#include "ui/dialogs/DropDownComboBox.h"

void DropDownComboBox::showPopup()
{
    Q_EMIT aboutToShowPopup();
    QComboBox::showPopup();
}

void DropDownComboBox::replaceEntries(const QStringList& entries)
{
    const QString typed = currentText();
    // Listeners must not see the field emptied and refilled.
    const QSignalBlocker block(this);
    clear();
    addItems(entries);
    setCurrentIndex(-1);
    setEditText(typed);
}
