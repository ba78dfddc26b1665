/*
 * Builds and runs a stock bill's entry form from a StockForm description: the traits decide which
 * boxes exist, what they are called, which checks a save makes and whether amounts are kept.
 * Optional boxes stay null when the traits leave them out, so the code tests them before use. A
 * change in the grid runs recompute, which fills the lines' amounts and the two total boxes;
 * headerValues reads the boxes for storing and showHeader fills them from a stored bill. m_chosen
 * holds each box's last accepted warehouse, so a refused change can be put back.
 */
#include "core/bill/TfrmStockBillInput.h"

#include "core/bill/EntryGrid.h"
#include "core/data/Tdm.h"
#include "core/forms/MsgBox.h"
#include "core/forms/Pickers.h"
#include "core/system/Globals.h"
#include "core/text/Common.h"
#include "platform/db/DataSet.h"
#include "platform/ui/StringGrid.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QKeyEvent>
#include <QToolButton>
#include <algorithm>

using EntryGrid::cellMoney;
using EntryGrid::masked;

TfrmStockBillInput::TfrmStockBillInput(const BillDef &def, QWidget *parent)
    : TfrmStockBillInput(def, def.stockForm.value_or(StockForm{}), parent)
{
}

TfrmStockBillInput::TfrmStockBillInput(const BillDef &def, const Traits &traits, QWidget *parent)
    : TfrmBaseBillInput(def, parent), m_traits(traits)
{
    // A caption left empty in the traits is made from the verb and the bill name: "新建" and a bill
    // named X give "新建X".
    const auto caption = [&](const QString &own, const char *verb) {
        return own.isEmpty() ? QString::fromUtf8(verb) + def.billName : own;
    };
    m_captions = {caption(traits.addCaption, "新建"), caption(traits.editCaption, "编辑"), caption(traits.viewCaption, "浏览")};
    m_notSaved = traits.notSaved;
    auto *g = qobject_cast<QGridLayout *>(pnlHeader->layout());
    addEmployeePicker(6);
    if (QLayoutItem *it = g->itemAtPosition(1, 0))
        if (auto *l = qobject_cast<QLabel *>(it->widget()))
            l->setText(traits.remarkLabel);

    // Row 2: the warehouses and the in/out type; row 3: the summary and the barcode.
    int col = 0;
    // Label and box take one column each, so two warehouses fill columns 0 to 3 and the type box
    // follows at 4 and 5.
    for (size_t i = 0; i < traits.warehouses.size(); ++i) {
        const WarehouseBox &w = traits.warehouses[i];
        auto *box = new DropDownCombo(pnlHeader);
        box->setObjectName(w.name);
        listOnly(box);
        box->setMinimumWidth(140);
        listWarehouses(box);
        // activated comes from the user's choice and not from code setting the box, so
        // showWarehouse does not lead back into boxActivated. i is captured by value because the
        // loop is over long before the signal comes.
        connect(box, &QComboBox::activated, this, [this, i](int) { boxActivated(int(i)); });
        g->addWidget(new QLabel(w.label, pnlHeader), 2, col++);
        g->addWidget(box, 2, col++);
        warehouseBoxes.push_back(box);
    }
    if (!traits.typeBox.isEmpty()) {
        edtInOutType = lineEdit(pnlHeader, traits.typeBox);
        btnInOutType = pickerButton(pnlHeader, QStringLiteral("btnInOutType"));
        auto *type = new QHBoxLayout;
        type->addWidget(edtInOutType, 1);
        type->addWidget(btnInOutType);
        g->addWidget(new QLabel(traits.typeLabel, pnlHeader), 2, col++);
        g->addLayout(type, 2, col++);
        connect(btnInOutType, &QToolButton::clicked, this, [this] { btnInOutTypeClick(); });
    }
    if (!traits.noteColumn.isEmpty()) {
        edtNote = lineEdit(pnlHeader, QStringLiteral("edtNote"));
        g->addWidget(new QLabel(QStringLiteral("摘要说明"), pnlHeader), 3, 0);
        g->addWidget(edtNote, 3, 1, 1, 3);
        connect(edtNote, &QLineEdit::returnPressed, this, [this] { edtRemark->setFocus(); });
    }
    editsTheBill({edtInOutType, btnInOutType, edtNote});
    if (!traits.barcodeKind.isEmpty())
        addBarcodeBox(traits.barcodeKind);
    lookUpGoods({traits.pickerKind, traits.fillWithWarehouse, traits.noWarehouseEnter, traits.noWarehouseButton, false,
                 traits.activeGoodsOnly});
    connect(edtRemark, &QLineEdit::returnPressed, this, [this] {
        strGrid->setFocus();
        strGrid->setCurrent(1, 1);
        strGrid->editCurrent();
    });

    auto *t = totalPanel(pnlTotal, edtMoney, edtQty);
    for (QLineEdit *e : {edtMoney, edtQty})
        e->setStyleSheet(QStringLiteral("background: #E0E0E0;"));
    t->addWidget(new QLabel(traits.moneyLabel, pnlTotal));
    t->addWidget(edtMoney);
    t->addWidget(new QLabel(QStringLiteral("合计数量"), pnlTotal));
    t->addWidget(edtQty);
    t->addStretch(1);
    pnlTotal->setVisible(traits.amounts);

    std::vector<int> numeric;
    for (size_t i = 0; i < def.lineColumns.size(); ++i)
        if (def.lineColumns[i].editable && def.lineColumns[i].numeric())
            numeric.push_back(int(i) + 1);
    EntryGrid::numericKeys(strGrid, numeric);

    // A cell's change recomputes its line and the totals; a figure typed changes its cell with
    // every key.
    connect(strGrid, &QTableWidget::cellChanged, this, [this] { recompute(); });
    // The callback is empty because the change of the cell already reaches recompute through
    // cellChanged.
    EntryGrid::followTyping(strGrid, numeric, [](int) {});
}

