// The document list: groups, tree, search, sorting, columns, summary, colours, CSV.
#include "UiRig.h"
#include "TestFolders.h"
#include "base/IniFile.h"
#include "db/CsvExport.h"
#include "ui/main/ListSummary.h"

#include <QAction>
#include <QComboBox>
#include <QDesktopServices>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QRandomGenerator>
#include <QTableView>
#include <QToolButton>
#include <QTreeWidget>

using namespace uitest;
using testsupport::RecordingDialogs;

namespace {

// The started window with helpers for the list and its columns.
struct Started : StartedWindow
{
    QTableView* list() { return rig->find<QTableView>("ListViewItems"); }
    // Returns the displayed texts from top to bottom, so the result shows both which documents are
    // listed and their order. The code is first turned into a position, because columns can be
    // moved and the model numbers them as baza.columns does.
    QStringList column(int code)
    {
        QStringList out;
        QAbstractItemModel* m = list()->model();
        int col = -1;
        for (int c = 0; c < rig->baza.columns.size(); ++c)
            if (rig->baza.columns.at(c).code == code)
                col = c;
        for (int r = 0; r < m->rowCount(); ++r)
            out << m->index(r, col).data().toString();
        return out;
    }
    // The position in baza.columns doubles as the header's logical section. A result of -1 means
    // the column is absent, although -1 is also a valid code, that of the "LP" column.
    int section(int code)
    {
        for (int c = 0; c < rig->baza.columns.size(); ++c)
            if (rig->baza.columns.at(c).code == code)
                return c;
        return -1;
    }
    // Clicks 5 pixels inside the section's left edge. The position is taken from the viewport, so
    // it stays right when columns have been moved.
    void clickHeader(int code)
    {
        QHeaderView* header = list()->horizontalHeader();
        const int s = section(code);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(header->sectionViewportPosition(s) + 5, 5));
    }
    // Goes through the combo box, so the window reacts as it does to the user. Choosing the entry
    // that is already current would signal no change and reload nothing.
    void selectGroup(int code)
    {
        auto* groups = rig->find<QComboBox>("AdvComboBoxGrupy");
        groups->setCurrentIndex(groups->findData(code));
    }
};

// An empty parent looks among the top-level nodes, otherwise just the children of the named node
// are searched. A null result means that the node is not in the tree.
QTreeWidgetItem* findNode(QTreeWidget* tree, const QString& parent, const QString& text)
{
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
        QTreeWidgetItem* top = tree->topLevelItem(i);
        if (parent.isEmpty() && top->text(0) == text)
            return top;
        if (top->text(0) == parent)
            for (int c = 0; c < top->childCount(); ++c)
                if (top->child(c)->text(0) == text)
                    return top->child(c);
    }
    return nullptr;
}

} // namespace

TEST(DocumentList, GroupSwitchShowsEachGroupAndRebuildsColumnsForTheCustomsGroup)
{
    Started s;
    s.rig->add(1, "Faktura prąd");
    s.rig->add(1, "Umowa");
    s.rig->add(2, "Polisa OC");
    // The customs document is saved through baza directly, so its group has to be the current one
    // first. Group 1 is set again before the list is read, which keeps the state in step with the
    // group the window shows.
    s.rig->state.setCurrentGroup(6);
    DA_Item customs;
    customs.ownNumber = "ZC/1";
    customs.clearance = "IMPORT";
    s.rig->baza.Save(customs);
    s.rig->state.setCurrentGroup(1);
    s.rig->window.OdswiezListe(true, {});

    EXPECT_EQ(s.column(1001), QStringList({"Faktura prąd", "Umowa"}));
    s.selectGroup(2);
    EXPECT_EQ(s.rig->state.currentGroup(), 2);
    EXPECT_EQ(s.column(1001), QStringList({"Polisa OC"}));
    EXPECT_TRUE(s.rig->find<QWidget>("SpeedButtonSegregatoryEdytuj")->isVisibleTo(&s.rig->window));
    EXPECT_FALSE(s.rig->find<QWidget>("SpeedButtonDodajXML")->isVisibleTo(&s.rig->window));

    s.selectGroup(6);
    EXPECT_EQ(s.rig->baza.currentType(), GroupType::Customs);
    EXPECT_EQ(s.column(1), QStringList({"ZC/1"}));
    EXPECT_EQ(s.list()->model()->headerData(s.section(1), Qt::Horizontal).toString(), QStringLiteral("Numer własny"));
    EXPECT_FALSE(s.rig->find<QWidget>("SpeedButtonSegregatoryEdytuj")->isVisibleTo(&s.rig->window));
    EXPECT_TRUE(s.rig->find<QWidget>("SpeedButtonDodajXML")->isVisibleTo(&s.rig->window));
    auto* tree = s.rig->find<QTreeWidget>("TreeViewKat");
    EXPECT_NE(findNode(tree, "Odprawa", "IMPORT"), nullptr);
    // Switching groups replaces the tree's nodes, and no node of the new tree is preselected.
    EXPECT_EQ(tree->currentItem(), nullptr);
}

