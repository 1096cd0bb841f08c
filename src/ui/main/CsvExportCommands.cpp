/*
 * Collects the documents for the asked rows, writes them as a CSV file in the temporary folder and
 * opens it. Both menu commands end in exportRows, which takes row numbers in the order the list
 * displays.
 */
#include "ui/main/CsvExportCommands.h"

#include "base/UserDialogs.h"
#include "config/ProgramState.h"
#include "db/CsvExport.h"
#include "db/DocumentStore.h"
#include "ui/dialogs/DesktopOpener.h"
#include "ui/main/MainMenus.h"

#include <QAction>
#include <QDir>

CsvExportCommands::CsvExportCommands(QObject* parent, MainMenus& menus, ProgramState& state, DA_Baza& baza,
                                     std::function<QList<int>()> selectedRows)
    : QObject(parent), m_state(state), m_baza(baza)
{
    connect(menus.action(QStringLiteral("CSVWszystkiezlisty1")), &QAction::triggered, this, [this] {
        QList<int> rows;
        for (int r = 0; r < m_baza.items.size(); ++r)
            rows << r;
        exportRows(rows);
    });
    // The selection is asked for when the command is triggered, not when it is connected.
    connect(menus.action(QStringLiteral("CSVZaznaczonedokumenty1")), &QAction::triggered, this,
            [this, selectedRows = std::move(selectedRows)] { exportRows(selectedRows()); });
}

void CsvExportCommands::exportRows(const QList<int>& rows)
{
    // These point into the store, so the store must not change until the text is built.
    QList<const DA_Item*> documents;
    for (int row : rows)
        documents << &m_baza.items.displayed(row);
    const QString path = QDir(m_state.tempFolder).filePath(CsvExport::fileName());
    QString error;
    // A failed write shows its error and stops here, so no missing or partial file is opened.
    if (!CsvExport::write(path, CsvExport::build(documents, m_baza.columns), &error)) {
        UserDialogs::current().showMessage(error);
        return;
    }
    DesktopOpen::file(path);
}