void TfrmStockBillInput::listOnly(DropDownCombo *box)
{
    choiceFromListOnly(box);
    editsTheBill({box});
}

bool TfrmStockBillInput::refuseBox(const QString &text, DropDownCombo *box)
{
    ShowWarning(text, QStringLiteral("系统警告"));
    box->setFocus();
    box->showPopup();
    return false;
}

// The base lays out first, then these positions replace its own. At height 600 with amounts the
// grid is 600 - 162 - 80 = 358 high and ends at 520, above the total panel at 524; without amounts
// it gains 30 pixels, the height of the hidden panel.
void TfrmStockBillInput::resizeEvent(QResizeEvent *event)
{
    TfrmBaseBillInput::resizeEvent(event);
    const int w = width(), h = height();
    const int bottom = m_traits.amounts ? 80 : 50;
    pnlHeader->setGeometry(0, 40, w, 120);
    strGrid->setGeometry(8, 162, w - 16, h - 162 - bottom);
    pnlTotal->setGeometry(0, h - 76, w, 30);
}

int TfrmStockBillInput::warehouseId(int box) const
{
    if (box < 0 || size_t(box) >= warehouseBoxes.size())
        return -1;
    return idOf(warehouseBoxes[box]->currentText());
}

// Also records the text as the accepted warehouse, which boxActivated falls back to. m_chosen
// starts empty and is sized here on demand; a box index out of range throws from at().
void TfrmStockBillInput::showWarehouse(int box, const QString &idName)
{
    showChoice(warehouseBoxes.at(box), idName);
    m_chosen.resize(warehouseBoxes.size());
    m_chosen[size_t(box)] = idName;
}

