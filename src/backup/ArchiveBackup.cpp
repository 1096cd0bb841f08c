/*
 * Writes the ZIP copy in stages, each needing the one before: snapshot of the database, list of
 * the files, archive under a temporary name, reading back, final rename. make() runs them and
 * passes one list of entries through; its order is the order in the ZIP, and verify() counts on
 * that when it names a damaged file. One ByteProgress is shared by the stages that move bytes, and
 * a stop request reaches them as advance() returning false. The temporary files belong to objects
 * local to make(), so a return before the rename deletes them.
 */
#include "backup/ArchiveBackup.h"

#include "backup/CopyName.h"
#include "backup/DatabaseSnapshot.h"
#include "backup/ZipFileSource.h"
#include "backup/ZipHandle.h"
#include "backup/ZipNames.h"
#include "config/ArchiveLayout.h"
#include "lang/LangAdmin.h"
#include "lang/MessageText.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QTemporaryFile>

#include <zip.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <vector>

namespace ArchiveBackup {

namespace {

QString problem(const char* what, const QString& path, const QString& reason = {})
{
    const QString place = kom(what) + QStringLiteral(" [") + path + QStringLiteral("]");
    return reason.isEmpty() ? place : place + QStringLiteral(":\n\n") + reason;
}

struct Entry
{
    QString name;       // name in the copy, '/' separated
    QString source;     // file read for it
    qint64 size = 0;
    std::time_t mtime = 0;
};

Entry entryFor(const QString& name, const QFileInfo& info)
{
    return Entry{name, info.absoluteFilePath(), info.size(), std::time_t(info.lastModified().toSecsSinceEpoch())};
}

// Every file of the files folder (sub-folders too) and the dictionaries beside the database.
std::vector<Entry> collectFiles(const QDir& archiveFolder)
{
    std::vector<Entry> entries;
    const QString files = archiveFolder.filePath(ArchiveLayout::kFilesFolder);
    QStringList found;
    // Hidden files count too. Without FollowSymlinks the iterator does not descend into linked
    // folders, so a link cannot lead it round in circles.
    QDirIterator it(files, QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext())
        found << it.next();
    found.sort();
    for (const QString& path : found)
        entries.push_back(entryFor(ArchiveLayout::kFilesFolder + QLatin1Char('/') + QDir(files).relativeFilePath(path),
                                   QFileInfo(path)));
    for (const QString& name : {ArchiveLayout::kGroupFile, ArchiveLayout::kBinderFile}) {
        const QFileInfo info(archiveFolder.filePath(name));
        if (info.isFile())
            entries.push_back(entryFor(name, info));
    }
    return entries;
}

// Adds an entry streamed from its source file: stored when compressed already, else
// deflated at the fastest level.
bool addEntry(zip_t* zip, const Entry& entry, ZipFeed& feed)
{
    // libzip reads the source only when the archive is closed, so the file behind it and feed must
    // both last until then.
    zip_source_t* source = makeZipFileSource(zip, entry.source, entry.size, entry.mtime, feed);
    if (!source)
        return false;
    bool cp852 = false;
    const QByteArray oem = zipnames::toCp852(entry.name, &cp852);
    // CP852 bytes that happen to read as UTF-8 would be read back as UTF-8: flag those.
    if (cp852 && zipnames::readsAsUtf8(oem))
        cp852 = false;
    const QByteArray name = cp852 ? oem : entry.name.toUtf8();
    const zip_int64_t index =
        zip_file_add(zip, name.constData(), source, (cp852 ? ZIP_FL_ENC_GUESS : ZIP_FL_ENC_UTF_8) | ZIP_FL_OVERWRITE);
    // On success the archive owns the source and frees it; after a failure it is still ours, so it
    // is freed here.
    if (index < 0) {
        zip_source_free(source);
        return false;
    }
    if (CopyName::isCompressedAlready(entry.name))
        return zip_set_file_compression(zip, zip_uint64_t(index), ZIP_CM_STORE, 0) == 0;
    return zip_set_file_compression(zip, zip_uint64_t(index), ZIP_CM_DEFLATE, 1) == 0;
}

enum class Check { Good, Stopped, Bad };

// Reads every entry of the written copy back; libzip compares each with its CRC.
Check verify(const QString& path, const std::vector<Entry>& entries, ByteProgress& progress, QString* why)
{
    ZipHandle handle;
    QString reason;
    if (!handle.open(path, ZIP_RDONLY | ZIP_CHECKCONS, &reason)) {
        *why = problem("Nie można odczytać kopii", path, reason);
        return Check::Bad;
    }
    // An entry added under a name already present replaces the earlier one (ZIP_FL_OVERWRITE), so
    // two list entries of one name show up here as a count that is too low.
    if (zip_get_num_entries(handle.get(), 0) != zip_int64_t(entries.size())) {
        *why = problem("Kopia nie zawiera wszystkich plików", path);
        return Check::Bad;
    }
    std::vector<char> buffer(1 << 16);
    for (zip_uint64_t i = 0; i < entries.size(); ++i) {
        zip_file_t* file = zip_fopen_index(handle.get(), i, 0);
        // Starting at -1 sends an entry that would not open past the loop into the error branch.
        // An empty file gives 0 at the first read and passes.
        zip_int64_t n = file ? 0 : -1;
        while (file && (n = zip_fread(file, buffer.data(), buffer.size())) > 0)
            if (!progress.advance(n)) {
                zip_fclose(file);
                return Check::Stopped;
            }
        if (n < 0) {
            reason = ZipHandle::errorText(file ? zip_file_get_error(file) : zip_get_error(handle.get()));
            if (file)
                zip_fclose(file);
            *why = problem("Kopia jest uszkodzona, plik", entries[i].name, reason);
            return Check::Bad;
        }
        zip_fclose(file);
    }
    return Check::Good;
}

// Gives the finished copy at partPath the name asked for, or that name with " (2)",
// " (3)" ... before its extension when it is taken: never over another file.
bool claimName(const QString& partPath, const QString& wanted, QString* given, int* error)
{
    // suffix() is the part after the last dot: "kopia.2.zip" splits into stem "kopia.2" and suffix
    // ".zip", and its second name is "kopia.2 (2).zip".
    const QFileInfo info(wanted);
    const QString suffix = info.suffix().isEmpty() ? QString() : QLatin1Char('.') + info.suffix();
    const QString stem = wanted.left(wanted.size() - suffix.size());
    for (int n = 1; n < 10000; ++n) {
        const QString name = n == 1 ? wanted : stem + QStringLiteral(" (%1)").arg(n) + suffix;
        // Test and rename are one step in the kernel, so no other process can take the name
        // between them. EEXIST moves on to the next number; any other error ends the search at
        // once.
        if (::renameat2(AT_FDCWD, QFile::encodeName(partPath).constData(), AT_FDCWD, QFile::encodeName(name).constData(),
                        RENAME_NOREPLACE) == 0) {
            *given = name;
            return true;
        }
        if (errno != EEXIST) {
            *error = errno;
            return false;
        }
    }
    *error = EEXIST;
    return false;
}

// The process's umask, read without changing it (other threads may be creating files).
mode_t currentUmask()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (status.open(QIODevice::ReadOnly))
        for (const QByteArray& line : status.readAll().split('\n'))
            if (line.startsWith("Umask:"))
                return mode_t(line.mid(6).trimmed().toUInt(nullptr, 8));
    return 022;
}

QString missingNote(const QStringList& missing)
{
    constexpr int kShown = 20;
    QString note = kom("Tych plików wymienionych w bazie danych nie było w folderze ZV_Files, kopia ich nie zawiera") +
                   QStringLiteral(":");
    for (int i = 0; i < missing.size() && i < kShown; ++i)
        note += QStringLiteral("\n") + missing.at(i);
    // The number is that of all missing files, not of those left out: with 25 missing, 20 names
    // are followed by a line ending in 25.
    if (missing.size() > kShown)
        note += QStringLiteral("\n") + kom("i inne, razem") + QLatin1Char(' ') + QString::number(missing.size());
    return note;
}

} // namespace

