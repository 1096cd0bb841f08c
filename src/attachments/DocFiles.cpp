/*
 * Keeps a document's attachments in memory, turns them into the line-based text stored with the
 * document and back, and maps their entries to files on disk. AttachmentsToText and
 * AttachmentsFromText share one format in which most values are found by line position, and
 * countInText walks the same format without building objects. A change to the format or to the
 * skipping rules must be made in all three. Paths are built through storedFilePath, which gives an
 * empty path for a name that is not plain, and deletion passes over empty paths.
 */
#include "attachments/DocFiles.h"
#include "base/PathInside.h"

#include "attachments/FileNames.h"

#include <QDir>
#include <QFile>

namespace {

QString storedFilePath(const QString& folder, const QString& storedName)
{
    if (folder.isEmpty() || !P_DocFiles::IsPlainStoredName(storedName))
        return {};
    return pathInside(folder, storedName);
}

void deleteStoredFile(const QString& path)
{
    if (!path.isEmpty())
        QFile::remove(path);   // a missing or locked file is skipped silently
}

// Lines ended by CR LF, CR or LF; a final unterminated part counts as a line.
QStringList splitLines(const QString& text)
{
    QStringList lines;
    qsizetype start = 0;
    const qsizetype n = text.size();
    // Empty lines are kept, because the reader finds values by position: "a\r\n\r\nb" gives "a",
    // "" and "b". A line break at the very end adds no further line.
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = text.at(i);
        if (c != QLatin1Char('\r') && c != QLatin1Char('\n'))
            continue;
        lines.append(text.mid(start, i - start));
        // The LF of a CR LF pair is passed over here; otherwise each pair would yield an extra
        // empty line.
        if (c == QLatin1Char('\r') && i + 1 < n && text.at(i + 1) == QLatin1Char('\n'))
            ++i;
        start = i + 1;
    }
    if (start < n)
        lines.append(text.mid(start));
    return lines;
}

} // namespace

bool P_DocFiles::IsPlainStoredName(const QString& name)
{
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..")
        && !name.contains(QLatin1Char('/')) && !name.contains(QChar(0));
}

QStringList P_DocFiles::PlainStoredNames(const QString& text)
{
    P_DocFiles files;
    // Goes through the real reader, so a name counts here exactly when the reader would make an
    // entry of it.
    files.AttachmentsFromText(text);
    QStringList names;
    for (const P_DocFile& a : std::as_const(files))
        for (const P_FileItem& f : a.Files)
            if (IsPlainStoredName(f.StoredName))
                names << f.StoredName;
    return names;
}

// ---- P_DocFile -------------------------------------------------------------

bool P_DocFile::AddFile(const QString& name, const QString& source, bool copy, const QString& filesFolder)
{
    if (source.isEmpty())
        return false;
    // The text reader comes in this way: source is then already a stored name, and the disk is not
    // touched.
    if (!copy) {
        Files.append({name, source});
        return true;
    }
    if (filesFolder.isEmpty())
        return true;   // no archive open: nowhere to copy to
    // The source's extension is carried over, since FileLabel takes the extension it shows from
    // the stored name.
    const QString stored = NewGuidName() + StoredExtension(source);
    QDir dir(filesFolder);
    // Creates the files folder itself when it does not exist yet; QFile::copy would fail without
    // it.
    dir.mkpath(QStringLiteral("."));
    // QFile::copy refuses an existing target, so a stored file is never overwritten.
    if (QFile::copy(source, dir.filePath(stored)))
        Files.append({name.isEmpty() ? FileNameWithoutExtension(source) : name, stored});
    // A failed copy also ends here with true and no new entry. A caller that must know compares
    // Files.size() before and after.
    return true;
}

QString P_DocFile::FilePath(qsizetype k, const QString& filesFolder) const
{
    if (k < 0 || k >= Files.size())
        return {};
    return storedFilePath(filesFolder, Files.at(k).StoredName);
}

QString P_DocFile::FileLabel(qsizetype k) const
{
    if (k < 0 || k >= Files.size() || Files.at(k).StoredName.isEmpty())
        return {};
    const P_FileItem& f = Files.at(k);
    // The count shown starts at 1: k = 0 of three files named "Scan" gives " (1/3) Scan" followed
    // by the extension.
    return QStringLiteral(" (%1/%2) ").arg(k + 1).arg(Files.size()) + f.Name + FileExtension(f.StoredName);
}

