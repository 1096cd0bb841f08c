/*
 * Finds the folder of the shipped language files and manual by trying places relative to the
 * program's folder, and builds the manual's paths on the result. Each call looks at the disk
 * again.
 */
#include "config/ProgramData.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

#ifndef SKRYTNIK_DATA_FROM_BIN
#define SKRYTNIK_DATA_FROM_BIN "../share/skrytnik"
#endif

namespace ProgramData {
namespace {

// cleanPath drops a trailing slash except for the root "/", hence the check before adding one.
QString withSlash(const QString& folder)
{
    const QString clean = QDir::cleanPath(folder);
    return clean.endsWith(QChar('/')) ? clean : clean + QChar('/');
}

bool holdsProgramFiles(const QString& folder)
{
    return QFileInfo(folder + QStringLiteral("LANG")).isDir() || QFileInfo(folder + QStringLiteral("help")).isDir();
}

} // namespace

QString folder(const QString& programFolder)
{
    const QDir program(programFolder);
    // Order decides: for "/usr/bin" and the default define, "/usr/share/skrytnik/" is tried before
    // "/usr/bin/share/skrytnik/" and "/usr/bin/".
    const QStringList candidates = {
        withSlash(program.filePath(QStringLiteral(SKRYTNIK_DATA_FROM_BIN))),
        withSlash(program.filePath(QStringLiteral("share/skrytnik"))),
        withSlash(program.absolutePath()),
    };
    for (const QString& candidate : candidates)
        if (holdsProgramFiles(candidate))
            return candidate;
    return candidates.first();
}

QString helpHtml(const QString& programFolder)
{
    return folder(programFolder) + QStringLiteral("help/index.html");
}

QString helpPdf(const QString& programFolder)
{
    return folder(programFolder) + QStringLiteral("help/help.pdf");
}

} // namespace ProgramData
