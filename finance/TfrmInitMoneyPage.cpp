/*
 * Shows the opening receivables or payables, chosen by the kind given to the constructor, and
 * guards their editing and deletion. The constructor turns the kind into a bill definition, grid
 * columns and an edit dialog, and hands them to the base page through setBill. EditRecord and
 * DelRecord first ask CheckSettleLine about the current balance. If it is settled they warn and
 * stop, otherwise the base class does the work.
 */
#include "finance/TfrmInitMoneyPage.h"

#include "core/data/Tdm.h"
#include "core/forms/MsgBox.h"
#include "core/system/Globals.h"
#include "finance/MoneyBills.h"
#include "finance/TfrmEditInitMoney.h"

TfrmInitMoneyPage::TfrmInitMoneyPage(int kind, QWidget *parent) : TfrmBaseSingleBillManager(parent), m_kind(kind)
{
    const bool ys = kind == 1;
    setObjectName(ys ? QStringLiteral("frmYsMoney") : QStringLiteral("frmYfMoney"));
    const BillDef def = MoneyBills::opening(kind);
    setWindowTitle(def.caption);
    MasterPage p;
    auto col = [](const char *field, const QString &title, bool visible = true, bool money = false) {
        DBGridColumn c{QString::fromLatin1(field), title};
        c.Visible = visible;
        if (money)
            c.DisplayFormat = G.MoneySet;
        return c;
    };
    const QString due = ys ? QStringLiteral("期初应收金额") : QStringLiteral("期初应付金额");
    const QString done = ys ? QStringLiteral("已收金额") : QStringLiteral("已付金额");
    p.columns = {col("BillCode", QStringLiteral("单据编号")), col("BillType", QStringLiteral("BillType"), false),
                 col("dDate", QStringLiteral("业务日期")), col("InMan", QStringLiteral("经办人")),
                 col("UnitCode", QStringLiteral("往来单位编码")), col("TheUnit", QStringLiteral("往来单位名称")),
                 col("InputDate", QStringLiteral("录入时间")), col("LastDate", QStringLiteral("最后修改时间")),
                 col("SHMan", QStringLiteral("SHMan"), false), col("InNote", QStringLiteral("备注")),
                 col("BillMoney", due, true, true), col("GetedMoney", done, true, true),
                 col("IsSH", QStringLiteral("IsSH"), false), col("OperMan", QStringLiteral("操作员"))};
    // The summed columns are named by title, not by field, so this text is built from the same
    // strings as the columns. Kind 1 gives "期初应收金额,已收金额".
    p.sumTitles = due + QLatin1Char(',') + done;
    p.orderBy = QStringLiteral(" ORDER BY BillCode");
    // kind is captured by value because the lambda is stored and can run after the constructor has
    // returned.
    p.dialog = [kind](QWidget *parent) { return new TfrmEditInitMoney(kind, parent); };
    setBill(def, p);
}

bool TfrmInitMoneyPage::CheckSettleLine()
{
    try {
        return OpeningBalancePosting::settled(dm->ADOCon, m_kind, currentCode());
    } catch (const db::DbError &e) {
        ShowError(e.message(), QStringLiteral("错误提示"));
        // An unreadable state counts as settled, so both callers refuse the change. The user then
        // sees the error box followed by the caller's warning.
        return true;
    }
}

void TfrmInitMoneyPage::EditRecord()
{
    // The row test comes first, so no lookup runs without a current balance. That case goes
    // straight to the base method.
    if (hasCurrentRow() && CheckSettleLine())
        return void(ShowWarning(m_kind == 1 ? QStringLiteral("不能修改，原因：在销售收款单管理中已有本单据的收款记录")
                                            : QStringLiteral("不能修改，原因：在采购付款单管理中已有本单据的付款记录"),
                                QStringLiteral("系统警告")));
    TfrmBaseSingleBillManager::EditRecord();
}

void TfrmInitMoneyPage::DelRecord()
{
    if (hasCurrentRow() && CheckSettleLine())
        return void(ShowWarning(m_kind == 1 ? QStringLiteral("不能删除，原因：在销售收款单管理中已有本单据的收款记录")
                                            : QStringLiteral("不能删除，原因：在采购付款单管理中已有本单据的付款记录"),
                                QStringLiteral("系统警告")));
    TfrmBaseSingleBillManager::DelRecord();
}
