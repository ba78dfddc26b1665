/*
 * Runs the entry form of bills with a trading partner: partner, warehouse, settlement type, an
 * optional order, and lines with price, discount and amount. The partner picker and the order
 * picker fill the boxes together with the FCus fields, which headerValues stores although they
 * have no box. An edit of the grid goes through recompute, which works out the lines and both
 * totals and then calls showTotals for the net amount; an edit of the discount box calls
 * showTotals alone. showHeader is the way back from a stored bill to the boxes.
 */
#include "core/bill/TfrmTradeBillInput.h"

#include "core/bill/EntryGrid.h"
#include "core/data/Dialect.h"
#include "core/data/Tdm.h"
#include "core/forms/MsgBox.h"
#include "core/forms/Pickers.h"
#include "core/system/Clock.h"
#include "core/system/Globals.h"
#include "core/text/Common.h"
#include "platform/db/DataSet.h"
#include "platform/db/Query.h"
#include "platform/ui/StringGrid.h"

#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QToolButton>
#include <cmath>

using EntryGrid::cellMoney;
using EntryGrid::masked;

namespace {

// A number of a cell or box as its mask shows it ("1,234.50"): false for a blank text or
// one that is not a number. One beyond the money range is a number the save refuses.
bool number(const QString &text)
{
    db::Money m;
    return db::Money::parse(text, &m) || db::Money::isOutOfRange(text);
}

} // namespace

