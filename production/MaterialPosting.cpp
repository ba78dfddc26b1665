/*
 * Checks a bill that moves material between two warehouses and describes its two stock legs, one
 * out and one in. What differs by direction, chiefly which header column is the source, sits in
 * names; legs and prepareSave both read it, so they agree on the columns. prepareSave throws
 * BillRefused at the first failed check and puts the totals in the header only once the lines have
 * passed.
 */
#include "production/MaterialPosting.h"
#include "core/data/Schema.h"
#include "core/text/Common.h"

#include "platform/db/Money.h"
#include "platform/db/Query.h"

namespace {
bool number(const QVariant &v, db::Money *out)
{
    if (v.isNull() || !v.isValid())
        return false;
    if (v.typeId() == QMetaType::QString)
        return db::Money::parse(v.toString(), out);
    bool ok = false;
    v.toDouble(&ok);
    if (ok)
        *out = db::Money::fromVariant(v);
    return ok;
}

// The table and key names go into the SQL as they are, since names cannot be bound, so they must
// be literals in the code; the id is bound. An id that is not an integer is refused without a
// query.
bool listed(db::Connection &c, const char *table, const char *key, const QVariant &id)
{
    bool ok = false;
    const int n = id.toInt(&ok);
    if (!ok || id.isNull())
        return false;
    return c.scalar(QStringLiteral("SELECT %1 FROM %2 WHERE %1 = :i").arg(QLatin1String(key), QLatin1String(table)),
                    {{QStringLiteral(":i"), n}})
        .isValid();
}

struct Names {
    const char *outColumn, *inColumn;
    const char *noOut, *noIn, *noDepot, *remark;
};

const Names &names(MaterialPosting::Direction d)
{
    // CKid is the source of an issue but the destination of a return, and the other warehouse
    // column takes the opposite part.
    static const Names issue{"CKid", "inCKID", "请选择领料仓。", "请选择收料仓。", "请选择领料部门。", "CKNote"};
    static const Names back{"outCKID", "CKid", "请选择退料仓。", "请选择收料仓。", "请选择退料部门。", "RKNote"};
    return d == MaterialPosting::Issue ? issue : back;
}
} // namespace

MaterialPosting::MaterialPosting(const BillDef &def, db::Connection &c, Direction d) : BillPosting(def, c), m_dir(d) {}

std::vector<StockLeg> MaterialPosting::legs(Direction d)
{
    StockLeg out, in;
    out.warehouseColumn = QString::fromLatin1(names(d).outColumn);
    out.sign = -1;
    in.warehouseColumn = QString::fromLatin1(names(d).inColumn);
    in.sign = 1;
    for (StockLeg *l : {&out, &in}) {
        l->qtyColumn = QStringLiteral("SpQty");
        l->priceColumn = QStringLiteral("SpPrice");
        l->cost = StockLeg::QuantityOnly;
        l->label = d == Issue ? QStringLiteral("领料单") : QStringLiteral("退料单");
        l->shaded = false;
    }
    const QString kind = d == Issue ? QStringLiteral("领料") : QStringLiteral("退料");
    // For a return both words are the same, so the titles of its two legs differ only in 出库 and
    // 入库.
    const QString other = d == Issue ? QStringLiteral("收料") : QStringLiteral("退料");
    out.qtyTitle = (d == Issue ? kind : other) + QStringLiteral("出库数量");
    out.amountTitle = (d == Issue ? kind : other) + QStringLiteral("出库金额");
    in.qtyTitle = (d == Issue ? other : kind) + QStringLiteral("入库数量");
    in.amountTitle = (d == Issue ? other : kind) + QStringLiteral("入库金额");
    out.place = d == Issue ? 15 : 17;
    in.place = d == Issue ? 18 : 16;
    // An issue takes out first, a return puts in first.
    return d == Issue ? std::vector<StockLeg>{out, in} : std::vector<StockLeg>{in, out};
}

void MaterialPosting::prepareSave(BillData &data)
{
    const Names &n = names(m_dir);
    db::Connection &c = connection();
    // In the order the form asks: the returning warehouse before the receiving one.
    const bool issue = m_dir == Issue;
    // CKid comes first in both directions, so with both warehouses missing an issue reports
    // 请选择领料仓。 and a return 请选择收料仓。
    const std::pair<const char *, const char *> warehouses[] = {
        {issue ? n.outColumn : n.inColumn, issue ? n.noOut : n.noIn},
        {issue ? n.inColumn : n.outColumn, issue ? n.noIn : n.noOut}};
    for (const auto &[column, text] : warehouses)
        if (!listed(c, "ZlCKInfo", "ID", FieldOf(data.header, QString::fromLatin1(column))))
            throw BillRefused(QString::fromUtf8(text));
    if (!listed(c, "ZlEmployeeClass", "MainID", FieldOf(data.header, QStringLiteral("DepotID"))))
        throw BillRefused(QString::fromUtf8(n.noDepot));
    // The texts as long as their stored columns.
    const int remarkLimit = Schema::textLength(def().table, QString::fromLatin1(n.remark));
    // A limit of zero or less switches the length check off.
    const int noteLimit = Schema::textLength(def().linesTable(), QStringLiteral("SpNote"));
    if (remarkLimit > 0 && FieldOf(data.header, QString::fromLatin1(n.remark)).toString().size() > remarkLimit)
        throw BillRefused(QStringLiteral("摘要说明不能超过%1个字符。").arg(remarkLimit));
    if (data.lines.empty())
        throw BillRefused(incompleteText());
    db::Money qty, money;
    for (const QVariantMap &line : data.lines) {
        db::Money q, p, m;
        // The price only has to be a number; the totals use SpQty and SpMoney as entered, so lines
        // of 2 for 10 and 3 for 15 give 5 and 25.
        if (FieldOf(line, QStringLiteral("SpCode")).toString().trimmed().isEmpty()
            || FieldOf(line, QStringLiteral("SpName")).toString().trimmed().isEmpty()
            || !number(FieldOf(line, QStringLiteral("SpQty")), &q) || !number(FieldOf(line, QStringLiteral("SpPrice")), &p)
            || !number(FieldOf(line, QStringLiteral("SpMoney")), &m))
            throw BillRefused(incompleteText());
        if (noteLimit > 0 && FieldOf(line, QStringLiteral("SpNote")).toString().size() > noteLimit)
            throw BillRefused(QStringLiteral("第%1行备注不能超过%2个字符。").arg(FieldOf(line, QStringLiteral("SH")).toInt()).arg(noteLimit));
        qty += q;
        money += m;
    }
    // The totals are what the lines hold, exact on four places.
    data.header.insert(QStringLiteral("BillQty"), qty.toVariant());
    data.header.insert(QStringLiteral("BillMoney"), money.toVariant());
}
