// Time of sending 20 MB of attachments to a loopback SMTP server (aiosmtpd, accepting
// and discarding), against curl --upload-file of the same message as one file, and the
// peak memory of the streamed send. Plain timing program, not a test.
//   bench_mail_send [RUNS]
#include "mail/MimeMessage.h"
#include "mail/SmtpSender.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTextStream>

#include <sys/resource.h>

#include <algorithm>

namespace {

// The highest resident memory so far, which Linux gives in KiB. It never goes down, so a
// difference of two readings shows only growth beyond the earlier peak.
long peakKiB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// Takes a copy because it sorts. With an even count it returns the upper of the two middle values,
// for four runs the third smallest, and 0 for an empty list.
double median(QList<double> v)
{
    std::sort(v.begin(), v.end());
    return v.isEmpty() ? 0 : v.at(v.size() / 2);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    const int runs = argc > 1 ? std::max(1, atoi(argv[1])) : 5;
    QTemporaryDir dir;

    // 20 MB in three files; the largest is 10 MB.
    MailMessage m;
    m.from = {QStringLiteral("Biuro"), QStringLiteral("biuro@example.com")};
    m.to = {{QString(), QStringLiteral("odbiorca@example.com")}};
    m.subject = QStringLiteral("Informacja dotycząca dokumentu: Faktura 12/2015");
    m.body = QStringLiteral("Witam,\r\nw załączeniu.\r\n");
    const qint64 sizes[] = {10'000'000, 6'000'000, 4'000'000};
    for (qint64 size : sizes) {
        // Written in small pieces so that making the files leaves the peak memory low.
        QFile f(dir.filePath(QStringLiteral("Załącznik %1.pdf").arg(size)));
        f.open(QIODevice::WriteOnly);
        // Seeded with the size, so each file has the same content on every run while the three
        // differ from one another.
        QRandomGenerator gen(size);
        QByteArray piece(100'000, '\0');
        // The sizes are multiples of 100,000, so the files take exactly 100, 60 and 40 pieces. A
        // size that is not would be rounded up. The piece length must also stay divisible by 4, as
        // it is filled as 32-bit numbers.
        for (qint64 done = 0; done < size; done += piece.size()) {
            gen.fillRange(reinterpret_cast<quint32*>(piece.data()), piece.size() / 4);
            f.write(piece);
        }
    }
    for (qint64 size : sizes)
        m.attachments << dir.filePath(QStringLiteral("Załącznik %1.pdf").arg(size));

    // The same message as one file for curl.
    const QString eml = dir.filePath(QStringLiteral("message.eml"));
    {
        // The source is read to its end here, so each send below opens a new one. The block closes
        // the file, which leaves it complete on disk for curl.
        MimeMessageSource source(m);
        source.open(nullptr);
        QFile f(eml);
        f.open(QIODevice::WriteOnly);
        QByteArray buffer(1 << 16, '\0');
        for (qint64 n; (n = source.read(buffer.data(), buffer.size())) > 0;)
            f.write(buffer.constData(), n);
    }

    const QString script = QStringLiteral(SKRYTNIK_SOURCE_DIR "/tests/data/mail/smtp_server.py");
    QProcess server;
    server.start(QStringLiteral("/usr/bin/python3"), {script, QStringLiteral("--out"), dir.path(), QStringLiteral("--discard")});
    QByteArray line;
    // Output can arrive in parts, so it is collected up to the first newline. The wait gives up
    // after 20 seconds without output or when the server exits.
    while (!line.contains('\n') && server.waitForReadyRead(20000))
        line += server.readAllStandardOutput();
    // From "PORT 40123" this takes what follows the five characters of the marker. Text that is
    // not a number becomes 0 and ends the program below.
    const int port = line.mid(line.indexOf("PORT ") + 5).trimmed().toInt();
    if (port <= 0) {
        out << "the SMTP server did not start\n";
        return 1;
    }

    // Read after the files and the message are written, so their memory is already in the starting
    // figure.
    const long before = peakKiB();
    QList<double> ours, theirs;
    SmtpSettings settings;
    settings.server = QStringLiteral("127.0.0.1");
    settings.port = port;
    // Both ways are timed in turn within each round, so a change in the machine's load touches
    // both.
    for (int r = 0; r < runs; ++r) {
        QElapsedTimer t;
        t.start();
        // Created inside the timed part, so building the MIME text counts towards the send.
        MimeMessageSource source(m);
        source.open(nullptr);
        const SmtpResult result = SmtpSender().send(settings, m.from, m.to, source);
        ours << t.nsecsElapsed() / 1e9;
        if (!result.ok) {
            out << "send failed: " << result.error << '\n';
            return 1;
        }

        t.restart();
        QProcess curl;
        // The time for curl includes starting its process, which the send from this program does
        // not have.
        curl.start(QStringLiteral("curl"), {QStringLiteral("-s"), QStringLiteral("smtp://127.0.0.1:%1").arg(port),
                                            QStringLiteral("--mail-from"), QStringLiteral("biuro@example.com"),
                                            QStringLiteral("--mail-rcpt"), QStringLiteral("odbiorca@example.com"),
                                            QStringLiteral("--upload-file"), eml});
        curl.waitForFinished(120000);
        theirs << t.nsecsElapsed() / 1e9;
        if (curl.exitCode() != 0) {
            out << "curl failed: " << curl.readAllStandardError() << '\n';
            return 1;
        }
    }
    // curl and the server are separate processes, so their memory is not in this figure.
    const long after = peakKiB();
    server.kill();
    server.waitForFinished();

    out << "message: " << QFileInfo(eml).size() / 1024 << " KiB for 20,000,000 bytes of attachments, " << runs
        << " runs\n";
    out << QStringLiteral("streamed send (MIME built on the way + libcurl): median %1 s\n").arg(median(ours), 0, 'f', 3);
    out << QStringLiteral("curl --upload-file of the same message:         median %1 s\n").arg(median(theirs), 0, 'f', 3);
    // Above 1 means the streamed send took longer than curl.
    out << QStringLiteral("ratio: %1\n").arg(median(ours) / median(theirs), 0, 'f', 2);
    out << "peak memory before the sends " << before << " KiB, after " << after << " KiB (growth "
        << after - before << " KiB; largest attachment " << sizes[0] / 1024 << " KiB)\n";
    return 0;
}
