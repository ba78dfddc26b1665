/*
 * Opens the program's databases at start-up, loads the settings and company details into the
 * shared G, and compacts SQLite files. DataModuleCreate drives the start: in network mode it opens
 * ADOMutilCon for the account-set list and then ADOCon for the chosen set, otherwise ADOCon alone
 * on a local file. InitVar comes after that because it queries these connections. The connect
 * methods report failure by throwing db::DbError, which DataModuleCreate turns into a message box
 * and a false result.
 */
#include "core/Tdm.h"
#include "core/AccountSetName.h"
#include "core/Crypto.h"
#include "core/Dialogs.h"
#include "core/Globals.h"
#include "core/IniFile.h"
#include "core/PleaseWait.h"
#include "core/Common.h"
#include "core/Settings.h"
#include "platform/db/Query.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <QUrl>
#include <QUrlQuery>
#include <cstdio>

Tdm *dm = nullptr;

namespace {
// Empty until setNetConfigDialog is called. Calling an empty std::function throws, so
// DataModuleCreate tests it first.
std::function<void()> g_netConfig;
const QString Servercfg = QStringLiteral("Servercfg");
const QString SysSet = QStringLiteral("SysSet");
const QString FloatSet = QStringLiteral("FloatSet");
} // namespace

void Tdm::setNetConfigDialog(std::function<void()> show) { g_netConfig = std::move(show); }

Tdm::Tdm(QObject *parent) : QObject(parent), TdmDataSets(&ADOCon)
{
    // Closed until the start-up sequence opens it; the local time-out is set there.
}

Tdm::~Tdm()
{
    // Clears the global only when it points at this object, so destroying another instance leaves
    // dm usable.
    if (dm == this)
        dm = nullptr;
}

bool Tdm::DataModuleCreate()
{
    G.AppDir = executableDir();
    G.HelpFile = G.AppDir + QStringLiteral("Help.chm");
    try {
        if (G.DBType == Globals::Network) {
            ConnToMutil();
            ConnToMSSQL2000();
            SetDBTimeOut();
        } else {
            ConnToAccess();
        }
    } catch (const db::DbError &e) {
        Dialogs::box(Dialogs::Kind::Error, QStringLiteral("错误提示"), e.message());
        // The settings dialog follows the error message in network mode only. Nothing is retried
        // here: the result is false whatever the user changes in it.
        if (G.DBType == Globals::Network && g_netConfig)
            g_netConfig();
        return false;
    }
    try {
        InitVar();
        if (G.SysTip == 0)
            GetSysTip();
    } catch (const db::DbError &e) {
        Dialogs::box(Dialogs::Kind::Error, QStringLiteral("错误提示"), e.message());
        return false;
    }
    return true;
}

void Tdm::ConnToAccess()
{
    QString why;
    // The name becomes part of a file path, so it is checked before the path is built. A set named
    // Demo leads to data/Demo.MDB under the program's directory.
    if (!isValidAccountSetName(G.LoginDBName, &why))
        throw db::DbError(TdmText::AccessFailed + QLatin1Char('\n') + why);
    const QString file = executableDir() + QStringLiteral("data/") + G.LoginDBName.trimmed()
                       + QStringLiteral(".MDB");
    // SQLite can create a missing file on opening, so existence is tested first to report a wrong
    // name instead of starting an empty database.
    if (!QFileInfo::exists(file))
        throw db::DbError(TdmText::NoAccountSetFile);
    ADOCon.close();
    ADOCon.setCommandTimeout(30);
    try {
        ADOCon.open({db::Engine::SQLite, file});
    } catch (const db::DbError &e) {
        // Leaves ADOCon closed after a failed open, then rethrows with the general failure text in
        // front of the cause.
        ADOCon.close();
        throw db::DbError(TdmText::AccessFailed + QLatin1Char('\n') + e.message());
    }
}

void Tdm::ConnToMutil()
{
    connectServer(ADOMutilCon, QStringLiteral("MutilDB"), QStringLiteral("正在连接到账套列表数据库..."),
                  TdmText::MutilFailed, false);
}

void Tdm::ConnToMSSQL2000()
{
    // The name is used as the database name on the server, so a bad one is refused before any
    // connection is tried.
    QString why;
    if (!isValidAccountSetName(G.LoginDBName, &why))
        throw db::DbError(TdmText::AccountSetFailed + QLatin1Char('\n') + why);
    connectServer(ADOCon, G.LoginDBName.trimmed(), QStringLiteral("正在连接到指定账套..."),
                  TdmText::AccountSetFailed, true);
}

