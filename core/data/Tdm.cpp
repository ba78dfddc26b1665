/*
 * Opens the connections of a run, loads its settings and rewrites an account-set file compactly.
 * DataModuleCreate drives the start: it opens either a local SQLite file or, on a server, the
 * account-set list followed by the account set, and then fills the global G from the settings file
 * and the company row. The connection steps report failure by throwing db::DbError with a text
 * ready to show, which DataModuleCreate turns into a box and a false result. The shared datasets
 * work on ADOCon, so closing it, as CompressDB does for a while, takes their connection away.
 */
#include "core/data/Tdm.h"
#include "platform/ui/InputMethods.h"
#include "core/data/AccountSetName.h"
#include "core/system/Crypto.h"
#include "core/system/Dialogs.h"
#include "core/system/Globals.h"
#include "core/system/IniFile.h"
#include "core/system/Busy.h"
#include "core/text/Common.h"
#include "core/data/ServerConnection.h"
#include "core/data/Schema.h"
#include "core/system/OwnerOnly.h"
#include "core/system/Settings.h"
#include "platform/db/Query.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>

Tdm *dm = nullptr;

namespace {
// Empty until setNetConfigDialog is called, so it is tested before use: calling an empty
// std::function throws.
std::function<void()> g_netConfig;
const QString Servercfg = QStringLiteral("Servercfg");
const QString SysSet = QStringLiteral("SysSet");
const QString FloatSet = QStringLiteral("FloatSet");
} // namespace

void Tdm::setNetConfigDialog(std::function<void()> show) { g_netConfig = std::move(show); }

// ADOCon is a member and is built after the base class that takes its address, so the base
// constructor may pass the pointer on but must not use the connection.
Tdm::Tdm(QObject *parent) : QObject(parent), TdmDataSets(&ADOCon)
{
    // The handler receives the reconnection as a function and has to call it itself; the notice
    // lives on the stack around that call, so it goes away when the attempt ends or throws.
    for (db::Connection *c : {&ADOCon, &ADOMutilCon})
        c->setWaitNotice([](const std::function<void()> &attempt) {
            BusyNotice wait(QStringLiteral("与数据库服务器的连接已中断，正在重新连接，请稍候..."));
            attempt();
        });
    // Closed until the start-up sequence opens it; the local time-out is set there.
    for (db::DataSet *ds : {&dsQryCKJH1, &dsQryCKTH1, &dsQrySXCH1, &dsQrySXTH1})
        ds->setCalcFields({QStringLiteral("GetPay"), QStringLiteral("NoPay")},
                          [this](db::DataSet &set, int row) { CaleField(set, row); });
}

Tdm::~Tdm()
{
    // If dm already points to another instance, it is left alone.
    if (dm == this)
        dm = nullptr;
}

bool Tdm::DataModuleCreate()
{
    G.AppDir = executableDir();
    G.HelpFile = G.AppDir + QStringLiteral("Manual.html");
    try {
        // The time-out comes last because SetDBTimeOut looks at the open connection; ConnToAccess
        // sets its own before opening. InitVar later reads from the list connection, so that one
        // has to stay open.
        if (G.DBType == Globals::Network) {
            ConnToMutil();
            ConnToMSSQL2000();
            SetDBTimeOut();
        } else {
            ConnToAccess();
        }
    } catch (const db::DbError &e) {
        Dialogs::box(Dialogs::Kind::Error, QStringLiteral("错误提示"), e.message());
        if (G.DBType == Globals::Network && g_netConfig)
            g_netConfig();
        return false;
    }
    // The connections are up by now, so a failure here shows its message without offering the
    // server settings.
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
    // The name becomes part of a file path, so it is checked before the disk is touched.
    QString why;
    if (!isValidAccountSetName(G.LoginDBName, &why))
        throw db::DbError(TdmText::AccessFailed + QLatin1Char('\n') + why);
    const QString file = Globals::setFileIn(executableDir() + QStringLiteral("data/"), G.LoginDBName);
    if (!QFileInfo::exists(file))
        throw db::DbError(TdmText::NoAccountSetFile);
    // Found now rather than at the first save.
    const QString readOnly = unwritableReason(file);
    if (!readOnly.isEmpty())
        throw db::DbError(TdmText::AccessFailed + QLatin1Char('\n') + readOnly);
    removeCompactionLeftovers(file);
    ADOCon.close();
    ADOCon.setCommandTimeout(localTimeoutSec);
    // A file locked by another program keeps the open waiting up to the time-out.
    BusyNotice wait(QStringLiteral("正在打开账套，请稍候..."));
    try {
        ADOCon.open({db::Engine::SQLite, file});
        // Checked before the upgrade, which would otherwise write this program's tables into a
        // foreign SQLite file.
        if (!isAccountSet(ADOCon))
            throw db::DbError(TdmText::NotAccountSet.arg(QDir::toNativeSeparators(file)));
        Schema::upgrade(ADOCon, Schema::Scope::AccountSet);
    } catch (const db::DbError &e) {
        ADOCon.close();
        QString why = e.message();
        // The driver's text decides the message. "database is locked" is replaced by the text
        // naming the file; "file is not a database" keeps the driver's text below the explanation;
        // anything else passes unchanged. The start-up text goes in front in all three cases.
        const QString lower = why.toLower();
        if (lower.contains(QLatin1String("locked")) || lower.contains(QLatin1String("busy")))
            why = TdmText::AccountSetLocked.arg(QDir::toNativeSeparators(file));
        else if (lower.contains(QLatin1String("not a database")) || lower.contains(QLatin1String("malformed")))
            why = TdmText::NotAccountSet.arg(QDir::toNativeSeparators(file)) + QLatin1Char('\n') + why;
        throw db::DbError(TdmText::AccessFailed + QLatin1Char('\n') + why);
    }
}

