/*
 * Describes the account balance list as a MasterPage, with its columns, masks and sums, and hands
 * it to the base class, which runs the page. The editing, printing and navigation buttons are
 * hidden, and one button is added that recalculates the balances. Recalculating changes the
 * database only; the list shows the result after a refresh.
 */
#include "finance/TfrmViewBankMoney.h"

#include "core/data/Tdm.h"
#include "core/forms/MsgBox.h"
#include "core/forms/PageToolBar.h"
#include "core/forms/PleaseWait.h"
#include "core/system/Globals.h"
#include "finance/MoneyFlows.h"

#include <QToolBar>
#include <QToolButton>

TfrmViewBankMoney::TfrmViewBankMoney(QWidget *parent) : TfrmBaseBaseInfoNotLeftManager(parent)
{
    setObjectName(QStringLiteral("frmViewBankMoney"));
    setWindowTitle(QStringLiteral("银行帐户余额查询"));
    MasterPage p;
    p.menuName = QStringLiteral("mmBankView");
    // Without the data module the page is built with no dataset.
    p.dataSet = dm ? &dm->dsQryViewBankMoney : nullptr;
    p.table = QStringLiteral("ZlBank");
    p.keyField = QStringLiteral("iID");
    // Builds one column; a money column is also entered in p.masks, by pointer to the global money
    // format.
    auto col = [&p](const char *field, const char *title, bool visible = true, bool money = false) {
        DBGridColumn c{QString::fromLatin1(field), QString::fromUtf8(title)};
        c.Visible = visible;
        if (money)
            p.masks.emplace_back(c.FieldName, &G.MoneySet);
        return c;
    };
    p.columns = {col("iID", "iID", false),          col("BankName", "帐户名称"),
                 col("BankCode", "卡号"),            col("BankAddr", "开户地址"),
                 col("BankMan", "开户人"),           col("BankMoney", "流动金额", true, true),
                 col("BankInitMoney", "期初金额", true, true), col("BankNote", "BankNote", false),
                 col("OperMan", "OperMan", false),  col("InputDate", "InputDate", false),
                 col("LastDate", "LastDate", false), col("BMoney", "本帐户余额", true, true)};
    // The sums refer to columns by title, so a title changed above must be changed here too.
    p.sumTitles = QStringLiteral("流动金额,期初金额,本帐户余额");
    setPage(p);
    hideToolButtons({btnAdd, btnMod, btnDel, btnView, btnPrint, btnFirst, btnUp, btnNext, btnLast});
    ToolButton1 = addToolButton(ttBar, "ToolButton1", QStringLiteral("重算余额"));
    connect(ToolButton1, &QToolButton::clicked, this, [this] { ToolButton1Click(); });
}

// The filter passed in is ignored: the list is reopened with an empty condition.
void TfrmViewBankMoney::RefreshRecord(const QString &)
{
    reopen(QString(), true);
}

void TfrmViewBankMoney::ToolButton1Click()
{
    if (!dm || !allowedNow(QStringLiteral("mmBankView"), ToolButton1->objectName()))
        return;
    // The error text is kept until the inner block ends, so that PleaseWait is destroyed before a
    // message box appears.
    QString failure;
    {
        PleaseWait wait(QStringLiteral("正在更新余额，请稍后...因计算机环境因素影响，需少许时间。"));
        try {
            MoneyFlows::recalculate(dm->ADOCon);
        } catch (const db::DbError &e) {
            failure = e.message();
        }
    }
    if (!failure.isEmpty()) {
        ShowWarning(QStringLiteral("核算失败。") + failure, QStringLiteral("系统警告"));
        return;
    }
    // The grid keeps what it showed until "刷新".
    ShowInfo(QStringLiteral("更新余额成功，请点击本窗口的刷新按钮查看最新帐户状态。"), QStringLiteral("友情提示"));
}
