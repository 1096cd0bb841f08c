/*
 * Takes files out of an inbox folder by renaming them, and later renames them back or deletes
 * them. Moves in both directions go through renameNoReplace, which reports an occupied name in
 * errno instead of overwriting. A claim is held while m_claimed is not empty; putBack and release
 * clear it only on success, so a failed call leaves the claim held and can be repeated.
 * recoverStale needs no claim object: it works from the names of the taker folders.
 */
#include "app/InboxClaim.h"
#include "base/ProgramLog.h"
#include "config/ArchiveLayout.h"
#include "lang/MessageText.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSysInfo>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString systemError(int code)
{
    return QString::fromLocal8Bit(std::strerror(code));
}

bool exists(const QByteArray& path)
{
    // lstat does not follow links, so a dangling link counts as an occupied name too.
    struct stat st;
    return ::lstat(path.constData(), &st) == 0;
}

// A rename that never replaces a file at to. File systems without RENAME_NOREPLACE get
// a hard link and an unlink (also atomic), and where links are not possible either, a
// check then a rename. errno is set on failure.
bool renameNoReplace(const QString& from, const QString& to)
{
    const QByteArray f = QFile::encodeName(from), t = QFile::encodeName(to);
    if (::renameat2(AT_FDCWD, f.constData(), AT_FDCWD, t.constData(), RENAME_NOREPLACE) == 0)
        return true;
    // EINVAL and ENOSYS mean that the flag is not supported here. Another error, such as EEXIST,
    // is already the answer and stays in errno for the caller.
    if (errno != EINVAL && errno != ENOSYS)
        return false;
    if (::link(f.constData(), t.constData()) == 0) {
        ::unlink(f.constData());
        return true;
    }
    // These two are answers about the files themselves; other errors are taken to mean that links
    // cannot be made here.
    if (errno == EEXIST || errno == ENOENT)
        return false;
    if (exists(t)) {
        errno = EEXIST;
        return false;
    }
    return ::rename(f.constData(), t.constData()) == 0;
}

QString claimRoot(const QString& inboxFolder)
{
    return QDir(inboxFolder).filePath(ArchiveLayout::kInboxClaimFolder);
}

QString hostName()
{
    // What is not an ASCII letter, a digit, "-" or "." becomes "_": "pc~a" gives "pc_a". So the
    // only "~" in a taker name is the one before the process id, which recoverStale relies on.
    QString host = QSysInfo::machineHostName();
    for (QChar& c : host)
        if (!(c.isLetterOrNumber() && c.unicode() < 128) && c != QChar('-') && c != QChar('.'))
            c = QChar('_');
    return host.isEmpty() ? QStringLiteral("host") : host;
}

// "name.ext" -> "name (n).ext"
QString numberedName(const QString& path, int n)
{
    const QFileInfo info(path);
    // Only the last suffix is split off: "scan.tar.gz" with n = 2 becomes "scan.tar (2).gz", and
    // "scan" becomes "scan (2)".
    const QString suffix = info.completeSuffix().isEmpty() ? QString() : QStringLiteral(".") + info.suffix();
    const QString base = info.fileName().left(info.fileName().size() - suffix.size());
    return info.dir().filePath(QStringLiteral("%1 (%2)%3").arg(base).arg(n).arg(suffix));
}

// Moves claimed back to original, or to a free name beside it.
QString moveBack(const QString& claimed, const QString& original, QString* why)
{
    // n = 1 stands for the original name, then "(2)" to "(999)" are tried. Only an occupied name
    // leads to the next number; another error would meet every name alike and ends the search.
    for (int n = 1; n < 1000; ++n) {
        const QString target = n == 1 ? original : numberedName(original, n);
        if (renameNoReplace(claimed, target))
            return target;
        if (errno != EEXIST) {
            *why = systemError(errno);
            return {};
        }
    }
    *why = kom("Brak wolnej nazwy w folderze");
    return {};
}

bool processGone(qint64 pid)
{
    // Numbers of 0 and below would address process groups in kill. Signal 0 sends nothing and only
    // asks for the process; EPERM means that it exists under another user, so ESRCH alone counts
    // as gone.
    if (pid <= 0 || pid == ::getpid())
        return false;
    return ::kill(pid_t(pid), 0) == -1 && errno == ESRCH;
}

} // namespace

