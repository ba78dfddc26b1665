/*
 * Shows what partners owe or are owed over a date range, either bill by bill as a statement or per
 * partner as a ledger. The constructor picks the data set, filters, columns and print kind from
 * the view and side, then loads the first result. RefreshRecord turns the filters into a query
 * through AccountStatements, runs it on that data set and renews the footer sums. ViewRecord and
 * PrintRecord work on the rows the last refresh left there.
 */
#include "finance/TfrmPartnerAccountPage.h"

#include "core/forms/PageToolBar.h"
#include "core/bill/BillViewers.h"
#include "core/bill/TfrmTradeBillInput.h"
#include "core/data/Tdm.h"
#include "core/forms/MsgBox.h"
#include "core/forms/Pickers.h"
#include "core/forms/PleaseWait.h"
#include "core/report/PrintSeam.h"
#include "core/system/Clock.h"
#include "core/system/Globals.h"
#include "core/text/Common.h"
#include "finance/AccountStatements.h"
#include "platform/ui/DBGridEh.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QVBoxLayout>

using Settlement::Side;

// The order matters: the filters, dates, columns and m_sums must all be set before the closing
// RefreshRecord, which reads them. The partner and handler filters exist only in the statement
// view and stay null in a ledger.
TfrmPartnerAccountPage::TfrmPartnerAccountPage(View view, Side side, QWidget *parent)
    : TfrmBaseQueryLeftManager(parent), m_view(view), m_side(side)
{
    const bool sales = side == Side::Sales;
    const bool statement = view == View::Statement;
    if (statement) {
        setObjectName(sales ? QStringLiteral("frmYsGetCount") : QStringLiteral("frmYfPayCount"));
        setWindowTitle(sales ? QStringLiteral("应收往来账款对账单") : QStringLiteral("应付往来账款对账单"));
        // The page only points at a data set held by dm, one for each pair of view and side.
        // Without dm the pointer stays null and RefreshRecord returns at once.
        m_set = dm ? (sales ? &dm->dsQryCountNotGet : &dm->dsQryCountNotPay) : nullptr;
        m_printKind = sales ? btNotGet : btNotPay;
    } else {
        setObjectName(sales ? QStringLiteral("frmYsSum") : QStringLiteral("frmYfSum"));
        setWindowTitle(sales ? QStringLiteral("应收客户账款总帐") : QStringLiteral("应付供应商账款总帐"));
        m_set = dm ? (sales ? &dm->dsQryYsSum : &dm->dsQryYfSum) : nullptr;
        m_printKind = sales ? btysSum : btYfSum;
        // A ledger row stands for a partner, not a bill, so there is nothing to open. ViewRecord
        // returns early for this view as well.
        hideToolButtons({btnView});
        btnView->setEnabled(false);
    }

    auto *g = new QGridLayout;
    int row = 0;
    // Adds one filter row, with the combo disabled until its box is ticked. The box parameter is a
    // reference to the member pointer, so the call also fills btnUnit, btnMan or btnState. Each
    // call advances row, so the order of calls is the order on screen.
    auto filter = [&](QCheckBox *&box, const char *name, const QString &caption, QComboBox *combo) {
        box = new QCheckBox(caption, tsLeft);
        box->setObjectName(QString::fromLatin1(name));
        g->addWidget(box, row, 0);
        g->addWidget(combo, row, 1);
        combo->setEnabled(false);
        connect(box, &QCheckBox::toggled, combo, &QWidget::setEnabled);
        ++row;
    };
    if (statement) {
        cbbUnit = new DropDownCombo(tsLeft);
        cbbUnit->setObjectName(QStringLiteral("cbbUnit"));
        cbbUnit->listDrops = false;   // the pickers choose; their one answer needs no list
        // The old entry is cleared whether or not a partner was chosen, so cancelling the picker
        // drops the earlier choice. The entry has the form "K01)North", and RefreshRecord depends
        // on the ")" to get the code back.
        cbbUnit->onDropDown = [this] {
            const auto p = Pickers::selectPartner(this);
            cbbUnit->clear();
            if (p)
                cbbUnit->addItem(p->CusCode.trimmed() + QLatin1Char(')') + p->CusName.trimmed());
        };
        cbbMan = new DropDownCombo(tsLeft);
        cbbMan->setObjectName(QStringLiteral("cbbMan"));
        cbbMan->listDrops = false;
        cbbMan->onDropDown = [this] {
            const auto name = Pickers::selectEmployee(this);
            cbbMan->clear();
            if (name)
                cbbMan->addItem(name->trimmed());
        };
        filter(btnUnit, "btnUnit", QStringLiteral("往来单位"), cbbUnit);
        filter(btnMan, "btnMan", QStringLiteral("经手人"), cbbMan);
    }
    cbbState = new QComboBox(tsLeft);
    cbbState->setObjectName(QStringLiteral("cbbState"));
    cbbState->setEditable(true);
    cbbState->addItems({QStringLiteral("统计全部"), QStringLiteral("统计未结算"), QStringLiteral("统计已结算")});
    filter(btnState, "btnState", QStringLiteral("结算状态"), cbbState);
    filterLayout()->addLayout(g);

    const QDate today = Clock::today();
    dDate1->setDate(QDate(today.year(), today.month(), 1));
    dDate2->setDate(LastDayOfMonth(today));
    connect(btnCount, &QPushButton::clicked, this, [this] { RefreshRecord(); });

    auto col = [](const QString &field, const QString &title, bool money) {
        DBGridColumn c{field, title};
        if (money)
            c.DisplayFormat = G.MoneySet;
        return c;
    };
    std::vector<DBGridColumn> cols;
    QString sums;
    // This text serves as title, field name and footer sum name of the amount due column in a
    // statement, so it must equal the column name in the query result.
    const QString due = AccountStatements::dueTitle(side);
    if (statement) {
        // In a statement each field is named by its Chinese title, so one text is passed as both
        // field and title. The inner list marks the five money columns, and the same five are
        // summed in the footer.
        for (const QString &name : {QStringLiteral("单据编号"), QStringLiteral("业务日期"), QStringLiteral("经手人"),
                                    QStringLiteral("单据类型"), QStringLiteral("往来单位简码"), QStringLiteral("往来单位"),
                                    QStringLiteral("订单号"), QStringLiteral("发票号码"), QStringLiteral("单据金额"),
                                    QStringLiteral("优惠金额"), due, QStringLiteral("已结算金额"),
                                    QStringLiteral("未结算金额"), QStringLiteral("结算状态"), QStringLiteral("操作员"),
                                    QStringLiteral("审核人"), QStringLiteral("摘要说明")})
            cols.push_back(col(name, name, QStringList({QStringLiteral("单据金额"), QStringLiteral("优惠金额"), due,
                                                         QStringLiteral("已结算金额"), QStringLiteral("未结算金额")})
                                               .contains(name)));
        sums = QStringLiteral("单据金额,优惠金额,%1,已结算金额,未结算金额").arg(due);
    } else {
        const QString geted = sales ? QStringLiteral("已收款总金额") : QStringLiteral("已付款总金额");
        const QString noGet = sales ? QStringLiteral("本期应收余额") : QStringLiteral("本期应付余额");
        const QString pay = sales ? QStringLiteral("应收款总金额") : QStringLiteral("应付款总金额");
        cols = {col(QStringLiteral("UnitCode"), QStringLiteral("往来单位编码"), false),
                col(QStringLiteral("TheUnit"), QStringLiteral("往来单位名称"), false),
                col(QStringLiteral("BillMoney"), QStringLiteral("单据总金额"), true),
                col(QStringLiteral("GetedMoney"), geted, true),
                col(QStringLiteral("NoGetMoney"), noGet, true),
                col(QStringLiteral("NotGetMoney"), QStringLiteral("优惠总金额"), true),
                col(QStringLiteral("GetPay"), pay, true)};
        // The sums go by the titles shown, not by the field names such as BillMoney, so a changed
        // title must be changed here too. Sharing pay, geted and noGet keeps three of them in
        // step.
        sums = QStringList({QStringLiteral("单据总金额"), QStringLiteral("优惠总金额"), pay, geted, noGet}).join(QLatin1Char(','));
    }
    DBGrid->setColumns(cols);
    m_sums = sums;
    if (m_set)
        DBGrid->setDataSet(m_set);
    RefreshRecord();
}

