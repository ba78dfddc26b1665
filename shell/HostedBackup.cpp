/*
 * Moves account-set dumps from a server to a client over a small line-based TCP protocol, and
 * holds both ends of it. The service greets with a random challenge; the client answers with a
 * file name and a keyed proof, gets the payload's size, then asks for blocks by offset until it
 * sends END. The payload is a length header followed by a zlib stream, written by makePayload and
 * read back by Inflater, so the two must change together. On the server an accepting loop gives
 * connections to threads, which share the dumps and the client slots under locks. The client gives
 * the file its final name after the whole transfer has passed its checks.
 */
#include "shell/HostedBackup.h"
#include "core/data/AccountSetName.h"
#include "core/data/ServerConnection.h"
#include "shell/AccountSetFactory.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryFile>
#include <QThread>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <limits>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <sodium.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <utility>
#include <vector>
#include <zlib.h>

namespace HostedBackup {

namespace {

// Longest protocol line accepted; it bounds what a peer can make the reader buffer while no line
// end arrives.
constexpr int MaxLine = 1024;
// Marker in the 4-byte length field: the real length follows in 8 more bytes.
constexpr quint32 LongLength = 0xFFFFFFFFu;

bool writeLine(QTcpSocket &s, const QByteArray &line, int timeoutMs)
{
    // waitForBytesWritten also returns false when nothing is left to write, so an empty buffer
    // counts as success.
    s.write(line + "\r\n");
    return s.waitForBytesWritten(timeoutMs) || s.bytesToWrite() == 0;
}

// Waits for more bytes until the deadline. On the GUI thread the windows keep painting
// meanwhile (the please-wait text, the progress bar).
bool waitForBytes(QTcpSocket &s, const QDeadlineTimer &deadline)
{
    // Events are processed on the GUI thread alone; the service's worker threads just wait.
    const bool gui = QCoreApplication::instance() && QThread::currentThread() == QCoreApplication::instance()->thread();
    constexpr qint64 Slice = 100;
    for (;;) {
        // A deadline without end reports -1 as its remaining time, which would look expired here,
        // so it is told apart first.
        const qint64 left = deadline.isForever() ? Slice : std::min(Slice, deadline.remainingTime());
        if (left <= 0)
            return false;
        if (s.waitForReadyRead(int(left)))
            return true;
        // A false result means either that the slice ran out or that the peer has gone; the state
        // decides between waiting on and giving up.
        if (s.state() != QAbstractSocket::ConnectedState)
            return false;
        // User input stays queued, so no click can start another action in the middle of this
        // wait.
        if (gui)
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
}

// A line ended by LF, the CR before it dropped; nothing after the deadline, a closed peer or
// more than MaxLine bytes without an end (then *tooLong is set).
std::optional<QByteArray> readLine(QTcpSocket &s, const QDeadlineTimer &deadline, bool *tooLong = nullptr)
{
    while (!s.canReadLine()) {
        if (s.bytesAvailable() > MaxLine) {
            if (tooLong)
                *tooLong = true;
            return std::nullopt;
        }
        if (!waitForBytes(s, deadline))
            return std::nullopt;
    }
    // The two extra bytes leave room for CR and LF. If the piece read still has no LF at its end,
    // the line was longer than allowed.
    QByteArray line = s.readLine(MaxLine + 2);
    if (!line.endsWith('\n')) {
        if (tooLong)
            *tooLong = true;
        return std::nullopt;
    }
    line.chop(1);
    if (line.endsWith('\r'))
        line.chop(1);
    return line;
}

// A negative timeout means no limit.
QDeadlineTimer within(int timeoutMs) { return timeoutMs < 0 ? QDeadlineTimer(QDeadlineTimer::Forever) : QDeadlineTimer(timeoutMs); }

// Bytes the local disk has room for in a download (tests); negative: as the disk says.
qint64 g_diskRoom = -1;

// Comparing the block with itself shifted by one byte proves that all bytes equal the first, which
// is zero. It needs no zero buffer of matching size.
bool allZero(const char *p, qint64 n) { return n == 0 || (p[0] == 0 && std::memcmp(p, p + 1, size_t(n - 1)) == 0); }

// Inflates the payload as it arrives into a temporary file beside the target; runs of zero
// bytes become holes, so a mostly empty file takes little disk.
class Inflater {
public:
    Inflater() { m_ok = inflateInit(&m_z) == Z_OK; }
    ~Inflater() { inflateEnd(&m_z); }

    // The temporary file lies in the target's own folder, so the later rename stays on one file
    // system and copies nothing.
    bool open(const QString &near)
    {
        m_file.setFileTemplate(near + QStringLiteral(".part.XXXXXX"));
        return m_ok && m_file.open();
    }

    // Takes the payload in pieces of any size: header bytes are collected first, possibly over
    // several calls, and the rest goes through zlib to put(). After false the object is not to be
    // fed again; `why` holds the text for the user.
    bool feed(const QByteArray &bytes, QString *why)
    {
        int from = 0;
        while (m_length < 0 && from < bytes.size()) {
            m_header.append(bytes[from++]);
            // The pointer is taken anew for each byte, since append may move the buffer.
            const auto *h = reinterpret_cast<const unsigned char *>(m_header.constData());
            // Little-endian, highest byte first into v: the bytes 10 27 00 00 (hex) give 0, 0,
            // 0x27, then 0x2710, which is 10000.
            auto le = [h](int at, int n) {
                quint64 v = 0;
                for (int i = n - 1; i >= 0; --i)
                    v = v << 8 | h[at + i];
                return v;
            };
            // Four bytes are the whole header unless they hold the marker; then collecting goes on
            // to twelve, and bytes 4 to 11 are the length.
            if (m_header.size() == 4 && le(0, 4) != LongLength)
                m_length = qint64(le(0, 4));
            else if (m_header.size() == 12) {
                const quint64 v = le(4, 8);
                // m_length is signed and a negative value means "header not complete", so a larger
                // number must not be converted.
                if (v > quint64(std::numeric_limits<qint64>::max())) {
                    *why = QStringLiteral("声明的文件长度无效。");
                    return false;
                }
                m_length = qint64(v);
            }
        }
        if (from >= bytes.size())
            return true;
        // The stream ended in an earlier call, so these bytes belong to nothing.
        if (m_ended) {
            *why = QStringLiteral("压缩数据之后还有多余的数据。");
            return false;
        }
        m_z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(bytes.constData() + from));
        m_z.avail_in = uInt(bytes.size() - from);
        while (m_z.avail_in > 0 && !m_ended) {
            m_z.next_out = reinterpret_cast<Bytef *>(m_out);
            m_z.avail_out = sizeof m_out;
            const int rc = inflate(&m_z, Z_NO_FLUSH);
            if (rc != Z_OK && rc != Z_STREAM_END) {
                *why = QStringLiteral("压缩数据已损坏。");
                return false;
            }
            const qint64 n = qint64(sizeof m_out) - m_z.avail_out;
            m_total += n;
            // Checked before put(), so output that would exceed the declared length is not
            // written, however far a small payload would expand.
            if (m_total > m_length) {
                *why = QStringLiteral("解压后的数据比声明的长度更长。");
                return false;
            }
            if (!put(m_out, n, why))
                return false;
            m_ended = rc == Z_STREAM_END;
            // No output and input left over means no progress; without this the loop could spin on
            // the same bytes.
            if (rc == Z_OK && n == 0 && m_z.avail_in > 0) {
                *why = QStringLiteral("压缩数据已损坏。");
                return false;
            }
        }
        if (m_ended && m_z.avail_in > 0) {
            *why = QStringLiteral("压缩数据之后还有多余的数据。");
            return false;
        }
        return true;
    }

    bool finish(QString *why)
    {
        // Catches a payload that stopped inside its header or before zlib saw the end of the
        // stream with its checksum.
        if (m_length < 0 || !m_ended) {
            *why = QStringLiteral("压缩数据不完整。");
            return false;
        }
        if (m_total != m_length) {
            *why = QStringLiteral("解压后的长度与声明的长度不符。");
            return false;
        }
        // The file's length covers a hole at its end; what the disk could not take shows at
        // the latest when the data is forced out.
        const int fd = m_file.handle();
        // Seeking past the end does not lengthen a file. With 1 MiB of data and then 3 MiB of
        // zeros the file would stay at 1 MiB, so ftruncate sets the full 4 MiB.
        if ((m_hole > 0 && ::ftruncate(fd, off_t(m_total)) != 0) || ::fdatasync(fd) != 0) {
            *why = writeFailure(errno);
            return false;
        }
        // Closing keeps the file on disk under its temporary name; it is removed with the object
        // unless download() switches that off.
        m_file.close();
        return true;
    }

    QTemporaryFile m_file;

private:
    // Writes one inflated piece, or just counts it when it is all zeros. Three pieces of 64 KiB
    // data, 128 KiB zeros and 64 KiB data give a write, m_hole = 131072, then a seek from 65536 to
    // 196608 and the second write. One non-zero byte is enough for a piece to be written in full.
    bool put(const char *p, qint64 n, QString *why)
    {
        if (allZero(p, n)) {
            m_hole += n;
            return true;
        }
        // The descriptor is used directly, past QFile's buffer, so the seek and the writes share
        // one file position.
        const int fd = m_file.handle();
        if (m_hole > 0) {
            if (::lseek(fd, off_t(m_hole), SEEK_CUR) < 0) {
                *why = writeFailure(errno);
                return false;
            }
            m_hole = 0;
        }
        while (n > 0) {
            if (g_diskRoom >= 0 && m_written >= g_diskRoom) {
                *why = writeFailure(ENOSPC);
                return false;
            }
            // With a test limit set, the write is cut at the limit, so the next round fails just
            // as a disk filling up midway would.
            const qint64 chunk = g_diskRoom < 0 ? n : std::min<qint64>(n, g_diskRoom - m_written);
            const ssize_t done = ::write(fd, p, size_t(chunk));
            // A signal interrupted the call before anything was written; the same bytes are tried
            // again.
            if (done < 0 && errno == EINTR)
                continue;
            // A write that takes nothing without an error is reported as a full disk, as repeating
            // it might go on for ever.
            if (done <= 0) {
                *why = writeFailure(done < 0 ? errno : ENOSPC);
                return false;
            }
            p += done;
            n -= done;
            m_written += done;
        }
        return true;
    }

    // What the local disk said, in the user's words: a full disk is named as such.
    QString writeFailure(int err) const
    {
        const QString folder = QDir::toNativeSeparators(QFileInfo(m_file.fileName()).absolutePath());
        // An exhausted quota stops the user in the same way as a full disk, so both get the same
        // advice.
        if (err == ENOSPC || err == EDQUOT)
            return QStringLiteral("磁盘空间不足：备份目录 %1 所在的磁盘已满，备份没有保存。请腾出空间后再备份。").arg(folder);
        if (err == EFBIG)
            return QStringLiteral("备份文件超过了系统允许的文件大小，备份没有保存（%1）。").arg(folder);
        return QStringLiteral("无法写入备份目录 %1：%2").arg(folder, QString::fromLocal8Bit(std::strerror(err)));
    }

    // Zeroed before the constructor body runs: inflateInit reads the allocator and input fields,
    // and null allocators select zlib's own.
    z_stream m_z{};
    bool m_ok = false;
    bool m_ended = false;
    QByteArray m_header;
    // Declared length of the inflated file; -1 until the header is complete.
    qint64 m_length = -1;
    qint64 m_total = 0;
    // Zero bytes counted but not yet skipped in the file; the next write or finish() settles them.
    qint64 m_hole = 0;
    qint64 m_written = 0;   // bytes that took room on the disk
    char m_out[65536];
};

// The client's words for the service's refusals.
QString refusalText(const QByteArray &answer)
{
    if (answer == "-1 BUSY")
        return QStringLiteral("备份服务器正忙，请稍后再试。");
    // The service sends this one word for a bad name, a wrong key and an unlisted set alike; its
    // own log tells which.
    if (answer == "-1 DENIED")
        return QStringLiteral("备份服务器拒绝了本次备份：请检查服务器设置中的备份密钥，并确认该账套在服务器的账套列表中。");
    if (answer == "-1 FAILED")
        return QStringLiteral("服务器备份账套失败，请与服务器管理员联系。");
    // Reached by whatever is neither a size nor a known refusal; 40 bytes at most are shown.
    return QStringLiteral("服务器返回了无效的文件大小：") + QString::fromLatin1(answer.left(40));
}

QString gaveUp(int timeoutMs)
{
    // Whole seconds, at least one: 2500 ms reads as 2, and 300 ms as 1 instead of 0.
    return QStringLiteral("备份服务器在 %1 秒内没有回应，已放弃本次备份。").arg(std::max(1, timeoutMs / 1000));
}

} // namespace

// HMAC-SHA256 over a fixed prefix, the challenge and the file name, as 64 hex digits. Both ends
// call it, so the message layout must stay the same on both. The key itself does not travel, and a
// proof fits one challenge and one name. Empty if the library cannot start.
QByteArray proofOf(const QString &key, const QByteArray &challenge, const QString &fileName)
{
    static const bool ready = sodium_init() >= 0;
    if (!ready)
        return {};
    const QByteArray k = key.toUtf8();
    const QByteArray msg = "varnel-backup\n" + challenge + '\n' + fileName.toUtf8();
    unsigned char mac[crypto_auth_hmacsha256_BYTES];
    crypto_auth_hmacsha256_state st;
    crypto_auth_hmacsha256_init(&st, reinterpret_cast<const unsigned char *>(k.constData()), size_t(k.size()));
    crypto_auth_hmacsha256_update(&st, reinterpret_cast<const unsigned char *>(msg.constData()), size_t(msg.size()));
    crypto_auth_hmacsha256_final(&st, mac);
    return QByteArray(reinterpret_cast<const char *>(mac), sizeof mac).toHex();
}

QString fileName(const QString &accountSet, const QString &stamp)
{
    return QStringLiteral("DBK_") + accountSet + QStringLiteral("_Dbak") + stamp + QStringLiteral(".Bak");
}

// Reverse of fileName(): "DBK_demo_Dbak", fourteen digits and ".Bak" give "demo". Empty means
// refused. Separators and ".." are barred because the service joins the name to its folder to form
// a path.
QString accountSetOf(const QString &requested)
{
    static const QRegularExpression form(QStringLiteral("^DBK_(.+)_Dbak[0-9]{14}\\.Bak$"));
    const auto m = form.match(requested);
    if (!m.hasMatch() || requested.contains(QLatin1Char('/')) || requested.contains(QLatin1Char('\\'))
        || requested.contains(QStringLiteral("..")) || requested.contains(QChar(0)))
        return {};
    const QString set = m.captured(1);
    return isValidAccountSetName(set, nullptr) ? set : QString();
}

// Runs the client's side from start to end and blocks until it is done. `localFile` is left
// untouched unless the transfer, and the dump check when asked for, succeeded; a failed attempt
// leaves no partial file, as the temporary one goes with the inflater.
Backup::Result download(const Client &client, const QString &fileName, const QString &localFile, const Progress &progress)
{
    // A client timeout of zero or more replaces the separate defaults for the answer and for a
    // block; the answer may include the time of a whole dump.
    const int answerMs = client.timeoutMs >= 0 ? client.timeoutMs : AnswerTimeoutMs;
    const int blockMs = client.timeoutMs >= 0 ? client.timeoutMs : BlockTimeoutMs;
    QTcpSocket s;
    s.connectToHost(client.host, client.port, QIODevice::ReadWrite, QAbstractSocket::IPv4Protocol);
    if (!s.waitForConnected(ConnectTimeoutMs))
        return Backup::Result::fail(QStringLiteral("无法连接到服务器：") + s.errorString());
    Backup::Result r;
    Inflater inflater;
    auto fail = [&](const QString &why) { r = Backup::Result::fail(why); };
    // A lambda called on the spot: its returns leave the transfer but still reach the closing END
    // below.
    [&] {
        // Opened before the name is sent, so an unwritable folder is noticed before the server
        // makes a dump.
        if (!inflater.open(localFile)) {
            fail(QStringLiteral("无法写入备份目录：") + QFileInfo(localFile).absolutePath());
            return;
        }
        const auto greeting = readLine(s, within(client.timeoutMs >= 0 ? client.timeoutMs : ConnectTimeoutMs));
        if (!greeting || !greeting->startsWith("CHALLENGE ")) {
            // A service without a free slot sends "-1 BUSY" in place of the challenge, so a
            // refusal can come this early.
            fail(!greeting ? QStringLiteral("服务器没有回应。") : greeting->startsWith("-1") ? refusalText(greeting->trimmed())
                                                                                         : QStringLiteral("备份服务器的回应无效。"));
            return;
        }
        // Ten is the length of "CHALLENGE " with its space.
        const QByteArray challenge = greeting->mid(10).trimmed();
        // Set names may be Chinese: sent as UTF-8 (ASCII names are unchanged).
        writeLine(s, fileName.toUtf8(), ConnectTimeoutMs);
        writeLine(s, "KEY " + proofOf(client.key, challenge, fileName), ConnectTimeoutMs);
        const auto sizeLine = readLine(s, within(answerMs));
        if (!sizeLine) {
            fail(s.state() == QAbstractSocket::ConnectedState ? gaveUp(answerMs) : QStringLiteral("服务器没有回应。"));
            return;
        }
        const QByteArray text = sizeLine->trimmed();
        bool isNumber = false;
        const qint64 size = text.toLongLong(&isNumber);
        static const QRegularExpression digits(QStringLiteral("^[0-9]{1,19}$"));
        // toLongLong alone would also take a sign, as in "+5"; the pattern admits plain digits. A
        // refusal such as "-1 BUSY" fails here and is put into words.
        if (!isNumber || !digits.match(QString::fromLatin1(text)).hasMatch() || size < 0) {
            fail(refusalText(text));
            return;
        }
        qint64 received = 0;
        if (progress)
            progress(0, size);
        QByteArray block;
        // The offset asked for is the number of bytes already taken in, so blocks arrive in order
        // without gaps. The block length is not sent: both ends compute the smaller of BlockSize
        // and what remains.
        while (received < size) {
            writeLine(s, QByteArray::number(received), ConnectTimeoutMs);
            const qint64 want = std::min<qint64>(size - received, BlockSize);
            block.clear();
            // The time limit starts afresh with each block, so a large backup may take long as
            // long as blocks keep coming.
            const QDeadlineTimer deadline = within(blockMs);
            while (block.size() < want) {
                // Bytes already buffered are used first, since the wait reports new arrivals only.
                if (s.bytesAvailable() == 0 && !waitForBytes(s, deadline)) {
                    fail(s.state() == QAbstractSocket::ConnectedState ? gaveUp(blockMs)
                                                                      : QStringLiteral("接收备份数据时连接已断开。"));
                    return;
                }
                block += s.read(want - block.size());
            }
            QString why;
            if (!inflater.feed(block, &why)) {
                fail(why);
                return;
            }
            received += block.size();
            if (progress)
                progress(received, size);
        }
        QString why;
        if (!inflater.finish(&why))
            fail(why);
    }();
    // The server waits for it after a failure as well.
    if (s.state() == QAbstractSocket::ConnectedState) {
        writeLine(s, "END", ConnectTimeoutMs);
        s.disconnectFromHost();
        if (s.state() != QAbstractSocket::UnconnectedState)
            s.waitForDisconnected(1000);
    }
    const QString tmp = inflater.m_file.fileName();
    // The check runs on the temporary file, before an existing backup of that name is touched.
    if (r.ok && client.checkDump)
        r = Backup::checkDump(tmp);
    if (r.ok) {
        Backup::ownerOnly(tmp);
        QFile::remove(localFile);
        if (!QFile::rename(tmp, localFile))
            r = Backup::Result::fail(QStringLiteral("无法保存文件：") + localFile);
        else
            inflater.m_file.setAutoRemove(false);
    }
    return r;
}

// ---------------------------------------------------------------- the service

namespace {

DumpHook &dumpHook()
{
    static DumpHook hook;
    return hook;
}

SlotHook &slotHook()
{
    static SlotHook hook;
    return hook;
}

// The payload of a file, compressed as it is read into a temporary file: any size, in
// little memory.
bool makePayload(QFile &source, QTemporaryFile &out, QString *why)
{
    if (!out.open()) {
        *why = out.errorString();
        return false;
    }
    const qint64 n = source.size();
    QByteArray header;
    auto le = [&header](quint64 v, int bytes) {
        for (int i = 0; i < bytes; ++i)
            header.append(char((v >> (8 * i)) & 0xFF));
    };
    // A size equal to the marker needs the long form too: 4294967295 bytes in the short one would
    // be read as "8 more bytes follow".
    if (quint64(n) >= LongLength) {
        le(LongLength, 4);
        le(quint64(n), 8);
    } else {
        le(quint64(n), 4);
    }
    out.write(header);
    z_stream z{};
    if (deflateInit(&z, Z_BEST_SPEED) != Z_OK) {
        *why = QStringLiteral("compression failed");
        return false;
    }
    std::vector<char> in(1 << 20), buf(1 << 20);
    bool ok = true;
    // Passes on what zlib has put into the buffer; a short write clears `ok`, which ends the outer
    // loop.
    auto drain = [&](qint64 made) {
        if (out.write(buf.data(), made) == made)
            return true;
        *why = out.errorString();
        return ok = false;
    };
    // Runs of zeros (a sparse or freshly grown file) are coded as runs: the same stream,
    // made many times faster.
    bool runs = false;
    for (bool last = false; ok && !last;) {
        const qint64 got = source.read(in.data(), qint64(in.size()));
        if (got < 0) {
            *why = source.errorString();
            ok = false;
            break;
        }
        // An empty read is the end of the file; that last round has no input and makes deflate
        // finish the stream.
        last = got == 0;
        if (const bool zeros = got > 0 && allZero(in.data(), got); zeros != runs) {
            runs = zeros;
            int rc;
            // deflateParams may first have to flush data compressed under the old strategy.
            // Z_BUF_ERROR says the buffer was too small for it, so the buffer is emptied and the
            // call repeated.
            do {
                z.next_out = reinterpret_cast<Bytef *>(buf.data());
                z.avail_out = uInt(buf.size());
                rc = deflateParams(&z, Z_BEST_SPEED, runs ? Z_RLE : Z_DEFAULT_STRATEGY);
            } while (drain(qint64(buf.size()) - z.avail_out) && rc == Z_BUF_ERROR);
        }
        z.next_in = reinterpret_cast<Bytef *>(in.data());
        z.avail_in = uInt(got);
        // A buffer filled to the last byte may mean more output is waiting; the round is over once
        // deflate leaves some room.
        do {
            z.next_out = reinterpret_cast<Bytef *>(buf.data());
            z.avail_out = uInt(buf.size());
            deflate(&z, last ? Z_FINISH : Z_NO_FLUSH);
            if (!drain(qint64(buf.size()) - z.avail_out))
                break;
        } while (z.avail_out == 0);
    }
    deflateEnd(&z);
    return ok && out.flush();
}

// Printable for the log: no control bytes, not too long.
QByteArray shown(const QByteArray &name)
{
    // Control bytes become hex escapes, a line feed "\xa", so a name cannot break up the log.
    // Bytes above 0x7F pass through, which keeps UTF-8 names legible.
    QByteArray out;
    for (const char c : name.left(80))
        out += (uchar(c) < 0x20 || c == 0x7F) ? QByteArray("\\x") + QByteArray::number(uchar(c), 16) : QByteArray(1, c);
    if (name.size() > 80)
        out += "...(" + QByteArray::number(name.size()) + " bytes)";
    return out;
}

void logLine(const QString &peer, const QByteArray &name, const QString &what)
{
    // One call writes the whole line, so lines from different threads do not mix.
    std::fprintf(stderr, "serve-backups: %s: \"%s\": %s\n", peer.toUtf8().constData(), shown(name).constData(),
                 what.toUtf8().constData());
}

// After a refusal: the answer goes out, then what the client still sends is read away for
// a moment, so the answer is not lost to a reset.
void refuse(QTcpSocket &s, const QByteArray &word)
{
    writeLine(s, "-1 " + word, 2000);
    ::shutdown(int(s.socketDescriptor()), SHUT_WR);
    const QDeadlineTimer until(1000);
    qint64 drained = 0;
    // Ends at 1 MiB, after a second or when the peer closes, so a client that keeps sending cannot
    // hold the thread.
    while (drained < (1 << 20) && s.state() == QAbstractSocket::ConnectedState && !until.hasExpired()) {
        drained += s.readAll().size();
        if (!s.waitForReadyRead(int(std::max<qint64>(1, until.remainingTime()))))
            break;
    }
}

// Databases that are not account sets are refused even if the list should name them.
bool reserved(const QString &set)
{
    for (const QString &name : {QStringLiteral("postgres"), QStringLiteral("template0"), QStringLiteral("template1"),
                                AccountSetFactory::ListDatabase, ServerConnection::listDatabase()})
        if (set.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// False with `why` still empty means the set has no row; false with a text means the list could
// not be read. The connection is opened per call, so threads share none.
bool listed(const db::ConnectParams &server, const QString &set, QString *why)
{
    try {
        db::Connection list;
        list.open(AccountSetFactory::onDatabase(server, ServerConnection::listDatabase()));
        return list.scalar(QStringLiteral("SELECT COUNT(*) FROM MultiDBTable WHERE DBName = :n"),
                           {{QStringLiteral(":n"), set}}).toInt() > 0;
    } catch (const db::DbError &e) {
        *why = QStringLiteral("the list database cannot be read: ") + e.message();
        return false;
    }
}

// What the service knows of each set's dumps; one lock per set, so two requests for one set
// share one dump while other sets go on.
class Dumps {
public:
    explicit Dumps(const Service &service) : m_service(service) {}

    // Opens the file that answers `requested` of `set`, dumping it when needed.
    bool open(const QString &set, const QString &requested, QFile &file, QString *why)
    {
        State &st = stateOf(set);
        // Held through the dump as well: a second request for this set waits here, then finds the
        // first one's dump fresh and reuses it.
        std::lock_guard<std::mutex> lock(st.mutex);
        const QDir dir(m_service.folder);
        QString path = dir.filePath(requested);
        // A file with exactly the requested name is served as it is, whatever its age.
        if (!QFileInfo::exists(path)) {
            // With reuseSeconds at 60, a request 40 seconds after the last dump ended gets that
            // file, although its name carries another stamp; after 70 seconds a new dump is made.
            const bool fresh = !st.last.isEmpty() && QFileInfo::exists(st.last)
                               && st.made.isValid() && st.made.elapsed() < qint64(m_service.reuseSeconds) * 1000;
            if (fresh) {
                path = st.last;
            } else {
                if (dumpHook())
                    dumpHook()(requested);
                const Backup::Result r = Backup::dumpPostgres(m_service.server, set, path);
                if (!r.ok) {
                    *why = r.reason;
                    return false;
                }
                // Recorded after success only, so a failed dump is not offered to the next
                // request.
                st.last = path;
                st.made.start();
                prune(set, path);
            }
        }
        file.setFileName(path);
        // Opened while the set's lock is held, so pruning for another request cannot remove the
        // file between choosing and opening it.
        if (!file.open(QIODevice::ReadOnly)) {
            *why = file.errorString();
            return false;
        }
        return true;
    }

private:
    // What is known of one set; `last` and `made` are used under its mutex.
    struct State {
        std::mutex mutex;
        QString last;
        QElapsedTimer made;
    };
    State &stateOf(const QString &set)
    {
        // m_mutex covers the lookup alone and is free again before a set's own lock is taken, so a
        // long dump does not block other sets. Entries are not erased, which keeps the returned
        // reference valid.
        std::lock_guard<std::mutex> lock(m_mutex);
        auto &p = m_states[set];
        if (!p)
            p = std::make_unique<State>();
        return *p;
    }
    // Keeps the newest dumps of the set (by their stamps); a file being sent stays readable
    // to its reader when removed.
    void prune(const QString &set, const QString &keep)
    {
        const QDir dir(m_service.folder);
        QStringList mine;
        // The pattern matches the dumps of all sets; accountSetOf picks out this set's.
        for (const QString &e : dir.entryList({QStringLiteral("DBK_*_Dbak*.Bak")}, QDir::Files))
            if (accountSetOf(e) == set)
                mine << e;
        // The last 18 characters are the 14-digit stamp and ".Bak", so comparing them as text puts
        // the newest first.
        std::sort(mine.begin(), mine.end(), [](const QString &a, const QString &b) { return a.right(18) > b.right(18); });
        int kept = 0;
        for (const QString &e : mine) {
            const QString path = dir.filePath(e);
            // The file just made stays whatever its stamp and takes one place: with keepPerSet at
            // 3, it and the two newest others remain.
            if (path == keep || kept < m_service.keepPerSet - 1) {
                kept += path != keep;
                continue;
            }
            QFile::remove(path);
        }
    }

    const Service &m_service;
    std::mutex m_mutex;
    std::map<QString, std::unique_ptr<State>> m_states;
};

// The service's slots: MaxClients in all, MaxPerAddress of one peer address. A slot is held
// until the client's answer is decided or its transfer is over, not while the service reads
// away what a refused client still sends.
class Slots {
public:
    bool take(const QString &peer)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        const auto it = m_perAddress.find(peer);
        // Both limits are tested and both counts raised under one lock, so two connections cannot
        // take the same last slot.
        if (m_total >= MaxClients || (it != m_perAddress.end() && it->second >= MaxPerAddress))
            return false;
        ++m_total;
        const int held = ++m_perAddress[peer];
        if (slotHook())
            slotHook()(peer, held);
        return true;
    }
    void give(const QString &peer)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        --m_total;
        // An address without slots leaves the map, which therefore does not grow with the number
        // of past clients.
        if (--m_perAddress[peer] <= 0)
            m_perAddress.erase(peer);
    }

private:
    std::mutex m_mutex;
    int m_total = 0;
    std::map<QString, int> m_perAddress;
};

// One connection's slot, given back once.
class Slot {
public:
    // Takes over a slot already won through Slots::take; the constructor takes none itself.
    Slot(Slots &all, QString peer) : m_slots(all), m_peer(std::move(peer)) {}
    ~Slot() { release(); }
    Slot(const Slot &) = delete;
    Slot &operator=(const Slot &) = delete;
    void release()
    {
        // The flag is cleared with the first call, so an early release, the one after answer() and
        // the destructor return the slot once in all.
        if (std::exchange(m_held, false))
            m_slots.give(m_peer);
    }

private:
    Slots &m_slots;
    QString m_peer;
    bool m_held = true;
};

// Serves one connection on its own thread: challenge, request, checks, dump, then blocks. Refusals
// give the slot back before refuse(), so that the draining does not keep another client out.
void answer(QTcpSocket &s, const Service &service, Dumps &dumps, Slot &slot)
{
    const QString peer = s.peerAddress().toString();
    // One deadline spans both the name and the proof, so sending slowly does not extend it.
    const QDeadlineTimer requestDeadline(RequestTimeoutMs);
    unsigned char nonce[16];
    // Sixteen random bytes, 32 hex digits, new for each connection: a proof recorded from another
    // connection does not match.
    randombytes_buf(nonce, sizeof nonce);
    const QByteArray challenge = QByteArray(reinterpret_cast<const char *>(nonce), sizeof nonce).toHex();
    writeLine(s, "CHALLENGE " + challenge, RequestTimeoutMs);
    bool tooLong = false;
    const auto name = readLine(s, requestDeadline, &tooLong);
    if (!name) {
        logLine(peer, s.peek(80), tooLong ? QStringLiteral("refused: name too long") : QStringLiteral("refused: no request in time"));
        slot.release();
        refuse(s, "DENIED");
        return;
    }
    const auto proofLine = readLine(s, requestDeadline, &tooLong);
    const QString requested = QString::fromUtf8(*name);
    // fromUtf8 replaces malformed bytes; comparing the text converted back rejects such names,
    // since proof and path would rest on altered text.
    QString set = requested.toUtf8() == *name ? accountSetOf(requested) : QString();
    QString why;
    if (set.isEmpty())
        why = QStringLiteral("refused: not the name of a hosted backup");
    else if (!proofLine || !proofLine->startsWith("KEY "))
        why = QStringLiteral("refused: no key");
    else {
        const QByteArray expected = proofOf(service.key, challenge, requested);
        const QByteArray got = proofLine->mid(4).trimmed().toLower();
        // sodium_memcmp reads the same number of bytes from both sides, so the lengths must agree
        // first. Its time does not depend on where they differ.
        if (got.size() != expected.size()
            || sodium_memcmp(got.constData(), expected.constData(), size_t(expected.size())) != 0)
            why = QStringLiteral("refused: wrong key");
        else if (reserved(set))
            why = QStringLiteral("refused: not an account set");
        else if (!listed(service.server, set, &why))
            why = why.isEmpty() ? QStringLiteral("refused: not listed") : QStringLiteral("refused: ") + why;
    }
    if (!why.isEmpty()) {
        logLine(peer, *name, why);
        slot.release();
        refuse(s, "DENIED");
        return;
    }
    QFile source;
    QTemporaryFile payload;
    // The client learns just "FAILED"; the reason goes to the log.
    if (!dumps.open(set, requested, source, &why) || !makePayload(source, payload, &why)) {
        logLine(peer, *name, QStringLiteral("failed: ") + why);
        slot.release();
        refuse(s, "FAILED");
        return;
    }
    source.close();
    // Size of the compressed payload with its header, not of the dump; the client's offsets and
    // progress count in these bytes.
    const qint64 size = payload.size();
    logLine(peer, *name, QStringLiteral("serving %1 bytes").arg(size));
    writeLine(s, QByteArray::number(size), IdleTimeoutMs);
    QByteArray block;
    for (;;) {
        // The idle limit applies to each request anew. Silence, END or an offset outside the
        // payload ends the transfer.
        const auto line = readLine(s, QDeadlineTimer(IdleTimeoutMs));
        if (!line || *line == "END")
            return;
        bool ok = false;
        const qint64 offset = line->toLongLong(&ok);
        if (!ok || offset < 0 || offset >= size || !payload.seek(offset))
            return;
        // For a size of two blocks and 100 bytes, the offset of the third block yields 100, the
        // amount the client works out for itself.
        block = payload.read(std::min<qint64>(BlockSize, size - offset));
        s.write(block);
        // The block is sent off before the next request is read, so at most one block per client
        // waits in memory.
        while (s.bytesToWrite() > 0)
            if (!s.waitForBytesWritten(IdleTimeoutMs))
                return;
    }
}

// The address of an accepted connection's peer, as the log shows it.
QString peerOf(qintptr descriptor)
{
    sockaddr_storage a{};
    socklen_t n = sizeof a;
    // Peers whose address cannot be read share the name "?" and thus one address's share of slots.
    if (::getpeername(int(descriptor), reinterpret_cast<sockaddr *>(&a), &n) != 0)
        return QStringLiteral("?");
    QHostAddress address(reinterpret_cast<const sockaddr *>(&a));
    // An IPv4 client of a dual-stack listener counts as its IPv4 address.
    bool v4 = false;
    const quint32 ip4 = address.toIPv4Address(&v4);
    return v4 ? QHostAddress(ip4).toString() : address.toString();
}

// Hands each accepted connection's descriptor over to its own thread.
class Listener : public QTcpServer {
public:
    // Descriptors accepted during one wait, possibly several; serve() empties the list after each.
    std::vector<qintptr> accepted;

protected:
    // No socket is made here, since a QTcpSocket belongs to the thread that creates it and the
    // worker is to own it.
    void incomingConnection(qintptr descriptor) override { accepted.push_back(descriptor); }
};

} // namespace

// Worker threads read the hook without a lock, so set it before serve() starts.
void setDumpHook(DumpHook hook) { dumpHook() = std::move(hook); }

// The hook runs on the accepting thread with the slot lock held, so it should return quickly.
void setSlotHook(SlotHook hook) { slotHook() = std::move(hook); }

void setDiskRoom(qint64 bytes) { g_diskRoom = bytes; }

// Blocks until `stop` says so, or for good without one. False means the service could not start.
bool serve(const Service &service)
{
    // HMAC accepts an empty key, so the refusal has to happen here.
    if (service.key.isEmpty()) {
        std::fprintf(stderr, "serve-backups: no key: clients could not prove they may have a backup\n");
        return false;
    }
    // Done before any thread starts, as the challenges and the proofs depend on the library.
    if (sodium_init() < 0) {
        std::fprintf(stderr, "serve-backups: the cryptography library cannot start\n");
        return false;
    }
    if (!QDir().mkpath(service.folder)) {
        std::fprintf(stderr, "serve-backups: cannot make the folder %s\n", service.folder.toUtf8().constData());
        return false;
    }
    Listener listener;
    if (!listener.listen(service.address, service.port)) {
        std::fprintf(stderr, "serve-backups: %s\n", listener.errorString().toUtf8().constData());
        return false;
    }
    Dumps dumps(service);
    Slots places;
    // One thread per client: a long dump for one client does not keep the others waiting.
    // Past the slots (all of them, or this address's share) a client is told "busy" by a
    // short-lived thread; past five times as many threads it is dropped unanswered.
    struct Worker {
        std::thread thread;
        // Shared by the thread and the list entry; the thread sets it as its last step.
        std::shared_ptr<std::atomic<bool>> done;
    };
    std::list<Worker> threads;
    auto reap = [&threads](bool all) {
        for (auto it = threads.begin(); it != threads.end();) {
            if (all || it->done->load()) {
                // A thread marked done ends at once, so the join hardly waits; with `all` it waits
                // for transfers still running.
                it->thread.join();
                it = threads.erase(it);
            } else {
                ++it;
            }
        }
    };
    auto start = [&threads](qintptr descriptor, std::function<void(QTcpSocket &)> work) {
        auto done = std::make_shared<std::atomic<bool>>(false);
        threads.push_back({std::thread([descriptor, work = std::move(work), done] {
                               QTcpSocket s;
                               if (s.setSocketDescriptor(descriptor)) {
                                   work(s);
                                   s.disconnectFromHost();
                                   if (s.state() != QAbstractSocket::UnconnectedState)
                                       s.waitForDisconnected(1000);
                               }
                               // Set even when the descriptor could not be adopted, or the entry
                               // would stay in the list and count against the limit.
                               done->store(true);
                           }),
                           done});
    };
    while (!service.stop || !service.stop()) {
        // Runs on idle rounds too; the 500 ms wait below also bounds how long a stop request goes
        // unnoticed.
        reap(false);
        if (!listener.waitForNewConnection(500))
            continue;
        for (const qintptr descriptor : std::exchange(listener.accepted, {})) {
            reap(false);
            const QString peer = peerOf(descriptor);
            if (threads.size() >= size_t(5 * MaxClients)) {
                QTcpSocket s;
                // The socket adopts the descriptor so that abort() closes it; otherwise it would
                // stay open.
                s.setSocketDescriptor(descriptor);
                s.abort();
            } else if (places.take(peer)) {
                // Shared because std::function needs a copyable callable and Slot cannot be
                // copied. If the work is never called, the destructor gives the slot back.
                auto slot = std::make_shared<Slot>(places, peer);
                start(descriptor, [&service, &dumps, slot](QTcpSocket &s) {
                    answer(s, service, dumps, *slot);
                    slot->release();
                });
            } else {
                start(descriptor, [](QTcpSocket &s) {
                    logLine(s.peerAddress().toString(), {}, QStringLiteral("refused: busy"));
                    refuse(s, "BUSY");
                });
            }
        }
    }
    // The threads hold references to `service`, `dumps` and `places`, so all must end before this
    // function returns.
    reap(true);
    return true;
}

} // namespace HostedBackup
