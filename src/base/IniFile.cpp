#include "base/IniFile.h"
#include "base/AtomicFile.h"

#include <QFile>
#include <QStringDecoder>

namespace {

// Windows-1250 code points for the bytes 0x80..0xFF (0 marks an unused byte).
constexpr char16_t kCp1250High[128] = {
    0x20AC, 0, 0x201A, 0, 0x201E, 0x2026, 0x2020, 0x2021, 0, 0x2030, 0x0160, 0x2039, 0x015A, 0x0164, 0x017D, 0x0179,
    0, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014, 0, 0x2122, 0x0161, 0x203A, 0x015B, 0x0165, 0x017E, 0x017A,
    0x00A0, 0x02C7, 0x02D8, 0x0141, 0x00A4, 0x0104, 0x00A6, 0x00A7, 0x00A8, 0x00A9, 0x015E, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x017B,
    0x00B0, 0x00B1, 0x02DB, 0x0142, 0x00B4, 0x00B5, 0x00B6, 0x00B7, 0x00B8, 0x0105, 0x015F, 0x00BB, 0x013D, 0x02DD, 0x013E, 0x017C,
    0x0154, 0x00C1, 0x00C2, 0x0102, 0x00C4, 0x0139, 0x0106, 0x00C7, 0x010C, 0x00C9, 0x0118, 0x00CB, 0x011A, 0x00CD, 0x00CE, 0x010E,
    0x0110, 0x0143, 0x0147, 0x00D3, 0x00D4, 0x0150, 0x00D6, 0x00D7, 0x0158, 0x016E, 0x00DA, 0x0170, 0x00DC, 0x00DD, 0x0162, 0x00DF,
    0x0155, 0x00E1, 0x00E2, 0x0103, 0x00E4, 0x013A, 0x0107, 0x00E7, 0x010D, 0x00E9, 0x0119, 0x00EB, 0x011B, 0x00ED, 0x00EE, 0x010F,
    0x0111, 0x0144, 0x0148, 0x00F3, 0x00F4, 0x0151, 0x00F6, 0x00F7, 0x0159, 0x016F, 0x00FA, 0x0171, 0x00FC, 0x00FD, 0x0163, 0x02D9,
};

QString folded(const QString& name)
{
    return name.toCaseFolded();
}

} // namespace

QString decodeLegacyText(const QByteArray& bytes)
{
    QByteArrayView view(bytes);
    if (view.startsWith("\xEF\xBB\xBF"))
        view = view.sliced(3);
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(view);
    if (!utf8.hasError())
        return text;
    text.clear();
    text.reserve(view.size());
    for (char c : view) {
        const auto b = static_cast<unsigned char>(c);
        const char16_t u = b < 0x80 ? char16_t(b) : kCp1250High[b - 0x80];
        text.append(QChar(u ? u : char16_t(0xFFFD)));
    }
    return text;
}

IniFile::IniFile(const QString& path) : m_path(path) {}

const IniFile::Entry* IniFile::Section::find(const QString& key) const
{
    const auto it = keyIndex.constFind(folded(key));
    return it == keyIndex.cend() ? nullptr : &entries.at(*it);
}

void IniFile::Section::append(const QString& key, const QString& value)
{
    keyIndex.insert(folded(key), entries.size());
    entries.append(Entry{key, value});
}

void IniFile::reindexSections()
{
    m_sectionIndex.clear();
    for (qsizetype i = 0; i < m_sections.size(); ++i)
        m_sectionIndex.insert(folded(m_sections.at(i).name), i);
}

bool IniFile::load()
{
    clear();
    QFile file(m_path);
    if (m_path.isEmpty() || !file.open(QIODevice::ReadOnly))
        return false;
    loadFromBytes(file.readAll());
    return true;
}

