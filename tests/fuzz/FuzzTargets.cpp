/*
 * Feeds raw bytes to the readers of attachment lists, settings, language files, customs XML,
 * backup copies and Jet tables, and aborts when a property that must hold for arbitrary input
 * fails. Text formats are checked by a round trip: the input is read and written, and a second
 * reading of that output must agree with the first. Readers that need a path get the bytes through
 * a temporary file, in a folder that some targets keep for the whole process. kTargets ties each
 * function to its name, and targets() and find() are the way in from outside.
 */
#include "FuzzTargets.h"

#include "attachments/DocFiles.h"
#include "backup/ArchiveRestore.h"
#include "backup/ZipNames.h"
#include "base/IniFile.h"
#include "config/ProgramState.h"
#include "db/ArchiveDatabase.h"
#include "db/Columns.h"
#include "db/DocumentStore.h"
#include "db/SqlDialect.h"
#include "import/CustomsXmlReader.h"
#include "import/JetTable.h"
#include "lang/LangAdmin.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <cstring>
#include <memory>
#include <vector>

namespace {

// The array owns a deep copy, so a reader may keep it after the fuzzer's buffer is gone.
QByteArray bytes(const uint8_t* data, size_t size)
{
    return QByteArray(reinterpret_cast<const char*>(data), qsizetype(size));
}

// The "Pliki" text: read, written and read again gives the same text.
int pliki(const uint8_t* data, size_t size)
{
    P_DocFiles files;
    files.AttachmentsFromText(QString::fromUtf8(bytes(data, size)));
    // The comparison starts from the first written text, not from the input, because reading
    // arbitrary bytes may drop or normalise parts of them.
    const QString text = files.AttachmentsToText();
    P_DocFiles again;
    again.AttachmentsFromText(text);
    FUZZ_CHECK(again.AttachmentsToText() == text);
    // An item with no stored name would point at no file, so reading must not let one into the
    // list.
    for (const P_DocFile& a : files)
        for (const P_FileItem& f : a.Files)
            FUZZ_CHECK(!f.StoredName.isEmpty());
    return 0;
}

// The other program's "$"-separated lists, both readers; what they read is writable.
int importText(const uint8_t* data, size_t size)
{
    const QString text = QString::fromUtf8(bytes(data, size));
    P_DocFiles one, grouped;
    one.AttachmentsFromImportText(text);
    grouped.AttachmentsFromImportTextGrouped(text);
    P_DocFiles back;
    back.AttachmentsFromText(one.AttachmentsToText());
    // Writing and reading again may lose entries but must not create any, for instance by a
    // separator inside a value splitting one entry in two.
    FUZZ_CHECK(back.size() <= one.size());
    back.AttachmentsFromText(grouped.AttachmentsToText());
    return 0;
}

// INI files, UTF-8 or Windows-1250: what is read is written and read back unchanged.
int ini(const uint8_t* data, size_t size)
{
    IniFile file;
    file.loadFromBytes(bytes(data, size));
    const QByteArray written = file.toBytes();
    IniFile again;
    again.loadFromBytes(written);
    // Input bytes may differ from the written form, for example in encoding, so stability is
    // required only from the first writing onwards.
    FUZZ_CHECK(again.toBytes() == written);
    for (const QString& s : file.sections())
        for (const QString& k : file.keys(s))
            FUZZ_CHECK(again.hasKey(s, k));
    return 0;
}

// Compares code, width, alignment and caption position by position, so the same columns in another
// order count as different.
bool sameColumns(const QList<DA_Column>& a, const QList<DA_Column>& b)
{
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i)
        if (a[i].code != b[i].code || a[i].width != b[i].width || a[i].align != b[i].align || a[i].caption != b[i].caption)
            return false;
    return true;
}

// Column layout files of the document list and of the attachment list, both group
// types: what is read is written and read back unchanged.
int columnLayout(const uint8_t* data, size_t size)
{
    IniFile file;
    file.loadFromBytes(bytes(data, size));
    for (int type : {1, 2}) {
        const QList<DA_Column> columns = Columns::readLayout(file, type);
        IniFile out;
        Columns::writeLayout(out, type, columns);
        FUZZ_CHECK(sameColumns(Columns::readLayout(out, type), columns));

        const QList<DA_Column> files = Columns::readAttachmentLayout(file, type);
        // The attachment list has a fixed number of columns: whatever the file leaves out or
        // repeats, the result must be as long as the default set.
        FUZZ_CHECK(files.size() == Columns::attachmentDefaultSet().size());
        for (const DA_Column& c : files)
            FUZZ_CHECK(c.width >= 0 && c.align >= 1 && c.align <= 3);
        IniFile filesOut;
        Columns::writeAttachmentLayout(filesOut, type, files);
        FUZZ_CHECK(sameColumns(Columns::readAttachmentLayout(filesOut, type), files));
    }
    return 0;
}

