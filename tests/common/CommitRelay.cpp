/*
 * Listens on a free loopback port and carries each accepted session to the server and back in a
 * thread of its own. The test's thread and the pumps share two atomics: m_stop ends the threads,
 * and m_cut holds the cut asked for. The pump that meets the COMMIT puts m_cut back to None, which
 * is what cut() reports.
 */
#include "tests/common/CommitRelay.h"

#include <QByteArray>

#include <arpa/inet.h>
#include <chrono>
#include <cstring>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {
// The simple-query message that ends a transaction as the connection sends it.
const QByteArray CommitMessage("Q\0\0\0\x0b" "COMMIT\0", 12);

// Loops because send may take only part of the bytes. MSG_NOSIGNAL makes a closed peer an error
// here instead of a SIGPIPE that would end the test program.
bool sendAll(int fd, const char *data, qsizetype size)
{
    while (size > 0) {
        const ssize_t n = ::send(fd, data, size_t(size), MSG_NOSIGNAL);
        if (n <= 0)
            return false;
        data += n;
        size -= n;
    }
    return true;
}
} // namespace

CommitRelay::CommitRelay(const QString &serverHost, int serverPort) : m_host(serverHost), m_serverPort(serverPort)
{
    m_listen = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(m_listen, reinterpret_cast<sockaddr *>(&a), sizeof a);
    ::listen(m_listen, 16);
    // The port was left 0, so the system chose one; it is read back before the acceptor starts,
    // and port() is valid once the constructor returns.
    socklen_t len = sizeof a;
    ::getsockname(m_listen, reinterpret_cast<sockaddr *>(&a), &len);
    m_port = ntohs(a.sin_port);
    m_acceptor = std::thread([this] { serve(); });
}

CommitRelay::~CommitRelay()
{
    m_stop = true;
    // The acceptor goes first: it alone adds to m_pumps, so the vector no longer changes while its
    // threads are joined.
    m_acceptor.join();
    for (std::thread &t : m_pumps)
        t.join();
    ::close(m_listen);
}

void CommitRelay::serve()
{
    while (!m_stop) {
        pollfd p{m_listen, POLLIN, 0};
        if (::poll(&p, 1, 50) <= 0)
            continue;
        const int client = ::accept(m_listen, nullptr, nullptr);
        if (client >= 0)
            m_pumps.emplace_back([this, client] { pump(client); });
    }
}

void CommitRelay::pump(int client)
{
    const int server = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(quint16(m_serverPort));
    ::inet_pton(AF_INET, m_host.isEmpty() ? "127.0.0.1" : m_host.toLatin1().constData(), &a.sin_addr);
    if (::connect(server, reinterpret_cast<sockaddr *>(&a), sizeof a) != 0) {
        ::close(server);
        ::close(client);
        return;
    }
    char buf[65536];
    bool open = true;
    while (open && !m_stop) {
        pollfd p[2] = {{client, POLLIN, 0}, {server, POLLIN, 0}};
        if (::poll(p, 2, 50) <= 0)
            continue;
        for (int side = 0; side < 2 && open; ++side) {
            // A hang-up or error also goes to recv, whose result of 0 or less ends the session.
            if (!(p[side].revents & (POLLIN | POLLHUP | POLLERR)))
                continue;
            const ssize_t n = ::recv(p[side].fd, buf, sizeof buf, 0);
            if (n <= 0) {
                open = false;
                break;
            }
            const int to = side == 0 ? server : client;
            const Cut how = m_cut;
            if (side == 0 && how != Cut::None && QByteArray::fromRawData(buf, int(n)).contains(CommitMessage)) {
                if (how == Cut::AnswerLost) {
                    sendAll(to, buf, n);
                    // The server commits and answers; the answer goes nowhere.
                    std::this_thread::sleep_for(std::chrono::milliseconds(300));
                }
                // Reset before the sockets close, so a program that sees its session lost already
                // finds cut() true.
                m_cut = Cut::None;
                open = false;
                break;
            }
            if (!sendAll(to, buf, n))
                open = false;
        }
    }
    ::close(server);
    ::close(client);
}
