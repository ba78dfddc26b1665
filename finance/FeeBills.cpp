/*
 * Defines the daily income and expense bills and checks them before a save. One function describes
 * both, choosing names, texts and widths by a flag, and attaches the line columns, the entry form
 * and a posting factory. The posting reads its sign from the money flows when it is made; on a
 * save it sums the fee lines, refuses incomplete bills and writes the sum into the header as the
 * bill's amount.
 */
#include "finance/FeeBills.h"
#include "core/report/BillKinds.h"
#include "core/bill/PrintLines.h"

#include "core/data/Tdm.h"
#include "core/system/Globals.h"
#include "finance/MoneyFlows.h"
#include "finance/TfrmSRDJBill.h"
#include "finance/TfrmZCDJBill.h"
#include "platform/db/Money.h"
#include "platform/db/Query.h"

namespace FeeBills {

namespace {

// Field names and titles are copied into QStrings, so the char pointers need to live only during
// the call.
std::vector<DBGridColumn> columns(std::initializer_list<std::tuple<const char *, const char *, bool>> cols)
{
    std::vector<DBGridColumn> out;
    for (const auto &[field, title, visible] : cols) {
        DBGridColumn g;
        g.FieldName = QString::fromLatin1(field);
        g.Title = QString::fromUtf8(title);
        g.Visible = visible;
        if (g.FieldName == QLatin1String("BillMoney") || g.FieldName == QLatin1String("FeeMoney"))
            g.DisplayFormat = G.MoneySet;
        out.push_back(g);
    }
    return out;
}

// What income and expense differ in: names, texts, rights and report kind.
BillDef describe(bool income)
{
    // This prefix makes up the database names: SR gives table SRDJ, code prefix "SR.", handler
    // SRMan and remark SRRemark.
    const char *t = income ? "SR" : "ZC";
    const QString table = QStringLiteral("%1DJ").arg(QLatin1String(t));
    BillDef d = namedBill(table, QStringLiteral("%1.").arg(QLatin1String(t)), QStringLiteral("%1Man").arg(QLatin1String(t)),
                          QStringLiteral("%1Remark").arg(QLatin1String(t)), QStringLiteral("mm%1").arg(table),
                          income ? QStringLiteral("日常收入管理") : QStringLiteral("日常支出管理"),
                          income ? QStringLiteral("收入单据") : QStringLiteral("支出单据"), QString(),
                          income ? btSRDJ : btZCDJ, dm ? (income ? &dm->dsQrySRDJ1 : &dm->dsQryZCDJ1) : nullptr);
    d.clearingText = income ? QStringLiteral("清空收入单据表") : QStringLiteral("清空支出单据表");
    d.entry.title = income ? QStringLiteral("日常收入单") : QStringLiteral("日常支出单");
    d.print = {{income ? QStringLiteral("收入单") : QStringLiteral("支出单")}, income ? PrintLines::income() : PrintLines::expense()};
    // Each pair leads from one field to the next, so entry runs FeeName, FeeMoney, FeeNote; the
    // last has no successor and is named separately.
    d.entry.route = {{QStringLiteral("FeeName"), QStringLiteral("FeeMoney")}, {QStringLiteral("FeeMoney"), QStringLiteral("FeeNote")}};
    d.entry.last = QStringLiteral("FeeNote");
    d.entry.pickerFirst = true;
    // The column list takes bare char pointers into these byte arrays, so they have to outlive the
    // call to columns().
    const QByteArray man = d.handlerColumn.toLatin1(), note = (QLatin1String(t) + QStringLiteral("Note")).toLatin1(),
                     remark = d.remarkColumn.toLatin1();
    d.listColumns = columns({{"BillCode", "单据编号", true}, {"dDate", "业务日期", true}, {man.constData(), "经手人", true},
                             {"BillMoney", "单据金额", true}, {note.constData(), "摘要说明", true},
                             {remark.constData(), income ? "收入说明" : "支出说明", true}, {"IsSH", "审核状态", true},
                             {"IsPrint", "IsPrint", false}, {"OperMan", "操作员", true},
                             {"InputDate", income ? "入录时间" : "录入时间", true}, {"LastDate", "最后修改时间", true},
                             {"BankID", "BankID", false}, {"BankCode", "卡号", true}, {"BankName", "银行名称", true},
                             {"SHMan", "审核人", true}, {"myBillCode", "自定义单号", true}});
    d.detailColumns = columns({{"SH", "序号", true}, {"FeeName", "费用项目", true}, {"FeeMoney", "金额", true},
                               {"FeeNote", "备注", true}});
    d.sumTitles = QStringLiteral("单据金额");
    d.searchFields = {{QStringLiteral("BillCode"), QStringLiteral("单据编号")}, {d.handlerColumn, QStringLiteral("经手人")}};
    using K = BillLineColumn;
    // FeeMoney is also the key prepareSave sums over the lines; renaming it in one place alone
    // would leave the total without its amounts.
    d.lineColumns = {
        {QStringLiteral("费用项目(名称)"), QStringLiteral("FeeName"), K::Text, false, {}, income ? 437 : 406, false},
        // A stored amount comes back in the money mask; a re-save stores it as shown.
        {income ? QStringLiteral("收入金额") : QStringLiteral("支出金额"), QStringLiteral("FeeMoney"), K::Money, true, G.MoneySet,
         income ? 104 : 111, true},
        {QStringLiteral("备注"), QStringLiteral("FeeNote"), K::Text, true, {}, income ? 285 : 292},
    };
    const QString which = income ? QStringLiteral("收入") : QStringLiteral("支出");
    d.texts.noRow = QStringLiteral("当前没有%1单据记录。").arg(which);
    d.texts.auditNoRow = QStringLiteral("没有%1单据记录。").arg(which);
    // Copies noRow, so it has to follow the line that sets it.
    d.texts.unauditNoRow = d.texts.noRow;
    d.texts.auditedEdit = income ? QStringLiteral("已审核的单据不能修改，请作去审处理后再修改。")
                                 : QStringLiteral("本单据已审核，修改失败，请作去审处理后再修改。");
    d.texts.auditedDelete = income ? QStringLiteral("单据已审核不能删除，请作去审处理后再删除。")
                                   : QStringLiteral("本单据已审核不能删除，请作去审处理后再删除。");
    d.texts.deleteQuestion = QStringLiteral("是否真的要删除当前选中的%1单据？").arg(which);
    d.texts.alreadyAudited = QStringLiteral("此单据已经处于审核状态，不需执行此操作。");
    d.texts.alreadyUnaudited = QStringLiteral("此单据已经处于未审核状态，不需执行此操作。");
    d.texts.deleteFailed = QStringLiteral("单据删除失败。错误信息：");
    if (income)
        d.form = [](QWidget *parent) -> TfrmBaseBillInput * { return new TfrmSRDJBill(parent); };
    else
        d.form = [](QWidget *parent) -> TfrmBaseBillInput * { return new TfrmZCDJBill(parent); };
    d.accountLegs = MoneyFlows::legsOf(d.table);
    d.posting = [](const BillDef &def, db::Connection &c) -> std::unique_ptr<BillPosting> {
        return std::make_unique<FeeBillPosting>(def, c);
    };
    d.refreshKeepsPanel = true;
    return d;
}

} // namespace

BillDef income() { return describe(true); }
BillDef expense() { return describe(false); }

} // namespace FeeBills

