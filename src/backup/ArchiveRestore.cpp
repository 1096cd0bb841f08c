/*
 * Unpacks a copy into a hidden temporary folder and renames that folder to the target as the last
 * step, so the target appears whole or not at all. restore() first has readEntries() check the
 * names of the whole copy, before a byte is written; writeEntry() then unpacks the files one by
 * one and findDatabase() looks through the result. Entry paths are relative and are joined to the
 * work folder by pathInside() at each use. A return before the rename leaves the work folder to
 * its QTemporaryDir, which deletes it with what was unpacked so far.
 */
#include "backup/ArchiveRestore.h"

#include "backup/CopyName.h"
#include "backup/ZipHandle.h"
#include "backup/ZipNames.h"
#include "base/PathInside.h"
#include "config/ArchiveLayout.h"
#include "db/ArchiveDatabase.h"
#include "lang/LangAdmin.h"
#include "lang/MessageText.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <zip.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace ArchiveRestore {

namespace {

QString nothingRestored()
{
    return QStringLiteral("\n\n") + kom("Nic nie zostało odtworzone.");
}

QString problem(const char* what, const QString& path, const QString& reason)
{
    return kom(what) + QStringLiteral(" [") + path + QStringLiteral("]:\n\n") + reason + nothingRestored();
}

QString systemError(int code)
{
    return QString::fromLocal8Bit(std::strerror(code));
}

struct Entry
{
    zip_uint64_t index = 0;
    QString path;        // relative, '/' separated, checked
    bool folder = false;
    qint64 size = 0;
    std::time_t mtime = 0;
};

struct MadeOn
{
    bool onUnix = false;      // a Unix-like system: '\' is part of a name there
    bool symbolicLink = false;
};

MadeOn madeOn(zip_t* zip, zip_uint64_t index)
{
    zip_uint8_t opsys = 0;
    zip_uint32_t attributes = 0;
    MadeOn made;
    // Without readable attributes both flags stay false: '\' then counts as a separator and the
    // entry as no link.
    if (zip_file_get_external_attributes(zip, index, 0, &opsys, &attributes) != 0)
        return made;
    made.onUnix = opsys == ZIP_OPSYS_UNIX || opsys == ZIP_OPSYS_OS_X;
    // On Unix the upper 16 bits hold the file mode: 0xA1FF0000 gives 0120777, whose type bits
    // 0120000 are those of a symbolic link.
    made.symbolicLink = made.onUnix && ((attributes >> 16) & S_IFMT) == S_IFLNK;
    return made;
}

// The names of the copy, checked; empty with *why set when one must not be unpacked.
std::vector<Entry> readEntries(zip_t* zip, QString* why, qint64* total)
{
    std::vector<Entry> entries;
    const zip_int64_t count = zip_get_num_entries(zip, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        const auto index = zip_uint64_t(i);
        const char* rawName = zip_get_name(zip, index, ZIP_FL_ENC_RAW);
        const QByteArray raw(rawName ? rawName : "");
        const char* strictName = zip_get_name(zip, index, ZIP_FL_ENC_STRICT);
        // libzip hands the raw bytes back unchanged only for names it knows to be UTF-8.
        const QString name = zipnames::decode(raw, strictName && raw == QByteArray(strictName));
        QString reason;
        Entry entry;
        entry.index = index;
        // Copies of the Windows edition separate folders with '\'; copies made here
        // (ours, Info-ZIP's) keep it as the character of a Linux name it is.
        const MadeOn made = madeOn(zip, index);
        entry.path = zipnames::safeRelativePath(name, &reason, !made.onUnix);
        // A link can have an acceptable path, which leaves reason empty, so it gets its own. The
        // caller goes by why and not by the empty list, since a ZIP without entries gives an empty
        // list too.
        if (entry.path.isEmpty() || made.symbolicLink) {
            if (reason.isEmpty())
                reason = kom("dowiązanie symboliczne");
            *why = kom("Kopia zawiera plik, który znalazłby się poza folderem docelowym") + QStringLiteral(":\n\n") +
                   name + QStringLiteral("\n(") + reason + QLatin1Char(')') + nothingRestored();
            return {};
        }
        entry.folder = entry.path.endsWith(QLatin1Char('/'));
        if (entry.folder)
            entry.path.chop(1);
        zip_stat_t st;
        // Each field counts only when its valid bit is set. Otherwise size adds nothing to the
        // total, and mtime stays 0, which makes writeEntry() leave the file's time alone.
        if (zip_stat_index(zip, index, 0, &st) == 0) {
            if (st.valid & ZIP_STAT_SIZE)
                entry.size = qint64(st.size);
            if (st.valid & ZIP_STAT_MTIME)
                entry.mtime = st.mtime;
        }
        *total += entry.size;
        entries.push_back(entry);
    }
    return entries;
}

enum class Written { Good, Stopped, Bad };

// Writes one entry as a new file (never through an existing name or link).
Written writeEntry(zip_t* zip, const Entry& entry, const QString& path, ByteProgress& progress,
                   std::vector<char>& buffer, QString* why)
{
    // A ZIP need not list its folders, so the parent is made for each file; mkpath() also succeeds
    // when it is there already.
    if (!QDir().mkpath(QFileInfo(path).absolutePath())) {
        *why = problem("Nie można utworzyć folderu", QFileInfo(path).absolutePath(), systemError(errno));
        return Written::Bad;
    }
    zip_file_t* file = zip_fopen_index(zip, entry.index, 0);
    if (!file) {
        *why = problem("Kopia jest uszkodzona, plik", entry.path, QString::fromLocal8Bit(zip_strerror(zip)));
        return Written::Bad;
    }
    // O_EXCL makes a second entry with the same path fail here, so a repeated name ends the
    // restore instead of replacing the first file.
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) {
        *why = problem("Nie można zapisać pliku", path, systemError(errno));
        zip_fclose(file);
        return Written::Bad;
    }
    Written result = Written::Good;
    zip_int64_t n = 0;
    while (result == Written::Good && (n = zip_fread(file, buffer.data(), buffer.size())) > 0) {
        // write() may take less than it is offered: of 65536 bytes it may take 40000, and the next
        // round offers the remaining 25536 from there.
        for (zip_int64_t done = 0; done < n;) {
            const ssize_t w = ::write(fd, buffer.data() + done, size_t(n - done));
            if (w < 0 && errno == EINTR)
                continue;
            // A write of 0 bytes sets no errno, so it is reported as a full disk.
            if (w <= 0) {
                *why = problem("Nie można zapisać pliku", path, systemError(w < 0 ? errno : ENOSPC));
                result = Written::Bad;
                break;
            }
            done += w;
        }
        if (result == Written::Good && !progress.advance(n))
            result = Written::Stopped;
    }
    // A negative n ends the loop just as the end of the data does; only this test tells a damaged
    // entry from a finished one.
    if (result == Written::Good && n < 0) {
        // Also a CRC that does not match the data read.
        *why = problem("Kopia jest uszkodzona, plik", entry.path, QString::fromLocal8Bit(zip_file_strerror(file)));
        result = Written::Bad;
    }
    zip_fclose(file);
    if (result == Written::Good && entry.mtime > 0) {
        // Set after the last write, which would otherwise replace it with the present time. The
        // first element is the access time, left as it is.
        const timespec times[2] = {{0, UTIME_OMIT}, {entry.mtime, 0}};
        ::futimens(fd, times);
    }
    // The descriptor is closed whatever the result. An error that shows only on closing turns a
    // good result bad, but does not overwrite an earlier message.
    if (::close(fd) != 0 && result == Written::Good) {
        *why = problem("Nie można zapisać pliku", path, systemError(errno));
        result = Written::Bad;
    }
    return result;
}