TfrmTradeBillInput::TfrmTradeBillInput(const BillDef &def, const Traits &traits, QWidget *parent)
    : TfrmBaseBillInput(def, parent), m_traits(traits), m_col(lineFields())
{
    m_captions = {traits.addCaption, traits.editCaption, traits.viewCaption};
    auto *g = qobject_cast<QGridLayout *>(pnlHeader->layout());
    // The base keeps the invoice box hidden in row 2; it moves to row 3 where the bill has one.
    QWidget *lbFp = g->itemAtPosition(2, 0) ? g->itemAtPosition(2, 0)->widget() : nullptr;
    if (lbFp)
        g->removeWidget(lbFp);
    g->removeWidget(edtFpCode);
    // The handler is picked, never typed.
    addEmployeePicker(5, true);

    edtCustomName = lineEdit(pnlHeader, QStringLiteral("edtCustomName"), true);
    btnCustom = pickerButton(pnlHeader, QStringLiteral("btnCustom"));
    auto *partner = new QHBoxLayout;
    partner->addWidget(edtCustomName, 1);
    partner->addWidget(btnCustom);
    g->addWidget(new QLabel(traits.partnerLabel, pnlHeader), 2, 0);
    g->addLayout(partner, 2, 1);
    cbbInStock = new DropDownCombo(pnlHeader);
    cbbInStock->setObjectName(QStringLiteral("cbbInStock"));
    listWarehouses(cbbInStock);
    g->addWidget(new QLabel(traits.warehouseLabel, pnlHeader), 2, 2);
    g->addWidget(cbbInStock, 2, 3);
    cbbMoneyType = new DropDownCombo(pnlHeader);
    cbbMoneyType->setObjectName(QStringLiteral("cbbMoneyType"));
    cbbMoneyType->setEditable(true);   // free text is accepted
    // Read from the table at every drop-down, so new settlement types appear without reopening the
    // form. clear() also empties the typed text and adding items can select one, so the text is
    // kept aside and put back last, after a failed query too.
    cbbMoneyType->onDropDown = [this] {
        const QString keep = cbbMoneyType->currentText();
        cbbMoneyType->clear();
        try {
            db::Query q(dm->ADOCon, QStringLiteral("SELECT MoneyType FROM ZlMoneyType"));
            q.exec();
            while (q.next())
                cbbMoneyType->addItem(q.value(0).toString().trimmed());
        } catch (const db::DbError &) {
            // The list stays empty; the box still takes a typed settlement type.
        }
        cbbMoneyType->setEditText(keep);
    };
    g->addWidget(new QLabel(QStringLiteral("结算方式"), pnlHeader), 2, 4);
    g->addWidget(cbbMoneyType, 2, 5);

    // Row 3: order, invoice number, delivery date, barcode.
    int col = 0;
    // col grows only with the boxes a bill has, so the row has no gaps: without an order box the
    // invoice takes columns 0 and 1 and the delivery date 2 and 3.
    if (traits.orderBox != OrderBox::None) {
        const bool pick = traits.orderBox == OrderBox::Pick;
        edtDBillCode = lineEdit(pnlHeader, QStringLiteral("edtDBillCode"), pick);
        g->addWidget(new QLabel(pick ? QStringLiteral("选择订单") : QStringLiteral("订单号"), pnlHeader), 3, col++);
        if (pick) {
            btnDBill = pickerButton(pnlHeader, QStringLiteral("btnDBill"));
            auto *order = new QHBoxLayout;
            order->addWidget(edtDBillCode, 1);
            order->addWidget(btnDBill);
            g->addLayout(order, 3, col++);
            connect(btnDBill, &QToolButton::clicked, this, [this] { edtDBillCodeRightButtonClick(); });
        } else {
            g->addWidget(edtDBillCode, 3, col++);
            connect(edtDBillCode, &QLineEdit::returnPressed, this, [this] { edtRemark->setFocus(); });
        }
    }
    if (traits.invoice && lbFp) {
        g->addWidget(lbFp, 3, col++);
        g->addWidget(edtFpCode, 3, col++);
        lbFp->show();
        edtFpCode->show();
    }
    if (traits.deliveryDate) {
        dDate2 = new QDateEdit(pnlHeader);
        dDate2->setObjectName(QStringLiteral("dDate2"));
        dDate2->setCalendarPopup(true);
        dDate2->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        g->addWidget(new QLabel(QStringLiteral("交货日期 "), pnlHeader), 3, col++);
        g->addWidget(dDate2, 3, col++);
    }
    addBarcodeBox(def.lineKind);
    lookUpGoods({traits.pickerKind, traits.fillWithWarehouse, traits.noWarehouseEnter, traits.noWarehouseButton, true});

    auto *t = totalPanel(pnlTotal, edtMoney, edtQty);
    edtYhMoney = lineEdit(pnlTotal, QStringLiteral("edtYhMoney"));
    // The pattern limits the characters, not their order: "1.2.3" can be typed here and is refused
    // by CanSave.
    edtYhMoney->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[-0-9.]*")), edtYhMoney));
    edtGetPay = lineEdit(pnlTotal, QStringLiteral("edtGetPay"), true);
    const std::pair<const char *, QLineEdit *> totals[] = {
        {"合计金额", edtMoney}, {"合计数量", edtQty}, {"优惠金额", edtYhMoney}, {"本单应付", edtGetPay}};
    for (const auto &[label, box] : totals) {
        t->addWidget(new QLabel(QString::fromUtf8(label), pnlTotal));
        t->addWidget(box);
    }
    t->addStretch(1);
    editsTheBill({btnCustom, btnDBill, edtDBillCode, dDate2, cbbInStock, cbbMoneyType, edtYhMoney});

    // Quantity, price, discount and discounted price take digits, "-" and "." only.
    EntryGrid::numericKeys(strGrid, {m_col.qty, m_col.price, m_col.jk, m_col.jkPrice});

    connect(btnCustom, &QToolButton::clicked, this, [this] { edtCustomNameRightButtonClick(); });
    connect(btnQueryPrice, &QPushButton::clicked, this, [this] { btnQueryPriceClick(); });
    // textEdited comes from typing and not from setText, so code that sets the discount has to
    // refresh the net amount itself.
    connect(edtYhMoney, &QLineEdit::textEdited, this, [this] { showTotals(); });
    connect(edtRemark, &QLineEdit::returnPressed, this, [this] {
        strGrid->setFocus();
        strGrid->setCurrent(m_col.code, 1);
        if (m_traits.remarkOpensEditor)
            strGrid->editCurrent();
    });
    connect(strGrid, &QTableWidget::cellChanged, this, [this] { recompute(); });
    resize(900, 560);
}