// Shared by both server connections: reads the server settings, finds the host, and reopens conn
// on catalog. On failure conn is left closed and a db::DbError starting with failText is thrown;
// lineBreak puts the cause on its own line.
void Tdm::connectServer(db::Connection &conn, const QString &catalog, const QString &waitText,
                        const QString &failText, bool lineBreak)
{
    const IniFile ini(G.settingsPath());
    const int linkFlag = ini.readInteger(Servercfg, QStringLiteral("LinkFlag"), 1);
    const QString port = ini.readString(Servercfg, QStringLiteral("ServerPort"), QStringLiteral("9296")).trimmed();
    const QString login = ini.readString(Servercfg, QStringLiteral("LoginNetName"), QStringLiteral("sa")).trimmed();
    const QString webUrl = ini.readString(Servercfg, QStringLiteral("WEBURL"), defaultWebUrl());

    // A local object, so the notice goes away on return and on a throw alike.
    PleaseWait wait(waitText);
    try {
        QString address;
        // LinkFlag 1 and 3 use the stored ServerIP, while 2 asks the web service for the address.
        // Another value leaves the host empty.
        if (linkFlag == 1 || linkFlag == 3) {
            address = ini.readString(Servercfg, QStringLiteral("ServerIP"));
        } else if (linkFlag == 2) {
            address = LookupServerAddress(webUrl, ini.readString(Servercfg, QStringLiteral("WanUser")).trimmed(),
                                          Crypto::unseal(ini.readString(Servercfg, QStringLiteral("WanPsw"))).trimmed());
        }
        bool portOk = false;
        // Accepts 1 to 65535: "9296" passes, while "70000", "0" and "abc" are refused. Throwing
        // inside the try gives this error the same failText prefix as a failed connection.
        const int portNo = port.toInt(&portOk);
        if (!portOk || portNo <= 0 || portNo > 65535)
            throw db::DbError(QStringLiteral("端口号无效：%1").arg(port));
        db::ConnectParams p;
        p.engine = db::Engine::PostgreSQL;
        p.host = address.trimmed();
        p.port = portNo;
        p.database = catalog;
        p.user = login;
        p.password = Crypto::unseal(ini.readString(Servercfg, QStringLiteral("PWD"))).trimmed();
        conn.close();
        conn.open(p);
    } catch (const db::DbError &e) {
        conn.close();
        throw db::DbError(failText + (lineBreak ? QStringLiteral("\n") : QString()) + e.message());
    } catch (const std::exception &e) {
        // Other standard exceptions become db::DbError too, because that is the one type
        // DataModuleCreate catches.
        conn.close();
        throw db::DbError(failText + (lineBreak ? QStringLiteral("\n") : QString())
                          + QString::fromStdString(e.what()));
    }
}

// Posts the password to the address service and waits for the reply. A network failure or time-out
// throws db::DbError. A reply that is not an IP address is explained in a message box, and
// TdmText::InvalidIp is returned in place of an address.
QString Tdm::LookupServerAddress(const QString &webUrl, const QString &user, const QString &password)
{
    QUrl url(QStringLiteral("http://") + webUrl.trimmed() + QStringLiteral("/IpMan/getip.asp"));
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("strUserName"), user);
    url.setQuery(query);
    QNetworkRequest req(url);
    req.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/x-www-form-urlencoded"));
    QUrlQuery form;
    form.addQueryItem(QStringLiteral("strUserPsw"), password);
    // Percent-encode fully so that "+" or "&" in a password arrive as typed.
    const QByteArray body = "strUserPsw=" + QUrl::toPercentEncoding(password);

    QNetworkAccessManager nam;
    QNetworkReply *reply = nam.post(req, body);
    QEventLoop loop;
    QTimer timer;
    timer.setSingleShot(true);
    // On time-out abort() makes the reply emit finished, which quits the loop below. Success,
    // error and time-out thus leave by the same path, and an abort shows up as a reply error.
    QObject::connect(&timer, &QTimer::timeout, reply, &QNetworkReply::abort);
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    timer.start(httpTimeoutSec * 1000);
    loop.exec();   // keeps the windows painting during the call
    // The data, error state and error text are copied out before deleteLater, since the reply must
    // not be used once events run again.
    const QByteArray data = reply->readAll();
    const bool failed = reply->error() != QNetworkReply::NoError;
    const QString errorText = reply->errorString();
    reply->deleteLater();
    QCoreApplication::processEvents();
    if (failed)
        throw db::DbError(errorText);

    const QString text = QString::fromUtf8(data);
    if (IsValidIP(text))
        return text;
    // Trimmed so that line ends around the service's status word do not defeat the exact
    // comparisons below.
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
    // This is returned, not thrown, so connectServer carries on with it as the host.
    return TdmText::InvalidIp;
}

void Tdm::SetDBTimeOut()
{
    ADOCon.setCommandTimeout(0);
}

QString Tdm::GetIME() const
{
    const IniFile ini(G.settingsPath());
    const QString ime = ini.readString(SysSet, QStringLiteral("IME"));
    if (!ime.isEmpty())
        return ime;
    // Linux has no list of installed input methods to ask; the platform's own is used.
    return QString();
}

