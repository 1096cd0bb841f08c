/*
 * Wires the two copy commands of the menu to one dialog that opens on the matching page. A run
 * goes in a fixed order: refuse what can't be copied, let the window write its files, show the
 * dialog, let the window keep the settings, then open the archive the dialog names, if any.
 */
#include "ui/main/BackupCommands.h"

#include "app/ArchiveSession.h"
#include "base/UserDialogs.h"
#include "config/ProgramState.h"
#include "db/ArchiveDatabase.h"
#include "ui/main/CommandGate.h"
#include "ui/main/MainMenus.h"

#include <QAction>

BackupCommands::BackupCommands(QWidget* window, MainMenus& menus, CommandGate& gate, ProgramState& state, TBazaDM& dm,
                               WindowSteps steps)
    : QObject(window), m_window(window), m_state(state), m_dm(dm), m_steps(std::move(steps))
{
    const struct
    {
        const char* name;
        TFormBackup::Page page;
    } entries[] = {{"Utwrzkopi1", TFormBackup::BackupPage}, {"Odtwrzdanezkopii1", TFormBackup::RestorePage}};
    for (const auto& e : entries) {
        QAction* a = menus.action(QString::fromLatin1(e.name));
        gate.provide(a);
        // The page is copied into the lambda because the entries table is gone once the
        // constructor returns.
        connect(a, &QAction::triggered, this, [this, page = e.page] { run(page); });
    }
}

void BackupCommands::run(TFormBackup::Page page)
{
    const bool backup = page == TFormBackup::BackupPage;
    // Restoring passes both checks, since it needs no open archive.
    if (backup && !m_dm.isConnected())
        return;
    // A server archive is not a file to zip: the server's own tool backs it up.
    if (backup && m_dm.isServer()) {
        UserDialogs::current().showMessage(ArchiveSession::serverBackupExplanation(m_dm.path(), m_state.archiveFolder));
        return;
    }
    // The copy takes the group and binder files as they are now.
    m_steps.beforeCopy();
    // Created on first use and then kept for later runs; the window is its parent.
    if (!m_dialog)
        m_dialog = new TFormBackup(m_state, m_window);
    m_dialog->OpenBackupDialog(page);
    m_steps.afterDialog();
    if (!m_dialog->archiveToOpen().isEmpty())
        m_steps.openArchive(m_dialog->archiveToOpen());
}
