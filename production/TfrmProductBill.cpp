/*
 * Runs the entry form of a bill with one product in its header and part lines in its grid; the
 * wording and the direction come from the subclass. Goods enter through pickProduct and pickParts,
 * and typed quantities or prices pass through productEdited for the header and recomputeRow for a
 * line, which work out the amounts. showHeader fills the boxes from a stored bill without
 * recalculating, and headerValues collects them again. CanSave checks header and lines. The save
 * and posting overrides show the error the base left in m_lastError and then clear it.
 */
#include "production/TfrmProductBill.h"

#include "core/bill/EntryGrid.h"
#include "core/data/Tdm.h"
#include "core/forms/MsgBox.h"
#include "core/forms/Pickers.h"
#include "core/forms/TfrmBaseBaseInfoLeftManager.h"
#include "core/system/Globals.h"
#include "core/text/Common.h"
#include "platform/db/DataSet.h"
#include "platform/ui/DBGridEh.h"
#include "platform/ui/StringGrid.h"

#include <QAbstractItemDelegate>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QToolButton>

namespace {
// False for a figure beyond the Money range as well as for plain text; CanSave tells the two apart
// with isOutOfRange.
bool isNumber(const QString &text)
{
    db::Money m;
    return db::Money::parse(text, &m);
}

// Text that does not parse is passed on as it was typed, so it does not turn into a zero on the
// way.
QVariant moneyOrText(const QString &text)
{
    db::Money m;
    return db::Money::parse(text, &m) ? m.toVariant() : QVariant(text.trimmed());
}

} // namespace