void P_DocFile::RemoveFile(qsizetype k)
{
    if (k >= 0 && k < Files.size())
        Files.removeAt(k);
}

void P_DocFile::SwapFiles(qsizetype i, qsizetype j)
{
    if (i != j && i >= 0 && j >= 0 && i < Files.size() && j < Files.size())
        Files.swapItemsAt(i, j);
}

void P_DocFile::SetFileName(qsizetype k, const QString& text)
{
    if (k >= 0 && k < Files.size())
        Files[k].Name = text;
}

void P_DocFile::Clear()
{
    Code.clear();
    Number.clear();
    Notes.clear();
    Files.clear();
}

bool P_DocFile::IsEmpty() const
{
    return Files.isEmpty() && Code.isEmpty() && Number.isEmpty() && Notes.isEmpty();
}

void P_DocFile::DeleteFilesAndClear(const QString& filesFolder)
{
    // The files go first, because FilePath needs the entries that Clear() throws away.
    for (qsizetype k = 0; k < Files.size(); ++k)
        deleteStoredFile(FilePath(k, filesFolder));
    Clear();
    Held = false;
}

// ---- P_DocFiles ------------------------------------------------------------

bool P_DocFiles::DeleteAttachment(qsizetype i, const QString& filesFolder)
{
    if (i < 0 || i >= size())
        return false;
    const P_DocFile& a = at(i);
    for (qsizetype k = 0; k < a.Files.size(); ++k)
        deleteStoredFile(a.FilePath(k, filesFolder));
    // Must come last: a refers to the element inside this list and is no longer valid once it is
    // removed.
    removeAt(i);
    return true;
}

void P_DocFiles::RemoveAttachment(qsizetype i)
{
    if (i >= 0 && i < size())
        removeAt(i);
}

qsizetype P_DocFiles::CountFiles() const
{
    qsizetype n = 0;
    for (const P_DocFile& a : *this)
        n += a.Files.size();
    return n;
}

bool P_DocFiles::ContainsCodeAndNumber(const QString& code, const QString& number) const
{
    for (const P_DocFile& a : *this)
        if (a.Code == code && a.Number == number)
            return true;
    return false;
}

QString P_DocFiles::OneLine(QString text)
{
    // The pair is replaced before the single characters, so "a\r\nb" becomes "a b" with one space,
    // not two.
    text.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    text.replace(QChar('\r'), QChar(' '));
    text.replace(QChar('\n'), QChar(' '));
    return text;
}

QString P_DocFiles::AttachmentsToText() const
{
    static const QString eol = QStringLiteral("\r\n");
    QString text;
    for (const P_DocFile& a : *this) {
        // Each attachment is a marker line, then code, number and notes, then two lines for each
        // file. The leading '#' or '*' is written even for an empty value, so every value keeps
        // its place; the reader cuts that first character off again.
        text += QStringLiteral("#PLIK#") + eol;
        text += QLatin1Char('#') + OneLine(a.Code) + eol;
        text += QLatin1Char('#') + OneLine(a.Number) + eol;
        text += QLatin1Char('#') + OneLine(a.Notes) + eol;
        for (const P_FileItem& f : a.Files) {
            text += QLatin1Char('*') + OneLine(f.Name) + eol;
            text += QLatin1Char('#') + OneLine(f.StoredName) + eol;
        }
    }
    return text;
}

