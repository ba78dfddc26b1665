/*
 * Defines opening balances and advances for the sales and the purchase side and carries out their
 * rules on save, delete and audit. Kind 1 is the receivable side, 2 the payable one; both share a
 * table and are told apart by BillType. Opening balances are guarded by a look for settlement
 * lines that refer to them, while advances move the partner's advance and a money account when
 * audited or un-audited.
 */
#include "finance/MoneyBills.h"
#include "core/report/BillKinds.h"

#include "core/data/Tdm.h"
#include "finance/Settlement.h"
#include "platform/db/Query.h"

namespace {

// Receivables are settled by receipt lines, payables by payment lines; a kind other than 1 falls
// to the latter.
QString settleLines(int kind) { return kind == 1 ? QStringLiteral("SXSK_2") : QStringLiteral("JHFK_2"); }
} // namespace

namespace MoneyBills {

// Only the edit, audit and un-audit texts are set, so the caller's texts for missing rows and
// deletion survive.
void draftTexts(BillDef::Texts &t)
{
    t.auditedEdit = QStringLiteral("本单据已审核，修改失败，请作去审处理后再修改。");
    t.auditedDelete = QStringLiteral("本单据已审核不能删除，请作去审处理后再删除。");
    t.alreadyAudited = QStringLiteral("此单据已经处于审核状态，不需执行此操作。");
    t.alreadyUnaudited = QStringLiteral("此单据已经处于去审核状态，不需执行此操作。");
    t.auditOk = QStringLiteral("单据审核成功。");
    t.auditFailed = QStringLiteral("单据审核失败。");
    t.unauditOk = QStringLiteral("单据去审核成功。");
    t.unauditFailed = QStringLiteral("单据去审核失败。");
}

BillDef opening(int kind)
{
    const bool ys = kind == 1;
    BillDef d = namedBill("ZlInitMoney", ys ? "YS." : "YF.", "InMan", "InNote", ys ? "mmYsMoney" : "mmYfMoney",
                          ys ? "应收账款期初管理" : "应付账款期初管理", ys ? "期初应收款" : "期初应付款", nullptr,
                          btCKJH, dm ? (ys ? &dm->dsQryYsMoney : &dm->dsQryYfMoney) : nullptr, "frmEditInitMoney");
    d.lineless = true;
    d.savedAudited = true;
    d.clearingText = QStringLiteral("清空期初账款表");
    // ZlInitMoney holds both kinds, so this column and value are what separate a receivable's rows
    // from a payable's.
    d.kindColumn = QStringLiteral("BillType");
    d.kind = kind;
    d.texts.noRow = QStringLiteral("当前没有期初账款管理记录。");
    d.texts.deleteQuestion = QStringLiteral("是否真的要删除当前选中的期初账款信息。");
    d.posting = [](const BillDef &def, db::Connection &c) -> std::unique_ptr<BillPosting> {
        return std::make_unique<OpeningBalancePosting>(def, c);
    };
    return d;
}

BillDef advance(int kind)
{
    const bool rs = kind == 1;
    BillDef d = namedBill("YSYFMoney", rs ? "RS." : "RF.", "yyMan", "yyNote", rs ? "mmYs" : "mmYf",
                          rs ? "预收款单据管理" : "预付款单据管理", rs ? "预收款" : "预付款", nullptr, btCKJH,
                          dm ? (rs ? &dm->dsQryrsMoney : &dm->dsQryRFMoney) : nullptr, "frmYsYfMoneyBill");
    d.lineless = true;
    d.clearingText = QStringLiteral("清空预收预付款单");
    d.kindColumn = QStringLiteral("BillType");
    d.kind = kind;
    auto &t = d.texts;
    t.noRow = rs ? QStringLiteral("当前没有预收款信息。") : QStringLiteral("当前没有预付款信息。");
    t.auditNoRow = t.unauditNoRow = rs ? QStringLiteral("没有预收款单据。") : QStringLiteral("没有预付款单据。");
    t.deleteQuestion = rs ? QStringLiteral("是否真的要删除当前选中的预收款信息。") : QStringLiteral("是否真的要删除当前选中的预付款信息。");
    draftTexts(t);
    d.posting = [](const BillDef &def, db::Connection &c) -> std::unique_ptr<BillPosting> {
        return std::make_unique<AdvancePosting>(def, c);
    };
    return d;
}

} // namespace MoneyBills

bool OpeningBalancePosting::settled(db::Connection &c, int kind, const QString &code)
{
    return referencedBy(c, settleLines(kind), code);
}

void OpeningBalancePosting::prepareSave(BillData &data)
{
    // Only receipts and payments change what was settled.
    if (data.isNew())
        data.header.insert(QStringLiteral("GetedMoney"), 0);
    else
        data.header.remove(QStringLiteral("GetedMoney"));
}

// An edit is refused once a receipt or payment line names the bill. A new bill is refused if the
// partner already has an opening balance of the same kind; a receivable does not block a payable.
void OpeningBalancePosting::insideSave(const BillData &data)
{
    const int kind = def().kind;
    if (!data.isNew()) {
        if (settled(connection(), kind, data.code()))
            throw BillRefused(kind == 1 ? QStringLiteral("不能修改，原因：在销售收款单管理中已有本单据的收款记录")
                                        : QStringLiteral("不能修改，原因：在采购付款单管理中已有本单据的付款记录"));
        return;
    }
    db::Query q(connection(), QStringLiteral("SELECT BillCode FROM ZlInitMoney WHERE UnitCode = :u AND BillType = :k LIMIT 1"));
    // The code is trimmed so that blanks around the entered text do not hide an existing balance.
    q.bind(QStringLiteral(":u"), data.header.value(QStringLiteral("UnitCode")).toString().trimmed()).bind(QStringLiteral(":k"), kind);
    q.exec();
    if (q.next())
        throw BillRefused(QStringLiteral("提示：此往来单位的期初金额已经录入，请选择其它的往来单位。"));
}

// Deleting follows the same rule as editing: the settlement lines would otherwise point to a bill
// that is gone.
void OpeningBalancePosting::insideRemove(const QString &code)
{
    if (settled(connection(), def().kind, code))
        throw BillRefused(def().kind == 1 ? QStringLiteral("不能删除，原因：在销售收款单管理中已有本单据的收款记录")
                                          : QStringLiteral("不能删除，原因：在采购付款单管理中已有本单据的付款记录"));
}

// The direction flips both postings, the kind only the account's. Auditing an advance receipt of
// 100 posts +100 to the partner's advance and +100 to the account; an advance payment of 100 posts
// +100 and -100. Un-auditing posts the opposite of each, from the stored row.
void AdvancePosting::post(const BillData &stored, int direction)
{
    const int kind = def().kind;
    const db::Money amount = db::Money::fromVariant(stored.header.value(QStringLiteral("yyMoney")));
    const db::Money signedAmount = direction > 0 ? amount : -amount;
    Settlement::postAdvance(connection(), kind == 1 ? Settlement::Side::Sales : Settlement::Side::Purchase,
                            stored.header.value(QStringLiteral("CusCode")).toString(), signedAmount);
    Settlement::postAccount(connection(), stored.header.value(QStringLiteral("BankID")).toInt(),
                            kind == 1 ? signedAmount : -signedAmount);
}

void AdvancePosting::onAudit(const BillData &stored) { post(stored, +1); }
void AdvancePosting::onUnaudit(const BillData &stored) { post(stored, -1); }
