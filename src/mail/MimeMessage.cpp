/*
 * Turns a MailMessage into the bytes of an Internet message while reading attached files only as
 * they are needed. open() checks the files, builds headers and body, and lays everything out as a
 * list of segments, each either ready text or a file to encode. read() copies from m_pending and
 * calls fillPending() when that runs dry, which walks the segments in order. The total worked out
 * in open() and the bytes fillPending() emits must agree, so line length and line breaks can only
 * be changed on both sides. read() has nothing to give until open() has succeeded.
 */
#include "mail/MimeMessage.h"
#include "mail/MimeText.h"

#include <QFileInfo>
#include <QMimeDatabase>
#include <QUuid>

namespace {

constexpr qint64 kLineBytes = 57;                 // one base64 line of 76 characters
// A multiple of the line length, so a full read encodes into whole lines with nothing to carry
// over: 57 * 1150 = 65550 bytes.
constexpr qint64 kChunkBytes = kLineBytes * 1150; // about 64 KiB read at a time

QByteArray uuidText()
{
    return QUuid::createUuid().toByteArray(QUuid::Id128);
}

QByteArray addressList(const char* name, const QList<MailAddress>& list)
{
    QByteArray out = QByteArray(name) + ": ";
    for (qsizetype i = 0; i < list.size(); ++i)
        out += (i ? ",\r\n " : "") + list.at(i).headerForm();
    return out + "\r\n";
}

// The text after the last '@' becomes the right side of the ID. Without an '@', or with nothing
// before it, a name under the reserved .invalid domain is used.
QByteArray messageId(const MailAddress& from)
{
    const qsizetype at = from.address.lastIndexOf(QLatin1Char('@'));
    const QByteArray domain = at > 0 ? from.address.mid(at + 1).toLatin1() : QByteArray("skrytnik.invalid");
    return "<" + uuidText() + "@" + domain + ">";
}

QByteArray attachmentHeader(const QByteArray& boundary, const QString& path)
{
    const QString name = mime::headerSafe(QFileInfo(path).fileName());
    // Only the extension decides the type; the contents are not looked at.
    QByteArray type = QMimeDatabase().mimeTypeForFile(path, QMimeDatabase::MatchExtension).name().toLatin1();
    if (type.isEmpty() || type.contains('\r') || type.contains('\n'))
        type = "application/octet-stream";
    // Both forms: RFC 2231 for readers that follow it, the encoded-word name for older ones.
    QByteArray nameParam = mime::displayName(name);
    // displayName() returns ASCII names already quoted but encoded words bare, and the name
    // parameter is to be quoted in both cases.
    if (!nameParam.startsWith('"'))
        nameParam = "\"" + nameParam + "\"";
    // The leading CR LF closes the part before this one, since neither the body nor the base64
    // text ends its own last line.
    return "\r\n--" + boundary + "\r\n" +
           "Content-Type: " + type + ";\r\n name=" + nameParam + "\r\n" +
           "Content-Transfer-Encoding: base64\r\n" +
           "Content-Disposition: attachment" + mime::extendedParameter("filename", name) + "\r\n\r\n";
}

} // namespace

MimeMessageSource::MimeMessageSource(MailMessage message) : m_message(std::move(message)) {}
MimeMessageSource::~MimeMessageSource() = default;

bool MimeMessageSource::open(QString* error)
{
    const MailMessage& m = m_message;
    QByteArray head;
    head += "Date: " + mime::dateValue(m.date) + "\r\n";
    head += addressList("From", {m.from});
    head += addressList("To", m.to);
    if (!m.cc.isEmpty())
        head += addressList("Cc", m.cc);
    head += mime::unstructuredHeader("Subject", m.subject);
    head += "Message-ID: " + messageId(m.from) + "\r\n";
    head += "MIME-Version: 1.0\r\n";
    head += "X-Mailer: Skrytnik\r\n";
    const QByteArray textHeaders = "Content-Type: text/plain; charset=UTF-8\r\n"
                                   "Content-Transfer-Encoding: quoted-printable\r\n";
    const QByteArray body = mime::quotedPrintable(m.body);

    m_segments.clear();
    if (m.attachments.isEmpty()) {
        m_segments << Segment{head + textHeaders + "\r\n" + body + "\r\n", {}, 0};
    } else {
        // "=_" never occurs in base64 or quoted-printable text, so the boundary cannot either.
        const QByteArray boundary = "=_skrytnik_" + uuidText();
        // The boundary contains '=', which a MIME parameter may hold only inside quotes.
        head += "Content-Type: multipart/mixed;\r\n boundary=\"" + boundary + "\"\r\n\r\n";
        head += "This is a multi-part message in MIME format.\r\n";
        head += "--" + boundary + "\r\n" + textHeaders + "\r\n" + body;
        m_segments << Segment{head, {}, 0};
        // Each file adds two segments, its part header and its contents, so three files give 1 + 3
        // * 2 + 1 = 8 segments.
        for (const QString& path : m.attachments) {
            const QFileInfo info(path);
            if (!info.isFile() || !info.isReadable()) {
                if (error)
                    *error = path;
                return false;
            }
            m_segments << Segment{attachmentHeader(boundary, path), {}, 0};
            m_segments << Segment{{}, path, info.size()};
        }
        m_segments << Segment{"\r\n--" + boundary + "--\r\n", {}, 0};
    }
    m_total = 0;
    for (const Segment& s : m_segments)
        m_total += s.file.isEmpty() ? s.text.size() : mime::base64Size(s.fileSize);
    m_segment = 0;
    m_produced = 0;
    m_pending.clear();
    m_pendingPos = 0;
    return true;
}

