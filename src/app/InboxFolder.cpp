/*
 * Lists an inbox folder and tells which of its files are complete enough to take. An entry passes
 * through refusal, then the settle clock kept for its path in m_seen, and last the lease check of
 * openForWriting. The clocks live between calls, so with an interval above zero the same object
 * has to scan again before a file can become Ready.
 */
#include "app/InboxFolder.h"
#include "lang/MessageText.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Why a file cannot be stored, or empty when it can be read.
QString refusal(const QFileInfo& info)
{
    // Asked before the other kinds, because isDir and isFile follow a link and would judge its
    // target.
    if (info.isSymLink())
        return kom("Skrót, nie plik");
    if (info.isDir())
        return kom("Folder, nie plik");
    if (!info.isFile())
        return kom("To nie jest zwykły plik");
    if (info.size() == 0)
        return kom("Plik jest pusty");
    // Opening the file is the real test of the read permission. O_NONBLOCK keeps the call from
    // hanging should the name have become a FIFO meanwhile.
    const int fd = ::open(QFile::encodeName(info.absoluteFilePath()).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return kom("Nie można odczytać pliku") + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(errno));
    ::close(fd);
    return {};
}

} // namespace

InboxFolder::InboxFolder(const QString& folder, std::chrono::milliseconds settle)
    : m_folder(QFileInfo(folder).absoluteFilePath()), m_settle(settle)
{
}

bool InboxFolder::openForWriting(const QString& path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW);
    if (fd < 0)
        return false;
    // A read lease is refused (EAGAIN) while anyone has the file open for writing.
    const bool leased = ::fcntl(fd, F_SETLEASE, F_RDLCK) == 0;
    // Kept before the unlock and close calls, which may change errno.
    const int error = errno;
    if (leased)
        ::fcntl(fd, F_SETLEASE, F_UNLCK);
    ::close(fd);
    return !leased && error == EAGAIN;
}

QList<InboxEntry> InboxFolder::scan(QString* error)
{
    QList<InboxEntry> entries;
    QDir dir(m_folder);
    if (!dir.exists()) {
        if (error)
            *error = kom("Nie ma folderu") + QStringLiteral(" ") + QDir::toNativeSeparators(m_folder);
        return entries;
    }
    // Hidden names are left out: the claim folder, and the temporary files of
    // synchronising programs and scanners.
    const QFileInfoList found =
        dir.entryInfoList(QDir::Files | QDir::Dirs | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
    QSet<QString> present;
    for (QFileInfo info : found) {
        info.setCaching(false);
        InboxEntry e;
        e.path = info.absoluteFilePath();
        e.size = info.isFile() ? info.size() : 0;
        e.modified = info.lastModified().toUTC();
        e.reason = refusal(info);
        // Taken by another program between the listing and now: not ours to list.
        if (!e.reason.isEmpty() && !info.exists() && !info.isSymLink())
            continue;
        if (!e.reason.isEmpty()) {
            e.state = InboxState::Refused;
            entries << e;
            continue;
        }
        present.insert(e.path);
        Seen& seen = m_seen[e.path];
        // A new or changed file starts its clock again. With an interval of 3 s, a file first seen
        // at second 0 and found grown at second 2 stays Settling until second 5.
        if (seen.size != e.size || seen.modified != e.modified || !seen.since.isValid()) {
            seen.size = e.size;
            seen.modified = e.modified;
            seen.since.start();
        }
        if (seen.since.elapsed() < m_settle.count()) {
            e.state = InboxState::Settling;
            e.reason = kom("Plik jest jeszcze zapisywany");
        } else if (openForWriting(e.path)) {
            e.state = InboxState::Settling;
            e.reason = kom("Plik jest otwarty do zapisu przez inny program");
        } else {
            e.state = InboxState::Ready;
        }
        entries << e;
    }
    // Paths that are gone or were refused lose their clock, so a file that comes back under the
    // same name settles from the start, and m_seen does not grow without end.
    for (auto it = m_seen.begin(); it != m_seen.end();)
        it = present.contains(it.key()) ? std::next(it) : m_seen.erase(it);
    return entries;
}
