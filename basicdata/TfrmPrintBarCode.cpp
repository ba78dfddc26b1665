/*
 * Lets the user gather goods, type a label count for each and print that many barcode labels.
 * Picked goods become rows of dm->cdsBarCode, which the grid shows and edits; printing unfolds
 * that list into dm->cdsPrintBarCode, one record per label, and then runs the report. Both tables
 * belong to the data module, so the constructor opens and empties them and closing the dialog
 * closes them again. One count check serves the cell editor and the print, so both accept the same
 * range.
 */
#include "basicdata/TfrmPrintBarCode.h"
#include "core/data/Tdm.h"
#include "core/forms/MsgBox.h"
#include "core/forms/Pickers.h"
#include "core/forms/TfrmReport.h"
#include "platform/db/Money.h"
#include "platform/ui/DBGridEh.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>
#include <cmath>

namespace {
// A count of labels the print can make: more would take minutes or end the program.
constexpr double MaxLabels = 9999;
// Why the print cannot take the count; empty when it can.
QString labelCountRefusal(double qty)
{
    // An infinity or NaN fails isfinite here and falls through to the second message. -10000 is
    // refused as too small and 10000 as too large, while -9999 to 9999 pass, so zero and negative
    // counts are accepted and simply make no labels.
    if (std::isfinite(qty) && qty < -MaxLabels)
        return QStringLiteral("打印份数不能小于-9999，请重新输入。");
    if (!std::isfinite(qty) || qty > MaxLabels)
        return QStringLiteral("打印份数不能超过9999，请重新输入。");
    return {};
}

// The list's fields as the picker's goods rows name them.
const char *const goodsFields[] = {"SpCode", "SpName", "Spkg", "SpDw", "SpPinPai", "IMCode",
                                   "SpSn", "SpColor", "SpOutPrice", "SpNote"};
// The print table's fields, each from the list field of the same name.
const char *const printFields[] = {"SpCode", "SpName", "SpKg", "SpDw", "IMCode", "SpSN",
                                   "SpColor", "SpOutPrice", "SpPrintQty", "SpNote", "SpPinPai"};

} // namespace

