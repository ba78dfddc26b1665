/*
 * Lists the movements of the money accounts between two dates, with a filter bar above the grid.
 * The search button and RefreshRecord both settle on an account id, 0 meaning all accounts, and
 * pass it to load. That method puts the statement from MoneyFlows::detail into the data module's
 * data set, which the grid also shows, and reopens it.
 */
#include "finance/TfrmBankDetail.h"

#include "core/forms/PageToolBar.h"
#include "core/bill/TfrmTradeBillInput.h"
#include "core/data/Tdm.h"
#include "core/forms/MsgBox.h"
#include "core/forms/PleaseWait.h"
#include "core/system/Clock.h"
#include "core/system/Globals.h"
#include "core/text/Common.h"
#include "finance/AccountCombo.h"
#include "finance/MoneyFlows.h"
#include "finance/Settlement.h"

#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

TfrmBankDetail::TfrmBankDetail(QWidget *parent) : TfrmBaseBaseInfoNotLeftManager(parent)
{
    setObjectName(QStringLiteral("frmBankDetail"));
    setWindowTitle(QStringLiteral("银行帐户收支明细"));
    MasterPage p;
    p.menuName = QStringLiteral("mmBankDetail");
    // Without a data module the page has no data set, and load then returns before doing anything.
    p.dataSet = dm ? &dm->dsQryBankDetail : nullptr;
    // Each name is both field name and title, so the query has to return its columns under exactly
    // these Chinese names.
    for (const char *name : {"单据编号", "业务日期", "收支类型", "帐户编号", "银行名称", "卡号", "摘要说明", "收支金额"}) {
        DBGridColumn c{QString::fromUtf8(name), QString::fromUtf8(name)};
        if (c.FieldName == QStringLiteral("收支金额"))
            c.DisplayFormat = G.MoneySet;
        p.columns.push_back(c);
    }
    p.sumTitles = QStringLiteral("收支金额");

    auto *bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("pnlFilter"));
    auto *h = new QHBoxLayout(bar);
    const QDate today = Clock::today();
    // The period starts as the whole current month: on 15 February of a leap year it runs from the
    // 1st to the 29th.
    dDate1 = new QDateEdit(QDate(today.year(), today.month(), 1), bar);
    dDate1->setObjectName(QStringLiteral("dDate1"));
    dDate2 = new QDateEdit(LastDayOfMonth(today), bar);
    dDate2->setObjectName(QStringLiteral("dDate2"));
    for (QDateEdit *d : {dDate1, dDate2}) {
        d->setCalendarPopup(true);
        d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    }
    cbbBank = new AccountCombo(bar, AccountCombo::Gone::Dropped);
    cbbBank->setMinimumWidth(220);
    btnSearch = new QPushButton(QStringLiteral("查询(&S)"), bar);
    btnSearch->setObjectName(QStringLiteral("btnSearch"));
    connect(btnSearch, &QPushButton::clicked, this, [this] { btnSearchClick(); });
    h->addWidget(new QLabel(QStringLiteral("开始日期"), bar));
    h->addWidget(dDate1);
    h->addWidget(new QLabel(QStringLiteral("结束日期"), bar));
    h->addWidget(dDate2);
    h->addWidget(new QLabel(QStringLiteral("银行帐户"), bar));
    h->addWidget(cbbBank);
    h->addWidget(btnSearch);
    h->addStretch(1);
    bodyLayout()->insertWidget(0, bar);
    setPage(p);
    hideToolButtons({btnAdd, btnMod, btnDel, btnView, btnPrint, btnFirst, btnUp, btnNext, btnLast});
}

void TfrmBankDetail::btnSearchClick()
{
    load(cbbBank->accountId());
}

void TfrmBankDetail::RefreshRecord(const QString &AWhere)
{
    // The toolbar's refresh lists every account of the dates shown.
    const QString prefix = QStringLiteral(" WHERE 帐户编号=");
    // " WHERE 帐户编号=12" gives 12. Another condition gives 0, and so does a rest that is no number,
    // because toInt returns 0 on failure.
    load(AWhere.startsWith(prefix) ? AWhere.mid(prefix.size()).trimmed().toInt() : 0);
}

void TfrmBankDetail::load(int bankId)
{
    db::DataSet *ds = page().dataSet;
    if (!ds)
        return;
    const MoneyFlows::Statement s = MoneyFlows::detail(dDate1->date(), dDate2->date(), bankId);
    QString failure;
    {
        // The inner block ends the wait notice before the error box opens, which is why the
        // message is kept in failure.
        PleaseWait wait(QStringLiteral("正在获取数据...请稍后！"));
        try {
            ds->Close();
            ds->setCommandText(s.sql);
            // Binds of the previous search are dropped first, as the new statement may not have
            // the same ones.
            ds->clearBinds();
            for (const auto &[name, value] : s.binds)
                ds->bind(name, value);
            ds->Open();
            ds->FetchAll();   // the footer sums every row: a failure midway is told here
        } catch (const db::DbError &e) {
            failure = e.message();
            // Closed again so that rows read before the failure do not stand there as a full list
            // with a partial sum.
            ds->Close();
        }
    }
    if (!failure.isEmpty())
        ShowError(QStringLiteral("生成银行帐户收支明细时发生错误,请重试：") + failure, QStringLiteral("错误提示"));
}
