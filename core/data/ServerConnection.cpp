/*
 * Loads the server settings from the ini file, can ask a web service for the server's address, and
 * turns both into PostgreSQL connection parameters. The address is passed to params separately
 * from the settings, so a looked-up one can stand in for the stored ServerIP. Passwords are stored
 * sealed and unsealed by read, so a Settings object holds them in plain form. The list database
 * name is process-wide state that an override can replace.
 */
#include "core/data/ServerConnection.h"
#include "core/text/Common.h"
#include "core/system/Crypto.h"
#include "core/system/Dialogs.h"
#include "core/system/IniFile.h"
#include "core/system/Settings.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrl>
#include <QUrlQuery>

namespace ServerConnection {

namespace {
// Empty means no override, so setting an empty name brings DefaultListDatabase back.
QString g_listOverride;
const QString Servercfg = QStringLiteral("Servercfg");
} // namespace

QString listDatabase() { return g_listOverride.isEmpty() ? DefaultListDatabase : g_listOverride; }
void setListDatabaseOverride(const QString &name) { g_listOverride = name; }

Settings read(const IniFile &ini)
{
    Settings s;
    s.LinkFlag = ini.readInteger(Servercfg, QStringLiteral("LinkFlag"), 1);
    s.ServerIP = ini.readString(Servercfg, QStringLiteral("ServerIP"));
    s.ServerPort = ini.readString(Servercfg, QStringLiteral("ServerPort"), QStringLiteral("9296")).trimmed();
    s.LoginNetName = ini.readString(Servercfg, QStringLiteral("LoginNetName"), QStringLiteral("sa")).trimmed();
    s.PWD = Crypto::unseal(ini.readString(Servercfg, QStringLiteral("PWD"))).trimmed();
    s.WEBURL = ini.readString(Servercfg, QStringLiteral("WEBURL"), defaultWebUrl());
    s.WanUser = ini.readString(Servercfg, QStringLiteral("WanUser")).trimmed();
    s.WanPsw = Crypto::unseal(ini.readString(Servercfg, QStringLiteral("WanPsw"))).trimmed();
    s.UKEY = ini.readString(Servercfg, QStringLiteral("UKEY"));
    s.TlsCaFile = ini.readString(Servercfg, QStringLiteral("TlsCaFile")).trimmed();
    // Only the value 1 switches TLS off; a missing key or another number leaves it on.
    s.NoTls = ini.readInteger(Servercfg, QStringLiteral("NoTls"), 0) == 1;
    return s;
}

// Converts PWD alone, and can run at every start: an empty or already sealed value returns before
// anything is written.
void sealOldPassword(const QString &iniPath)
{
    IniFile ini(iniPath);
    if (ini.status() != IniFile::Status::Ok)
        return;
    const QString stored = ini.readString(Servercfg, QStringLiteral("PWD"));
    if (stored.isEmpty() || Crypto::isSealed(stored))
        return;
    try {
        // unseal also reads the old form, so the plain password is what gets sealed, not its old
        // encoding.
        ini.writeString(Servercfg, QStringLiteral("PWD"), Crypto::seal(Crypto::unseal(stored)));
    } catch (const std::exception &) {
        return;   // no key file: the old form keeps working until one can be made
    }
    ini.save(iniPath);
}

// Returns the address the service sent. A refusal shows a message box and returns a text that is
// no IP address, so callers must check the result; a network failure or timeout throws db::DbError
// instead.
QString lookupAddress(const QString &webUrl, const QString &user, const QString &password, int timeoutSec)
{
    QUrl url(QStringLiteral("http://") + webUrl.trimmed() + QStringLiteral("/IpMan/getip.asp"));
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("strUserName"), user);
    url.setQuery(query);
    QNetworkRequest req(url);
    req.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/x-www-form-urlencoded"));
    // Percent-encode fully so that "+" or "&" in a password arrive as typed.
    const QByteArray body = "strUserPsw=" + QUrl::toPercentEncoding(password);

    QNetworkAccessManager nam;
    QNetworkReply *reply = nam.post(req, body);
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    // Aborting makes the reply emit finished, so a timeout leaves the loop by the same path as an
    // answer and then counts as an error.
    QObject::connect(&timer, &QTimer::timeout, reply, &QNetworkReply::abort);
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    timer.start(timeoutSec * 1000);
    loop.exec();   // keeps the windows painting during the call
    const QByteArray data = reply->readAll();
    // Data, error and message are copied out before the reply is handed over for deletion.
    const bool failed = reply->error() != QNetworkReply::NoError;
    const QString errorText = reply->errorString();
    reply->deleteLater();
    QCoreApplication::processEvents();
    if (failed)
        throw db::DbError(errorText);

    const QString text = QString::fromUtf8(data);
    if (IsValidIP(text))
        return text;
    const QString word = text.trimmed();
    QString msg;
    if (word == QStringLiteral("用户名不存在"))
        msg = QStringLiteral("您的Nimbrel用户名或密码不正确");
    else if (word == QStringLiteral("用户已停用"))
        msg = QStringLiteral("您的Nimbrel帐户已停用");
    else if (word == QStringLiteral("帐户失效"))
        msg = QStringLiteral("您的Nimbrel帐户已失效或余额不足");
    else
        msg = QStringLiteral("返回服务器信息错误");
    Dialogs::box(Dialogs::Kind::Error, QStringLiteral("错误提示"), msg);
    return QStringLiteral("无效IP地址");
}

db::ConnectParams params(const Settings &s, const QString &address, const QString &catalog)
{
    // Text that is no number clears portOk, while 0 or 70000 parses and is caught by the range
    // test; 9296 passes.
    bool portOk = false;
    const int portNo = s.ServerPort.toInt(&portOk);
    if (!portOk || portNo <= 0 || portNo > 65535)
        throw db::DbError(QStringLiteral("端口号无效：%1").arg(s.ServerPort));
    db::ConnectParams p;
    p.engine = db::Engine::PostgreSQL;
    // read leaves ServerIP untrimmed, so stray blanks are removed here.
    p.host = address.trimmed();
    p.port = portNo;
    p.database = catalog;
    p.user = s.LoginNetName;
    p.password = s.PWD;
    p.caFile = s.TlsCaFile;
    p.withoutTls = s.NoTls;
    return p;
}

} // namespace ServerConnection
