#pragma once
// Helpers shared by the tests: temporary folders and small file utilities.
#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

namespace testsupport {

// A fresh temporary folder that disappears with the object.
class TempFolder
{
public:
    TempFolder();
    QString path() const { return m_dir.path(); }
    QString file(const QString& name) const;   // path of a file inside the folder
private:
    QTemporaryDir m_dir;
};

QByteArray readAll(const QString& path);
bool writeAll(const QString& path, const QByteArray& bytes);
QString dataFile(const QString& name);          // path of a fixture in tests/data

// Runs skrytnik-cli with the given arguments; returns the exit code and fills the outputs.
int runCli(const QStringList& args, QByteArray* out = nullptr, QByteArray* err = nullptr);

} // namespace testsupport

namespace testsupport {
// While alive, files of this process cannot grow past maxBytes: writes fail as on a
// full disk (SIGXFSZ is ignored so the write returns an error instead).
class FileSizeLimit
{
public:
    explicit FileSizeLimit(long maxBytes);
    ~FileSizeLimit();
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;
private:
    long m_oldSoft = 0;
    long m_oldHard = 0;
};
} // namespace testsupport