QString InboxClaim::takerName()
{
    return hostName() + QChar('~') + QString::number(::getpid());
}

InboxClaim InboxClaim::take(const QString& path, Take* how, QString* why)
{
    InboxClaim claim;
    const QFileInfo info(path);
    const QString folder = QDir(claimRoot(info.absolutePath())).filePath(takerName());
    const QString target = QDir(folder).filePath(info.fileName());
    // Another thread of this process may remove the (empty) taker folder in between.
    for (int attempt = 0; attempt < 3; ++attempt) {
        if (!QDir().mkpath(folder)) {
            *how = Take::Failed;
            *why = kom("Nie można utworzyć folderu") + QStringLiteral(" ") + QDir::toNativeSeparators(folder);
            return claim;
        }
        if (renameNoReplace(info.absoluteFilePath(), target)) {
            claim.m_original = info.absoluteFilePath();
            claim.m_claimed = target;
            *how = Take::Held;
            return claim;
        }
        // Saved at once, because exists and the calls that build the messages may change errno.
        const int error = errno;
        // ENOENT may mean the source or the taker folder. If the source is still there, it was the
        // folder, and the next attempt creates it again.
        if (error == ENOENT && !exists(QFile::encodeName(info.absoluteFilePath()))) {
            *how = Take::Gone;
            *why = kom("Plik zabrał inny program");
            return claim;
        }
        if (error != ENOENT) {
            *how = Take::Failed;
            *why = error == EEXIST ? kom("Plik o tej nazwie jest właśnie pobierany") : systemError(error);
            return claim;
        }
    }
    *how = Take::Failed;
    *why = systemError(ENOENT);
    return claim;
}

QString InboxClaim::putBack(QString* why)
{
    // Nothing to move: the answer is the path remembered by take, which is empty for a claim that
    // never succeeded.
    if (!isHeld())
        return m_original;
    const QString placed = moveBack(m_claimed, m_original, why);
    if (placed.isEmpty()) {
        qCWarning(lcFiles) << "inbox: cannot put back" << m_claimed << *why;
        return {};
    }
    QDir().rmdir(QFileInfo(m_claimed).absolutePath());   // fails while other claims are in it
    m_claimed.clear();
    return placed;
}

bool InboxClaim::release(QString* why)
{
    if (!isHeld())
        return true;
    if (!QFile::remove(m_claimed)) {
        *why = kom("Nie można usunąć pliku") + QStringLiteral(" ") + QDir::toNativeSeparators(m_claimed);
        qCWarning(lcFiles) << "inbox: filed but not removed" << m_claimed;
        return false;
    }
    QDir().rmdir(QFileInfo(m_claimed).absolutePath());   // fails while other claims are in it
    m_claimed.clear();
    return true;
}

QStringList InboxClaim::recoverStale(const QString& inboxFolder, std::chrono::milliseconds olderThan)
{
    QStringList placed;
    const QString host = hostName();
    const QDateTime before = QDateTime::currentDateTimeUtc().addMSecs(-olderThan.count());
    const QDir root(claimRoot(inboxFolder));
    for (const QFileInfo& taker : root.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden)) {
        const QString name = taker.fileName();
        // "pc~4711" splits into host "pc" and process id 4711. A tilde position of 0 or -1 means
        // no host or no separator, and the folder is left alone.
        const qsizetype tilde = name.lastIndexOf(QChar('~'));
        bool ok = false;
        const qint64 pid = name.mid(tilde + 1).toLongLong(&ok);
        // Another PC's taker may still be running: only this host's can be asked.
        if (tilde <= 0 || !ok || name.left(tilde) != host || !processGone(pid))
            continue;
        const QDir dir(taker.absoluteFilePath());
        for (const QFileInfo& file : dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::System)) {
            // A rename changes the status time: that is when it was claimed.
            if (file.metadataChangeTime().toUTC() > before)
                continue;
            QString why;
            const QString back = moveBack(file.absoluteFilePath(), QDir(inboxFolder).filePath(file.fileName()), &why);
            if (back.isEmpty())
                qCWarning(lcFiles) << "inbox: cannot put back" << file.absoluteFilePath() << why;
            else
                placed << back;
        }
        // Fails while files are left in the folder, either claimed too recently or impossible to
        // move; a later call looks at them again.
        root.rmdir(name);
    }
    return placed;
}
