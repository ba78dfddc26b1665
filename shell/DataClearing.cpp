/*
 * Empties chosen tables of an account set in one transaction. A fixed list, built from the master
 * tables and the bill registry, serves both as the choice on offer and as the filter for what the
 * caller asks. Names that pass it and exist in this database are deleted from in list order; the
 * outcome reports skipped names and, on failure, the table and the reason.
 */
#include "shell/DataClearing.h"
#include "core/bill/BillTypes.h"
#include "core/data/Schema.h"

#include <QSet>

#include <algorithm>

namespace DataClearing {

std::vector<Entry> entries()
{
    static const char *const masters[][2] = {
        {"ZlEmployeeClass", "清空职员分类表"}, {"ZlCustomClass", "清空往来单位分类表"},
        {"CustomPrice", "清空客户价格表"},     {"ClassPrice", "清空分类价格表"},
        {"LastPrice", "清空最后一次价格表"},   {"ZlSpClass", "清空商品分类表"},
        {"ZlSpColor", "清空商品颜色表"},       {"ZlSpKg", "清空商品规格表"},
        {"ZlSpPinPai", "清空商品品牌表"},      {"ZlCKInfo", "清空仓库信息表"},
        {"ZlEmployee", "清空职员信息表"},      {"ZlCustom", "清空往来单位表"},
        {"ZlSpInfo", "清空商品资料表"},        {"ZlFeeClass", "清空费用项目类别表"},
        {"ZlBank", "清空银行帐户信息表"},      {"StockInfo", "清空库存表"},
    };
    std::vector<Entry> list;
    for (const auto &m : masters)
        list.push_back({QString::fromLatin1(m[0]), QString::fromUtf8(m[1])});
    // Then each bill type's table once, as the registry orders them.
    for (const BillDef &d : BillTypes::all()) {
        // A table already listed is not added again, whatever its letter case; a bill type with no
        // clearing text stays out.
        const bool listed = std::any_of(list.begin(), list.end(), [&](const Entry &e) {
            return e.table.compare(d.table, Qt::CaseInsensitive) == 0;
        });
        if (!listed && !d.clearingText.isEmpty())
            list.push_back({d.table, d.clearingText});
    }
    return list;
}

bool declared(const QString &table)
{
    Schema::declareAll();
    return Schema::catalog().find(Schema::Scope::AccountSet, table) != nullptr;
}

Outcome clear(db::Connection &c, const QStringList &tables, const std::function<void(const QString &)> &before)
{
    Outcome out;
    // The tables this database holds, as an older book may lack some it declares.
    QSet<QString> made;
    for (const QString &t : c.tables())
        made.insert(t.toLower());
    auto exists = [&](const QString &t) { return declared(t) && made.contains(t.toLower()); };
    // Names reach the statements only from the fixed list.
    QStringList chosen;
    // Walking the list instead of `tables` makes the order independent of the caller, drops
    // repeats and ignores names the list lacks.
    for (const Entry &e : entries()) {
        const QString &name = e.table;
        if (!tables.contains(name, Qt::CaseInsensitive))
            continue;
        if (exists(name))
            chosen << name;
        else
            out.notDeclared << name;
    }
    db::Transaction t(c);
    for (const QString &table : chosen) {
        if (before)
            before(table);
        try {
            // Lines go first: nothing cascades from a bill to its lines.
            const QString lines = table + QStringLiteral("_2");
            // Tables without a lines table are passed over, as a DELETE on a missing table would
            // fail the whole clearing.
            if (exists(lines))
                c.exec(QStringLiteral("DELETE FROM ") + lines);
            c.exec(QStringLiteral("DELETE FROM ") + table);
        } catch (const db::DbError &e) {
            out.ok = false;
            out.failedTable = table;
            out.reason = e.message();
            return out;   // the transaction rolls everything back
        }
    }
    try {
        // A failed commit leaves failedTable empty, since no single table's statement failed.
        t.commit();
    } catch (const db::DbError &e) {
        out.ok = false;
        out.reason = e.message();
    }
    return out;
}

} // namespace DataClearing