// The base constructor must already have made edtFpCode, strGrid and btnSelectSP, which are
// rearranged and wired here. The direction decides one thing in this constructor: whether the
// amount box can be typed in.
TfrmProductBill::TfrmProductBill(const BillDef &def, ProductPosting::Direction dir, const Texts &texts, QWidget *parent)
    : TfrmBaseBillInput(def, parent), m_dir(dir), m_texts(texts)
{
    m_captions = {texts.newCaption, texts.editCaption, texts.viewCaption};
    // The handler comes from the employee picker.
    addEmployeePicker(6);

    lbProductNote = new QLabel(texts.productNote, this);
    lbProductNote->setObjectName(QStringLiteral("lbProductNote"));
    lbLinesNote = new QLabel(texts.linesNote, this);
    lbLinesNote->setObjectName(QStringLiteral("lbLinesNote"));
    for (QLabel *l : {lbProductNote, lbLinesNote})
        l->setStyleSheet(QStringLiteral("color: #0000C0;"));

    pnlProduct = new QWidget(this);
    pnlProduct->setObjectName(QStringLiteral("pnlProduct"));
    auto *g = new QGridLayout(pnlProduct);
    g->setContentsMargins(8, 2, 8, 2);
    auto edit = [this](const char *name, bool readOnly) {
        auto *e = new QLineEdit(pnlProduct);
        e->setObjectName(QString::fromLatin1(name));
        e->setReadOnly(readOnly);
        if (readOnly)
            e->setStyleSheet(QStringLiteral("background: #EEEEEE;"));
        return e;
    };
    cbbInStock = new TFieldComboBox(pnlProduct);
    cbbInStock->setObjectName(QStringLiteral("cbbInStock"));
    cbbInStock->setEditable(false);
    // Refilling the list would lose the choice, so its text is kept and looked up again; a
    // warehouse no longer listed ends as no choice.
    connect(cbbInStock, &TFieldComboBox::aboutToDropDown, this, [this] {
        const QString keep = cbbInStock->currentText();
        FillCKInfo(cbbInStock);
        cbbInStock->setCurrentIndex(cbbInStock->findText(keep));
    });
    edtSpName = edit("edtSpName", true);
    // Takes the grey of the read-only boxes off again: the name cannot be typed, but it is chosen
    // with the button beside it.
    edtSpName->setStyleSheet(QString());
    btnSpName = new QToolButton(pnlProduct);
    btnSpName->setObjectName(QStringLiteral("btnSpName"));
    btnSpName->setText(QStringLiteral("..."));
    edtSpCode = edit("edtSpCode", true);
    edtSpKg = edit("edtSpKg", true);
    edtSpDW = edit("edtSpDW", true);
    edtSpColor = edit("edtSpColor", true);
    edtSpQty = edit("edtSpQty", false);
    edtSpPrice = edit("edtSpPrice", false);
    // Digits, point and minus only; what they make is checked at the save.
    auto *keys = new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9.\\-]*")), this);
    // The pattern limits the characters, not their order: "1-2" or a lone "-" gets through, which
    // is why CanSave parses the text as well.
    edtSpQty->setValidator(keys);
    edtSpPrice->setValidator(keys);
    // The base's edtFpCode serves as the product amount here and is stored as SpMoney. Changing
    // the parent of a widget hides it, hence the show() that follows.
    edtFpCode->setParent(pnlProduct);
    edtFpCode->show();
    // An assembly's amount comes from quantity and price alone. On a disassembly it may be typed
    // over, so the box needs the key filter too.
    edtFpCode->setReadOnly(dir == ProductPosting::Assemble);
    if (dir != ProductPosting::Assemble)
        edtFpCode->setValidator(keys);
    editsTheBill({cbbInStock, btnSpName, edtSpQty, edtSpPrice});
    auto label = [this](const QString &t) { return new QLabel(t, pnlProduct); };
    g->addWidget(label(texts.warehouse), 0, 0);
    g->addWidget(cbbInStock, 0, 1);
    g->addWidget(label(texts.product), 0, 2);
    auto *nameRow = new QHBoxLayout;
    nameRow->setSpacing(0);
    nameRow->addWidget(edtSpName);
    nameRow->addWidget(btnSpName);
    g->addLayout(nameRow, 0, 3);
    g->addWidget(label(QStringLiteral("货品编码")), 0, 4);
    g->addWidget(edtSpCode, 0, 5);
    g->addWidget(label(QStringLiteral("货品规格")), 1, 0);
    g->addWidget(edtSpKg, 1, 1);
    g->addWidget(label(QStringLiteral("计量单位")), 1, 2);
    g->addWidget(edtSpDW, 1, 3);
    g->addWidget(label(QStringLiteral("货品颜色")), 1, 4);
    g->addWidget(edtSpColor, 1, 5);
    g->addWidget(label(texts.quantity), 2, 0);
    g->addWidget(edtSpQty, 2, 1);
    g->addWidget(label(QStringLiteral("货品单价")), 2, 2);
    g->addWidget(edtSpPrice, 2, 3);
    g->addWidget(label(QStringLiteral("货品金额")), 2, 4);
    g->addWidget(edtFpCode, 2, 5);

    mmAddSp->setText(QStringLiteral("增加信息"));
    connect(btnSpName, &QToolButton::clicked, this, [this] { pickProduct(); });
    connect(btnSelectSP, &QPushButton::clicked, this, [this] { pickParts(); });
    // textEdited fires for typing and not for setText, so loading a stored bill does not
    // recalculate its amount. Code that sets these boxes has to see to the amount itself. The call
    // is virtual, so a subclass can let its lines follow.
    connect(edtSpQty, &QLineEdit::textEdited, this, [this] { productEdited(); });
    connect(edtSpPrice, &QLineEdit::textEdited, this, [this] { productEdited(); });
    // A typed quantity or price gives its line a new amount; loaded lines keep theirs.
    connect(strGrid->itemDelegate(), &QAbstractItemDelegate::commitData, this, [this] {
        if (strGrid->Col() == col("SpQty") || strGrid->Col() == col("SpPrice"))
            recomputeRow(strGrid->Row());
    });
    // Quantity and price take number keys only.
    QStyledItemDelegate *numbers = EntryGrid::numberDelegate(strGrid);
    // A column delegate takes the place of the grid's own one, so commits in these two columns
    // arrive through this object and need the connection made below.
    for (int c : {col("SpQty"), col("SpPrice")})
        strGrid->setItemDelegateForColumn(c, numbers);
    connect(numbers, &QAbstractItemDelegate::commitData, this, [this] { recomputeRow(strGrid->Row()); });
    // And with every key released in them.
    EntryGrid::followTyping(strGrid, {col("SpQty"), col("SpPrice")}, [this](int row) { recomputeRow(row); });
    resize(862, 560);
}

void TfrmProductBill::resizeEvent(QResizeEvent *event)
{
    // The base lays out its widgets first, then these positions override them. The strips are
    // stacked by fixed heights: header 40 to 102, note to 118, product panel to 210, second note
    // from 212 to 228, grid from 230 with 50 pixels left under it. At a height of 560 the grid
    // gets 280. A change to one height means moving all that lies below it.
    TfrmBaseBillInput::resizeEvent(event);
    const int w = width(), h = height();
    pnlHeader->setGeometry(0, 40, w, 62);
    lbProductNote->setGeometry(12, 102, w - 24, 16);
    pnlProduct->setGeometry(0, 118, w, 92);
    lbLinesNote->setGeometry(12, 212, w - 24, 16);
    strGrid->setGeometry(8, 230, w - 16, h - 230 - 50);
}