// The box already shows the new choice when this runs, so the old one comes from m_chosen.
// Warehouses are compared by id, not by text. A refusal, or a viewed bill, puts the old text back;
// otherwise the choice is recorded before warehouseChosen is called, so an override sees the new
// state.
void TfrmStockBillInput::boxActivated(int box)
{
    m_chosen.resize(warehouseBoxes.size());
    const QString before = m_chosen[size_t(box)];
    if (warehouseId(box) == idOf(before))
        return;   // the same warehouse again: the lines stay as they are
    if (FOpt == otView || !warehouseMayChange(box)) {
        showWarehouse(box, before);
        return;
    }
    m_chosen[size_t(box)] = warehouseBoxes[size_t(box)]->currentText();
    warehouseChosen(box);
}

bool TfrmStockBillInput::warehouseMayChange(int) { return true; }

// An exception from the base or the lookups becomes false. Warehouse boxes whose trait does not
// take the default are emptied, so nothing of the bill before remains in them.
bool TfrmStockBillInput::NewBill()
{
    try {
        TfrmBaseBillInput::NewBill();
        for (size_t i = 0; i < warehouseBoxes.size(); ++i)
            showWarehouse(int(i), m_traits.warehouses[i].takesDefault && dm ? dm->GetDefaultCK() : QString());
        for (QLineEdit *e : {edtInOutType, edtNote, edtSn})
            if (e)
                e->clear();
        newBillDefaults({edtMoney, edtQty});
        return true;
    } catch (const std::exception &) {
        return false;
    }
}

void TfrmStockBillInput::ViewRecord(const QString &ABillCode)
{
    for (QToolButton *b : {btnEmp, btnInOutType})
        if (b)
            b->hide();
    TfrmBaseBillInput::ViewRecord(ABillCode);
}

QVariantMap TfrmStockBillInput::headerValues() const
{
    QVariantMap h = TfrmBaseBillInput::headerValues();
    for (size_t i = 0; i < warehouseBoxes.size(); ++i) {
        const WarehouseBox &w = m_traits.warehouses[i];
        const int id = warehouseId(int(i));
        // No choice is stored as null, not as -1. A box showing "3)Main" stores 3, and "Main" in
        // the name column if the traits have one.
        h.insert(w.column, id >= 0 ? QVariant(id) : QVariant());
        if (!w.nameColumn.isEmpty())
            h.insert(w.nameColumn, TextAfter(warehouseBoxes[i]->currentText().trimmed(), QStringLiteral(")")).trimmed());
    }
    if (edtInOutType)
        h.insert(QStringLiteral("InOutType"), edtInOutType->text().trimmed());
    if (edtNote)
        h.insert(m_traits.noteColumn, edtNote->text().trimmed());
    if (m_traits.amounts) {
        h.insert(QStringLiteral("BillMoney"), EntryGrid::figureValue(edtMoney->text()));
        // The quantity total exact, whatever the display mask of the box rounds.
        const int q = column(QStringLiteral("SpQty"));
        // Quantities 0.5 and 0.25 store 0.75 even if the mask shows the total without decimals.
        // Rows not in use are left out.
        db::Money qty;
        for (int r = 1; r < strGrid->RowCount(); ++r)
            if (lineInUse(r))
                qty += cellMoney(strGrid->Cells(q, r));
        h.insert(QStringLiteral("BillQty"), qty.toVariant());
    }
    return h;
}

void TfrmStockBillInput::showHeader(const QVariantMap &header)
{
    TfrmBaseBillInput::showHeader(header);
    for (size_t i = 0; i < warehouseBoxes.size(); ++i) {
        const QVariant id = FieldOf(header, m_traits.warehouses[i].column);
        // The text is looked up by the stored id, not taken from the stored name; a null id
        // empties the box.
        showWarehouse(int(i), dm && !id.isNull() ? dm->GetCKInfo(id.toInt()) : QString());
    }
    if (edtInOutType)
        edtInOutType->setText(FieldOf(header, QStringLiteral("InOutType")).toString().trimmed());
    if (edtNote)
        edtNote->setText(FieldOf(header, m_traits.noteColumn).toString().trimmed());
    edtMoney->setText(masked(db::Money::fromVariant(FieldOf(header, QStringLiteral("BillMoney"))), G.MoneySet));
    edtQty->setText(masked(db::Money::fromVariant(FieldOf(header, QStringLiteral("BillQty"))), G.CountSet));
}

