#pragma once
// Shared pieces of the backup tests: an archive with real stored files and dictionaries,
// a reader for the entries of a ZIP file and a writer of hand-made (also hostile) ones.
#include "TestArchive.h"
#include "TestFolders.h"
#include "backup/JobControl.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QList>
#include <QMap>
#include <QRandomGenerator>
#include <QStringList>
#include <QThread>

#include <zip.h>

#include <atomic>
#include <cstdlib>
#include <cstring>

namespace backuptest {

inline QByteArray noise(int size, quint32 seed)
{
    QByteArray bytes(size, Qt::Uninitialized);
    QRandomGenerator gen(seed);
    gen.fillRange(reinterpret_cast<quint32*>(bytes.data()), size / 4);
    return bytes;
}

// Compressible text, like a stored note or an XML message.
inline QByteArray text(int lines)
{
    QByteArray bytes;
    for (int i = 0; i < lines; ++i)
        bytes += "Faktura VAT nr " + QByteArray::number(i) + "/2015, Łódź, ul. Piotrkowska\n";
    return bytes;
}

// An archive with two documents, stored files (one in a sub-folder) and both dictionaries.
struct ArchiveWithFiles
{
    ArchiveWithFiles(int pictureBytes = 200000)
    {
        archive.addGeneral(1, QStringLiteral("Umowa najmu"), QStringLiteral("12/2015"));
        archive.addGeneral(2, QStringLiteral("Polisa OC"), QStringLiteral("PL-77"));
        QDir files(archive.state.attachmentFolder);
        files.mkpath(QStringLiteral("2015"));
        stored = {
            {QStringLiteral("{A1}.jpg"), noise(pictureBytes, 1)},
            {QStringLiteral("{B2}.PDF"), noise(pictureBytes / 2, 2)},
            {QStringLiteral("{C3}.txt"), text(4000)},
            {QStringLiteral("2015/{D4}.xml"), text(50)},
        };
        for (auto it = stored.cbegin(); it != stored.cend(); ++it)
            testsupport::writeAll(files.filePath(it.key()), it.value());
        groups = "[Grupy]\r\nCount=1\r\nItem_0_kod=1\r\nItem_0_typ=1\r\nItem_0_visible=1\r\nItem_0_name=Dom\r\n";
        binders = "[Grupa_1]\r\nCount=1\r\nItem_0=Umowy\r\n";
        testsupport::writeAll(archive.state.groupFile, groups);
        testsupport::writeAll(archive.state.binderFile, binders);
    }

    testsupport::TestArchive archive;
    QMap<QString, QByteArray> stored;   // name under ZV_Files -> bytes
    QByteArray groups;
    QByteArray binders;
};

// Everything under folder (files and folders), relative, sorted.
inline QStringList treeOf(const QString& folder)
{
    QStringList all;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        all << QDir(folder).relativeFilePath(it.next());
    all.sort();
    return all;
}

struct ZipEntryInfo
{
    QByteArray name;       // as stored
    quint16 method = 0;
    QByteArray bytes;
};

// The entries of a ZIP file in stored order; empty when it cannot be opened.
inline QList<ZipEntryInfo> readZip(const QString& path)
{
    QList<ZipEntryInfo> out;
    int error = 0;
    zip_t* zip = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &error);
    if (!zip)
        return out;
    for (zip_int64_t i = 0; i < zip_get_num_entries(zip, 0); ++i) {
        zip_stat_t st;
        zip_stat_index(zip, zip_uint64_t(i), ZIP_FL_ENC_RAW, &st);
        ZipEntryInfo e;
        e.name = st.name;
        e.method = st.comp_method;
        QByteArray bytes(qsizetype(st.size), Qt::Uninitialized);
        if (zip_file_t* f = zip_fopen_index(zip, zip_uint64_t(i), 0)) {
            const zip_int64_t n = zip_fread(f, bytes.data(), st.size);
            bytes.truncate(n < 0 ? 0 : qsizetype(n));
            zip_fclose(f);
        }
        e.bytes = bytes;
        out << e;
    }
    zip_discard(zip);
    return out;
}

struct RawEntry
{
    QByteArray name;          // bytes written as they are
    QByteArray bytes;
    bool symlink = false;     // stored as a Unix symbolic link to bytes
    bool utf8Flag = false;
    bool store = false;
    bool windows = false;     // made on Windows (as the Windows edition's copies), where '\\' separates folders
};

// Writes a ZIP file with exactly these names and contents.
inline bool writeZip(const QString& path, const QList<RawEntry>& entries)
{
    int error = 0;
    zip_t* zip = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!zip)
        return false;
    for (const RawEntry& e : entries) {
        // libzip frees the copy when the archive is closed.
        void* copy = std::malloc(size_t(qMax<qsizetype>(1, e.bytes.size())));
        std::memcpy(copy, e.bytes.constData(), size_t(e.bytes.size()));
        zip_source_t* src = zip_source_buffer(zip, copy, zip_uint64_t(e.bytes.size()), 1);
        const zip_int64_t index = zip_file_add(zip, e.name.constData(), src, e.utf8Flag ? ZIP_FL_ENC_UTF_8 : ZIP_FL_ENC_GUESS);
        if (index < 0)
            return false;
        if (e.store)
            zip_set_file_compression(zip, zip_uint64_t(index), ZIP_CM_STORE, 0);
        if (e.symlink)
            zip_file_set_external_attributes(zip, zip_uint64_t(index), 0, ZIP_OPSYS_UNIX, (0120777u) << 16);
        if (e.windows)
            zip_file_set_external_attributes(zip, zip_uint64_t(index), 0, ZIP_OPSYS_DOS, 0x20);
    }
    return zip_close(zip) == 0;
}

// Runs work until it reports progress at or past percent, then asks it to stop.
struct StopAt
{
    explicit StopAt(int percent) : at(percent)
    {
        control.stop = &flag;
        control.onProgress = [this](int p) {
            reports << p;
            if (p >= at)
                flag = true;
        };
    }
    int at;
    std::atomic<bool> flag{false};
    QList<int> reports;
    JobControl control;
};

// Lets queued progress and the worker's end arrive until done() holds (at most 30 s).
template <typename Done>
bool waitUntil(Done done)
{
    QElapsedTimer timer;
    timer.start();
    while (!done() && timer.elapsed() < 30000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(2);
    }
    QCoreApplication::processEvents();
    return done();
}

} // namespace backuptest