// "3)Main" gives 3. Text without a number gives 0, which headerValues stores as null, so 0 cannot
// serve as a real warehouse id.
int TfrmProductBill::productWarehouse() const
{
    bool ok = false;
    const int id = TextBefore(cbbInStock->currentText(), QStringLiteral(")")).trimmed().toInt(&ok);
    return ok ? id : 0;
}

// Takes the same "id)name" text from the header combo or from a line's CKID cell. Only the id is
// looked up, so a name that differs does not matter; without dm the answer is false.
bool TfrmProductBill::warehouseListed(const QString &idName) const
{
    bool ok = false;
    const int id = TextBefore(idName, QStringLiteral(")")).trimmed().toInt(&ok);
    return ok && dm && !dm->GetCKInfo(id).isEmpty();
}

bool TfrmProductBill::NewBill()
{
    TfrmBaseBillInput::NewBill();
    for (QLineEdit *e : {edtSpName, edtSpCode, edtSpKg, edtSpDW, edtSpColor, edtSpQty, edtSpPrice})
        e->clear();
    edtEmp->setText(G.DefaultEmp);
    cbbInStock->clear();
    if (dm) {
        FillCKInfo(cbbInStock);
        // A default warehouse that is missing from the list gives -1, and the user has to choose
        // one.
        cbbInStock->setCurrentIndex(cbbInStock->findText(dm->GetDefaultCK()));
    }
    return true;
}

void TfrmProductBill::ViewRecord(const QString &ABillCode)
{
    // Both pickers would change the bill, so their buttons go before the record is shown.
    btnSpName->hide();
    btnEmp->hide();
    TfrmBaseBillInput::ViewRecord(ABillCode);
}

QVariantMap TfrmProductBill::headerValues() const
{
    QVariantMap h = TfrmBaseBillInput::headerValues();
    const int ck = productWarehouse();
    h.insert(QStringLiteral("CKid"), ck ? QVariant(ck) : QVariant());
    h.insert(QStringLiteral("SpCode"), edtSpCode->text().trimmed());
    h.insert(QStringLiteral("SpName"), edtSpName->text().trimmed());
    h.insert(QStringLiteral("SpKg"), edtSpKg->text().trimmed());
    h.insert(QStringLiteral("SpDW"), edtSpDW->text().trimmed());
    h.insert(QStringLiteral("SpColor"), edtSpColor->text().trimmed());
    // The three figures go out as Money values where they parse and as the typed text where they
    // do not.
    h.insert(QStringLiteral("SpQty"), moneyOrText(edtSpQty->text()));
    h.insert(QStringLiteral("SpPrice"), moneyOrText(edtSpPrice->text()));
    h.insert(QStringLiteral("SpMoney"), moneyOrText(edtFpCode->text()));
    return h;
}

void TfrmProductBill::showHeader(const QVariantMap &header)
{
    TfrmBaseBillInput::showHeader(header);
    cbbInStock->clear();
    if (dm) {
        FillCKInfo(cbbInStock);
        const QString ck = dm->GetCKInfo(FieldOf(header, QStringLiteral("CKid")).toInt());
        // A bill may name a warehouse the list does not offer. It is added, since otherwise
        // findText would give -1 and the bill would show no warehouse and lose its own at the next
        // save.
        if (cbbInStock->findText(ck) < 0 && !ck.isEmpty())
            cbbInStock->addItem(ck);
        cbbInStock->setCurrentIndex(cbbInStock->findText(ck));
    }
    edtSpCode->setText(FieldOf(header, QStringLiteral("SpCode")).toString());
    edtSpName->setText(FieldOf(header, QStringLiteral("SpName")).toString());
    edtSpKg->setText(FieldOf(header, QStringLiteral("SpKg")).toString());
    edtSpDW->setText(FieldOf(header, QStringLiteral("SpDW")).toString());
    edtSpColor->setText(FieldOf(header, QStringLiteral("SpColor")).toString());
    // Stored values as stored, four places: an untouched re-save changes nothing.
    edtSpQty->setText(EntryGrid::plainNumber(FieldOf(header, QStringLiteral("SpQty"))));
    edtSpPrice->setText(EntryGrid::plainNumber(FieldOf(header, QStringLiteral("SpPrice"))));
    edtFpCode->setText(EntryGrid::plainNumber(FieldOf(header, QStringLiteral("SpMoney"))));
}

// Overwrites the amount box, on a disassembly also an amount typed there before. The mask is fixed
// at four places, while the lines use G.PriceSet.
void TfrmProductBill::productEdited()
{
    // Beyond the money range the plain product shows, and the save refuses it.
    edtFpCode->setText(EntryGrid::maskedProduct(edtSpQty->text(), edtSpPrice->text(), QStringLiteral("0.0000")));
}

