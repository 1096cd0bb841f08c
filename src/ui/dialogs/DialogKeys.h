#pragma once

class QDialog;
class QPushButton;

// The keyboard rules every dialog shares. Qt presses the first "auto-default" button on
// Enter, which in a form is a button the user never aimed at ("Zmień ...", "Dodaj",
// "Wybierz z dysku"); here Enter presses only the button that has the focus or the
// dialog's one default action, and otherwise moves from a single-line field to the next.
namespace DialogKeys {

// Enter in a single-line field (line edit, editable combo box, spin box) moves to the
// next control; Enter on a focused button presses it. With defaultAction, Enter in a
// field presses that button instead (OK, "Zapisz" of the settings). No other button is
// ever pressed by Enter. Esc still closes the dialog (reject).
void enterMovesOn(QDialog* dialog, QPushButton* defaultAction = nullptr);

// Ctrl+S presses save.
void saveShortcut(QDialog* dialog, QPushButton* save);

} // namespace DialogKeys
