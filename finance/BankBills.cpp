/*
 * Builds the definitions of bank deposits, withdrawals and transfers and checks such a bill before
 * it is saved. One set of words per kind feeds bill(), which adds list columns, texts, account
 * legs and a factory for the posting. On a save, prepareSave finds the words again through the
 * definition's table name and walks the account legs it carries.
 */
#include "finance/BankBills.h"

#include "core/data/Tdm.h"
#include "core/system/Globals.h"
#include "finance/MoneyBills.h"
#include "finance/MoneyFlows.h"
#include "platform/db/Money.h"

namespace BankBills {

const Words &words(Kind k)
{
    // The entries must stand in the order of the Kind values, because the kind is the index:
    // Transfer is 2 and reads the third entry.
    static const Words all[] = {
        {Kind::Deposit, QStringLiteral("InBank"), QStringLiteral("InMan"), QStringLiteral("InMoney"), QStringLiteral("InNote"),
         QStringLiteral("存入"), QStringLiteral("存入"), QStringLiteral("存款"), QStringLiteral("frmInBank"),
         QStringLiteral("存入帐号"), QStringLiteral("存入金额")},
        {Kind::Withdrawal, QStringLiteral("OutBank"), QStringLiteral("OutMan"), QStringLiteral("OutMoney"),
         QStringLiteral("OutNote"), QStringLiteral("取款"), QStringLiteral("取款"), QStringLiteral("取款"),
         QStringLiteral("frmOutBank"), QStringLiteral("取款帐号"), QStringLiteral("取款金额")},
        {Kind::Transfer, QStringLiteral("TrunBank"), QStringLiteral("TrunMan"), QStringLiteral("TrunMoney"),
         QStringLiteral("TrunNote"), QStringLiteral("转账"), QStringLiteral("转入"), QStringLiteral("转款"),
         QStringLiteral("frmTrunBank"), QStringLiteral("转入帐号"), QStringLiteral("转账金额")},
    };
    return all[int(k)];
}

namespace {

// Only the field equal to money gets the money mask. The comparison is case sensitive, so the
// caller must spell the name alike in both arguments.
std::vector<DBGridColumn> columns(const std::vector<std::pair<QString, QString>> &cols, const QString &money)
{
    std::vector<DBGridColumn> out;
    for (const auto &[field, title] : cols) {
        DBGridColumn c{field, title.isEmpty() ? field : title};   // an account's id: under its field name
        if (field == money)
            c.DisplayFormat = G.MoneySet;
        out.push_back(c);
    }
    return out;
}

// The kinds differ in column order too: deposits show the account code before the bank name,
// withdrawals after it.
std::vector<DBGridColumn> listColumns(const Words &w)
{
    const QString code = QStringLiteral("单据编号"), date = QStringLiteral("业务日期"), man = QStringLiteral("经手人"),
                  note = QStringLiteral("摘要说明"), input = QStringLiteral("录入时间"), last = QStringLiteral("最后修改时间"),
                  state = QStringLiteral("审核状态"), auditor = QStringLiteral("审核人"), oper = QStringLiteral("操作员");
    switch (w.kind) {
    case Kind::Deposit:
        return columns({{"BillCode", code}, {"dDate", date}, {"InMan", man}, {"BankID", {}}, {"BankCode", "银行帐号"},
                        {"BankName", "银行名称"}, {"InMoney", w.amountCaption}, {"InNote", note}, {"InputDate", input},
                        {"LastDate", last}, {"ISSH", state}, {"SHMan", auditor}, {"OperMan", oper}},
                       w.moneyColumn);
    case Kind::Withdrawal:
        return columns({{"BillCode", code}, {"dDate", date}, {"OutMan", man}, {"BankID", {}}, {"BankName", "银行名称"},
                        {"BankCode", "银行帐号"}, {"OutMoney", w.amountCaption}, {"OutNote", note}, {"OperMan", oper},
                        {"InputDate", input}, {"LastDate", last}, {"ISSH", state}, {"SHMan", auditor}},
                       w.moneyColumn);
    case Kind::Transfer:
        // Transfers take the return below the switch, which gives the function a value on every
        // path.
        break;
    }
    return columns({{"BillCode", code}, {"dDate", date}, {"TrunMan", man}, {"BankInID", {}}, {"BankInName", "转入银行"},
                    {"BankInCode", "转入帐号"}, {"BankOutID", {}}, {"BankOutName", "转出银行"}, {"BankOutCode", "转出帐号"},
                    {"TrunMoney", w.amountCaption}, {"TrunNote", note}, {"OperMan", oper}, {"InputDate", input},
                    {"LastDate", last}, {"ISSH", state}, {"SHMan", auditor}},
                   w.moneyColumn);
}

} // namespace

// The dataset pointer is null while dm does not exist, so a definition can be built without the
// data module.
BillDef bill(Kind k)
{
    const Words &w = words(k);
    // Bank bills print no report of their own: their report kind stays the default.
    BillDef d = namedBill(
        w.table, k == Kind::Deposit ? QStringLiteral("IB.") : k == Kind::Withdrawal ? QStringLiteral("OB.") : QStringLiteral("TB."),
        w.manColumn, w.noteColumn, QStringLiteral("mm") + w.table,
        k == Kind::Deposit      ? QStringLiteral("银行存款管理")
        : k == Kind::Withdrawal ? QStringLiteral("银行取款管理")
                                : QStringLiteral("银行转账管理"),
        QStringLiteral("银行") + w.listWord, QString(), BillDef().reportKind,
        dm ? (k == Kind::Deposit ? &dm->dsQryInBank : k == Kind::Withdrawal ? &dm->dsQryOutBank : &dm->dsQryTrunBank) : nullptr);
    d.listColumns = listColumns(w);
    d.sumTitles = w.amountCaption;
    d.lineless = true;
    d.clearingText = k == Kind::Deposit      ? QStringLiteral("清空银行转入表")
                     : k == Kind::Withdrawal ? QStringLiteral("请空银行转出表")
                                             : QStringLiteral("请空银行帐账表");
    // prepareSave learns from these legs which account columns must be filled.
    d.accountLegs = MoneyFlows::legsOf(w.table);
    auto &t = d.texts;
    t.noRow = QStringLiteral("当前没有银行%1记录。").arg(w.listWord);
    t.viewNoRow = QStringLiteral("当前没有银行%1信息。").arg(w.listWord);
    t.auditNoRow = t.unauditNoRow = QStringLiteral("没有银行%1记录。").arg(w.listWord);
    t.deleteQuestion = QStringLiteral("是否真的要删除当前选中的%1信息。").arg(w.listWord);
    MoneyBills::draftTexts(t);
    // Nothing is captured: d is a local and gone when a posting is made, so the definition comes
    // in as an argument.
    d.posting = [](const BillDef &def, db::Connection &c) -> std::unique_ptr<BillPosting> {
        return std::make_unique<BankBillPosting>(def, c);
    };
    return d;
}

} // namespace BankBills

