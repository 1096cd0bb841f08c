/*
 * Takes over Enter in a dialog and adds a save shortcut. enterMovesOn() strips the buttons of
 * their default role and installs an EnterFilter, which sees a key only after the focused control
 * has let it pass up to the dialog. The filter tries the focused button, then the default action,
 * then the move to the next control.
 */
#include "ui/dialogs/DialogKeys.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QShortcut>
#include <QToolButton>

namespace {

// Fields and check boxes where Enter means "done here, go on".
bool movesOn(QWidget* w)
{
    if (qobject_cast<QAbstractButton*>(w))
        return true;
    // The focus may sit on an inner part, such as the line edit of a spin box, so the parents are
    // checked up to the window.
    for (; w; w = w->parentWidget()) {
        if (qobject_cast<QLineEdit*>(w) || qobject_cast<QAbstractSpinBox*>(w) || qobject_cast<QComboBox*>(w))
            return true;
        if (w->isWindow())
            break;
    }
    return false;
}

class EnterFilter : public QObject
{
public:
    EnterFilter(QDialog* dialog, QPushButton* defaultAction) : QObject(dialog), m_dialog(dialog), m_default(defaultAction) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != m_dialog || event->type() != QEvent::KeyPress)
            return false;
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter)
            return false;
        // Shift and the keypad make no difference; Ctrl+Enter or Alt+Enter goes on to the dialog.
        if (key->modifiers() & ~(Qt::KeypadModifier | Qt::ShiftModifier))
            return false;
        // Reaching the dialog means the focused control left Enter alone.
        QWidget* focus = m_dialog->focusWidget();
        if (qobject_cast<QPushButton*>(focus) || qobject_cast<QToolButton*>(focus)) {
            auto* button = static_cast<QAbstractButton*>(focus);
            if (button->isEnabled())
                button->click();
            return true;
        }
        // A visible but disabled default action still uses up the key, so Enter does nothing; a
        // hidden one lets the focus move on.
        if (m_default && m_default->isVisible()) {
            if (m_default->isEnabled())
                m_default->click();
            return true;
        }
        if (focus && movesOn(focus)) {
            QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
            QApplication::sendEvent(focus, &tab);
        }
        return true;   // never Qt's automatic default button
    }

private:
    QDialog* m_dialog;
    // Turns null if the button is deleted first; Enter then acts as if no default had been given.
    QPointer<QPushButton> m_default;
};

} // namespace

namespace DialogKeys {

void enterMovesOn(QDialog* dialog, QPushButton* defaultAction)
{
    // Reaches only the buttons that exist now, so the form must be built before this call.
    for (QPushButton* b : dialog->findChildren<QPushButton*>()) {
        b->setAutoDefault(false);
        b->setDefault(false);
    }
    if (defaultAction)
        defaultAction->setDefault(true);
    dialog->installEventFilter(new EnterFilter(dialog, defaultAction));
}

void saveShortcut(QDialog* dialog, QPushButton* save)
{
    auto* shortcut = new QShortcut(QKeySequence::Save, dialog);
    shortcut->setObjectName(QStringLiteral("ShortcutZapisz"));
    // With save as the context, the connection ends with the button and the captured pointer is
    // not used after it.
    QObject::connect(shortcut, &QShortcut::activated, save, [save] {
        if (save->isEnabled() && save->isVisible())
            save->click();
    });
    if (save->toolTip().isEmpty())
        save->setToolTip(QKeySequence(QKeySequence::Save).toString(QKeySequence::NativeText));
}

} // namespace DialogKeys