// Loads the settings first, then the company row, then the server path. Needs ADOCon open, and
// ADOMutilCon as well in network mode unless LinkFlag is 3. Query errors reach DataModuleCreate as
// db::DbError.
void Tdm::InitVar()
{
    const QString path = G.settingsPath();
    IniFile ini(path);
    // A missing file is filled with defaults and saved; if saving fails, the user is warned and
    // the defaults in ini still serve this run. An unreadable file is not written to, so its
    // contents can still be recovered.
    if (ini.status() == IniFile::Status::Missing) {
        writeDefaultSettings(ini, G.AppDir);
        if (!ini.save(path))
            Dialogs::box(Dialogs::Kind::Warning, QStringLiteral("系统警告"),
                         QStringLiteral("无法建立设置文件 %1：%2").arg(path, ini.errorString()));
    } else if (ini.status() == IniFile::Status::Unreadable) {
        Dialogs::box(Dialogs::Kind::Warning, QStringLiteral("系统警告"),
                     QStringLiteral("无法读取设置文件 %1：%2\n本次运行使用默认设置，该文件保持不变。")
                         .arg(path, ini.errorString()));
    }
    readSettings(ini, G);
    G.IME = GetIME();

    db::Query company(ADOCon, QStringLiteral("SELECT * FROM ZlCompany"));
    company.exec();
    if (company.next()) {
        // A column the table lacks gives an empty string instead of an error.
        auto col = [&](const char *name) {
            const int i = company.indexOf(QString::fromLatin1(name));
            return i < 0 ? QString() : company.value(i).toString().trimmed();
        };
        G.CompanyName = col("CompanyName");
        G.CompanyAddr = col("CompanyAddr");
        G.CompanyPhone = col("CompanyPhone");
        G.CompanyFax = col("CompanyFax");
        G.CompanyMan = col("CompanyMan");
        G.CompanyEmail = col("CompanyEmail");
    } else {
        // With no company row the fields are emptied, so values from an earlier load cannot
        // linger.
        G.CompanyName = G.CompanyAddr = G.CompanyPhone = G.CompanyFax = G.CompanyMan = G.CompanyEmail = QString();
    }

    // Cleared first, so it stays empty in local mode, with LinkFlag 3, or when OtherInfo has no
    // row.
    G.ServerPath.clear();
    if (G.DBType == Globals::Network && G.LinkFlag != 3) {
        db::Query other(ADOMutilCon, QStringLiteral("SELECT web003 FROM OtherInfo"));
        other.exec();
        if (other.next())
            G.ServerPath = other.value(0).toString().trimmed();
    }
}

// Rewrites a SQLite file into a temporary copy, checks the copy and renames it over the original.
// The result tells of the compaction alone; trouble reopening ADOCon afterwards is shown in a
// message box.
bool Tdm::CompressDB(const QString &fileName)
{
    if (!QFileInfo::exists(fileName))
        return false;
    const QString target = QFileInfo(fileName).absoluteFilePath();
    const bool wasOpen = ADOCon.isOpen();
    const db::ConnectParams params = ADOCon.params();
    // Both paths are made absolute before comparing, so a relative and a full path to one file
    // match. The shared connection must let go of the file, or it would stay on the replaced one
    // after the rename.
    const bool holdsFile = wasOpen && ADOCon.isSQLite()
                        && QFileInfo(params.file).absoluteFilePath() == target;
    if (holdsFile)
        ADOCon.close();
    bool ok = false;
    // Placed beside the original so both are on one file system, which rename() needs.
    const QString tmp = target + QStringLiteral(".compact.tmp");
    try {
        // VACUUM INTO refuses a target that already has content, so a leftover from an interrupted
        // run is removed first.
        QFile::remove(tmp);
        {
            // The block ends this connection before the copy is opened for checking.
            db::Connection c;
            c.open({db::Engine::SQLite, target});
            c.exec(QStringLiteral("VACUUM INTO :target"), {{":target", tmp}});
            c.close();
        }
        {
            // Only a copy that opens and checks clean replaces the original.
            db::Connection check;
            check.open({db::Engine::SQLite, tmp});
            const QString result = check.scalar(QStringLiteral("PRAGMA integrity_check")).toString();
            check.close();
            if (result != QLatin1String("ok"))
                throw db::DbError(QStringLiteral("压缩后的文件校验失败：") + result);
        }
        // rename() replaces the original in one step: there is never a moment without it.
        if (std::rename(QFile::encodeName(tmp).constData(), QFile::encodeName(target).constData()) != 0)
            throw db::DbError(QStringLiteral("无法替换文件 %1").arg(target));
        ok = true;
    } catch (const db::DbError &e) {
        // Failures that get here come before the original is replaced, so dropping the copy is
        // enough.
        QFile::remove(tmp);
        Dialogs::box(Dialogs::Kind::Error, QStringLiteral("错误提示"), e.message());
    }
    // Reached after success and failure alike, so a failed compaction still gives the program its
    // connection back. The time-out is set again to the 30 that ConnToAccess uses.
    if (wasOpen && !ADOCon.isOpen()) {
        try {
            ADOCon.open(params);
            if (params.engine == db::Engine::SQLite)
                ADOCon.setCommandTimeout(30);
        } catch (const db::DbError &e) {
            Dialogs::box(Dialogs::Kind::Error, QStringLiteral("错误提示"), e.message());
        }
    }
    return ok;
}
