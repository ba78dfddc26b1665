#pragma once
#include "shell/Backup.h"

#include <QHostAddress>
#include <QString>
#include <functional>

// The hosted server's backup download: a line protocol over TCP with a zlib payload, served in
// blocks of at most 32768 bytes at the offset the client names.
//
//   server: "CHALLENGE " + 32 hex digits, new for each connection (or "-1 BUSY")
//   client: the file name (UTF-8), then "KEY " + the proof (hex HMAC-SHA256, under the
//           service's key, of the challenge and the name), each ended by CR LF
//   server: the payload's size in bytes (decimal, 64 bits), or "-1 " + a word: DENIED (bad
//           name, wrong proof, a set the server does not list), BUSY (every slot taken, or
//           this address's share), FAILED
//   client: the bytes received so far; server: the next block; ... ; client: "END"
//
// The key never goes on the wire, and a proof holds for its connection's challenge only: a
// request recorded and sent again is refused.
//
// Payload: the inflated length as four bytes little-endian (0xFFFFFFFF: eight bytes follow
// holding it, for files of 4 GiB and more), then the file as a zlib stream.
namespace HostedBackup {

inline constexpr quint16 Port = 9925;
inline constexpr int BlockSize = 32768;
inline constexpr int ConnectTimeoutMs = 30000;
// The client waits this long for the answer (the server may make a dump first) and for
// each block; then it gives up and says so.
inline constexpr int AnswerTimeoutMs = 10 * 60 * 1000;
inline constexpr int BlockTimeoutMs = 60 * 1000;
// Clients the service answers at once; one more is told "busy". One peer address has at
// most MaxPerAddress of them, so a single client cannot keep the others out.
inline constexpr int MaxClients = 8;
inline constexpr int MaxPerAddress = 2;
// The request and its proof must arrive whole this long after the connection.
inline constexpr int RequestTimeoutMs = 10000;
// Once connected, each of the client's lines must come within this time.
inline constexpr int IdleTimeoutMs = 60000;

// The proof a client sends for a requested name on the connection the challenge came with.
QByteArray proofOf(const QString &key, const QByteArray &challenge, const QString &fileName);

struct Client {
    QString host;
    quint16 port = Port;
    QString key;             // the service's key (the server settings hold it sealed)
    int timeoutMs = -1;      // bounds every wait instead of the times above (tests)
    bool checkDump = true;   // the file must be a dump pg_restore reads
};

// Asks for `fileName` and writes the inflated file as `localFile` (replacing it) only when
// the announced length was met and the stream ended cleanly (and, by default, pg_restore reads
// it whole, with nothing after the dump). Written as it arrives, long runs of zero bytes as
// holes; a full disk is named in the reason. "END" is sent in every case once connected.
// `progress` sees (received, size) after each block. On the GUI thread the windows keep
// painting while it waits.
using Progress = std::function<void(qint64 received, qint64 size)>;
Backup::Result download(const Client &client, const QString &fileName, const QString &localFile,
                        const Progress &progress = {});

// The name of a hosted exit backup: "DBK_" + set + "_Dbak" + 14 digits + ".Bak".
QString fileName(const QString &accountSet, const QString &stamp);
// The account set a requested name asks for; empty for any other form of name.
QString accountSetOf(const QString &requested);

struct Service {
    QString folder;                           // where the dumps are kept
    QHostAddress address = QHostAddress::LocalHost;
    quint16 port = Port;
    db::ConnectParams server;                 // the maintenance database's login
    QString key;                              // refused to start without one
    int keepPerSet = 3;                       // dumps kept of each set; older ones are removed
    int reuseSeconds = 120;                   // a set is dumped at most once in this time
    std::function<bool()> stop;               // checked every half second
};

// Answers each connection in a thread of its own (at most MaxClients at once, MaxPerAddress
// of one peer address) until `stop` returns true (the clients being served are finished).
// Only sets listed in the account-set list database are served, to clients proving they hold
// the key: a file of the requested name in the folder, else the set's dump of the last
// `reuseSeconds`, else a new dump. Every refusal is answered and logged on stderr. Returns
// false when it cannot start (the reason on stderr).
bool serve(const Service &service);

// Runs in the service before each dump it makes (tests slow it down or count).
using DumpHook = std::function<void(const QString &requested)>;
void setDumpHook(DumpHook hook);
// Runs in the service each time it gives a peer address a slot, with the slots that address
// now holds (tests see what the service holds, which a client cannot time).
using SlotHook = std::function<void(const QString &peer, int held)>;
void setSlotHook(SlotHook hook);
// Tests: the local disk takes this many bytes of a download, then is full; negative: no
// such limit.
void setDiskRoom(qint64 bytes);

} // namespace HostedBackup
