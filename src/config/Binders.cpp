/*
 * Keeps a group's binders in memory and moves them between the list and its section of an ini
 * file. Reading splits each stored folder text into names and passes them through the binder's own
 * insertion, which restores order and uniqueness whatever the file held. Writing joins them again
 * with the quoting that the splitter undoes.
 */
#include "config/Binders.h"
#include "base/IniFile.h"
#include "base/ProgramLog.h"

#include <QFile>

namespace {

QString sectionName(int groupCode)
{
    return QStringLiteral("type_%1").arg(groupCode);
}

QString binderKey(int i, const char* field)
{
    return QStringLiteral("Seg_%1_%2").arg(i).arg(QLatin1String(field));
}

bool lessIgnoringCase(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) < 0;
}

} // namespace

bool Segregator::hasFolder(const QString& folder) const
{
    for (const QString& f : m_folders)
        if (f.compare(folder, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

void Segregator::addFolder(const QString& folder)
{
    // Checked first because the insertion below would place an equal name beside the existing one.
    // The spelling already stored wins: adding "faktury" to a binder with "Faktury" changes
    // nothing.
    if (hasFolder(folder))
        return;
    // The binary search relies on the list already being sorted by this same comparison, which
    // holds because folders enter only through this method.
    m_folders.insert(std::lower_bound(m_folders.begin(), m_folders.end(), folder, lessIgnoringCase), folder);
}

void Segregator::setFolders(const QStringList& folders)
{
    m_folders.clear();
    for (const QString& f : folders)
        addFolder(f);
}

QString joinFolderList(const QStringList& folders)
{
    QStringList parts;
    for (QString f : folders) {
        // The names A;B and C"D are written as "A;B";"C""D", so a separator inside a name cannot
        // be taken for the end of it.
        if (f.contains(QChar(';')) || f.contains(QChar('"')))
            f = QChar('"') + f.replace(QStringLiteral("\""), QStringLiteral("\"\"")) + QChar('"');
        parts << f;
    }
    return parts.join(QChar(';'));
}

QStringList splitFolderList(const QString& text)
{
    QStringList result;
    if (text.isEmpty())
        return result;
    qsizetype i = 0;
    const qsizetype n = text.size();
    // Each pass reads one name, quoted or plain, and stops at the ";" after it or at the end of
    // the text.
    while (true) {
        QString field;
        if (i < n && text.at(i) == QChar('"')) {
            ++i;
            while (i < n) {
                if (text.at(i) == QChar('"')) {
                    // A doubled quote stands for one quote within the name; a single one closes
                    // the quoted part. A missing closing quote simply lets the name run to the end
                    // of the text.
                    if (i + 1 < n && text.at(i + 1) == QChar('"')) {
                        field += QChar('"');
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                field += text.at(i++);
            }
            // Anything between a closing quote and the next ';' belongs to the name.
            while (i < n && text.at(i) != QChar(';'))
                field += text.at(i++);
        } else {
            while (i < n && text.at(i) != QChar(';'))
                field += text.at(i++);
        }
        // An empty name between two separators is kept here, so "a;;b" gives three entries;
        // BinderList::read drops the empty one.
        result << field;
        if (i >= n)
            break;
        ++i; // the ';'
        if (i >= n)
            break; // a trailing ';' adds no empty name
    }
    return result;
}

void BinderList::clear()
{
    m_binders.clear();
    m_changed = false;
}

void BinderList::sortByName()
{
    // Case matters here, unlike in the folder order. A stable sort leaves binders of equal name in
    // their previous order, so find keeps returning the same one of them.
    std::stable_sort(m_binders.begin(), m_binders.end(),
                     [](const Segregator& a, const Segregator& b) { return a.name.compare(b.name, Qt::CaseSensitive) < 0; });
}

int BinderList::read(const QString& path, int groupCode)
{
    clear();
    IniFile ini(path);
    int result = 1;
    // A missing file is not an error: the group then just has no binders and the result stays 1.
    if (!ini.load() && QFile::exists(path))
        result = 0;
    const QString section = sectionName(groupCode);
    // Bounded so that a negative or absurd count in the file cannot drive the loop.
    const int count = qBound(0, ini.readInt(section, QStringLiteral("Count"), 0), 100000);
    for (int i = 0; i < count; ++i) {
        Segregator s;
        s.name = ini.readString(section, binderKey(i, "name")).trimmed();
        if (s.name.isEmpty())
            continue;
        s.address = ini.readString(section, binderKey(i, "adres"));
        s.notes = ini.readString(section, binderKey(i, "notes"));
        QStringList folders = splitFolderList(ini.readString(section, binderKey(i, "teczki")));
        folders.removeAll(QString());
        s.setFolders(folders);
        m_binders.append(s);
    }
    sortByName();
    m_changed = true;
    if (result == 0)
        qCWarning(lcFiles).noquote() << "cannot read the binders of group" << groupCode << "from" << path;
    return result;
}

int BinderList::write(const QString& path, int groupCode) const
{
    IniFile ini(path);
    ini.load();
    const QString section = sectionName(groupCode);
    ini.eraseSection(section);
    // Counts the binders actually written, not list positions, so skipping a nameless one leaves
    // no gap in the key numbers and Count matches them.
    int written = 0;
    for (const Segregator& s : m_binders) {
        if (s.name.isEmpty())
            continue;
        ini.writeString(section, binderKey(written, "name"), s.name);
        ini.writeString(section, binderKey(written, "adres"), s.address);
        ini.writeString(section, binderKey(written, "notes"), s.notes);
        ini.writeString(section, binderKey(written, "teczki"), joinFolderList(s.folders()));
        ++written;
    }
    ini.writeInt(section, QStringLiteral("Count"), written);
    if (ini.save())
        return 1;
    qCWarning(lcFiles).noquote() << "cannot write the binders of group" << groupCode << "to" << path;
    return 0;
}

// The pointer leads into the list's own storage; adding, removing or sorting binders can make it
// stale or point it at another binder.
Segregator* BinderList::find(const QString& name)
{
    for (Segregator& s : m_binders)
        if (s.name == name)
            return &s;
    return nullptr;
}

void BinderList::addBinderAndFolder(const QString& binderName, const QString& folderName)
{
    const QString name = binderName.trimmed();
    if (name.isEmpty())
        return;
    Segregator* binder = find(name);
    if (!binder) {
        Segregator s;
        s.name = name;
        m_binders.append(s);
        binder = &m_binders.last();
    }
    // A binder just created has no folders, so this never returns for it, and the flag is set even
    // when folderName is empty.
    if (binder->hasFolder(folderName))
        return;
    m_changed = true;
    if (!folderName.isEmpty())
        binder->addFolder(folderName);
}
