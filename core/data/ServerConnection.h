#pragma once
#include "platform/db/Connection.h"

#include <QString>

class IniFile;

// Reaching the database server from section Servercfg of SysSet.ini: shared by the data
// module and the account-set chooser, which runs before the data module exists.
namespace ServerConnection {

// The account-set list database on the server; tests use one of their own.
inline const QString DefaultListDatabase = QStringLiteral("MutilDB");
QString listDatabase();
void setListDatabaseOverride(const QString &name);   // empty: back to MutilDB

struct Settings {
    int LinkFlag = 1;
    QString ServerIP;
    QString ServerPort;     // trimmed
    QString LoginNetName;   // trimmed
    QString PWD;            // unsealed, trimmed
    QString WEBURL;
    QString WanUser;        // trimmed
    QString WanPsw;         // unsealed, trimmed
    QString UKEY;
    QString TlsCaFile;      // trimmed; set: the server's certificate is checked against it
    bool NoTls = false;     // the administrator's choice: the server has no TLS
};
// Throws std::runtime_error when a sealed password cannot be opened (key file unreadable).
Settings read(const IniFile &ini);

// After a successful connection: a server password still stored in the older reversible
// form is written back sealed, the rest of the file as it was.
void sealOldPassword(const QString &iniPath);

// The address-lookup service (LinkFlag 2): the address, or "无效IP地址" after the error box
// for the reply; throws db::DbError when the request itself fails.
QString lookupAddress(const QString &webUrl, const QString &user, const QString &password, int timeoutSec);

// Connection parameters for `catalog` at `address`; throws db::DbError for a bad port.
db::ConnectParams params(const Settings &s, const QString &address, const QString &catalog);

} // namespace ServerConnection
