/*
 * Keeps the identifier of the last delete and offers to reverse it through a status bar button and
 * a menu action, both leading to undo(). offer() stores the identifier and shows the controls,
 * forget() clears and hides them, and a non-empty m_operation is what makes undo possible. The
 * trash window opened by openTrash() can restore documents too, so a change made there withdraws
 * the offer.
 */
#include "ui/main/TrashCommands.h"

#include "app/ArchiveTrash.h"
#include "base/UserDialogs.h"
#include "lang/MessageText.h"
#include "ui/dialogs/TFormKosz.h"
#include "ui/main/CommandGate.h"

#include <QAction>
#include <QLabel>
#include <QPushButton>
#include <QStatusBar>

TrashCommands::TrashCommands(QWidget* window, DA_Baza& store, QStatusBar* status, QAction* undo, QAction* trash,
                             CommandGate& gate, std::function<void(const QString&)> showDocument)
    : QObject(window), m_window(window), m_store(store), m_undoAction(undo), m_showDocument(std::move(showDocument))
{
    m_label = new QLabel(kom("Przeniesiono do kosza."), window);
    m_label->setObjectName(QStringLiteral("LabelKosz"));
    m_undoButton = new QPushButton(QStringLiteral("Cofnij"), window);
    m_undoButton->setObjectName(QStringLiteral("ButtonCofnij"));
    m_undoButton->setToolTip(QStringLiteral("Cofnij usunięcie (Ctrl+Z)"));
    m_undoButton->setAutoDefault(false);
    m_undoButton->setFocusPolicy(Qt::NoFocus);   // the list keeps the keyboard
    status->addWidget(m_label);
    status->addWidget(m_undoButton);
    m_label->hide();
    m_undoButton->hide();
    connect(m_undoButton, &QPushButton::clicked, this, &TrashCommands::undo);
    // Both actions may be null; the status bar button works without them.
    if (undo) {
        undo->setShortcut(QKeySequence::Undo);
        undo->setShortcutContext(Qt::WindowShortcut);
        undo->setEnabled(false);
        gate.provide(undo);
        // Switched off again after provide(), so the action starts disabled whatever the gate did
        // to its state.
        undo->setEnabled(false);
        connect(undo, &QAction::triggered, this, &TrashCommands::undo);
    }
    if (trash) {
        gate.provide(trash);
        connect(trash, &QAction::triggered, this, &TrashCommands::openTrash);
    }
}

void TrashCommands::offer(const QString& operation)
{
    // An earlier offer stays as it was; a non-empty operation replaces it, so undo reaches back
    // one delete.
    if (operation.isEmpty())
        return;
    m_operation = operation;
    m_label->show();
    m_undoButton->show();
    if (m_undoAction)
        m_undoAction->setEnabled(true);
}

void TrashCommands::forget()
{
    m_operation.clear();
    m_label->hide();
    m_undoButton->hide();
    if (m_undoAction)
        m_undoAction->setEnabled(false);
}

void TrashCommands::undo()
{
    if (m_operation.isEmpty())
        return;
    // Copied because forget() clears the member. Forgetting before the restore means a second
    // click or Ctrl+Z finds nothing to repeat, but a failed restore is not offered again either.
    const QString operation = m_operation;
    forget();
    const ArchiveTrash::Restored r = ArchiveTrash(m_store).restoreOperation(operation);
    if (!r.ok)
        UserDialogs::current().showMessage(r.error);
    if (!r.documentId.isEmpty())
        m_showDocument(r.documentId);
}

void TrashCommands::openTrash()
{
    TFormKosz dialog(m_store, m_window);
    dialog.exec();
    if (dialog.changedDocuments()) {
        forget();   // what it offered may have come back already
        m_showDocument(dialog.restoredDocument());
    }
}
