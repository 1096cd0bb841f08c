#pragma once
#include <QDialog>

class DA_Baza;
class QLabel;
class QPushButton;
class QTreeWidget;

// "Kosz": the archive's deleted documents, attachments and files, newest first, with
// "Przywróć", "Usuń trwale" and "Opróżnij kosz".
class TFormKosz : public QDialog
{
    Q_OBJECT
public:
    TFormKosz(DA_Baza& store, QWidget* parent = nullptr);

    // Reads the trash again.
    void fill();
    // The document the last restore went back into; empty when nothing was restored.
    const QString& restoredDocument() const { return m_restored; }
    // Whether anything changed the archive's documents (a restore).
    bool changedDocuments() const { return !m_restored.isEmpty(); }

    void restoreSelected();
    void purgeSelected();
    void emptyTrash();

private:
    QList<qint64> selectedItems() const;
    void updateButtons();

    DA_Baza& m_store;
    QLabel* m_summary = nullptr;
    QTreeWidget* m_list = nullptr;
    QPushButton* m_restore = nullptr;
    QPushButton* m_purge = nullptr;
    QPushButton* m_empty = nullptr;
    QString m_restored;
};
