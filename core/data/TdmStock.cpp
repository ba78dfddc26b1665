/*
 * Proposes prices, checks stock, resolves names, fills two shared datasets and records last
 * prices. The helper first() gives an invalid QVariant when no row is found, which the name
 * lookups turn into an empty text. SaveLastPrices writes the StockInfo and LastPrice columns that
 * the price policies 2 and 3 read, so the column names must agree on both sides. ShowDBill and
 * IfShowStockWarning rewrite the command of a shared dataset and leave it open, so their result is
 * both the returned flag and the rows.
 */
#include "core/data/Tdm.h"
#include "core/data/Schema.h"
#include "core/system/Globals.h"
#include "core/text/Common.h"
#include "platform/db/Query.h"

namespace {

// First column of the first row, or an invalid value.
QVariant first(db::Connection &c, const QString &sql, const db::Binds &binds)
{
    db::Query q(c, sql);
    q.binds(binds);
    q.exec();
    return q.next() ? q.value(0) : QVariant();
}

db::Money money(db::Connection &c, const QString &sql, const db::Binds &binds)
{
    return db::Money::fromVariant(first(c, sql, binds));
}

QString idName(int id, const QVariant &name)
{
    // The name decides here, since an int id is always present: id 7 with an invalid name gives an
    // empty text, with "East " it gives "7)East".
    if (!name.isValid())
        return {};
    return QString::number(id) + QLatin1Char(')') + name.toString().trimmed();
}

// Finds the table among those of the account set; the result is null for a name the catalogue does
// not have.
const Schema::Table *catalogTable(const QString &name)
{
    return Schema::catalog().find(Schema::Scope::AccountSet, name.trimmed());
}

} // namespace

namespace {
// Policy 2: the warehouse's last price; 3: the partner's last price; 4: the fourth source.
db::Money proposed(db::Connection &c, int policy, const char *stockColumn, const char *partnerColumn,
                   const QString &cusCode, const QString &spCode, int ckId, const std::function<db::Money()> &fourth)
{
    // Two separate sets of binds, so that a statement gets only the placeholders it contains.
    const db::Binds stock{{":ck", ckId}, {":sp", spCode.trimmed()}};
    const db::Binds partner{{":cus", cusCode.trimmed()}, {":sp", spCode.trimmed()}};
    switch (policy) {
    case 2:
        return money(c, QStringLiteral("SELECT %1 FROM StockInfo WHERE StockID = :ck AND SpCode = :sp")
                            .arg(QLatin1String(stockColumn)), stock);
    case 3:
        return money(c, QStringLiteral("SELECT %1 FROM LastPrice WHERE CusCode = :cus AND SpCode = :sp")
                            .arg(QLatin1String(partnerColumn)), partner);
    case 4:
        // The fourth source is passed as a function, so its query runs under this policy alone.
        // The callers' lambdas capture by reference, which holds because the function is called
        // before proposed returns and is not kept.
        return fourth();
    default:
        // Any other policy, such as 1, runs no query and gives a default Money.
        return {};
    }
}
} // namespace

db::Money Tdm::GetJHPrice(const QString &cusCode, const QString &spCode, int ckId)
{
    // For purchases the fourth source is the SpMoney of the stock row.
    return proposed(ADOCon, G.JHPrice, "SpLastJHPrice", "LastJHPrice", cusCode, spCode, ckId,
                    [&] { return GetCosPrice(spCode, ckId); });
}

db::Money Tdm::GetSXPrice(const QString &cusCode, const QString &spCode, int ckId)
{
    // For sales the fourth source is the price agreed for this partner and item in CustomPrice;
    // ckId matters only under policy 2.
    return proposed(ADOCon, G.SXPrice, "SpLastSXPrice", "LastSXPrice", cusCode, spCode, ckId, [&] {
        return money(ADOCon, QStringLiteral("SELECT SpCusPrice FROM CustomPrice WHERE CusCode = :cus AND SpCode = :sp"),
                     {{":cus", cusCode.trimmed()}, {":sp", spCode.trimmed()}});
    });
}