TfrmPrintBarCode::TfrmPrintBarCode(QWidget *parent) : TfrmBase(parent)
{
    setObjectName(QStringLiteral("frmPrintBarCode"));
    setWindowTitle(QStringLiteral("打印条码标签"));
    setEnterAsTab(false);
    resize(760, 460);

    Label1 = new QLabel(QStringLiteral("说明：先添加商品，然后再点击打印按钮"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    auto button = [this](const char *name, const QString &text) {
        auto *b = new QPushButton(text, this);
        b->setObjectName(QString::fromLatin1(name));
        return b;
    };
    BitBtn3 = button("BitBtn3", QStringLiteral("添加货品(&A)"));
    BitBtn4 = button("BitBtn4", QStringLiteral("清空(&C)"));
    BitBtn1 = button("BitBtn1", QStringLiteral("打印(&P)"));
    BitBtn2 = button("BitBtn2", QStringLiteral("关闭(&E)"));

    // Emptied before the grid is attached, so the dialog starts with a blank list whatever an
    // earlier use left in these shared tables.
    dm->cdsBarCode.Open();
    dm->cdsBarCode.EmptyDataSet();
    dm->cdsPrintBarCode.Open();
    dm->cdsPrintBarCode.EmptyDataSet();

    DBGridEh1 = new DBGridEh(this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->setTitleSort(false);
    const struct { const char *field, *title; } cols[] = {
        {"SpCode", "货品编码"}, {"SpName", "货品名称"}, {"SpKg", "型号"}, {"Spdw", "单位"}, {"SpSn", "条形码"},
        {"IMCode", "拼音编码"}, {"SpColor", "颜色"}, {"Sppinpai", "品牌"}, {"SpOutPrice", "预设售价"},
        {"Spnote", "备注"}, {"SpPrintQty", "打印份数"}};
    std::vector<DBGridColumn> columns;
    for (const auto &c : cols) {
        DBGridColumn col;
        col.FieldName = QString::fromLatin1(c.field);
        col.Title = QString::fromUtf8(c.title);
        col.Width = col.FieldName == QLatin1String("SpName") ? 140 : 80;
        // The column the user types the count into stands out as the grids' typed columns do.
        col.Editable = col.FieldName == QLatin1String("SpPrintQty");
        columns.push_back(col);
    }
    DBGridEh1->setColumns(columns);
    DBGridEh1->setDataSet(&dm->cdsBarCode);
    DBGridEh1->setEmptyText(QStringLiteral("请点击【添加货品】按钮加入需要打印条码的商品"));
    // The count column is the one the user types in: numbers only.
    DBGridEh1->setEditableFields({QStringLiteral("SpPrintQty")}, [](int row, const QString &field, const QString &text) {
        // Returning false refuses the typed text and leaves the record untouched. Blank or
        // non-numeric text is refused without a message; an out-of-range number is explained
        // first.
        bool ok = false;
        const double qty = text.trimmed().toDouble(&ok);
        if (!ok)
            return false;
        if (const QString refusal = labelCountRefusal(qty); !refusal.isEmpty()) {
            ShowWarning(refusal, QStringLiteral("系统警告"));
            return false;
        }
        db::DataSet &ds = dm->cdsBarCode;
        // Edit works on the current record, so the table moves to the edited row first; otherwise
        // the count could land on another goods item.
        ds.setRecNo(row);
        ds.Edit();
        ds.setFieldValue(field, qty);
        ds.Post();
        return true;
    });

    auto *top = new QHBoxLayout;
    top->addWidget(Label1, 1);
    for (QPushButton *b : {BitBtn3, BitBtn4, BitBtn1, BitBtn2})
        top->addWidget(b);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(DBGridEh1, 1);

    connect(BitBtn3, &QPushButton::clicked, this, &TfrmPrintBarCode::BitBtn3Click);
    connect(BitBtn4, &QPushButton::clicked, this, &TfrmPrintBarCode::BitBtn4Click);
    connect(BitBtn1, &QPushButton::clicked, this, &TfrmPrintBarCode::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, [this] { reject(); });
}

TfrmPrintBarCode::~TfrmPrintBarCode() { closeTables(); }

void TfrmPrintBarCode::closeTables()
{
    if (!dm)
        return;
    // The grid lets go of its table before the table closes. This can run twice, from done() and
    // again from the destructor; the grid is a child widget and still exists in both cases.
    DBGridEh1->setDataSet(nullptr);
    dm->cdsBarCode.Close();
    dm->cdsPrintBarCode.Close();
}

void TfrmPrintBarCode::done(int r)
{
    closeTables();
    TfrmBase::done(r);
}

void TfrmPrintBarCode::BitBtn3Click()
{
    Pickers::GoodsRequest request;
    request.billType = QStringLiteral("SX");
    request.onChosen = [](DBGridEh *gdGrid) {
        db::DataSet *goods = gdGrid ? gdGrid->dataSet() : nullptr;
        if (!goods)
            return;
        // In the order the rows were selected; the confirmed row alone when none is.
        QList<int> rows;
        for (const QModelIndex &i : gdGrid->selectionModel()->selectedRows())
            if (!rows.contains(i.row()))
                rows << i.row();
        if (rows.isEmpty() && goods->RecNo() >= 0)
            rows << goods->RecNo();
        db::DataSet &list = dm->cdsBarCode;
        for (int row : rows) {
            // A field the picker's dataset lacks gives a null value instead of a read at index -1,
            // so the later values keep their positions.
            auto value = [&](const char *field) {
                const int f = goods->FieldIndex(QString::fromLatin1(field));
                return f < 0 ? QVariant() : goods->Value(row, f);
            };
            // Goods with a blank SpSn are passed over without a message.
            if (value("SpSn").toString().trimmed().isEmpty())
                continue;
            QVariantList values;
            for (const char *field : goodsFields)
                values << value(field);
            // The count goes in last and starts at one label. The record carries values without
            // names, so goodsFields and the table's field order must change together.
            values << 1.0;
            list.AppendRecord(values);
        }
    };
    Pickers::selectGoods(request, this);
    dm->dsQrySelectSp.Close();
}

void TfrmPrintBarCode::BitBtn4Click()
{
    dm->cdsBarCode.EmptyDataSet();
}

void TfrmPrintBarCode::BitBtn1Click()
{
    db::DataSet &list = dm->cdsBarCode;
    if (!list.Active() || list.IsEmpty()) {
        ShowWarning(QStringLiteral("没有数据可打印，请点击上面的【添加货品】按钮加入需要打印的商品。"), QStringLiteral("系统警告"));
        return;
    }
    QCoreApplication::processEvents();
    db::DataSet &labels = dm->cdsPrintBarCode;
    if (!labels.Active())
        labels.Open();
    // Labels of an earlier print go first, then every count is checked before any label is made. A
    // refused count thus ends the print with no labels rather than half a batch.
    labels.EmptyDataSet();
    for (int row = 0; row < list.RecordCount(); ++row)
        if (const QString refusal = labelCountRefusal(list.Value(row, list.FieldIndex(QStringLiteral("SpPrintQty"))).toDouble());
            !refusal.isEmpty())
            return void(ShowWarning(refusal, QStringLiteral("系统警告")));
    // raw() counts ten-thousandths, so the division after rounding gives whole labels: 3.5 rounds
    // to 4, raw 40000, count 4.
    for (int row = 0; row < list.RecordCount(); ++row) {
        // Half to even: 2.5 labels are two.
        const qint64 count = db::Money::fromDouble(list.Value(row, list.FieldIndex(QStringLiteral("SpPrintQty"))).toDouble())
                                 .round(0).raw() / 10000;
        QVariantList values;
        // The SpSN test below is case-sensitive and must match the spelling in printFields, or
        // long barcodes would be cut to 20 characters.
        for (const char *field : printFields) {
            const QVariant v = list.Value(row, list.FieldIndex(QString::fromLatin1(field)));
            // A label has room for 20 characters of a text; the barcode prints whole.
            const bool text = v.typeId() == QMetaType::QString && qstrcmp(field, "SpSN") != 0;
            values << (text ? QVariant(v.toString().left(20)) : v);
        }
        // A count of 3 appends the same values three times; zero or a negative count appends
        // nothing.
        for (qint64 i = 0; i < count; ++i)
            labels.AppendRecord(values);
    }
    labels.First();
    TfrmReport dlg(this);
    dlg.ShowReport(btbarcodebysn, QString());
}
