#pragma once
#include <QString>

namespace testsupport {

// A private PostgreSQL 15 server for the tests of one test program: a fresh data folder
// under /tmp, a free port on 127.0.0.1, no password (trust on that port only). Started
// at first use, stopped when the program ends. When the tests run as root the server
// runs as "nobody", which owns the data folder.
class PgServer
{
public:
    // The running server, or nullptr when it cannot run here; skipReason() then says why.
    static PgServer* shared();
    static QString skipReason();
    // Stops the shared server (called once at the end of the test program).
    static void stopShared();

    // A new empty database; returns its archive address.
    QString newDatabase();
    // The address of an existing database.
    QString address(const QString& database) const;
    int port() const { return m_port; }
    QString binFolder() const;

private:
    bool start(QString* why);
    void stop();
    QString m_folder;
    int m_port = 0;
    int m_databases = 0;
};

} // namespace testsupport

// In a test run for both backends: skips (with the reason) when no server can run.
#define SKIP_WITHOUT_POSTGRES()                                                           \
    do {                                                                                  \
        if (!testsupport::PgServer::shared())                                              \
            GTEST_SKIP() << testsupport::PgServer::skipReason().toStdString();             \
    } while (0)
