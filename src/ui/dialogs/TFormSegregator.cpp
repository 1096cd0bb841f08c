/*
 * Edits one DA_Item and writes the fields back only when saving passes its check. setItem arms a
 * pending fill, the next show event lets FormActivate copy the record into the widgets once, and
 * ButtonZapiszClick copies them back and accepts. Binder and folder belong together: choosing
 * another binder clears the folder, and the folder list is read from the binder as it drops down.
 * One calendar serves both date fields; m_calendarField says which one it fills, and the focus
 * filter moves or hides it. Binders are looked up by name in the shared ProgramState whenever they
 * are needed.
 */
#include "ui/dialogs/TFormSegregator.h"
#include "config/BinderRules.h"
#include "config/DateReading.h"
#include "config/ProgramState.h"
#include "base/UserDialogs.h"
#include "db/DocumentStore.h"
#include "lang/LangAdmin.h"
#include "ui/dialogs/DialogColours.h"
#include "ui/dialogs/DialogKeys.h"
#include "ui/dialogs/DropDownComboBox.h"
#include "ui/dialogs/TFormSegregatory.h"

#include <QAction>
#include <QCalendarWidget>
#include <QEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

TFormSegregator::TFormSegregator(ProgramState& state, DA_Baza& baza, TFormSegregatory* manager, QWidget* parent)
    : QDialog(parent), m_state(state), m_baza(baza), m_manager(manager)
{
    setObjectName(QStringLiteral("TFormSegregator"));
    setWindowTitle(QStringLiteral("Dokument"));
    // A manager made here is a child of this dialog and is destroyed with it; one passed in keeps
    // its own owner.
    if (!m_manager)
        m_manager = new TFormSegregatory(state.binders, this);

    auto lineEdit = [this](const char* name) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QLatin1String(name));
        return e;
    };
    auto comboBox = [this](const char* name) {
        auto* c = new DropDownComboBox(this);
        c->setObjectName(QLatin1String(name));
        c->setEditable(true);
        // Typed text stays in the edit field and is not added to the list, which is filled through
        // replaceEntries alone.
        c->setInsertPolicy(QComboBox::NoInsert);
        return c;
    };
    m_name = lineEdit("AdvEditNazwa");
    m_number = lineEdit("AdvEditNumer");
    m_issuer = comboBox("AdvComboBoxWystawca");
    m_place = comboBox("AdvComboBoxMiejsceWystawienia");
    m_issueDate = lineEdit("AdvEditDataWydania");
    m_expiryDate = lineEdit("AdvEditDataWazosci");
    for (QLineEdit* date : {m_issueDate, m_expiryDate}) {
        QAction* button = date->addAction(style()->standardIcon(QStyle::SP_FileDialogDetailedView), QLineEdit::TrailingPosition);
        button->setObjectName(date->objectName() + QStringLiteral("Button"));
        button->setToolTip(QStringLiteral("Kalendarz"));
        // The field is captured by value, so one handler serves both buttons and knows which date
        // was meant.
        connect(button, &QAction::triggered, this, [this, date] { AdvEditDataWydaniaClickBtn(date); });
    }
    m_value = lineEdit("AdvEditWartosc");
    m_value->setAlignment(Qt::AlignRight);
    m_binder = lineEdit("AdvEditSegregatorName");
    // The name changes only through the menu, so chooseSegregator can keep the folder in step with
    // it.
    m_binder->setReadOnly(true);
    QFont bold = m_binder->font();
    bold.setBold(true);
    m_binder->setFont(bold);
    m_chooseBinder = new QPushButton(QStringLiteral("Zmień ..."), this);
    m_chooseBinder->setObjectName(QStringLiteral("ButtonZmienSegregator"));
    m_manage = new QPushButton(QStringLiteral("Zarządzaj ..."), this);
    m_manage->setObjectName(QStringLiteral("ButtonEdytuj"));
    m_folder = comboBox("AdvComboBoxTeczka");
    m_notes = new QPlainTextEdit(this);
    m_notes->setObjectName(QStringLiteral("MemoUwagi"));
    m_notes->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_save = new QPushButton(QStringLiteral("Zapisz"), this);
    m_save->setObjectName(QStringLiteral("ButtonZapisz"));
    m_close = new QPushButton(QStringLiteral("Zamknij"), this);
    m_close->setObjectName(QStringLiteral("ButtonZamknij"));
    // Enter should not press save or close while the user is moving through the fields.
    m_save->setAutoDefault(false);
    m_close->setAutoDefault(false);

    m_binderMenu = new QMenu(this);
    m_binderMenu->setObjectName(QStringLiteral("PopupMenuSegregatory"));

    // The calendar stands in a strip added to the right of the fields while it is shown,
    // so it hides no field or button.
    m_calendar = new QCalendarWidget(this);
    m_calendar->setObjectName(QStringLiteral("MonthCalendar1"));
    // Polish like every caption, whatever the system's locale says.
    m_calendar->setLocale(QLocale(QLocale::Polish, QLocale::Poland));
    m_calendar->setFirstDayOfWeek(Qt::Monday);
    m_calendar->setSelectedDate(QDate::currentDate());
    // The calendar is in no layout and is placed by hand, so it needs its own background to cover
    // whatever lies beneath it.
    m_calendar->setAutoFillBackground(true);
    m_calendar->hide();

    auto* binderRow = new QHBoxLayout;
    binderRow->addWidget(m_binder, 1);
    binderRow->addWidget(m_chooseBinder);
    binderRow->addWidget(m_manage);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Nazwa dokumentu"), m_name);
    form->addRow(QStringLiteral("Numer / Identyfikator / Kod"), m_number);
    form->addRow(QStringLiteral("Wystawca"), m_issuer);
    form->addRow(QStringLiteral("Miejsce wystawienia"), m_place);
    form->addRow(QStringLiteral("Data wystawienia"), m_issueDate);
    form->addRow(QStringLiteral("Ważny do dnia"), m_expiryDate);
    form->addRow(QStringLiteral("Wartość"), m_value);
    form->addRow(QStringLiteral("Segregator"), binderRow);
    form->addRow(QStringLiteral("Teczka / Sprawa"), m_folder);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_save);
    buttons->addWidget(m_close);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(new QLabel(QStringLiteral("Opis"), this));
    layout->addWidget(m_notes, 1);
    layout->addLayout(buttons);
    resize(620, 560);

    connect(m_save, &QPushButton::clicked, this, &TFormSegregator::ButtonZapiszClick);
    connect(m_close, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_chooseBinder, &QPushButton::clicked, this, &TFormSegregator::ButtonZmienSegregatorClick);
    connect(m_manage, &QPushButton::clicked, this, &TFormSegregator::ButtonEdytujClick);
    // The three lists are filled just before they open, so they reflect the binders and the store
    // at that moment.
    connect(m_folder, &DropDownComboBox::aboutToShowPopup, this, &TFormSegregator::AdvComboBoxTeczkaDropDown);
    connect(m_issuer, &DropDownComboBox::aboutToShowPopup, this, &TFormSegregator::AdvComboBoxWystawcaDropDown);
    connect(m_place, &DropDownComboBox::aboutToShowPopup, this, &TFormSegregator::AdvComboBoxMiejsceWystawieniaDropDown);
    connect(m_calendar, &QCalendarWidget::clicked, this, &TFormSegregator::MonthCalendar1Click);

    // Entering a control moves or hides the calendar.
    for (QWidget* w : std::initializer_list<QWidget*>{m_name, m_number, m_issuer, m_place, m_issueDate, m_expiryDate,
                                                      m_value, m_binder, m_folder, m_notes, m_chooseBinder, m_manage,
                                                      m_save, m_close})
        w->installEventFilter(this);
    DialogKeys::enterMovesOn(this);
    DialogKeys::saveShortcut(this, m_save);
}

