/*
 * Edits the customs fields of one record handed over by pointer. setItem only notes the record;
 * the fields are filled from it when the dialog is next shown, and nothing is written back until
 * Zapisz is clicked. Closing any other way therefore leaves the record untouched. The dialog can
 * be reused: each setItem starts a new round of filling and saving.
 */
#include "ui/dialogs/TFormDokEdycja.h"
#include "config/DateReading.h"
#include "db/DocumentRecord.h"
#include "ui/dialogs/DialogColours.h"
#include "ui/dialogs/DialogKeys.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

// The order gives the combo box indexes, and the text itself is what is stored in the record. The
// empty first entry lets the user choose no clearance.
const QStringList& TFormDokEdycja::clearanceKinds()
{
    static const QStringList kinds = {QString(), QStringLiteral("EKSPORT"), QStringLiteral("IMPORT"),
                                      QStringLiteral("TRANZYT"), QStringLiteral("INNE")};
    return kinds;
}

TFormDokEdycja::TFormDokEdycja(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TFormDokEdycja"));
    setWindowTitle(QStringLiteral("Dane dokumentu"));

    auto lineEdit = [this](const char* name) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QLatin1String(name));
        return e;
    };
    m_ownNumber = lineEdit("AdvEditNumerWlasny");
    m_documentNumber = lineEdit("AdvEditNumerDokumentu");
    m_clearance = new QComboBox(this);
    m_clearance->setObjectName(QStringLiteral("AdvComboBoxOdprawa"));
    m_clearance->addItems(clearanceKinds());
    m_procedure = lineEdit("AdvEditProcedura");
    m_operation = lineEdit("AdvEditCzynnosc");
    m_sender = lineEdit("AdvEditNadawca");
    m_receiver = lineEdit("AdvEditOdbiorca");
    m_declarationDate = lineEdit("AdvEditDataZgloszenia");
    m_deliveryTerm = lineEdit("AdvEditDataDostarczenia");
    m_completionDate = lineEdit("AdvEditDataZakonczenia");
    m_invoice = lineEdit("AdvEditFakturaNumer");
    m_goods = new QPlainTextEdit(this);
    m_goods->setObjectName(QStringLiteral("MemoTowar"));
    m_goods->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_notes = new QPlainTextEdit(this);
    m_notes->setObjectName(QStringLiteral("MemoUwagi"));
    m_notes->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    auto* save = new QPushButton(QStringLiteral("Zapisz"), this);
    save->setObjectName(QStringLiteral("ButtonZapisz"));
    auto* close = new QPushButton(QStringLiteral("Zamknij"), this);
    close->setObjectName(QStringLiteral("ButtonZamknij"));
    // Keeps Enter in a field from pressing a button, as push buttons in a QDialog are
    // auto-default.
    save->setAutoDefault(false);
    close->setAutoDefault(false);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Numer własny"), m_ownNumber);
    form->addRow(QStringLiteral("Numer dokumentu"), m_documentNumber);
    form->addRow(QStringLiteral("Odprawa"), m_clearance);
    form->addRow(QStringLiteral("Procedura"), m_procedure);
    form->addRow(QStringLiteral("Czynność"), m_operation);
    form->addRow(QStringLiteral("Nadawca"), m_sender);
    form->addRow(QStringLiteral("Odbiorca"), m_receiver);
    form->addRow(QStringLiteral("Data zgłoszenia"), m_declarationDate);
    form->addRow(QStringLiteral("Termin dostarczenia"), m_deliveryTerm);
    form->addRow(QStringLiteral("Data zakończenia"), m_completionDate);
    form->addRow(QStringLiteral("Numer faktury dla klienta"), m_invoice);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(save);
    buttons->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(new QLabel(QStringLiteral("Towar"), this));
    layout->addWidget(m_goods, 1);
    layout->addWidget(new QLabel(QStringLiteral("Uwagi"), this));
    layout->addWidget(m_notes, 1);
    layout->addLayout(buttons);
    resize(600, 640);

    connect(save, &QPushButton::clicked, this, &TFormDokEdycja::ButtonZapiszClick);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    // Rechecks a date at every change of its text, typed or set by code.
    for (QLineEdit* date : {m_declarationDate, m_deliveryTerm, m_completionDate})
        connect(date, &QLineEdit::textChanged, this, [this, date] { AdvEditDataZgloszeniaChange(date); });
    DialogKeys::enterMovesOn(this);
    DialogKeys::saveShortcut(this, save);
}

