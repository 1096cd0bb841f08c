/*
 * Runs a throwaway PostgreSQL server by driving initdb and pg_ctl as child processes, and creates
 * databases on it. The first shared() call does the start-up and its outcome stays in file-level
 * variables, so later calls return the same server, or nullptr with the same reason. newDatabase()
 * and address() depend on the port that start() chose. stopShared() ends the process and deletes
 * its folder; shared() then returns nullptr and does not start another.
 */
#include "PgServer.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>

#include <memory>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <pwd.h>
#include <sys/socket.h>
#include <unistd.h>

namespace testsupport {

namespace {

const QString kBin = QStringLiteral("/usr/lib/postgresql/15/bin");
std::unique_ptr<PgServer> g_server;
QString g_reason;
// Set before the attempt, so a failure is remembered and later tests do not repeat a slow start.
bool g_tried = false;

bool asRoot() { return geteuid() == 0; }

// Runs a server program, as "nobody" when we are root (the server refuses root).
bool run(const QString& program, const QStringList& args, QString* output)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    if (asRoot())
        p.start(QStringLiteral("/usr/sbin/runuser"), QStringList{QStringLiteral("-u"), QStringLiteral("nobody"), QStringLiteral("--"), program} + args);
    else
        p.start(program, args);
    const bool finished = p.waitForFinished(120000);
    if (output)
        *output = QString::fromLocal8Bit(p.readAll());
    // The exit code means something only after a normal exit, so the status is checked as well.
    return finished && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

int freePort()
{
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    if (fd < 0)
        return 0;
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    int port = 0;
    if (bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 && getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) == 0)
        port = ntohs(a.sin_port);
    // The port is released because the server must bind it itself; start() retries in case another
    // program takes it in between.
    close(fd);
    return port;
}

} // namespace

PgServer* PgServer::shared()
{
    if (!g_tried) {
        g_tried = true;
        auto server = std::make_unique<PgServer>();
        if (server->start(&g_reason))
            g_server = std::move(server);
    }
    return g_server.get();
}

QString PgServer::skipReason() { return g_reason; }

void PgServer::stopShared()
{
    if (g_server)
        g_server->stop();
    g_server.reset();
}

QString PgServer::binFolder() const { return kBin; }

bool PgServer::start(QString* why)
{
    if (!QFileInfo(kBin + QStringLiteral("/initdb")).isExecutable() || !QFileInfo(kBin + QStringLiteral("/pg_ctl")).isExecutable()) {
        *why = QStringLiteral("PostgreSQL 15 server programs are not installed (%1); the server tests are skipped. "
                              "scripts/install-deps.sh installs them.").arg(kBin);
        return false;
    }
    if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QPSQL"))) {
        *why = QStringLiteral("Qt's QPSQL driver is missing (libqt6sql6-psql)");
        return false;
    }
    m_folder = QDir::tempPath() + QStringLiteral("/skpg-") + QUuid::createUuid().toString(QUuid::WithoutBraces).left(8);
    QDir().mkpath(m_folder);
    if (asRoot()) {
        // initdb runs as nobody and has to create its data folder inside this one, so ownership
        // changes first.
        const passwd* nobody = getpwnam("nobody");
        if (!nobody || chown(m_folder.toLocal8Bit().constData(), nobody->pw_uid, nobody->pw_gid) != 0) {
            *why = QStringLiteral("cannot give %1 to the user nobody").arg(m_folder);
            return false;
        }
    }
    QString out;
    const QString data = m_folder + QStringLiteral("/data");
    if (!run(kBin + QStringLiteral("/initdb"),
             {QStringLiteral("-D"), data, QStringLiteral("-U"), QStringLiteral("skrytnik"), QStringLiteral("--auth=trust"),
              QStringLiteral("-E"), QStringLiteral("UTF8"), QStringLiteral("--locale=C.UTF-8"), QStringLiteral("--no-sync")},
             &out)) {
        *why = QStringLiteral("initdb failed: ") + out;
        return false;
    }
    // Each attempt takes a new port. With -w, pg_ctl waits until the server accepts connections,
    // so success means it is ready. -k puts the socket into the private folder, and fsync is off
    // because the data need not survive a crash.
    for (int attempt = 0; attempt < 3; ++attempt) {
        m_port = freePort();
        const QString options = QStringLiteral("-p %1 -k %2 -c listen_addresses=127.0.0.1 -c fsync=off").arg(m_port).arg(m_folder);
        if (run(kBin + QStringLiteral("/pg_ctl"),
                {QStringLiteral("-D"), data, QStringLiteral("-o"), options, QStringLiteral("-l"),
                 m_folder + QStringLiteral("/server.log"), QStringLiteral("-w"), QStringLiteral("start")},
                &out))
            return true;
    }
    *why = QStringLiteral("the test server did not start: ") + out;
    return false;
}

void PgServer::stop()
{
    if (m_folder.isEmpty())
        return;
    // pg_ctl finds the process through the data folder, so the stop comes before the removal.
    // Immediate mode skips the orderly shutdown, whose result would be deleted anyway. Clearing
    // m_folder afterwards makes a second call do nothing.
    run(kBin + QStringLiteral("/pg_ctl"),
        {QStringLiteral("-D"), m_folder + QStringLiteral("/data"), QStringLiteral("-m"), QStringLiteral("immediate"), QStringLiteral("-w"), QStringLiteral("stop")},
        nullptr);
    QDir(m_folder).removeRecursively();
    m_folder.clear();
}

QString PgServer::address(const QString& database) const
{
    return QStringLiteral("postgresql://skrytnik@127.0.0.1:%1/%2").arg(m_port).arg(database);
}

QString PgServer::newDatabase()
{
    const QString name = QStringLiteral("sk_%1_%2").arg(getpid()).arg(++m_databases);
    {
        // The inner block destroys the connection and query before removeDatabase(), which must
        // not run while they are in use. The login goes to the postgres database, since a session
        // needs an existing one to create another.
        QSqlDatabase admin = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), QStringLiteral("skpg-admin"));
        admin.setHostName(QStringLiteral("127.0.0.1"));
        admin.setPort(m_port);
        admin.setUserName(QStringLiteral("skrytnik"));
        admin.setDatabaseName(QStringLiteral("postgres"));
        if (admin.open()) {
            QSqlQuery q(admin);
            // A database name cannot be a bound parameter; this one has only letters, digits and
            // underscores, such as sk_4321_3 for the third call in process 4321, so it needs no
            // quoting.
            q.exec(QStringLiteral("create database %1").arg(name));
        }
        admin.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("skpg-admin"));
    return address(name);
}

} // namespace testsupport
