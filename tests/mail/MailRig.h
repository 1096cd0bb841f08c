/*
 * Gives the mail tests their surroundings by running outside programs. Certificates fills a
 * temporary folder with keys and PEM files, and SmtpServer starts a Python process, learns its
 * port from the output and reads received messages back from the folder that process writes to.
 * Neither throws when set-up fails: Certificates leaves ok false, while SmtpServer records a test
 * failure and keeps port 0.
 */
#pragma once
// A real SMTP server on 127.0.0.1 (aiosmtpd, started with Debian's python3) and TLS
// certificates made with openssl, for the mail tests.
#include "TestFolders.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QThread>

#include <gtest/gtest.h>

namespace mailrig {

// True only if the program ended by itself within 60 seconds with exit code 0. A program that
// cannot be started also gives false, because waitForFinished then fails.
inline bool run(const QString& program, const QStringList& args, const QString& folder)
{
    QProcess p;
    p.setWorkingDirectory(folder);
    p.start(program, args);
    return p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// A test CA, a server certificate it signed for 127.0.0.1, one it signed for another
// host name, and a self-signed certificate nobody trusts.
struct Certificates
{
    testsupport::TempFolder folder;
    QString caPem, serverPem, serverKey, otherHostPem, otherHostKey, selfPem, selfKey;
    bool ok = false;

    Certificates()
    {
        const QString dir = folder.path();
        // With -nodes the keys are stored without a passphrase, so openssl never stops to ask for
        // one.
        const QStringList ec = {"-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes"};
        auto file = [&](const char* name) { return folder.file(QString::fromLatin1(name)); };
        caPem = file("ca.pem");
        serverPem = file("server.pem");
        serverKey = file("server.key");
        otherHostPem = file("other.pem");
        otherHostKey = file("other.key");
        selfPem = file("self.pem");
        selfKey = file("self.key");
        // The order matters: signedFor needs ca.pem and ca.key from the first command. The &&
        // chain stops at the first failure and leaves ok false.
        ok = run("openssl", QStringList{"req", "-x509"} + ec +
                                QStringList{"-keyout", file("ca.key"), "-out", caPem, "-days", "2", "-subj",
                                            "/CN=Skrytnik Test CA"},
                 dir) &&
             signedFor("IP:127.0.0.1", serverPem, serverKey) &&
             signedFor("DNS:mail.example.test", otherHostPem, otherHostKey) &&
             run("openssl", QStringList{"req", "-x509"} + ec +
                                QStringList{"-keyout", selfKey, "-out", selfPem, "-days", "2", "-subj", "/CN=127.0.0.1",
                                 "-addext", "subjectAltName=IP:127.0.0.1"},
                 dir);
    }

private:
    // Makes a key and a signing request, then lets the test CA sign it. The host goes in through
    // the extension file, since the signing step takes its extensions from there. Both
    // certificates share one CN, so only the subjectAltName tells them apart.
    bool signedFor(const QString& san, const QString& pem, const QString& key)
    {
        const QString dir = folder.path();
        const QString csr = pem + ".csr";
        const QString ext = pem + ".ext";
        testsupport::writeAll(ext, ("subjectAltName=" + san + "\n").toUtf8());
        return run("openssl",
                   {"req", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes", "-keyout", key,
                    "-out", csr, "-subj", "/CN=Skrytnik test server"},
                   dir) &&
               run("openssl",
                   {"x509", "-req", "-in", csr, "-CA", caPem, "-CAkey", folder.file("ca.key"), "-CAcreateserial",
                    "-out", pem, "-days", "2", "-extfile", ext},
                   dir);
    }
};

// One aiosmtpd process; the messages it received are read back as JSON.
class SmtpServer
{
public:
    explicit SmtpServer(const QStringList& options = {})
    {
        // Standard error stays out of m_output, which is searched for the port, and remains
        // available for the failure message.
        m_process.setProcessChannelMode(QProcess::SeparateChannels);
        m_process.start(QStringLiteral("/usr/bin/python3"),
                        QStringList{testsupport::dataFile("mail/smtp_server.py"), "--out", m_out.path()} + options);
        QElapsedTimer timer;
        timer.start();
        // Waits in steps of at most 200 ms, for 20 seconds in all, and gives up early if the
        // process has ended.
        while (timer.elapsed() < 20000 && m_process.state() != QProcess::NotRunning) {
            m_process.waitForReadyRead(200);
            m_output += m_process.readAllStandardOutput();
            const qsizetype at = m_output.indexOf("PORT ");
            // A read may stop in the middle of the number, so the port counts only once its line
            // end is there. For "PORT 8025\n", at is 0 and the line end is at 9, so 9 - 0 - 5 = 4
            // characters are taken: 8025.
            if (at >= 0 && m_output.indexOf('\n', at) > at) {
                m_port = m_output.mid(at + 5, m_output.indexOf('\n', at) - at - 5).trimmed().toInt();
                return;
            }
        }
        ADD_FAILURE() << "the SMTP server did not start: " << m_process.readAllStandardError().toStdString();
    }
    ~SmtpServer()
    {
        // The process must be gone before the members are destroyed, because it writes into m_out.
        m_process.kill();
        m_process.waitForFinished(5000);
    }

    int port() const { return m_port; }
    // Messages received so far, in order.
    int count() const { return int(QDir(m_out.path()).entryList({"*.json"}, QDir::Files).size()); }
    // Messages are numbered from 1. A missing or unreadable file gives an empty object, so checks
    // on its fields fail instead of crashing.
    QJsonObject message(int n) const
    {
        return QJsonDocument::fromJson(testsupport::readAll(m_out.file(QString::number(n) + ".json"))).object();
    }
    QByteArray raw(int n) const { return testsupport::readAll(m_out.file(QString::number(n) + ".eml")); }

private:
    QProcess m_process;
    testsupport::TempFolder m_out;
    QByteArray m_output;
    int m_port = 0;
};

// Bytes of attachment i of a received message.
inline QByteArray attachmentBytes(const QJsonObject& message, int i)
{
    return testsupport::readAll(message["attachments"].toArray().at(i).toObject()["file"].toString());
}

inline QStringList attachmentNames(const QJsonObject& message)
{
    QStringList names;
    for (const auto& a : message["attachments"].toArray())
        names << a.toObject()["filename"].toString();
    return names;
}

} // namespace mailrig