bool isDictionary(const QString& name)
{
    return name.compare(ArchiveLayout::kGroupFile, Qt::CaseInsensitive) == 0 ||
           name.compare(ArchiveLayout::kBinderFile, Qt::CaseInsensitive) == 0;
}

// The database among the files at the top of the copy: an archive file of this program,
// else the Jet file of a Windows edition copy. Empty when there is none.
QString findDatabase(const QString& folder, const std::vector<Entry>& entries, bool* isArchive)
{
    QString jet;
    for (const Entry& e : entries) {
        // Only files at the top are looked at, so a stored attachment that is itself a database
        // cannot be taken for the archive.
        if (e.folder || e.path.contains(QLatin1Char('/')) || isDictionary(e.path))
            continue;
        const QString path = pathInside(folder, e.path);
        switch (TBazaDM::probeFile(path)) {
        case TBazaDM::FileKind::Sqlite:
            *isArchive = true;
            return path;
        case TBazaDM::FileKind::Jet:
            // Remembered, not returned: a later file may still be SQLite and goes first. Of
            // several Jet files the first counts.
            if (jet.isEmpty())
                jet = path;
            break;
        default:
            break;
        }
    }
    *isArchive = false;
    return jet;
}

} // namespace

QString targetFolder(const QString& chosenFolder)
{
    return QDir(chosenFolder).filePath(QStringLiteral("Skrytnik"));
}

