/*
 * Builds the borderless exit dialog and runs the backup that may come before leaving. The buttons
 * set the close flag and close the dialog; the caller reads the flag afterwards to decide whether
 * the program ends. The backup button picks one of three routes from the global settings: a copy
 * of the SQLite file, a PostgreSQL dump made on this workstation, or a download from the hosted
 * server. The routes report their own failures and return nothing, so a failed backup does not
 * keep the program open. They run on the calling thread and pump events by hand to keep the window
 * painted.
 */
#include "shell/TfrmClose.h"
#include "core/forms/Pictures.h"
#include "core/system/Clock.h"
#include "core/system/Crypto.h"
#include "core/system/Dialogs.h"
#include "core/system/Globals.h"
#include "core/system/IniFile.h"
#include "core/data/Tdm.h"
#include "core/forms/MsgBox.h"
#include "core/forms/PleaseWait.h"
#include "core/forms/TfrmLayer.h"
#include "shell/AccountSets.h"
#include "shell/Backup.h"
#include "shell/HostedBackup.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QFrame>
#include <QLabel>
#include <QProgressBar>
#include <QRegularExpression>
#include <QPushButton>

namespace {

const QString DefaultHostedDir = QStringLiteral("D:\\Tolvane服务器端\\Backup\\");

// Gives a folder to which a file name can be appended directly: on Windows "D:\Bak" becomes
// "D:/Bak/", and "D:/Bak/" stays as it is. Empty input would become "/", the root, so the callers
// test for an empty folder first.
QString dirWithSlash(const QString &dir)
{
    QString d = QDir::fromNativeSeparators(dir.trimmed());
    if (!d.endsWith(QLatin1Char('/')))
        d += QLatin1Char('/');
    return d;
}

// Has a resolution of one second, so two backups of the same database within one second get the
// same file name.
QString stamp() { return Clock::now().toString(QStringLiteral("yyyyMMddhhmmss")); }

// The settings' backup folder, ready for use: the program's own default folder ("Backup"
// beside it) is made when missing; a folder the user chose is left as it is.
QString autoDirReady()
{
    // An empty result means that no folder is set. A folder that is set but missing is still
    // returned, which is why backupSingle and backupHosted test isDir again.
    const QString dir = QDir::fromNativeSeparators(G.AutoDir.trimmed());
    if (dir.isEmpty() || QFileInfo(dir).isDir())
        return dir;
    // cleanPath drops a trailing slash and doubled separators, so ".../Backup/" in the settings
    // still counts as the default folder ".../Backup". The result of mkpath is not looked at here;
    // the callers' isDir test catches a folder that could not be made.
    if (QDir::cleanPath(dir) == QDir::cleanPath(G.AppDir + QStringLiteral("Backup")))
        QDir().mkpath(dir);
    return dir;
}

} // namespace

QString TfrmClose::hostedBackupDir()
{
    const IniFile ini(G.settingsPath());
    return ini.readString(AccountSetInstall::Section, QStringLiteral("HostedBackupDir"), DefaultHostedDir);
}