bool Tdm::isAccountSet(db::Connection &c)
{
    // Both tables must be there: a database with ZlCompany alone counts 1 and is refused.
    // sqlite_master belongs to SQLite, so this cannot be asked of a server.
    return c.scalar(QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE type = 'table' "
                                   "AND name IN ('ZlCompany', 'SchemaInfo')")).toInt() == 2;
}

QString Tdm::unwritableReason(const QString &file)
{
    // A file or folder its owner marked read-only counts too, also for a user who could
    // write it all the same: the books are not to be changed there.
    auto writable = [](const QString &path) {
        struct stat st {};
        const QByteArray p = QFile::encodeName(path);
        // Both tests are needed: a file with mode 0444 passes access() for root but lacks the
        // owner's write bit, and another user's file with mode 0644 has the bit but fails
        // access(). A path that stat() cannot reach counts as not writable.
        return ::stat(p.constData(), &st) == 0 && (st.st_mode & S_IWUSR) && ::access(p.constData(), W_OK) == 0;
    };
    const QString shown = QDir::toNativeSeparators(QFileInfo(file).absoluteFilePath());
    if (!writable(file))
        return TdmText::ReadOnlyFile.arg(shown);
    // SQLite puts its journal beside the database, and a compaction its copy, so a writable file
    // in a read-only folder is not enough.
    if (!writable(QFileInfo(file).absolutePath()))
        return TdmText::ReadOnlyFolder.arg(shown);
    return QString();
}

void Tdm::ConnToMutil()
{
    connectServer(ADOMutilCon, ServerConnection::listDatabase(), QStringLiteral("正在连接到账套列表数据库..."),
                  TdmText::MutilFailed, false);
}

void Tdm::ConnToMSSQL2000()
{
    QString why;
    if (!isValidAccountSetName(G.LoginDBName, &why))
        throw db::DbError(TdmText::AccountSetFailed + QLatin1Char('\n') + why);
    connectServer(ADOCon, G.LoginDBName.trimmed(), QStringLiteral("正在连接到指定账套..."),
                  TdmText::AccountSetFailed, true);
    // The upgrade stays out of connectServer, which also opens the list database. If it fails, the
    // connection is closed again, so nobody works on a set whose structure is not up to date.
    try {
        Schema::upgrade(ADOCon, Schema::Scope::AccountSet);
    } catch (const db::DbError &e) {
        ADOCon.close();
        throw db::DbError(TdmText::AccountSetFailed + QLatin1Char('\n') + e.message());
    }
}

// Shared by both server connections: the settings file is read again on each call, the address is
// found, the old connection is closed and the new one opened. lineBreak puts the cause on its own
// line below failText.
void Tdm::connectServer(db::Connection &conn, const QString &catalog, const QString &waitText,
                        const QString &failText, bool lineBreak)
{
    BusyNotice wait(waitText);
    try {
        const ServerConnection::Settings s = ServerConnection::read(IniFile(G.settingsPath()));
        QString address;
        if (s.LinkFlag == 1 || s.LinkFlag == 3)
            address = s.ServerIP;
        else if (s.LinkFlag == 2)
            address = LookupServerAddress(s.WEBURL, s.WanUser, s.WanPsw);
        conn.close();
        conn.open(ServerConnection::params(s, address, catalog));
        // Placed after the open, so a stored password is rewritten only once a connection with it
        // has succeeded.
        ServerConnection::sealOldPassword(G.settingsPath());
    } catch (const db::DbError &e) {
        conn.close();
        throw db::DbError(failText + (lineBreak ? QStringLiteral("\n") : QString()) + e.message());
    } catch (const std::exception &e) {
        // ServerConnection::read throws std::runtime_error for a sealed password it cannot open.
        // It becomes a DbError here, the one type DataModuleCreate catches.
        conn.close();
        throw db::DbError(failText + (lineBreak ? QStringLiteral("\n") : QString())
                          + QString::fromStdString(e.what()));
    }
}