TEST(DocumentList, TreeSelectionNarrowsTheListAndRefreshKeepsTheBinder)
{
    Started s;
    // Binder A gets two documents with different folders and one without, and B one without a
    // folder, so each kind of tree node selects a different set.
    for (auto [name, binder, folder] : {std::tuple{"A-2023", "A", "2023"}, std::tuple{"A-2024", "A", "2024"},
                                        std::tuple{"A-bez", "A", ""}, std::tuple{"B-bez", "B", ""}}) {
        s.rig->add(1, name, {}, binder, folder);
        // The tree takes its nodes from the binder dictionary, so saving documents is not enough.
        // Each pair is listed there before OdswiezDrzewo() builds the tree.
        s.rig->state.binders.addBinderAndFolder(binder, folder);
    }
    s.rig->window.OdswiezListe(true, {});
    s.rig->window.OdswiezDrzewo();
    auto* tree = s.rig->find<QTreeWidget>("TreeViewKat");
    auto names = [&] {
        QStringList n = s.column(1001);
        n.sort();
        return n;
    };
    ASSERT_NE(findNode(tree, "A", "2024"), nullptr);

    // A binder heading stands for "any folder" of that binder.
    tree->setCurrentItem(findNode(tree, {}, "A"));
    // Selecting the heading moves the selection on to its "- teczka dowolna -" child. That node
    // wants some folder, so A-bez, which has none, is left out and appears under "- brak teczki -"
    // instead.
    EXPECT_EQ(tree->currentItem(), findNode(tree, "A", "- teczka dowolna -"));
    EXPECT_EQ(names(), QStringList({"A-2023", "A-2024"}));
    tree->setCurrentItem(findNode(tree, "A", "- brak teczki -"));
    EXPECT_EQ(names(), QStringList({"A-bez"}));
    tree->setCurrentItem(findNode(tree, "A", "2024"));
    EXPECT_EQ(names(), QStringList({"A-2024"}));

    s.rig->find<QPushButton>("SpeedButtonOdswiez")->click();
    // The refresh marks the binder's any-folder node, while the list stays narrowed to folder
    // 2024. Mark and list contents are therefore checked separately.
    EXPECT_EQ(tree->currentItem(), findNode(tree, "A", "- teczka dowolna -"));
    EXPECT_EQ(names(), QStringList({"A-2024"}));

    tree->setCurrentItem(findNode(tree, {}, "Wszystko"));
    EXPECT_EQ(names().size(), 4);
}

TEST(DocumentList, SearchBoxQueriesAfterItsTimerOrAtOnceOnEnter)
{
    Started s;
    s.rig->add(1, "Faktura za gaz");
    s.rig->add(1, "Faktura za prąd");
    s.rig->add(1, "Umowa najmu");
    s.rig->window.OdswiezListe(true, {});
    auto* search = s.rig->find<QLineEdit>("ButtonedEditFiltr");
    auto* timer = s.rig->find<QTimer>("TimerFiltr");

    QTest::keyClicks(search, "faktura");
    // Typing merely starts the timer, and the list still holds all 3 documents. The wait below
    // gives the timer up to 5 seconds to fire and leave the 2 invoices, which also shows that
    // letter case does not matter.
    EXPECT_TRUE(timer->isActive());
    EXPECT_EQ(s.rig->baza.items.size(), 3);   // nothing queried per keystroke
    EXPECT_TRUE(QTest::qWaitFor([&] { return s.rig->baza.items.size() == 2; }, 5000));
    EXPECT_FALSE(timer->isActive());

    // The box now holds "faktura gaz", which still finds "Faktura za gaz", so the words need not
    // stand side by side. Enter has to stop the timer as well, or the same query would run a
    // second time.
    QTest::keyClicks(search, " gaz");
    QTest::keyClick(search, Qt::Key_Return);
    EXPECT_FALSE(timer->isActive());
    EXPECT_EQ(s.column(1001), QStringList({"Faktura za gaz"}));

    // The clear button queries at once when a search was active.
    s.rig->find<QAction>("ButtonedEditFiltrRightButton")->trigger();
    EXPECT_TRUE(search->text().isEmpty());
    EXPECT_EQ(s.rig->baza.items.size(), 3);

    QTest::qWait(10);
    s.rig->find<QToolButton>("SpeedButton3")->click();
    ASSERT_FALSE(s.dialogs.messages.isEmpty());
    EXPECT_TRUE(s.dialogs.messages.last().startsWith("Wyszukiwanie odbywa się jednocześnie we wszystkich polach"));
}

