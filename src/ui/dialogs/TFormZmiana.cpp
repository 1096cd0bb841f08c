/*
 * Asks for a file name in one line edit and lets the save button follow what is typed. setName()
 * stores the trimmed old name and fills the field; after that EditNazwaChange() compares on each
 * text change. The dialog renames nothing itself: it is accepted or rejected, and newName() gives
 * the trimmed text.
 */
#include "ui/dialogs/TFormZmiana.h"
#include "ui/dialogs/DialogKeys.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TFormZmiana::TFormZmiana(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TFormZmiana"));
    setWindowTitle(QStringLiteral("Zmiana nazwy pliku"));
    m_name = new QLineEdit(this);
    m_name->setObjectName(QStringLiteral("EditNazwa"));
    QFont bold = m_name->font();
    bold.setBold(true);
    m_name->setFont(bold);
    m_name->setMinimumWidth(360);
    m_save = new QPushButton(QStringLiteral("Zapisz"), this);
    m_save->setObjectName(QStringLiteral("ButtonAktywuj"));
    m_save->setEnabled(false);
    m_save->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("Anuluj"), this);
    cancel->setObjectName(QStringLiteral("ButtonAnuluj"));

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_save);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Nazwa pliku"), this));
    layout->addWidget(m_name);
    layout->addLayout(buttons);

    connect(m_name, &QLineEdit::textChanged, this, &TFormZmiana::EditNazwaChange);
    connect(m_save, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    DialogKeys::enterMovesOn(this, m_save);
}

void TFormZmiana::setName(const QString& name)
{
    m_oldName = name.trimmed();
    m_name->setText(m_oldName);
    // Needed because setText() sends no textChanged when the field already holds that text: with
    // "b" typed over "a", a following setName("b") would leave the button enabled.
    EditNazwaChange();
}

// Blanks at the ends do not count, so "a.pdf " against "a.pdf" is unchanged.
bool TFormZmiana::changed() const { return newName() != m_oldName; }
QString TFormZmiana::newName() const { return m_name->text().trimmed(); }

void TFormZmiana::EditNazwaChange() { m_save->setEnabled(changed()); }