namespace {

char16_t unitAt(QStringView text, qsizetype i) { return text[i].unicode(); }
// The cast keeps bytes of 128 and above positive. They can then never equal an ASCII marker or
// line break, so UTF-8 text needs no decoding.
char16_t unitAt(QByteArrayView text, qsizetype i) { return uchar(text[i]); }

// Follows AttachmentsFromText line by line: same skips, same dropped file entries.
// Every marker is ASCII, so UTF-16 and UTF-8 texts count alike.
template <typename View>
P_DocFiles::Counts countInText(View text)
{
    P_DocFiles::Counts counts;
    const qsizetype n = text.size();
    qsizetype pos = 0;
    // Past the end this returns an empty line and stays put, so a header cut short by the end of
    // the text still counts as an attachment, as it does in the reader.
    auto nextLine = [&]() -> View {
        if (pos >= n)
            return {};
        const qsizetype start = pos;
        while (pos < n && unitAt(text, pos) != '\r' && unitAt(text, pos) != '\n')
            ++pos;
        const View line = text.sliced(start, pos - start);
        if (pos < n) {
            if (unitAt(text, pos) == '\r' && pos + 1 < n && unitAt(text, pos + 1) == '\n')
                ++pos;
            ++pos;
        }
        return line;
    };
    auto is = [](View line, QLatin1StringView marker) {
        if (line.size() != marker.size())
            return false;
        for (qsizetype i = 0; i < line.size(); ++i)
            if (unitAt(line, i) != marker[i].unicode())
                return false;
        return true;
    };
    bool headerSeen = false;
    bool hasFile = false;
    // Counts the attachment being left. It therefore runs at every new header and once more after
    // the last line; before the first header there is nothing to count.
    auto close = [&] {
        if (headerSeen) {
            ++counts.attachments;
            if (hasFile)
                ++counts.withFiles;
        }
    };
    while (pos < n) {
        const View l = nextLine();
        const bool plain = is(l, QLatin1StringView("#PLIK#"));
        if (plain || is(l, QLatin1StringView("#PLIK_NUM5#"))) {
            close();
            headerSeen = true;
            hasFile = false;
            // The marker line itself has been read already, so 3 or 4 more lines match the
            // reader's steps of 4 and 5.
            for (int skip = plain ? 3 : 4; skip > 0; --skip)
                nextLine();
        } else if (!l.isEmpty() && unitAt(l, 0) == '#') {
            // A lone "#" is an entry without a stored name, which the reader drops; only a longer
            // line counts as a file.
            hasFile = hasFile || l.size() > 1;
        } else if (!l.isEmpty() && unitAt(l, 0) == '*') {
            // nextLine() stands first so that the stored-name line is consumed even when hasFile
            // is already true; the short circuit would otherwise leave it to be read as a line of
            // its own.
            hasFile = nextLine().size() > 1 || hasFile;
        }
    }
    close();
    return counts;
}

} // namespace

P_DocFiles::Counts P_DocFiles::CountInText(QStringView text) { return countInText(text); }
P_DocFiles::Counts P_DocFiles::CountInText(QByteArrayView utf8) { return countInText(utf8); }

void P_DocFiles::AttachmentsFromText(const QString& text)
{
    clear();
    if (text.isEmpty())
        return;
    const QStringList lines = splitLines(text);
    // Lines past the end of a truncated text read as empty.
    auto line = [&lines](qsizetype i) { return i < lines.size() ? lines.at(i) : QString(); };
    // Drops the first character without checking which one it is; on an empty line the result is
    // empty.
    auto rest = [&line](qsizetype i) { return line(i).mid(1); };

    // The attachments' own identifiers are never used: do not draw GUIDs for them.
    P_DocFile working{P_Object::NoNewId{}};
    // File lines before the first header gather in working, but the Clear() at that header
    // discards them. A text with no header at all gives no attachments.
    bool headerSeen = false;
    qsizetype i = 0;
    while (i < lines.size()) {
        const QString& l = lines.at(i);
        const bool plain = l == QLatin1String("#PLIK#");
        if (plain || l == QLatin1String("#PLIK_NUM5#")) {
            // A header ends the attachment before it. append stores a copy, so working can be
            // cleared and used again.
            if (headerSeen)
                append(working);
            working.Clear();
            headerSeen = true;
            working.Code = rest(i + 1);
            working.Number = rest(i + 2);
            working.Notes = rest(i + 3);
            // The longer header has one more line after the notes; it is stepped over and its
            // value is not kept.
            i += plain ? 4 : 5;
        } else if (l.startsWith(QLatin1Char('#'))) {
            // A '#' line outside a header and without a '*' line before it is a file with a stored
            // name only. AddFile refuses an empty source, which is how entries without a stored
            // name are dropped.
            working.AddFile(QString(), l.mid(1), false, {});
            i += 1;
        } else if (l.startsWith(QLatin1Char('*'))) {
            working.AddFile(l.mid(1), rest(i + 1), false, {});
            i += 2;
        } else {
            i += 1;
        }
    }
    // No header follows the last attachment, so it is added here.
    if (headerSeen)
        append(working);
}
