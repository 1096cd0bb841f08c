#pragma once
#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

// An INI file with the Windows private-profile rules: section and key names are
// case-insensitive, the file's order is kept and new keys are appended in call
// order, values are trimmed. Legacy Windows-1250 files are read; UTF-8 is written.
// Saving writes a temporary file and renames it over the old one, so a failed
// write leaves the previous file whole.
class IniFile
{
public:
    explicit IniFile(const QString& path = {});

    const QString& path() const { return m_path; }
    void setPath(const QString& path) { m_path = path; }

    // Replaces the contents with the file's; false (and empty) when it cannot be read.
    bool load();
    void loadFromBytes(const QByteArray& bytes);
    // Writes the whole file; false when it could not be written.
    bool save() const;
    QByteArray toBytes() const;
    void clear()
    {
        m_sections.clear();
        m_sectionIndex.clear();
    }

    bool hasSection(const QString& section) const;
    bool hasKey(const QString& section, const QString& key) const;
    QStringList sections() const;
    QStringList keys(const QString& section) const;

    QString readString(const QString& section, const QString& key, const QString& def = {}) const;
    // A missing value or one that is not a whole number gives the default.
    int readInt(const QString& section, const QString& key, int def) const;
    // Read as an integer: any value other than 0 is true.
    bool readBool(const QString& section, const QString& key, bool def) const;

    void writeString(const QString& section, const QString& key, const QString& value);
    void writeInt(const QString& section, const QString& key, int value);
    void writeBool(const QString& section, const QString& key, bool value);
    void eraseSection(const QString& section);

private:
    struct Entry
    {
        QString key;
        QString value;
    };
    // Names are looked up by their case-folded form: a file of thousands of sections
    // or keys must not be scanned once per lookup.
    struct Section
    {
        QString name;
        QList<Entry> entries;
        QHash<QString, qsizetype> keyIndex;   // folded key -> position in entries

        const Entry* find(const QString& key) const;
        void append(const QString& key, const QString& value);
    };

    const Section* findSection(const QString& name) const;
    Section& sectionForWrite(const QString& name);
    void reindexSections();

    QString m_path;
    QList<Section> m_sections;
    QHash<QString, qsizetype> m_sectionIndex;   // folded name -> position in m_sections
};

// Decodes bytes of a text file: UTF-8 (with or without BOM) when valid, else Windows-1250.
QString decodeLegacyText(const QByteArray& bytes);
