/*
 * Lets the user pick lines of an open order through two grids bound to datasets shared in dm. The
 * caller fills the order set and sets BillFlag before showing the dialog; the constructor prepares
 * an empty line set, and the first show loads the lines of the current order. From then on a
 * listener on the order set calls LoadLines() whenever the current order changes. Nothing is
 * copied out on confirmation: the ticks stay in dsQrySelectDBill2, and FIsSelect tells that at
 * least one was set.
 */
#include "basicdata/TfrmSelectDBill.h"
#include "basicdata/TradeHistory.h"
#include "core/data/Tdm.h"
#include "core/forms/MsgBox.h"
#include "core/system/Globals.h"
#include "platform/ui/DBGridEh.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QSplitter>
#include <QVBoxLayout>

namespace {
const QString OrderCode = QStringLiteral("订货单号");
// The second grid needs a layout name of its own, because the dialog's object name already serves
// the order grid.
const QString LinesLayout = QStringLiteral("frmSelectDBill_2");

DBGridColumn column(const char *field, const char *title)
{
    return gridColumn(QString::fromLatin1(field), QString::fromUtf8(title));
}
} // namespace

// Names and types are paired by position: one flag, five texts, six numbers and a closing text for
// the thirteen fields. LoadLines() appends its values in this same order, so a field added or
// moved here must be added or moved there too. The detail grid looks fields up by name and may
// show them in another order.
void TfrmSelectDBill::CreateLines()
{
    const QMetaType text(QMetaType::QString), real(QMetaType::Double), flag(QMetaType::Bool);
    dm->dsQrySelectDBill2.Close();
    dm->dsQrySelectDBill2.CreateDataSet(
        {QStringLiteral("CheckedSp"), QStringLiteral("SpCode"), QStringLiteral("SpName"), QStringLiteral("SpKg"),
         QStringLiteral("SpDW"), QStringLiteral("SpColor"), QStringLiteral("SpPrice"), QStringLiteral("SpQty"),
         QStringLiteral("JK"), QStringLiteral("JKPrice"), QStringLiteral("SpMoney"), QStringLiteral("SpDHQty"),
         QStringLiteral("SpNote")},
        {flag, text, text, text, text, text, real, real, real, real, real, real, text});
}

TfrmSelectDBill::TfrmSelectDBill(QWidget *parent) : TfrmBase(parent)
{
    setObjectName(QStringLiteral("frmSelectDBill"));
    setWindowTitle(QStringLiteral("订单选择"));
    resize(949, 570);
    setEnterAsTab(false);
    // Rebuilding the shared set here also drops lines and ticks left by an earlier use of the
    // picker.
    CreateLines();

    Splitter1 = new QSplitter(Qt::Vertical, this);
    Splitter1->setObjectName(QStringLiteral("Splitter1"));
    DBGrid = new DBGridEh(Splitter1);
    DBGrid->setObjectName(QStringLiteral("DBGrid"));
    DBGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGrid->setFontSize(G.FontSize);
    DBGrid->setDataSet(&dm->dsQrySelectDBill);
    DBGridDetail = new DBGridEh(Splitter1);
    DBGridDetail->setObjectName(QStringLiteral("DBGridDetail"));
    DBGridDetail->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGridDetail->setTitleSort(false);
    DBGridDetail->setDataSet(&dm->dsQrySelectDBill2);
    DBGridColumn tick = column("CheckedSp", "选择");
    tick.Checkboxes = true;
    tick.Width = 40;
    DBGridDetail->setColumns({tick, column("SpCode", "商品编码"), column("SpName", "商品名称"),
                              column("SpKg", "规格型号"), column("SpColor", "颜色"), column("SpDW", "单位"),
                              column("SpQty", "数量"), column("SpDHQty", "已到货"), column("SpPrice", "单价"),
                              column("JK", "折扣"), column("JKPrice", "折后价"), column("SpMoney", "金额"),
                              column("SpNote", "备注")});
    Splitter1->addWidget(DBGrid);
    Splitter1->addWidget(DBGridDetail);
    btnSelect = new QPushButton(QStringLiteral("确定(&S)"), this);
    btnSelect->setObjectName(QStringLiteral("btnSelect"));
    btnSelect->setAutoDefault(false);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Splitter1, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnSelect);
    layout->addLayout(buttons);

    // Layouts are restored after the detail columns are defined, since setColumns() would
    // otherwise come after the saved layout and replace it.
    dm->GetDBGridCol(objectName(), DBGrid);
    dm->GetDBGridCol(LinesLayout, DBGridDetail);

    connect(btnSelect, &QPushButton::clicked, this, &TfrmSelectDBill::btnSelectClick);
    connect(DBGrid, &DBGridEh::rowDoubleClicked, this, &TfrmSelectDBill::btnSelectClick);
    // The lines follow the current order however it changes (click, keys, sort), so the
    // lines handed over always belong to the order handed over.
    m_listener = dm->dsQrySelectDBill.addListener([this](const db::DataSetChange &c) {
        if (!c.before && m_shown && (c.kind == db::DataSetChange::CurrentChanged || c.kind == db::DataSetChange::Reset))
            LoadLines();
    });
}