void TfrmPartnerAccountPage::RefreshRecord()
{
    if (!m_set)
        return;
    const bool statement = m_view == View::Statement;
    // An unticked box means all states, whatever text is left in the combo.
    const auto state = btnState->isChecked() ? AccountStatements::stateOf(cbbState->currentText())
                                             : AccountStatements::State::All;
    Settlement::Statement s;
    if (statement) {
        // Only the part before ")" is the partner code: "K01)North" gives "K01". An unticked box
        // or a blank text gives an empty code, which means no partner filter.
        const QString unit = btnUnit->isChecked() && !cbbUnit->currentText().trimmed().isEmpty()
                                 ? TextBefore(cbbUnit->currentText().trimmed(), QStringLiteral(")")).trimmed()
                                 : QString();
        // A partner text without ")" names no code: no rows, rather than every partner.
        const bool noCode = btnUnit->isChecked() && !cbbUnit->currentText().trimmed().isEmpty() && unit.isEmpty();
        const QString man = btnMan->isChecked() ? cbbMan->currentText().trimmed() : QString();
        // The ")" is passed as a code meant to match no partner, because an empty code would lift
        // the filter.
        s = AccountStatements::statement(m_side, dDate1->date(), dDate2->date(), noCode ? QStringLiteral(")") : unit,
                                         man, state);
    } else {
        s = AccountStatements::ledger(m_side, dDate1->date(), dDate2->date(), state);
    }
    // The error text is carried out of the block so that the wait object is destroyed before the
    // error box opens.
    QString failure;
    {
        PleaseWait wait(QStringLiteral("正在获取数据...请稍后！"));
        try {
            m_set->Close();
            m_set->setCommandText(s.sql);
            // The data set is reused for each refresh, so values bound for the previous query are
            // removed before the new ones are set. The number of binds can change with the
            // filters.
            m_set->clearBinds();
            for (const auto &[name, value] : s.binds)
                m_set->bind(name, value);
            m_set->Open();
            m_set->FetchAll();   // the footer sums every row: a failure midway is told here
        } catch (const db::DbError &e) {
            failure = e.message();
            // If FetchAll fails, some rows may already be loaded. Closing the set keeps a partial
            // list from being taken for the whole result.
            m_set->Close();
        }
    }
    if (failure.isEmpty()) {
        // Sums are made only after every row has been fetched. After a failure this step is
        // skipped and the error is shown instead.
        dm->DBGridEhSum(DBGrid, m_sums, fvtSum);
        return;
    }
    const bool sales = m_side == Side::Sales;
    const QString text = statement ? (sales ? QStringLiteral("统计应收账款对账单时发生错误：")
                                            : QStringLiteral("统计应付账款对账单时发生错误："))
                                   : (sales ? QStringLiteral("统计应收客户账款总帐发生错误：")
                                            : QStringLiteral("统计应付供应商账款总帐发生错误："));
    ShowError(text + failure, QStringLiteral("错误提示"));
}

void TfrmPartnerAccountPage::ViewRecord()
{
    if (m_view != View::Statement)
        return;
    if (!hasRows()) {
        ShowWarning(m_side == Side::Sales ? QStringLiteral("当前没有往来账款对账单。")
                                          : QStringLiteral("当前没有往来账款单据要统计。"),
                    QStringLiteral("系统警告"));
        return;
    }
    // The code comes from the current row of the data set, under the title that is also its field
    // name. If kindOfCode finds no kind of this side for it, nothing opens and no message appears.
    const QString code = m_set->AsString(QStringLiteral("单据编号")).trimmed();
    // Only this side's kinds open from this page.
    if (Settlement::kindOfCode(m_side, code))
        BillViewers::view(code, this);
}

void TfrmPartnerAccountPage::PrintRecord()
{
    if (!hasRows()) {
        ShowWarning(QStringLiteral("没有数据可打印。"), QStringLiteral("系统警告"));
        return;
    }
    // The print kind was fixed in the constructor, so each of the four pairs of view and side
    // prints as its own kind.
    report::printReport(m_printKind, dDate1->date(), dDate2->date(), *DBGrid);
}
