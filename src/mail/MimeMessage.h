#pragma once
#include "mail/MailAddress.h"

#include <QByteArray>
#include <QDateTime>
#include <QFile>
#include <QList>
#include <QString>

#include <memory>

// A plain-text message with files attached.
struct MailMessage
{
    MailAddress from;
    QList<MailAddress> to;
    QList<MailAddress> cc;
    QString subject;
    QString body;
    QStringList attachments;        // full paths; each goes out under its own file name
    QDateTime date = QDateTime::currentDateTime();
};

// The message as RFC 5322 / MIME text, produced piece by piece: headers and body are
// built at open(), attached files are read and base64-encoded as the reader asks, so
// that a large attachment is never held in memory. The total size is known up front.
class MimeMessageSource
{
public:
    explicit MimeMessageSource(MailMessage message);
    ~MimeMessageSource();

    // Builds the headers and measures the files. False (with error) when a file cannot be read.
    bool open(QString* error);
    qint64 totalSize() const { return m_total; }
    qint64 produced() const { return m_produced; }

    // Copies up to max bytes of the message into buffer; 0 at the end, -1 when an
    // attached file can no longer be read as measured (error() tells which).
    qint64 read(char* buffer, qint64 max);
    QString error() const { return m_error; }

    // The whole message at once (for tests and small messages).
    static QByteArray render(const MailMessage& message, QString* error = nullptr);

private:
    struct Segment
    {
        QByteArray text;            // fixed text, or
        QString file;               // a file encoded in base64
        qint64 fileSize = 0;
    };

    bool fillPending();

    MailMessage m_message;
    QList<Segment> m_segments;
    qsizetype m_segment = 0;
    std::unique_ptr<QFile> m_file;
    qint64 m_fileLeft = 0;
    QByteArray m_carry;             // bytes read but not yet encoded (less than a line)
    bool m_lineStarted = false;     // a base64 line of this file was written already
    QByteArray m_pending;
    qsizetype m_pendingPos = 0;
    qint64 m_total = 0;
    qint64 m_produced = 0;
    QString m_error;
};
