#pragma once
#include <QDialog>

class DA_Baza;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QProgressBar;
class QPushButton;
struct ProgramState;

// "Import danych z programu Mirovex": the other program's documents into the current
// general group. Each opening starts afresh (except the check box); the dialog stays
// open after an import so that another may follow.
class TFormImportDanych : public QDialog
{
    Q_OBJECT
public:
    TFormImportDanych(ProgramState& state, DA_Baza& baza, QWidget* parent = nullptr);

    // Marks the dialog to initialise itself when it is next shown, and shows it modally.
    int runDialog();
    // Set when an import of this opening inserted at least one document.
    bool result() const { return m_result; }
    bool importing() const { return m_importing; }

    void ButtonZapiszClick();
    void ButtonZamknijClick();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    void FormActivate();
    void AdvFileNameEditPlikClickBtn();

    ProgramState& m_state;
    DA_Baza& m_baza;
    bool m_initPending = false;
    bool m_result = false;
    bool m_importing = false;
    QLineEdit* m_file = nullptr;
    QPushButton* m_browse = nullptr;
    QLineEdit* m_group = nullptr;
    QComboBox* m_binder = nullptr;
    QComboBox* m_folder = nullptr;
    QCheckBox* m_separate = nullptr;
    QProgressBar* m_progress = nullptr;
    QPushButton* m_import = nullptr;
    QPushButton* m_close = nullptr;
};
