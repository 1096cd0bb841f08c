#pragma once
#include <QDialog>

class QCheckBox;
class QComboBox;
class QSpinBox;
class QLineEdit;
class QPlainTextEdit;
class QTabWidget;
class QTableWidget;
class GroupList;
struct Settings;
struct InboxWatch;

// "Ustawienia programu": the settings in memory and the names and visibility of the
// six groups. Shows the current values at each opening and takes them only on
// "Zapisz"; whoever opens it writes the files after a "Zapisz" (EditingDialogs).
class TFormUstawieniaProgramu : public QDialog
{
    Q_OBJECT
public:
    TFormUstawieniaProgramu(Settings& settings, GroupList& groups, QWidget* parent = nullptr);

    // The page (1 to 3) to show at the next opening; another number keeps the last one.
    void openOnPage(int page) { m_page = page; }

    void FormActivate();
    void Button1Click();
    void browsePdfProgram();

    QTabWidget* pages() const { return m_pages; }
    QTableWidget* inboxTable() const { return m_inboxes; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    QWidget* buildGeneralPage();
    QWidget* buildMailPage();
    QWidget* buildGroupsPage();
    QWidget* buildTemplatePage();
    QWidget* buildInboxPage();
    void addInboxRow(const InboxWatch& watch);
    void chooseInboxFolder();

    Settings& m_settings;
    GroupList& m_groups;
    int m_page = 1;

    QTabWidget* m_pages = nullptr;
    QCheckBox* m_checkUpdate = nullptr;
    QCheckBox* m_maxStart = nullptr;
    QCheckBox* m_searchFileText = nullptr;
    QLineEdit* m_pdfProgram = nullptr;
    QSpinBox* m_trashDays = nullptr;
    QComboBox* m_topMargin = nullptr;
    QComboBox* m_margins = nullptr;
    QLineEdit* m_header = nullptr;
    QCheckBox* m_reportRange = nullptr;
    QCheckBox* m_reportTotal = nullptr;

    QLineEdit* m_smtpServer = nullptr;
    QCheckBox* m_ssl = nullptr;
    QLineEdit* m_port = nullptr;
    QLineEdit* m_user = nullptr;
    QLineEdit* m_password = nullptr;
    QCheckBox* m_savePassword = nullptr;
    QLineEdit* m_fromName = nullptr;
    QLineEdit* m_fromAddress = nullptr;
    QLineEdit* m_copyTo = nullptr;

    QLineEdit* m_groupNames[6] = {};
    QCheckBox* m_groupVisible[6] = {};

    QLineEdit* m_mailSubject = nullptr;
    QPlainTextEdit* m_mailBody = nullptr;

    QCheckBox* m_pdfTextLayer = nullptr;
    QTableWidget* m_inboxes = nullptr;
    QCheckBox* m_inboxAutomatic = nullptr;
};
