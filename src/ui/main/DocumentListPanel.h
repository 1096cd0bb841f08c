#pragma once
#include <QList>
#include <QStringList>
#include <QWidget>

class DA_Baza;
class DA_Item;
class DocumentListModel;
class QMenu;
class QTableView;
struct ProgramState;

// The document list: a virtual table over the store's list, whose header sorts, hides
// and reorders the columns and keeps their layout in the column file.
class DocumentListPanel : public QWidget
{
    Q_OBJECT
public:
    DocumentListPanel(DA_Baza& baza, ProgramState& state, QMenu* columnMenu, QWidget* parent = nullptr);

    QTableView* view() const { return m_list; }
    DocumentListModel* model() const { return m_model; }

    // Rows asked for again; the first time after forgetColumns() the layout is saved.
    void reload();
    void forgetColumns() { m_columnsBuilt = false; }
    // Selects the document with id and shows it; false when it is not on the list.
    bool selectDocument(const QString& id);

    QList<int> selectedRows() const;
    QStringList selectedIds() const;
    // The document of the first selected row, or null.
    DA_Item* selectedDocument();

    // The column layout of the current group kind in the column file.
    void saveColumns();
    void loadColumns();

Q_SIGNALS:
    void selectionChanged();
    void activated();
    // The sort order changed; the list is to be shown again with id still selected.
    void sortChanged(const QString& id);
    void contextMenuAt(const QPoint& globalPos);

private:
    void applyColumnWidths();
    void applySortMarks();
    void columnClicked(int section);
    void columnMenuAt(const QPoint& pos);
    void toggleColumn(int section);
    void columnDragged(int logical, int oldVisual, int newVisual);

    DA_Baza& m_baza;
    ProgramState& m_state;
    QMenu* m_columnMenu;
    DocumentListModel* m_model = nullptr;
    QTableView* m_list = nullptr;
    bool m_columnsBuilt = false;
    bool m_syncingHeader = false;
};
