#pragma once
#include <QComboBox>

// A combo box that says when its list is about to open, so the list can be filled
// fresh each time.
class DropDownComboBox : public QComboBox
{
    Q_OBJECT
public:
    using QComboBox::QComboBox;

    void showPopup() override;

    // Replaces the entries while keeping what is typed in the field.
    void replaceEntries(const QStringList& entries);

Q_SIGNALS:
    void aboutToShowPopup();
};
