/*
 * Sets up a goods picker on TfrmSelectBase over the shared dataset dm->dsQrySelectSp. The caller
 * sets BillType, FCKID and bIsSnScan before showing it: they decide which reference price is
 * visible, which warehouse's stock is displayed, and whether the first list is loaded or the
 * caller's rows are kept. A listener on the dataset calls ShowStock() after row changes, so the
 * quantity follows the current row. The confirmed code is kept as a string, while the dataset
 * itself is left open.
 */
#include "basicdata/TfrmSelectSp.h"
#include "basicdata/PickerEntryDialogs.h"
#include "core/data/Tdm.h"
#include "core/forms/MsgBox.h"
#include "core/system/Globals.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>

namespace {
SelectPage goodsPage()
{
    SelectPage p;
    p.formName = QStringLiteral("frmSelectSp");
    p.caption = QStringLiteral("商品选择");
    p.clientSize = QSize(916, 508);
    p.hint = QStringLiteral("双击可选中货品信息");
    p.dataSet = dm ? &dm->dsQrySelectSp : nullptr;
    // Fields passed with false get a column that starts hidden instead of being left out.
    auto col = [](const char *field, const char *title, bool visible = true) {
        DBGridColumn c = gridColumn(QString::fromLatin1(field), QString::fromUtf8(title));
        c.Visible = visible;
        return c;
    };
    p.columns = {col("SpCode", "货品编码"), col("SpSN", "条形码"), col("SpName", "货品名称"),
                 col("SpKg", "规格型号"), col("SpColor", "颜色"), col("SpPinPai", "品牌"),
                 col("ClassID", "ClassID", false), col("SpDw", "单位"), col("SpPrice", "参考入库价"),
                 col("SpOutPrice", "参考出库价"), col("SpNote", "备注"), col("SpCount", "SpCount", false),
                 col("InputDate", "InputDate", false), col("LastModDate", "LastModDate", false),
                 col("OperMan", "OperMan", false), col("SpState", "状态"),
                 col("SpCosPrice", "SpCosPrice", false), col("SpLow", "SpLow", false), col("SpHi", "SpHi", false)};
    p.multiSelect = true;
    p.classTable = QStringLiteral("ZlSpClass");
    p.treeName = QStringLiteral("trvClass");
    p.reloadOnNodeChange = false;
    p.stateColumn = QStringLiteral("SpState");
    p.activeValue = QStringLiteral("启用");
    p.searchColumns = {QStringLiteral("SpCode"), QStringLiteral("SpName"), QStringLiteral("SpKg"), QStringLiteral("SpSN"),
                       QStringLiteral("IMCode"), QStringLiteral("SpPinPai"), QStringLiteral("SpColor")};
    p.keyName = QStringLiteral("edtSpKey");
    p.keyHint = QStringLiteral("输入编码、名称、规格、条码、拼音码等关键字按回车键搜索");
    p.keyPixelSize = 16;
    p.emptyMessage = QStringLiteral("没有货品信息。");
    p.cancelName = QStringLiteral("btnOut");
    p.escCancels = true;
    p.addName = QStringLiteral("btnAddSp");
    p.addCaption = QStringLiteral("新商品录入(&A)");
    p.addMenu = QStringLiteral("mmSpInfo");
    p.addPageDataSet = dm ? &dm->dsQrySp : nullptr;
    p.addDialog = &newGoodsEntry;
    return p;
}
} // namespace

TfrmSelectSp::TfrmSelectSp(QWidget *parent) : TfrmSelectBase(goodsPage(), parent)
{
    edtSpKey = keyBox;
    trvClass = tree;
    btnOut = btnCancel;
    btnAddSp = btnAdd;
    Panel5 = new QFrame(this);
    Panel5->setObjectName(QStringLiteral("Panel5"));
    auto *stock = new QHBoxLayout(Panel5);
    stock->setContentsMargins(0, 0, 0, 0);
    lbCKID = new QLabel(Panel5);
    lbCKID->setObjectName(QStringLiteral("lbCKID"));
    lbckqty = new QLabel(Panel5);
    lbckqty->setObjectName(QStringLiteral("lbckqty"));
    stock->addWidget(lbCKID);
    stock->addWidget(lbckqty);
    stock->addStretch(1);
    topStrip()->addWidget(Panel5);
    // The stock panel stays hidden until ShowStock() has both a warehouse and a current row to
    // show.
    Panel5->hide();
    if (dm)
        m_listener = dm->dsQrySelectSp.addListener([this](const db::DataSetChange &c) {
            if (!c.before && (c.kind == db::DataSetChange::CurrentChanged || c.kind == db::DataSetChange::Reset))
                ShowStock();
        });
}

