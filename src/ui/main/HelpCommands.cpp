/*
 * Connects the help menu to the manual and to the about window. Both manual entries go through
 * openHelpFile(), which checks that the file exists before passing it to the desktop.
 */
#include "ui/main/HelpCommands.h"

#include "base/UserDialogs.h"
#include "config/ProgramState.h"
#include "lang/LangAdmin.h"
#include "ui/dialogs/DesktopOpener.h"
#include "ui/dialogs/TFormOProgramie.h"
#include "ui/main/MainMenus.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>

HelpCommands::HelpCommands(QWidget* window, MainMenus& menus, ProgramState& state)
    : QObject(window), m_window(window), m_state(state)
{
    connect(menus.help, &QAction::triggered, this, [this] { openHelpFile(QStringLiteral("index.html")); });
    connect(menus.action(QStringLiteral("PomocformatPDF1")), &QAction::triggered, this,
            [this] { openHelpFile(QStringLiteral("help.pdf")); });
    connect(menus.action(QStringLiteral("Oprogramie1")), &QAction::triggered, this, [this] {
        // exec() blocks until the window is closed, so the dialog can live on the stack.
        TFormOProgramie about(m_state.version, m_window);
        about.exec();
    });
}

void HelpCommands::openHelpFile(const QString& name)
{
    // The folder name is joined as plain text, so programDataFolder has to end with a slash:
    // "/data/" gives "/data/help/index.html".
    const QString path = QDir(m_state.programDataFolder + QStringLiteral("help")).filePath(name);
    if (!QFileInfo(path).isFile()) {
        UserDialogs::current().showMessage(GetText(QStringLiteral("KOM"), QStringLiteral("Nie znaleziono pliku pomocy:")) +
                                           QStringLiteral("\n\n") + path);
        return;
    }
    DesktopOpen::file(path);
}