TfrmClose::TfrmClose(QWidget *parent) : TfrmBase(parent)
{
    setObjectName(QStringLiteral("frmClose"));
    setWindowTitle(QStringLiteral("退出系统"));
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setFixedSize(505, 292);
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QStringLiteral("TfrmClose { background: rgb(250,250,250); border: 1px solid rgb(112,112,112); }"));

    auto *title = new QFrame(this);
    title->setObjectName(QStringLiteral("pnlTitle"));
    title->setGeometry(1, 1, width() - 2, 28);
    title->setStyleSheet(QStringLiteral("background: rgb(209,209,209);"));
    btnClose = new QPushButton(QStringLiteral("X"), title);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    btnClose->setFlat(true);
    btnClose->setGeometry(title->width() - 30, 2, 28, 24);

    const QString big = QStringLiteral("font-size: 16pt; border: 1px solid rgb(200,200,200); background: white;");
    btnExit = new QPushButton(QStringLiteral("直接退出"), this);
    btnExit->setObjectName(QStringLiteral("btnExit"));
    btnExit->setFlat(true);
    btnExit->setStyleSheet(big);
    btnExit->setGeometry(50, 70, 180, 130);
    btnBackup = new QPushButton(QStringLiteral("备份退出"), this);
    btnBackup->setObjectName(QStringLiteral("btnBackup"));
    btnBackup->setFlat(true);
    btnBackup->setStyleSheet(big);
    btnBackup->setGeometry(275, 70, 180, 130);
    // Without this, a QPushButton in a dialog may act as the default button, and Enter could then
    // leave the program.
    for (QPushButton *b : {btnClose, btnExit, btnBackup})
        b->setAutoDefault(false);
    btnExit->setIcon(Pictures::themed(QStringLiteral("application-exit")));
    btnBackup->setIcon(Pictures::themed(QStringLiteral("document-save")));
    for (QPushButton *b : {btnExit, btnBackup})
        b->setIconSize(QSize(48, 48));

    lblWait = new QLabel(QStringLiteral("正在备份...请不要执行任何操作"), this);
    lblWait->setObjectName(QStringLiteral("lblWait"));
    lblWait->setGeometry(20, 222, 465, 20);
    lblWait->hide();
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setGeometry(10, 250, 485, 20);
    ProgressBar1->hide();

    // Only the first dialog over the main window gets a layer; under one already shown the
    // flag stays clear.
    if (!TfrmLayer::find()) {
        // Kept in a QPointer, which turns null by itself if the layer is destroyed before this
        // dialog.
        m_layer = TfrmLayer::showOverHost();
        m_closeFlag = true;
    }

    // Clears the flag that the constructor may have set, so closing with "X" tells the caller to
    // stay in the program.
    connect(btnClose, &QPushButton::clicked, this, [this] {
        m_closeFlag = false;
        close();
    });
    connect(btnExit, &QPushButton::clicked, this, [this] {
        m_closeFlag = true;
        close();
    });
    connect(btnBackup, &QPushButton::clicked, this, &TfrmClose::backupAndExit);
}

TfrmClose::~TfrmClose()
{
    // Deleting a null pointer does nothing, so this also holds when no layer was made or it has
    // already gone.
    delete m_layer.data();
}

void TfrmClose::backupAndExit()
{
    // Set before the backup starts and not taken back by any of the routes: the exit goes on
    // whatever the backup's outcome.
    m_closeFlag = true;
    // The routes below pump events, so a click during the backup would otherwise be handled in the
    // middle of it, and could start a second one or close the dialog.
    btnClose->setEnabled(false);
    btnExit->setEnabled(false);
    btnBackup->setEnabled(false);
    QCoreApplication::processEvents();
    if (!G.isNetwork())
        backupSingle();
    else if (G.LinkFlag == 3)
        backupHosted();
    else
        backupNetwork();
    close();
}

void TfrmClose::backupSingle()
{
    // The connection is closed before its database file is copied, and it is not reopened here:
    // after this route the program is expected to end.
    if (dm)
        dm->ADOCon.close();
    const QString name = Clock::now().toString(QStringLiteral("yyyy-MM-dd hh_mm_ss")) + QStringLiteral(".MDB");
    QString target = G.AppDir + QStringLiteral("Backup/") + name;
    if (const QString autoDir = autoDirReady(); !autoDir.isEmpty()) {
        // Reached for a missing folder chosen by the user, or for a default folder that could not
        // be made. The backup is given up instead of being written somewhere the user did not ask
        // for.
        if (!QFileInfo(autoDir).isDir()) {
            ShowInfo(QStringLiteral("指定的备份目录不存在，请在系统管理-系统设置窗口重新设置备份目录。"),
                     QStringLiteral("友情提示"));
            return;
        }
        target = dirWithSlash(autoDir) + name;
    } else {
        QDir().mkpath(G.AppDir + QStringLiteral("Backup"));
    }
    QCoreApplication::processEvents();
    const QString setFile = G.setFile();
    if (!Backup::copySQLite(setFile, target).ok)
        ShowWarning(QStringLiteral("本次备份不成功，请在系统管理页面手工备份数据。"), QStringLiteral("系统警告"));
}

