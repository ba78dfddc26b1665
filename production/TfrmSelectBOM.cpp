/*
 * Lets the user pick one bill of materials from a searchable list while the lines of the current
 * row show below it. The constructor hands the page description to the base form, adds the lines
 * grid and listens to the list's dataset, so a move to another row or a reset runs refreshLines,
 * which reads BOM_2 by the row's BillCode. On a choice Confirmed reloads the lines and sets
 * FIsSelect, and the two datasets then hold the chosen BOM.
 */
#include "production/TfrmSelectBOM.h"

#include "core/data/Tdm.h"
#include "core/system/Globals.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSplitter>
#include <QVBoxLayout>

namespace {
DBGridColumn col(const char *field, const char *title, const QString &mask = {})
{
    return gridColumn(QString::fromUtf8(field), QString::fromUtf8(title), 100, mask);
}

SelectPage bomPage()
{
    SelectPage p;
    p.formName = QStringLiteral("frmSelectBOM");
    p.caption = QStringLiteral("选择BOM配料单");
    p.clientSize = QSize(860, 520);
    p.ownSelect = QStringLiteral("select * from BOM");
    p.columns = {col("BillCode", "单据编号"), col("dDate", "配料日期"),      col("Man", "配料人"),
                 col("BomNote", "摘要说明"),  col("InputDate", "录入时间"),  col("LastDate", "最后修改时间"),
                 col("SpCode", "产品编码"),   col("SpName", "产品名称"),     col("SpKg", "规格型号"),
                 col("SpColor", "颜色"),      col("SpDW", "单位"),           col("SpQty", "数量", G.CountSet),
                 col("SpNote", "产品说明"),   col("OperMan", "操作员")};
    p.searchColumns = {QStringLiteral("BillCode"), QStringLiteral("Man"),    QStringLiteral("SpCode"),
                       QStringLiteral("SpName"),   QStringLiteral("SpKg"),   QStringLiteral("SpDW"),
                       QStringLiteral("SpColor"),  QStringLiteral("SpNote"), QStringLiteral("BomNote")};
    p.keyName = QStringLiteral("edtKey");
    p.keyHint = QStringLiteral("搜索");
    p.searchOrder = QStringLiteral(" ORDER BY dDate ASC");
    p.emptyMessage = QStringLiteral("没有BOM信息。");
    p.selectCaption = QStringLiteral("选择");
    return p;
}
} // namespace

QString TfrmSelectBOM::linesSelect()
{
    return QStringLiteral("SELECT SH AS 序号, SpCode AS 配料编码, SpName AS 配料名称, SpKg AS 规格型号, SpColor AS 颜色, "
                          "SpDw AS 单位, SpQty AS 所需数量, SpPrice AS 成本单价, SpMoney AS 成本金额, SpNote AS 备注 "
                          "FROM BOM_2 WHERE BillCode = :sCode ORDER BY SH");
}

// The field names are the aliases given in linesSelect, so an alias changed there has to change
// here too, or its column finds no field.
std::vector<DBGridColumn> TfrmSelectBOM::lineColumns()
{
    return {col("序号", "序号"),           col("配料编码", "配料编码"), col("配料名称", "配料名称"),
            col("规格型号", "规格型号"),   col("颜色", "颜色"),         col("单位", "单位"),
            col("所需数量", "所需数量", G.CountSet), col("成本单价", "成本单价", G.PriceSet),
            col("成本金额", "成本金额", G.MoneySet), col("备注", "备注")};
}

TfrmSelectBOM::TfrmSelectBOM(QWidget *parent) : TfrmSelectBase(bomPage(), parent), dsQryGrid(data())
{
    // These three point to widgets the base form has already made; only BitBtn2 and the lines grid
    // are new here.
    DBGrid = gdGrid;
    edtKey = keyBox;
    BitBtn1 = btnSelect;
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn2 = new QPushButton(QStringLiteral("刷新"), this);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    BitBtn2->setAutoDefault(false);
    buttonStrip()->insertWidget(1, BitBtn2);
    btnCancel->hide();

    dsQryGridDetail.setConnection(dm ? &dm->ADOCon : nullptr);
    DBGridDetail = new DBGridEh(this);
    DBGridDetail->setObjectName(QStringLiteral("DBGridDetail"));
    DBGridDetail->setDataSet(&dsQryGridDetail);
    DBGridDetail->setColumns(lineColumns());
    // The list over its lines, the user sets the share of each.
    if (auto *l = qobject_cast<QVBoxLayout *>(gdGrid->parentWidget()->layout())) {
        auto *split = new QSplitter(Qt::Vertical, gdGrid->parentWidget());
        split->setObjectName(QStringLiteral("Splitter1"));
        // Position and stretch are read before the grid leaves the layout, as indexOf gives -1
        // afterwards; the splitter then takes the same slot.
        const int at = l->indexOf(gdGrid);
        const int stretch = l->stretch(at);
        l->removeWidget(gdGrid);
        split->addWidget(gdGrid);
        split->addWidget(DBGridDetail);
        split->setChildrenCollapsible(false);
        split->setStretchFactor(0, 1);
        split->setSizes({400, 170});
        l->insertWidget(at, split, stretch);
    }

    // Notices sent ahead of a change are skipped, since the lines must be read for the row that is
    // current after it.
    m_listener = dsQryGrid.addListener([this](const db::DataSetChange &c) {
        if (!c.before && (c.kind == db::DataSetChange::CurrentChanged || c.kind == db::DataSetChange::Reset))
            refreshLines();
    });
    connect(BitBtn2, &QPushButton::clicked, this, [this] { loadList(QString()); });
}

TfrmSelectBOM::~TfrmSelectBOM()
{
    // The listener captures this, so it goes first. The grid lets go of dsQryGridDetail because
    // that member is destroyed before the base destructor deletes the child widgets.
    dsQryGrid.removeListener(m_listener);
    DBGridDetail->setDataSet(nullptr);
}

void TfrmSelectBOM::refreshLines()
{
    // Closed before the checks, so an empty list doesn't keep showing the lines of the former BOM.
    dsQryGridDetail.Close();
    if (!dsQryGrid.Active() || dsQryGrid.IsEmpty() || dsQryGrid.RecNo() < 0)
        return;
    // This also runs from the list's change listener, where a failed read would otherwise travel
    // out through the row move.
    try {
        dsQryGridDetail.setCommandText(linesSelect());
        dsQryGridDetail.clearBinds();
        dsQryGridDetail.bind(QStringLiteral(":sCode"), dsQryGrid.AsString(QStringLiteral("BillCode")).trimmed());
        dsQryGridDetail.Open();
    } catch (const db::DbError &) {
        // The lines stay empty; choosing reloads them.
    }
}

void TfrmSelectBOM::LoadFirstList()
{
    // Cleared so that a choice made earlier doesn't count for this showing.
    FIsSelect = false;
    loadList(QString());
}

void TfrmSelectBOM::LayoutRestored()
{
    if (dm && dsQryGridDetail.Active())
        dm->GetDBGridCol(objectName() + QStringLiteral("_2"), DBGridDetail);
}

void TfrmSelectBOM::Confirmed()
{
    refreshLines();
    FIsSelect = true;
}

void TfrmSelectBOM::done(int r)
{
    // Whatever goes wrong while saving the column layout is swallowed, so the dialog still closes
    // with its result.
    try {
        if (dm && dsQryGridDetail.Active())
            dm->SaveDBGridCol(objectName() + QStringLiteral("_2"), DBGridDetail);
    } catch (...) {
    }
    TfrmSelectBase::done(r);
}