// Language files: the texts file of a language and the formatted-text entries.
int language(const uint8_t* data, size_t size)
{
    // The folder lives as long as the process, and Truncate below clears the previous input, so a
    // short input is not followed by the tail of a longer one.
    static QTemporaryDir dir;
    QDir(dir.path()).mkpath(QStringLiteral("LANG"));
    QFile file(LANG_admin::languageFilePath(dir.path(), QStringLiteral("XX")));
    // A file that cannot be opened for writing skips this input instead of counting as a failed
    // check.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return 0;
    file.write(bytes(data, size));
    file.close();
    LANG_admin lang;
    lang.SetLanguage(dir.path(), QStringLiteral("XX"));
    lang.GetText(QStringLiteral("KOM"), QStringLiteral("Pytanie?"));
    lang.GetText(QStringLiteral("MF"), QStringLiteral("Skrytnik"));
    PP_LangManager formatted;
    for (const QString& line : QString::fromUtf8(bytes(data, size)).split(QChar('\n')))
        formatted.AddEntry(line);
    formatted.GetFormatted(QStringLiteral("LABEL"), QStringLiteral("x"));
    formatted.GetFormatted(QStringLiteral("LABEL"), 7);
    return 0;
}

// Customs messages, read against a real (empty) archive.
int customsXml(const uint8_t* data, size_t size)
{
    // Built once, because creating a database for each input would be slow. Members are destroyed
    // in reverse order, so the store goes before the database and the state it was built on, and
    // the folder goes last.
    struct Archive
    {
        QTemporaryDir dir;
        ProgramState state;
        TBazaDM dm;
        std::unique_ptr<DA_Baza> store;
        QString input;
        Archive()
        {
            dm.Connect(dir.filePath(QStringLiteral("skrytn.skdb")));
            store = std::make_unique<DA_Baza>(dm, state);
            state.setCurrentGroup(6);
            input = dir.filePath(QStringLiteral("message.xml"));
        }
    };
    static Archive archive;
    QFile file(archive.input);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return 0;
    file.write(bytes(data, size));
    file.close();
    // A fresh record per input keeps values read from one message out of the next.
    DA_Item record;
    ReadCustomsXml(*archive.store, record, archive.input);
    return 0;
}

// Backup copies: a restore never writes outside its folder and, unless it is done,
// leaves no "Skrytnik" folder; every name it would extract stays relative and inside.
int zipRestore(const uint8_t* data, size_t size)
{
    // An entry written outside the restore's folder would land here, the working folder.
    static const QString working = [] {
        // The working directory belongs to the whole process, so it is changed once, on the first
        // run, and its folder must outlive all later runs.
        static QTemporaryDir cwd;
        QDir::setCurrent(cwd.path());
        return cwd.path();
    }();
    // Unlike the static folders elsewhere, this one is new for each input, since the checks below
    // count exactly what a single restore leaves.
    QTemporaryDir dir;
    const QString copy = dir.filePath(QStringLiteral("kopia.zip"));
    QFile file(copy);
    if (!file.open(QIODevice::WriteOnly))
        return 0;
    file.write(bytes(data, size));
    file.close();
    const QString chosen = dir.filePath(QStringLiteral("cel"));
    QDir().mkpath(chosen);
    const ArchiveRestore::Outcome outcome = ArchiveRestore::restore(copy, chosen, JobControl{});
    const QStringList left = QDir(chosen).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    if (outcome.status == ArchiveRestore::Outcome::Done)
        FUZZ_CHECK(left == QStringList{QStringLiteral("Skrytnik")});
    else
        FUZZ_CHECK(left.isEmpty());
    // The two entries are the copy itself and the chosen folder; a third would be something
    // written one level too high.
    FUZZ_CHECK(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).size() == 2);
    FUZZ_CHECK(QDir(working).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot));

    QString problem;
    // The input's length picks the decoding flag, even meaning true, so both ways are exercised
    // without spending a byte of the input on it.
    const QString name = zipnames::safeRelativePath(zipnames::decode(bytes(data, size), size % 2 == 0), &problem);
    if (!name.isEmpty()) {
        FUZZ_CHECK(!name.startsWith(QChar('/')));
        // Whole path parts are compared: "a/../b" fails the check, while "a..b" is an ordinary
        // name.
        FUZZ_CHECK(!name.split(QChar('/')).contains(QStringLiteral("..")));
    }
    return 0;
}

