/*
 * Adds to the product form a way to fill an assembly bill from a BOM and to keep its lines in
 * proportion. A click on Label6 opens the picker, and takeBom copies the chosen product and parts
 * into the form. It also remembers the BOM's own quantities in m_bomQty and m_bomLines. When the
 * product quantity is typed, productEdited calls rescale, which works the line quantities out from
 * those remembered figures. NewBill and EditRecord forget them, so one bill's BOM does not scale
 * another's lines.
 */
#include "production/TfrmSPZZBill.h"

#include "core/bill/EntryGrid.h"
#include "core/data/Tdm.h"
#include "core/bill/BillTypes.h"
#include "production/TfrmSelectBOM.h"
#include "platform/ui/StringGrid.h"

#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <memory>

namespace {
TfrmProductBill::Texts assemblyTexts()
{
    TfrmProductBill::Texts t;
    t.warehouse = QStringLiteral("收货仓库");
    t.product = QStringLiteral("组装货品");
    t.quantity = QStringLiteral("组装数量");
    t.productNote = QStringLiteral("提示：这里是成品或产品信息，即将被组装成的成品");
    t.linesNote = QStringLiteral("提示：这里是配件或原材料信息，是组装成上面的成品时所需的配件或材料");
    t.pickWithoutWarehouse = QStringLiteral("请选择收货仓。");
    t.noWarehouse = QStringLiteral("请选择收货仓库。");
    t.noProduct = QStringLiteral("请选择要组装的商品。");
    t.noQuantity = QStringLiteral("请输入组装的数量。");
    t.noPrice = QStringLiteral("请输入商品单价。");
    t.newCaption = QStringLiteral("新建商品组装单");
    t.editCaption = QStringLiteral("编辑商品组装单");
    t.viewCaption = QStringLiteral("查看商品组装单");
    return t;
}
} // namespace

TfrmSPZZBill::TfrmSPZZBill(QWidget *parent)
    : TfrmProductBill(BillTypes::find(QStringLiteral("SPZZ")), ProductPosting::Assemble, assemblyTexts(), parent)
{
    Label6 = new QLabel(QStringLiteral("从BOM配料单中选择"), this);
    Label6->setObjectName(QStringLiteral("Label6"));
    Label6->setStyleSheet(QStringLiteral("color: blue; text-decoration: underline;"));
    Label6->setCursor(Qt::PointingHandCursor);
    // QLabel has no clicked signal, so the click is caught in eventFilter.
    Label6->installEventFilter(this);
    // Lies over the right part of lbLinesNote, on the strip resizeEvent keeps at y 212. Being
    // created later, it is on top and gets the mouse.
    Label6->setGeometry(560, 212, 160, 16);
}

bool TfrmSPZZBill::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == Label6 && event->type() == QEvent::MouseButtonRelease
        && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
        // In view mode or with the grid disabled the click does nothing, but it is still consumed.
        if (FOpt != otView && strGrid->isEnabled())
            fillFromBom();
        return true;
    }
    return TfrmProductBill::eventFilter(watched, event);
}

bool TfrmSPZZBill::NewBill()
{
    // A chosen BOM belongs to the bill it filled.
    m_haveBom = false;
    m_bomLines.clear();
    return TfrmProductBill::NewBill();
}

// A loaded bill has no BOM behind it, so typing its product quantity leaves the lines alone until
// one is picked.
void TfrmSPZZBill::EditRecord(const QString &ABillCode)
{
    m_haveBom = false;
    m_bomLines.clear();
    TfrmProductBill::EditRecord(ABillCode);
}

void TfrmSPZZBill::ViewRecord(const QString &ABillCode)
{
    Label6->hide();
    TfrmProductBill::ViewRecord(ABillCode);
}

// takeBom reads the picker's two data sets, so they are closed only after it. The recalculation
// then replaces the copied cost amount of every line that has a code, quantity and price.
void TfrmSPZZBill::fillFromBom()
{
    auto picker = std::make_unique<TfrmSelectBOM>(this);
    picker->exec();
    if (picker->FIsSelect)
        takeBom(*picker);
    picker->dsQryGrid.Close();
    picker->dsQryGridDetail.Close();
    picker.reset();
    recomputeAmounts();
}

