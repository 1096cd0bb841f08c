/*
 * Purges old trash items on a worker thread that opens its own connection, and reports the number
 * purged through finished. start() hands the thread copies of its arguments and a shared stop
 * flag; stop() raises that flag, joins the thread and deletes it. The destructor goes through
 * stop(), so the thread cannot outlive the object it captured.
 */
#include "app/TrashCleanup.h"

#include "app/ArchiveTrash.h"
#include "base/ProgramLog.h"
#include "db/ArchiveDatabase.h"
#include "db/DocumentStore.h"

#include <QThread>

TrashCleanup::TrashCleanup(QObject* parent) : QObject(parent) {}

TrashCleanup::~TrashCleanup()
{
    stop();
}

int TrashCleanup::run(const QString& archivePath, const QString& serverPassword, ProgramState state, int days,
                      const std::atomic_bool* stop)
{
    if (days <= 0 || archivePath.isEmpty())
        return 0;
    TBazaDM dm;
    dm.setServerPassword(serverPassword);
    if (!dm.Connect(archivePath))
        return 0;
    DA_Baza store(dm, state);
    // With days = 30 the limit is this moment in UTC less 30 days. The last argument answers
    // whether to go on: true until the flag is raised, and always true when no flag was given.
    const int gone = ArchiveTrash(store).empty(QDateTime::currentDateTimeUtc().addDays(-days), nullptr,
                                               [stop] { return !stop || !stop->load(); });
    if (gone > 0)
        qCInfo(lcArchive) << "trash items older than" << days << "days purged:" << gone;
    return gone;
}

bool TrashCleanup::start(const QString& archivePath, const QString& serverPassword, const ProgramState& state, int days)
{
    if (days <= 0 || isRunning())
        return false;
    // A purge that has ended leaves its QThread object behind. It is joined and deleted here
    // before m_thread is overwritten.
    stop();
    m_stop = std::make_shared<std::atomic_bool>(false);
    auto flag = m_stop;
    m_thread = QThread::create([this, archivePath, serverPassword, state, days, flag] {
        const int gone = run(archivePath, serverPassword, state, days, flag.get());
        // The queued call makes finished come out on this object's thread, not on the worker. A
        // purge that sees the flag raised reports nothing.
        if (!flag->load())
            QMetaObject::invokeMethod(this, [this, gone] { Q_EMIT finished(gone); }, Qt::QueuedConnection);
    });
    // Not idle priority: a thread starved while it holds the write lock would make the
    // window's saves wait. Its transactions are short instead.
    m_thread->start(QThread::LowPriority);
    return true;
}

bool TrashCleanup::isRunning() const
{
    return m_thread && m_thread->isRunning();
}

void TrashCleanup::stop()
{
    if (!m_thread)
        return;
    // The flag goes up before the wait; the other way round, the caller would be held until the
    // whole purge ended.
    m_stop->store(true);
    m_thread->wait();
    delete m_thread;
    m_thread = nullptr;
}