TfrmSelectSp::~TfrmSelectSp()
{
    // The dataset outlives the picker and the listener captures this, so it has to be removed
    // here. An id of 0 means none was registered, as when dm was null in the constructor.
    if (dm && m_listener)
        dm->dsQrySelectSp.removeListener(m_listener);
}

void TfrmSelectSp::showEvent(QShowEvent *event)
{
    // -100 stands for no warehouse. FCKID is read at show time because the caller sets it after
    // construction.
    const bool stock = FCKID != -100;
    lbCKID->setVisible(stock);
    lbckqty->setVisible(stock);
    if (stock)
        lbCKID->setText(QStringLiteral("所在的仓库ID：") + QString::number(FCKID));
    TfrmSelectBase::showEvent(event);
}

void TfrmSelectSp::LoadFirstList()
{
    // With the caller's own rows kept, no load takes place that would notify the listener, so the
    // stock of the row already current has to be asked for directly.
    if (!bIsSnScan)
        TfrmSelectBase::LoadFirstList();
    else
        ShowStock();
}

void TfrmSelectSp::LayoutRestored()
{
    // The bill decides which reference price shows, whatever the saved layout says.
    const QString kind = BillType.trimmed().toUpper();
    const bool sale = kind == QLatin1String("SX") || kind == QLatin1String("CK");
    const bool purchase = kind == QLatin1String("JH") || kind == QLatin1String("RK");
    // A negative index means the grid has no such column, and it is then left out below.
    const int in = gdGrid->columnIndex(QStringLiteral("SpPrice"));
    const int out = gdGrid->columnIndex(QStringLiteral("SpOutPrice"));
    if (in >= 0)
        gdGrid->setColumnVisible(in, purchase);
    if (out >= 0)
        gdGrid->setColumnVisible(out, sale);
}

void TfrmSelectSp::ShowStock()
{
    if (FCKID == -100 || !dm)
        return;
    const db::DataSet &ds = dm->dsQrySelectSp;
    // An unopened set, no current row or a missing SpCode field leaves nothing to look up. This
    // can happen while the list is being replaced, as the listener also reacts to resets.
    if (!ds.Active() || ds.RecNo() < 0 || !ds.HasField(QStringLiteral("SpCode")))
        return;
    Panel5->raise();
    Panel5->show();
    QString failure;
    try {
        db::Query stock(dm->ADOCon, QStringLiteral("SELECT SpCount FROM StockInfo WHERE StockID = :ck AND SpCode = :code"));
        stock.bind(QStringLiteral(":ck"), FCKID).bind(QStringLiteral(":code"), ds.AsString(QStringLiteral("SpCode")));
        stock.exec();
        // No StockInfo row for this warehouse and item counts as no stock, so the label shows "0".
        // A stored value that formats to an empty text is shown as "0" as well.
        const QString qty = stock.next() ? DataSetModel::formatValue(stock.value(0), G.CountSet) : QStringLiteral("0");
        lbckqty->setText(QStringLiteral("此货品当前库存数量：") + (qty.isEmpty() ? QStringLiteral("0") : qty));
    } catch (const db::DbError &e) {
        failure = e.message();
    }
    if (!failure.isEmpty()) {
        // The number is taken off the label, so the quantity of the previous row is not mistaken
        // for that of the current one.
        lbckqty->setText(QStringLiteral("此货品当前库存数量："));
        ShowError(failure, QStringLiteral("错误提示"));
    }
}

void TfrmSelectSp::Confirmed()
{
    // The page allows several rows to be selected, but this keeps the code of the current row
    // only.
    FstrSpCode = dm->dsQrySelectSp.AsString(QStringLiteral("SpCode")).trimmed();
}

void TfrmSelectSp::Cancelled()
{
    FstrSpCode.clear();
}
