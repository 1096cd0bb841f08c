// A server archive shared by several PCs: other users' changes show up by themselves.
#include "ui/main/TFormMainForm.h"

#include "config/ProgramState.h"
#include "db/ArchiveDatabase.h"
#include "db/PostgresDialect.h"
#include "ui/main/DocumentListPanel.h"

#include <QApplication>
#include <QSqlDriver>
#include <QTimer>

void TFormMainForm::wireServerRefresh()
{
    if (!m_dm.isServer())
        return;
    if (!m_serverRefresh) {
        m_serverRefresh = new QTimer(this);
        m_serverRefresh->setSingleShot(true);
        // A burst of saves (an import) becomes one refresh.
        m_serverRefresh->setInterval(1500);
        connect(m_serverRefresh, &QTimer::timeout, this, &TFormMainForm::refreshAfterOtherUsersChange);
    }
    QSqlDriver* driver = m_dm.database().driver();
    driver->subscribeToNotification(PostgresDialect::changeChannel());
    connect(driver, &QSqlDriver::notification, this,
            [this](const QString&, QSqlDriver::NotificationSource source, const QVariant&) {
                if (source == QSqlDriver::OtherSource)
                    m_serverRefresh->start();
            });
}

void TFormMainForm::refreshAfterOtherUsersChange()
{
    // An open window may hold a document of the list: the list waits until it closes.
    if (QApplication::activeModalWidget() || m_state.loading) {
        m_serverRefresh->start();
        return;
    }
    const QStringList selected = m_listPanel->selectedIds();
    OdswiezListe(false, selected.isEmpty() ? QString() : selected.first());
}