// With the constructor's 900 by 560 the grid is 884 wide and 560 - 162 - 80 = 318 high; it ends at
// 480, four pixels above the totals.
void TfrmTradeBillInput::resizeEvent(QResizeEvent *event)
{
    TfrmBaseBillInput::resizeEvent(event);
    const int w = width(), h = height();
    pnlHeader->setGeometry(0, 40, w, 120);
    strGrid->setGeometry(8, 162, w - 16, h - 162 - 80);
    pnlTotal->setGeometry(0, h - 76, w, 30);
}

int TfrmTradeBillInput::warehouseId() const
{
    return idOf(cbbInStock->currentText());
}

// "C01)Shop" gives "C01". An empty result means no partner, also for the bare ")" that showHeader
// leaves for a bill without one.
QString TfrmTradeBillInput::partnerCode() const
{
    return TextBefore(edtCustomName->text().trimmed(), QStringLiteral(")")).trimmed();
}

// An exception on the way gives false. FJK goes back to 1, the value it also has after a cancelled
// partner choice.
bool TfrmTradeBillInput::NewBill()
{
    try {
        TfrmBaseBillInput::NewBill();
        FJK = 1;
        edtCustomName->clear();
        if (edtDBillCode)
            edtDBillCode->clear();
        newBillDefaults({edtMoney, edtQty, edtYhMoney, edtGetPay});
        if (dDate2)
            dDate2->setDate(Clock::today());
        if (dm)
            showChoice(cbbInStock, dm->GetDefaultCK());
        return true;
    } catch (const std::exception &) {
        return false;
    }
}

QVariantMap TfrmTradeBillInput::headerValues() const
{
    QVariantMap h = TfrmBaseBillInput::headerValues();
    const QString partner = edtCustomName->text().trimmed();
    h.insert(QStringLiteral("UnitCode"), TextBefore(partner, QStringLiteral(")")).trimmed());
    h.insert(QStringLiteral("TheUnit"), TextAfter(partner, QStringLiteral(")")).trimmed());
    h.insert(QStringLiteral("UnitAddr"), FCusAddr.trimmed());
    h.insert(QStringLiteral("UnitPhone"), FCusPhone.trimmed());
    h.insert(QStringLiteral("UnitMan"), FCusMan.trimmed());
    h.insert(QStringLiteral("CKid"), warehouseId());
    h.insert(m_traits.moneyTypeColumn, cbbMoneyType->currentText().trimmed());
    h.insert(QStringLiteral("BillMoney"), EntryGrid::figureValue(edtMoney->text()));
    // The quantity total exact, whatever the display mask of the box rounds.
    EntryGrid::Total qty;
    // A row counts by its goods code alone, whereas the shown total also asks for price and
    // amount.
    for (int r = 1; r < strGrid->RowCount(); ++r)
        if (!strGrid->Cells(m_col.code, r).trimmed().isEmpty())
            qty.add(strGrid->Cells(m_col.qty, r));
    h.insert(QStringLiteral("BillQty"), qty.value());
    h.insert(QStringLiteral("NotGetMoney"), EntryGrid::figureValue(edtYhMoney->text()));
    if (edtDBillCode)
        h.insert(QStringLiteral("DBillCode"), edtDBillCode->text().trimmed());
    if (m_traits.invoice) {
        h.insert(QStringLiteral("FpCode"), edtFpCode->text().trimmed());
        h.insert(QStringLiteral("IsFp"), !edtFpCode->text().trimmed().isEmpty());
    }
    if (dDate2) {
        h.insert(QStringLiteral("ODate"), QDateTime(dDate2->date(), QTime(0, 0)));
        // An order keeps its net amount where receipts keep what was paid.
        h.insert(QStringLiteral("GetedMoney"), EntryGrid::figureValue(edtGetPay->text()));
    }
    return h;
}

