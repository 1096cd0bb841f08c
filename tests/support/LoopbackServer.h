/*
 * Gives the update tests three endpoints on the loopback address: one that answers, one that
 * refuses and one that stays silent. LoopbackServer and its Python child meet only in a temporary
 * folder and one line of standard output: the child prints its port once bound, then reads files
 * and appends to the log there. Files are read again for each request, so a test can change the
 * answer while the server runs. Check running() before using address().
 */
#pragma once
// A real HTTP(S) server on 127.0.0.1 for the update tests: Python's http.server
// serving root/files, the version answer from root/files/answer, every request path
// logged to root/requests.log. "cut/NAME" sends half of NAME under its full length
// and hangs up; "slow/NAME" sends NAME in small pieces with pauses; "trickle/NAME"
// sends NAME a byte every 0.2 s.
#include "TestFolders.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QString>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace updatetest {

// Arguments are the root folder, then optionally the certificate and key. Port 0 lets the kernel
// pick a free one, and the print is flushed because a piped stdout is buffered while the parent
// waits for that line. Logging comes before the lookup, so requests ending in 404 are recorded
// too. In slow mode 1000 bytes go as 20 pieces of 50, about one second; under 40 bytes each piece
// is one byte.
inline const char* kServerScript = R"PY(
import http.server, os, ssl, sys, time, urllib.parse
root = sys.argv[1]
class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    def log_message(self, *args):
        pass
    def do_GET(self):
        with open(os.path.join(root, "requests.log"), "a") as log:
            log.write(self.path + "\n")
        path = urllib.parse.urlparse(self.path).path.lstrip("/")
        mode = ""
        if path.startswith("cut/") or path.startswith("slow/") or path.startswith("trickle/"):
            mode, path = path.split("/", 1)
        name = "answer" if path == "akt.php" else path
        full = os.path.join(root, "files", name)
        if not os.path.isfile(full):
            self.send_error(404)
            return
        data = open(full, "rb").read()
        self.send_response(200)
        self.send_header("Content-Length", str(len(data)))
        self.end_headers()
        if mode == "cut":
            self.wfile.write(data[: len(data) // 2])
            self.wfile.flush()
            self.close_connection = True
        elif mode == "slow":
            step = max(1, len(data) // 20)
            for i in range(0, len(data), step):
                self.wfile.write(data[i:i + step])
                self.wfile.flush()
                time.sleep(0.05)
        elif mode == "trickle":
            try:
                for i in range(len(data)):
                    self.wfile.write(data[i:i + 1])
                    self.wfile.flush()
                    time.sleep(0.2)
            except OSError:
                self.close_connection = True
        else:
            self.wfile.write(data)
server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
if len(sys.argv) > 3:
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(sys.argv[2], sys.argv[3])
    server.socket = context.wrap_socket(server.socket, server_side=True)
print(server.server_address[1], flush=True)
server.serve_forever()
)PY";

class LoopbackServer
{
public:
    // tls: serve HTTPS with a certificate for 127.0.0.1 made here (caFile() trusts it).
    explicit LoopbackServer(bool tls = false)
    {
        QDir(m_root.path()).mkpath("files");
        testsupport::writeAll(m_root.file("server.py"), kServerScript);
        QStringList args{m_root.file("server.py"), m_root.path()};
        if (tls) {
            QProcess openssl;
            // Clients match an IP address against subjectAltName, so the extension is required.
            // -nodes leaves the key unencrypted, so Python loads it without a passphrase.
            openssl.start("openssl", {"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1",
                                      "-nodes", "-days", "2", "-subj", "/CN=127.0.0.1", "-addext",
                                      "subjectAltName=IP:127.0.0.1", "-keyout", m_root.file("key.pem"), "-out",
                                      caFile()});
            openssl.waitForFinished(30000);
            args << caFile() << m_root.file("key.pem");
        }
        m_process.start("/usr/bin/python3", args);
        m_process.waitForReadyRead(15000);
        // No line within 15 seconds leaves an empty string, which converts to 0, and running()
        // then reports false.
        m_port = QString::fromLatin1(m_process.readLine()).trimmed().toInt();
        m_scheme = tls ? "https" : "http";
    }
    ~LoopbackServer()
    {
        // serve_forever() does not return by itself, so the child is killed; the wait lets it end
        // before m_root is destroyed.
        m_process.kill();
        m_process.waitForFinished(5000);
    }
    bool running() const { return m_port > 0; }
    QString address() const { return QStringLiteral("%1://127.0.0.1:%2/").arg(m_scheme).arg(m_port); }
    QString caFile() const { return m_root.file("cert.pem"); }
    QString file(const QString& name) const { return m_root.file("files/" + name); }
    void setAnswer(const QByteArray& body) const { testsupport::writeAll(file("answer"), body); }
    QStringList requests() const
    {
        return QString::fromUtf8(testsupport::readAll(m_root.file("requests.log"))).split('\n', Qt::SkipEmptyParts);
    }
    // Matches by prefix, so a query string does not matter: "/akt.php?v=1" counts, "/slow/akt.php"
    // does not.
    int versionQueries() const
    {
        int n = 0;
        for (const QString& r : requests())
            n += r.startsWith("/akt.php") ? 1 : 0;
        return n;
    }

private:
    testsupport::TempFolder m_root;
    QProcess m_process;
    int m_port = 0;
    QString m_scheme;
};

// A port on which nothing listens.
inline int deadPort()
{
    // Binding with port 0 makes the kernel assign a free port, which getsockname() reads back. The
    // socket closes without listen(), so connecting is refused for as long as no other program
    // takes the number.
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t size = sizeof a;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &size);
    ::close(fd);
    return ntohs(a.sin_port);
}

// A server that takes connections (the kernel completes them) and never answers.
class SilentServer
{
public:
    // Listens without calling accept(): clients connect and can send, but wait for a reply until
    // their own timeout.
    SilentServer()
    {
        m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(m_fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
        ::listen(m_fd, 8);
        socklen_t size = sizeof a;
        ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&a), &size);
        m_port = ntohs(a.sin_port);
    }
    ~SilentServer() { ::close(m_fd); }
    QString address() const { return QStringLiteral("http://127.0.0.1:%1/").arg(m_port); }

private:
    int m_fd = -1;
    int m_port = 0;
};

} // namespace updatetest
