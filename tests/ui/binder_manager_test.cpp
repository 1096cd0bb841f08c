/*
 * Drives the binder manager dialog through its widgets and checks that the list rows, the edit
 * fields and the binder collection agree after each action. ManagerRig ties one manager to the
 * binders of its rig, so a test can act on the dialog and read the result straight from binders().
 * A test that looks at the changed flag clears it first, because adding binders and opening the
 * dialog come before the action it wants to judge. The last two tests go further: one opens the
 * manager from the document editor, the other reads the list's pixels.
 */
#include "EditingRig.h"
#include "ui/dialogs/GridLinesDelegate.h"
#include "ui/dialogs/TFormSegregatory.h"

#include <QImage>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>

using namespace editingtest;

namespace {

// Reads column 0 from top to bottom, so a comparison with the result checks the order of the rows
// as well as their names.
QStringList rowNames(QTreeWidget* list)
{
    QStringList names;
    for (int r = 0; r < list->topLevelItemCount(); ++r)
        names << list->topLevelItem(r)->text(0);
    return names;
}

// The base Rig is built before the manager and destroyed after it, so the binders handed to the
// manager outlive it.
struct ManagerRig : Rig
{
    ManagerRig() : manager(binders()) {}
    // The position is set before the window is shown. Without an id the first binder is selected,
    // if there is one.
    void open(const QString& id = {})
    {
        manager.positionOn(id);
        manager.show();
    }
    QTreeWidget* list() { return child<QTreeWidget>(&manager, "ListViewSegregatory"); }
    QLineEdit* name() { return child<QLineEdit>(&manager, "AdvEditSegregatorNazwa"); }
    TFormSegregatory manager;
};

TEST(BinderManager, NewBindersAreNumberedFromTwo)
{
    ManagerRig rig;
    rig.binders().setChanged(false);
    rig.open();
    EXPECT_FALSE(child<QWidget>(&rig.manager, "AdvPanelDaneSegregatora")->isVisible());
    // The first binder gets the plain name and the counter joins in only when that name is taken,
    // so three clicks give no number, (2) and (3).
    for (int i = 0; i < 3; ++i)
        click(&rig.manager, "ButtonDodaj");
    EXPECT_EQ(rowNames(rig.list()),
              (QStringList{"Nowy segregator", "Nowy segregator (2)", "Nowy segregator (3)"}));
    // The newest binder is the selected one, and its name field has the focus, ready for typing
    // over the proposed name.
    EXPECT_EQ(rig.manager.selectedBinderId(), rig.binders().items()[2].id());
    EXPECT_EQ(rig.name()->text(), "Nowy segregator (3)");
    EXPECT_EQ(rig.manager.focusWidget(), rig.name());
    EXPECT_TRUE(rig.binders().changed());
}

TEST(BinderManager, ATakenNameIsNotTakenOneMoreLetterIs)
{
    ManagerRig rig;
    rig.addBinder("Auto");
    rig.addBinder("Dom");
    rig.binders().setChanged(false);
    rig.open(rig.binders().items()[1].id());
    EXPECT_EQ(rig.name()->text(), "Dom");

    // Pasted over the whole name: one change.
    rig.name()->selectAll();
    // insert() replaces the selection in a single edit. Typing the letters one by one would pass
    // through "A", "Au" and "Aut", which are free names and would each be stored on the way.
    rig.name()->insert("Auto");
    // The refused name stays visible in the field, while the binder and its row keep the last
    // accepted one and nothing counts as changed.
    EXPECT_EQ(rig.binders().items()[1].name, "Dom");
    EXPECT_EQ(rig.list()->topLevelItem(1)->text(0), "Dom");
    EXPECT_EQ(rig.name()->text(), "Auto");
    EXPECT_FALSE(rig.binders().changed());

    // The field still holds "Auto", so this one letter makes "Autoł", which no other binder has,
    // and the edit goes through to the binder, the row and the title.
    typeText(rig.name(), "ł");
    EXPECT_EQ(rig.binders().items()[1].name, "Autoł");
    EXPECT_EQ(rig.list()->topLevelItem(1)->text(0), "Autoł");
    EXPECT_TRUE(child<QLabel>(&rig.manager, "AdvPanelSegregatorTitle")->text().contains("Autoł"));
    EXPECT_TRUE(rig.binders().changed());
}

TEST(BinderManager, FolderLinesLocationAndNotesGoStraightIntoTheList)
{
    ManagerRig rig;
    rig.addBinder("Auto");
    rig.open();
    auto* memo = child<QPlainTextEdit>(&rig.manager, "MemoTeczki");
    memo->setFocus();
    // Four lines become two folders: blanks and the tab around a name are cut off, the empty line
    // is dropped, and "serwis" counts as a repeat of "Serwis" because case is ignored.
    typeText(memo, "  Serwis  \n\n\tUbezpieczenie\nserwis\n");
    typeText(child<QLineEdit>(&rig.manager, "AdvEditSegregatorLokalizacja"), "Szafa 1");
    typeText(child<QLineEdit>(&rig.manager, "AdvEditSegregatorUwagi"), "Uwagi");
    const Segregator& s = rig.binders().items()[0];
    EXPECT_EQ(s.folders(), (QStringList{"Serwis", "Ubezpieczenie"}));
    EXPECT_EQ(s.address, "Szafa 1");
    EXPECT_EQ(s.notes, "Uwagi");
    // Opening again shows the kept folders one per line.
    rig.manager.hide();
    rig.open(s.id());
    EXPECT_EQ(memo->toPlainText(), "Serwis\nUbezpieczenie");
    EXPECT_EQ(rig.list()->topLevelItem(0)->text(1), "Szafa 1");
}

TEST(BinderManager, DeletingAsksAndLeavesNothingSelected)
{
    ManagerRig rig;
    rig.addBinder("Auto");
    rig.addBinder("Dom");
    rig.open(rig.binders().items()[1].id());
    rig.binders().setChanged(false);

    // Answering No must leave both binders in place; only the Yes further down removes one.
    rig.dialogs.answers = {UserDialogs::No};
    click(&rig.manager, "ButtonUsun");
    EXPECT_EQ(rig.dialogs.questions, QStringList{"Czy chcesz usunąć segregator: Dom"});
    EXPECT_EQ(rig.dialogs.captions, QStringList{"Pytanie"});
    EXPECT_EQ(rig.binders().items().size(), 2);

    rig.dialogs.answers = {UserDialogs::Yes};
    click(&rig.manager, "ButtonUsun");
    EXPECT_EQ(rowNames(rig.list()), QStringList{"Auto"});
    EXPECT_EQ(rig.binders().items().size(), 1);
    EXPECT_TRUE(rig.binders().changed());
    // The selection does not jump to the remaining binder: the detail panel hides and the delete
    // button is disabled until a row is chosen.
    EXPECT_TRUE(rig.manager.selectedBinderId().isEmpty());
    EXPECT_FALSE(child<QWidget>(&rig.manager, "AdvPanelDaneSegregatora")->isVisible());
    EXPECT_FALSE(child<QPushButton>(&rig.manager, "ButtonUsun")->isEnabled());
    EXPECT_TRUE(child<QLabel>(&rig.manager, "AdvPanelSegregatorTitle")->text().contains("Wybierz segregator do podglądu."));
}

TEST(BinderManager, PositionsOnTheGivenBinderOrTheFirst)
{
    ManagerRig rig;
    rig.addBinder("A");
    rig.addBinder("B");
    rig.addBinder("C");
    // An id that matches no binder is treated like an empty one and falls back to row 0.
    const struct
    {
        QString id;
        int row;
    } cases[] = {{rig.binders().items()[2].id(), 2}, {QString(), 0}, {"{nieznany}", 0}};
    for (const auto& c : cases) {
        rig.open(c.id);
        EXPECT_EQ(rig.manager.selectedBinderId(), rig.binders().items()[c.row].id());
        EXPECT_EQ(rig.name()->text(), rig.binders().items()[c.row].name);
        rig.manager.hide();
    }
}

TEST(BinderManager, OpenedFromTheEditorItRecoloursAndSortsAfterwards)
{
    Rig rig;
    rig.addBinder("Stary");
    TFormSegregatory manager(rig.binders());
    TFormSegregator editor(rig.archive.state, rig.store(), &manager);
    DA_Item item;
    item.binder = "Nowy";
    editor.setItem(&item);
    editor.show();
    auto* binder = child<QLineEdit>(&editor, "AdvEditSegregatorName");
    EXPECT_EQ(binder->palette().color(QPalette::Text), QColor(Qt::red));

    // The click on ButtonEdytuj returns only after the manager has closed, so the work inside the
    // manager has to be queued beforehand and runs from the event loop in between.
    QTimer::singleShot(0, [&] {
        click(&manager, "ButtonDodaj");
        replaceText(child<QLineEdit>(&manager, "AdvEditSegregatorNazwa"), "Nowy");
        manager.close();
    });
    click(&editor, "ButtonEdytuj");
    // The field's text did not change; it turns black because a binder of that name now exists.
    EXPECT_EQ(binder->palette().color(QPalette::Text), QColor(Qt::black));
    // "Nowy" was added after "Stary" yet stands first, which shows that the binders were sorted by
    // the time the click returned.
    EXPECT_EQ(rig.binders().items()[0].name, "Nowy");
    EXPECT_EQ(rig.binders().items()[1].name, "Stary");
}

} // namespace

TEST(BinderManager, ListShowsGridLinesBetweenRowsAndColumns)
{
    ManagerRig rig;
    rig.addBinder("Auto");
    rig.addBinder("Dom");
    rig.open();
    // The viewport is grabbed rather than the whole list because visualItemRect() gives viewport
    // coordinates, so both use the same origin.
    const QImage shot = rig.list()->viewport()->grab().toImage();
    const QRect first = rig.list()->visualItemRect(rig.list()->topLevelItem(0));
    const int middleOfName = rig.list()->columnWidth(0) / 2;
    const int middleOfRow = first.center().y();
    // Bottom edge of the first row, and the edge between the two columns.
    EXPECT_EQ(shot.pixelColor(middleOfName, first.bottom()), GridLinesDelegate::lineColour());
    EXPECT_EQ(shot.pixelColor(rig.list()->columnWidth(0) - 1, middleOfRow), GridLinesDelegate::lineColour());
    // A pixel inside the cell must differ, or a list painted wholly in the line colour would pass
    // the two checks above.
    EXPECT_NE(shot.pixelColor(middleOfName + 1, middleOfRow), GridLinesDelegate::lineColour());
}