void TfrmTradeBillInput::showHeader(const QVariantMap &header)
{
    TfrmBaseBillInput::showHeader(header);
    auto text = [&](const char *name) { return FieldOf(header, QString::fromLatin1(name)).toString().trimmed(); };
    // The reverse of headerValues: code C01 and name Shop become "C01)Shop", the form partnerCode
    // relies on.
    edtCustomName->setText(text("UnitCode") + QLatin1Char(')') + text("TheUnit"));
    FCusAddr = text("UnitAddr");
    FCusPhone = text("UnitPhone");
    FCusMan = text("UnitMan");
    FCusCode = text("UnitCode");
    if (dm && FOpt == otEdit)
        SaveCusInfo(FCusCode);   // an edited bill stores the supplier's current contact data
    showChoice(cbbInStock, dm ? dm->GetCKInfo(FieldOf(header, QStringLiteral("CKid")).toInt()) : QString());
    // The byte array made by toLatin1 lives until the end of this statement, which is long enough
    // because text() copies the name into a QString.
    cbbMoneyType->setEditText(text(m_traits.moneyTypeColumn.toLatin1().constData()));
    if (edtDBillCode)
        edtDBillCode->setText(text("DBillCode"));
    if (m_traits.invoice)
        edtFpCode->setText(text("FpCode"));
    if (dDate2)
        dDate2->setDate(db::variantToDateTime(FieldOf(header, QStringLiteral("ODate"))).date());
    // The net amount is worked out from the stored values, not from the masked boxes: 1000 less 50
    // shows 950.
    const db::Money bill = db::Money::fromVariant(FieldOf(header, QStringLiteral("BillMoney")));
    const db::Money discount = db::Money::fromVariant(FieldOf(header, QStringLiteral("NotGetMoney")));
    edtMoney->setText(masked(bill, G.MoneySet));
    edtQty->setText(masked(db::Money::fromVariant(FieldOf(header, QStringLiteral("BillQty"))), G.CountSet));
    edtYhMoney->setText(masked(discount, G.MoneySet));
    edtGetPay->setText(masked(bill - discount, G.MoneySet));
}

// Setting a cell fires cellChanged and so calls this again; the flag stops the inner call. Rows
// without a goods code are passed over.
void TfrmTradeBillInput::recompute()
{
    if (m_recomputing)
        return;
    m_recomputing = true;
    EntryGrid::Total qtyTotal, moneyTotal;
    for (int r = 1; r < strGrid->RowCount(); ++r) {
        auto cell = [&](int c) { return strGrid->Cells(c, r).trimmed(); };
        if (cell(m_col.code).isEmpty())
            continue;
        // A line needs quantity, price and discount to be worked out. With two decimals in both
        // masks, price 1.99 and discount 0.85 give 1.6915, shown as 1.69; 100 pieces then cost
        // 169.00, not 169.15.
        if (!cell(m_col.qty).isEmpty() && !cell(m_col.price).isEmpty() && !cell(m_col.jk).isEmpty()) {
            // The amount is taken from the discounted price as shown, which is what is saved.
            const QString jkPrice = EntryGrid::maskedProduct(cell(m_col.price), cell(m_col.jk), G.PriceSet);
            strGrid->setCells(m_col.jkPrice, r, jkPrice);
            strGrid->setCells(m_col.money, r, EntryGrid::maskedProduct(jkPrice, cell(m_col.qty), G.MoneySet));
        }
        // Tested apart from the step above: a line without a discount is not recalculated but
        // counts with the amount already in its cell.
        if (!cell(m_col.qty).isEmpty() && !cell(m_col.price).isEmpty() && !cell(m_col.money).isEmpty()) {
            qtyTotal.add(cell(m_col.qty));
            moneyTotal.add(cell(m_col.money));
        }
    }
    edtQty->setText(masked(qtyTotal, G.CountSet));
    edtMoney->setText(masked(moneyTotal, G.MoneySet));
    m_recomputing = false;
    showTotals();
}

