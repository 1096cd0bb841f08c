#pragma once
#include "ui/dialogs/TFormBackup.h"

#include <QObject>
#include <QString>

#include <functional>

class CommandGate;
class MainMenus;
class QWidget;
class TBazaDM;
struct ProgramState;

// Menu "Plik" / "Bezpieczeństwo danych": the copy window on its backup or restore page,
// and the archive a restore asks to open.
class BackupCommands : public QObject
{
    Q_OBJECT
public:
    // What the window does around the copy window.
    struct WindowSteps
    {
        std::function<void()> beforeCopy;                     // writes the group and binder files
        std::function<void()> afterDialog;                    // keeps the settings (the backup folder)
        std::function<void(const QString&)> openArchive;      // the archive a restore brought back
    };

    BackupCommands(QWidget* window, MainMenus& menus, CommandGate& gate, ProgramState& state, TBazaDM& dm,
                   WindowSteps steps);

    // The copy window on its backup or restore page.
    void run(TFormBackup::Page page);

private:
    QWidget* m_window = nullptr;
    ProgramState& m_state;
    TBazaDM& m_dm;
    WindowSteps m_steps;
    TFormBackup* m_dialog = nullptr;
};
