/*
 * Builds the menu bar first and the pop-up menus second, giving entries and submenus object names
 * under one owner widget so that they can be looked up later. Nearly all entries pass through one
 * helper, which names the action and reports it to the gate when its command is not built. Entries
 * that are needed as a set or by direct access are also kept in public members.
 */
#include "ui/main/MainMenus.h"

#include "ui/main/CommandGate.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QWidget>

// The lookups search below owner, so bar must be a descendant of it for its entries to be found.
MainMenus::MainMenus(QMenuBar* bar, QWidget* owner, CommandGate& gate) : m_owner(owner), m_gate(gate)
{
    buildBar(bar);
    buildPopups();
}

QAction* MainMenus::action(const QString& name) const
{
    // findChild searches the whole tree under the owner and returns one match, so names must stay
    // unique among actions. That is why the bar has "Usun1" and the document pop-up "Usun2".
    return m_owner->findChild<QAction*>(name);
}

QMenu* MainMenus::menu(const QString& name) const
{
    // Finds submenus by the name set on the QMenu itself, which can differ from the name of the
    // action that opens it.
    return m_owner->findChild<QMenu*>(name);
}

// Adds one named entry to menu. With built true the gate is not told anything; with false the
// entry is marked, and a feature has to release it through the gate when wiring it.
QAction* MainMenus::entry(QMenu* menu, const char* name, const QString& text, bool built)
{
    QAction* a = menu->addAction(text);
    a->setObjectName(QString::fromLatin1(name));
    if (!built)
        m_gate.markUnbuilt(a);
    return a;
}