// Takes the sign from the flow whose table matches, ignoring case. The loop does not stop at a
// match, so the last one decides; with none the sign stays +1.
FeeBillPosting::FeeBillPosting(const BillDef &def, db::Connection &c) : AccountPosting(def, c)
{
    for (const MoneyFlows::Flow &f : MoneyFlows::flows())
        if (f.table.compare(def.table, Qt::CaseInsensitive) == 0)
            m_sign = f.sign;
}

// Sums first and then checks in the order lines, total, account, so a bill without lines gets the
// text about its fee items and not the one about a zero amount. Lines of 30 and 20 store a
// BillMoney of 50; lines of 50 and -50 cancel out and are refused.
void FeeBillPosting::prepareSave(BillData &data)
{
    db::Money total;
    for (const QVariantMap &line : data.lines)
        total += db::Money::fromVariant(line.value(QStringLiteral("FeeMoney")));
    if (data.lines.empty())
        throw BillRefused(QStringLiteral("表格中的费用项目资料填写不完整。"));
    if (total == db::Money())
        throw BillRefused(QStringLiteral("本次发生的单据金额为0，请填写。"));
    // A missing or unreadable id turns into 0 and is refused like an unchosen account; the sign
    // picks the text.
    const int bank = data.header.value(QStringLiteral("BankID")).toInt();
    if (bank <= 0)
        throw BillRefused(m_sign > 0 ? QStringLiteral("请选择收入帐户。") : QStringLiteral("请选择支出帐户。"));
    // The total is what the lines say, not what a form showed.
    data.header.insert(QStringLiteral("BillMoney"), total.toVariant());
    // The header goes on without a settled amount, whatever a form put there.
    data.header.remove(QStringLiteral("GetedMoney"));
}