void TfrmTradeBillInput::showTotals()
{
    EntryGrid::Total pay;
    pay.add(edtMoney->text());
    pay.add(edtYhMoney->text(), -1);
    edtGetPay->setText(masked(pay, G.MoneySet));
}


// New goods in a row lose the received quantity of the goods before. A bill type without that
// column gives no positive index and is left alone.
void TfrmTradeBillInput::lineFilled(int row)
{
    const int received = bill().lineColumnOf(QStringLiteral("SpDHQty"));
    if (received > 0)
        strGrid->setCells(received, row, QString());
}

// A bill that wants its partner first refuses goods until one is set. Typed goods have their own
// message; noPartner is used if that one is empty.
bool TfrmTradeBillInput::goodsAllowed(bool typed)
{
    if (!m_traits.partnerFirst || !partnerCode().isEmpty())
        return true;
    ShowWarning(typed && !m_traits.noPartnerEnter.isEmpty() ? m_traits.noPartnerEnter : m_traits.noPartner,
                QStringLiteral("系统警告"));
    return false;
}

DropDownCombo *TfrmTradeBillInput::goodsWarehouseBox() const { return cbbInStock; }

int TfrmTradeBillInput::firstFigureColumn() const { return m_col.qty; }

// Partner text, contact fields and FJK are set or cleared together, so that headerValues does not
// store one partner's name with another's address. Cancelling the picker counts as choosing no
// partner.
void TfrmTradeBillInput::edtCustomNameRightButtonClick()
{
    if (!linesTakeGoods())
        return;   // a saved or viewed bill keeps its partner
    const std::optional<Pickers::Partner> p = Pickers::selectPartner(this);
    if (!p) {
        // Nothing chosen: no supplier, and nothing of an earlier one is kept.
        edtCustomName->clear();
        FCusCode.clear();
        FCusAddr.clear();
        FCusPhone.clear();
        FCusMan.clear();
        FJK = 1;
        return;
    }
    edtCustomName->setText(p->idName());
    FCusCode = p->CusCode.trimmed();
    FCusAddr = p->CusAddr.trimmed();
    FCusPhone = p->CusPhone.trimmed();
    FCusMan = p->CusMan.trimmed();
    FYsMoney = p->YsMoney.toString();
    FYfMoney = p->YfMoney.toString();
    FJK = p->CusPrice.toDouble();
    if (dDate2)
        edtEmp->setFocus();
}

void TfrmTradeBillInput::btnQueryPriceClick()
{
    if (!linesTakeGoods())
        return;
    if (partnerCode().isEmpty())
        return void(ShowInfo(m_traits.noPartner, QStringLiteral("友情提示")));
    const int row = strGrid->Row();
    const QString code = row > 0 ? strGrid->Cells(m_col.code, row).trimmed() : QString();
    if (code.isEmpty())
        return void(ShowInfo(QStringLiteral("请选择该行的货品信息。"), QStringLiteral("友情提示")));
    try {
        const std::optional<Pickers::PriceChoice> c = Pickers::selectPrice({bill().table, code, partnerCode()}, this);
        if (!c)
            return;
        // Each write can already run recompute, with the new price beside the old discount for a
        // moment; the closing call works on all three. Where quantity, price and discount are
        // filled, the discounted price is derived again and replaces c->jkPrice.
        strGrid->setCells(m_col.price, row, c->price);
        strGrid->setCells(m_col.jk, row, c->jk);
        strGrid->setCells(m_col.jkPrice, row, c->jkPrice);
        recompute();
    } catch (const std::exception &e) {
        ShowInfo(QStringLiteral("查询近期价格失败：") + QString::fromUtf8(e.what()), QStringLiteral("友情提示"));
    }
}