// Writing the amounts changes cells, which fires cellChanged and would call this again;
// m_recomputing ends that second call at once. Forms without amounts skip the whole step.
void TfrmStockBillInput::recompute()
{
    if (!m_traits.amounts || m_recomputing)
        return;
    m_recomputing = true;
    const LineFields f = lineFields();
    const EntryGrid::StockTotals t =
        EntryGrid::recomputeStockLines(strGrid, {f.code, f.name, f.qty, f.price, f.money}, G.MoneySet);
    edtQty->setText(masked(t.qty, G.CountSet));
    edtMoney->setText(masked(t.money, G.MoneySet));
    m_recomputing = false;
}

void TfrmStockBillInput::warehouseChosen(int) {}

DropDownCombo *TfrmStockBillInput::goodsWarehouseBox() const
{
    return warehouseBoxes.empty() ? nullptr : warehouseBoxes[m_traits.goodsBox];
}

void TfrmStockBillInput::btnInOutTypeClick()
{
    if (FOpt == otView || !edtInOutType)
        return;
    if (const std::optional<QString> name = Pickers::selectLookup(4, this))
        edtInOutType->setText(name->trimmed());
}

// Checks run from the header down to the lines and the stock, and stop at the first refusal.
// peopleFilled and headerFilled are the places where a derived form adds its own.
bool TfrmStockBillInput::CanSave()
{
    auto refuse = [](const QString &text) {
        ShowWarning(text, QStringLiteral("系统警告"));
        return false;
    };
    if (!codeAndHandlerGiven() || !peopleFilled())
        return false;
    for (size_t i = 0; i < warehouseBoxes.size(); ++i)
        if (warehouseId(int(i)) < 0)
            return refuseBox(m_traits.warehouses[i].noneText, warehouseBoxes[i]);
    if (edtInOutType && edtInOutType->text().trimmed().isEmpty())
        return refuse(m_traits.noType);
    if (!headerFilled())
        return false;
    // Both ids are real here, as the loop above has refused an empty box; two unset boxes could
    // otherwise count as the same.
    if (warehouseBoxes.size() == 2 && !m_traits.sameWarehouses.isEmpty() && warehouseId(0) == warehouseId(1))
        return refuse(m_traits.sameWarehouses);
    // Every line in use complete and its figures numbers; then the lines' warehouses.
    BillData d;
    // The filled d is dropped: gridToBill is run for its verdict on the figures.
    if (!checkLines({m_traits.incompleteLines}) || !gridToBill(d, true))
        return false;
    return !m_traits.stockQuestion || stockQuestionsAnswered(column(QStringLiteral("SpQty")), goodsWarehouse());
}

// True only if the base audits the bill. A missing right and a base failure with text in
// m_lastError share one message, prefixed with auditFailed; an empty m_lastError means the user
// has been told already. A null dm skips the test of the right.
bool TfrmStockBillInput::ShBill()
{
    // Rights may have changed since the form opened.
    if (dm && !dm->CanUse(bill().menuName, QStringLiteral("btnSh")))
        m_lastError = QStringLiteral("您没有审核该单据的权限。");
    else if (TfrmBaseBillInput::ShBill())
        return true;
    else if (m_lastError.isEmpty())
        return false;   // the base has told why
    const QString text = m_traits.auditFailed + m_lastError;
    if (m_traits.auditFailedIsError)
        ShowError(text, QStringLiteral("错误提示"));
    else
        ShowWarning(text, QStringLiteral("系统警告"));
    m_lastError.clear();   // shown: the caller's failure box need not repeat it
    return false;
}