void TfrmClose::backupNetwork()
{
    if (!dm)
        return;
    // Taken from the live connection, so the dump goes to the same server and database the
    // operator is working in.
    const db::ConnectParams set = dm->ADOCon.params();
    // The dump runs here, on the workstation, so it goes to a folder of the workstation: the
    // settings' backup folder, else "Backup" beside the program (the server's folder is the
    // server's, and empty on a default server set-up).
    const QString autoDir = QDir::fromNativeSeparators(G.AutoDir.trimmed());
    const QString folder = autoDir.isEmpty() ? G.AppDir + QStringLiteral("Backup/") : dirWithSlash(autoDir);
    const QString file = folder + G.LoginDBName + QStringLiteral("_Dbak") + stamp() + QStringLiteral(".Bak");
    Backup::Result r;
    {
        // The inner block ends the wait window's life before the failure box below is shown.
        PleaseWait wait(QStringLiteral("正在备份数据，请稍候..."));
        QCoreApplication::processEvents();
        if (!QDir().mkpath(folder))
            r = Backup::Result::fail(QStringLiteral("无法建立备份文件夹。"));
        else
            r = Backup::dumpPostgres(set, set.database, file);
    }
    if (!r.ok)
        Dialogs::box(Dialogs::Kind::System, QString(),
                     QStringLiteral("备份到文件夹 %1 失败：%2").arg(QDir::toNativeSeparators(folder), r.reason));
}

void TfrmClose::backupHosted()
{
    if (G.LoginUserCode != QLatin1String("admin")) {
        ShowInfo(QStringLiteral("请使用admin管理员帐号备份。"), QStringLiteral("友情提示"));
        return;
    }
    const QString autoDir = autoDirReady();
    if (autoDir.isEmpty() || !QFileInfo(autoDir).isDir()) {
        ShowInfo(QStringLiteral("备份目录不存在，请在系统管理-系统设置窗口重新设置备份目录。"), QStringLiteral("友情提示"));
        return;
    }
    // This path belongs to the server's file system. It serves here only to get the file name and
    // is not opened on this machine.
    const QString serverFile = hostedBackupDir() + HostedBackup::fileName(G.LoginDBName, stamp());
    // The server's folder is written as its own system writes it ("D:\...\"): the last part
    // is taken whichever separator it uses.
    const QString name = serverFile.section(QRegularExpression(QStringLiteral("[/\\\\]")), -1);
    // The local copy keeps the server's file name, inside the workstation's backup folder.
    const QString local = dirWithSlash(autoDir) + name;
    HostedBackup::Client client;
    client.host = G.ServerIP;
    try {
        // Settings are read and the key unsealed before the progress bar appears; a std::exception
        // from either ends the backup with its message, and no download is started.
        const IniFile ini(G.settingsPath());
        client.port = quint16(ini.readInteger(QStringLiteral("Servercfg"), QStringLiteral("BackupPort"), HostedBackup::Port));
        client.key = Crypto::unseal(ini.readString(QStringLiteral("Servercfg"), QStringLiteral("BackupKey")));
    } catch (const std::exception &e) {
        Dialogs::box(Dialogs::Kind::System, QString(), QString::fromStdString(e.what()));
        return;
    }
    lblWait->show();
    ProgressBar1->setValue(0);
    ProgressBar1->show();
    QCoreApplication::processEvents();
    const Backup::Result r = HostedBackup::download(client, name, local,
                                                   [this](qint64 received, qint64 size) {
                                                       // The bar counts kilobytes: sizes pass 2^31.
                                                       ProgressBar1->setMaximum(int(size / 1024) + 1);
                                                       // Uses the same unit as the maximum, which is one
                                                       // higher than the size in whole kilobytes. For
                                                       // 3,000,000 bytes the maximum is 2930 and the last
                                                       // value 2929. The extra one also keeps the maximum
                                                       // above 0, since a range of 0 to 0 turns a
                                                       // QProgressBar into a busy indicator.
                                                       ProgressBar1->setValue(int(received / 1024));
                                                       // The download holds this thread until it returns,
                                                       // so the bar and the window are repainted from here.
                                                       QCoreApplication::processEvents();
                                                   });
    lblWait->hide();
    ProgressBar1->hide();
    if (!r.ok)
        Dialogs::box(Dialogs::Kind::System, QString(), r.reason);
}
