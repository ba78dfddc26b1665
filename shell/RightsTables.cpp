#include "shell/RightsTables.h"
#include "core/system/Crypto.h"
#include "shell/OperatorStore.h"
#include "shell/RightsCatalog.h"
#include "platform/db/Query.h"

using Schema::Scope;


void declareRightsTables(Schema::Catalog &c)
{
    // Password and answer columns hold argon2id strings (about 100 characters).
    c.table(Scope::AccountSet, QStringLiteral("ZlUserInfo"))
        .text(QStringLiteral("UserCode"), 10).notNull()
        .text(QStringLiteral("UserName"), 20)
        .text(QStringLiteral("UserPassWord"), 255)
        .text(QStringLiteral("UserNote"), 255)
        .integer(QStringLiteral("UseState"), QStringLiteral("1"))
        .text(QStringLiteral("UserWenTi"), 50)
        .text(QStringLiteral("UserDaan"), 255)
        .key({QStringLiteral("UserCode")})
        .seed([](db::Connection &con) {
            // The built-in operator starts with the empty password the login dialog announces.
            con.exec(QStringLiteral("INSERT INTO ZlUserInfo (UserCode, UserName, UserPassWord, UserNote, "
                                    "UseState, UserWenTi, UserDaan) VALUES (:c, :n, :p, :note, 1, '', :d)"),
                     {{":c", OperatorStore::Admin},
                      {":n", OperatorStore::AdminName},
                      {":p", Crypto::hashPassword(QString())},
                      {":note", QStringLiteral("系统内置的管理员帐号")},
                      {":d", QString()}});
        });

    c.table(Scope::AccountSet, QStringLiteral("ZlFunModule"))
        .integer(QStringLiteral("MainKey")).notNull()
        .integer(QStringLiteral("UpKey"), QStringLiteral("0"))
        .text(QStringLiteral("ModuleEnName"), 50)
        .text(QStringLiteral("ModuleChName"), 50)
        .integer(QStringLiteral("IfForm"), QStringLiteral("0"))
        .key({QStringLiteral("MainKey")})
        .seed([](db::Connection &con) {
            db::Query ins(con, QStringLiteral("INSERT INTO ZlFunModule (MainKey, UpKey, ModuleEnName, "
                                              "ModuleChName, IfForm) VALUES (:k, :up, :en, :ch, :f)"));
            for (const auto &e : RightsCatalog::entries()) {
                ins.bind(QStringLiteral(":k"), e.MainKey)
                    .bind(QStringLiteral(":up"), e.UpKey)
                    .bind(QStringLiteral(":en"), e.ModuleEnName)
                    .bind(QStringLiteral(":ch"), e.ModuleChName)
                    .bind(QStringLiteral(":f"), e.IfForm);
                ins.exec();
            }
        });

    c.table(Scope::AccountSet, QStringLiteral("ZlUserModule"))
        .text(QStringLiteral("UserCode"), 10).notNull()
        .integer(QStringLiteral("MainKey")).notNull()
        .integer(QStringLiteral("UpKey"), QStringLiteral("0"))
        .text(QStringLiteral("ModuleEnName"), 50)
        .text(QStringLiteral("ModuleChName"), 50)
        .integer(QStringLiteral("IfForm"), QStringLiteral("0"))
        .integer(QStringLiteral("CanPop"), QStringLiteral("0"))
        .key({QStringLiteral("UserCode"), QStringLiteral("MainKey")})
        .seed([](db::Connection &con) { OperatorStore::grantModules(con, OperatorStore::Admin, 1); });
}
