#pragma once
#include <QObject>
#include <QString>

#include <functional>

class CommandGate;
class DA_Baza;
class QAction;
class QLabel;
class QPushButton;
class QStatusBar;
class QWidget;

// The trash in the main window: "Cofnij" in the status area (and Ctrl+Z) for the last
// delete, and "Edycja" → "Kosz ..." for the trash window. After anything came back,
// showDocument is called with its document so the list shows it again.
class TrashCommands : public QObject
{
    Q_OBJECT
public:
    TrashCommands(QWidget* window, DA_Baza& store, QStatusBar* status, QAction* undo, QAction* trash, CommandGate& gate,
                  std::function<void(const QString& documentId)> showDocument);

    // The delete that went into the trash just now; empty: nothing to offer.
    void offer(const QString& operation);
    // The archive changed: the last delete belongs to another one.
    void forget();
    void undo();
    void openTrash();
    bool canUndo() const { return !m_operation.isEmpty(); }

private:
    QWidget* m_window;
    DA_Baza& m_store;
    QAction* m_undoAction;
    QLabel* m_label;
    QPushButton* m_undoButton;
    QString m_operation;
    std::function<void(const QString&)> m_showDocument;
};