TfrmSelectDBill::~TfrmSelectDBill()
{
    // The order set belongs to dm and outlives the dialog. The listener captures this, so leaving
    // it registered would let a later row move call into a destroyed object.
    if (dm)
        dm->dsQrySelectDBill.removeListener(m_listener);
}

void TfrmSelectDBill::showEvent(QShowEvent *event)
{
    TfrmBase::showEvent(event);
    // A dialog can receive several show events; the lines are loaded and the focus is placed for
    // the first one only.
    if (m_shown)
        return;
    m_shown = true;
    LoadLines();
    DBGrid->setFocus();
}

void TfrmSelectDBill::LoadLines()
{
    db::DataSet &orders = dm->dsQrySelectDBill;
    db::DataSet &lines = dm->dsQrySelectDBill2;
    QString code;
    // The code stays empty when the set is closed, has no current row or lacks the order number
    // field. An empty code never takes the early return below, so the old lines are cleared
    // instead of staying beside no order.
    if (orders.Active() && orders.RecNo() >= 0 && orders.HasField(OrderCode))
        code = orders.AsString(OrderCode).trimmed();
    if (code == m_linesOf && lines.Active() && !code.isEmpty())
        return;   // a sort or repaint of the same order keeps its ticks
    m_linesOf = code;
    lines.EmptyDataSet();
    const QString sql = TradeHistory::openLinesSelect(BillFlag);
    if (code.isEmpty() || sql.isEmpty())
        return;
    QString failure;
    try {
        db::Query q(dm->ADOCon, sql);
        q.bind(QStringLiteral(":sBillCode"), code);
        q.exec();
        while (q.next()) {
            // The leading true ticks each line, so confirming at once takes the whole order and
            // the user unticks what is not wanted.
            lines.AppendRecord({true, q.str(QStringLiteral("SpCode")).trimmed(), q.str(QStringLiteral("SpName")).trimmed(),
                                q.str(QStringLiteral("SpKg")).trimmed(), q.str(QStringLiteral("SpDW")).trimmed(),
                                q.str(QStringLiteral("SpColor")).trimmed(), q.toDouble(QStringLiteral("SpPrice")),
                                q.toDouble(QStringLiteral("SpQty")), q.toDouble(QStringLiteral("JK")),
                                q.toDouble(QStringLiteral("JKPrice")), q.toDouble(QStringLiteral("SpMoney")),
                                q.toDouble(QStringLiteral("SpDHQty")), q.str(QStringLiteral("SpNote"))});
        }
    } catch (const db::DbError &e) {
        failure = e.message();
    }
    // A query may fail after some rows were appended. If the third of five rows fails, the first
    // two are removed again, so part of an order cannot be confirmed as if it were complete.
    if (!failure.isEmpty()) {
        lines.EmptyDataSet();
        ShowError(failure, QStringLiteral("错误提示"));
        return;
    }
    lines.First();
}

void TfrmSelectDBill::btnSelectClick()
{
    const db::DataSet &orders = dm->dsQrySelectDBill;
    if (!orders.Active() || orders.IsEmpty()) {
        ShowWarning(QStringLiteral("没有订单信息。"), QStringLiteral("系统警告"));
        return;
    }
    const db::DataSet &lines = dm->dsQrySelectDBill2;
    const int tick = lines.FieldIndex(QStringLiteral("CheckedSp"));
    // Rows are read by index, which leaves the current line where it is. The first ticked row is
    // enough to accept; a closed set or a missing tick field skips the loop and ends in the
    // warning.
    for (int r = 0; lines.Active() && tick >= 0 && r < lines.RecordCount(); ++r) {
        if (db::variantToBool(lines.Value(r, tick))) {
            FIsSelect = true;
            accept();
            return;
        }
    }
    ShowWarning(QStringLiteral("请选择订单的商品明细。"), QStringLiteral("系统警告"));
}

void TfrmSelectDBill::done(int r)
{
    // The layouts are saved once, even if done() runs again. Errors while saving are swallowed,
    // because a layout that cannot be stored must not keep the dialog from closing.
    if (!m_saved) {
        m_saved = true;
        try {
            dm->SaveDBGridCol(objectName(), DBGrid);
            dm->SaveDBGridCol(LinesLayout, DBGridDetail);
        } catch (...) {
        }
    }
    TfrmBase::done(r);
}
