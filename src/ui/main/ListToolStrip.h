#pragma once
#include <QWidget>

class QAction;
class QLabel;
class QLineEdit;
class QToolButton;

// The strip over the document list: the count and total, the document buttons and
// the search box.
class ListToolStrip : public QWidget
{
    Q_OBJECT
public:
    explicit ListToolStrip(QWidget* parent = nullptr);

    QLabel* summary() const { return m_summary; }
    QLineEdit* search() const { return m_search; }
    QAction* searchButton() const { return m_searchButton; }
    QToolButton* addButton() const { return m_add; }
    QToolButton* addXmlButton() const { return m_addXml; }
    QToolButton* editButton() const { return m_edit; }
    QToolButton* deleteButton() const { return m_delete; }
    QToolButton* printButton() const { return m_print; }
    QToolButton* searchHelpButton() const { return m_help; }

Q_SIGNALS:
    void searchEdited();       // every keystroke
    void searchSubmitted();    // Enter
    void searchCleared();      // the box's own button

private:
    QLabel* m_summary = nullptr;
    QLineEdit* m_search = nullptr;
    QAction* m_searchButton = nullptr;
    QToolButton* m_add = nullptr;
    QToolButton* m_addXml = nullptr;
    QToolButton* m_edit = nullptr;
    QToolButton* m_delete = nullptr;
    QToolButton* m_print = nullptr;
    QToolButton* m_help = nullptr;
};
