/*
 * Exercises the general and the customs document editor as a user would: a record goes in through
 * setItem(), fields are typed into and buttons clicked, and the test then looks at the record, the
 * colours and the binders. The record must change only when a save is accepted, so several tests
 * check it after a refused save or a plain close. Field colours are read from the widget's
 * palette. Where a click opens a modal dialog, its closing is queued before the click. The general
 * editor also works with the store and the binders of the rig, while the customs editor is built
 * without them.
 */
#include "EditingRig.h"
#include "ui/dialogs/DialogColours.h"
#include "ui/dialogs/TFormSegregatory.h"

#include <QAction>
#include <QCalendarWidget>
#include <QComboBox>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

using namespace editingtest;

namespace {

// Base is the background of an edit field and Text its letters: a wrong date shows in the first,
// an unknown binder in the second.
QColor fieldColour(QWidget* w) { return w->palette().color(QPalette::Base); }
QColor textColour(QWidget* w) { return w->palette().color(QPalette::Text); }

// Closes whatever modal dialog opens next, once the event loop runs.
void closeNextModal(bool* seen = nullptr)
{
    // Call this before the click that opens the dialog, as that click does not return while the
    // dialog is open. The pointer is used later, so the flag behind it must still exist when the
    // event loop runs.
    QTimer::singleShot(0, [seen] {
        if (QWidget* w = QApplication::activeModalWidget()) {
            if (seen)
                *seen = true;
            w->close();
        }
    });
}

TEST(GeneralEditor, EmptyNameIsRefusedOneBlankIsAccepted)
{
    Rig rig;
    TFormSegregator editor(rig.archive.state, rig.store());
    DA_Item item;
    // The test does not touch the notes, so they show whether saving keeps the rest of the record.
    item.notes = "bez zmian";
    editor.setItem(&item);
    editor.show();
    click(&editor, "ButtonZapisz");
    EXPECT_EQ(rig.dialogs.messages, QStringList{"Wypełnij pole [Nazwa dokumentu]!"});
    // A refused save leaves the editor open and the record untouched.
    EXPECT_FALSE(editor.saved());
    EXPECT_TRUE(editor.isVisible());
    EXPECT_TRUE(item.name.isEmpty());

    // One blank is enough because the name is not trimmed, neither for the check nor when it is
    // stored.
    typeText(child<QLineEdit>(&editor, "AdvEditNazwa"), " ");
    typeText(child<QLineEdit>(&editor, "AdvEditDataWydania"), "31-02-2024");
    // The issuer is typed into the combo box's line edit: a text that is not in its list is
    // accepted.
    typeText(child<QComboBox>(&editor, "AdvComboBoxWystawca")->lineEdit(), "Urząd Skarbowy");
    click(&editor, "ButtonZapisz");
    EXPECT_TRUE(editor.saved());
    EXPECT_FALSE(editor.isVisible());
    EXPECT_EQ(item.name, " ");
    // Dates are stored as typed, even wrong ones.
    EXPECT_EQ(item.issueDate, "31-02-2024");
    EXPECT_EQ(item.issuer, "Urząd Skarbowy");
    EXPECT_EQ(item.notes, "bez zmian");
}

TEST(GeneralEditor, WrongDatesArePinkOnOpening)
{
    Rig rig;
    TFormSegregator editor(rig.archive.state, rig.store());
    // Day first, year first, month with year and a year alone all pass. February 31, month 13 and
    // the bare number 999 turn pink. A word such as "jutro" is left alone although it is no date.
    const struct
    {
        const char* date;
        bool pink;
    } cases[] = {{"15-03-2024", false}, {"2024.03.15", false}, {"03/2024", false}, {"2024", false},
                 {"31-02-2024", true},  {"15-13-2024", true},  {"999", true},     {"jutro", false}};
    for (const auto& c : cases) {
        DA_Item item;
        item.issueDate = c.date;
        item.expiryDate = c.date;
        editor.setItem(&item);
        editor.show();
        for (const char* name : {"AdvEditDataWydania", "AdvEditDataWazosci"})
            EXPECT_EQ(fieldColour(child<QLineEdit>(&editor, name)) == DialogColours::wrongDate(), c.pink)
                << c.date << " " << name;
        // Hidden again so that each case is judged on a fresh opening.
        editor.hide();
    }
}

TEST(GeneralEditor, CalendarWritesTheChosenDateIntoItsField)
{
    Rig rig;
    TFormSegregator editor(rig.archive.state, rig.store());
    DA_Item item;
    item.expiryDate = "05-11-2023";
    editor.setItem(&item);
    editor.show();
    auto* calendar = child<QCalendarWidget>(&editor, "MonthCalendar1");
    auto* expiry = child<QLineEdit>(&editor, "AdvEditDataWazosci");
    auto* issue = child<QLineEdit>(&editor, "AdvEditDataWydania");
    EXPECT_FALSE(calendar->isVisible());

    // One handler serves both date fields and its argument says which one is meant. A second call
    // for the same field closes the calendar.
    editor.AdvEditDataWydaniaClickBtn(expiry);
    EXPECT_TRUE(calendar->isVisible());
    EXPECT_EQ(calendar->selectedDate(), QDate(2023, 11, 5));
    editor.AdvEditDataWydaniaClickBtn(expiry);
    EXPECT_FALSE(calendar->isVisible());

    // The issue date is empty, so the calendar starts from today instead of keeping November 5
    // from the other field.
    editor.AdvEditDataWydaniaClickBtn(issue);
    EXPECT_EQ(calendar->selectedDate(), QDate::currentDate());
    calendar->setSelectedDate(QDate(2024, 2, 29));
    // The date goes to the field the calendar was last opened for, as day-month-year with leading
    // zeros where needed. The calendar stays open after the choice.
    editor.MonthCalendar1Click();
    EXPECT_EQ(issue->text(), "29-02-2024");
    EXPECT_TRUE(calendar->isVisible());
}

TEST(GeneralEditor, CalendarHidesNoFieldOrButtonAndASecondClickClosesIt)
{
    Rig rig;
    TFormSegregator editor(rig.archive.state, rig.store());
    DA_Item item;
    editor.setItem(&item);
    editor.show();
    QApplication::processEvents();
    auto* calendar = child<QCalendarWidget>(&editor, "MonthCalendar1");
    auto* issue = child<QLineEdit>(&editor, "AdvEditDataWydania");
    auto* expiry = child<QLineEdit>(&editor, "AdvEditDataWazosci");
    // The button that opens the calendar is a child of the line edit itself.
    auto buttonOf = [](QLineEdit* field) { return field->findChild<QToolButton*>(); };
    // Turns a widget's place into editor coordinates, so that widgets with different parents can
    // be compared with the calendar.
    auto rectIn = [&](QWidget* w) { return QRect(w->mapTo(&editor, QPoint(0, 0)), w->size()); };
    // Clicks whatever the user sees at the widget's centre, as a real mouse would.
    auto clickOn = [&](QWidget* target) {
        const QPoint p = target->mapTo(&editor, target->rect().center());
        // childAt() returns the topmost visible child at that point. If the calendar covered the
        // button, the click would land on the calendar and the second click would not close it.
        QWidget* under = editor.childAt(p);
        ASSERT_NE(under, nullptr);
        QTest::mouseClick(under, Qt::LeftButton, {}, under->mapFrom(&editor, p));
        QApplication::processEvents();
    };
    // The width is compared only after closing: whatever opening does to it must be undone.
    const int width = editor.width();
    for (QLineEdit* field : {issue, expiry}) {
        ASSERT_NE(buttonOf(field), nullptr);
        clickOn(buttonOf(field));
        ASSERT_TRUE(calendar->isVisible()) << field->objectName().toStdString();
        const QRect shown = calendar->geometry();
        // The calendar has to start at least 10 pixels to the right of the field's edge, and the
        // next check keeps it wholly inside the editor.
        EXPECT_GE(shown.left(), rectIn(field).right() + 10);
        EXPECT_TRUE(editor.rect().contains(shown));
        // Both date fields with their buttons are in the list, so opening the calendar for one
        // must not cover the other either.
        for (QWidget* w : std::initializer_list<QWidget*>{issue, expiry, buttonOf(issue), buttonOf(expiry),
                                                          child<QWidget>(&editor, "ButtonZmienSegregator"),
                                                          child<QWidget>(&editor, "ButtonEdytuj"),
                                                          child<QWidget>(&editor, "AdvEditWartosc")})
            EXPECT_FALSE(shown.intersects(rectIn(w))) << w->objectName().toStdString();
        clickOn(buttonOf(field));
        EXPECT_FALSE(calendar->isVisible()) << field->objectName().toStdString();
        EXPECT_EQ(editor.width(), width);
    }
}

TEST(GeneralEditor, ChoosingABinderEmptiesTheFolderUnlessItIsTheSameBinder)
{
    Rig rig;
    rig.addBinder("A & B", {"Stara"});
    rig.addBinder("C", {"Nowa"});
    TFormSegregator editor(rig.archive.state, rig.store());
    DA_Item item;
    item.name = "x";
    item.binder = "A & B";
    item.folder = "Stara";
    editor.setItem(&item);
    editor.show();
    auto* binder = child<QLineEdit>(&editor, "AdvEditSegregatorName");
    auto* folder = child<QComboBox>(&editor, "AdvComboBoxTeczka");
    EXPECT_EQ(textColour(binder), QColor(Qt::black));

    click(&editor, "ButtonZmienSegregator");
    QList<QAction*> entries = editor.binderMenu()->actions();
    ASSERT_EQ(entries.size(), 2);
    // A single ampersand marks a shortcut letter in a Qt menu, so a real one in a binder's name
    // has to be doubled for display.
    EXPECT_EQ(entries[0]->text(), "A && B");
    // The first entry is the binder the document already has, so its folder "Stara" survives. The
    // second is a different binder, where that folder has no meaning, and the field is emptied.
    entries[0]->trigger();
    EXPECT_EQ(folder->currentText(), "Stara");
    entries[1]->trigger();
    EXPECT_EQ(binder->text(), "C");
    EXPECT_EQ(folder->currentText(), "");
    EXPECT_TRUE(folder->isEnabled());

    // The folder list offers the binder's folders and an empty entry, filled on opening.
    folder->showPopup();
    // The list follows the newly chosen binder: "Nowa" belongs to C, and "Stara" from the earlier
    // binder is gone.
    ASSERT_EQ(folder->count(), 2);
    EXPECT_EQ(folder->itemText(0), "Nowa");
    EXPECT_EQ(folder->itemText(1), "");
    folder->hidePopup();

    // A binder text naming no listed binder is red.
    DA_Item unknown;
    unknown.binder = "Zaginiony";
    editor.setItem(&unknown);
    // The colour is checked after a fresh opening with the new record.
    editor.hide();
    editor.show();
    EXPECT_EQ(textColour(binder), QColor(Qt::red));
}

TEST(GeneralEditor, NewFolderIsAddedToTheBinderAndReachesTheFileAndTree)
{
    Rig rig;
    rig.addBinder("B", {"Faktury"});
    rig.addBinder("Inny");
    // The binders are written first, so the file already holds the starting state that the first
    // case expects to find unchanged.
    rig.binders().write(rig.archive.state.binderFile, 1);
    const DA_Item doc = rig.archive.addGeneral(1, "Dokument");
    rig.store().RunListQuery();
    TFormSegregator editor(rig.archive.state, rig.store());

    struct Case
    {
        const char* binder;
        const char* folder;
        bool changed;
        QStringList onDisk;
    };
    // The cases build on each other. A known folder changes nothing. "Umowy" is new and is added
    // to B. With a binder that is not listed, the folder stays on the document only, and "Umowy"
    // from the second case must still be in the file.
    const Case cases[] = {
        {"B", "Faktury", false, {"B:Faktury", "Inny:"}},
        {"B", "Umowy", true, {"B:Faktury,Umowy", "Inny:"}},
        {"Zaginiony", "Luźna", false, {"B:Faktury,Umowy", "Inny:"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder);
        // Cleared for each case, so that the flag speaks only of the save that follows.
        rig.binders().setChanged(false);
        // Edit() hands a record to this callback, which lets runGeneralEditor() open the dialog on
        // it. The inner lambda plays the user and ends with a click on the save button.
        const CommandResult result = rig.commands->Edit(doc.id(), [&](DA_Item& item, bool) {
            item.binder = c.binder;   // as a record filed there would arrive
            return runGeneralEditor(editor, item, [&](TFormSegregator& d) {
                QLineEdit* folder = child<QComboBox>(&d, "AdvComboBoxTeczka")->lineEdit();
                // Selecting the old folder first makes the typed text replace it instead of being
                // added to it.
                folder->selectAll();
                typeText(folder, QString::fromUtf8(c.folder));
                click(&d, "ButtonZapisz");
            });
        });
        EXPECT_EQ(rig.binders().changed(), c.changed);
        // The tree needs rebuilding exactly in the cases where the binders changed.
        EXPECT_EQ(result.rebuildTree, c.changed);
        EXPECT_EQ(rig.bindersOnDisk(), c.onDisk);
        EXPECT_EQ(rig.stored(doc.id()).folder, QString::fromUtf8(c.folder));
    }
    // The query is run again because the categories must be read afresh before the new folder can
    // show up among them.
    rig.store().RunListQuery();
    bool treeHasFolder = false;
    for (const DA_Kategory& k : rig.store().categories.items())
        treeHasFolder |= k.kind == FilterKind::BinderFolder && k.value == "Umowy";
    EXPECT_TRUE(treeHasFolder);
}

TEST(GeneralEditor, WithoutBindersChangeShowsTheMessageAndOpensTheManager)
{
    Rig rig;
    TFormSegregator editor(rig.archive.state, rig.store());
    DA_Item item;
    editor.setItem(&item);
    editor.show();
    bool managerShown = false;
    // No binder is added in this test, so the click shows the message and then opens the manager,
    // which would wait for a user. The queued call closes it and notes that it was there.
    closeNextModal(&managerShown);
    click(&editor, "ButtonZmienSegregator");
    EXPECT_EQ(rig.dialogs.messages, QStringList{"Nie zdfefiniowano segregatorów!"});
    EXPECT_TRUE(managerShown);
}

TEST(GeneralEditor, IssuerAndPlaceListsComeFromTheGroupsDocuments)
{
    Rig rig;
    // The seeds cover what the list must leave out: an empty value, a repeated "Apteka" and a
    // document of group 2. "Zakład B" is stored first, so its second place in the result shows
    // that the entries are sorted.
    for (const auto& [group, issuer] : std::initializer_list<std::pair<int, const char*>>{
             {1, "Zakład B"}, {1, "Apteka"}, {1, ""}, {1, "Apteka"}, {2, "Obcy"}}) {
        DA_Item item;
        item.name = "d";
        item.issuer = issuer;
        item.placeOfIssue = issuer;
        // The group is switched before each save, since the document is filed under the current
        // group.
        rig.archive.state.setCurrentGroup(group);
        rig.store().Save(item);
    }
    // The last seed left group 2 current, so group 1 has to be set again before the editor opens.
    rig.archive.state.setCurrentGroup(1);
    TFormSegregator editor(rig.archive.state, rig.store());
    DA_Item item;
    item.issuer = "wpisany";
    editor.setItem(&item);
    editor.show();
    for (const char* name : {"AdvComboBoxWystawca", "AdvComboBoxMiejsceWystawienia"}) {
        auto* combo = child<QComboBox>(&editor, name);
        combo->showPopup();
        QStringList entries;
        for (int i = 0; i < combo->count(); ++i)
            entries << combo->itemText(i);
        combo->hidePopup();
        EXPECT_EQ(entries, (QStringList{"Apteka", "Zakład B"})) << name;
    }
    // Filling the list on opening must not replace the record's own text, which is not among the
    // entries.
    EXPECT_EQ(child<QComboBox>(&editor, "AdvComboBoxWystawca")->currentText(), "wpisany");
}

TEST(CustomsEditor, ClearanceIsPreselectedIgnoringCase)
{
    TFormDokEdycja editor;
    // A stored value is matched without regard to case and saved in the list's own upper-case
    // spelling, so "eksport" selects index 1 and comes back as "EKSPORT". An empty value is entry
    // 0. "REEKSPORT" is not in the list, so nothing is selected and an empty value is saved.
    const struct
    {
        const char* stored;
        int index;
        const char* saved;
    } cases[] = {{"eksport", 1, "EKSPORT"}, {"Tranzyt", 3, "TRANZYT"}, {"INNE", 4, "INNE"},
                 {"", 0, ""},               {"REEKSPORT", -1, ""}};
    for (const auto& c : cases) {
        DA_Item item;
        item.clearance = c.stored;
        item.ownNumber = "N1";
        editor.setItem(&item);
        editor.show();
        EXPECT_EQ(child<QComboBox>(&editor, "AdvComboBoxOdprawa")->currentIndex(), c.index) << c.stored;
        click(&editor, "ButtonZapisz");
        EXPECT_TRUE(editor.saved());
        EXPECT_EQ(item.clearance, c.saved) << c.stored;
        EXPECT_EQ(item.ownNumber, "N1");
    }
}

TEST(CustomsEditor, DateFieldsTurnPinkWhileTyping)
{
    TFormDokEdycja editor;
    DA_Item item;
    item.deliveryTerm = "2024-13-01";
    editor.setItem(&item);
    editor.show();
    // A wrong date that came with the record is pink at once, without any typing.
    EXPECT_EQ(fieldColour(child<QLineEdit>(&editor, "AdvEditDataDostarczenia")), DialogColours::wrongDate());
    auto* date = child<QLineEdit>(&editor, "AdvEditDataZgloszenia");
    // An empty date field is not marked as wrong.
    EXPECT_NE(fieldColour(date), DialogColours::wrongDate());
    typeText(date, "2024-13");
    EXPECT_EQ(fieldColour(date), DialogColours::wrongDate());
    // Two backspaces leave "2024-", and "12" completes it to December 2024, a valid year and
    // month, so the colour has to go away again.
    QTest::keyClick(date, Qt::Key_Backspace);
    QTest::keyClick(date, Qt::Key_Backspace);
    typeText(date, "12");
    EXPECT_NE(fieldColour(date), DialogColours::wrongDate());

    // Closing leaves the record alone; saving empty fields is accepted.
    click(&editor, "ButtonZamknij");
    EXPECT_FALSE(editor.saved());
    // The pink date in the record is kept as it was, since closing corrects nothing.
    EXPECT_EQ(item.deliveryTerm, "2024-13-01");
    // Unlike the general editor, this one has no field that must be filled in before saving.
    DA_Item empty;
    editor.setItem(&empty);
    editor.show();
    click(&editor, "ButtonZapisz");
    EXPECT_TRUE(editor.saved());
}

} // namespace
