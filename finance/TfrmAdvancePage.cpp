/*
 * Builds the list page for advance bills, where kind 1 gives the receipts with customer titles and
 * another value the payments with supplier titles. The constructor gathers columns, footer sum and
 * dialog factory in a MasterPage and hands it over with the bill definition in setBill, which
 * therefore comes last.
 */
#include "finance/TfrmAdvancePage.h"

#include "core/system/Globals.h"
#include "finance/MoneyBills.h"
#include "finance/TfrmYsYfMoneyBill.h"

TfrmAdvancePage::TfrmAdvancePage(int kind, QWidget *parent) : TfrmBaseSingleBillManager(parent)
{
    const bool rs = kind == 1;
    setObjectName(rs ? QStringLiteral("frmYsYfMoney") : QStringLiteral("frmRfMoney"));
    const BillDef def = MoneyBills::advance(kind);
    setWindowTitle(def.caption);
    auto col = [](const char *field, const QString &title, bool visible = true) {
        DBGridColumn c{QString::fromLatin1(field), title};
        c.Visible = visible;
        return c;
    };
    DBGridColumn amount = col("yyMoney", rs ? QStringLiteral("预收款金额") : QStringLiteral("预付款金额"));
    amount.DisplayFormat = G.MoneySet;
    MasterPage p;
    p.columns = {col("BillCode", QStringLiteral("单据编号")), col("dDate", QStringLiteral("业务日期")),
                 col("yyMan", QStringLiteral("经手人")),
                 col("CusCode", rs ? QStringLiteral("客户编码") : QStringLiteral("供应商编码")),
                 col("CusName", rs ? QStringLiteral("客户名称") : QStringLiteral("供应商名称")),
                 col("BillType", QStringLiteral("BillType"), false), amount, col("BankID", QStringLiteral("BankID"), false),
                 col("BankCode", rs ? QStringLiteral("银行帐户") : QStringLiteral("银行帐号")),
                 col("BankName", QStringLiteral("银行名称")), col("yyNote", QStringLiteral("备注")),
                 col("ISSH", QStringLiteral("审核状态"))};
    // The last two columns swap places between the kinds: operator before auditor for receipts,
    // auditor before operator for payments.
    if (rs)
        p.columns.insert(p.columns.end(), {col("OperMan", QStringLiteral("操作员")), col("SHMan", QStringLiteral("审核人"))});
    else
        p.columns.insert(p.columns.end(), {col("SHMan", QStringLiteral("审核人")), col("OperMan", QStringLiteral("操作员"))});
    // The title is taken from the column itself, because it differs by kind and the footer sum has
    // to name the same one.
    p.sumTitles = amount.Title;
    // kind is captured by value, since the factory is stored and can run after this constructor
    // has returned.
    p.dialog = [kind](QWidget *parent) { return new TfrmYsYfMoneyBill(kind, parent); };
    setBill(def, p);
}