namespace {
// Matches the table name without regard to case; a table of no bank kind throws rather than
// borrowing another kind's words.
const BankBills::Words &wordsOf(const BillDef &def)
{
    for (BankBills::Kind k : {BankBills::Kind::Deposit, BankBills::Kind::Withdrawal, BankBills::Kind::Transfer})
        if (BankBills::words(k).table.compare(def.table, Qt::CaseInsensitive) == 0)
            return BankBills::words(k);
    throw db::DbError(QStringLiteral("未知的银行单据：") + def.table);
}

// A missing or non-numeric column yields 0, which prepareSave takes as no account chosen.
int accountOf(const BillData &data, const QString &column)
{
    bool ok = false;
    const int id = data.header.value(column).toInt(&ok);
    return ok ? id : 0;
}
} // namespace

// Throws BillRefused at the first failed check. The outer loop runs over the signs, so a transfer
// lacking both accounts names the receiving one whatever the order of its legs. Its paying side
// has a text of its own, while a withdrawal uses the account text of its words. With id 5 on both
// legs a transfer is refused even if the shown names differ.
void BankBillPosting::prepareSave(BillData &data)
{
    const BankBills::Words &w = wordsOf(def());
    // The receiving side is named first.
    for (const int sign : {+1, -1})
        for (const AccountLeg &leg : def().accountLegs)
            if (leg.sign == sign && accountOf(data, leg.account) <= 0)
                throw BillRefused(sign > 0 || w.kind != BankBills::Kind::Transfer ? w.accountEmpty() : BankBills::outAccountEmpty);
    // Two legs on one account would cancel out: the ids decide, not the texts shown.
    if (def().accountLegs.size() == 2
        && accountOf(data, def().accountLegs[0].account) == accountOf(data, def().accountLegs[1].account))
        throw BillRefused(BankBills::sameAccounts);
    if (data.header.value(w.manColumn).toString().trimmed().isEmpty())
        throw BillRefused(BankBills::handlerEmpty);
    // Only zero is refused here; the sign of the amount is not examined.
    if (db::Money::fromVariant(data.header.value(w.moneyColumn)).isZero())
        throw BillRefused(w.amountInvalid());
}
