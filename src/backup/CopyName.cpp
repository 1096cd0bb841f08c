/*
 * Builds the path of a new backup copy and decides by suffix which files need no further
 * compression. The two jobs share no state, and the caller hands the prefix to the path builder
 * itself.
 */
#include "backup/CopyName.h"

#include "lang/LangAdmin.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>

namespace CopyName {

QString prefix()
{
    return GetText(QStringLiteral("KOM"), QStringLiteral("skrytn_Kopia"));
}

QString forMoment(const QString& folder, const QDateTime& when, const QString& prefix)
{
    // Parts run from year down to second, so sorting names with the same prefix as text sorts them
    // by time.
    return QDir(folder).filePath(prefix + QLatin1Char('_') + when.toString(QStringLiteral("yyyy-MM-dd HH-mm-ss")) +
                                 QStringLiteral(".zip"));
}

bool isCompressedAlready(const QString& fileName)
{
    static const QSet<QString> suffixes = {
        QStringLiteral("jpg"),  QStringLiteral("jpeg"), QStringLiteral("jpe"),  QStringLiteral("png"),
        QStringLiteral("gif"),  QStringLiteral("webp"), QStringLiteral("heic"), QStringLiteral("jp2"),
        QStringLiteral("pdf"),  QStringLiteral("zip"),  QStringLiteral("7z"),   QStringLiteral("rar"),
        QStringLiteral("gz"),   QStringLiteral("tgz"),  QStringLiteral("bz2"),  QStringLiteral("xz"),
        QStringLiteral("zst"),  QStringLiteral("docx"), QStringLiteral("xlsx"), QStringLiteral("pptx"),
        QStringLiteral("odt"),  QStringLiteral("ods"),  QStringLiteral("odp"),  QStringLiteral("epub"),
        QStringLiteral("mp3"),  QStringLiteral("mp4"),  QStringLiteral("m4a"),  QStringLiteral("mov"),
        QStringLiteral("avi"),  QStringLiteral("mkv"),  QStringLiteral("ogg"),  QStringLiteral("webm"),
    };
    // Only the text after the last dot counts, in lower case: "Scan.JPG" gives "jpg" and matches,
    // while a name without a dot gives an empty suffix and does not.
    return suffixes.contains(QFileInfo(fileName).suffix().toLower());
}

} // namespace CopyName
