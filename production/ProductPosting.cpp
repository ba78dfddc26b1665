/*
 * Checks a product bill or a BOM before it is saved, and describes how a product bill moves stock.
 * The direction fixed at construction picks the refusal texts, while the stock legs come from a
 * static method, so a bill definition can ask for them without a posting. A failed check throws
 * BillRefused at once, so only the first problem found is reported.
 */
#include "production/ProductPosting.h"
#include "core/text/Common.h"

#include "core/system/Globals.h"
#include "platform/db/Query.h"

namespace {
// Null and invalid variants fail first. Text must satisfy Money::parse, while other types must
// convert to double, so a numeric zero passes.
bool valueIsNumber(const QVariant &v)
{
    if (v.isNull() || !v.isValid())
        return false;
    if (v.typeId() == QMetaType::QString) {
        db::Money m;
        return db::Money::parse(v.toString(), &m);
    }
    bool ok = false;
    v.toDouble(&ok);
    return ok;
}

// An id that does not convert to an integer, such as "abc", fails without a query. Otherwise each
// call costs one lookup, so a complete bill of 20 lines makes 21 with its header.
bool warehouseListed(db::Connection &c, const QVariant &id)
{
    bool ok = false;
    const int n = id.toInt(&ok);
    if (!ok || id.isNull())
        return false;
    return c.scalar(QStringLiteral("SELECT ID FROM ZlCKInfo WHERE ID = :i"), {{QStringLiteral(":i"), n}}).isValid();
}
} // namespace

ProductPosting::ProductPosting(const BillDef &def, db::Connection &c, Direction d) : BillPosting(def, c), m_dir(d) {}

// The two legs carry opposite signs. Assembling 2 products from a line of 6 parts posts +2 and -6;
// disassembling posts -2 and +6. The incoming leg is the one marked Adding, the outgoing one
// QuantityOnly. The product comes first in the result either way.
std::vector<StockLeg> ProductPosting::legs(Direction d)
{
    StockLeg product;
    product.fromHeader = true;
    product.warehouseColumn = QStringLiteral("CKid");
    product.qtyColumn = QStringLiteral("SpQty");
    product.priceColumn = QStringLiteral("SpPrice");
    product.amountColumn = QStringLiteral("SpMoney");
    StockLeg parts;
    parts.warehouseFromLine = true;
    parts.warehouseColumn = QStringLiteral("CKID");
    parts.qtyColumn = QStringLiteral("SpQty");
    parts.priceColumn = QStringLiteral("SpPrice");
    parts.amountColumn = QStringLiteral("SpMoney");
    const bool in = d == Assemble;
    product.sign = in ? 1 : -1;
    product.cost = in ? StockLeg::Adding : StockLeg::QuantityOnly;
    parts.sign = in ? -1 : 1;
    parts.cost = in ? StockLeg::QuantityOnly : StockLeg::Adding;
    product.label = in ? QStringLiteral("商品组装入库") : QStringLiteral("商品拆卸出库");
    product.qtyTitle = in ? QStringLiteral("组装入库数量") : QStringLiteral("拆卸出库数量");
    product.amountTitle = in ? QStringLiteral("组装入库金额") : QStringLiteral("拆卸出库金额");
    product.place = in ? 11 : 14;
    parts.label = in ? QStringLiteral("商品组装出库") : QStringLiteral("商品拆卸入库");
    parts.qtyTitle = in ? QStringLiteral("组装出库数量") : QStringLiteral("拆卸入库数量");
    parts.amountTitle = in ? QStringLiteral("组装出库金额") : QStringLiteral("拆卸入库金额");
    parts.place = in ? 12 : 13;
    return {product, parts};
}

QString ProductPosting::incompleteText(Direction d)
{
    return d == Assemble ? QStringLiteral("表格中的商品资料填写不完整。如，组装数量，单价，所在仓库等")
                         : QStringLiteral("表格中的货品资料填写不完整。如，拆卸数量，单价，所在仓库等");
}

// The header warehouse has a message of its own; other failures share the incomplete text. The
// data is only read here.
void ProductPosting::prepareSave(BillData &data)
{
    const QString incomplete = incompleteText(m_dir);
    if (!warehouseListed(connection(), FieldOf(data.header, QStringLiteral("CKid"))))
        throw BillRefused(m_dir == Assemble ? QStringLiteral("请选择收货仓库。") : QStringLiteral("请选择发货仓库。"));
    for (const char *n : {"SpQty", "SpPrice", "SpMoney"})
        if (!valueIsNumber(FieldOf(data.header, QString::fromLatin1(n))))
            throw BillRefused(incomplete);
    if (data.lines.empty())
        throw BillRefused(incomplete);
    for (const QVariantMap &line : data.lines) {
        if (FieldOf(line, QStringLiteral("SpName")).toString().trimmed().isEmpty()
            || !warehouseListed(connection(), FieldOf(line, QStringLiteral("CKID"))))
            throw BillRefused(incomplete);
        for (const char *n : {"SpQty", "SpPrice", "SpMoney"})
            if (!valueIsNumber(FieldOf(line, QString::fromLatin1(n))))
                throw BillRefused(incomplete);
    }
}

// The name is stamped before the lines are checked, so a refused save has already changed the
// header passed in.
void BomPosting::prepareSave(BillData &data)
{
    // A BOM names whoever saved it last.
    data.header.insert(QStringLiteral("OperMan"), G.LoginUserName);
    for (const QVariantMap &line : data.lines)
        for (const char *n : {"SpQty", "SpPrice", "SpMoney"})
            if (!valueIsNumber(FieldOf(line, QString::fromLatin1(n))))
                throw BillRefused(QStringLiteral("表格中的配料填写不完整。如数量, 成本单价等"));
}
