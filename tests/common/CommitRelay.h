#pragma once
#include <QString>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

// A relay between the program and a PostgreSQL server on this machine, which can cut the
// session at the commit: the program connects to port() and every byte goes through, until
// told to lose the next COMMIT. Then the COMMIT either reaches the server and its answer never
// comes back, or is never sent; in both cases the session is cut there. Sessions made after
// that go through again.
class CommitRelay {
public:
    CommitRelay(const QString &serverHost, int serverPort);
    ~CommitRelay();
    CommitRelay(const CommitRelay &) = delete;
    CommitRelay &operator=(const CommitRelay &) = delete;

    int port() const { return m_port; }
    enum class Cut { None, AnswerLost, NeverSent };
    void cutNextCommit(Cut how) { m_cut = how; }
    // Whether the cut has happened since it was asked for.
    bool cut() const { return m_cut == Cut::None; }

private:
    void serve();
    void pump(int client);

    QString m_host;
    int m_serverPort = 0;
    int m_listen = -1;
    int m_port = 0;
    std::atomic<bool> m_stop{false};
    std::atomic<Cut> m_cut{Cut::None};
    std::thread m_acceptor;
    std::vector<std::thread> m_pumps;
};