void TfrmTradeBillInput::billStored(const BillData &stored)
{
    // Goes on in one case: the bill has an order box, the stored discount is 0 and the box still
    // shows another figure. With 50 in the box and 0 stored, the box is set to 0, so the form
    // agrees with the stored bill, and the user is told.
    if (!edtDBillCode || db::Money::fromVariant(FieldOf(stored.header, QStringLiteral("NotGetMoney"))) != db::Money()
        || db::Money::fromVariant(EntryGrid::figureValue(edtYhMoney->text())) == db::Money())
        return;
    edtYhMoney->setText(QStringLiteral("0"));
    showTotals();
    ShowInfo(QStringLiteral("订单的优惠金额已由先保存的单据取得，本单按优惠金额0保存。"), QStringLiteral("友情提示"));
}

// Takes over an order: header first, then its checked lines in place of the present ones. Leaving
// the picker without a choice changes nothing on the form.
void TfrmTradeBillInput::edtDBillCodeRightButtonClick()
{
    if (!linesTakeGoods() || !dm)
        return;
    try {
        if (!dm->ShowDBill(partnerCode(), m_traits.orderFlag)) {
            dm->dsQrySelectDBill.Close();
            return void(ShowWarning(m_traits.noOrders, QStringLiteral("系统警告")));
        }
        const std::optional<Pickers::OrderChoice> choice = Pickers::selectOrderLines(m_traits.orderFlag, this);
        if (!choice) {
            dm->dsQrySelectDBill.Close();
            dm->dsQrySelectDBill2.Close();
            return;
        }
        // A table name cannot be a bound parameter, so it comes from the traits by arg(); the
        // order code is bound.
        db::Query q(dm->ADOCon, QStringLiteral("SELECT * FROM %1 WHERE BillCode = :c").arg(m_traits.orderTable));
        q.bind(QStringLiteral(":c"), choice->orderCode).exec();
        if (q.next()) {
            edtCustomName->setText(q.str(QStringLiteral("UnitCode")).trimmed() + QLatin1Char(')')
                                   + q.str(QStringLiteral("TheUnit")).trimmed());
            edtDBillCode->setText(choice->orderCode);
            showChoice(cbbInStock, dm->GetCKInfo(q.toInt(QStringLiteral("CKid"))));
            cbbMoneyType->setEditText(q.str(m_traits.orderWayColumn).trimmed());
            edtRemark->setText(q.str(m_traits.orderNoteColumn).trimmed());
            // The order's whole discount goes to the first bill taken from it, draft or audited;
            // any later one starts at 0.
            db::Query taken(dm->ADOCon, QStringLiteral("SELECT COUNT(*) FROM %1 WHERE DBillCode = :o%2")
                                            .arg(bill().table, m_code.isEmpty() ? QString() : QStringLiteral(" AND BillCode <> :b")));
            // ":b" stands in the text only for a bill already stored, so it is bound under the
            // same condition; the clause keeps the bill from counting itself as an earlier taker.
            taken.bind(QStringLiteral(":o"), choice->orderCode);
            if (!m_code.isEmpty())
                taken.bind(QStringLiteral(":b"), m_code);
            taken.exec();
            // An order with discount 50 passes 50 on while its BillDHQty is not above 0 and no
            // other bill names it; one stored draft is enough to make it 0.
            const bool untouched = db::Money::fromVariant(q.value(QStringLiteral("BillDHQty"))) <= db::Money()
                                   && !(taken.next() && taken.value(0).toInt() > 0);
            edtYhMoney->setText(untouched ? plainNumber(q.value(QStringLiteral("NotGetMoney"))) : QStringLiteral("0"));
            const QString code = q.str(QStringLiteral("UnitCode")).trimmed();
            FCusAddr.clear();
            FCusPhone.clear();
            FCusMan.clear();
            FCusCode = code;
            SaveCusInfo(code);
        }
        clearLines();
        // Held while the cells are filled, so that half-filled rows are not calculated. The catch
        // below resets it too: left true, it would stop every later recompute.
        m_recomputing = true;
        const db::DataSet &lines = *choice->lines;
        // r walks the order's lines and row the grid's: an unchecked line is skipped without
        // leaving a blank row, and the loop ends when the grid is full.
        int row = 1;
        for (int r = 0; r < lines.RecordCount() && row < strGrid->RowCount(); ++r) {
            auto v = [&](const char *f) { return lines.Value(r, lines.FieldIndex(QString::fromLatin1(f))); };
            if (!db::variantToBool(v("CheckedSp")))
                continue;
            // Only the open part is taken: 10 ordered and 4 received put 6 into the grid.
            const db::Money open = db::Money::fromVariant(v("SpQty")) - db::Money::fromVariant(v("SpDHQty"));
            // These five go to grid columns 1 to 5 by position, so the order here must match the
            // line layout.
            const char *texts[] = {"SpCode", "SpName", "SpColor", "SpKg", "SpDW"};
            for (int c = 0; c < 5; ++c)
                strGrid->setCells(c + 1, row, v(texts[c]).toString().trimmed());
            strGrid->setCells(m_col.qty, row, plainNumber(open.toVariant()));
            strGrid->setCells(m_col.price, row, plainNumber(v("SpPrice")));
            strGrid->setCells(m_col.jk, row, plainNumber(v("JK")));
            strGrid->setCells(m_col.jkPrice, row, plainNumber(v("JKPrice")));
            // This is the amount of the whole order line; recompute replaces it where quantity,
            // price and discount are filled. 10 ordered for 50 with 6 open, price 5 and discount
            // 1, become 30.
            strGrid->setCells(m_col.money, row, plainNumber(v("SpMoney")));
            const int note = bill().lineColumnOf(QStringLiteral("SpNote"));
            if (note > 0)
                strGrid->setCells(note, row, v("SpNote").toString());
            ++row;
        }
        m_recomputing = false;
        recompute();
    } catch (const db::DbError &e) {
        m_recomputing = false;
        ShowError(e.message(), QStringLiteral("错误提示"));
    }
    // Reached after success and after a database error alike; the early returns above do their own
    // closing.
    dm->dsQryShare.Close();
    dm->dsQrySelectDBill.Close();
    dm->dsQrySelectDBill2.Close();
}