// Refills m_pending with the next stretch of output. True with an empty buffer means the end of
// the message; false means a file failed and m_error holds its path. The loop carries on past
// steps that yield no output, such as an empty file or a read shorter than one line.
bool MimeMessageSource::fillPending()
{
    m_pending.clear();
    m_pendingPos = 0;
    while (m_pending.isEmpty()) {
        if (m_segment >= m_segments.size())
            return true;
        const Segment& s = m_segments.at(m_segment);
        if (s.file.isEmpty()) {
            m_pending = s.text;
            ++m_segment;
            continue;
        }
        if (!m_file) {
            m_file = std::make_unique<QFile>(s.file);
            if (!m_file->open(QIODevice::ReadOnly)) {
                m_error = s.file;
                return false;
            }
            m_fileLeft = s.fileSize;
            m_carry.clear();
            m_lineStarted = false;
        }
        // Exactly the measured size goes out, so the total stays true.
        if (m_fileLeft > 0) {
            const QByteArray got = m_file->read(std::min(kChunkBytes, m_fileLeft));
            // The file became shorter after open() or the read failed; going on would deliver
            // fewer bytes than the total promised.
            if (got.isEmpty()) {
                m_error = s.file;
                return false;
            }
            m_fileLeft -= got.size();
            m_carry += got;
        }
        // While more of the file is to come, only whole lines are encoded, because base64 padding
        // may stand only at the very end. With 130 bytes in hand, 114 are encoded and 16 wait in
        // m_carry. The last round takes everything.
        const qint64 whole = m_fileLeft > 0 ? m_carry.size() / kLineBytes * kLineBytes : m_carry.size();
        for (qint64 pos = 0; pos < whole; pos += kLineBytes) {
            // The break goes before every line but the first, so none trails the file. 58 bytes
            // give 76 + 2 + 4 = 82 characters, as base64Size() counts them.
            if (m_lineStarted)
                m_pending += "\r\n";
            m_pending += m_carry.mid(pos, std::min(kLineBytes, whole - pos)).toBase64();
            m_lineStarted = true;
        }
        m_carry.remove(0, whole);
        if (m_fileLeft == 0) {
            m_file.reset();
            ++m_segment;
        }
    }
    return true;
}

// Fills the buffer across segment borders, so a result below max means the message has ended. On
// failure -1 is returned even if some bytes were already copied, and those are not counted in
// m_produced.
qint64 MimeMessageSource::read(char* buffer, qint64 max)
{
    qint64 written = 0;
    while (written < max) {
        if (m_pendingPos >= m_pending.size()) {
            if (!fillPending())
                return -1;
            if (m_pending.isEmpty())
                break;
        }
        const qint64 n = std::min<qint64>(max - written, m_pending.size() - m_pendingPos);
        memcpy(buffer + written, m_pending.constData() + m_pendingPos, size_t(n));
        m_pendingPos += n;
        written += n;
    }
    m_produced += written;
    return written;
}

QByteArray MimeMessageSource::render(const MailMessage& message, QString* error)
{
    MimeMessageSource source(message);
    if (!source.open(error))
        return {};
    QByteArray out(source.totalSize(), '\0');
    const qint64 n = source.read(out.data(), out.size());
    if (n < 0) {
        if (error)
            *error = source.error();
        return {};
    }
    out.truncate(n);
    return out;
}