void MainMenus::buildBar(QMenuBar* bar)
{
    QMenu* file = bar->addMenu(QStringLiteral("Plik"));
    file->setObjectName(QStringLiteral("Plik1"));
    open = entry(file, "Otwrz1", QStringLiteral("Zmień bazę danych..."), true);
    QMenu* backupMenu = file->addMenu(QStringLiteral("Bezpieczeństwo danych"));
    backupMenu->setObjectName(QStringLiteral("Backup1Menu"));
    // The action that opens a submenu stands for the whole submenu, so switching it off closes
    // access to the entries inside. It has its own name: action("Backup1") finds this action,
    // menu("Backup1Menu") the submenu.
    backup = backupMenu->menuAction();
    backup->setObjectName(QStringLiteral("Backup1"));
    entry(backupMenu, "Utwrzkopi1", QStringLiteral("Utwórz kopię..."), false);
    entry(backupMenu, "Odtwrzdanezkopii1", QStringLiteral("Odtwórz dane z kopii..."), false);
    QMenu* importMenu = file->addMenu(QStringLiteral("Importuj dane"));
    importMenu->setObjectName(QStringLiteral("Importdanych1Menu"));
    import = importMenu->menuAction();
    import->setObjectName(QStringLiteral("Importdanych1"));
    // Both levels are marked here, the submenu's action and the entry in it, so both must be
    // released before the entry can be reached.
    m_gate.markUnbuilt(import);
    entry(importMenu, "ZprogramuMirovex1", QStringLiteral("Z programu Mirovex"), false);
    QMenu* exportMenu = file->addMenu(QStringLiteral("Eksportuj dane"));
    exportMenu->setObjectName(QStringLiteral("Eksportujdane1"));
    QMenu* csv = exportMenu->addMenu(QStringLiteral("Do formatu CSV"));
    csv->setObjectName(QStringLiteral("DoformatuCSV1"));
    // Kept in locals until the print menu is built, where they join allOfList and selected.
    QAction* csvAll = entry(csv, "CSVWszystkiezlisty1", QStringLiteral("Wszystkie z listy"), true);
    QAction* csvSelected = entry(csv, "CSVZaznaczonedokumenty1", QStringLiteral("Wszystkie zaznaczone"), true);
    file->addSeparator();
    entry(file, "Koniec1", QStringLiteral("Zakończ"), true);

    QMenu* editMenu = bar->addMenu(QStringLiteral("Edycja"));
    editMenu->setObjectName(QStringLiteral("Edycja1"));
    // These four are marked as unbuilt, unlike their twins in the document pop-up, so wiring a
    // pop-up entry does not release the one here.
    add = entry(editMenu, "Dodajnowy1", QStringLiteral("Dodaj nowy..."), false);
    edit = entry(editMenu, "Edytuj1", QStringLiteral("Edytuj..."), false);
    copy = entry(editMenu, "Utwrzkopibezzacznikw1", QStringLiteral("Utwórz kopię (bez załączników)"), false);
    remove = entry(editMenu, "Usun1", QStringLiteral("Usuń"), false);
    entry(editMenu, "Cofnij1", QStringLiteral("Cofnij"), true);
    entry(editMenu, "Kosz1", QStringLiteral("Kosz ..."), true);
    entry(editMenu, "Skrzynka1", QStringLiteral("Skrzynka ..."), true);
    editMenu->addSeparator();
    entry(editMenu, "Utwrzsowniksegre1", QStringLiteral("Aktualizuj słownik segregatorów i teczek na podstawie wpisów"), false);
    editMenu->addSeparator();
    entry(editMenu, "KonwertujPDFdoJPEG1", QStringLiteral("Konwertuj plik PDF do formatu JPEG"), false);

    QMenu* print = bar->addMenu(QStringLiteral("Wydruk"));
    print->setObjectName(QStringLiteral("Wydruk1"));
    QMenu* details = print->addMenu(QStringLiteral("Raport Szczegóły"));
    details->setObjectName(QStringLiteral("RaportSzczegoly1"));
    reportOne = entry(details, "RaportSzczegolyWybrany1", QStringLiteral("Wybrany"), false);
    // The lists start with the details report; the list report and CSV follow below, once their
    // submenus exist.
    allOfList << entry(details, "RaportSzczegolyWszystkie1", QStringLiteral("Wszystkie z listy"), false);
    selected << entry(details, "RaportSzczegolyZaznaczone1", QStringLiteral("Wszystkie zaznaczone"), false);
    QMenu* listReport = print->addMenu(QStringLiteral("Raport Lista"));
    listReport->setObjectName(QStringLiteral("RaportLista1"));
    QMenu* listAll = listReport->addMenu(QStringLiteral("Wszystkie z listy"));
    listAll->setObjectName(QStringLiteral("RaportListaWszystkie1"));
    entry(listAll, "RaportListaWszystkiePionowy1", QStringLiteral("Układ Pionowy"), false);
    entry(listAll, "RaportListaWszystkiePoziomy1", QStringLiteral("Układ Poziomy"), false);
    QMenu* listSelected = listReport->addMenu(QStringLiteral("Wszystkie zaznaczone"));
    listSelected->setObjectName(QStringLiteral("RaportListaZaznaczone1"));
    entry(listSelected, "RaportListaZaznaczonePionowy1", QStringLiteral("Układ Pionowy"), false);
    entry(listSelected, "RaportListaZaznaczonePoziomy1", QStringLiteral("Układ Poziomy"), false);
    // For the list report the submenu's action goes in, not its two layouts, so one switch covers
    // both. Each list ends up with three actions, in the order details, list report, CSV.
    allOfList << listAll->menuAction() << csvAll;
    selected << listSelected->menuAction() << csvSelected;
    // Marked in addition to the layout entries inside; releasing only "Układ Pionowy" would leave
    // it behind a disabled submenu.
    m_gate.markUnbuilt(listAll->menuAction());
    m_gate.markUnbuilt(listSelected->menuAction());

    QMenu* settings = bar->addMenu(QStringLiteral("Ustawienia"));
    settings->setObjectName(QStringLiteral("Ustawienia1"));
    entry(settings, "Ustawieniaprogramu1", QStringLiteral("Ustawienia programu..."), false);

    QMenu* helpMenu = bar->addMenu(QStringLiteral("Pomoc"));
    helpMenu->setObjectName(QStringLiteral("Pomoc1"));
    help = entry(helpMenu, "Pomocdoprogramu1", QStringLiteral("Pomoc do programu"), true);
    entry(helpMenu, "PomocformatPDF1", QStringLiteral("Pomoc [format PDF]"), true);
    helpMenu->addSeparator();
    entry(helpMenu, "Sprawdczyjestnowawersja1", QStringLiteral("Sprawdź, czy jest nowa wersja"), false);
    helpMenu->addSeparator();
    entry(helpMenu, "Oprogramie1", QStringLiteral("O programie ..."), true);
}

