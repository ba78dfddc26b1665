/*
 * Describes the receipt and the payment bill as data: columns, texts, queries and factories for
 * the general bill code to work from. describe() fills in what the two have in common, taking
 * table, prefix, handler and note from Settlement::side(), and receipts() and payments() add the
 * list columns, the entry form and the reminder. The lines shown come from Settlement::billLines()
 * and the posting from SettlementPosting, both for the side captured when the definition was
 * built.
 */
#include "finance/SettlementBills.h"
#include "core/report/BillKinds.h"
#include "core/bill/PrintLines.h"

#include "core/data/Tdm.h"
#include "core/system/Globals.h"
#include "finance/SettlementPosting.h"
#include "finance/TfrmJHFKBill.h"
#include "finance/TfrmSXSKBill.h"
#include "platform/db/DataSet.h"

namespace SettlementBills {

namespace {

struct Col {
    const char *field;
    const char *title;
    bool visible = true;
};

std::vector<DBGridColumn> columns(std::initializer_list<Col> cols)
{
    // Compared with the field name in lower case, so a name added here has to be lower case:
    // GetedMoney matches getedmoney. A money field not listed gets no DisplayFormat from this
    // function.
    static const QStringList money{QStringLiteral("getedmoney"), QStringLiteral("skmoney"), QStringLiteral("fkmoney"),
                                   QStringLiteral("单据金额"), QStringLiteral("优惠金额"), QStringLiteral("本单应收"),
                                   QStringLiteral("已收金额"), QStringLiteral("未收金额"), QStringLiteral("本次收款")};
    std::vector<DBGridColumn> out;
    for (const Col &c : cols) {
        DBGridColumn g;
        g.FieldName = QString::fromUtf8(c.field);
        g.Title = QString::fromUtf8(c.title);
        g.Visible = c.visible;
        if (money.contains(g.FieldName.toLower()))
            g.DisplayFormat = G.MoneySet;
        out.push_back(g);
    }
    return out;
}

BillDef describe(Settlement::Side side)
{
    const bool sales = side == Settlement::Side::Sales;
    const Settlement::SideDef &s = Settlement::side(side);
    // dm is read at this call: a definition made while it is null carries no data set, even if dm
    // is set later.
    BillDef d = namedBill(s.table, s.prefix, s.handler, s.note, sales ? QStringLiteral("mmSXSK") : QStringLiteral("mmCKFK"),
                          sales ? QStringLiteral("销售收款单据管理") : QStringLiteral("采购付款单据管理"),
                          sales ? QStringLiteral("收款单") : QStringLiteral("付款单"), QString(), sales ? btSXSK : btCKFK,
                          dm ? (sales ? &dm->dsQrySK1 : &dm->dsQryFK1) : nullptr);
    d.clearingText = sales ? QStringLiteral("清空销售收款表") : QStringLiteral("清空采购付款表");
    d.entry.title = sales ? QStringLiteral("销售收款单") : QStringLiteral("采购付款单");
    d.print = {{sales ? QStringLiteral("收款单") : QStringLiteral("付款单")}, sales ? PrintLines::receipt() : PrintLines::payment()};
    // The pairs form one chain, BusBillCode to GetedMoney to NotGetMoney, and `last` names the
    // field where it ends, so they have to be changed together.
    d.entry.route = {{QStringLiteral("BusBillCode"), QStringLiteral("GetedMoney")},
                     {QStringLiteral("GetedMoney"), QStringLiteral("NotGetMoney")}};
    d.entry.last = QStringLiteral("NotGetMoney");
    d.entry.pickerFirst = true;
    // The titles of the due, settled, outstanding and settled-now amounts.
    const QString due = sales ? QStringLiteral("本单应收") : QStringLiteral("本单应付");
    const QString done = sales ? QStringLiteral("已收金额") : QStringLiteral("已付金额");
    const QString open = sales ? QStringLiteral("未收金额") : QStringLiteral("未付金额");
    const QString now = sales ? QStringLiteral("本次收款") : QStringLiteral("本次付款");
    // The field names are the column names billLines() returns, which are the same for both sides.
    // So payments change the titles and not the fields.
    d.detailColumns = columns({{"iSH", "序号"}, {"业务单据号", "业务单据号"}, {"单据类型", "单据类型"},
                               {"单据金额", "单据金额"}, {"优惠金额", "优惠金额"}, {"本单应收", "本单应收"},
                               {"已收金额", "已收金额"}, {"未收金额", "未收金额"}, {"本次收款", "本次收款"},
                               {"备注", "备注"}});
    // Indexes 5 to 8 are due, settled, outstanding and settled now, counted from 0 in the list
    // above; a column put in before them would shift the titles.
    d.detailColumns[5].Title = due;
    d.detailColumns[6].Title = done;
    d.detailColumns[7].Title = open;
    d.detailColumns[8].Title = now;
    // The lambda is called after describe() has returned, so it holds the side by value. It builds
    // and opens the statement anew each time and so reads the bills as they are then.
    d.openDetail = [side](db::DataSet &ado, const QString &code) {
        // As the form shows the bill: without the lines whose bill is gone.
        const Settlement::Statement st = Settlement::billLines(side, code, true);
        ado.setCommandText(st.sql);
        for (const auto &[name, value] : st.binds)
            ado.bind(name, value);
        ado.Open();
    };
    d.sumTitles = sales ? QStringLiteral("收款金额") : QStringLiteral("付款金额");
    d.searchFields = {{QStringLiteral("BillCode"), QStringLiteral("单据编号")},
                      {s.handler, QStringLiteral("经手人")},
                      {QStringLiteral("TheUnit"), QStringLiteral("往来单位名称")},
                      {QStringLiteral("UnitCode"), QStringLiteral("往来单位简码")}};
    using K = BillLineColumn;
    // NotGetMoney is the outstanding amount in a line, but the discount in a trade bill. Discount
    // and due have an empty field name here; billLines() works them out from the bill.
    d.lineColumns = {
        {QStringLiteral("业务单号"), QStringLiteral("BusBillCode"), K::Text, false, {}, 130, true},
        {QStringLiteral("单据类型"), QStringLiteral("BillType"), K::Text, false, {}, 80},
        // Bill amount, settled and outstanding are stored as the line was written against
        // them, for the printed bill; what the form shows is read from the bills.
        {QStringLiteral("单据金额"), QStringLiteral("BillMoney"), K::Money, false, {}, 80},
        {QStringLiteral("优惠金额"), {}, K::Money, false, {}, 70},
        {due, {}, K::Money, false, {}, 80},
        {done, QStringLiteral("GetedMoney"), K::Money, false, {}, 80},
        {open, QStringLiteral("NotGetMoney"), K::Money, false, {}, 80},
        // Checked and read as money by the form and the posting, so that a figure that is no
        // number is named, not taken for 0.
        {now, QStringLiteral("ThisGet"), K::Text, true, {}, 80},
        {QStringLiteral("备注说明"), QStringLiteral("GetNote"), K::Text, true, {}, 160},
    };
    d.auditNoRowWarns = true;
    auto &t = d.texts;
    t.noRow = sales ? QStringLiteral("当前没有收款单记录。") : QStringLiteral("当前没有付款单记录。");
    t.auditNoRow = t.unauditNoRow = sales ? QStringLiteral("当前没有收款单据。") : QStringLiteral("当前没有付款单据。");
    t.auditedEdit = QStringLiteral("已审核的单据不能修改，请去审后再修改。");
    t.auditedDelete = QStringLiteral("已审核的单据不能删除，请作去审处理后再删除。");
    t.deleteQuestion = sales ? QStringLiteral("是否真的要删除当前选中的收款单？") : QStringLiteral("是否真的要删除当前选中的付款单？");
    t.deleteFailed = sales ? QStringLiteral("删除失败。错误信息：") : QStringLiteral("单据删除失败。错误信息：");
    t.alreadyAudited = QStringLiteral("单据已经处于审核状态，不需执行此操作。");
    t.alreadyUnaudited = sales ? QStringLiteral("单据已经处于未审核状态，不需执行此操作。")
                               : QStringLiteral("单据已经处于去审状态，不需执行此操作。");
    t.auditOk = QStringLiteral("单据审核已成功。");
    t.auditFailed = QStringLiteral("单据审核失败。");
    t.unauditOk = QStringLiteral("单据去审已成功。");
    t.unauditFailed = QStringLiteral("单据去审失败。");
    // Each call makes a new posting on the connection given, owned by the caller. The definition
    // is passed in and not captured, so a copied and changed definition posts by its own data.
    d.posting = [side](const BillDef &def, db::Connection &c) -> std::unique_ptr<BillPosting> {
        return std::make_unique<SettlementPosting>(def, c, side);
    };
    d.refreshKeepsPanel = true;
    return d;
}

} // namespace

BillDef receipts()
{
    BillDef d = describe(Settlement::Side::Sales);
    // SKMoney and BankID are in the list but hidden, by the false at their end.
    d.listColumns = columns({{"BillCode", "单据编号"}, {"dDate", "业务日期"}, {"SKMan", "经手人"},
                             {"UnitCode", "客户编码"}, {"TheUnit", "客户名称"}, {"SKNote", "摘要说明"},
                             {"GetedMoney", "收款金额"}, {"SKMoney", "SKMoney", false}, {"OperMan", "操作员"},
                             {"IsSH", "审核状态"}, {"InputDate", "录入时间"}, {"LastDate", "最后修改时间"},
                             {"BankCode", "卡号"}, {"BankID", "BankID", false}, {"BankName", "银行名称"},
                             {"SHMan", "审核人"}, {"ISYS", "使用预收款"}, {"myBillCode", "自定义单号"}});
    d.form = [](QWidget *parent) -> TfrmBaseBillInput * { return new TfrmSXSKBill(parent); };
    // The reminder panel: its drafts.
    d.reminders = {{QStringLiteral("SysTipSXSKNotSh"), QStringLiteral("待审核收款单"), false, 0, 3}};
    return d;
}

BillDef payments()
{
    BillDef d = describe(Settlement::Side::Purchase);
    // The advance flag is ISYF here, where receipts list ISYS, and the handler and note are the
    // purchase side's FKMan and FKNote; the names have to be those of the payment table.
    d.listColumns = columns({{"BillCode", "单据编号"}, {"dDate", "业务日期"}, {"FKMan", "经手人"},
                             {"UnitCode", "供应商编码"}, {"TheUnit", "供应商名称"}, {"FKNote", "摘要说明"},
                             {"GetedMoney", "付款金额"}, {"FKMoney", "FKMoney", false}, {"OperMan", "操作员"},
                             {"IsSH", "审核状态"}, {"InputDate", "录入时间"}, {"LastDate", "最后修改时间"},
                             {"BankID", "BankID", false}, {"BankCode", "卡号"}, {"BankName", "银行名称"},
                             {"SHMan", "审核人"}, {"ISYF", "预付款结算"}, {"myBillCode", "自定义单号"}});
    d.form = [](QWidget *parent) -> TfrmBaseBillInput * { return new TfrmJHFKBill(parent); };
    // The reminder panel: its drafts.
    d.reminders = {{QStringLiteral("SysTipJHFKNotSh"), QStringLiteral("待审核付款单"), false, 1, 3}};
    return d;
}

// A side other than Sales counts as purchase. The definition is built afresh at each call, so a
// caller may change its copy without touching another's.
BillDef of(Settlement::Side side) { return side == Settlement::Side::Sales ? receipts() : payments(); }

} // namespace SettlementBills
