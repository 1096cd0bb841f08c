#pragma once
#include "app/InboxFolder.h"

#include <QDialog>

class FilePreviewPane;
class QLabel;
class QPushButton;
class QTreeWidget;

// "Skrzynka": the files waiting in the watched inbox folders, with a preview of the
// chosen one and what can be done with them. The window's InboxCommands does the work.
class TFormSkrzynka : public QDialog
{
    Q_OBJECT
public:
    struct Row
    {
        InboxEntry entry;
        int watch = -1;   // index of its folder in the settings' inbox list
    };

    explicit TFormSkrzynka(QWidget* parent = nullptr);

    // Shows rows, keeping the chosen files chosen; note: what the last action left to say.
    void showRows(const QList<Row>& rows);
    void showNote(const QString& note);
    QList<Row> chosenRows() const;
    // Whether a document is selected in the main window to attach files to.
    void setDocumentChosen(bool chosen);

    QTreeWidget* list() const { return m_list; }

Q_SIGNALS:
    void newDocumentAsked();
    void attachAsked();
    void mergeAsked();
    void deleteAsked();
    void refreshAsked();

private:
    void updateButtons();

    QList<Row> m_rows;
    bool m_documentChosen = false;
    QTreeWidget* m_list = nullptr;
    FilePreviewPane* m_preview = nullptr;
    QLabel* m_note = nullptr;
    QPushButton* m_newDocument = nullptr;
    QPushButton* m_attach = nullptr;
    QPushButton* m_merge = nullptr;
    QPushButton* m_delete = nullptr;
};
