#pragma once
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

class CommandGate;
class DA_Baza;
class MainMenus;
class QToolButton;
class QWidget;
class TBazaDM;
class TFormImportDanych;
struct ProgramState;

// What comes into an archive from outside: customs declarations (the "Dodaj XML" button
// and files dropped on the window), the other program's documents ("Importuj dane" /
// "Z programu Mirovex"), and an archive of the Windows edition met when opening a file.
class ImportCommands : public QObject
{
    Q_OBJECT
public:
    // What the window shows again after an import.
    struct WindowSteps
    {
        std::function<void(const QString& selectId)> refreshList;
        std::function<void()> rebuildTree;
    };

    ImportCommands(QWidget* window, MainMenus& menus, QToolButton* addXml, CommandGate& gate, ProgramState& state,
                   TBazaDM& dm, DA_Baza& baza, WindowSteps steps);

    // Files dropped on the window: declarations are imported into a customs group;
    // elsewhere a drop does nothing.
    void filesDropped(const QStringList& files);
    // "Z programu Mirovex".
    void importOtherProgram();
    // A Windows-edition archive at path: offers to take it over; the new archive's path or empty.
    QString takeOverWindowsArchive(const QString& path);

private:
    void chooseXmlFiles();
    void importXmlFiles(const QStringList& files);

    QWidget* m_window = nullptr;
    ProgramState& m_state;
    TBazaDM& m_dm;
    DA_Baza& m_baza;
    WindowSteps m_steps;
    TFormImportDanych* m_dialog = nullptr;
};
