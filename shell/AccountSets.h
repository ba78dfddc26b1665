#pragma once
#include "core/system/Dialogs.h"
#include "core/data/ServerConnection.h"
#include "platform/db/Connection.h"

#include <QString>
#include <vector>

// The list of account sets (MultiDBTable in data/MultiDB.MDB or in the server's MutilDB) and
// the single-user sets' files: listing, creating, deleting and the set passwords. No widgets;
// the chooser and the new-set dialog show the outcomes.
namespace AccountSetText {
inline const QString NoListFile =
    QStringLiteral("账套管理文件不存在，不能启动应用程序！请您与软件开发商联系。");
inline const QString ConnectFailed = QStringLiteral("连接失败：");
inline const QString RemoteFailed =
    QStringLiteral("连接到远程服务器失败，请点击【确定】按钮，配置服务器信息。");
inline const QString EmptyTenantList = QStringLiteral("账套列表为空，请确认UKEY是否正确？");
inline const QString ReadListFailed = QStringLiteral("读取账套管理文件失败。");
inline const QString Created = QStringLiteral("建立账套成功。");
inline const QString CreateFailed = QStringLiteral("建立账套失败。");
inline const QString TemplateName = QStringLiteral("系统演示账套，不能建立，请重新输入。");
inline const QString FileExists = QStringLiteral("该账套文件已存在，请重新输入。");
inline const QString NoName = QStringLiteral("请输入账套名称！");
inline const QString DeleteWrongPassword = QStringLiteral("您提供的账套密码不正确，不能删除。");
inline const QString Deleted = QStringLiteral("该账套已删除。");
inline const QString DeleteFailed = QStringLiteral("删除账套失败。");
inline const QString DeleteError = QStringLiteral("删除账套发生错误:");
inline const QString NewPasswordsDiffer = QStringLiteral("两次输入的新密码不一致，请重新输入。");
inline const QString PasswordChanged = QStringLiteral("该账套的新密码修改成功，请记住新密码。");
inline const QString OldPasswordWrong = QStringLiteral("输入的账套旧密码不正确，请重试。");
inline const QString ChangeFailed = QStringLiteral("修改失败：");
} // namespace AccountSetText

// Installation settings of account sets, section [Install] of SysSet.ini.
namespace AccountSetInstall {
inline const QString Section = QStringLiteral("Install");
// Default password of a new set: the clear text, or an argon2id hash when the installer
// would rather not show it in the prompts.
inline const QString DefaultPasswordKey = QStringLiteral("DefaultDBPwd");
inline const QString ShippedDefaultPassword = QStringLiteral("bq-r.lvx");
// Default database password of the server-settings dialog, sealed; empty when absent.
inline const QString DefaultServerPasswordKey = QStringLiteral("DefaultServerPwd");

QString defaultPassword(const QString &iniPath);
// What the prompts name as the default password.
QString defaultPasswordHint(const QString &configured);
// The stored form of a new set's password: the typed one (trimmed) or, when empty, the default.
QString storedPassword(const QString &typed, const QString &configuredDefault);
QString defaultServerPassword(const QString &iniPath);
} // namespace AccountSetInstall

struct AccountSetRow {
    QString DBName;
    QString DBData;
    QString DBNote;
};

// What an operation ends with: the box to show (none for a silent stop).
struct AccountSetOutcome {
    enum Code { Done, NoName, BadName, TemplateName, FileExists, CopyFailed, InsertFailed,
                NoFile, WrongPassword, PasswordsDiffer, Failed };
    Code code = Done;
    Dialogs::Kind kind = Dialogs::Kind::Information;
    QString text;

    bool ok() const { return code == Done; }
    static QString titleOf(Dialogs::Kind kind);
    void show() const;
};

class AccountSets {
public:
    // `list` is the open list connection; `dataDir` the folder of the set files (with "/").
    AccountSets(db::Connection &list, QString dataDir) : m_list(list), m_dataDir(std::move(dataDir)) {}

    // Single-user: opens data/MultiDB.MDB (owner read/write only). Throws db::DbError
    // with the ready message.
    static void openLocalList(db::Connection &list, const QString &dataDir);
    // Network mode: opens the server's list database by section Servercfg of the settings
    // file, with the please-wait window. Throws db::DbError with the ready message.
    static ServerConnection::Settings openServerList(db::Connection &list, const QString &iniPath);

    // Every row, or (hosted) only the rows of the tenant whose UKEY is `ukey`.
    std::vector<AccountSetRow> rows() const;
    std::vector<AccountSetRow> tenantRows(const QString &ukey) const;

    // The set's file; empty for a name that cannot be a file name.
    QString fileOf(const QString &name) const;
    bool fileExists(const QString &name) const;

    // A copy of the template plus the list row; a failure leaves no file behind.
    AccountSetOutcome create(const QString &name, const QString &password, const QString &note,
                             const QString &configuredDefault);
    // The set's file and its row, after checking the typed password.
    AccountSetOutcome remove(const QString &name, const QString &password);
    AccountSetOutcome changePassword(const QString &name, const QString &oldPassword,
                                     const QString &newPassword, const QString &repeated);

    // Completes or undoes what a killed creation or deletion left in the data folder, so
    // that the list and the files agree. Throws db::DbError when the list cannot be read.
    void tidy();

    // Whether the typed password (trimmed) opens the row's DBPwd; false without a row.
    bool checkPassword(const QString &name, const QString &typed) const;

private:
    std::vector<AccountSetRow> read(const QString &sql, const db::Binds &binds) const;

    db::Connection &m_list;
    QString m_dataDir;
};
