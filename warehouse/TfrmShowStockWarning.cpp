/*
 * Shows the stock warning list in a dialog of fixed size, with an Excel export. It runs no query:
 * the grid is tied to dsQryShowWarning in dm, which has to be filled before the dialog is shown.
 * The column layout is read when the dialog appears and stored when it ends, both under the object
 * name, so renaming the object loses the stored layout.
 */
#include "warehouse/TfrmShowStockWarning.h"
#include "core/data/Tdm.h"
#include "core/forms/TfrmBaseManager.h"
#include "platform/ui/DBGridEh.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TfrmShowStockWarning::TfrmShowStockWarning(QWidget *parent) : TfrmBase(parent)
{
    setObjectName(QStringLiteral("frmShowStockWarning"));
    setWindowTitle(QStringLiteral("库存警报"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    setFixedSize(896, 473);

    auto *layout = new QVBoxLayout(this);
    auto *hint = new QLabel(QStringLiteral("提示：在【系统管理】-【系统参数设置】中可以取消该窗口的显示 "), this);
    layout->addWidget(hint);
    DBGrid = new DBGridEh(this);
    DBGrid->setObjectName(QStringLiteral("DBGrid"));
    DBGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid->setAlternatingRowColors(true);
    auto col = [](const char *field, const char *title, int width) {
        return gridColumn(QLatin1String(field), QString::fromUtf8(title), width);
    };
    DBGrid->setDataSet(&dm->dsQryShowWarning);
    std::vector<DBGridColumn> columns{col("StockID", "仓库ID", 45), col("SpCode", "商品编码", 92),
                                      col("SpName", "商品名称", 146),
                        col("SpKg", "规格型号", 125), col("SpDW", "计量单位", 57), col("SpColor", "颜色", 69),
                        col("SpPinPai", "品牌", 92), col("SpLow", "库存下限", 69), col("SpHi", "库存上限", 72),
                        col("SpCount", "库存数量", 73)};
    // The quantity outside its limits is what the list is about.
    columns.back().Color = Qt::red;
    // The columns go in before showEvent runs, as GetDBGridCol works on the grid as built here.
    DBGrid->setColumns(columns);
    layout->addWidget(DBGrid, 1);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    BitBtn1 = new QPushButton(QStringLiteral("导出Excel"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    btnYes = new QPushButton(QStringLiteral("知道了"), this);
    btnYes->setObjectName(QStringLiteral("btnYes"));
    for (QPushButton *b : {BitBtn1, btnYes}) {
        // Buttons in a QDialog are auto-default at first, so Enter pressed in the grid could start
        // the export or close the list.
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    layout->addLayout(buttons);
    connect(btnYes, &QPushButton::clicked, this, &QDialog::accept);
    connect(BitBtn1, &QPushButton::clicked, this,
            [this] { ExportGridToExcel(DBGrid, &dm->dsQryShowWarning, QStringLiteral("StockWarning")); });
}

void TfrmShowStockWarning::showEvent(QShowEvent *event)
{
    TfrmBase::showEvent(event);
    dm->GetDBGridCol(objectName(), DBGrid);
}

// Accepting, rejecting and the title bar's close button all end here, so the layout is stored
// whichever way the user leaves.
void TfrmShowStockWarning::done(int result)
{
    try {
        // Any failure to store the layout is dropped, so that it cannot keep the dialog from
        // closing.
        dm->SaveDBGridCol(objectName(), DBGrid);
    } catch (...) {
    }
    TfrmBase::done(result);
}