// Reads SpMoney as stored. A stock row first made by SaveLastPrices has 0 there until something
// else writes it.
db::Money Tdm::GetCosPrice(const QString &spCode, int ckId)
{
    return money(ADOCon, QStringLiteral("SELECT SpMoney FROM StockInfo WHERE StockID = :ck AND SpCode = :sp"),
                 {{":ck", ckId}, {":sp", spCode.trimmed()}});
}

// True means that the stock is too low: 5 in stock against a qty of 8 gives true, 8 against 8
// gives false.
bool Tdm::CheckStock(const QString &spCode, int ckId, const db::Money &qty)
{
    // COALESCE makes a NULL count 0, so an invalid result stands for a missing row.
    const QVariant count = first(ADOCon, QStringLiteral("SELECT COALESCE(SpCount, 0) FROM StockInfo WHERE StockID = :ck AND SpCode = :sp"),
                                 {{":ck", ckId}, {":sp", spCode.trimmed()}});
    if (!count.isValid())
        return false;
    // Compared at four places, so a residue such as 0.3 - 0.1 is not below 0.2.
    return db::Money::fromVariant(count.toDouble()) < qty.round(4);
}

QString Tdm::GetDefaultCK()
{
    db::Query q(ADOCon, QStringLiteral("SELECT ID, CKName FROM ZlCKInfo WHERE CKName = :n"));
    q.bind(QStringLiteral(":n"), G.DefaultCK.trimmed());
    q.exec();
    // The label takes the name from the table rather than from the setting; a setting that matches
    // no row gives an empty text.
    return q.next() ? idName(q.value(0).toInt(), q.value(1)) : QString();
}

QString Tdm::GetCKInfo(int id)
{
    return idName(id, first(ADOCon, QStringLiteral("SELECT CKName FROM ZlCKInfo WHERE ID = :id"), {{":id", id}}));
}

QString Tdm::GetCKName(int id)
{
    return first(ADOCon, QStringLiteral("SELECT CKName FROM ZlCKInfo WHERE ID = :id"), {{":id", id}}).toString().trimmed();
}

QString Tdm::GetDepotInfo(int id) { return GetZlClassCodeAndName(QStringLiteral("ZlEmployeeClass"), id); }

QString Tdm::GetDepotName(int id)
{
    return first(ADOCon, QStringLiteral("SELECT ClassName FROM ZlEmployeeClass WHERE MainID = :id"), {{":id", id}})
        .toString()
        .trimmed();
}

QString Tdm::GetZlClassCodeAndName(const QString &tableName, int id)
{
    // A table name cannot be bound as a parameter, so it is matched against this list and the
    // list's own spelling goes into the SQL: " zlspclass" queries ZlSpClass. Any other name gives
    // an empty text without a query.
    static const QStringList classTables = {QStringLiteral("ZlSpClass"), QStringLiteral("ZlCustomClass"),
                                            QStringLiteral("ZlEmployeeClass")};
    for (const QString &table : classTables)
        if (table.compare(tableName.trimmed(), Qt::CaseInsensitive) == 0)
            return idName(id, first(ADOCon, QStringLiteral("SELECT ClassName FROM %1 WHERE MainID = :id").arg(table),
                                    {{":id", id}}));
    return {};
}

bool Tdm::HaveValue(const QString &tableName, const QString &fieldName, const QString &value)
{
    const Schema::Table *t = catalogTable(tableName);
    const Schema::Column *column = nullptr;
    // The loop variable must stay a reference, because column keeps its address after the loop.
    if (t)
        for (const Schema::Column &c : t->columns)
            if (c.name.compare(fieldName.trimmed(), Qt::CaseInsensitive) == 0)
                column = &c;
    // An unknown table leaves column null as well, so this one test also covers t, which is
    // dereferenced below.
    if (!column)
        throw db::DbError(QStringLiteral("数据表“%1”没有字段“%2”").arg(tableName.trimmed(), fieldName.trimmed()));
    // Names as the catalogue spells them, the value bound.
    return first(ADOCon, QStringLiteral("SELECT 1 FROM %1 WHERE %2 = :v LIMIT 1").arg(t->name, column->name),
                 {{":v", value.trimmed()}})
        .isValid();
}

