/*
 * Sets up the goods page and adds two controls to it: a button that opens the barcode label dialog
 * and a box that hides goods out of use. The box, G.SpState and the settings file carry the same
 * choice: showEvent copies the setting into the box once, and btnStateClick writes a change back
 * and lists again. RefreshRecord reads the box itself and adds the state condition to whatever
 * filter it is given. The page also registers itself in the static frmZlSp while it lives.
 */
#include "basicdata/TfrmZlSp.h"
#include "basicdata/TfrmExcelImport.h"
#include "basicdata/TfrmPrintBarCode.h"
#include "basicdata/GoodsTables.h"
#include "basicdata/TfrmEditSp.h"
#include "core/data/Tdm.h"
#include "core/system/Globals.h"
#include "core/system/IniFile.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QPushButton>

TfrmZlSp *TfrmZlSp::frmZlSp = nullptr;

namespace {
const QString MenuItem = QStringLiteral("mmSpInfo");
}

TfrmZlSp::TfrmZlSp(QWidget *parent) : TfrmBaseBaseInfoLeftManager(parent)
{
    setObjectName(QStringLiteral("frmZlSp"));
    setWindowTitle(QStringLiteral("商品资料管理"));
    frmZlSp = this;

    MasterPage p;
    p.menuName = MenuItem;
    p.dataSet = &dm->dsQrySp;
    p.table = QStringLiteral("ZlSpInfo");
    p.keyField = QStringLiteral("SpCode");
    // Titles pass through UTF-8 decoding; a column is visible unless the third argument says
    // otherwise, so the two with an empty title are hidden.
    auto col = [](const char *field, const char *title, bool visible = true) {
        DBGridColumn c = gridColumn(QLatin1String(field), QString::fromUtf8(title));
        c.Visible = visible;
        return c;
    };
    p.columns = {col("SpCode", "货品编码"),      col("SpName", "货品名称"),   col("SpKg", "规格型号"),
                 col("ClassID", "所属类别", false), col("SpDw", "计量单位"),   col("SpPrice", "预设进价"),
                 col("SpOutPrice", "预设售价"),  col("SpNote", "备注说明"),   col("SpCount", "", false),
                 col("InputDate", "录入时间"),   col("LastModDate", "最后修改时间"), col("OperMan", "操作员"),
                 col("SpState", "状态"),         col("SpCosPrice", "", false), col("SpLow", "库存下限"),
                 col("SpHi", "库存上限"),        col("SpColor", "货品颜色"),   col("SpPinPai", "货品品牌"),
                 col("SpSN", "条形码"),          col("IMCode", "拼音简码")};
    // The masks take the address of G.PriceSet, not its text, and both prices share it.
    p.masks = {{QStringLiteral("SpPrice"), &G.PriceSet}, {QStringLiteral("SpOutPrice"), &G.PriceSet}};
    p.orderBy = QStringLiteral(" ORDER BY SpCode ASC");
    p.rowLimit = 50;
    p.noRowMessage = QStringLiteral("当前没有货品记录。");
    // The tables come from a shared list, so a table added there is checked here too; each must
    // have a SpCode column.
    for (const QString &table : goodsUsageTables())
        p.usedBy.push_back({table, QStringLiteral("SpCode")});
    p.usedMessage = QStringLiteral("该货品已经开始使用，不能删除，如不使用请修改为停用状态。");
    p.deleteQuestion = QStringLiteral("是否真的要删除当前选中的货品资料。");
    p.dependents = {{QStringLiteral("StockInfo"), QStringLiteral("SpCode")},
                    {QStringLiteral("LastPrice"), QStringLiteral("SpCode")},
                    {QStringLiteral("ClassPrice"), QStringLiteral("SpCode")},
                    {QStringLiteral("CustomPrice"), QStringLiteral("SpCode")}};
    p.dialog = [](QWidget *parent) { return new TfrmEditSp(parent); };
    p.classTable = QStringLiteral("ZlSpClass");
    p.classColumn = QStringLiteral("ClassID");
    p.pinyinNameColumn = QStringLiteral("SpName");
    p.importButton = true;
    p.import = [](QWidget *parent) {
        TfrmExcelToSp dlg(parent);
        dlg.exec();
    };
    setPage(p);
    setSearchFields({{QStringLiteral("IMCode"), QStringLiteral("拼音简码")},
                     {QStringLiteral("SpCode"), QStringLiteral("编码")},
                     {QStringLiteral("SpName"), QStringLiteral("货品名称")},
                     {QStringLiteral("SpKg"), QStringLiteral("规格型号")},
                     {QStringLiteral("SpDW"), QStringLiteral("计量单位")},
                     {QStringLiteral("SpPrice"), QStringLiteral("预设进价")},
                     {QStringLiteral("SpOutPrice"), QStringLiteral("预设售价")},
                     {QStringLiteral("SpCount"), QStringLiteral("库存数量")},
                     {QStringLiteral("SpState"), QStringLiteral("状态")}});

    BitBtn2 = new QPushButton(QStringLiteral("打印条码标签"), Panel2);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    btnState = new QCheckBox(QStringLiteral("不显示已停用商品"), Panel2);
    btnState->setObjectName(QStringLiteral("btnState"));
    // The cast is unchecked: Panel2 must have a QHBoxLayout.
    auto *strip = static_cast<QHBoxLayout *>(Panel2->layout());
    // Inserting at count - 1 keeps the strip's last item last. With 4 items the button goes in at
    // 3, then the box at 4, and the old last item ends at 5.
    strip->insertWidget(strip->count() - 1, BitBtn2);
    strip->insertWidget(strip->count() - 1, btnState);
    // toggled also fires when code calls setChecked, which is why showEvent blocks the signals.
    connect(btnState, &QCheckBox::toggled, this, [this] { btnStateClick(); });
    connect(BitBtn2, &QPushButton::clicked, this, [this] {
        TfrmPrintBarCode dlg(this);
        dlg.exec();
    });
}

