/*
 * Turns change notices from the database server into delayed calls of the list refresh.
 * archiveOpened() subscribes to them, a notice starts a one-shot timer, and its timeout runs
 * refresh().
 */
#include "ui/main/ServerRefresh.h"

#include "config/ProgramState.h"
#include "db/ArchiveDatabase.h"
#include "db/PostgresDialect.h"

#include <QApplication>
#include <QSqlDriver>
#include <QTimer>

ServerRefresh::ServerRefresh(TBazaDM& dm, ProgramState& state, std::function<void()> refreshList, QObject* parent)
    : QObject(parent), m_dm(dm), m_state(state), m_refreshList(std::move(refreshList)), m_timer(new QTimer(this))
{
    // Starting it again begins the wait anew: notices at 0, 1 and 2 s give one refresh at 3.5 s.
    m_timer->setSingleShot(true);
    m_timer->setInterval(1500);
    connect(m_timer, &QTimer::timeout, this, &ServerRefresh::refresh);
}

void ServerRefresh::archiveOpened()
{
    if (!m_dm.isServer())
        return;
    QSqlDriver* driver = m_dm.database().driver();
    driver->subscribeToNotification(PostgresDialect::changeChannel());
    connect(driver, &QSqlDriver::notification, this,
            [this](const QString&, QSqlDriver::NotificationSource source, const QVariant&) {
                // Changes made over this program's own connection are ignored.
                if (source == QSqlDriver::OtherSource)
                    m_timer->start();
            });
}

void ServerRefresh::refresh()
{
    // An open window may hold a document of the list: the list waits until it closes.
    if (QApplication::activeModalWidget() || m_state.loading) {
        // Tries again every 1.5 s until the list is free, so the refresh is put off but not lost.
        m_timer->start();
        return;
    }
    m_refreshList();
}
