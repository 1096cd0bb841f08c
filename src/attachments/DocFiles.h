#pragma once
#include "base/PObject.h"

#include <QList>
#include <QString>
#include <QStringList>

// One file of an attachment: the name the user sees and the file's name inside the
// files folder (no folder part; empty means no file).
struct P_FileItem
{
    QString Name;
    QString StoredName;

    bool operator==(const P_FileItem&) const = default;
};

// One attachment of a document: code, number, notes and an ordered list of files.
// Copies share nothing; the files on disk are never copied with the object.
class P_DocFile : public P_Object
{
public:
    P_DocFile() = default;
    explicit P_DocFile(NoNewId tag) : P_Object(tag) {}

    QList<P_FileItem> Files;
    bool Held = false;      // set only by the main window's detached-attachment slot; never stored
    QString Code;
    QString Number;
    QString Notes;

    // Takes a file in. With copy, source is copied into filesFolder under a new unique
    // name and the entry is appended only when the copy succeeded (no folder: nothing is
    // copied); without copy, (name, source) is appended as given. An empty name becomes
    // the source's file name without extension. False only for an empty source.
    bool AddFile(const QString& name, const QString& source, bool copy, const QString& filesFolder);

    // Full path of file k in filesFolder; empty when k is out of range, the entry has no
    // stored name, the stored name is not a plain file name or there is no folder.
    QString FilePath(qsizetype k, const QString& filesFolder) const;
    // " (k+1/n) " + Name + extension of the stored name; empty like FilePath.
    QString FileLabel(qsizetype k) const;

    void RemoveFile(qsizetype k);               // the file on disk stays
    void SwapFiles(qsizetype i, qsizetype j);
    void SetFileName(qsizetype k, const QString& text);
    void Clear();                               // fields and entries; files on disk and Held stay
    bool IsEmpty() const;
    void DeleteFilesAndClear(const QString& filesFolder);   // deletes the files from disk, clears, drops Held
};

// The attachments of one document, in the user's order.
class P_DocFiles : public QList<P_DocFile>
{
public:
    using QList<P_DocFile>::QList;

    bool DeleteAttachment(qsizetype i, const QString& filesFolder);   // deletes its files from disk, then the entry
    void RemoveAttachment(qsizetype i);         // files on disk stay
    qsizetype CountFiles() const;
    bool ContainsCodeAndNumber(const QString& code, const QString& number) const;

    // The text kept in the document's "Pliki" column, and its reader. The reader never
    // fails: unknown lines are skipped, entries without a stored name dropped. Values
    // are written on one line each (see OneLine), whoever filled them in.
    QString AttachmentsToText() const;
    void AttachmentsFromText(const QString& text);
    // What AttachmentsFromText would give, counted without building it: the number of
    // attachments and of those with at least one file.
    struct Counts
    {
        qsizetype attachments = 0;
        qsizetype withFiles = 0;
    };
    static Counts CountInText(QStringView text);
    static Counts CountInText(QByteArrayView utf8);
    // The text is line based: a line break inside a value would shift every line after
    // it (and could name another document's file). Each CR LF, CR or LF becomes a space.
    static QString OneLine(QString text);
    // A stored name stays inside the files folder: no folder part, no "." or "..".
    // Names come from the database and from imports, so they are not trusted.
    static bool IsPlainStoredName(const QString& name);
    // The plain stored names a "Pliki" text lists, in the order met (repeats kept).
    static QStringList PlainStoredNames(const QString& text);

    // Readers of the other archive program's "$"-separated file list: one attachment
    // per file, or documents one by one with all photographs in one last attachment.
    void AttachmentsFromImportText(const QString& text);
    void AttachmentsFromImportTextGrouped(const QString& text);
};