QString Tdm::LookupServerAddress(const QString &webUrl, const QString &user, const QString &password)
{
    return ServerConnection::lookupAddress(webUrl, user, password, httpTimeoutSec);
}

void Tdm::SetDBTimeOut()
{
    // A server's statements run as long as they need; a local file another program holds is
    // waited for the same time on every path, never not at all.
    ADOCon.setCommandTimeout(ADOCon.isOpen() && ADOCon.isSQLite() ? localTimeoutSec : 0);
}

QString Tdm::GetIME() const
{
    const IniFile ini(G.settingsPath());
    const QString ime = ini.readString(SysSet, QStringLiteral("IME"));
    if (!ime.isEmpty())
        return ime;
    // The first method the running input-method framework offers; none without one.
    return InputMethods::installed().value(0).trimmed();
}

void Tdm::ReadCompany()
{
    db::Query company(ADOCon, QStringLiteral("SELECT * FROM ZlCompany"));
    company.exec();
    if (company.next()) {
        auto col = [&](const char *name) {
            // A table without the column gives an empty text instead of an error.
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
        // Cleared, so the details of a company read earlier do not stay in titles and prints.
        G.CompanyName = G.CompanyAddr = G.CompanyPhone = G.CompanyFax = G.CompanyMan = G.CompanyEmail = QString();
    }
}

void Tdm::InitVar()
{
    const QString path = G.settingsPath();
    IniFile ini(path);
    if (ini.status() == IniFile::Status::Missing) {
        // The defaults go into ini in memory first, so a failed save costs a warning and the run
        // still uses them.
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

    ReadCompany();

    // Stays empty for a local set, for LinkFlag 3 and when OtherInfo has no row.
    G.ServerPath.clear();
    if (G.DBType == Globals::Network && G.LinkFlag != 3) {
        db::Query other(ADOMutilCon, QStringLiteral("SELECT web003 FROM OtherInfo"));
        other.exec();
        if (other.next())
            G.ServerPath = other.value(0).toString().trimmed();
    }
}

QString Tdm::compactionFileOf(const QString &file)
{
    // In the same folder as the set, since rename() cannot move a file across file systems.
    // /books/a.db gives /books/a.db.compact.tmp.
    return QFileInfo(file).absoluteFilePath() + QStringLiteral(".compact.tmp");
}

void Tdm::removeCompactionLeftovers(const QString &file)
{
    // What a killed compaction left is a copy of the books: removed, never used.
    const QString tmp = compactionFileOf(file);
    for (const QString &suffix : {QString(), QStringLiteral("-journal"), QStringLiteral("-wal"), QStringLiteral("-shm")})
        QFile::remove(tmp + suffix);
}

bool Tdm::CompressDB(const QString &fileName)
{
    if (!QFileInfo::exists(fileName))
        return false;
    const QString target = QFileInfo(fileName).absoluteFilePath();
    // Taken before the close: params is a copy, needed to reopen the same database at the end.
    const bool wasOpen = ADOCon.isOpen();
    const db::ConnectParams params = ADOCon.params();
    // ADOCon is closed just when it holds this very file, compared by absolute path; with a server
    // or another file open it is left alone.
    const bool holdsFile = wasOpen && ADOCon.isSQLite()
                        && QFileInfo(params.file).absoluteFilePath() == target;
    if (holdsFile)
        ADOCon.close();
    bool ok = false;
    const QString tmp = compactionFileOf(target);
    try {
        removeCompactionLeftovers(target);
        QString why;
        // VACUUM INTO fills an empty file it finds: made owner-only first, no page of the
        // books is ever readable by others.
        if (!OwnerOnly::create(tmp, &why))
            throw db::DbError(QStringLiteral("无法建立临时文件 %1：%2").arg(tmp, why));
        {
            // A connection of its own, closed before the copy is opened for the check. The path of
            // the copy is bound, so a quote in it needs no escaping.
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
        // Done before the rename, so the set never appears under its own name with the owner-only
        // mode of the copy.
        OwnerOnly::copyMode(target, tmp);
        // rename() replaces the original in one step: there is never a moment without it.
        if (std::rename(QFile::encodeName(tmp).constData(), QFile::encodeName(target).constData()) != 0)
            throw db::DbError(QStringLiteral("无法替换文件 %1").arg(target));
        ok = true;
    } catch (const db::DbError &e) {
        // The original is still in place here, since the rename alone replaces it.
        removeCompactionLeftovers(target);
        Dialogs::box(Dialogs::Kind::Error, QStringLiteral("错误提示"), e.message());
    }
    if (wasOpen && !ADOCon.isOpen()) {
        try {
            ADOCon.open(params);
            SetDBTimeOut();
        } catch (const db::DbError &e) {
            Dialogs::box(Dialogs::Kind::Error, QStringLiteral("错误提示"), e.message());
        }
    }
    // The result speaks of the compaction alone: true is possible with ADOCon closed, when the
    // reopening failed, so a caller has to check isOpen() before going on with it.
    return ok;
}
