/*
 * Declares the three tables behind operator rights: the operators, the catalogue of what can be
 * permitted, and one row per operator and catalogue entry. Their seeds write the built-in
 * operator, the catalogue from RightsCatalog::entries() and that operator's rights. A catalogue
 * that lacks keys is detected by catalogueBehind() and completed by addMissingRights(), while
 * tickRowsAboveHeldItems() adapts rights saved under an older rule. The helpers write through the
 * connection they are handed and open no transaction themselves.
 */
#include "shell/RightsTables.h"
#include "core/system/Crypto.h"
#include "shell/OperatorStore.h"
#include "shell/RightsCatalog.h"
#include "platform/db/Query.h"

#include <QHash>
#include <QSet>

using Schema::Scope;

namespace {

// The catalogue keys a set holds.
QSet<int> storedKeys(db::Connection &con)
{
    QSet<int> keys;
    db::Query q(con, QStringLiteral("SELECT MainKey FROM ZlFunModule"));
    q.exec();
    while (q.next())
        keys.insert(q.value(0).toInt());
    return keys;
}

// True as soon as one entry of the code has no stored key. Only keys are compared: a changed
// caption or parent does not count as behind, and stored keys the code no longer has are ignored.
bool catalogueBehind(db::Connection &con)
{
    const QSet<int> keys = storedKeys(con);
    for (const auto &e : RightsCatalog::entries())
        if (!keys.contains(e.MainKey))
            return true;
    return false;
}

// The catalogue rows whose keys are not in `stored`; the entries written.
QList<RightsCatalog::Entry> insertCatalogue(db::Connection &con, const QSet<int> &stored)
{
    QList<RightsCatalog::Entry> added;
    db::Query ins(con, QStringLiteral("INSERT INTO ZlFunModule (MainKey, UpKey, ModuleEnName, ModuleChName, IfForm) "
                                      "VALUES (:k, :up, :en, :ch, :f)"));
    // Skipping stored keys keeps the insert from breaking the primary key on MainKey. The table's
    // seed passes an empty set, so there every entry is written.
    for (const auto &e : RightsCatalog::entries()) {
        if (stored.contains(e.MainKey))
            continue;
        ins.bind(QStringLiteral(":k"), e.MainKey)
            .bind(QStringLiteral(":up"), e.UpKey)
            .bind(QStringLiteral(":en"), e.ModuleEnName)
            .bind(QStringLiteral(":ch"), e.ModuleChName)
            .bind(QStringLiteral(":f"), e.IfForm);
        ins.exec();
        added << e;
    }
    return added;
}

// Catalogue rows a newer build brings (a page added since the set was made), each with a row
// for every operator: the built-in one may use it, the others not until the administrator
// grants it.
void addMissingRights(db::Connection &con)
{
    // The SELECT yields one row per operator, with the entry's values as constants. In a set with
    // admin and two others, one new entry adds three rows: CanPop 1 for admin, 0 for the other
    // two. NOT EXISTS passes over operators who already have the key, which would otherwise
    // collide with the primary key of UserCode and MainKey. The CASTs state the type of parameters
    // that stand alone in the select list.
    db::Query grant(con, QStringLiteral("INSERT INTO ZlUserModule (UserCode, MainKey, UpKey, ModuleEnName, "
                                        "ModuleChName, IfForm, CanPop) SELECT UserCode, CAST(:k AS INTEGER), CAST(:up AS INTEGER), "
                                        "CAST(:en AS VARCHAR(50)), CAST(:ch AS VARCHAR(50)), CAST(:f AS INTEGER), "
                                        "CASE WHEN UserCode = :admin THEN 1 ELSE 0 END FROM ZlUserInfo u "
                                        "WHERE NOT EXISTS (SELECT 1 FROM ZlUserModule m WHERE m.UserCode = u.UserCode "
                                        "AND m.MainKey = :k2)"));
    // The stored keys are read before the first insert, and rights rows are made just for the
    // entries written now. An operator who lacks a row for an entry already in the catalogue does
    // not get it here.
    for (const auto &e : insertCatalogue(con, storedKeys(con))) {
        // The same key is bound under two names, :k for the new row and :k2 for the subquery.
        grant.bind(QStringLiteral(":k"), e.MainKey)
            .bind(QStringLiteral(":k2"), e.MainKey)
            .bind(QStringLiteral(":up"), e.UpKey)
            .bind(QStringLiteral(":en"), e.ModuleEnName)
            .bind(QStringLiteral(":ch"), e.ModuleChName)
            .bind(QStringLiteral(":f"), e.IfForm)
            .bind(QStringLiteral(":admin"), OperatorStore::Admin);
        grant.exec();
    }
}

// Before a right needed every row above it ticked, an item held by its own tick: each row
// above an item an operator holds is ticked, so that no one loses what they could do.
void tickRowsAboveHeldItems(db::Connection &con)
{
    struct Row {
        int upKey, ifForm, canPop;
    };
    // Grouped by operator because the same MainKey occurs once for each of them, and a walk up the
    // tree must stay within one operator's rows.
    QHash<QString, QHash<int, Row>> byOperator;
    db::Query q(con, QStringLiteral("SELECT UserCode, MainKey, UpKey, IfForm, CanPop FROM ZlUserModule"));
    q.exec();
    while (q.next())
        byOperator[q.value(0).toString()].insert(q.value(1).toInt(), {q.value(2).toInt(), q.value(3).toInt(), q.value(4).toInt()});
    db::Query tick(con, QStringLiteral("UPDATE ZlUserModule SET CanPop = 1 WHERE UserCode = :u AND MainKey = :k"));
    for (auto op = byOperator.constBegin(); op != byOperator.constEnd(); ++op) {
        const QHash<int, Row> &rows = op.value();
        // Collects the parents of this operator's held items. A walk stops at UpKey 0, at a parent
        // without a row, or at one already collected, whose own parents were followed then. A held
        // item 30200 with UpKey 3 adds 3; the UpKey 0 of row 3 ends the walk.
        QSet<int> above;
        for (auto r = rows.constBegin(); r != rows.constEnd(); ++r) {
            // Ticked groups and buttons (IfForm 0) start no walk; it takes an item with both
            // IfForm and CanPop at 1.
            if (r->ifForm != 1 || r->canPop != 1)
                continue;
            // A loop in the keys ends the walk.
            for (int up = r->upKey; up != 0 && rows.contains(up) && !above.contains(up); up = rows.value(up).upKey)
                above.insert(up);
        }
        // Rows already ticked are left alone, so running this a second time on the same data
        // updates nothing.
        for (int key : above)
            if (rows.value(key).canPop != 1)
                tick.bind(QStringLiteral(":u"), op.key()).bind(QStringLiteral(":k"), key).exec();
    }
}

} // namespace