void TfrmProductBill::recomputeRow(int row)
{
    // Row 0 holds the headings. The row comes from the grid's current position or from a caller,
    // so anything outside the lines is ignored.
    if (row < 1 || row >= strGrid->RowCount())
        return;
    const int cq = col("SpQty"), cp = col("SpPrice"), cm = col("SpMoney");
    const QString code = strGrid->Cells(1, row).trimmed(), q = strGrid->Cells(cq, row).trimmed(),
                  p = strGrid->Cells(cp, row).trimmed();
    // A line still lacking its code, quantity or price keeps the amount it has; it is not blanked.
    if (code.isEmpty() || q.isEmpty() || p.isEmpty())
        return;
    strGrid->setCells(cm, row, EntryGrid::maskedProduct(q, p, G.PriceSet));
}

// Needed after code has filled the grid, as setting cells from code does not pass through the
// delegates' commits.
void TfrmProductBill::recomputeAmounts()
{
    for (int r = 1; r < strGrid->RowCount(); ++r)
        recomputeRow(r);
}

// Replaces the header product with one picked from the goods. The warehouse must be chosen first
// because the request carries its id. The closing call names this class on purpose: a plain
// productEdited() would be virtual and, on an assembly, would also rescale the lines taken from a
// BOM.
void TfrmProductBill::pickProduct()
{
    if (FOpt == otView || !dm)
        return;
    if (cbbInStock->currentText().trimmed().isEmpty()) {
        ShowWarning(m_texts.pickWithoutWarehouse, QStringLiteral("系统警告"));
        cbbInStock->showPopup();
        return;
    }
    Pickers::GoodsRequest req;
    req.billType = QStringLiteral("JH");
    req.warehouseId = productWarehouse();
    const auto picked = Pickers::selectOneGoods(req, this);
    // Closing the picker without a choice leaves the product as it was.
    if (!picked)
        return;
    const QVariantMap &chosen = *picked;
    edtSpName->setText(FieldOf(chosen, QStringLiteral("SpName")).toString().trimmed());
    edtSpCode->setText(FieldOf(chosen, QStringLiteral("SpCode")).toString().trimmed());
    edtSpKg->setText(FieldOf(chosen, QStringLiteral("SpKg")).toString().trimmed());
    edtSpDW->setText(FieldOf(chosen, QStringLiteral("SpDW")).toString().trimmed());
    edtSpColor->setText(FieldOf(chosen, QStringLiteral("SpColor")).toString().trimmed());
    // One piece to start with, so the amount begins equal to the price: 1 × 12.5 gives 12.5.
    edtSpQty->setText(QStringLiteral("1"));
    edtSpPrice->setText(EntryGrid::plainNumber(FieldOf(chosen, QStringLiteral("SpPrice"))));
    // The product's amount only: the part lines stay as they are.
    TfrmProductBill::productEdited();
}

// Lets the user pick goods for the lines. The rows are written by the onChosen callback; the value
// selectGoods returns serves only to tell a choice from a cancel.
void TfrmProductBill::pickParts()
{
    if (!linesTakeGoods() || !dm)
        return;
    if (cbbInStock->currentText().trimmed().isEmpty()) {
        ShowWarning(m_texts.pickWithoutWarehouse, QStringLiteral("系统警告"));
        cbbInStock->showPopup();
        return;
    }
    Pickers::GoodsRequest req;
    req.billType = QStringLiteral("JH");
    req.warehouseId = productWarehouse();
    req.onChosen = [this](DBGridEh *grid) { FillSpToGrid(QString(), bill().lineKind, grid, -1); };
    const auto code = Pickers::selectGoods(req, this);
    // dm's data set outlives this form, so it is closed on both paths, before the return for a
    // cancel.
    dm->dsQrySelectSp.Close();
    if (!code)
        return;
    recomputeAmounts();
    strGrid->setFocus();
    // Puts the cursor on a quantity, the next thing to type; max keeps it off the heading row.
    strGrid->setCurrent(col("SpQty"), std::max(1, strGrid->Row()));
}

