#pragma once
#include <QDialog>
#include <QString>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTreeWidget;
class BinderList;

// "Edytor segregatorów": the binders of the current general group with their folders.
// Every change goes straight into the binder list in memory and sets its changed flag;
// whoever opened the dialog writes the binder file afterwards.
class TFormSegregatory : public QDialog
{
    Q_OBJECT
public:
    explicit TFormSegregatory(BinderList& binders, QWidget* parent = nullptr);

    // The binder to show at the next opening (empty: the first one).
    void positionOn(const QString& binderId);

    void FormActivate();
    void ButtonDodajClick();
    void ButtonUsunClick();

    // Identifier of the binder of the selected row, or empty.
    QString selectedBinderId() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void fillList(const QString& binderId);
    void showSelected();
    void ListViewSegregatorySelectItem();
    void AdvEditSegregatorNazwaChange();
    void colourRows();
    int selectedIndex() const;

    BinderList& m_binders;
    QString m_positionId;
    bool m_positionPending = false;
    bool m_fillingList = false;
    bool m_fillingFields = false;

    QTreeWidget* m_list = nullptr;
    QPushButton* m_add = nullptr;
    QPushButton* m_delete = nullptr;
    QLabel* m_title = nullptr;
    QWidget* m_panel = nullptr;
    QLineEdit* m_name = nullptr;
    QLineEdit* m_location = nullptr;
    QLineEdit* m_notes = nullptr;
    QPlainTextEdit* m_folders = nullptr;
};