// Kind 1 selects CKJHD; every other value selects SXCHD.
bool Tdm::ShowDBill(const QString &cusCode, int kind)
{
    const QString table = kind == 1 ? QStringLiteral("CKJHD") : QStringLiteral("SXCHD");
    const QString man = kind == 1 ? QStringLiteral("JHMan") : QStringLiteral("SXMan");
    // Lists the approved orders that have not fully arrived: 10 ordered with 4 arrived is listed,
    // 10 with 10 is not. An empty quantity counts as 0.
    QString sql = QStringLiteral(
                      "SELECT BillCode AS 订货单号, dDate AS 业务日期, ODate AS 交货日期, %1 AS 经办人, "
                      "UnitCode AS 往来单位编码, TheUnit AS 往来单位名称, BillMoney AS 单据金额, "
                      "NotGetMoney AS 优惠金额, GetedMoney AS 应收应付, SHMan AS 审核人, DHState AS 到货状态, "
                      "BillQty AS 订货总数量, BillDHQty AS 到货总数量 FROM %2 "
                      "WHERE IsSH = :yes AND COALESCE(BillDHQty, 0) < COALESCE(BillQty, 0)")
                      .arg(man, table);
    dsQrySelectDBill.Close();
    // The set is shared, so a :cus left from an earlier call must go: without a partner code the
    // new text has no such placeholder.
    dsQrySelectDBill.clearBinds();
    dsQrySelectDBill.bind(QStringLiteral(":yes"), true);
    if (!cusCode.trimmed().isEmpty()) {
        sql += QStringLiteral(" AND UnitCode = :cus");
        dsQrySelectDBill.bind(QStringLiteral(":cus"), cusCode.trimmed());
    }
    dsQrySelectDBill.setCommandText(sql);
    dsQrySelectDBill.Open();
    return !dsQrySelectDBill.IsEmpty();
}

bool Tdm::IfShowStockWarning()
{
    dsQryShowWarning.Close();
    dsQryShowWarning.clearBinds();
    // At four places, so a float residue equal to a limit is not outside it.
    const QString count = QStringLiteral("ROUND(CAST(COALESCE(b.SpCount, 0) AS NUMERIC), 4)");
    // Starts from the design text, not from the current command, so repeated calls do not pile up
    // conditions. A limit of 0 means no limit: with a count of 3, SpLow 5 lists the item and SpLow
    // 0 does not.
    dsQryShowWarning.setCommandText(
        CutWhere(dsQryShowWarning.designText())
        + QStringLiteral(" WHERE (%1 < ROUND(CAST(a.SpLow AS NUMERIC), 4) AND a.SpLow <> 0)"
                         " OR (%1 > ROUND(CAST(a.SpHi AS NUMERIC), 4) AND a.SpHi <> 0)")
              .arg(count));
    dsQryShowWarning.Open();
    return !dsQryShowWarning.IsEmpty();
}

// Fills two calculated fields of a row. A bill of 100 with a discount of 10 and 30 paid gives
// GetPay 90 and NoPay 60. The sums are done in Money and become double only at the end.
void Tdm::CaleField(db::DataSet &ds, int row)
{
    const db::Money bill = db::Money::fromVariant(ds.Value(row, QStringLiteral("BillMoney")));
    const db::Money discount = db::Money::fromVariant(ds.Value(row, QStringLiteral("NotGetMoney")));
    const db::Money paid = db::Money::fromVariant(ds.Value(row, QStringLiteral("GetedMoney")));
    ds.setCalcValue(row, QStringLiteral("GetPay"), (bill - discount).toDouble());
    ds.setCalcValue(row, QStringLiteral("NoPay"), (bill - discount - paid).toDouble());
}

