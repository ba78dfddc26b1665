/*
 * Manages the money accounts of ZlBank by describing them to the base manager: dataset, table,
 * key, columns, edit dialog and the places where an account may be in use. Only deletion is
 * extended here. DelRecord() first refuses an account whose stored balance is not zero, then hands
 * over to the base's own deletion.
 */
#include "basicdata/TfrmZlBank.h"
#include "basicdata/TfrmEditBank.h"
#include "core/data/Tdm.h"
#include "core/forms/MsgBox.h"
#include "platform/db/Money.h"

TfrmZlBank::TfrmZlBank(QWidget *parent) : TfrmBaseBaseInfoNotLeftManager(parent)
{
    setObjectName(QStringLiteral("frmZlBank"));
    setWindowTitle(QStringLiteral("资金帐户管理"));
    MasterPage p;
    p.menuName = QStringLiteral("mmBank");
    p.pleaseWait = true;
    p.dataSet = dm ? &dm->dsQryBank : nullptr;
    p.table = QStringLiteral("ZlBank");
    p.keyField = QStringLiteral("iID");
    // The key and the balance are declared as columns but hidden, so the list does not show them
    // by default.
    DBGridColumn id{QStringLiteral("iID"), QStringLiteral("iID")};
    id.Visible = false;
    DBGridColumn balance{QStringLiteral("BankMoney"), QStringLiteral("帐户余额")};
    balance.Visible = false;
    p.columns = {id,
                 {QStringLiteral("BankName"), QStringLiteral("帐户名称")},
                 {QStringLiteral("BankCode"), QStringLiteral("银行卡号")},
                 {QStringLiteral("BankAddr"), QStringLiteral("开户行地址")},
                 {QStringLiteral("BankMan"), QStringLiteral("开户人")},
                 balance,
                 {QStringLiteral("BankInitMoney"), QStringLiteral("初始余额")},
                 {QStringLiteral("BankNote"), QStringLiteral("帐户备注")},
                 {QStringLiteral("OperMan"), QStringLiteral("操作员")},
                 {QStringLiteral("InputDate"), QStringLiteral("录入时间")},
                 {QStringLiteral("LastDate"), QStringLiteral("最后修改时间")}};
    p.noRowMessage = QStringLiteral("当前没有银行帐户信息。");
    // Every bill that names the account; the account's balance and those bills' account
    // would be lost with it.
    const char *const uses[][2] = {{"SRDJ", "BankID"},   {"ZCDJ", "BankID"},     {"JHFK", "BankID"},
                                   {"SXSK", "BankID"},   {"InBank", "BankID"},   {"OutBank", "BankID"},
                                   {"TrunBank", "BankInID"}, {"TrunBank", "BankOutID"}, {"YSYFMoney", "BankID"}};
    // Each pair is a table and the column holding the account. TrunBank is listed twice because it
    // names an account in two columns, and a match in either one counts as use.
    for (const auto &u : uses)
        p.usedBy.push_back({QString::fromLatin1(u[0]), QString::fromLatin1(u[1])});
    p.usedMessage = QStringLiteral("该银行帐户已经开始在使用，不能删除，如不使用本帐户请修改为停止状态。");
    p.deleteQuestion = QStringLiteral("是否真的要删除当前选中的银行帐户信息。");
    // Creates a new edit dialog on each call, with the given widget as its Qt parent.
    p.dialog = [](QWidget *parent) { return new TfrmEditBank(parent); };
    setPage(p);
}

void TfrmZlBank::DelRecord()
{
    // A balance finance has posted is refused like a use; read as stored, not as listed.
    if (hasCurrentRow() && dm) {
        // The balance is read from the table by key, since the row in the list may be older than
        // what is stored.
        try {
            const QVariant balance = dm->ADOCon.scalar(QStringLiteral("SELECT BankMoney FROM ZlBank WHERE iID = :id"),
                                                       {{QStringLiteral(":id"), currentKey()}});
            // Any amount other than zero blocks the deletion: 12.50 and -3 are both refused, while
            // 0.00 goes on to the base.
            if (!db::Money::fromVariant(balance).isZero()) {
                ShowWarning(page().usedMessage, QStringLiteral("系统警告"));
                return;
            }
        } catch (const db::DbError &e) {
            // A balance that could not be read stops the deletion, because it might not be zero.
            ShowError(page().deleteFailed + e.message(), QStringLiteral("错误提示"));
            return;
        }
    }
    // Without a current row the balance check is skipped and the base handles the call alone.
    TfrmBaseBaseInfoNotLeftManager::DelRecord();
}
