#pragma once
#include <QDialog>

class QLineEdit;
class QPushButton;

// "Zmiana nazwy pliku": asks for a new name of one file of an attachment. "Zapisz" is
// enabled only while the trimmed text differs from the old name.
class TFormZmiana : public QDialog
{
    Q_OBJECT
public:
    explicit TFormZmiana(QWidget* parent = nullptr);

    void setName(const QString& name);
    bool changed() const;
    QString newName() const;

private:
    void EditNazwaChange();

    QString m_oldName;
    QLineEdit* m_name = nullptr;
    QPushButton* m_save = nullptr;
};
