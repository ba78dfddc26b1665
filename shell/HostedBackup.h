#pragma once
#include "shell/Backup.h"

#include <QString>
#include <functional>

// The hosted server's backup download: a line protocol over TCP with a zlib payload (four
// bytes of the inflated length, little-endian, then the zlib stream), served in blocks of at
// most 32768 bytes at the offset the client names.
namespace HostedBackup {

inline constexpr quint16 Port = 9925;
inline constexpr int BlockSize = 32768;
// The connect is bounded as the system bounds it; the server may take long to make the dump
// before it answers, so reads have no bound unless a caller asks for one.
inline constexpr int ConnectTimeoutMs = 30000;
// Clients the service answers at once.
inline constexpr int MaxClients = 8;

// Client: asks for `fileName`, writes the inflated file as `localFile` (replacing it) only
// when the announced length was met, the stream ended cleanly and pg_restore reads it.
// "END" is sent in every case once connected. `progress` sees (received, size) after each
// block; `timeoutMs` bounds each read (-1: none, while the server stays connected). On the GUI
// thread the windows keep painting while it waits.
using Progress = std::function<void(qint64 received, qint64 size)>;
Backup::Result download(const QString &host, quint16 port, const QString &fileName, const QString &localFile,
                        const Progress &progress = {}, int timeoutMs = -1);

// The name of a hosted exit backup: "DBK_" + set + "_Dbak" + 14 digits + ".Bak".
QString fileName(const QString &accountSet, const QString &stamp);
// The account set a requested name asks for; empty for any other form of name.
QString accountSetOf(const QString &requested);

// The service: answers each connection in a thread of its own (at most MaxClients at once)
// until `stop` returns true (checked every half second; the clients being served are finished). A requested name of the hosted form whose file is missing from
// `folder` is first dumped from the server database of its set. Returns when the port
// cannot be bound (false, with the reason on stderr).
bool serve(const QString &folder, quint16 port, const db::ConnectParams &server,
           const std::function<bool()> &stop = {});
// Runs in the service before each requested file is looked for or dumped (tests slow it down).
using DumpHook = std::function<void(const QString &requested)>;
void setDumpHook(DumpHook hook);

} // namespace HostedBackup