bool TfrmTradeBillInput::CanSave()
{
    auto refuse = [](const QString &text) {
        ShowWarning(text, QStringLiteral("系统警告"));
        return false;
    };
    if (!codeAndHandlerGiven())
        return false;
    if (partnerCode().isEmpty())
        return refuse(m_traits.noPartnerSave);
    if (warehouseId() < 0) {
        refuse(m_traits.noWarehouseSave);
        cbbInStock->setFocus();
        cbbInStock->showPopup();
        return false;
    }
    // Every line in use complete, and its numbers numbers.
    BillData d;
    // The bill built in d is dropped; gridToBill is called to learn whether the grid converts.
    if (!checkLines({m_traits.incompleteLines, m_traits.nameBadNumber}) || !gridToBill(d, true))
        return false;
    // A blank discount is allowed. This is where a text such as "--" stops, whose characters the
    // box accepts.
    if (!edtYhMoney->text().trimmed().isEmpty() && !number(edtYhMoney->text())) {
        edtYhMoney->setFocus();
        return refuse(QStringLiteral("优惠金额不是有效的数字，请重新输入。"));
    }
    // Asked last, so the user answers only for a bill that has passed the other checks.
    if (m_traits.stockQuestion && !stockQuestionsAnswered(m_col.qty, warehouseId()))
        return false;
    return true;
}
