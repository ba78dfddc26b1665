/*
 * Keeps the fixed list of lookup kinds and declares the bank, fee and lookup tables of the account
 * set. The Kinds array serves both lookupKind and the loop in declareLookupTables, so the name a
 * dialog works with and the table in the schema cannot drift apart.
 */
#include "basicdata/LookupTables.h"

namespace {
// Position carries meaning: lookupKind reads Kinds[kind - 1], so the rows must stay sorted by kind
// without gaps. A new kind also needs LookupKindCount raised; a count larger than the rows would
// compile and leave null names at the end.
const LookupKind Kinds[LookupKindCount] = {
    {1, "ZlSpColor", "SpColor", "商品颜色管理", "新增商品颜色", "输入新的商品颜色"},
    {2, "ZlSpPinPai", "SpPinPai", "商品品牌管理", "新增商品品牌", "输入新的商品品牌"},
    {3, "ZlSpKg", "SpKg", "商品规格管理", "新增商品规格", "输入新的商品规格"},
    {4, "ZlInOutType", "ClassName", "出入库类型管理", "新增出入库类型", "输入新的出入库类型"},
    {5, "ZlMoneyType", "MoneyType", "结算方式管理", "新增结算方式", "输入新的结算方式"},
    {6, "ZlDW", "DWName", "计量单位管理", "新增计量单位", "输入新的计量单位"},
};
} // namespace

const LookupKind *lookupKind(int kind)
{
    // Kind 4 gives Kinds[3], the ZlInOutType row; 0 and 7 both fall outside and give null.
    return kind >= 1 && kind <= LookupKindCount ? &Kinds[kind - 1] : nullptr;
}

void declareLookupTables(Schema::Catalog &c)
{
    const auto S = Schema::Scope::AccountSet;
    c.table(S, QStringLiteral("ZlBank"))
        .autoId(QStringLiteral("iID"))
        .text(QStringLiteral("BankName"), 50)
        .text(QStringLiteral("BankCode"), 50)
        .text(QStringLiteral("BankAddr"), 50)
        .text(QStringLiteral("BankMan"), 50)
        .money(QStringLiteral("BankMoney"), QStringLiteral("0"))
        .money(QStringLiteral("BankInitMoney"), QStringLiteral("0"))
        .text(QStringLiteral("BankNote"), 255)
        .text(QStringLiteral("OperMan"), 50)
        .dateTime(QStringLiteral("InputDate"))
        .dateTime(QStringLiteral("LastDate"));

    c.table(S, QStringLiteral("ZlFeeClass"))
        .autoId(QStringLiteral("ID"))
        .text(QStringLiteral("FeeName"), 255)
        .text(QStringLiteral("OperMan"), 255)
        .dateTime(QStringLiteral("InputDate"));

    // A key beside the name: after a change two rows may share a name.
    for (const LookupKind &k : Kinds)
        c.table(S, QString::fromLatin1(k.table))
            .autoId(QStringLiteral("ID"))
            .text(QString::fromLatin1(k.nameColumn), 50);
}
