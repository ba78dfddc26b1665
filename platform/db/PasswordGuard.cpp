/*
 * Relays bytes between clients on a Unix socket and a PostgreSQL server over TCP, reading the
 * server's side message by message until authentication is done. The constructor readies the
 * socket and the wake pipe, then starts one thread, and its poll loop owns the client and server
 * sockets. Server bytes are held back, checked and then queued for the client, while client bytes
 * are queued for the server unexamined. The refusal text is shared with the caller's thread under
 * a mutex. The destructor wakes and joins the thread before it closes what the thread polls.
 */
#include "platform/db/PasswordGuard.h"
#include "platform/db/Connection.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <list>
#include <memory>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <vector>

namespace db {

namespace {

// The server's authentication requests that let a client go on without giving its password
// away: done, and the steps of SASL (SCRAM).
constexpr quint32 AuthOk = 0, AuthClearText = 3, AuthMd5 = 5, AuthSasl = 10, AuthSaslContinue = 11,
                  AuthSaslFinal = 12;
// Stands in for a request code when a message's length is out of range or an 'R' message is too
// short to hold a code.
constexpr quint32 Malformed = 0xFFFFFFFFu;
// Bytes held for one direction before the other side is read no more.
constexpr qsizetype MaxBuffered = 1 << 20;
// Messages before "authentication OK" are short; a longer one is no server's.
constexpr quint32 MaxHandshakeMessage = 1 << 20;

quint32 be32(const char *p)
{
    // Each byte goes through uchar because a signed char above 0x7F would spread its sign over the
    // higher bytes. The bytes 0, 0, 1, 4 give 260.
    return quint32(uchar(p[0])) << 24 | quint32(uchar(p[1])) << 16 | quint32(uchar(p[2])) << 8 | quint32(uchar(p[3]));
}

QString sysText(int err) { return QString::fromLocal8Bit(std::strerror(err)); }

QString refusalText(quint32 code)
{
    const QString asked = code == AuthClearText ? QStringLiteral("服务器要求以明文发送密码")
                        : code == AuthMd5       ? QStringLiteral("服务器要求以MD5方式发送密码")
                        : code == Malformed     ? QStringLiteral("服务器的回应不合协议")
                                                : QStringLiteral("服务器要求的密码验证方式（%1）不受支持").arg(code);
    return asked + QStringLiteral("，而连接没有加密：为了不泄露密码，连接已被拒绝。请在服务器上使用"
                                  " scram-sha-256 密码验证，或为服务器配置TLS加密。");
}

// One client's connection and the server's for it.
struct Pair {
    // The pair owns both sockets and closes them when destroyed, so it cannot be copied; -1 marks
    // one not opened.
    int down = -1, up = -1;
    QByteArray toUp, toDown;
    QByteArray unchecked;   // the server's bytes before its "authentication OK", not yet passed on
    bool authenticated = false;
    bool downEnded = false, upEnded = false;
    Pair() = default;
    Pair(const Pair &) = delete;
    Pair &operator=(const Pair &) = delete;
    ~Pair()
    {
        if (down >= 0)
            ::close(down);
        if (up >= 0)
            ::close(up);
    }
};

// Sends what the socket takes now; false when the peer is gone.
bool flush(int fd, QByteArray &pending)
{
    while (!pending.isEmpty()) {
        // Without MSG_NOSIGNAL, writing to a closed peer would raise SIGPIPE and could end the
        // whole process. If 10 bytes wait and 4 are taken, 6 stay; when the socket is then full,
        // the result is still true and POLLOUT brings the loop back.
        const ssize_t n = ::send(fd, pending.constData(), size_t(pending.size()), MSG_NOSIGNAL);
        if (n < 0)
            return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR;
        pending.remove(0, qsizetype(n));
    }
    return true;
}

// Reads what is there into `to`; false at the end of the peer's data or on an error.
bool take(int fd, QByteArray &to)
{
    char buf[65536];
    // The limit is tested before each read, so the buffer can pass it by up to 65535 bytes: at
    // 1048575 another 65536 may still be added.
    while (to.size() < MaxBuffered) {
        const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
        if (n == 0)
            return false;
        if (n < 0)
            return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR;
        to.append(buf, qsizetype(n));
    }
    return true;
}

// Passes on the server's whole messages up to its "authentication OK"; false, with the
// request's code, where a message asks for the password in a form that would give it away.
bool screen(Pair &p, quint32 *refused)
{
    while (!p.authenticated && p.unchecked.size() >= 5) {
        // A message is a type byte, then a length that counts its own four bytes but not the type.
        // "Authentication OK" has length 8 and so takes 9 bytes in all.
        const quint32 len = be32(p.unchecked.constData() + 1);
        if (len < 4 || len > MaxHandshakeMessage) {
            *refused = Malformed;
            return false;
        }
        // The message is still incomplete: it stays held until a later read brings the rest.
        if (p.unchecked.size() < qsizetype(len) + 1)
            return true;
        if (p.unchecked[0] == 'R') {
            const quint32 code = len >= 8 ? be32(p.unchecked.constData() + 5) : Malformed;
            if (code == AuthOk)
                p.authenticated = true;
            else if (code != AuthSasl && code != AuthSaslContinue && code != AuthSaslFinal) {
                *refused = code;
                return false;
            }
        }
        // Messages other than 'R', such as the server's error reports, pass unchanged, so the
        // client can show them.
        p.toDown += p.unchecked.left(qsizetype(len) + 1);
        p.unchecked.remove(0, qsizetype(len) + 1);
    }
    if (p.authenticated && !p.unchecked.isEmpty()) {
        p.toDown += p.unchecked;
        p.unchecked.clear();
    }
    return true;
}

} // namespace

PasswordGuard::PasswordGuard(const QString &host, const QString &hostAddress, int port, int connectTimeoutSec)
    : m_host(host), m_hostAddress(hostAddress), m_port(port), m_connectTimeoutSec(connectTimeoutSec)
{
    QByteArray dir = QFile::encodeName(QDir::tempPath() + QStringLiteral("/varnel-pg-XXXXXX"));
    // mkdtemp writes the chosen name over the X's in place and makes the folder with access for
    // its owner alone.
    if (!::mkdtemp(dir.data()))
        throw DbError(QStringLiteral("无法建立连接所需的临时文件夹：") + sysText(errno));
    m_dir = QFile::decodeName(dir);
    const QByteArray path = dir + "/.s.PGSQL." + QByteArray::number(port);
    sockaddr_un a{};
    a.sun_family = AF_UNIX;
    // An equal size is refused too, since the path needs one more byte for its closing zero.
    if (size_t(path.size()) >= sizeof a.sun_path) {
        ::rmdir(dir.constData());
        throw DbError(QStringLiteral("临时文件夹的路径太长：") + m_dir);
    }
    std::memcpy(a.sun_path, path.constData(), size_t(path.size()));
    m_listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    // The pipe comes last, so a failure anywhere in this chain leaves no pipe ends to close. The
    // destructor does not run when a constructor throws, hence the cleanup by hand.
    if (m_listener < 0 || ::bind(m_listener, reinterpret_cast<sockaddr *>(&a), sizeof a) != 0
        || ::listen(m_listener, 8) != 0 || ::pipe2(m_wake, O_CLOEXEC) != 0) {
        // Saved first, as the calls below may overwrite errno.
        const int err = errno;
        if (m_listener >= 0)
            ::close(m_listener);
        ::unlink(path.constData());
        ::rmdir(dir.constData());
        throw DbError(QStringLiteral("无法建立本机的连接中转：") + sysText(err));
    }
    m_thread = std::thread([this] { run(); });
}

PasswordGuard::~PasswordGuard()
{
    // The byte makes the wake pipe readable, which ends run() at its next poll; the pairs close
    // their sockets as it returns.
    const char stop = 1;
    (void)!::write(m_wake[1], &stop, 1);
    m_thread.join();
    ::close(m_wake[0]);
    ::close(m_wake[1]);
    ::close(m_listener);
    const QByteArray dir = QFile::encodeName(m_dir);
    ::unlink((dir + "/.s.PGSQL." + QByteArray::number(m_port)).constData());
    ::rmdir(dir.constData());
}

QString PasswordGuard::refusal() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_refusal;
}

