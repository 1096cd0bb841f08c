#pragma once
#include <QDialog>

class QCalendarWidget;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class DA_Baza;
class DA_Item;
class DropDownComboBox;
class TFormSegregatory;
struct ProgramState;

// "Dokument": one document of a general group. The record changes only on "Zapisz";
// a folder typed that the chosen binder lacks is added to the binder list.
class TFormSegregator : public QDialog
{
    Q_OBJECT
public:
    // manager: the binder manager opened by "Zarządzaj ..." (not owned; one is made
    // when none is given).
    TFormSegregator(ProgramState& state, DA_Baza& baza, TFormSegregatory* manager = nullptr, QWidget* parent = nullptr);

    // The record to edit at the next opening (not owned).
    void setItem(DA_Item* item);
    bool saved() const { return m_saved; }

    void FormActivate();
    void ButtonZapiszClick();
    void ButtonZmienSegregatorClick();
    void chooseSegregator(const QString& binderName);
    void ButtonEdytujClick();
    void AdvEditDataWydaniaClickBtn(QLineEdit* dateField);
    void MonthCalendar1Click();

    QMenu* binderMenu() const { return m_binderMenu; }
    TFormSegregatory* manager() const { return m_manager; }

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void colourBinderName();
    void colourDate(QLineEdit* field);
    void placeCalendar(QLineEdit* field);
    void hideCalendar();
    void reserveCalendarRoom(bool reserve);
    void AdvComboBoxTeczkaDropDown();
    void AdvComboBoxWystawcaDropDown();
    void AdvComboBoxMiejsceWystawieniaDropDown();

    ProgramState& m_state;
    DA_Baza& m_baza;
    TFormSegregatory* m_manager = nullptr;
    DA_Item* m_item = nullptr;
    bool m_saved = false;
    bool m_fillPending = false;
    QLineEdit* m_calendarField = nullptr;   // the date field the calendar stands at
    int m_calendarRoom = 0;                  // width added to the dialog for the calendar

    QLineEdit* m_name = nullptr;
    QLineEdit* m_number = nullptr;
    DropDownComboBox* m_issuer = nullptr;
    DropDownComboBox* m_place = nullptr;
    QLineEdit* m_issueDate = nullptr;
    QLineEdit* m_expiryDate = nullptr;
    QLineEdit* m_value = nullptr;
    QLineEdit* m_binder = nullptr;
    DropDownComboBox* m_folder = nullptr;
    QPlainTextEdit* m_notes = nullptr;
    QPushButton* m_chooseBinder = nullptr;
    QPushButton* m_manage = nullptr;
    QPushButton* m_save = nullptr;
    QPushButton* m_close = nullptr;
    QCalendarWidget* m_calendar = nullptr;
    QMenu* m_binderMenu = nullptr;
};
