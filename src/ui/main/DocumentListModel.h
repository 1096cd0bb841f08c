#pragma once
#include <QAbstractTableModel>
#include <QSet>
#include <QString>

class DA_Baza;
class DA_Item;

// The document list as a virtual table: only the row count is kept, every cell text
// is asked of the document store when a row is drawn. Columns are the store's column
// list in its order.
class DocumentListModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit DocumentListModel(DA_Baza& baza, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    // Row count and columns asked for again; the red-text rules are settled once here.
    void reload();
    // The column list was reordered in place: texts and captions asked for again.
    void columnsRearranged();
    // The binder dictionary changed: the red-text rule reads the binder names again and
    // every row is drawn anew.
    void bindersChanged();

    const DA_Item* itemAt(int row) const;
    int codeAt(int column) const;
    // Whether a row is drawn in red.
    bool isAlert(int row) const;

private:
    void settleColourRules();

    DA_Baza& m_baza;
    bool m_customs = false;
    QString m_today;
    QSet<QString> m_binderNames;
};
