#include "shell/HostedBackup.h"
#include "core/data/AccountSetName.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QThread>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QRegularExpression>
#include <QSaveFile>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryFile>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <list>
#include <thread>
#include <utility>
#include <vector>
#include <cstdio>
#include <memory>
#include <optional>
#include <zlib.h>

namespace HostedBackup {

namespace {

constexpr qint64 MaxSize = 0x7FFFFFFF;

bool writeLine(QTcpSocket &s, const QByteArray &line, int timeoutMs)
{
    s.write(line + "\r\n");
    return s.waitForBytesWritten(timeoutMs) || s.bytesToWrite() == 0;
}

// Waits for more bytes: up to timeoutMs (-1: as long as the peer stays connected). On the
// GUI thread the windows keep painting meanwhile (the please-wait text, the progress bar).
bool waitForBytes(QTcpSocket &s, int timeoutMs)
{
    const bool gui = QCoreApplication::instance() && QThread::currentThread() == QCoreApplication::instance()->thread();
    if (!gui)
        return s.waitForReadyRead(timeoutMs);
    QElapsedTimer waited;
    waited.start();
    constexpr int Slice = 100;
    for (;;) {
        const int left = timeoutMs < 0 ? Slice : int(std::min<qint64>(Slice, timeoutMs - waited.elapsed()));
        if (left <= 0)
            return false;
        if (s.waitForReadyRead(left))
            return true;
        if (s.state() != QAbstractSocket::ConnectedState)
            return false;
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
}

// A line ended by LF, the CR before it dropped; nothing after a time-out or a closed peer.
std::optional<QByteArray> readLine(QTcpSocket &s, int timeoutMs, int maxLength = 1024)
{
    while (!s.canReadLine()) {
        if (s.bytesAvailable() > maxLength)
            return std::nullopt;
        if (!waitForBytes(s, timeoutMs))
            return std::nullopt;
    }
    QByteArray line = s.readLine(maxLength + 2);
    if (line.endsWith('\n'))
        line.chop(1);
    if (line.endsWith('\r'))
        line.chop(1);
    return line;
}

// Inflates the payload as it arrives into a temporary file.
class Inflater {
public:
    Inflater() { m_ok = inflateInit(&m_z) == Z_OK; }
    ~Inflater() { inflateEnd(&m_z); }

    bool open(const QString &near)
    {
        m_file.setFileTemplate(near + QStringLiteral(".part.XXXXXX"));
        return m_ok && m_file.open();
    }
    QString fileName() const { return m_file.fileName(); }

    bool feed(const QByteArray &bytes, QString *why)
    {
        int from = 0;
        while (m_header.size() < 4 && from < bytes.size())
            m_header.append(bytes[from++]);
        if (m_header.size() < 4)
            return true;
        if (m_length < 0) {
            const auto *h = reinterpret_cast<const unsigned char *>(m_header.constData());
            m_length = qint64(h[0]) | qint64(h[1]) << 8 | qint64(h[2]) << 16 | qint64(h[3]) << 24;
        }
        if (from >= bytes.size())
            return true;
        if (m_ended) {
            *why = QStringLiteral("压缩数据之后还有多余的数据。");
            return false;
        }
        m_z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(bytes.constData() + from));
        m_z.avail_in = uInt(bytes.size() - from);
        char out[65536];
        while (m_z.avail_in > 0 && !m_ended) {
            m_z.next_out = reinterpret_cast<Bytef *>(out);
            m_z.avail_out = sizeof out;
            const int rc = inflate(&m_z, Z_NO_FLUSH);
            if (rc != Z_OK && rc != Z_STREAM_END) {
                *why = QStringLiteral("压缩数据已损坏。");
                return false;
            }
            const qint64 n = qint64(sizeof out) - m_z.avail_out;
            if (qint64(m_z.total_out) > m_length) {
                *why = QStringLiteral("解压后的数据比声明的长度更长。");
                return false;
            }
            if (n > 0 && m_file.write(out, n) != n) {
                *why = m_file.errorString();
                return false;
            }
            m_ended = rc == Z_STREAM_END;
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
        if (m_header.size() < 4 || !m_ended) {
            *why = QStringLiteral("压缩数据不完整。");
            return false;
        }
        if (qint64(m_z.total_out) != m_length) {
            *why = QStringLiteral("解压后的长度与声明的长度不符。");
            return false;
        }
        if (!m_file.flush()) {
            *why = m_file.errorString();
            return false;
        }
        m_file.close();
        return true;
    }

    QTemporaryFile m_file;

private:
    z_stream m_z{};
    bool m_ok = false;
    bool m_ended = false;
    QByteArray m_header;
    qint64 m_length = -1;
};

} // namespace

QString fileName(const QString &accountSet, const QString &stamp)
{
    return QStringLiteral("DBK_") + accountSet + QStringLiteral("_Dbak") + stamp + QStringLiteral(".Bak");
}

QString accountSetOf(const QString &requested)
{
    static const QRegularExpression form(QStringLiteral("^DBK_(.+)_Dbak[0-9]{14}\\.Bak$"));
    const auto m = form.match(requested);
    if (!m.hasMatch() || requested.contains(QLatin1Char('/')) || requested.contains(QLatin1Char('\\'))
        || requested.contains(QStringLiteral("..")))
        return {};
    const QString set = m.captured(1);
    return isValidAccountSetName(set, nullptr) ? set : QString();
}

Backup::Result download(const QString &host, quint16 port, const QString &fileName, const QString &localFile,
                        const Progress &progress, int timeoutMs)
{
    QTcpSocket s;
    s.connectToHost(host, port, QIODevice::ReadWrite, QAbstractSocket::IPv4Protocol);
    if (!s.waitForConnected(ConnectTimeoutMs))
        return Backup::Result::fail(QStringLiteral("无法连接到服务器：") + s.errorString());
    Backup::Result r;
    Inflater inflater;
    auto fail = [&](const QString &why) { r = Backup::Result::fail(why); };
    [&] {
        if (!inflater.open(localFile)) {
            fail(QStringLiteral("无法写入备份目录：") + QFileInfo(localFile).absolutePath());
            return;
        }
        // Set names may be Chinese: sent as UTF-8 (ASCII names are unchanged).
        writeLine(s, fileName.toUtf8(), ConnectTimeoutMs);
        const auto sizeLine = readLine(s, timeoutMs);
        if (!sizeLine) {
            fail(QStringLiteral("服务器没有回应。"));
            return;
        }
        bool isNumber = false;
        const qint64 size = sizeLine->trimmed().toLongLong(&isNumber);
        static const QRegularExpression digits(QStringLiteral("^[0-9]+$"));
        if (!isNumber || !digits.match(QString::fromLatin1(sizeLine->trimmed())).hasMatch() || size < 0 || size > MaxSize) {
            fail(QStringLiteral("服务器返回了无效的文件大小：") + QString::fromLatin1(sizeLine->left(40)));
            return;
        }
        qint64 received = 0;
        if (progress)
            progress(0, size);
        while (received < size) {
            writeLine(s, QByteArray::number(received), ConnectTimeoutMs);
            const qint64 want = std::min<qint64>(size - received, BlockSize);
            QByteArray block;
            while (block.size() < want) {
                if (s.bytesAvailable() == 0 && !waitForBytes(s, timeoutMs)) {
                    fail(QStringLiteral("接收备份数据超时或连接已断开。"));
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
        if (!inflater.finish(&why)) {
            fail(why);
            return;
        }
    }();
    // The server waits for it after a failure as well.
    if (s.state() == QAbstractSocket::ConnectedState) {
        writeLine(s, "END", ConnectTimeoutMs);
        s.disconnectFromHost();
        if (s.state() != QAbstractSocket::UnconnectedState)
            s.waitForDisconnected(1000);
    }
    const QString tmp = inflater.m_file.fileName();
    if (r.ok)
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

namespace {

QByteArray payloadOf(const QString &file, QString *why)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) {
        *why = f.errorString();
        return {};
    }
    const QByteArray data = f.readAll();
    uLongf bound = compressBound(uLong(data.size()));
    QByteArray out(4 + int(bound), Qt::Uninitialized);
    const quint32 n = quint32(data.size());
    for (int i = 0; i < 4; ++i)
        out[i] = char((n >> (8 * i)) & 0xFF);
    if (compress2(reinterpret_cast<Bytef *>(out.data() + 4), &bound,
                  reinterpret_cast<const Bytef *>(data.constData()), uLong(data.size()), Z_BEST_SPEED) != Z_OK) {
        *why = QStringLiteral("compression failed");
        return {};
    }
    out.resize(4 + int(bound));
    return out;
}

DumpHook &dumpHook()
{
    static DumpHook hook;
    return hook;
}

void answer(QTcpSocket &s, const QString &folder, const db::ConnectParams &server)
{
    const int timeout = 30000;
    const auto name = readLine(s, timeout);
    if (!name)
        return;
    const QString requested = QString::fromUtf8(*name);
    const QString set = accountSetOf(requested);
    QByteArray payload;
    QString why;
    if (set.isEmpty()) {
        why = QStringLiteral("refused name");
    } else {
        const QString file = QDir(folder).filePath(requested);
        if (dumpHook())
            dumpHook()(requested);
        if (!QFileInfo::exists(file)) {
            const Backup::Result r = Backup::dumpPostgres(server, set, file);
            if (!r.ok)
                why = r.reason;
        }
        if (why.isEmpty())
            payload = payloadOf(file, &why);
    }
    if (!why.isEmpty()) {
        std::fprintf(stderr, "serve-backups: %s: %s\n", name->constData(), why.toUtf8().constData());
        writeLine(s, "-1", timeout);
        return;
    }
    writeLine(s, QByteArray::number(payload.size()), timeout);
    for (;;) {
        const auto line = readLine(s, timeout);
        if (!line || *line == "END")
            return;
        bool ok = false;
        const qint64 offset = line->toLongLong(&ok);
        if (!ok || offset < 0 || offset >= payload.size())
            return;
        s.write(payload.constData() + offset, std::min<qint64>(BlockSize, payload.size() - offset));
        while (s.bytesToWrite() > 0)
            if (!s.waitForBytesWritten(timeout))
                return;
    }
}

} // namespace

namespace {

// Hands each accepted connection's descriptor over to its own thread.
class Listener : public QTcpServer {
public:
    std::vector<qintptr> accepted;

protected:
    void incomingConnection(qintptr descriptor) override { accepted.push_back(descriptor); }
};

} // namespace

void setDumpHook(DumpHook hook) { dumpHook() = std::move(hook); }

bool serve(const QString &folder, quint16 port, const db::ConnectParams &server, const std::function<bool()> &stop)
{
    Listener listener;
    if (!listener.listen(QHostAddress::Any, port)) {
        std::fprintf(stderr, "serve-backups: %s\n", listener.errorString().toUtf8().constData());
        return false;
    }
    // One thread per client, at most MaxClients at once: a long dump for one client does
    // not keep the others waiting.
    struct Client {
        std::thread thread;
        std::shared_ptr<std::atomic<bool>> done;
    };
    std::list<Client> clients;
    auto reap = [&clients](bool all) {
        for (auto it = clients.begin(); it != clients.end();) {
            if (all || it->done->load()) {
                it->thread.join();
                it = clients.erase(it);
            } else {
                ++it;
            }
        }
    };
    while (!stop || !stop()) {
        reap(false);
        if (clients.size() >= size_t(MaxClients)) {
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
            continue;
        }
        if (!listener.waitForNewConnection(500))
            continue;
        for (const qintptr descriptor : std::exchange(listener.accepted, {})) {
            auto done = std::make_shared<std::atomic<bool>>(false);
            clients.push_back({std::thread([descriptor, folder, server, done] {
                                   QTcpSocket s;
                                   if (s.setSocketDescriptor(descriptor)) {
                                       answer(s, folder, server);
                                       s.disconnectFromHost();
                                       if (s.state() != QAbstractSocket::UnconnectedState)
                                           s.waitForDisconnected(1000);
                                   }
                                   done->store(true);
                               }),
                               done});
        }
    }
    reap(true);
    return true;
}

} // namespace HostedBackup
