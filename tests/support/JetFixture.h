#pragma once
// Shared pieces of the Jet tests: copies of the Jet fixtures in a temporary folder and
// mdb-export (the reference reader of the same files) parsed into rows.
#include "TestFolders.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QStringList>

namespace jettest {

// Copies tests/data/jet/<name> (a file or a folder tree) to target, writable.
inline void copyFixture(const QString& name, const QString& target)
{
    const QString source = testsupport::dataFile(QStringLiteral("jet/") + name);
    if (QFileInfo(source).isFile()) {
        QFile::copy(source, target);
        QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner);
        return;
    }
    QDir().mkpath(target);
    QDirIterator it(source, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QString to = QDir(target).filePath(QDir(source).relativeFilePath(path));
        if (it.fileInfo().isDir()) {
            QDir().mkpath(to);
        } else {
            QFile::copy(path, to);
            QFile::setPermissions(to, QFile::ReadOwner | QFile::WriteOwner);
        }
    }
}

// Every file under folder with its bytes, relative names sorted: a folder's fingerprint.
inline QStringList folderContents(const QString& folder)
{
    QStringList entries;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        entries << QDir(folder).relativeFilePath(path) + QChar('=') + QString::fromLatin1(testsupport::readAll(path).toHex());
    }
    entries.sort();
    return entries;
}

// mdb-export of one table: the header row, then one list of fields per row. Dates
// come as "yyyy-MM-dd HH:mm:ss"; an empty field is NULL or an empty text.
inline QList<QStringList> mdbExport(const QString& file, const QString& table)
{
    QProcess p;
    p.start(QStringLiteral("mdb-export"), {QStringLiteral("-D"), QStringLiteral("%Y-%m-%d %H:%M:%S"), QStringLiteral("-T"),
                                           QStringLiteral("%Y-%m-%d %H:%M:%S"), file, table});
    p.waitForFinished(60000);
    const QString csv = QString::fromUtf8(p.readAllStandardOutput());
    QList<QStringList> rows;
    QStringList row;
    QString field;
    bool quoted = false;
    for (qsizetype i = 0; i < csv.size(); ++i) {
        const QChar c = csv.at(i);
        if (quoted) {
            if (c == QChar('"') && i + 1 < csv.size() && csv.at(i + 1) == QChar('"')) {
                field += c;
                ++i;
            } else if (c == QChar('"')) {
                quoted = false;
            } else {
                field += c;
            }
        } else if (c == QChar('"')) {
            quoted = true;
        } else if (c == QChar(',')) {
            row << field;
            field.clear();
        } else if (c == QChar('\n')) {
            row << field;
            field.clear();
            rows << row;
            row.clear();
        } else {
            field += c;
        }
    }
    return rows;
}

} // namespace jettest