TfrmZlSp::~TfrmZlSp()
{
    // A page created later may have taken over the pointer; only the page still registered clears
    // it.
    if (frmZlSp == this)
        frmZlSp = nullptr;
}

void TfrmZlSp::showEvent(QShowEvent *event)
{
    // An unset property reads as false, so the setting is copied on the first show only; later
    // shows keep the box as it is.
    if (!property("shownOnce").toBool()) {
        setProperty("shownOnce", true);
        // The box shows the setting without running its handler, which would list twice.
        const QSignalBlocker quiet(btnState);
        btnState->setChecked(G.SpState == 1);
    }
    // Called after the box is set, because RefreshRecord reads the box.
    TfrmBaseBaseInfoLeftManager::showEvent(event);
}

void TfrmZlSp::btnStateClick()
{
    G.SpState = btnState->isChecked() ? 1 : 0;
    IniFile ini(G.settingsPath());
    ini.writeInteger(QStringLiteral("SysSet"), QStringLiteral("SpState"), G.SpState);
    ini.save(G.settingsPath());
    // RefreshRecord appends its bind, so old ones must go first, or :activeState would pile up
    // with each click. The empty filter also drops the former condition, whose binds are gone.
    whereBinds().clear();
    RefreshRecord(QString());
}

void TfrmZlSp::RefreshRecord(const QString &AWhere)
{
    // WHERE 1=1 gives the AND below something to follow; a filter passed in must bring its own
    // WHERE. An empty filter with the box ticked ends as " WHERE 1=1 AND SpState = :activeState".
    QString where = AWhere.trimmed().isEmpty() ? QStringLiteral(" WHERE 1=1") : AWhere;
    if (btnState->isChecked()) {
        where += QStringLiteral(" AND SpState = :activeState");
        // Added behind the binds already there, which belong to the given filter.
        whereBinds().emplace_back(QStringLiteral(":activeState"), QStringLiteral("启用"));
    }
    reopen(where, true);
}
