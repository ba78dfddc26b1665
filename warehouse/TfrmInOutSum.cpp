/*
 * Builds the in, out and stock summary, whose measure columns are not listed here but come from
 * StockMovement. The constructor makes the filters, turns the summary columns into grid columns
 * with masks, totals and shades, and gives the shaded ones a painting delegate before showReport
 * connects the data set. RefreshRecord then closes the set, completes the filter with the colour,
 * asks for the point where the first screen ends, and reopens the set with a statement split
 * there.
 */
#include "warehouse/TfrmInOutSum.h"

#include "core/forms/PageToolBar.h"
#include "core/bill/DropDownCombo.h"
#include "core/bill/StockMovement.h"
#include "core/data/Tdm.h"
#include "core/forms/MsgBox.h"
#include "core/forms/PleaseWait.h"
#include "core/forms/WaitCursor.h"
#include "core/system/Globals.h"
#include "platform/ui/DBGridEh.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QLabel>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
const QColor InShade(206, 255, 231), OutShade(255, 255, 210);

// Paints a column's cells on its own background.
class ShadeDelegate : public QStyledItemDelegate {
public:
    ShadeDelegate(const QColor &shade, QObject *parent) : QStyledItemDelegate(parent), m_shade(shade) {}

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        // The base fills the option first, including any background the model supplies; the shade
        // set afterwards replaces it.
        QStyledItemDelegate::initStyleOption(option, index);
        option->backgroundBrush = m_shade;
    }

private:
    QColor m_shade;
};
} // namespace

TfrmInOutSum::TfrmInOutSum(QWidget *parent) : TfrmStockPeriodPage(parent, QStringLiteral("N30"))
{
    setObjectName(QStringLiteral("frmInOutSum"));
    setWindowTitle(QStringLiteral("商品进出存汇总表"));
    hideToolButtons({btnView, btnPrint});
    for (QToolButton *b : {btnView, btnPrint})
        b->setEnabled(false);
    lblHint = new QLabel(QStringLiteral("提示：未审核单据不在汇总范围内"), tsLeft);
    lblHint->setObjectName(QStringLiteral("Label3"));
    filterLayout()->addWidget(lblHint);

    m_code = addFilterRow(tsLeft, filterLayout(), "btnSpCode", QStringLiteral("商品编码"), "cbbSpCode");
    m_name = addFilterRow(tsLeft, filterLayout(), "btnSpName", QStringLiteral("商品名称"), "cbbSpName");
    m_kg = addFilterRow(tsLeft, filterLayout(), "btnSpKg", QStringLiteral("规格型号"), "cbbkg");
    m_color = addFilterRow(tsLeft, filterLayout(), "btnColor", QStringLiteral("颜色"), "cbbColor");
    m_ck = addFilterRow(tsLeft, filterLayout(), "btnCK", QStringLiteral("所属仓库"), "cbbCK");
    btnSpCode = m_code.box, cbbSpCode = m_code.combo;
    btnSpName = m_name.box, cbbSpName = m_name.combo;
    btnSpKg = m_kg.box, cbbkg = m_kg.combo;
    btnColor = m_color.box, cbbColor = m_color.combo;
    btnCK = m_ck.box, cbbCK = m_ck.combo;
    makeGoodsFilters(this, cbbSpCode, cbbSpName, cbbkg, cbbColor);
    cbbCK->onDropDown = [this] { fillWarehouseCombo(cbbCK); };
    // The warehouse is chosen from its list, never typed.
    choiceFromListOnly(cbbCK);

    std::vector<DBGridColumn> cols;
    for (const char *t : {"商品编码", "商品名称", "规格型号", "单位", "颜色", "仓库ID"})
        cols.push_back(column(QString::fromUtf8(t), 80));
    // The measure columns follow the legs StockMovement defines, in its order; each title serves
    // as field name and caption, so it must match the field the statement returns.
    for (const StockMovement::SummaryColumn &m : StockMovement::summaryColumns(StockMovement::legs())) {
        // Amounts are told from quantities by the title alone: one ending in 金额 takes the money
        // mask, any other the count mask.
        const bool amount = m.title.endsWith(QStringLiteral("金额"));
        DBGridColumn c = column(m.title, 90, amount ? G.MoneySet : G.CountSet);
        c.FooterValueType = fvtSum;
        // A shaded column with sign 1 gets InShade; one with sign -1 or 0 gets OutShade.
        if (m.shaded)
            m_shades.insert(m.title, m.sign > 0 ? InShade : OutShade);
        if (m.kind == StockMovement::SummaryColumn::Total && m.sign == 0)
            c.TitleColor = QColor(Qt::red);
        cols.push_back(c);
    }
    DBGrid->setColumns(cols);
    DBGrid->setFooterCaption(QStringLiteral("合计"));
    // The lookup by FieldName works because column() takes the title for it. A Qt view does not
    // own its delegates, so the grid is passed as parent to delete them.
    for (size_t i = 0; i < cols.size(); ++i)
        if (m_shades.contains(cols[i].FieldName))
            DBGrid->setItemDelegateForColumn(int(i), new ShadeDelegate(m_shades.value(cols[i].FieldName), DBGrid));
    showReport(&dm->dsQryInOutSum);
}

void TfrmInOutSum::showFailure(const QString &reason)
{
    ShowWarning(QStringLiteral("生成商品进出存汇总表出错,请重试：") + reason, QStringLiteral("系统警告"));
}

void TfrmInOutSum::RefreshRecord()
{
    WaitCursor cursor;
    PleaseWait wait(QStringLiteral("正在生成报表，请稍后..."));
    StockMovement::Filter f = filterOf(m_code, m_name, m_kg, m_ck);
    // The colour is compared as shown.
    if (btnColor->isChecked() && !cbbColor->currentText().trimmed().isEmpty())
        f.spColor = cbbColor->currentText();
    // The first goods codes come in a part of their own, so the first screen shows before the
    // whole period is grouped; the footer sums once the last rows are in. The set is closed
    // first, as the connection ends a read still under way before it answers the next.
    dm->dsQryInOutSum.Close();
    db::Binds binds;
    // The filter must be complete by now, colour included: the split is found with it and then
    // used in summarySql over the same filter.
    const QString split = StockMovement::firstScreenEnd(dm->ADOCon, f, db::DataSet::firstScreenRows());
    const QString sql = StockMovement::summarySql(f, binds, split);
    // The set is already closed here, so an empty statement leaves an empty grid.
    if (sql.isEmpty())
        return;
    // The column layout is fetched under the page's object name only after the set has reopened
    // without an error.
    if (const std::optional<QString> error = reopenOn(dm->dsQryInOutSum, sql, binds)) {
        wait.close();
        showFailure(*error);
    } else if (dm)
        dm->GetDBGridCol(objectName(), DBGrid);
}