TEST(DocumentList, HeaderClicksSortAndKeepTheSelectedDocument)
{
    Started s;
    // Numbers and names are chosen to run in opposite directions: Beta 2, alfa 3, Gamma 1. The
    // lower-case "alfa" also shows that sorting ignores case, since a plain character comparison
    // would put it last.
    s.rig->add(1, "Beta", "2");
    const DA_Item alpha = s.rig->add(1, "alfa", "3");
    s.rig->add(1, "Gamma", "1");
    s.rig->window.OdswiezListe(true, {});
    EXPECT_EQ(s.column(1001), QStringList({"alfa", "Beta", "Gamma"}));   // default: name ascending
    s.rig->window.PokazListe(alpha.id());

    // The list is already sorted by name, so a click on that header reverses it. The selected
    // document moves from row 0 to row 2, and comparing ids shows that the selection followed the
    // document and not the row.
    s.clickHeader(1001);
    EXPECT_EQ(s.column(1001), QStringList({"Gamma", "Beta", "alfa"}));
    EXPECT_EQ(s.list()->horizontalHeader()->sortIndicatorOrder(), Qt::DescendingOrder);
    ASSERT_NE(s.rig->window.selectedDocument(), nullptr);
    EXPECT_EQ(s.rig->window.selectedDocument()->id(), alpha.id());

    // Sorting by number happens to give the same sequence as names descending, so the texts alone
    // would not reveal a click that did nothing. The indicator's section and direction settle it.
    s.clickHeader(1000);
    EXPECT_EQ(s.column(1001), QStringList({"Gamma", "Beta", "alfa"}));   // by number 1, 2, 3
    EXPECT_EQ(s.list()->horizontalHeader()->sortIndicatorSection(), s.section(1000));
    EXPECT_EQ(s.list()->horizontalHeader()->sortIndicatorOrder(), Qt::AscendingOrder);

    s.clickHeader(-1);   // "LP" sorts nothing and keeps the mark
    EXPECT_EQ(s.column(1001), QStringList({"Gamma", "Beta", "alfa"}));
    // "LP" counts the rows as they are displayed, so it reads 1, 2, 3 under whatever sort order is
    // in force.
    EXPECT_EQ(s.column(-1), QStringList({"1", "2", "3"}));
    EXPECT_EQ(s.list()->horizontalHeader()->sortIndicatorSection(), s.section(1000));
    EXPECT_EQ(s.rig->state.settings.docColumn[0], 1000);
}

