#pragma once
#include <QSet>
#include <QString>
#include <QStringList>

// Language texts: every text built at run time is looked up by section and its
// Polish text. "PL" (the start state) returns the Polish text and touches nothing;
// another language reads and extends LANG/<code>.txt under the folder given to
// SetLanguage. The installed program passes the user's configuration folder there,
// because the program's own folder is read-only; the files shipped with the program
// are read from the shipped folder first.
class LANG_admin
{
public:
    QString GetText(const QString& section, const QString& polishText);
    void SetLanguage(const QString& programFolder, const QString& code);

    // Folder whose LANG/<code>.txt ships with the program (read only, never written).
    // Its lines are read first; the user's file adds to them: a user's own translation
    // replaces the shipped one, a user's "NEW_" line never hides a shipped translation.
    // Only lines that differ from the shipped file are written back.
    void setShippedFolder(const QString& folder) { m_shippedFolder = folder; }
    const QString& shippedFolder() const { return m_shippedFolder; }

    const QString& language() const { return m_code; }
    const QStringList& translations() const { return m_lines; }
    // Path of the language file of code under programFolder.
    static QString languageFilePath(const QString& programFolder, const QString& code);

private:
    void insertSorted(const QString& line);
    bool writeFile(const QString& path) const;
    static QStringList readLines(const QString& path);
    void overlayUserLine(const QString& line);

    QString m_programFolder;
    QString m_shippedFolder;
    QSet<QString> m_shippedLines;   // lines of the shipped file of the current language
    QString m_code = QStringLiteral("PL");
    QStringList m_lines;
};

// Texts that take one argument (%s or %d) and may hold the line-break marker "\n".
class PP_LangManager
{
public:
    void AddEntry(const QString& line);
    QString GetFormatted(const QString& key, const QString& argument) const;
    QString GetFormatted(const QString& key, int argument) const;

    const QString& language() const { return m_code; }

private:
    QString lookup(const QString& key) const;

    QString m_code = QStringLiteral("PL");
    QStringList m_entries;
};

// The two process-wide language objects.
LANG_admin& langAdmin();
PP_LangManager& langManager();

// Shorthand for langAdmin().GetText(section, polishText).
QString GetText(const QString& section, const QString& polishText);

// Key of the message for a file that another program holds open, registered at start.
inline constexpr auto kFileOpenElsewhereKey =
    "LABEL_PLIK_[%S]_JEST_OTWARTY_W_INNYM_PROGRAMIE_I_NIE_MOZNA_GO_ZMODYFIKOWAC.";
// Registers the default entries of the formatted-text table (once per run).
void registerDefaultFormattedTexts();
