#pragma once
#include <QList>
#include <QObject>

#include <functional>

class DA_Baza;
class MainMenus;
struct ProgramState;

// "Eksportuj dane" / "Do formatu CSV": all rows of the list or the selected ones, written
// to the temporary folder and opened in the desktop's program for CSV files.
class CsvExportCommands : public QObject
{
    Q_OBJECT
public:
    CsvExportCommands(QObject* parent, MainMenus& menus, ProgramState& state, DA_Baza& baza,
                      std::function<QList<int>()> selectedRows);

    void exportRows(const QList<int>& rows);

private:
    ProgramState& m_state;
    DA_Baza& m_baza;
};
