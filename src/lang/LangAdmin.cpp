/*
 * Keeps the program's texts in two tables: a sorted list of name=translation lines for the chosen
 * language, and entries that take one argument. SetLanguage saves the list being left, loads the
 * shipped lines and lays the user's lines over them; GetText searches that list and adds a
 * placeholder line for a text it lacks. One mutex keeps these two apart. The formatted texts have
 * no lock and fall back to the key itself when no entry fits.
 */
#include "lang/LangAdmin.h"
#include "base/AtomicFile.h"

#include <QCollator>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QStringDecoder>

namespace {

// The mutex is not recursive: GetText and SetLanguage hold it while they work, so the helpers they
// call must not lock it again.
QMutex& listLock()
{
    static QMutex lock;
    return lock;
}

// Case-insensitive, locale-aware order that folds upper and lower Polish letters.
const QCollator& lineCollator()
{
    static const QCollator collator = [] {
        QCollator c(QLocale(QLocale::Polish, QLocale::Poland));
        c.setCaseSensitivity(Qt::CaseInsensitive);
        return c;
    }();
    return collator;
}

bool sameIgnoringCase(QStringView a, QStringView b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// A line without "=" gives a null view, a line starting with "=" an empty one that is not null.
// The view points into line, which must outlive it.
QStringView namePart(const QString& line)
{
    const qsizetype eq = line.indexOf(QChar('='));
    return eq < 0 ? QStringView() : QStringView(line).left(eq);
}

} // namespace

QString LANG_admin::languageFilePath(const QString& programFolder, const QString& code)
{
    return QDir(programFolder).filePath(QStringLiteral("LANG/") + code + QStringLiteral(".txt"));
}

QString LANG_admin::GetText(const QString& section, const QString& polishText)
{
    // Backup and restore build their messages on a worker thread; a lookup may add a line.
    const QMutexLocker lock(&listLock());
    if (m_code == QLatin1String("PL"))
        return polishText;
    // Section "KOM" and text "Tak" give the name "KOM_Tak"; if no line has it, "KOM_Tak=NEW_Tak"
    // joins the list.
    const QString name = section + QChar('_') + polishText;
    for (const QString& line : std::as_const(m_lines)) {
        const qsizetype eq = line.indexOf(QChar('='));
        if (eq >= 0 && sameIgnoringCase(QStringView(line).left(eq), name))
            return line.mid(eq + 1);
    }
    insertSorted(name + QStringLiteral("=NEW_") + polishText);
    return polishText;
}

void LANG_admin::insertSorted(const QString& line)
{
    // Lines equal ignoring case are dropped (the collator may order such lines apart).
    for (const QString& existing : std::as_const(m_lines))
        if (sameIgnoringCase(existing, line))
            return;
    // The binary search needs a list already in this order. That holds because lines enter m_lines
    // only here and removals do not reorder it.
    const QCollator& collator = lineCollator();
    auto pos = std::lower_bound(m_lines.begin(), m_lines.end(), line,
                                [&](const QString& a, const QString& b) { return collator.compare(a, b) < 0; });
    m_lines.insert(pos, line);
}

bool LANG_admin::writeFile(const QString& path) const
{
    QByteArray bytes("\xEF\xBB\xBF");
    for (const QString& line : m_lines)
        if (!m_shippedLines.contains(line))
            bytes += line.toUtf8() + "\r\n";
    // The user's folder may not have its LANG folder yet.
    QDir().mkpath(QFileInfo(path).absolutePath());
    return writeFileAtomically(path, bytes);
}

QStringList LANG_admin::readLines(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QByteArray bytes = file.readAll();
    if (bytes.startsWith("\xEF\xBB\xBF"))
        bytes.remove(0, 3);
    QString text = QString::fromUtf8(bytes);
    // CRLF goes first: if lone CRs were turned into LF before it, each CRLF would become two
    // breaks and leave an empty line.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QChar('\r'), QChar('\n'));
    QStringList lines = text.split(QChar('\n'));
    // The split leaves one empty piece after the last line break; other empty lines are kept.
    if (!lines.isEmpty() && lines.constLast().isEmpty())
        lines.removeLast();
    return lines;
}

void LANG_admin::overlayUserLine(const QString& line)
{
    const QStringView name = namePart(line);
    if (!name.isNull()) {
        for (qsizetype i = 0; i < m_lines.size(); ++i) {
            // Only a line from the shipped file gives way to the user's line of the same name;
            // lines the user's file added earlier stay.
            if (!m_shippedLines.contains(m_lines.at(i)) || !sameIgnoringCase(namePart(m_lines.at(i)), name))
                continue;
            if (QStringView(line).mid(name.size() + 1).startsWith(QLatin1String("NEW_")))
                return;   // a placeholder never hides a shipped translation
            m_lines.removeAt(i);
            break;
        }
    }
    insertSorted(line);
}

void LANG_admin::SetLanguage(const QString& programFolder, const QString& code)
{
    // A switch replaces the list a worker's lookup may be reading.
    const QMutexLocker lock(&listLock());
    // Must run before m_code and the lists change, since the file name and the lines written come
    // from them. Lines added by GetText reach the disk only through this call.
    if (m_code != QLatin1String("PL"))
        writeFile(languageFilePath(programFolder, m_code));
    m_code = code;
    m_lines.clear();
    m_shippedLines.clear();
    if (m_code != QLatin1String("PL")) {
        // When both folders are the same, the lines must not be marked as shipped: writeFile
        // leaves shipped lines out and would empty the user's file.
        if (!m_shippedFolder.isEmpty() &&
            QFileInfo(m_shippedFolder).canonicalFilePath() != QFileInfo(programFolder).canonicalFilePath()) {
            for (const QString& line : readLines(languageFilePath(m_shippedFolder, m_code)))
                insertSorted(line);
            // Taken before the user's lines are laid over, so that it holds shipped lines alone.
            m_shippedLines = QSet<QString>(m_lines.cbegin(), m_lines.cend());
        }
        for (const QString& line : readLines(languageFilePath(programFolder, m_code)))
            overlayUserLine(line);
    }
    m_programFolder = programFolder;
}

void PP_LangManager::AddEntry(const QString& line)
{
    m_entries.append(line);
}

QString PP_LangManager::lookup(const QString& key) const
{
    const QString name = m_code.isEmpty() ? key : key + QChar('_') + m_code;
    QString value = key;
    for (const QString& entry : m_entries)
        if (sameIgnoringCase(namePart(entry), name) && entry.contains(QChar('='))) {
            value = entry.mid(entry.indexOf(QChar('=')) + 1);
            break;
        }
    // Markers are turned into line breaks before GetFormatted puts the argument in, so a path such
    // as C:\nowy keeps its "\n".
    return value.replace(QStringLiteral("\\n"), QStringLiteral("\r\n"));
}

QString PP_LangManager::GetFormatted(const QString& key, const QString& argument) const
{
    return lookup(key).replace(QStringLiteral("%s"), argument);
}

QString PP_LangManager::GetFormatted(const QString& key, int argument) const
{
    return lookup(key).replace(QStringLiteral("%d"), QString::number(argument));
}

LANG_admin& langAdmin()
{
    static LANG_admin admin;
    return admin;
}

PP_LangManager& langManager()
{
    static PP_LangManager manager;
    return manager;
}

QString GetText(const QString& section, const QString& polishText)
{
    return langAdmin().GetText(section, polishText);
}

void registerDefaultFormattedTexts()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    langManager().AddEntry(QString::fromLatin1(kFileOpenElsewhereKey) + QStringLiteral("_PL=") +
                           QStringLiteral("Plik [%s] jest otwarty w innym programie. Zamknij program i ponownie uruchom funkcję."));
}
