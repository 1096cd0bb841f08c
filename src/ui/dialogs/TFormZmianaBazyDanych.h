#pragma once
#include <QDialog>
#include <QString>

class QLineEdit;
class QPushButton;
class QRadioButton;

// Chooses the archive to open: a new one at a path (prepared here) or an existing file.
// Opening it is the caller's work. One instance lives for the run, so the radio
// choice made once stays for the next showing.
class TFormZmianaBazyDanych : public QDialog
{
    Q_OBJECT
public:
    explicit TFormZmianaBazyDanych(QWidget* parent = nullptr);

    // Path offered for a new archive.
    void setNewDatabasePath(const QString& path);
    void setDatabaseTemplate(const QString& path) { m_template = path; }

    // Clears the previous outcome, shows the dialog modally and returns the result
    // code: -1 closed without "OK", 1 a path is ready, 2 "OK" with a missing file.
    int runDialog();
    int resultCode() const { return m_result; }
    const QString& chosenPath() const { return m_chosen; }

private:
    void FormActivate();
    void AdvOfficeRadioButtonDomyslnaClick();
    void SpeedButtonZmienClick();
    void SpeedButtonWybierzClick();
    void Button4Click();

    QRadioButton* m_radioNew = nullptr;
    QRadioButton* m_radioExisting = nullptr;
    QLineEdit* m_editNew = nullptr;
    QRadioButton* m_radioServer = nullptr;
    QLineEdit* m_editServer = nullptr;
    QLineEdit* m_editExisting = nullptr;
    QPushButton* m_buttonChange = nullptr;
    QPushButton* m_buttonPick = nullptr;
    QString m_template;
    QString m_chosen;
    int m_result = -1;
};