void IniFile::loadFromBytes(const QByteArray& bytes)
{
    clear();
    const QString text = decodeLegacyText(bytes);
    Section* current = nullptr;
    const auto lines = QStringView(text).split(QChar('\n'));
    for (QStringView raw : lines) {
        const QStringView line = raw.trimmed();
        if (line.isEmpty() || line.startsWith(u';'))
            continue;
        if (line.startsWith(u'[')) {
            const qsizetype close = line.indexOf(u']');
            const QString name = line.mid(1, close < 0 ? -1 : close - 1).trimmed().toString();
            // A repeated section continues the first one, as the Windows reader finds keys there.
            current = &sectionForWrite(name);
            continue;
        }
        const qsizetype eq = line.indexOf(u'=');
        if (!current || eq <= 0)
            continue; // keys before any section and lines without a name are ignored
        const QString key = line.left(eq).trimmed().toString();
        if (!current->find(key))
            current->append(key, line.mid(eq + 1).trimmed().toString());
    }
}

QByteArray IniFile::toBytes() const
{
    QString out;
    for (const Section& s : m_sections) {
        out += u'[' + s.name + QStringLiteral("]\r\n");
        for (const Entry& e : s.entries)
            out += e.key + u'=' + e.value + QStringLiteral("\r\n");
    }
    return out.toUtf8();
}

bool IniFile::save() const
{
    if (m_path.isEmpty())
        return false;
    return writeFileAtomically(m_path, toBytes());
}

const IniFile::Section* IniFile::findSection(const QString& name) const
{
    const auto it = m_sectionIndex.constFind(folded(name));
    return it == m_sectionIndex.cend() ? nullptr : &m_sections.at(*it);
}

IniFile::Section& IniFile::sectionForWrite(const QString& name)
{
    const auto it = m_sectionIndex.constFind(folded(name));
    if (it != m_sectionIndex.cend())
        return m_sections[*it];
    m_sectionIndex.insert(folded(name), m_sections.size());
    m_sections.append(Section{name, {}, {}});
    return m_sections.last();
}

bool IniFile::hasSection(const QString& section) const { return findSection(section) != nullptr; }

bool IniFile::hasKey(const QString& section, const QString& key) const
{
    const Section* s = findSection(section);
    return s && s->find(key);
}

QStringList IniFile::sections() const
{
    QStringList names;
    for (const Section& s : m_sections)
        names << s.name;
    return names;
}

QStringList IniFile::keys(const QString& section) const
{
    QStringList names;
    if (const Section* s = findSection(section))
        for (const Entry& e : s->entries)
            names << e.key;
    return names;
}

QString IniFile::readString(const QString& section, const QString& key, const QString& def) const
{
    if (const Section* s = findSection(section))
        if (const Entry* e = s->find(key))
            return e->value;
    return def;
}

int IniFile::readInt(const QString& section, const QString& key, int def) const
{
    if (!hasKey(section, key))
        return def;
    bool ok = false;
    const int value = readString(section, key).toInt(&ok);
    return ok ? value : def;
}

bool IniFile::readBool(const QString& section, const QString& key, bool def) const
{
    return readInt(section, key, def ? 1 : 0) != 0;
}

void IniFile::writeString(const QString& section, const QString& key, const QString& value)
{
    // One line per value: line breaks would split the entry when read back.
    QString clean = value.trimmed();
    clean.replace(QChar('\r'), QChar(' ')).replace(QChar('\n'), QChar(' '));
    Section& s = sectionForWrite(section);
    if (const auto it = s.keyIndex.constFind(folded(key)); it != s.keyIndex.cend())
        s.entries[*it].value = clean;
    else
        s.append(key, clean);
}

void IniFile::writeInt(const QString& section, const QString& key, int value)
{
    writeString(section, key, QString::number(value));
}

void IniFile::writeBool(const QString& section, const QString& key, bool value)
{
    writeString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

void IniFile::eraseSection(const QString& section)
{
    if (m_sections.removeIf([&](const Section& s) { return folded(s.name) == folded(section); }) > 0)
        reindexSections();
}
