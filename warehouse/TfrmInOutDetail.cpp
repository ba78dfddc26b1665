/*
 * Builds the line-by-line movement report and reloads it on demand. The constructor lays out the
 * filters, the three state choices and the grid, then hands the data set kept in dm to showReport.
 * From then on RefreshRecord turns the period, the filter rows and the chosen state into a
 * StockMovement::Filter, has detailSql write the statement and its binds, and reopens the set the
 * grid shows. Printing works from the grid, so it needs loaded rows.
 */
#include "warehouse/TfrmInOutDetail.h"

#include "core/forms/PageToolBar.h"
#include "core/bill/DropDownCombo.h"
#include "core/bill/StockMovement.h"
#include "core/data/Tdm.h"
#include "core/forms/MsgBox.h"
#include "core/forms/PleaseWait.h"
#include "core/forms/WaitCursor.h"
#include "core/report/PrintSeam.h"
#include "core/report/ReportKinds.h"
#include "core/system/Globals.h"
#include "platform/ui/DBGridEh.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

TfrmInOutDetail::TfrmInOutDetail(QWidget *parent) : TfrmStockPeriodPage(parent, QStringLiteral("mmInOutDetail"))
{
    setObjectName(QStringLiteral("frmInOutDetail"));
    setWindowTitle(QStringLiteral("商品出入库明细报表"));
    hideToolButtons({btnView});
    btnView->setEnabled(false);

    m_code = addFilterRow(tsLeft, filterLayout(), "btnSpCode", QStringLiteral("货品编码"), "cbbSpCode");
    m_name = addFilterRow(tsLeft, filterLayout(), "btnSpName", QStringLiteral("货品名称"), "cbbSpName");
    m_kg = addFilterRow(tsLeft, filterLayout(), "btnSpKg", QStringLiteral("规格型号"), "cbbSpKg");
    m_ck = addFilterRow(tsLeft, filterLayout(), "btnCK", QStringLiteral("仓库选择"), "cbbCK");
    btnSpCode = m_code.box, cbbSpCode = m_code.combo;
    btnSpName = m_name.box, cbbSpName = m_name.combo;
    btnSpKg = m_kg.box, cbbSpKg = m_kg.combo;
    btnCK = m_ck.box, cbbCK = m_ck.combo;
    makeGoodsFilters(this, cbbSpCode, cbbSpName, cbbSpKg);
    cbbCK->onDropDown = [this] { fillWarehouseCombo(cbbCK); };
    // The warehouse is chosen from its list, never typed.
    choiceFromListOnly(cbbCK);

    auto *states = new QGroupBox(QStringLiteral("状态选项"), tsLeft);
    states->setObjectName(QStringLiteral("GroupBox1"));
    auto *v = new QVBoxLayout(states);
    RadioButton1 = new QRadioButton(QStringLiteral("统计已审核单据"), states);
    RadioButton2 = new QRadioButton(QStringLiteral("统计未审核单据"), states);
    RadioButton3 = new QRadioButton(QStringLiteral("统计全部单据"), states);
    // Set before the toggled handlers are connected, so this first choice loads no report while
    // the grid still has no columns.
    RadioButton1->setChecked(true);
    int n = 1;
    for (QRadioButton *r : {RadioButton1, RadioButton2, RadioButton3}) {
        r->setObjectName(QStringLiteral("RadioButton%1").arg(n++));
        v->addWidget(r);
        // A switch fires toggled twice, for the button going off and for the one going on; testing
        // on loads the report once.
        connect(r, &QRadioButton::toggled, this, [this](bool on) {
            if (on)
                RefreshRecord();
        });
    }
    filterLayout()->addWidget(states);

    std::vector<DBGridColumn> cols = {column("仓库ID", 60),   column("单据编号", 120), column("业务日期", 90),
                                      column("单据类型", 100), column("审核状态", 70),  column("库存变动", 80, G.CountSet),
                                      column("货品编码", 90), column("货品名称", 130), column("规格型号", 90),
                                      column("颜色", 60)};
    // Index 5 is 库存变动, the sixth column; a column put in before it must shift this index too, or
    // the footer would sum another.
    cols[5].FooterValueType = fvtSum;
    DBGrid->setColumns(cols);
    DBGrid->setFooterCaption(QStringLiteral("合计"));
    showReport(&dm->dsQryInOutDetail);
}

void TfrmInOutDetail::RefreshRecord()
{
    WaitCursor cursor;
    PleaseWait wait(QStringLiteral("正在生成报表，请稍后..."));
    StockMovement::Filter f = filterOf(m_code, m_name, m_kg, m_ck);
    // The three buttons share one parent and so exclude one another; when neither of the first two
    // is checked, all states are meant.
    f.states = RadioButton1->isChecked()   ? StockMovement::States::Audited
               : RadioButton2->isChecked() ? StockMovement::States::Drafts
                                           : StockMovement::States::All;
    db::Binds binds;
    const QString sql = StockMovement::detailSql(f, binds);
    // Without a statement there is nothing to show: the set is closed so that the previous report
    // does not stay beside the new filters.
    if (sql.isEmpty()) {
        dm->dsQryInOutDetail.Close();
        return;
    }
    // The first screen shows at once; the footer sums once the last rows are in.
    if (const std::optional<QString> error = reopenOn(dm->dsQryInOutDetail, sql, binds)) {
        // The wait notice goes first, so it does not stay up while the message is open.
        wait.close();
        showFailure(*error);
    }
}

void TfrmInOutDetail::showFailure(const QString &reason)
{
    ShowError(QStringLiteral("生成货品出入库明细报表错误,请重试：") + reason, QStringLiteral("错误提示"));
}

void TfrmInOutDetail::PrintRecord()
{
    if (!hasRows()) {
        ShowWarning(QStringLiteral("没有数据可打印。"), QStringLiteral("系统警告"));
        return;
    }
    report::printReport(btInOutReport, dDate1->date(), dDate2->date(), *DBGrid);
}