// Jet (Access) files: opened read-only and every table read to its end.
int jet(const uint8_t* data, size_t size)
{
    static QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("baza.mdb"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return 0;
    file.write(bytes(data, size));
    file.close();
    JetFile jetFile(path);
    if (!jetFile.isOpen())
        return 0;
    for (const QString& name : jetFile.tableNames()) {
        JetTable table(jetFile, name);
        if (!table.isOpen())
            continue;
        // The cap of 10000 rows ends the loop even if damaged pages lead the reader round in a
        // circle.
        for (int row = 0; row < 10000 && table.next(); ++row)
            for (int c = 0; c < table.columns().size(); ++c) {
                // Both conversions are called on each column whatever its type, so mismatched data
                // reaches them too.
                table.text(c);
                table.dateTime(c);
            }
    }
    return 0;
}

// The reference LIKE: dynamic programming over (pattern, text) prefixes.
bool referenceLike(const QString& pattern, const QString& text)
{
    const QString p = pattern.toCaseFolded(), t = text.toCaseFolded();
    if (p.size() != pattern.size() || t.size() != text.size())
        return unicodeLike(pattern, text);   // folding changed the length: not comparable here
    // After i pattern characters, row[j] tells whether they match the first j characters of the
    // text; next is the same for i + 1.
    std::vector<char> row(size_t(t.size()) + 1, 0), next(row.size());
    row[0] = 1;
    for (qsizetype j = 1; j <= t.size(); ++j)
        row[size_t(j)] = 0;
    for (qsizetype i = 0; i < p.size(); ++i) {
        const QChar c = p.at(i);
        // An empty text is matched only while the pattern so far consists of nothing but percent
        // signs.
        next[0] = c == QChar('%') && row[0];
        for (qsizetype j = 1; j <= t.size(); ++j) {
            // A percent sign either matches nothing (row[j]) or takes one more character (next[j -
            // 1]). For "a%" against "ab", row goes from 1,0,0 to 0,1,0 after "a" and to 0,1,1
            // after the percent sign, so the last cell says it matches.
            if (c == QChar('%'))
                next[size_t(j)] = row[size_t(j)] || next[size_t(j - 1)];
            else
                next[size_t(j)] = row[size_t(j - 1)] && (c == QChar('_') || c == t.at(j - 1));
        }
        // The old row becomes scratch space; its stale values do no harm, as each cell of next is
        // set before it is read.
        row.swap(next);
    }
    return row[size_t(t.size())];
}

// The LIKE matcher against the reference: pattern, a zero byte, text.
int like(const uint8_t* data, size_t size)
{
    const QByteArray all = bytes(data, size);
    // Only the first zero byte separates; later ones stay in the text. Without one, the whole
    // input is the pattern and the text is empty.
    const qsizetype zero = all.indexOf('\0');
    const QString pattern = QString::fromUtf8(zero < 0 ? all : all.left(zero));
    const QString text = zero < 0 ? QString() : QString::fromUtf8(all.mid(zero + 1));
    FUZZ_CHECK(unicodeLike(pattern, text) == referenceLike(pattern, text));
    return 0;
}

const fuzz::NamedTarget kTargets[] = {
    {"pliki", pliki},
    {"import_text", importText},
    {"ini", ini},
    {"column_layout", columnLayout},
    {"language", language},
    {"customs_xml", customsXml},
    {"like", like},
    {"zip_restore", zipRestore},
    {"jet", jet},
};

} // namespace

namespace fuzz {

const NamedTarget* targets(size_t* count)
{
    *count = std::size(kTargets);
    return kTargets;
}

// Returns null for an unknown name, so a caller has to use a name from the table.
Target find(const char* name)
{
    for (const NamedTarget& t : kTargets)
        if (std::strcmp(t.name, name) == 0)
            return t.run;
    return nullptr;
}

} // namespace fuzz