void TFormSegregator::setItem(DA_Item* item)
{
    // The widgets are not touched yet. The record is not copied, so it must outlive the dialog's
    // use of it: saving writes through this pointer.
    m_item = item;
    m_saved = false;
    m_fillPending = true;
}

void TFormSegregator::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Runs at every show, but the pending flag lets only the first one after setItem fill the
    // fields, so text already typed survives the window being hidden and shown again.
    FormActivate();
}

bool TFormSegregator::eventFilter(QObject* watched, QEvent* event)
{
    // Entering a date field moves a visible calendar but does not open one; entering another
    // watched control closes it. The calendar itself is not watched, so clicking a day does not
    // hide it. The event is passed on in either case.
    if (event->type() == QEvent::FocusIn) {
        if (watched == m_issueDate || watched == m_expiryDate) {
            if (m_calendar->isVisible())
                placeCalendar(static_cast<QLineEdit*>(watched));
        } else {
            hideCalendar();
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TFormSegregator::FormActivate()
{
    if (!m_fillPending || !m_item)
        return;
    m_fillPending = false;
    m_name->setText(m_item->name);
    m_number->setText(m_item->number);
    m_value->setText(m_item->value);
    m_binder->setText(m_item->binder);
    // Suggestions left from the previous record are dropped first, then the record's own text is
    // put in.
    m_issuer->replaceEntries({});
    m_issuer->setEditText(m_item->issuer);
    m_place->replaceEntries({});
    m_place->setEditText(m_item->placeOfIssue);
    m_folder->replaceEntries({});
    m_folder->setEditText(m_item->folder);
    // A folder has meaning only within a binder, so without one the box is locked, though it still
    // shows the stored text.
    m_folder->setEnabled(!m_binder->text().isEmpty());
    m_notes->setPlainText(m_item->notes);
    m_issueDate->setText(m_item->issueDate);
    m_expiryDate->setText(m_item->expiryDate);
    colourDate(m_issueDate);
    colourDate(m_expiryDate);
    colourBinderName();
    hideCalendar();
    m_name->setFocus();
}

void TFormSegregator::colourDate(QLineEdit* field)
{
    DialogColours::setFieldColour(field, IsWrongDate(field->text()) ? DialogColours::wrongDate() : DialogColours::field());
}

void TFormSegregator::colourBinderName()
{
    // The record holds only a binder name, which may no longer be in the list; red marks such a
    // name.
    const bool listed = m_state.binders.find(m_binder->text()) != nullptr;
    DialogColours::setTextColour(m_binder, listed ? QColor(Qt::black) : QColor(Qt::red));
}

// ---------------------------------------------------------------- calendar

void TFormSegregator::reserveCalendarRoom(bool reserve)
{
    // Example: a calendar 250 wide needs 260. A dialog 620 wide with a right margin of 9 grows to
    // 880 with a margin of 269, and hiding takes it back to 620 and 9. Fields keep their width
    // because the margin absorbs the whole difference.
    const int room = reserve ? m_calendar->sizeHint().width() + 10 : 0;
    // Makes repeated calls harmless; otherwise each move of the calendar would lay out and resize
    // the dialog again.
    if (room == m_calendarRoom)
        return;
    // Worked out from the current width, so a size the user has dragged meanwhile is kept. It is
    // read before the margins change because the new layout may itself alter the width.
    const int targetWidth = width() - m_calendarRoom + room;
    QMargins margins = layout()->contentsMargins();
    margins.setRight(margins.right() - m_calendarRoom + room);
    m_calendarRoom = room;
    // Margins first: the layout's minimum width must not hold the dialog wide.
    layout()->setContentsMargins(margins);
    layout()->activate();
    resize(targetWidth, height());
}

void TFormSegregator::placeCalendar(QLineEdit* field)
{
    m_calendarField = field;
    // The room comes first, so that the field's position is measured in the widened dialog.
    reserveCalendarRoom(true);
    const QSize size = m_calendar->sizeHint();
    const int x = field->mapTo(this, QPoint(field->width() + 10, 0)).x();
    // The calendar starts level with the field but moves up to stay inside. In a dialog 560 high,
    // a calendar of 200 beside a field at 400 is placed at 360. If the dialog is lower than the
    // calendar, it starts at 0.
    const int y = qMax(0, qMin(field->mapTo(this, QPoint(0, 0)).y(), height() - size.height()));
    m_calendar->setGeometry(x, y, size.width(), size.height());
    m_calendar->raise();
}

void TFormSegregator::hideCalendar()
{
    // m_calendarField keeps its value, which is why the button handler also asks whether the
    // calendar is visible.
    m_calendar->hide();
    reserveCalendarRoom(false);
}

void TFormSegregator::AdvEditDataWydaniaClickBtn(QLineEdit* dateField)
{
    // A second click on the same button closes the calendar, while the other field's button moves
    // it there.
    if (m_calendarField == dateField && m_calendar->isVisible()) {
        hideCalendar();
        return;
    }
    placeCalendar(dateField);
    QDate date;
    ReadDateValue(dateField->text(), &date);
    // Text that gives no valid date leaves the calendar on today.
    m_calendar->setSelectedDate(date.isValid() ? date : QDate::currentDate());
    m_calendar->show();
}

void TFormSegregator::MonthCalendar1Click()
{
    // Day and month get two digits, so the 5th of March begins "05-03". The calendar stays open,
    // so another day can be picked.
    if (m_calendarField)
        m_calendarField->setText(m_calendar->selectedDate().toString(QStringLiteral("dd-MM-yyyy")));
}

// ---------------------------------------------------------------- binders

void TFormSegregator::ButtonZmienSegregatorClick()
{
    if (m_state.binders.items().isEmpty()) {
        UserDialogs::current().showMessage(GetText(QStringLiteral("KOM"), QStringLiteral("Nie zdfefiniowano segregatorów!")));
        // With nothing to choose from, the user is taken straight to the manager, where binders
        // are looked after.
        ButtonEdytujClick();
        return;
    }
    // Clearing also deletes the menu's own old actions, and their connections go with them.
    m_binderMenu->clear();
    for (const Segregator& s : m_state.binders.items()) {
        // Shown as typed: a menu would take "&" for a shortcut mark.
        QString caption = s.name;
        QAction* a = m_binderMenu->addAction(caption.replace(QChar('&'), QStringLiteral("&&")));
        // Copied for the lambda, because popup() returns at once and the choice comes after this
        // loop is over. It is the unchanged name: "A & B" has the caption "A && B" but is passed
        // on as "A & B".
        const QString name = s.name;
        connect(a, &QAction::triggered, this, [this, name] { chooseSegregator(name); });
    }
    m_binderMenu->popup(m_chooseBinder->mapToGlobal(QPoint(0, 0)));
}

void TFormSegregator::chooseSegregator(const QString& binderName)
{
    // Picking the same binder again must not wipe the folder.
    if (binderName == m_binder->text())
        return;
    m_binder->setText(binderName);
    // The old folder belongs to the previous binder, so both its list and its text go.
    m_folder->replaceEntries({});
    m_folder->setEditText(QString());
    m_folder->setEnabled(!m_binder->text().isEmpty());
    colourBinderName();
}

void TFormSegregator::ButtonEdytujClick()
{
    const Segregator* s = m_state.binders.find(m_binder->text());
    // A name not in the list gives the manager an empty id.
    m_manager->positionOn(s ? s->id() : QString());
    m_manager->exec();
    // The binder list may have changed meanwhile, so the name is looked up again; the field's text
    // stays as it was. The pointer found before the manager ran is not used after it.
    colourBinderName();
    m_state.binders.sortByName();
}

// ---------------------------------------------------------------- drop-down lists

void TFormSegregator::AdvComboBoxTeczkaDropDown()
{
    QStringList entries;
    if (const Segregator* s = m_state.binders.find(m_binder->text())) {
        entries = s->folders();
        // An empty entry closes the list so that the folder can be unset: two folders give three
        // entries. An unknown binder gives an empty list.
        entries << QString();
    }
    m_folder->replaceEntries(entries);
}

void TFormSegregator::AdvComboBoxWystawcaDropDown()
{
    m_issuer->replaceEntries(m_baza.IssuerSuggestions());
}

void TFormSegregator::AdvComboBoxMiejsceWystawieniaDropDown()
{
    m_place->replaceEntries(m_baza.PlaceSuggestions());
}

// ---------------------------------------------------------------- save

void TFormSegregator::ButtonZapiszClick()
{
    if (!m_item)
        return;
    // Checked before the first assignment, so a refused save leaves the record untouched and the
    // dialog open.
    if (m_name->text().isEmpty()) {
        UserDialogs::current().showMessage(GetText(QStringLiteral("KOM"), QStringLiteral("Wypełnij pole [Nazwa dokumentu]!")));
        m_name->setFocus();
        return;
    }
    m_item->name = m_name->text();
    m_item->number = m_number->text();
    m_item->binder = m_binder->text();
    m_item->value = m_value->text();
    m_item->issuer = m_issuer->currentText();
    m_item->placeOfIssue = m_place->currentText();
    m_item->folder = m_folder->currentText();
    m_item->notes = m_notes->toPlainText();
    m_item->issueDate = m_issueDate->text();
    m_item->expiryDate = m_expiryDate->text();
    // Takes the binder and folder from the record, so it has to follow the assignments above.
    BinderRules::AddTypedFolder(m_state.binders, m_item->binder, m_item->folder);
    // Set before accept() ends the dialog, so the caller finds it when exec() returns. Closing
    // without saving leaves the false from setItem.
    m_saved = true;
    accept();
}
