// Menu "Plik" / "Bezpieczeństwo danych": the copy window, and opening a restored archive.
#include "ui/main/TFormMainForm.h"

#include "app/ArchiveSession.h"
#include "base/UserDialogs.h"
#include "config/ProgramState.h"
#include "db/ArchiveDatabase.h"
#include "ui/dialogs/TFormBackup.h"
#include "ui/main/MainMenus.h"

#include <QAction>

void TFormMainForm::wireBackup()
{
    const struct
    {
        const char* name;
        TFormBackup::Page page;
    } entries[] = {{"Utwrzkopi1", TFormBackup::BackupPage}, {"Odtwrzdanezkopii1", TFormBackup::RestorePage}};
    for (const auto& e : entries) {
        QAction* a = m_menus->action(QString::fromLatin1(e.name));
        m_gate.provide(a);
        connect(a, &QAction::triggered, this, [this, page = e.page] { Bezpieczenstwodanych(page); });
    }
}

void TFormMainForm::Bezpieczenstwodanych(int page)
{
    if (page == TFormBackup::BackupPage && !m_dm.isConnected())
        return;
    // A server archive is not a file to zip: the server's own tool backs it up.
    if (page == TFormBackup::BackupPage && m_dm.isServer()) {
        UserDialogs::current().showMessage(ArchiveSession::serverBackupExplanation(m_dm.path(), m_state.archiveFolder));
        return;
    }
    // The copy takes the group and binder files as they are now.
    saveDictionaries();
    if (!m_backupDialog)
        m_backupDialog = new TFormBackup(m_state, this);
    m_backupDialog->OpenBackupDialog(page == TFormBackup::RestorePage ? TFormBackup::RestorePage
                                                                      : TFormBackup::BackupPage);
    keepSettings();   // the backup folder chosen there
    if (!m_backupDialog->archiveToOpen().isEmpty())
        ZmienBaze(m_backupDialog->archiveToOpen());
}