// Must be called before the dialog is shown. The record is not copied or deleted here, so it has
// to outlive the editing.
void TFormDokEdycja::setItem(DA_Item* item)
{
    m_item = item;
    m_saved = false;
    m_fillPending = true;
}

void TFormDokEdycja::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    FormActivate();
}

// Fills the fields once per setItem. Clearing m_fillPending keeps a later show without a new
// setItem from overwriting what the user has typed.
void TFormDokEdycja::FormActivate()
{
    if (!m_fillPending || !m_item)
        return;
    m_fillPending = false;
    m_ownNumber->setText(m_item->ownNumber);
    m_documentNumber->setText(m_item->documentNumber);
    m_procedure->setText(m_item->procedure);
    m_operation->setText(m_item->operation);
    m_sender->setText(m_item->sender);
    m_receiver->setText(m_item->receiver);
    m_declarationDate->setText(m_item->declarationDate);
    m_deliveryTerm->setText(m_item->deliveryTerm);
    m_completionDate->setText(m_item->completionDate);
    m_invoice->setText(m_item->invoiceNumber);
    // Finds the kind regardless of case: "import" selects index 2, and an empty value the empty
    // entry at 0. A text outside the list leaves -1, which shows the box with nothing selected.
    int kind = -1;
    for (int i = 0; i < clearanceKinds().size(); ++i)
        if (clearanceKinds().at(i).compare(m_item->clearance, Qt::CaseInsensitive) == 0) {
            kind = i;
            break;
        }
    m_clearance->setCurrentIndex(kind);
    m_notes->setPlainText(m_item->customsNotes);
    m_goods->setPlainText(m_item->goods);
    // setText emits no textChanged when the text stays the same, so the colours are set explicitly
    // for each date.
    for (QLineEdit* date : {m_declarationDate, m_deliveryTerm, m_completionDate})
        AdvEditDataZgloszeniaChange(date);
    m_ownNumber->setFocus();
}

// The colour is only a hint: a wrong date neither blocks saving nor is altered by it.
void TFormDokEdycja::AdvEditDataZgloszeniaChange(QLineEdit* field)
{
    DialogColours::setFieldColour(field, IsWrongDate(field->text()) ? DialogColours::wrongDate() : DialogColours::field());
}

// Copies all fields into the record in memory. Without a record it does nothing and the dialog
// stays open.
void TFormDokEdycja::ButtonZapiszClick()
{
    if (!m_item)
        return;
    m_item->ownNumber = m_ownNumber->text();
    m_item->documentNumber = m_documentNumber->text();
    m_item->procedure = m_procedure->text();
    m_item->operation = m_operation->text();
    m_item->sender = m_sender->text();
    m_item->receiver = m_receiver->text();
    m_item->declarationDate = m_declarationDate->text();
    m_item->deliveryTerm = m_deliveryTerm->text();
    m_item->completionDate = m_completionDate->text();
    m_item->invoiceNumber = m_invoice->text();
    // Index -1, where no kind is selected, is stored as an empty text.
    m_item->clearance = m_clearance->currentIndex() < 0 ? QString() : m_clearance->currentText();
    m_item->goods = m_goods->toPlainText();
    m_item->customsNotes = m_notes->toPlainText();
    // Set before accept(), so the flag is already right when the modal call returns.
    m_saved = true;
    accept();
}