Outcome make(const QString& archivePath, const QString& copyPath, const JobControl& control)
{
    Outcome out;
    const QFileInfo database(archivePath);
    const QFileInfo copy(copyPath);
    const QString folder = copy.absolutePath();
    const auto stopped = [&out] {
        out.status = Outcome::Stopped;
        out.message = kom("Operacja została przerwana przez użytkownika!");
        return out;
    };
    const auto failed = [&out](const QString& message) {
        out.status = Outcome::Failed;
        out.message = message;
        return out;
    };
    if (!database.isFile())
        return failed(problem("Nie można odczytać pliku", archivePath, kom("Plik nie istnieje.")));
    if (!QFileInfo(folder).isDir())
        return failed(problem("Nie można zapisać kopii w folderze", folder, kom("Folder nie istnieje.")));

    // The snapshot lives beside the copy only while the copy is written.
    QTemporaryFile snapshot(QDir(folder).filePath(QStringLiteral(".skrytnik-baza-XXXXXX")));
    if (!snapshot.open())
        return failed(problem("Nie można zapisać kopii w folderze", folder, snapshot.errorString()));
    // Opening was needed only to create the file and fix its name; the snapshot is written to it
    // by that name. The object still deletes it at the end of make(), after libzip has read it.
    snapshot.close();

    // Work: the snapshot, then writing and reading back every byte. The files are known
    // only at the snapshot's moment, before the first byte is counted.
    const qint64 dbBytes = database.size();
    // A first guess without the files: the database counted for the snapshot, the writing and the
    // reading back. atSnapshot replaces it.
    ByteProgress progress(control, 3 * dbBytes);
    std::vector<Entry> entries;
    const auto atSnapshot = [&](const QStringList& listed) {
        entries = collectFiles(database.dir());
        QSet<QString> present;
        // Listed names are compared relative to the files folder, so the prefix is cut:
        // "ZV_Files/a/b.pdf" becomes "a/b.pdf". The comparison is exact, case included.
        const QString inFiles = ArchiveLayout::kFilesFolder + QLatin1Char('/');
        for (const Entry& e : entries)
            if (e.name.startsWith(inFiles))
                present.insert(e.name.mid(inFiles.size()));
        // A lost file is noted, not treated as a failure; the copy can still end as Done with
        // these names in its message.
        for (const QString& name : listed)
            if (!present.contains(name))
                out.missing << name;
        qint64 fileBytes = 0;
        for (const Entry& e : entries)
            fileBytes += e.size;
        // With a database of 10 MB and 100 MB of other files: 10 + 2 * (100 + 10) = 230 MB.
        progress.setTotal(dbBytes + 2 * (fileBytes + dbBytes));
    };
    qint64 copied = 0;
    QString reason;
    const DatabaseSnapshot::Result taken = DatabaseSnapshot::copy(
        database.absoluteFilePath(), snapshot.fileName(), atSnapshot,
        [&](qint64 bytes) {
            // bytes is a running total, while advance() wants the step. With dbBytes 1000, reports
            // of 400, 900 and 1200 advance by 400, 500 and 100; the cap keeps a snapshot larger
            // than the database file from overrunning its share.
            const bool go = progress.advance(qMin(bytes, dbBytes) - copied);
            copied = qMin(bytes, dbBytes);
            return go;
        },
        &reason);
    if (taken == DatabaseSnapshot::Result::Stopped)
        return stopped();
    if (taken == DatabaseSnapshot::Result::Failed)
        return failed(problem("Nie można skopiować bazy danych", archivePath, reason));
    progress.advance(dbBytes - copied);
    // Size and data come from the snapshot, name and time from the real database, so the temporary
    // file's own never show in the copy.
    Entry dbEntry = entryFor(database.fileName(), QFileInfo(snapshot.fileName()));
    dbEntry.mtime = std::time_t(database.lastModified().toSecsSinceEpoch());
    entries.push_back(dbEntry);

    // A name of this run alone: two copies made in the same second never share it.
    // libzip writes to its own temporary file and renames it to this name on close.
    QTemporaryFile partFile(copyPath + QStringLiteral(".XXXXXX.part"));
    // RemoveOnExit below takes over the deletion, by path: the file there at the end is the one
    // libzip renamed into place, not the one opened here.
    partFile.setAutoRemove(false);
    if (!partFile.open())
        return failed(problem("Nie można zapisać kopii", copyPath, partFile.errorString()));
    // libzip keeps the mode of the file it replaces: the copy gets the usual rights,
    // not the private ones of a temporary file.
    ::fchmod(partFile.handle(), 0666 & ~currentUmask());
    partFile.close();
    const QString partPath = partFile.fileName();
    struct RemoveOnExit
    {
        QString path;
        bool keep = false;
        ~RemoveOnExit()
        {
            if (!keep)
                QFile::remove(path);
        }
    } part{partPath};

    ZipFeed feed;
    feed.advance = [&progress](qint64 bytes) { return progress.advance(bytes); };
    {
        ZipHandle handle;
        QString text;
        if (!handle.open(partPath, ZIP_CREATE | ZIP_TRUNCATE, &text))
            return failed(problem("Nie można zapisać kopii", copyPath, text));
        for (const Entry& e : entries)
            if (!addEntry(handle.get(), e, feed))
                return failed(problem("Nie można zapisać kopii", copyPath, ZipHandle::errorText(zip_get_error(handle.get()))));
        if (!handle.close(&text)) {
            // A stop also makes close() fail, so it is asked about first; then a source that could
            // not be read, which says more than libzip's general error.
            if (control.stopRequested())
                return stopped();
            if (!feed.failedPath.isEmpty())
                return failed(problem("Nie można odczytać pliku", feed.failedPath, feed.failedReason));
            return failed(problem("Nie można zapisać kopii", copyPath, text));
        }
    }
    if (control.stopRequested())
        return stopped();

    switch (verify(partPath, entries, progress, &reason)) {
    case Check::Stopped:
        return stopped();
    case Check::Bad:
        return failed(reason);
    case Check::Good:
        break;
    }
    QString given;
    int error = 0;
    if (!claimName(partPath, copy.absoluteFilePath(), &given, &error))
        return failed(problem("Nie można zapisać kopii", copyPath, QString::fromLocal8Bit(std::strerror(error))));
    part.keep = true;
    out.status = Outcome::Done;
    out.copyPath = given;
    out.message = kom("Kopia została utworzona.");
    // given was built from this same absolute path, so the two differ only when a number was
    // added.
    if (given != copy.absoluteFilePath())
        out.message += QStringLiteral("\n\n") + given;
    if (!out.missing.isEmpty())
        out.message += QStringLiteral("\n\n") + missingNote(out.missing);
    return out;
}

} // namespace ArchiveBackup
