// The message text itself: addresses, headers, line rules and the streamed size.
#include "mail/MailAddress.h"
#include "mail/MimeMessage.h"
#include "mail/MimeText.h"
#include "TestFolders.h"

#include <QFile>
#include <gtest/gtest.h>

namespace {

TEST(MailAddresses, ListsAreReadAndBadPiecesNamed)
{
    struct Case { const char* text; bool ok; QStringList addresses; QStringList names; const char* bad; };
    // Commas and semicolons both separate entries, but a comma inside quotes belongs to the name.
    // The rows with line breaks must be refused, because such text placed in an SMTP command would
    // begin a second command.
    const Case cases[] = {
        {"jan@firma.pl", true, {"jan@firma.pl"}, {""}, ""},
        {"  Jan Kowalski <jan@firma.pl> ", true, {"jan@firma.pl"}, {"Jan Kowalski"}, ""},
        {"\"Kowalski, Jan\" <jan@firma.pl>; anna@biuro.com.pl", true, {"jan@firma.pl", "anna@biuro.com.pl"},
         {"Kowalski, Jan", ""}, ""},
        {"a@b.pl,, c@d.pl", true, {"a@b.pl", "c@d.pl"}, {"", ""}, ""},
        {"", false, {}, {}, ""},
        {"jan kowalski@firma.pl", false, {}, {}, "jan kowalski@firma.pl"},
        {"a@b.pl, bez-malpy", false, {}, {}, "bez-malpy"},
        {"x@y.pl>\r\nRCPT TO:<z@w.pl", false, {}, {}, "x@y.pl>\r\nRCPT TO:<z@w.pl"},
        {"<a@b.pl\r\nDATA>", false, {}, {}, "<a@b.pl\r\nDATA>"},
        {"łukasz@firma.pl", false, {}, {}, "łukasz@firma.pl"},
    };
    for (const Case& c : cases) {
        QList<MailAddress> out;
        QString bad;
        EXPECT_EQ(parseAddressList(QString::fromUtf8(c.text), out, &bad), c.ok) << c.text;
        QStringList addresses, names;
        for (const MailAddress& a : out) {
            addresses << a.address;
            names << a.name;
        }
        EXPECT_EQ(addresses, c.addresses) << c.text;
        EXPECT_EQ(names, c.names) << c.text;
        if (!c.ok && *c.bad) {
            EXPECT_EQ(bad, QString::fromUtf8(c.bad).trimmed()) << c.text;
        }
    }
}

// Every line ends with CR LF, none is longer than 998 octets.
void expectWellFormedLines(const QByteArray& text)
{
    // An ASSERT here leaves only this helper, so the calling test still goes on to its next check.
    qsizetype start = 0;
    while (start < text.size()) {
        const qsizetype lf = text.indexOf('\n', start);
        ASSERT_GE(lf, 0) << "the message must end with CR LF";
        ASSERT_GT(lf, start - 1);
        ASSERT_EQ(text.at(lf - 1), '\r') << "bare LF at " << lf;
        // The slice leaves out CR LF: with start 0 and LF at 10 the line is characters 0 to 8, and
        // the limit of 998 applies to those alone.
        const QByteArray line = text.mid(start, lf - 1 - start);
        ASSERT_FALSE(line.contains('\r')) << "bare CR in " << line.left(80).toStdString();
        ASSERT_LE(line.size(), 998);
        // SMTP doubles a leading dot and takes a lone one as the end of the message, so such a
        // line would make the bytes sent differ from the measured size.
        ASSERT_FALSE(line.startsWith('.')) << "a line starting with a dot: " << line.left(80).toStdString();
        start = lf + 1;
    }
}

TEST(MimeMessage, StreamedInAnyPiecesMatchesItsSizeAndKeepsTheLineRules)
{
    testsupport::TempFolder dir;
    // Sizes around the base64 line (57 bytes) and read chunk boundaries.
    const qint64 sizes[] = {0, 1, 56, 57, 58, 57 * 1150, 57 * 1150 + 1, 200000};
    MailMessage m;
    m.from = {QStringLiteral("Biuro \"Ząb\" Sp. z o.o."), QStringLiteral("biuro@example.com")};
    m.to = {{QString(), QStringLiteral("jan@example.com")}, {QStringLiteral("Łucja Żak"), QStringLiteral("l@example.com")}};
    // 300 letters of two UTF-8 octets each are 600 octets before encoding, so the subject needs
    // several encoded pieces.
    m.subject = QStringLiteral("Informacja dotycząca dokumentu: ") + QString(300, QChar(0x0105)) +
                QStringLiteral(" x\r\nBcc: ukryty@example.com");
    // One body gathers what is awkward to send as plain text: a leading dot, 2000 characters
    // without a break, a bare CR, a line holding only a dot and a space before a line end.
    m.body = QStringLiteral(".kropka na początku\nlinia ") + QString(2000, QLatin1Char('a')) +
             QStringLiteral("\r.\r\nkoniec ze spacją \n") + QString(500, QChar(0x017C));
    // 57 bytes become 76 base64 characters, one full line; 56 needs padding and 58 starts a second
    // line. 57 * 1150 is 65550 bytes, just past 64 KiB.
    for (qint64 size : sizes) {
        const QString path = dir.file(QStringLiteral("plik %1 zażółć.bin").arg(size));
        QByteArray bytes(size, '\0');
        // The pattern starts 3, 10, 17 and takes all 256 byte values before it repeats, because 7
        // is odd.
        for (qint64 i = 0; i < size; ++i)
            bytes[i] = char((i * 7 + 3) & 0xff);
        ASSERT_TRUE(testsupport::writeAll(path, bytes));
        m.attachments << path;
    }
    m.attachments << dir.file(QString(120, QChar(0x0142)) + QStringLiteral(".pdf"));
    ASSERT_TRUE(testsupport::writeAll(m.attachments.last(), "%PDF-1.4"));

    const QByteArray whole = MimeMessageSource::render(m);
    ASSERT_FALSE(whole.isEmpty());
    expectWellFormedLines(whole);
    EXPECT_FALSE(whole.contains("\nBcc:")) << "a line break in the subject must not start a header";

    // Pieces of one byte stop the source at every position in headers, body and base64, so its
    // state must survive between any two calls.
    for (qint64 piece : {1, 997, 65536}) {
        MimeMessageSource source(m);
        ASSERT_TRUE(source.open(nullptr));
        QByteArray streamed;
        QByteArray buffer(piece, '\0');
        // Both the end (0) and an error (-1) leave this loop; the size comparison below is what
        // catches a read that broke off early.
        for (qint64 n; (n = source.read(buffer.data(), piece)) > 0;)
            streamed += buffer.left(n);
        EXPECT_EQ(streamed.size(), source.totalSize()) << piece;
        // Identical apart from the boundary and Message-ID, which are new for every message.
        EXPECT_EQ(streamed.size(), whole.size()) << piece;
    }
}

TEST(MimeMessage, AFileThatShrinksAfterMeasuringEndsTheReadWithAnError)
{
    testsupport::TempFolder dir;
    const QString path = dir.file("skan.jpg");
    ASSERT_TRUE(testsupport::writeAll(path, QByteArray(100000, 'x')));
    MailMessage m;
    m.from = {QString(), QStringLiteral("a@example.com")};
    m.to = {{QString(), QStringLiteral("b@example.com")}};
    m.attachments = {path};
    MimeMessageSource source(m);
    ASSERT_TRUE(source.open(nullptr));
    // The size was fixed by open() while the file had 100000 bytes. With 10 left the promised
    // total cannot be reached, and a quiet end would leave the message short.
    ASSERT_TRUE(testsupport::writeAll(path, QByteArray(10, 'x')));
    QByteArray buffer(4096, '\0');
    qint64 n = 0;
    // The loop body is empty because only the last result matters: n keeps 0 for a normal end or
    // -1 for an error.
    while ((n = source.read(buffer.data(), buffer.size())) > 0) {
    }
    EXPECT_EQ(n, -1);
    EXPECT_EQ(source.error(), path);

    // A file that is missing from the start already fails in open(), which reports the path
    // through its argument.
    MailMessage missing = m;
    missing.attachments = {dir.file("nie-ma.pdf")};
    QString error;
    EXPECT_FALSE(MimeMessageSource(missing).open(&error));
    EXPECT_EQ(error, missing.attachments.first());
}

} // namespace