void TfrmSPZZBill::takeBom(TfrmSelectBOM &picker)
{
    db::DataSet &h = picker.dsQryGrid;
    db::DataSet &l = picker.dsQryGridDetail;
    m_haveBom = true;
    edtSpName->setText(h.AsString(QStringLiteral("SpName")).trimmed());
    edtSpCode->setText(h.AsString(QStringLiteral("SpCode")).trimmed());
    edtSpKg->setText(h.AsString(QStringLiteral("SpKg")).trimmed());
    edtSpDW->setText(h.AsString(QStringLiteral("SpDW")).trimmed());
    edtSpColor->setText(h.AsString(QStringLiteral("SpColor")).trimmed());
    m_bomQty = db::Money::fromVariant(h.FieldByName(QStringLiteral("SpQty")));
    edtSpQty->setText(EntryGrid::plainNumber(m_bomQty.toVariant()));
    db::Money price;
    // The price stays as typed, since it is not taken from the BOM; if it does not parse, the
    // amount is left unchanged.
    if (db::Money::parse(edtSpPrice->text(), &price))
        edtFpCode->setText(price.mul(m_bomQty).toString(4));
    clearLines();
    m_bomLines.clear();
    const int cq = col("SpQty"), cp = col("SpPrice"), cm = col("SpMoney"), cn = col("SpNote");
    int row = 1;
    for (int r = 0; r < l.RecordCount() && row < strGrid->RowCount(); ++r, ++row) {
        auto v = [&](const char *name) { return l.Value(r, l.FieldIndex(QString::fromUtf8(name))); };
        // Kept unscaled, so each new product quantity starts from the BOM's figure and rounding
        // does not add up.
        m_bomLines.push_back({v("配料编码").toString().trimmed(), db::Money::fromVariant(v("所需数量"))});
        strGrid->setCells(col("SpCode"), row, v("配料编码").toString().trimmed());
        strGrid->setCells(col("SpName"), row, v("配料名称").toString());
        strGrid->setCells(col("SpColor"), row, v("颜色").toString());
        strGrid->setCells(col("SpKg"), row, v("规格型号").toString());
        strGrid->setCells(col("SpDw"), row, v("单位").toString());
        strGrid->setCells(cq, row, EntryGrid::plainNumber(v("所需数量")));
        strGrid->setCells(cp, row, EntryGrid::plainNumber(v("成本单价")));
        strGrid->setCells(cm, row, EntryGrid::plainNumber(v("成本金额")));
        strGrid->setCells(cn, row, v("备注").toString());
    }
}

// Gives a part's quantity for the assembled number, rounding halves to the even digit. A BOM for 2
// with 3 of a part gives 7.5 for 5: 30000 × 50000 / 20000 = 75000. A raw result of 2.5 stays 2,
// and 3.5 becomes 4. The product of two raw values can exceed 64 bits, hence __int128. A BOM
// quantity of zero returns the line's own quantity.
db::Money TfrmSPZZBill::scaled(db::Money lineQty, db::Money assembled, db::Money bomQty)
{
    if (bomQty.isZero())
        return lineQty;
    // raw values are ten-thousandths: lineQty × assembled / bomQty stays in ten-thousandths.
    const __int128 num = __int128(lineQty.raw()) * assembled.raw();
    const __int128 den = bomQty.raw();
    __int128 q = num / den, rem = num % den;
    if (rem != 0) {
        const __int128 twice = (rem < 0 ? -rem : rem) * 2, d = den < 0 ? -den : den;
        // Division cuts towards zero, and a quotient of 0 has no sign, so the rounding direction
        // is taken from the operands.
        const bool negative = (num < 0) != (den < 0);
        if (twice > d || (twice == d && (q % 2 != 0)))
            q += negative ? -1 : 1;
    }
    return db::Money::checked(q);
}

// Sets the quantity of each line whose code is in the BOM and then its amount; lines with other
// codes, such as parts added by hand, stay as they are.
void TfrmSPZZBill::rescale()
{
    if (!m_haveBom)
        return;
    db::Money assembled;
    // A quantity not yet a number ("-") leaves the lines as they are.
    if (!db::Money::parse(edtSpQty->text(), &assembled))
        return;
    const int cq = col("SpQty");
    for (int r = 1; r < strGrid->RowCount(); ++r) {
        const QString code = strGrid->Cells(1, r).trimmed();
        if (code.isEmpty())
            continue;
        for (const BomLine &b : m_bomLines) {
            if (b.code != code)
                continue;
            QString qty;
            try {
                qty = EntryGrid::plainNumber(scaled(b.qty, assembled, m_bomQty).toVariant());
            } catch (const db::MoneyRangeError &) {
                // Beyond the range: the plain figure, which the save refuses naming its line.
                qty = QString::number(b.qty.toDouble() * assembled.toDouble() / m_bomQty.toDouble(), 'f', 4);
            }
            strGrid->setCells(cq, r, qty);
            recomputeRow(r);
            break;
        }
    }
}

// Runs for a typed price too; the lines then get the same quantities again, as the product
// quantity has not changed.
void TfrmSPZZBill::productEdited()
{
    TfrmProductBill::productEdited();
    rescale();
}
