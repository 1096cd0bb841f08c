/*
 * Lays out the summary label, the document buttons and the search box in one row, and turns the
 * events of the search box into the strip's own signals. Clicks on the buttons are not handled
 * here; they are reached through the accessors.
 */
#include "ui/main/ListToolStrip.h"
#include "ui/icons/ProgramIcons.h"

#include <QAction>
#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <QToolButton>

namespace {

QToolButton* toolButton(QWidget* parent, const char* name, const QString& text)
{
    auto* b = new QToolButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setText(text);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    b->setAutoRaise(true);
    return b;
}

QIcon searchIcon(bool holdsText)
{
    return ProgramIcons::icon(holdsText ? ProgramIcons::Id::SearchClear : ProgramIcons::Id::Search);
}

} // namespace

ListToolStrip::ListToolStrip(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("PanelNarzedzia"));
    m_summary = new QLabel(this);
    m_summary->setObjectName(QStringLiteral("PanelPodsumowanie"));
    m_summary->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_summary->setContentsMargins(0, 0, 30, 0);

    m_add = toolButton(this, "SpeedButtonDodajForm", QStringLiteral("Dodaj"));
    m_addXml = toolButton(this, "SpeedButtonDodajXML", QStringLiteral("Dodaj XML"));
    m_edit = toolButton(this, "SpeedButtonEdytuj", QStringLiteral("Edytuj"));
    m_delete = toolButton(this, "SpeedButtonUsun", QStringLiteral("Usuń"));
    m_print = toolButton(this, "SpeedButtonWydruk", QStringLiteral("Wydruk"));
    // Hidden but still added to the layout below, which gives a hidden widget no room; calling
    // show() is enough to make it appear in its place.
    m_addXml->hide();

    m_search = new QLineEdit(this);
    m_search->setObjectName(QStringLiteral("ButtonedEditFiltr"));
    m_search->setMinimumWidth(220);
    m_search->setPlaceholderText(QStringLiteral("Szukaj"));
    // Starts with the icon for an empty box, as textChanged has not fired yet. The action must
    // exist before the handler below, which changes its icon.
    m_searchButton = m_search->addAction(searchIcon(false), QLineEdit::TrailingPosition);
    m_searchButton->setObjectName(QStringLiteral("ButtonedEditFiltrRightButton"));
    // Only the signal goes out; the text stays until a receiver changes it.
    connect(m_searchButton, &QAction::triggered, this, &ListToolStrip::searchCleared);
    // textChanged also fires when code sets the text, so clearing a filled box from code swaps the
    // icon back and emits searchEdited as well.
    connect(m_search, &QLineEdit::textChanged, this, [this] {
        m_searchButton->setIcon(searchIcon(!m_search->text().isEmpty()));
        Q_EMIT searchEdited();
    });
    connect(m_search, &QLineEdit::returnPressed, this, &ListToolStrip::searchSubmitted);
    m_help = toolButton(this, "SpeedButton3", QStringLiteral("?"));
    m_help->setToolTip(QStringLiteral("Pomoc do wyszukiwania"));

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    // The label alone has a stretch factor, so it takes the spare width and keeps the buttons and
    // the search box at the right.
    layout->addWidget(m_summary, 1);
    for (QWidget* w : std::initializer_list<QWidget*>{m_add, m_addXml, m_edit, m_delete, m_print, m_search, m_help})
        layout->addWidget(w);
}
