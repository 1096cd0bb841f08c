#pragma once
#include <QDateTime>
#include <QElapsedTimer>
#include <QHash>
#include <QList>
#include <QString>

#include <chrono>

// What an inbox scan found a file to be.
enum class InboxState
{
    Ready,      // complete: filing may take it
    Settling,   // still being written (changed lately, or open for writing)
    Refused,    // cannot be stored (empty, unreadable, a folder, a link); left alone
};

struct InboxEntry
{
    QString path;          // absolute
    qint64 size = 0;
    QDateTime modified;
    InboxState state = InboxState::Settling;
    QString reason;        // why it is Settling or Refused
};

// One watched inbox folder. A file is complete once it has kept its size and
// modification time for the settle interval between scans and no other program has it
// open for writing (asked through a Linux read lease, which a writer refuses; where
// no lease can be taken, on network file systems or for another owner's files, the
// settle check alone decides). Hidden names, the claim folder among them, are skipped.
class InboxFolder
{
public:
    explicit InboxFolder(const QString& folder, std::chrono::milliseconds settle = std::chrono::seconds(3));

    const QString& folder() const { return m_folder; }
    std::chrono::milliseconds settle() const { return m_settle; }

    // The folder's files by name, each with its state. A file first seen now is Settling
    // unless the interval is zero. A folder that cannot be read gives no entries and
    // sets error.
    QList<InboxEntry> scan(QString* error = nullptr);

    // Yes when another program (or this one) has the file open for writing; no when it
    // has not or when that cannot be told.
    static bool openForWriting(const QString& path);

private:
    struct Seen
    {
        qint64 size = -1;
        QDateTime modified;
        QElapsedTimer since;
    };
    QString m_folder;
    std::chrono::milliseconds m_settle;
    QHash<QString, Seen> m_seen;
};