void MainMenus::buildPopups()
{
    // Pop-ups hang on no menu bar, so the owner is their parent: it deletes them and brings them
    // within reach of the lookups.
    popupActions = new QMenu(m_owner);
    popupActions->setObjectName(QStringLiteral("PopupMenuAkcje"));
    popAdd = entry(popupActions, "Dodajnowy2", QStringLiteral("Dodaj nowy"), true);
    popEdit = entry(popupActions, "Edytuj2", QStringLiteral("Edytuj"), true);
    popCopy = entry(popupActions, "Utwrzkopibezzacznikw2", QStringLiteral("Utwórz kopię (bez załączników)"), true);
    popDelete = entry(popupActions, "Usun2", QStringLiteral("Usuń"), true);
    popAddAttachment = entry(popupActions, "Dodajzalacznik2", QStringLiteral("Dodaj załącznik"), false);
    popupActions->addSeparator();
    // Makes a "Kopiuj" submenu whose entries carry a code as data. The entries get no object name,
    // so a handler tells them apart by data(), not by action(). The texts are read as UTF-8
    // because of letters such as the "ł" in "Numer własny".
    auto copyMenu = [this](const char* name, std::initializer_list<std::pair<const char*, int>> entries) {
        QMenu* menu = popupActions->addMenu(QStringLiteral("Kopiuj"));
        menu->setObjectName(QLatin1String(name));
        for (const auto& [text, code] : entries)
            menu->addAction(QString::fromUtf8(text))->setData(code);
        return menu;
    };
    // Both submenus have the same title and differ in object name and codes. The codes do not
    // overlap: choosing "Numer własny" gives 1, choosing "Numer dokumentu" gives 1000, so one
    // handler can serve both.
    popCopyCustoms = copyMenu("KopiujCelne", {{"Numer własny", 1}, {"Nr dokumentu", 2}});
    popCopyGeneral = copyMenu("KopiujOgolne", {{"Nazwa dokumentu", 1001}, {"Numer dokumentu", 1000}});
    // This submenu and the next get no entries here, only a name and a member through which they
    // can be filled.
    popMoveGroup = popupActions->addMenu(QStringLiteral("Przenieś do grupy"));
    popMoveGroup->setObjectName(QStringLiteral("grupy1"));
    popMoveBinder = popupActions->addMenu(QStringLiteral("Przenieś do segregatora/teczki"));
    popMoveBinder->setObjectName(QStringLiteral("Przeniesdosegregatora1"));
    popBinders = popupActions->addMenu(QStringLiteral("Segregatory"));
    popBinders->setObjectName(QStringLiteral("Segregatory2"));
    // A fixed entry; code that refills this submenu with clear() would delete it too, since the
    // menu owns the action.
    entry(popBinders, "Tworzslowniksegregatorow2",
          QStringLiteral("Twórz słownik segregatorów i teczek na podstawie dokumentów z danej grupy"), true);

    // Every entry of this pop-up starts marked as unbuilt and has no member, so it is reached by
    // name.
    popupFiles = new QMenu(m_owner);
    popupFiles->setObjectName(QStringLiteral("PopupMenuAkcjeZalacznik"));
    entry(popupFiles, "WytnijplikJakoNowyZalacznik1",
          QStringLiteral("Wytnij plik i wklej go do tego dokumentu jako nowy załącznik"), false);
    popupFiles->addSeparator();
    entry(popupFiles, "Wytnijplik1", QStringLiteral("Wytnij plik"), false);
    entry(popupFiles, "Wklejwycietyplik1", QStringLiteral("Wklej wycięty plik do wybranego załącznika"), false);
    popupFiles->addSeparator();
    entry(popupFiles, "Wypnijzalacznik1", QStringLiteral("Wypnij załącznik"), false);
    entry(popupFiles, "Wstawwypietyzalacznik1", QStringLiteral("Wstaw wypięty załącznik do wybranego dokumentu"),
          false);

    popupPrint = new QMenu(m_owner);
    popupPrint->setObjectName(QStringLiteral("PopupMenuWydruk"));
    entry(popupPrint, "WydrukWybrany2", QStringLiteral("Wybrany dokument"), false);
    entry(popupPrint, "WydrukWszystkie2", QStringLiteral("Wszystkie z listy"), false);
    entry(popupPrint, "WydrukZaznaczone2", QStringLiteral("Wszystkie zaznaczone"), false);

    // The tree and column header menus are created empty; entries are added through the public
    // members.
    popupTree = new QMenu(m_owner);
    popupTree->setObjectName(QStringLiteral("PopupMenuKategoryTree"));

    columnMenu = new QMenu(m_owner);
    columnMenu->setObjectName(QStringLiteral("PopupMenuShowKolumny"));
}
