/*
 * Gives the tests throwaway folders, whole-file reads and writes, runs of the command-line program
 * and a temporary cap on file size. Failures come back as plain values, an empty array, false or
 * -1, so the caller has to check them.
 */
#include "TestFolders.h"

#include <QDir>
#include <QFile>
#include <QProcess>

namespace testsupport {

TempFolder::TempFolder() { m_dir.setAutoRemove(true); }

QString TempFolder::file(const QString& name) const { return QDir(m_dir.path()).filePath(name); }

QByteArray readAll(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

bool writeAll(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    return f.write(bytes) == bytes.size();
}

QString dataFile(const QString& name) { return QDir(QStringLiteral(SKRYTNIK_TEST_DATA)).filePath(name); }

int runCli(const QStringList& args, QByteArray* out, QByteArray* err)
{
    QProcess p;
    p.start(QStringLiteral(SKRYTNIK_CLI_PATH), args);
    // End of input at once, so that a program reading standard input cannot wait for it.
    p.closeWriteChannel();
    if (!p.waitForFinished(120000))
        return -1;
    if (out)
        *out = p.readAllStandardOutput();
    if (err)
        *err = p.readAllStandardError();
    // A crash, a timeout and a failed start all give -1.
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

} // namespace testsupport

#include <csignal>
#include <sys/resource.h>

namespace testsupport {

FileSizeLimit::FileSizeLimit(long maxBytes)
{
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit old{};
    getrlimit(RLIMIT_FSIZE, &old);
    m_oldSoft = long(old.rlim_cur);
    m_oldHard = long(old.rlim_max);
    // Only the soft limit is lowered: the hard one stays, so the destructor can raise the soft
    // limit again without privileges.
    rlimit limit{rlim_t(maxBytes), old.rlim_max};
    setrlimit(RLIMIT_FSIZE, &limit);
}

FileSizeLimit::~FileSizeLimit()
{
    rlimit limit{rlim_t(m_oldSoft), rlim_t(m_oldHard)};
    setrlimit(RLIMIT_FSIZE, &limit);
}

} // namespace testsupport
