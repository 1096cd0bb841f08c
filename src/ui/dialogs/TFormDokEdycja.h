#pragma once
#include <QDialog>

class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class DA_Item;

// "Dane dokumentu": one customs declaration. The record changes only on "Zapisz".
class TFormDokEdycja : public QDialog
{
    Q_OBJECT
public:
    explicit TFormDokEdycja(QWidget* parent = nullptr);

    // The record to edit at the next opening (not owned).
    void setItem(DA_Item* item);
    bool saved() const { return m_saved; }

    void FormActivate();
    void ButtonZapiszClick();

    // The clearance kinds offered, the first one empty.
    static const QStringList& clearanceKinds();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void AdvEditDataZgloszeniaChange(QLineEdit* field);

    DA_Item* m_item = nullptr;
    bool m_saved = false;
    bool m_fillPending = false;

    QLineEdit* m_ownNumber = nullptr;
    QLineEdit* m_documentNumber = nullptr;
    QComboBox* m_clearance = nullptr;
    QLineEdit* m_procedure = nullptr;
    QLineEdit* m_operation = nullptr;
    QLineEdit* m_sender = nullptr;
    QLineEdit* m_receiver = nullptr;
    QLineEdit* m_declarationDate = nullptr;
    QLineEdit* m_deliveryTerm = nullptr;
    QLineEdit* m_completionDate = nullptr;
    QLineEdit* m_invoice = nullptr;
    QPlainTextEdit* m_goods = nullptr;
    QPlainTextEdit* m_notes = nullptr;
};
