#include "platform/db/Query.h"
#include "tests/common/Support.h"

#include <QFile>
#include <QProcess>
#include <QSslCertificate>
#include <QSslKey>
#include <QSslSocket>
#include <QTcpServer>
#include <QTemporaryDir>
#include <atomic>
#include <mutex>
#include <thread>

namespace {

// A server that speaks just enough of PostgreSQL's start-up to ask for a password: it answers
// the TLS request with "N" (or, given a certificate, "S" and TLS), asks for the password in
// the way `authCode` names (3 clear text, 5 MD5) and records what arrives.
// Keeps the accepted connection's descriptor for a socket of the caller's kind.
class Listener : public QTcpServer {
public:
    qintptr accepted = -1;

protected:
    void incomingConnection(qintptr descriptor) override { accepted = descriptor; }
};

class FakeServer {
public:
    struct Seen {
        bool tlsAsked = false, startup = false, password = false;
    };
    explicit FakeServer(quint32 authCode, QString certFile = {}, QString keyFile = {})
        : m_thread([this, authCode, certFile, keyFile] { run(authCode, certFile, keyFile); })
    {
        while (m_port == 0)
            std::this_thread::yield();
    }
    ~FakeServer()
    {
        if (m_thread.joinable())
            m_thread.join();
    }
    quint16 port() const { return m_port; }
    Seen seen()
    {
        if (m_thread.joinable())
            m_thread.join();
        return m_seen;
    }

private:
    static QByteArray be32(quint32 v)
    {
        const char b[4] = {char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
        return QByteArray(b, 4);
    }
    static quint32 be32(const QByteArray &b, int at)
    {
        return quint32(uchar(b[at])) << 24 | quint32(uchar(b[at + 1])) << 16 | quint32(uchar(b[at + 2])) << 8
               | quint32(uchar(b[at + 3]));
    }
    static bool readExactly(QSslSocket &s, qint64 n, QByteArray *out)
    {
        out->clear();
        while (out->size() < n) {
            if (s.bytesAvailable() == 0 && !s.waitForReadyRead(5000))
                return false;
            *out += s.read(n - out->size());
        }
        return true;
    }
    void run(quint32 authCode, const QString &certFile, const QString &keyFile)
    {
        Listener server;
        server.listen(QHostAddress::LocalHost, 0);
        m_port = server.serverPort();
        if (!server.waitForNewConnection(10000) || server.accepted < 0)
            return;
        QSslSocket s;
        s.setSocketDescriptor(server.accepted);
        QByteArray packet;
        // The TLS (and GSS) requests come first, each eight bytes, then the start-up message.
        for (;;) {
            if (!readExactly(s, 8, &packet))
                return;
            const quint32 code = be32(packet, 4);
            if (code == 80877103) {
                m_seen.tlsAsked = true;
                if (certFile.isEmpty()) {
                    s.write("N");
                    continue;
                }
                s.write("S");
                s.waitForBytesWritten(2000);
                QFile cert(certFile), key(keyFile);
                cert.open(QIODevice::ReadOnly);
                key.open(QIODevice::ReadOnly);
                s.setLocalCertificate(QSslCertificate(cert.readAll()));
                s.setPrivateKey(QSslKey(key.readAll(), QSsl::Ec));
                s.startServerEncryption();
                if (!s.waitForEncrypted(5000))
                    return;
            } else if (code == 80877104) {
                s.write("N");
            } else {
                break;
            }
        }
        QByteArray rest;
        if (!readExactly(s, qint64(be32(packet, 0)) - 8, &rest))
            return;
        m_seen.startup = true;
        QByteArray ask = "R" + be32(authCode == 5 ? 12 : 8) + be32(authCode);
        if (authCode == 5)
            ask += "salt";
        s.write(ask);
        s.waitForBytesWritten(2000);
        QByteArray head;
        if (readExactly(s, 5, &head) && head[0] == 'p')
            m_seen.password = true;
        const QByteArray error = QByteArray("SFATAL") + '\0' + "C28P01" + '\0' + "Mfake server" + '\0' + '\0';
        s.write("E" + be32(quint32(error.size()) + 4) + error);
        s.waitForBytesWritten(2000);
        s.disconnectFromHost();
        if (s.state() != QAbstractSocket::UnconnectedState)
            s.waitForDisconnected(2000);
    }

    std::atomic<quint16> m_port{0};
    Seen m_seen;
    std::thread m_thread;
};

db::ConnectParams fakeAt(quint16 port, const QString &host)
{
    db::ConnectParams p;
    p.engine = db::Engine::PostgreSQL;
    p.host = host;
    p.hostAddress = QStringLiteral("127.0.0.1");
    p.port = port;
    p.database = QStringLiteral("books");
    p.user = QStringLiteral("clerk");
    p.password = QStringLiteral("secret-password");
    p.connectTimeoutSec = 5;
    return p;
}

QString refusalOf(const db::ConnectParams &p)
{
    db::Connection c;
    try {
        c.open(p);
    } catch (const db::DbError &e) {
        return e.message();
    }
    return QString();
}

// A server reached over the network that declines TLS never gets the password: refused at
// once by default, and with the administrator's "no TLS" the guard cuts the connection when
// the server asks for the password in clear text or as MD5.
TEST(ServerWire, AServerWithoutTlsNeverReceivesThePassword)
{
    const struct {
        const char *what;
        bool withoutTls;
        quint32 authCode;
        bool startup;     // the server got as far as the start-up message
        QString reason;   // the start of the message
    } cases[] = {
        {"TLS required", false, 3, false, QStringLiteral("服务器不支持加密连接（TLS）")},
        {"no TLS, clear text asked", true, 3, true, QStringLiteral("服务器要求以明文发送密码")},
        {"no TLS, MD5 asked", true, 5, true, QStringLiteral("服务器要求以MD5方式发送密码")},
    };
    for (const auto &c : cases) {
        FakeServer server(c.authCode);
        db::ConnectParams p = fakeAt(server.port(), QStringLiteral("books.example"));
        p.withoutTls = c.withoutTls;
        const QString why = refusalOf(p);
        const FakeServer::Seen seen = server.seen();
        EXPECT_TRUE(why.startsWith(c.reason)) << c.what << ": " << why.toStdString();
        EXPECT_EQ(seen.tlsAsked, !c.withoutTls) << c.what;
        EXPECT_EQ(seen.startup, c.startup) << c.what;
        EXPECT_FALSE(seen.password) << c.what;
    }
}

// A CA file has the server's certificate checked with its name: a certificate made out to
// another name is refused before anything is sent; one made out to the name passes (the
// fake then gets the start-up and, inside TLS, the password).
TEST(ServerWire, WithACaFileACertificateForAnotherNameIsRefused)
{
    QTemporaryDir dir;
    auto makeCertificate = [&](const QString &name) {
        QProcess openssl;
        openssl.start(QStringLiteral("openssl"),
                      {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"), QStringLiteral("ec"),
                       QStringLiteral("-pkeyopt"), QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes"),
                       QStringLiteral("-days"), QStringLiteral("2"), QStringLiteral("-subj"), QStringLiteral("/CN=") + name,
                       QStringLiteral("-addext"), QStringLiteral("subjectAltName=DNS:") + name, QStringLiteral("-keyout"),
                       dir.filePath(name + QStringLiteral(".key")), QStringLiteral("-out"),
                       dir.filePath(name + QStringLiteral(".crt"))});
        return openssl.waitForFinished(30000) && openssl.exitCode() == 0;
    };
    ASSERT_TRUE(makeCertificate(QStringLiteral("wrong.example")));
    ASSERT_TRUE(makeCertificate(QStringLiteral("localhost")));
    const struct {
        const char *certificate;
        bool tls;          // the server offers TLS
        bool passes;       // the certificate is accepted
    } cases[] = {
        {"wrong.example", true, false},
        {"localhost", true, true},
        {"localhost", false, false},   // a CA file requires TLS
    };
    for (const auto &c : cases) {
        const QString name = QString::fromLatin1(c.certificate);
        FakeServer server(3, c.tls ? dir.filePath(name + QStringLiteral(".crt")) : QString(),
                          dir.filePath(name + QStringLiteral(".key")));
        db::ConnectParams p = fakeAt(server.port(), QStringLiteral("localhost"));
        p.caFile = dir.filePath(name + QStringLiteral(".crt"));
        const QString why = refusalOf(p);
        const FakeServer::Seen seen = server.seen();
        EXPECT_FALSE(why.isEmpty()) << c.certificate;
        EXPECT_EQ(seen.startup, c.passes) << c.certificate << ": " << why.toStdString();
        EXPECT_EQ(seen.password, c.passes) << c.certificate;
        if (!c.passes)
            EXPECT_TRUE(why.startsWith(c.tls ? QStringLiteral("服务器的证书未能通过检查") : QStringLiteral("服务器不支持加密连接")))
                << why.toStdString();
    }
}

// The suite's own server asks for SCRAM, which gives no password away: reached through the
// guard it works as directly, large answers included.
TEST(ServerWire, AScramServerWithoutTlsWorksThroughTheGuard)
{
    REQUIRE_PG();
    db::ConnectParams p = TestPg::server();
    p.withoutTls = true;
    db::Connection c;
    ASSERT_NO_THROW(c.open(p));
    db::Query q(c, QStringLiteral("SELECT g, repeat('x', 100000) FROM generate_series(1, 50) g"));
    q.exec();
    int rows = 0;
    while (q.next())
        rows += q.value(1).toString().size() == 100000;
    EXPECT_EQ(rows, 50);
    EXPECT_EQ(c.scalar(QStringLiteral("SELECT :a || :b"), {{":a", QStringLiteral("账")}, {":b", QStringLiteral("套")}}).toString(),
              QStringLiteral("账套"));
    // A session the server ends is made again through the guard, screened again.
    const int pid = c.scalar(QStringLiteral("SELECT pg_backend_pid()")).toInt();
    db::Connection admin;
    admin.open(TestPg::server());
    admin.exec(QStringLiteral("SELECT pg_terminate_backend(:p)"), {{":p", pid}});
    int now = 0;
    ASSERT_NO_THROW(now = c.scalar(QStringLiteral("SELECT pg_backend_pid()")).toInt());
    EXPECT_NE(now, pid);
    EXPECT_NE(now, 0);
}

} // namespace
