#pragma once
#include <QObject>
#include <QString>

class MainMenus;
class QWidget;
struct ProgramState;

// Menu "Pomoc": the shipped manual (HTML and PDF) and "O programie".
class HelpCommands : public QObject
{
    Q_OBJECT
public:
    HelpCommands(QWidget* window, MainMenus& menus, ProgramState& state);

    // Opens a file of the shipped manual; a missing file is named in a message.
    void openHelpFile(const QString& name);

private:
    QWidget* m_window = nullptr;
    ProgramState& m_state;
};