// Stops at the first thing wrong, says so and moves the focus there. The header is checked before
// the lines, and within a line missing values come before unreadable ones, so an empty quantity is
// reported as incomplete and not as a bad number.
bool TfrmProductBill::CanSave()
{
    auto refuse = [](const QString &text, QWidget *focus) {
        ShowWarning(text, QStringLiteral("系统警告"));
        if (focus)
            focus->setFocus();
        return false;
    };
    if (edtCode->text().trimmed().isEmpty())
        return refuse(QStringLiteral("单据编号不能为空。"), edtCode);
    if (edtEmp->text().trimmed().isEmpty())
        return refuse(QStringLiteral("请选择经手人。"), edtEmp);
    // Text in the combo is not enough: its id must still be known to dm.
    if (cbbInStock->currentText().trimmed().isEmpty() || !warehouseListed(cbbInStock->currentText()))
        return refuse(m_texts.noWarehouse, cbbInStock);
    if (edtSpName->text().trimmed().isEmpty())
        return refuse(m_texts.noProduct, edtSpName);
    // A quantity or price that is no number is refused as a blank one, at its own box.
    if (edtSpQty->text().trimmed().isEmpty() || !isNumber(edtSpQty->text()))
        return refuse(m_texts.noQuantity, edtSpQty);
    if (edtSpPrice->text().trimmed().isEmpty() || !isNumber(edtSpPrice->text()))
        return refuse(m_texts.noPrice, edtSpPrice);
    const QString incomplete = ProductPosting::incompleteText(m_dir);
    // The amount box is open to typing on a disassembly: its own words, not the lines'.
    if (edtFpCode->text().trimmed().isEmpty())
        return refuse(QStringLiteral("请输入货品金额。"), edtFpCode);
    if (!isNumber(edtFpCode->text()))
        return refuse(db::Money::isOutOfRange(edtFpCode->text())
                          ? QStringLiteral("货品金额“%1”超出范围（±99,999,999,999.9999）。").arg(edtFpCode->text().trimmed())
                          : QStringLiteral("货品金额“%1”不是有效的数字，请重新输入。").arg(edtFpCode->text().trimmed()),
                      edtFpCode);
    bool any = false;
    const int cq = col("SpQty"), cp = col("SpPrice"), cm = col("SpMoney"), cw = col("CKID");
    for (int r = 1; r < strGrid->RowCount(); ++r) {
        // Rows not in use are passed over wherever they stand, so gaps between lines are allowed.
        if (!lineInUse(r))
            continue;
        any = true;
        // A line needs column 2, quantity, price and a known warehouse of its own. The amount is
        // left to the number check below.
        const bool complete = !strGrid->Cells(2, r).trimmed().isEmpty() && !strGrid->Cells(cq, r).trimmed().isEmpty()
                              && !strGrid->Cells(cp, r).trimmed().isEmpty() && warehouseListed(strGrid->Cells(cw, r));
        if (!complete) {
            strGrid->setCurrent(1, r);
            return refuse(incomplete, strGrid);
        }
        // A pasted text that is no number is named, never counted as 0; a figure too large
        // for any amount is told so.
        for (int c : {cq, cp, cm})
            if (!isNumber(strGrid->Cells(c, r))) {
                strGrid->setCurrent(c, r);
                // lineColumns has no entry for grid column 0, so grid column 3 is described by
                // entry 2.
                const QString title = bill().lineColumns[std::size_t(c - 1)].title;
                return refuse(db::Money::isOutOfRange(strGrid->Cells(c, r).trimmed())
                                  ? EntryGrid::outOfRange(QString::number(shownLine(r)), title)
                                  : EntryGrid::notANumber(shownLine(r), title),
                              strGrid);
            }
    }
    // A bill without a single line in use is refused with the same text as an incomplete line.
    if (!any)
        return refuse(incomplete, strGrid);
    return true;
}

// The base leaves its reason in m_lastError. It is shown here and then cleared, so that it cannot
// turn up again with a later failure.
bool TfrmProductBill::AddToSave()
{
    if (TfrmBaseBillInput::AddToSave())
        return true;
    ShowWarning(QStringLiteral("提示：") + m_lastError, QStringLiteral("系统警告"));
    m_lastError.clear();
    return false;
}

bool TfrmProductBill::EditToSave()
{
    if (TfrmBaseBillInput::EditToSave())
        return true;
    ShowWarning(QStringLiteral("提示：") + m_lastError, QStringLiteral("系统警告"));
    m_lastError.clear();
    return false;
}

// The base fails in two ways: with m_lastError empty it has already told the user, otherwise the
// text is still to be shown here.
bool TfrmProductBill::ShBill()
{
    if (TfrmBaseBillInput::ShBill())
        return true;
    if (m_lastError.isEmpty())
        return false;   // the base has told why
    ShowError(QStringLiteral("错误：") + m_lastError, QStringLiteral("错误提示"));
    m_lastError.clear();   // shown: the caller's failure box need not repeat it
    return false;
}