TEST(DocumentList, HiddenAndMovedColumnsSurviveARestart)
{
    // The home folder is shared by both rigs and has to outlive them, since the second start reads
    // the column settings that the first one saved there.
    PrivateHome home;
    RecordingDialogs dialogs;
    QList<int> orderBefore;
    {
        SelectionDialogScript script;
        script.steps = {{SelectionDialogScript::NewAt, {}}};
        Rig rig;
        rig.start();
        auto* list = rig.find<QTableView>("ListViewItems");
        QHeaderView* header = list->horizontalHeader();
        // The position has to be looked up anew after each change of the columns, because moving
        // one renumbers the sections.
        auto sectionOf = [&](int code) {
            for (int c = 0; c < rig.baza.columns.size(); ++c)
                if (rig.baza.columns.at(c).code == code)
                    return c;
            return -1;
        };
        // Hide "Numer / ID" through the header's menu.
        Q_EMIT header->customContextMenuRequested(QPoint(5, 5));
        auto* menu = rig.find<QMenu>("PopupMenuShowKolumny");
        QAction* number = nullptr;
        for (QAction* a : menu->actions())
            if (a->text() == "Numer / ID")
                number = a;
        ASSERT_NE(number, nullptr);
        EXPECT_TRUE(number->isChecked());
        number->trigger();
        menu->hide();
        EXPECT_TRUE(header->isSectionHidden(sectionOf(1000)));
        // A hidden column is stored as width 0, so its former width is not kept. That is why it
        // comes back with the default width further down.
        EXPECT_EQ(rig.baza.columns.at(sectionOf(1000)).width, 0);

        // Drag "Nazwa" to the front.
        const int nameSection = sectionOf(1001);
        // moveSection() takes visual positions, so the logical section is converted first. The
        // move is carried over into baza.columns and the model, after which logical and visual
        // numbers agree again.
        header->moveSection(header->visualIndex(nameSection), 0);
        EXPECT_EQ(rig.baza.columns.first().code, 1001);
        EXPECT_EQ(header->logicalIndex(0), 0);   // sections stay in model order
        for (const DA_Column& c : rig.baza.columns)
            orderBefore << c.code;
        // Closing the window asks a question, so the answer has to be queued before close() is
        // called. The block then destroys this rig before the second one starts.
        dialogs.answers = {UserDialogs::Yes};
        rig.window.close();
    }
    SelectionDialogScript script;
    Rig rig;
    rig.start();
    QList<int> orderAfter;
    for (const DA_Column& c : rig.baza.columns)
        orderAfter << c.code;
    EXPECT_EQ(orderAfter, orderBefore);
    auto* list = rig.find<QTableView>("ListViewItems");
    // One number serves as column position, header section and menu index, because the menu lists
    // the columns in the same order as baza.columns.
    const int number = int(orderAfter.indexOf(1000));
    EXPECT_TRUE(list->horizontalHeader()->isSectionHidden(number));
    EXPECT_EQ(list->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Nazwa"));

    // Shown again it takes its default width, not an old one.
    Q_EMIT list->horizontalHeader()->customContextMenuRequested(QPoint(5, 5));
    auto* menu = rig.find<QMenu>("PopupMenuShowKolumny");
    menu->actions().at(number)->trigger();
    menu->hide();
    EXPECT_FALSE(list->horizontalHeader()->isSectionHidden(number));
    EXPECT_EQ(rig.baza.columns.at(number).width, Columns::defaultWidth(1000));
    dialogs.answers = {UserDialogs::Yes};
    rig.window.close();
}

TEST(DocumentList, SummaryLineCountsAndTotalsInTheUsersLocale)
{
    // A default-constructed QLocale copies the current default, which is put back at the end so
    // that later tests are not affected. The inner block destroys the window while the Polish
    // locale is still set.
    const QLocale previous;
    QLocale::setDefault(QLocale(QLocale::Polish, QLocale::Poland));
    {
        Started s;
        // The values mix a space as separator, a decimal comma and a decimal point. They add up to
        // 11234.50 + 1234.50 + 12.50 = 12481.50. "abc" and the empty value add nothing to the
        // total but still count among the 5 entries.
        for (const char* value : {"11 234,50", "1234.5", "12,5", "abc", ""})
            s.rig->add(1, QString("Dok %1").arg(value), {}, {}, {}, QString::fromUtf8(value));
        s.rig->window.OdswiezListe(true, {});
        // The separator is asked from the locale because the Polish one is not an ordinary space
        // and would be easy to mistype in the expected text.
        const QString group = QLocale().groupSeparator();
        EXPECT_EQ(s.rig->find<QLabel>("PanelPodsumowanie")->text(),
                  "Liczba wpisów: 5 | Wartość: 12" + group + "481,50");

        auto* tree = s.rig->find<QTreeWidget>("TreeViewKat");
        // A binder that is in the dictionary but holds no documents gives an empty list. The
        // summary then still shows a formatted 0,00, and there is nothing to export.
        s.rig->state.binders.addBinderAndFolder("Pusty", "");
        s.rig->window.OdswiezDrzewo();
        tree->setCurrentItem(findNode(tree, "Pusty", "- brak teczki -"));
        EXPECT_EQ(s.rig->find<QLabel>("PanelPodsumowanie")->text(), QStringLiteral("Liczba wpisów: 0 | Wartość: 0,00"));
        EXPECT_FALSE(s.rig->find<QAction>("CSVWszystkiezlisty1")->isEnabled());
    }
    QLocale::setDefault(previous);
}

TEST(DocumentList, SummaryGroupsEveryThreeDigitsAndCountsPlain)
{
    const QLocale pl(QLocale::Polish, QLocale::Poland);
    const QLocale en(QLocale::English, QLocale::UnitedStates);
    const QString g = pl.groupSeparator();
    struct Case { QLocale locale; qsizetype count; double total; QString line; };
    // The count is printed without separators, the total with a separator every three digits and
    // two decimals. The four-digit 1234.5 is grouped too. Rounding comes before grouping: 999.999
    // becomes 1,000.00, which gains a separator that the unrounded value lacks.
    const QList<Case> cases = {
        {pl, 12345, 1234567.01, "Liczba wpisów: 12345 | Wartość: 1" + g + "234" + g + "567,01"},
        {pl, 1234, 1234.5, "Liczba wpisów: 1234 | Wartość: 1" + g + "234,50"},
        {pl, 7, -98765.4, "Liczba wpisów: 7 | Wartość: -98" + g + "765,40"},
        {en, 12345, 1234567.01, "Liczba wpisów: 12345 | Wartość: 1,234,567.01"},
        {en, 0, 999.999, "Liczba wpisów: 0 | Wartość: 1,000.00"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ListSummary::summaryLine(c.count, c.total, c.locale), c.line) << c.line.toStdString();
}

TEST(DocumentList, RedRowsFollowBinderListAndCustomsDeadlines)
{
    Started s;
    // Only "Dom" is in the dictionary. The match is exact, so a document filed under "dom" is as
    // red as one without any binder.
    s.rig->state.binders.addBinderAndFolder("Dom", "");
    s.rig->add(1, "w segregatorze", {}, "Dom");
    s.rig->add(1, "inna wielkość liter", {}, "dom");
    s.rig->add(1, "bez segregatora");
    s.rig->window.OdswiezListe(true, {});
    // The row is found by name, so the check does not depend on sorting. The colour is read from
    // the first column of that row.
    auto red = [&](const QString& name) {
        const QStringList names = s.column(1001);
        const QModelIndex index = s.list()->model()->index(int(names.indexOf(name)), 0);
        return index.data(Qt::ForegroundRole).value<QBrush>().color() == QColor(255, 0, 0);
    };
    EXPECT_FALSE(red("w segregatorze"));
    EXPECT_TRUE(red("inna wielkość liter"));
    EXPECT_TRUE(red("bez segregatora"));
    // Even and odd rows have different backgrounds, so rows 0 and 1 are enough to see both shades.
    EXPECT_EQ(s.list()->model()->index(0, 0).data(Qt::BackgroundRole).value<QBrush>().color(), QColor(255, 255, 253));
    EXPECT_EQ(s.list()->model()->index(1, 0).data(Qt::BackgroundRole).value<QBrush>().color(), QColor(255, 255, 225));

    const QString yesterday = QDate::currentDate().addDays(-1).toString("yyyy-MM-dd");
    const QString today = QDate::currentDate().toString("yyyy-MM-dd");
    struct Case { const char* own; const char* clearance; QString deadline; QString done; bool red; };
    // Red needs three things: an export or transit clearance, a deadline before today and no
    // completion date. E1 and T1 meet them. E2 is completed, E3 is due just today, and I1 is an
    // import, for which a passed deadline does not count.
    const QList<Case> cases = {{"E1", "EKSPORT", yesterday, {}, true},  {"E2", "EKSPORT", yesterday, today, false},
                               {"E3", "EKSPORT", today, {}, false},     {"T1", "TRANZYT", yesterday, {}, true},
                               {"I1", "IMPORT", yesterday, {}, false}};
    s.rig->state.setCurrentGroup(6);
    for (const Case& c : cases) {
        DA_Item item;
        item.ownNumber = c.own;
        item.clearance = c.clearance;
        item.deliveryTerm = c.deadline;
        item.completionDate = c.done;
        s.rig->baza.Save(item);
    }
    // The window still shows group 1, so the state is set back to it before the switch. Choosing
    // group 6 in the combo box is then a real change that loads the saved documents.
    s.rig->state.setCurrentGroup(1);
    s.selectGroup(6);
    const QStringList own = s.column(1);
    for (const Case& c : cases) {
        const QModelIndex index = s.list()->model()->index(int(own.indexOf(c.own)), 0);
        EXPECT_EQ(index.data(Qt::ForegroundRole).value<QBrush>().color() == QColor(255, 0, 0), c.red) << c.own;
    }
}

TEST(DocumentList, RowsLoseTheirRedAsSoonAsTheDictionaryListsTheirBinder)
{
    // "Aktualizuj słownik…" from the menu, and "Twórz słownik…" answered Yes.
    for (const bool rebuild : {false, true}) {
        // Each pass needs a fresh window and archive, because the first one leaves both binders in
        // the dictionary and the rows would no longer start out red.
        Started s;
        s.rig->add(1, "w nowym", {}, "Nowy", "2024");
        s.rig->add(1, "w drugim", {}, "Drugi");
        s.rig->window.OdswiezListe(true, {});
        auto red = [&](const QString& name) {
            const QModelIndex index = s.list()->model()->index(int(s.column(1001).indexOf(name)), 0);
            return index.data(Qt::ForegroundRole).value<QBrush>().color() == QColor(255, 0, 0);
        };
        // Both rows have to be red beforehand, otherwise the checks after the command would pass
        // without it having done anything.
        ASSERT_TRUE(red("w nowym"));
        ASSERT_TRUE(red("w drugim"));
        if (rebuild) {
            // The rebuild asks for confirmation during the call, so the answer has to be in place
            // first.
            s.dialogs.answers = {UserDialogs::Yes};
            s.rig->window.wrzsowniksegregatorwiteczeknapodstawiedokumnetwzdanejgrupy1Click();
        } else {
            QAction* update = s.rig->find<QAction>("Utwrzsowniksegre1");
            ASSERT_TRUE(update->isEnabled());
            update->trigger();
        }
        ASSERT_NE(s.rig->state.binders.find("Nowy"), nullptr);
        // The list is not reloaded by the test in between, so the command itself has to bring the
        // colours up to date. The streamed flag tells which of the two commands failed.
        EXPECT_FALSE(red("w nowym")) << rebuild;
        EXPECT_FALSE(red("w drugim")) << rebuild;
    }
}

TEST(DocumentList, InformationPanelNamesTheSelectedDocument)
{
    Started s;
    // One document has a number and the other has none: the title shows "Umowa [U/7]" with
    // brackets for the first and the bare name for the second.
    const DA_Item both = s.rig->add(1, "Umowa", "U/7");
    const DA_Item nameOnly = s.rig->add(1, "Paragon <sklep>");
    s.rig->window.OdswiezListe(true, {});
    auto* title = s.rig->find<QLabel>("AdvPanelDokTitle");
    EXPECT_TRUE(title->text().contains("Załączniki do dokumentu: <b>[nie wybrano dokumentu]</b>"));
    // Without a document the attachment buttons are there, disabled.
    EXPECT_TRUE(s.rig->find<QWidget>("PanelAction")->isVisibleTo(&s.rig->window));
    EXPECT_FALSE(s.rig->find<QPushButton>("ButtonDodaj")->isEnabled());

    s.rig->window.PokazListe(both.id());
    // Selecting a document just starts a timer, and the panel changes when it fires. This first
    // case waits for the real timer; the second calls its slot directly to save the wait.
    EXPECT_TRUE(s.rig->find<QTimer>("TimerShowInfoDok")->isActive());
    EXPECT_TRUE(QTest::qWaitFor([&] { return title->text().contains("<b>Umowa [U/7]</b>"); }, 5000));
    EXPECT_TRUE(s.rig->find<QWidget>("PanelAction")->isVisibleTo(&s.rig->window));
    EXPECT_TRUE(s.rig->find<QAction>("CSVZaznaczonedokumenty1")->isEnabled());

    s.rig->window.PokazListe(nameOnly.id());
    s.rig->window.TimerShowInfoDokTimer();
    // The label shows rich text, so the angle brackets of the name have to be escaped or "<sklep>"
    // would be taken for a tag and vanish.
    EXPECT_TRUE(title->text().contains("<b>Paragon &lt;sklep&gt;</b>"));
}

namespace {
// QDesktopServices calls its handler by slot name through the meta-object system, so the class
// needs Q_OBJECT and a real slot. Being declared in a .cpp file, it also needs the generated
// list_test.moc included below it.
class UrlRecorder : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> opened;
public Q_SLOTS:
    void open(const QUrl& url) { opened << url; }
};
} // namespace

TEST(DocumentList, CsvExportWritesTheListOrSelectionAndOpensIt)
{
    Started s;
    UrlRecorder recorder;
    // File links now go to the recorder and start no viewer. The recorder is a local object, so
    // the handler is removed again before the test ends.
    QDesktopServices::setUrlHandler("file", &recorder, "open");
    s.rig->add(1, "Alfa", "1", {}, {}, "10,5");
    const DA_Item beta = s.rig->add(1, "Beta, druga", "2");
    s.rig->window.OdswiezListe(true, {});
    // The folder and the name are simply joined, so tempFolder has to end with a separator. Both
    // exports write to this same path, the later replacing the earlier.
    const QString path = s.rig->state.tempFolder + CsvExport::fileName();

    s.rig->find<QAction>("CSVWszystkiezlisty1")->trigger();
    ASSERT_EQ(recorder.opened.size(), 1);
    EXPECT_EQ(recorder.opened.first(), QUrl::fromLocalFile(path));
    // The expected contents are gathered in displayed order, because the export has to follow the
    // list as the user sees it.
    QList<const DA_Item*> all;
    for (int r = 0; r < s.rig->baza.items.size(); ++r)
        all << &s.rig->baza.items.displayed(r);
    const QByteArray whole = testsupport::readAll(path);
    EXPECT_EQ(whole, CsvExport::build(all, s.rig->baza.columns));
    // The file opens with the UTF-8 byte order mark, directly followed by the first header field.
    // A name containing a comma has to be quoted, or it would split into two fields.
    EXPECT_TRUE(whole.startsWith("\xEF\xBB\xBF" "LP,"));
    EXPECT_TRUE(whole.contains("\"Beta, druga\""));

    s.rig->window.PokazListe(beta.id());
    s.rig->find<QAction>("CSVZaznaczonedokumenty1")->trigger();
    const QByteArray selected = testsupport::readAll(path);
    // Two line ends mean the header and exactly one document.
    EXPECT_EQ(selected.count("\r\n"), 2);
    EXPECT_TRUE(selected.contains("\"Beta, druga\""));
    EXPECT_FALSE(selected.contains("Alfa"));

    // A file that cannot be written is named in a message and the old one stays.
    {
        // The limit is in force just for this block, so the write fails but the file can be read
        // normally afterwards.
        testsupport::FileSizeLimit limit(8);
        s.rig->find<QAction>("CSVWszystkiezlisty1")->trigger();
    }
    EXPECT_EQ(testsupport::readAll(path), selected);
    ASSERT_FALSE(s.dialogs.messages.isEmpty());
    EXPECT_TRUE(s.dialogs.messages.last().contains(path));
    // Still 2, one for each successful export: after a failed write the older file is not opened
    // as if it were new.
    EXPECT_EQ(recorder.opened.size(), 2);
    QDesktopServices::unsetUrlHandler("file");
}

#include "list_test.moc"

TEST(DocumentList, ReportCommandsWritePdfIntoTheTemporaryFolderAndOpenIt)
{
    Started s;
    UrlRecorder recorder;
    QDesktopServices::setUrlHandler("file", &recorder, "open");
    s.rig->add(1, "Alfa", "1", {}, {}, "10,5");
    s.rig->add(1, "Beta", "2");
    s.rig->window.OdswiezListe(true, {});

    QMenu* popup = s.rig->find<QMenu>("PopupMenuWydruk");
    const QList<QAction*> items = popup->actions();
    ASSERT_GE(items.size(), 3);
    s.list()->clearSelection();
    // The entries are enabled or disabled when the menu is about to show. Emitting the signal runs
    // that step without a popup on screen, and it has to be repeated after each change of
    // selection.
    Q_EMIT popup->aboutToShow();
    EXPECT_FALSE(items[0]->isEnabled()) << "no chosen document";
    EXPECT_TRUE(items[1]->isEnabled());
    EXPECT_FALSE(items[2]->isEnabled());

    s.list()->selectRow(0);
    Q_EMIT popup->aboutToShow();
    EXPECT_TRUE(items[0]->isEnabled());
    items[0]->trigger();
    ASSERT_EQ(recorder.opened.size(), 1);
    const QString chosen = recorder.opened.first().toLocalFile();
    // The file name of this report is not fixed here, so its folder and the "%PDF" signature at
    // the start of its contents are checked instead.
    EXPECT_TRUE(chosen.startsWith(s.rig->state.tempFolder));
    EXPECT_TRUE(testsupport::readAll(chosen).startsWith("%PDF"));

    QAction* sideways = s.rig->find<QAction>("RaportListaWszystkiePoziomy1");
    ASSERT_TRUE(sideways->isEnabled());
    sideways->trigger();
    ASSERT_EQ(recorder.opened.size(), 2);
    EXPECT_EQ(recorder.opened.last(), QUrl::fromLocalFile(s.rig->state.tempFolder + QStringLiteral("lista dokumentów.pdf")));
    EXPECT_TRUE(testsupport::readAll(recorder.opened.last().toLocalFile()).startsWith("%PDF"));
    QDesktopServices::unsetUrlHandler("file");
}

// The commands that follow the list answer the same whichever control reaches them: the
// menu bar's entries, the list's buttons and the "Wydruk" pop-up, with none, one or two
// rows selected, and on an empty list.
TEST(DocumentList, MenusButtonsAndThePrintPopUpFollowTheSelectionAlike)
{
    Started s;
    s.rig->add(1, "Alfa");
    s.rig->add(1, "Beta");
    s.rig->add(1, "Gamma");
    s.rig->window.OdswiezListe(true, {});
    QMenu* popup = s.rig->find<QMenu>("PopupMenuWydruk");
    const QList<QAction*> print = popup->actions();
    ASSERT_GE(print.size(), 3);
    // Finds an action or a widget by object name and asks it in its own way, since the two share
    // no isEnabled(). The name has to belong to an action or widget of the window.
    auto enabled = [&](const char* name) {
        QObject* o = s.rig->window.findChild<QObject*>(QLatin1String(name));
        if (auto* a = qobject_cast<QAction*>(o))
            return a->isEnabled();
        return qobject_cast<QWidget*>(o)->isEnabled();
    };
    // "one" means exactly one selected row, "some" at least one, and "listed" that the list has
    // any rows at all. Rows 0 and 2 together give one = false and some = true.
    struct Case
    {
        QList<int> rows;
        bool one, some, listed;
    };
    for (const Case& c : {Case{{}, false, false, true}, Case{{1}, true, true, true}, Case{{0, 2}, false, true, true}}) {
        s.list()->clearSelection();
        // Adding rows through the selection model keeps the earlier ones selected, which makes the
        // separated pair 0 and 2 possible. The selection is cleared first so that the cases do not
        // add up.
        for (int r : c.rows)
            s.list()->selectionModel()->select(s.list()->model()->index(r, 0),
                                               QItemSelectionModel::Select | QItemSelectionModel::Rows);
        Q_EMIT popup->aboutToShow();
        const QString rows = QString::number(c.rows.size()) + " selected";
        EXPECT_EQ(enabled("RaportSzczegolyWybrany1"), c.one) << rows.toStdString();
        EXPECT_EQ(print[0]->isEnabled(), c.one) << rows.toStdString();
        EXPECT_EQ(enabled("RaportSzczegolyZaznaczone1"), c.some) << rows.toStdString();
        EXPECT_EQ(print[2]->isEnabled(), c.some) << rows.toStdString();
        EXPECT_EQ(enabled("CSVZaznaczonedokumenty1"), c.some) << rows.toStdString();
        // Editing and deleting stay available with two rows selected, unlike the report on a
        // single chosen document.
        for (const char* edit : {"SpeedButtonEdytuj", "SpeedButtonUsun"})
            EXPECT_EQ(enabled(edit), c.some) << edit << " " << rows.toStdString();
        EXPECT_EQ(enabled("RaportSzczegolyWszystkie1"), c.listed) << rows.toStdString();
        EXPECT_EQ(print[1]->isEnabled(), c.listed) << rows.toStdString();
    }

    // An empty list: nothing to report, whether asked from the menu bar or the pop-up.
    s.rig->baza.items.filter.searchText = QStringLiteral("nic takiego");
    // The filter is set directly and not typed, so no search timer is involved and the list is
    // empty as soon as this call returns.
    s.rig->window.OdswiezListe(false, {});
    ASSERT_EQ(s.rig->baza.items.size(), 0);
    Q_EMIT popup->aboutToShow();
    // Here every entry of the pop-up has to be off, including those past the first three that the
    // cases above looked at.
    for (QAction* a : print)
        EXPECT_FALSE(a->isEnabled()) << a->objectName().toStdString();
    for (const char* name : {"RaportSzczegolyWybrany1", "RaportSzczegolyWszystkie1", "RaportSzczegolyZaznaczone1",
                             "CSVWszystkiezlisty1", "CSVZaznaczonedokumenty1"})
        EXPECT_FALSE(enabled(name)) << name;
}
