/*
 * Takes names apart at the last '/' and the last dot, and builds names that can be written to
 * disk. Every question about an extension goes through FileExtension, so type tests, stored names
 * and preview names agree on where it starts. PreviewCopy combines the helpers: it cleans and
 * shortens a readable name, adds the stored file's extension and replaces the earlier copy in the
 * preview folder.
 */
#include "attachments/FileNames.h"


#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

QString fileNamePart(const QString& path)
{
    return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

// Longest prefix of text whose UTF-8 form fits in maxBytes (file names are limited in bytes).
QString fitUtf8(const QString& text, qsizetype maxBytes)
{
    QString out = text;
    while (!out.isEmpty() && out.toUtf8().size() > maxBytes) {
        out.chop(1);
        // A character outside the basic plane takes two UTF-16 units; when the chop removed the
        // second, the first goes too, or the name would end in half a character.
        if (!out.isEmpty() && out.back().isHighSurrogate())
            out.chop(1);
    }
    return out;
}

} // namespace

QString FileExtension(const QString& path)
{
    const QString name = fileNamePart(path);
    // The dot is sought in the name part only, so "a.b/scan" has no extension, "x.tar.gz" gives
    // ".gz" and ".profile" is all extension.
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : name.mid(dot);
}

QString StoredExtension(const QString& sourcePath)
{
    QString kept;
    for (const QChar c : FileExtension(sourcePath).mid(1)) {
        const char16_t u = c.unicode();
        if ((u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9'))
            kept += c;
        if (kept.size() == kStoredExtensionLength)
            break;
    }
    return kept.isEmpty() ? QString() : QLatin1Char('.') + kept;
}

QString FileNameWithoutExtension(const QString& path)
{
    const QString name = fileNamePart(path);
    return name.left(name.size() - FileExtension(name).size());
}

bool IsImageFile(const QString& path)
{
    static const QStringList kinds = {
        QStringLiteral(".JPG"), QStringLiteral(".JPEG"), QStringLiteral(".GIF"), QStringLiteral(".BMP"),
        QStringLiteral(".PNG"), QStringLiteral(".TIFF"), QStringLiteral(".TIF")};
    return kinds.contains(FileExtension(path).toUpper());
}

bool HasExtension(const QString& path, const QString& ext)
{
    return FileExtension(path).toUpper() == ext;
}

QString SafeFileName(const QString& text)
{
    QString out = text;
    for (QChar& c : out) {
        switch (c.unicode()) {
        case '\\': case '/': case ':': case '*': case '?': case '"': case '<': case '>': case '|':
            c = QLatin1Char('_');
            break;
        default:
            break;
        }
    }
    return out;
}

QString PreviewCopy(const QString& storedPath, const QString& name, const QString& code, const QString& previewFolder)
{
    const QString& folder = previewFolder;
    if (folder.isEmpty())
        return {};
    const QString ext = FileExtension(storedPath).toLower();
    QString base = SafeFileName(name.isEmpty() ? code : name).trimmed();
    // A name that would be no file name at all (empty, "." or "..") falls back to the stored one.
    if (base.isEmpty() || base == QLatin1String(".") || base == QLatin1String(".."))
        base = FileNameWithoutExtension(storedPath);
    base.remove(QChar(0));
    // The limit covers the whole name: with ".pdf" as extension, 251 bytes are left for the base.
    base = fitUtf8(base, 255 - ext.toUtf8().size());

    QDir dir(folder);
    dir.mkpath(QStringLiteral("."));
    const QString target = dir.filePath(base + ext);

    // Never delete the stored file itself, whatever the folders are set to.
    const QFileInfo source(storedPath), copy(target);
    if (copy.exists() && source.exists() && copy.canonicalFilePath() == source.canonicalFilePath())
        return target;
    // QFile::copy never overwrites, so an earlier copy has to go first. exists() follows links and
    // is false for a dangling one, hence the second test.
    if (copy.exists() || copy.isSymLink())
        QFile::remove(target);
    QFile::copy(storedPath, target);
    return target;
}