QString refusal(const QString& copyFile, const QString& chosenFolder)
{
    if (copyFile.isEmpty() || !QFileInfo(copyFile).isFile())
        return kom("Wskaż plik z kopią bazy danych!");
    if (chosenFolder.isEmpty() || !QFileInfo(chosenFolder).isDir())
        return kom("Wskaż poprawny folder na odtworzone dane!");
    // exists() follows links and says no to one that points nowhere; isSymLink() finds that one,
    // which would still occupy the name.
    if (QFileInfo::exists(targetFolder(chosenFolder)) || QFileInfo(targetFolder(chosenFolder)).isSymLink())
        return kom("Folder o nazwie Skrytnik jest już w tym folderze") + QStringLiteral("\n[") + chosenFolder +
               QStringLiteral("]\n\n") + kom("Usuń go lub wskaż inny folder gdzie mają być odtworzone dane!");
    return {};
}

Outcome restore(const QString& copyFile, const QString& chosenFolder, const JobControl& control)
{
    Outcome out;
    out.target = QDir::cleanPath(QFileInfo(targetFolder(chosenFolder)).absoluteFilePath());
    const auto finish = [&out](Outcome::Status status, const QString& message) {
        out.status = status;
        out.message = message;
        return out;
    };
    if (const QString refused = refusal(copyFile, chosenFolder); !refused.isEmpty())
        return finish(Outcome::Refused, refused);

    // Everything is unpacked here first; it disappears unless it becomes the target.
    QTemporaryDir work(QDir(chosenFolder).filePath(QStringLiteral(".Skrytnik-XXXXXX")));
    if (!work.isValid())
        return finish(Outcome::Refused,
                      kom("Nie można utworzyć folderu") + QStringLiteral("[") + out.target + QStringLiteral("]!"));

    ZipHandle handle;
    QString reason;
    if (!handle.open(copyFile, ZIP_RDONLY | ZIP_CHECKCONS, &reason))
        return finish(Outcome::Failed, problem("Plik nie jest poprawną kopią bazy danych (uszkodzony lub niepełny plik ZIP)",
                                               copyFile, reason));
    QString why;
    qint64 total = 0;
    const std::vector<Entry> entries = readEntries(handle.get(), &why, &total);
    if (!why.isEmpty())
        return finish(Outcome::Refused, why);

    ByteProgress progress(control, total);
    std::vector<char> buffer(1 << 16);
    for (const Entry& e : entries) {
        // writeEntry() notices a stop only after a block of data, so folders and empty files
        // depend on this test.
        if (control.stopRequested())
            return finish(Outcome::Stopped, kom("Operacja została przerwana przez użytkownika!"));
        if (e.folder) {
            if (!QDir().mkpath(pathInside(work.path(), e.path)))
                return finish(Outcome::Failed, problem("Nie można utworzyć folderu", pathInside(work.path(), e.path), systemError(errno)));
            continue;
        }
        switch (writeEntry(handle.get(), e, pathInside(work.path(), e.path), progress, buffer, &why)) {
        case Written::Stopped:
            return finish(Outcome::Stopped, kom("Operacja została przerwana przez użytkownika!"));
        case Written::Bad:
            return finish(Outcome::Failed, why);
        case Written::Good:
            break;
        }
    }
    handle.discard();

    bool isArchive = false;
    const QString database = findDatabase(work.path(), entries, &isArchive);
    if (database.isEmpty())
        return finish(Outcome::Failed, kom("Kopia nie zawiera pliku bazy danych.") + nothingRestored());
    // A Jet file is only handed over as it is; an archive of this program must also open here
    // before the target is made. dm lives only in this block, so it is gone before its folder is
    // renamed.
    if (isArchive) {
        TBazaDM dm;
        if (!dm.Connect(database))
            return finish(Outcome::Failed,
                          problem("Odtworzona baza danych nie daje się otworzyć", QFileInfo(database).fileName(), dm.lastError()));
    }
    // The temporary folder was made private; the target gets the usual folder rights.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::chmod(QFile::encodeName(work.path()).constData(), 0777 & ~mask);
    // Never over a "Skrytnik" that appeared meanwhile, not even an empty one.
    if (::renameat2(AT_FDCWD, QFile::encodeName(work.path()).constData(), AT_FDCWD,
                    QFile::encodeName(out.target).constData(), RENAME_NOREPLACE) != 0)
        return finish(Outcome::Failed, problem("Nie można utworzyć folderu", out.target, systemError(errno)));
    // Only now: on an earlier return the object still has to delete the unpacked files, while
    // after the rename they are the user's.
    work.setAutoRemove(false);
    // database still holds the path in the temporary folder, which no longer exists under that
    // name; only its file name carries over.
    out.databasePath = QDir(out.target).filePath(QFileInfo(database).fileName());
    out.databaseOpens = isArchive;
    return finish(Outcome::Done, kom("Dane zostały odtworzone do folderu") + QStringLiteral(":\n\n") + out.target +
                                     QStringLiteral("\n\n") + kom("Z menu Plik wybierz funkcję Zmień bazę danych."));
}

} // namespace ArchiveRestore