bool Tdm::SaveLastPrices(LastPriceKind kind, int ckId, const QString &cusCode, const std::vector<LastPriceLine> &lines)
{
    return SaveLastPrices(ADOCon, kind, ckId, cusCode, lines);
}

// Takes a bill as field maps and passes its lines on in their order, which matters when an item
// occurs twice.
bool Tdm::SaveLastPrices(db::Connection &c, LastPriceKind kind, const QVariantMap &header,
                         const std::vector<QVariantMap> &lines)
{
    std::vector<LastPriceLine> prices;
    for (const QVariantMap &line : lines)
        prices.push_back({FieldOf(line, QStringLiteral("SpCode")).toString(), FieldOf(line, QStringLiteral("SpName")).toString(),
                          FieldOf(line, QStringLiteral("SpPrice"))});
    return SaveLastPrices(c, kind, FieldOf(header, QStringLiteral("CKid")).toInt(), FieldOf(header, QStringLiteral("UnitCode")).toString(),
                          prices);
}

bool Tdm::SaveLastPrices(db::Connection &c, LastPriceKind kind, int ckId, const QString &cusCode,
                         const std::vector<LastPriceLine> &lines)
{
    // Anything but Purchase is saved in the sale columns.
    const bool buy = kind == LastPriceKind::Purchase;
    const QString stockCol = buy ? QStringLiteral("SpLastJHPrice") : QStringLiteral("SpLastSXPrice");
    const QString partnerCol = buy ? QStringLiteral("LastJHPrice") : QStringLiteral("LastSXPrice");
    // Insert-or-update on the unique pairs: two saves at once neither fail nor duplicate.
    const QString stockSql = QStringLiteral(
                                 "INSERT INTO StockInfo (StockID, SpCode, SpName, SpCount, SpMoney, %1) "
                                 "VALUES (:ck, :sp, :name, 0, 0, :p) "
                                 "ON CONFLICT (StockID, SpCode) DO UPDATE SET %1 = excluded.%1, SpName = excluded.SpName")
                                 .arg(stockCol);
    // Only the column of this kind is updated, so a purchase leaves the partner's last sale price
    // as it was. With an empty partner code this statement is skipped and the stock row alone is
    // written.
    const QString partnerSql = QStringLiteral(
                                   "INSERT INTO LastPrice (CusCode, SpCode, %1) VALUES (:cus, :sp, :p) "
                                   "ON CONFLICT (CusCode, SpCode) DO UPDATE SET %1 = excluded.%1")
                                   .arg(partnerCol);
    const QString cus = cusCode.trimmed();
    try {
        db::Transaction t(c);
        // All lines share one transaction. Lines without an item code or price are skipped, but a
        // price of 0 is saved. If an item occurs twice with 5 and then 6, 6 remains.
        for (const LastPriceLine &line : lines) {
            const QString sp = line.spCode.trimmed();
            if (sp.isEmpty() || !line.price.isValid() || line.price.isNull() || line.price.toString().trimmed().isEmpty())
                continue;
            const QVariant price = db::Money::fromVariant(line.price).toVariant();
            // The zero count and SpMoney apply only to a new row; an existing one keeps its own,
            // since the update sets just the price and the name.
            c.exec(stockSql, {{":ck", ckId}, {":sp", sp}, {":name", line.spName}, {":p", price}});
            if (!cus.isEmpty())
                c.exec(partnerSql, {{":cus", cus}, {":sp", sp}, {":p", price}});
        }
        // Commit stands inside the try, so a DbError raised here also returns false.
        t.commit();
        return true;
    } catch (const db::DbError &) {
        return false;
    }
}