void PasswordGuard::setRefusal(const QString &why)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_refusal = why;
}

int PasswordGuard::connectUpstream(QString *why) const
{
    const QByteArray name = (m_hostAddress.isEmpty() ? m_host : m_hostAddress).toUtf8();
    const QByteArray service = QByteArray::number(m_port);
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo *found = nullptr;
    const int rc = ::getaddrinfo(name.constData(), service.constData(), &hints, &found);
    if (rc != 0) {
        *why = QStringLiteral("无法找到服务器 %1：%2").arg(QString::fromUtf8(name), QString::fromLocal8Bit(gai_strerror(rc)));
        return -1;
    }
    // Each address gets this whole wait; a timeout of 0 or less means 30000 ms.
    const int waitMs = (m_connectTimeoutSec > 0 ? m_connectTimeoutSec : 30) * 1000;
    int fd = -1, err = 0;
    for (addrinfo *ai = found; ai && fd < 0; ai = ai->ai_next) {
        fd = ::socket(ai->ai_family, ai->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, ai->ai_protocol);
        if (fd < 0) {
            err = errno;
            continue;
        }
        if (::connect(fd, ai->ai_addr, ai->ai_addrlen) == 0) {
            // Clears the error an earlier address left, which would otherwise close this good
            // socket below.
            err = 0;
        } else if (errno != EINPROGRESS) {
            err = errno;
        } else {
            pollfd p{fd, POLLOUT, 0};
            socklen_t len = sizeof err;
            // POLLOUT reports the end of the attempt, good or bad; SO_ERROR then puts the outcome
            // into err, 0 for connected.
            if (::poll(&p, 1, waitMs) != 1 || ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len) != 0)
                err = ETIMEDOUT;
        }
        if (err != 0) {
            ::close(fd);
            fd = -1;
        }
    }
    ::freeaddrinfo(found);
    if (fd < 0) {
        *why = QStringLiteral("无法连接到服务器 %1:%2：%3").arg(QString::fromUtf8(name)).arg(m_port).arg(sysText(err));
        return -1;
    }
    const int on = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    ::setsockopt(fd, SOL_SOCKET, SO_KEEPALIVE, &on, sizeof on);
    return fd;
}