// There is no connection here: the functions given to seed, refresh and since receive one when
// they are called.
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

    // insertCatalogue() serves both paths. The seed writes all entries; refresh is given the test
    // and the repair, and the repair works out the lacking keys again for itself.
    c.table(Scope::AccountSet, QStringLiteral("ZlFunModule"))
        .integer(QStringLiteral("MainKey")).notNull()
        .integer(QStringLiteral("UpKey"), QStringLiteral("0"))
        .text(QStringLiteral("ModuleEnName"), 50)
        .text(QStringLiteral("ModuleChName"), 50)
        .integer(QStringLiteral("IfForm"), QStringLiteral("0"))
        .key({QStringLiteral("MainKey")})
        .seed([](db::Connection &con) { insertCatalogue(con, {}); })
        .refresh(catalogueBehind, addMissingRights);

    // The two-column key allows one row per operator and entry. UpKey, the names and IfForm are
    // copies of the catalogue's values, so changing a ZlFunModule row does not by itself change
    // them here. The seed allows the built-in operator every entry.
    c.table(Scope::AccountSet, QStringLiteral("ZlUserModule"))
        .text(QStringLiteral("UserCode"), 10).notNull()
        .integer(QStringLiteral("MainKey")).notNull()
        .integer(QStringLiteral("UpKey"), QStringLiteral("0"))
        .text(QStringLiteral("ModuleEnName"), 50)
        .text(QStringLiteral("ModuleChName"), 50)
        .integer(QStringLiteral("IfForm"), QStringLiteral("0"))
        .integer(QStringLiteral("CanPop"), QStringLiteral("0"))
        .key({QStringLiteral("UserCode"), QStringLiteral("MainKey")})
        .seed([](db::Connection &con) { OperatorStore::grantModules(con, OperatorStore::Admin, 1); })
        .since(4, tickRowsAboveHeldItems);
}
