#pragma once
// Fresh temporary files and preview folders for one test.
#include "TestFolders.h"
#include "attachments/DocFiles.h"

#include <QDir>
#include <QStringList>
#include <gtest/gtest.h>

class AttachmentFolders : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QDir(root.path()).mkpath(QStringLiteral("ZV_Files"));
        QDir(root.path()).mkpath(QStringLiteral("Podglad"));
        m_files = root.file(QStringLiteral("ZV_Files")) + QLatin1Char('/');
        m_preview = root.file(QStringLiteral("Podglad")) + QLatin1Char('/');
    }

    QString filesFolder() const { return m_files; }
    QString previewFolder() const { return m_preview; }
    QStringList storedFiles() const
    {
        return QDir(filesFolder()).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    }
    // A source file outside the files folder.
    QString source(const QString& name, const QByteArray& bytes) const
    {
        const QString path = src.file(name);
        testsupport::writeAll(path, bytes);
        return path;
    }
    // Puts a file straight into the files folder, as if taken in earlier.
    QString stored(const QString& storedName, const QByteArray& bytes = "x") const
    {
        testsupport::writeAll(QDir(filesFolder()).filePath(storedName), bytes);
        return storedName;
    }

    testsupport::TempFolder root;
    testsupport::TempFolder src;

private:
    QString m_files, m_preview;
};

// Compact picture of a list for comparisons: "Code|Number|Notes[Name=Stored,...]" per attachment.
inline QString describe(const P_DocFiles& list)
{
    QStringList parts;
    for (const P_DocFile& a : list) {
        QStringList files;
        for (const P_FileItem& f : a.Files)
            files << f.Name + QLatin1Char('=') + f.StoredName;
        parts << a.Code + QLatin1Char('|') + a.Number + QLatin1Char('|') + a.Notes + QLatin1Char('[')
                + files.join(QLatin1Char(',')) + QLatin1Char(']');
    }
    return parts.join(QStringLiteral(" ; "));
}

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
