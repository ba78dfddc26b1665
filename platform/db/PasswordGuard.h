#pragma once
#include <QString>
#include <mutex>
#include <thread>

namespace db {

// A relay for a server reached without TLS, so that the password never crosses the network
// in a form others could read or replay. libpq (and the PostgreSQL tools) connect to it
// through a Unix socket in a folder only this user may enter; it forwards each connection to
// the server and cuts it before the client answers when the server asks for the password in
// clear text or as MD5. SCRAM, which never sends the password, and no password at all pass;
// after the server's "authentication OK" the bytes are only relayed.
class PasswordGuard {
public:
    // Listens at once; throws DbError when it cannot.
    PasswordGuard(const QString &host, const QString &hostAddress, int port, int connectTimeoutSec);
    ~PasswordGuard();
    PasswordGuard(const PasswordGuard &) = delete;
    PasswordGuard &operator=(const PasswordGuard &) = delete;

    // The client's host and port: the socket's folder and the number in its name.
    const QString &socketDir() const { return m_dir; }
    int port() const { return m_port; }
    // Why the last connection was cut (the server wanted the password readable, or could not
    // be reached), in the user's words; empty when none was.
    QString refusal() const;

private:
    void run();
    int connectUpstream(QString *why) const;
    void setRefusal(const QString &why);

    QString m_host, m_hostAddress;
    int m_port = 0;
    int m_connectTimeoutSec = 0;
    QString m_dir;
    int m_listener = -1;
    int m_wake[2] = {-1, -1};
    mutable std::mutex m_mutex;
    QString m_refusal;
    std::thread m_thread;
};

} // namespace db