void PasswordGuard::run()
{
    std::list<std::unique_ptr<Pair>> pairs;
    std::vector<pollfd> fds;
    for (;;) {
        // Rebuilt each round: the wake pipe, the listener, then two entries per pair, so the third
        // pair has entries 6 and 7.
        fds.assign({{m_wake[0], POLLIN, 0}, {m_listener, POLLIN, 0}});
        for (const auto &p : pairs) {
            // A side is read while the other side's queue has room, which slows a fast sender to
            // the receiver's pace. POLLOUT is asked for when bytes wait, since an idle writable
            // socket would make poll return at once.
            const short down = short((!p->downEnded && p->toUp.size() < MaxBuffered ? POLLIN : 0)
                                     | (p->toDown.isEmpty() ? 0 : POLLOUT));
            const short up = short((!p->upEnded && p->toDown.size() < MaxBuffered ? POLLIN : 0)
                                   | (p->toUp.isEmpty() ? 0 : POLLOUT));
            fds.push_back({p->down, down, 0});
            fds.push_back({p->up, up, 0});
        }
        if (::poll(fds.data(), nfds_t(fds.size()), -1) < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        if (fds[0].revents)
            return;
        size_t i = 2;
        // The index moves on by two even when a pair is erased, because fds still lists the pairs
        // as they were when poll began.
        for (auto it = pairs.begin(); it != pairs.end(); i += 2) {
            Pair &p = **it;
            const short downEvents = fds[i].revents, upEvents = fds[i + 1].revents;
            bool drop = false;
            if ((downEvents & (POLLIN | POLLHUP | POLLERR)) && !p.downEnded && !take(p.down, p.toUp))
                p.downEnded = true;
            // Until authentication is done the bytes go to unchecked, so they reach the client
            // through screen() alone.
            if ((upEvents & (POLLIN | POLLHUP | POLLERR)) && !p.upEnded
                && !take(p.up, p.authenticated ? p.toDown : p.unchecked))
                p.upEnded = true;
            quint32 code = 0;
            if (!screen(p, &code)) {
                setRefusal(refusalText(code));
                drop = true;   // nothing more reaches the client: it never answers the request
            } else if (!flush(p.up, p.toUp) || !flush(p.down, p.toDown)) {
                drop = true;
            }
            // A side that ended closes the pair once what it sent has been passed on.
            if ((p.upEnded && p.toDown.isEmpty()) || (p.downEnded && p.toUp.isEmpty()))
                drop = true;
            it = drop ? pairs.erase(it) : std::next(it);
        }
        // Taken after the loop over the pairs, as a new pair has no entries in fds until the next
        // round.
        if (fds[1].revents & POLLIN) {
            const int down = ::accept4(m_listener, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
            if (down >= 0) {
                auto p = std::make_unique<Pair>();
                // Set before connecting, so that a failure closes the client's socket with the
                // pair.
                p->down = down;
                QString why;
                p->up = connectUpstream(&why);
                if (p->up >= 0)
                    pairs.push_back(std::move(p));
                else
                    setRefusal(why);
            }
        }
    }
}

} // namespace db
