/*
 * Runs the dialog in which one bill of materials is entered, saved and printed, with boxes for the
 * product above a grid of component lines. NewBill empties the form or loadBom fills it from
 * storage; pickers and typed cells then change the grid, and recomputeAmounts keeps the amount
 * column in step. A save goes through CanSave, then formBill turns the form into a BillData for
 * the posting. FOpt decides between adding and updating, and m_code, empty until a load or a save
 * has set it, names the stored BOM the form stands for.
 */
#include "production/TfrmEditBom.h"
#include "core/report/BillKinds.h"
#include "core/text/Common.h"

#include "core/bill/EntryGrid.h"
#include "core/data/Tdm.h"
#include "core/forms/MsgBox.h"
#include "core/forms/Pickers.h"
#include "core/forms/PleaseWait.h"
#include "core/report/PrintSeam.h"
#include "core/system/Clock.h"
#include "core/system/Globals.h"
#include "platform/db/DataSet.h"
#include "platform/db/Query.h"
#include "platform/ui/DBGridEh.h"
#include "platform/ui/StringGrid.h"
#include "production/ProductPosting.h"
#include "production/ProductionBills.h"

#include <QAbstractItemDelegate>
#include <QApplication>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// Titles, Widths and LineFields run parallel, indexed by grid column 0 to 9. A column added or
// moved must change in all three and in the column numbers written out below: 1 code, 2 name, 6
// quantity, 7 price, 8 amount, 9 note.
const char *const Titles[] = {"序号", "配料编码", "配料名称", "颜色", "规格型号", "单位", "所需数量", "成本单价", "成本金额", "备注"};
const int Widths[] = {40, 81, 133, 56, 98, 45, 68, 64, 91, 130};
const char *const LineFields[] = {"SH", "SpCode", "SpName", "SpColor", "SpKg", "SpDw", "SpQty", "SpPrice", "SpMoney", "SpNote"};
// Component rows only; the grid gets one more, since row 0 holds the titles.
const int Lines = 199;

// Shown for a line that lacks its name, quantity or price, and also when the grid has no component
// at all.
const QString Incomplete = QStringLiteral("表格中的配料填写不完整。如数量, 成本单价等");

// Uses the same parser as formBill, so a cell that passes here is handed to the posting as a
// number and not as raw text.
bool cellIsNumber(const QString &t)
{
    db::Money m;
    return db::Money::parse(t, &m);
}

// Made anew for each call, so nothing is carried over from a load to a save. dm must not be null:
// its connection is used at once, and callers test dm beforehand.
BomPosting posting() { return BomPosting(bomBill(), dm->ADOCon); }
} // namespace

TfrmEditBom::TfrmEditBom(QWidget *parent) : TfrmBase(parent)
{
    setObjectName(QStringLiteral("frmEditBom"));
    setWindowTitle(QStringLiteral("BOM配料单"));
    auto *outer = new QVBoxLayout(this);
    auto *band = new QWidget(this);
    band->setObjectName(QStringLiteral("pnlTitle"));
    band->setAutoFillBackground(true);
    QPalette bp = band->palette();
    bp.setColor(QPalette::Window, QColor(0xDD, 0xDD, 0xE3));
    band->setPalette(bp);
    band->setFixedHeight(37);
    lbTitle = new QLabel(QStringLiteral("BOM配料单"), band);
    lbTitle->setObjectName(QStringLiteral("lbTitle"));
    QFont tf = lbTitle->font();
    tf.setItalic(true);
    tf.setPixelSize(20);
    lbTitle->setFont(tf);
    lbTitle->setGeometry(12, 4, 300, 30);
    outer->addWidget(band);

    auto *g = new QGridLayout;
    outer->addLayout(g);
    auto edit = [this](const char *name, bool readOnly, bool grey = false) {
        auto *e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(name));
        e->setReadOnly(readOnly);
        if (grey)
            e->setStyleSheet(QStringLiteral("background: #EEEEEE;"));
        return e;
    };
    auto button = [this](const char *name) {
        auto *b = new QToolButton(this);
        b->setObjectName(QString::fromLatin1(name));
        b->setText(QStringLiteral("..."));
        return b;
    };
    auto withButton = [](QLineEdit *e, QToolButton *b) {
        auto *h = new QHBoxLayout;
        h->setSpacing(0);
        h->addWidget(e);
        h->addWidget(b);
        return h;
    };
    edtCode = edit("edtCode", true);
    dDate = new QDateEdit(this);
    dDate->setObjectName(QStringLiteral("dDate"));
    dDate->setCalendarPopup(true);
    dDate->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    edtEmp = edit("edtEmp", true);
    btnEmp = button("btnEmp");
    edtNote = edit("edtNote", false);
    edtSpCode = edit("edtSpCode", true);
    btnSpCode = button("btnSpCode");
    edtSpName = edit("edtSpName", true);
    btnSpName = button("btnSpName");
    edtRemark = edit("edtRemark", false);
    edtQty = edit("edtQty", false);
    // Limits the characters, not their order: 1.2.3 or a lone minus can still be typed, so CanSave
    // parses the text as well.
    edtQty->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9.\\-]*")), this));
    edtDW = edit("edtDW", true, true);
    edtKg = edit("edtKg", true, true);
    edtSpColor = edit("edtSpColor", true, true);
    auto label = [this](const char *t) { return new QLabel(QString::fromUtf8(t), this); };
    g->addWidget(label("单据编号"), 0, 0);
    g->addWidget(edtCode, 0, 1);
    g->addWidget(label("制单日期"), 0, 2);
    g->addWidget(dDate, 0, 3);
    g->addWidget(label("配料人"), 0, 4);
    g->addLayout(withButton(edtEmp, btnEmp), 0, 5);
    g->addWidget(label("摘要说明"), 1, 0);
    g->addWidget(edtNote, 1, 1, 1, 5);
    g->addWidget(label("产品编码"), 2, 0);
    g->addLayout(withButton(edtSpCode, btnSpCode), 2, 1);
    g->addWidget(label("产品名称"), 2, 2);
    g->addLayout(withButton(edtSpName, btnSpName), 2, 3);
    g->addWidget(label("产品数量"), 2, 4);
    g->addWidget(edtQty, 2, 5);
    g->addWidget(label("计量单位"), 3, 0);
    g->addWidget(edtDW, 3, 1);
    g->addWidget(label("规格型号"), 3, 2);
    g->addWidget(edtKg, 3, 3);
    g->addWidget(label("产品颜色"), 3, 4);
    g->addWidget(edtSpColor, 3, 5);
    g->addWidget(label("产品说明"), 4, 0);
    g->addWidget(edtRemark, 4, 1, 1, 5);

    strGrid = new StringGrid(this);
    strGrid->setObjectName(QStringLiteral("strGrid"));
    strGrid->setToolTip(QStringLiteral("在配料编码栏可以输入编码、名称、条码\n规格、拼音等关键字并按回车检索配料信息"));
    outer->addWidget(strGrid, 1);
    // A child of the viewport, so placeButton can use the cell rectangles as positions without
    // converting them.
    btnSelectSp = new QPushButton(QStringLiteral("..."), strGrid->viewport());
    btnSelectSp->setObjectName(QStringLiteral("btnSelectSp"));
    btnSelectSp->setFixedSize(20, 18);
    btnSelectSp->setAutoDefault(false);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto push = [this, buttons](const char *name, const char *text) {
        auto *b = new QPushButton(QString::fromUtf8(text), this);
        // The object name has a use beyond lookup: btnSaveClick passes the one of btnSave to
        // CanUse as the action to check.
        b->setObjectName(QString::fromLatin1(name));
        b->setAutoDefault(false);
        buttons->addWidget(b);
        return b;
    };
    btnAdd = push("btnAdd", "新增");
    btnSave = push("btnSave", "保存");
    btnPrint = push("btnPrint", "打印");
    btnClose = push("btnClose", "关闭");
    outer->addLayout(buttons);

    PopupMenu = new QMenu(this);
    PopupMenu->setObjectName(QStringLiteral("PopupMenu"));
    mmDelRow = PopupMenu->addAction(QStringLiteral("删除选择行"), this, [this] {
        // The line goes from the grid; the save deletes it from the BOM, so the user is told.
        if (strGrid->Row() >= 1 && FOpt != otView
            && ShowQuestion(QStringLiteral("是否真的要删除选中的信息行？删除将在保存单据后生效。"), QStringLiteral("系统询问"))) {
            EntryGrid::deleteCurrentRow(strGrid);
            recomputeAmounts();
        }
    });
    mmAddRow = PopupMenu->addAction(QStringLiteral("新增一行"), this, [this] { EntryGrid::appendRow(strGrid); });
    mmClean = PopupMenu->addAction(QStringLiteral("清除所有行数据"), this, [this] {
        if (ShowQuestion(QStringLiteral("确定要清除表格中的数据吗？"), QStringLiteral("系统询问")))
            EntryGrid::clearRows(strGrid);
    });
    strGrid->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(strGrid, &QWidget::customContextMenuRequested, this, [this](const QPoint &p) {
        // A save disables the grid, and with it this menu, so the lines just stored cannot be
        // changed from here.
        if (strGrid->isEnabled())
            PopupMenu->popup(strGrid->viewport()->mapToGlobal(p));
    });

    connect(btnEmp, &QToolButton::clicked, this, [this] {
        // No choice: no one.
        edtEmp->setText(Pickers::selectEmployee(this).value_or(QString()).trimmed());
    });
    connect(btnSpCode, &QToolButton::clicked, this, [this] { pickProduct(); });
    connect(btnSpName, &QToolButton::clicked, this, [this] { pickProduct(); });
    connect(btnSelectSp, &QPushButton::clicked, this, [this] { pickComponents(false); });
    connect(btnSave, &QPushButton::clicked, this, [this] { btnSaveClick(); });
    connect(btnAdd, &QPushButton::clicked, this, [this] { btnAddClick(); });
    connect(btnPrint, &QPushButton::clicked, this, [this] { PrintBill(); });
    connect(btnClose, &QPushButton::clicked, this, [this] { close(); });
    connect(strGrid, &QTableWidget::currentCellChanged, this, [this] {
        placeButton();
        recomputeAmounts();
    });
    // Columns 1 and 2, code and name, are also the cells that carry the picker button.
    connect(strGrid, &QTableWidget::cellDoubleClicked, this, [this](int, int c) {
        if (FOpt != otView && (c == 1 || c == 2))
            pickComponents(false);
    });
    connect(strGrid, &StringGrid::enterPressed, this, [this] { enterInGrid(); });
    connect(strGrid->itemDelegate(), &QAbstractItemDelegate::commitData, this, [this] { recomputeAmounts(); });
    // Quantity and price take number keys only.
    QStyledItemDelegate *numbers = EntryGrid::numberDelegate(strGrid);
    for (int c : {6, 7})
        strGrid->setItemDelegateForColumn(c, numbers);
    // Qt runs slots in the order they were connected, and the grid connects its own commitData
    // slot when it is given the delegate. Connecting after setItemDelegateForColumn therefore lets
    // recomputeAmounts read the cell with its new text.
    connect(numbers, &QAbstractItemDelegate::commitData, this, [this] { recomputeAmounts(); });
    EntryGrid::followTyping(strGrid, {6, 7}, [this](int) {
        if (FOpt != otView)
            recomputeAmounts();
    });

    resize(862, 530);
    InitGrid();
}

TfrmEditBom::~TfrmEditBom() = default;

void TfrmEditBom::InitGrid()
{
    strGrid->setColCount(10);
    strGrid->setRowCount(Lines + 1);
    for (int c = 0; c < 10; ++c) {
        strGrid->setCells(c, 0, QString::fromUtf8(Titles[c]));
        strGrid->setColWidth(c, Widths[c]);
        // Only code, quantity, price and note are typed. Name, colour, specification and unit come
        // from the chosen goods, and the amount from recomputeAmounts.
        strGrid->setColEditable(c, c == 1 || c == 6 || c == 7 || c == 9);
    }
    EntryGrid::clearRows(strGrid);
}

// Puts the form into the add state. m_code is cleared first, so the code then shown is only a
// proposal until AddToSave replaces it with the one the posting returns. On a database error the
// user is told and false comes back, with the other boxes and the grid left as they were.
bool TfrmEditBom::NewBill()
{
    FOpt = otAdd;
    m_code.clear();
    try {
        edtCode->setText(dm ? dm->GetBillCode(QStringLiteral("BOM"), QStringLiteral("BillCode"), QStringLiteral("PL.")) : QString());
    } catch (const db::DbError &e) {
        ShowError(e.message(), QStringLiteral("错误提示"));
        return false;
    }
    dDate->setDate(Clock::today());
    for (QLineEdit *e : {edtSpCode, edtSpName, edtDW, edtKg, edtSpColor, edtNote, edtRemark})
        e->clear();
    edtQty->setText(QStringLiteral("1"));
    edtEmp->setText(G.DefaultEmp);
    edtSpCode->setFocus();
    // loadBom can grow the grid for a long BOM, so the row count is set back before the rows are
    // cleared.
    strGrid->setRowCount(Lines + 1);
    EntryGrid::clearRows(strGrid);
    return true;
}

void TfrmEditBom::AddRecord()
{
    setWindowTitle(QStringLiteral("新建BOM配料单"));
    FOpt = otAdd;
    NewBill();
    exec();
}

// Does nothing unless the page's list is open and has rows. A code that is not stored makes
// loadBom throw before exec, so the caller must be ready for a db::DbError.
void TfrmEditBom::EditRecord(const QString &ACode)
{
    if (!dm || !dm->dsQryBOM.Active() || dm->dsQryBOM.IsEmpty())
        return;
    setWindowTitle(QStringLiteral("编辑BOM配料单"));
    FOpt = otEdit;
    btnSave->setEnabled(true);
    loadBom(ACode);
    exec();
}

// Fills the boxes and the grid from the stored BOM. A copy as read stays in m_loaded, which
// EditToSave sends along with the edited bill. A missing BOM throws before m_code or any box has
// changed.
void TfrmEditBom::loadBom(const QString &code)
{
    const BillData d = posting().load(code);
    if (d.isNew())
        throw db::DbError(QStringLiteral("系统找不到该BOM配料单：") + code);
    m_loaded = std::make_shared<const BillData>(d);
    m_code = d.code();
    edtCode->setText(m_code);
    const QVariantMap &h = d.header;
    dDate->setDate(db::variantToDateTime(FieldOf(h, "dDate")).date());
    edtEmp->setText(FieldOf(h, "Man").toString());
    edtNote->setText(FieldOf(h, "BomNote").toString());
    edtSpCode->setText(FieldOf(h, "SpCode").toString());
    edtSpName->setText(FieldOf(h, "SpName").toString());
    edtKg->setText(FieldOf(h, "SpKg").toString());
    edtDW->setText(FieldOf(h, "SpDW").toString());
    edtSpColor->setText(FieldOf(h, "SpColor").toString());
    edtRemark->setText(FieldOf(h, "SpNote").toString());
    // Stored values keep their four places: an untouched save changes nothing.
    edtQty->setText(EntryGrid::plainNumber(FieldOf(h, "SpQty")));
    EntryGrid::clearRows(strGrid);
    int row = 1;
    for (const QVariantMap &line : d.lines) {
        // Lines beyond the prepared 199 add a row each, so a long BOM is shown whole; otherwise
        // the next save would be built from a shortened grid.
        if (row >= strGrid->RowCount())
            strGrid->setRowCount(row + 1);
        strGrid->setCells(0, row, QString::number(FieldOf(line, "SH").toInt()));
        for (int c = 1; c < 10; ++c) {
            const QVariant v = FieldOf(line, LineFields[c]);
            strGrid->setCells(c, row, (c >= 6 && c <= 8) ? EntryGrid::plainNumber(v) : v.toString());
        }
        ++row;
    }
    // The empty rows continue from the last line's number, so gaps stay as saved.
    const int lastNo = row > 1 ? strGrid->Cells(0, row - 1).toInt() : 0;
    // With two lines numbered 1 and 5, row is 3 and lastNo is 5: row 3 gets 5 + 3 - 3 + 1 = 6 and
    // row 4 gets 7. Without lines, row is 1 and lastNo 0, so the numbers start at 1.
    for (int r = row; r < strGrid->RowCount(); ++r)
        strGrid->setCells(0, r, QString::number(lastNo + r - row + 1));
}

void TfrmEditBom::placeButton()
{
    // Hidden first, so the early return below leaves no button behind on the cell just left.
    btnSelectSp->hide();
    const int c = strGrid->currentColumn(), r = strGrid->currentRow();
    if (FOpt == otView || r < 0 || (c != 1 && c != 2))
        return;
    const QRect cell = strGrid->visualRect(strGrid->model()->index(r, c));
    // QRect::right() and bottom() name the last pixel inside the cell, hence the + 1: with the
    // right edge at 120 and a button 20 wide, it covers pixels 101 to 120.
    btnSelectSp->move(cell.right() - btnSelectSp->width() + 1, cell.bottom() - btnSelectSp->height() + 1);
    btnSelectSp->show();
    btnSelectSp->raise();
}

// Derives column 8 from quantity and price for each line that has a code and both figures. A line
// lacking one of them is passed over and keeps the amount it shows.
void TfrmEditBom::recomputeAmounts()
{
    for (int r = 1; r < strGrid->RowCount(); ++r) {
        const QString code = strGrid->Cells(1, r).trimmed(), q = strGrid->Cells(6, r).trimmed(),
                      p = strGrid->Cells(7, r).trimmed();
        if (code.isEmpty() || q.isEmpty() || p.isEmpty())
            continue;
        const QString amount = EntryGrid::maskedProduct(q, p, G.PriceSet);
        // Written only when the text differs, since this runs on each change of cell and each
        // commit and should leave settled cells alone.
        if (strGrid->Cells(8, r) != amount)
            strGrid->setCells(8, r, amount);
    }
}

// Copies one chosen goods item into the read-only product boxes. Cancelling leaves them as they
// were; the quantity is never touched here, only given the focus as the next thing to type.
void TfrmEditBom::pickProduct()
{
    if (FOpt == otView || !dm)
        return;
    Pickers::GoodsRequest req;
    req.billType = QStringLiteral("JH");
    const auto picked = Pickers::selectOneGoods(req, this);
    if (!picked)
        return;
    const QVariantMap &chosen = *picked;
    edtSpCode->setText(FieldOf(chosen, "SpCode").toString().trimmed());
    edtSpName->setText(FieldOf(chosen, "SpName").toString().trimmed());
    edtKg->setText(FieldOf(chosen, "SpKg").toString().trimmed());
    edtSpColor->setText(FieldOf(chosen, "SpColor").toString().trimmed());
    edtDW->setText(FieldOf(chosen, "SpDW").toString().trimmed());
    edtRemark->setText(FieldOf(chosen, "SpNote").toString().trimmed());
    edtQty->setFocus();
}

// Opens the goods picker for the component lines. With byKeyword, the code cell of the current row
// is the search text, and no picker opens if openGoodsByKeyword returns false. The lines are
// filled by the onChosen callback; the returned value serves only to tell a choice from a cancel.
void TfrmEditBom::pickComponents(bool byKeyword)
{
    if (FOpt == otView || !dm || !strGrid->isEnabled())
        return;
    Pickers::GoodsRequest req;
    req.billType = QStringLiteral("JH");
    if (byKeyword) {
        // Every goods item the keyword finds, in use or not: a bill of materials may name any.
        if (!EntryGrid::openGoodsByKeyword(strGrid->Cells(1, strGrid->Row()), false))
            return;
        req.snScan = true;
    }
    req.onChosen = [this](DBGridEh *grid) { FillSpToGrid(QString(), QStringLiteral("JH"), grid); };
    const auto code = Pickers::selectGoods(req, this);
    // Closed before the test below, so it happens after a cancel too. The callback has copied the
    // chosen rows by then.
    dm->dsQrySelectSp.Close();
    if (!code)
        return;
    strGrid->setFocus();
    // On to the quantity, which fillGoods has set to 1. The std::max keeps the cursor off title
    // row 0.
    strGrid->setCurrent(6, std::max(1, strGrid->Row()));
}

// Copies the rows selected in the picker into maps keyed by field name, so fillGoods does not
// depend on the picker's grid. A view that is no DBGridEh, or has no data set, is ignored.
void TfrmEditBom::FillSpToGrid(const QString &, const QString &, QTableView *gdGrid)
{
    auto *grid = qobject_cast<DBGridEh *>(gdGrid);
    if (!grid || !grid->dataSet())
        return;
    db::DataSet *ds = grid->dataSet();
    std::vector<QVariantMap> goods;
    for (int row : grid->SelectedRows()) {
        QVariantMap g;
        for (int c = 0; c < ds->FieldCount(); ++c)
            g.insert(ds->FieldNames()[c], ds->Value(row, c));
        goods.push_back(g);
    }
    fillGoods(goods);
}

// placeGoods chooses the rows under the rules set here, and this method then writes the cells.
// Results are matched by position, rows[i] belonging to goods[i], and the loop is bounded by rows
// because fewer rows than goods may come back.
void TfrmEditBom::fillGoods(const std::vector<QVariantMap> &goods)
{
    EntryGrid::FillRule rule;
    rule.checkDuplicates = true;   // whatever SameRec says: a BOM names a component once
    rule.exemptCurrent = true;
    rule.duplicateText = QStringLiteral("表格中已存在相同编码的配料信息，请重新选择。编码：");
    rule.overflowText = QStringLiteral("当前表格不足填充您所选择的配料，部份选择的配料行被载断，请在下一张单中录入。");
    const std::vector<int> rows = EntryGrid::placeGoods(strGrid, goods, rule);
    for (size_t i = 0; i < rows.size(); ++i) {
        const QVariantMap &g = goods[i];
        const int r = rows[i];
        strGrid->setCells(1, r, EntryGrid::goodsValue(g, "SpCode").toString().trimmed());
        strGrid->setCells(2, r, EntryGrid::goodsValue(g, "SpName").toString());
        strGrid->setCells(3, r, EntryGrid::goodsValue(g, "SpColor").toString());
        strGrid->setCells(4, r, EntryGrid::goodsValue(g, "SpKg").toString());
        strGrid->setCells(5, r, EntryGrid::goodsValue(g, "SpDw").toString());
        // Quantity 1 and the price from the goods give recomputeAmounts at the end both factors,
        // so a new line shows its amount at once if the goods item has a price.
        strGrid->setCells(6, r, QStringLiteral("1"));
        strGrid->setCells(7, r, EntryGrid::plainNumber(EntryGrid::goodsValue(g, "SpPrice")));
        strGrid->setCells(9, r, EntryGrid::goodsValue(g, "SpNote").toString());
    }
    recomputeAmounts();
}

// Checks the header, then each line that has a code, and stops at the first problem with the focus
// or current cell set on it. Lines without a code are skipped here and in formBill, so whatever
// else they hold is not stored.
bool TfrmEditBom::CanSave()
{
    auto refuse = [](const QString &text, QWidget *focus) {
        ShowWarning(text, QStringLiteral("系统警告"));
        if (focus)
            focus->setFocus();
        return false;
    };
    if (edtCode->text().trimmed().isEmpty())
        return refuse(QStringLiteral("单据编号不能为空。"), nullptr);
    if (edtEmp->text().trimmed().isEmpty())
        return refuse(QStringLiteral("请选择配料人。"), edtEmp);
    if (edtSpCode->text().trimmed().isEmpty())
        return refuse(QStringLiteral("产品编码不能为空,请选择"), edtSpCode);
    if (edtSpName->text().trimmed().isEmpty())
        return refuse(QStringLiteral("产品名称不能为空,请选择"), edtSpName);
    if (edtQty->text().trimmed().isEmpty())
        return refuse(QStringLiteral("产品数量不能为空,请输入"), edtQty);
    // Any number passes, 0 too (an assembly filled from it then rescales nothing).
    db::Money q;
    if (!db::Money::parse(edtQty->text(), &q))
        return refuse(QStringLiteral("产品数量必须是数字,请重新输入"), edtQty);
    // Column 8 is tested as a number below, so it has to match the present quantity and price
    // first.
    recomputeAmounts();
    bool any = false;
    for (int r = 1; r < strGrid->RowCount(); ++r) {
        if (strGrid->Cells(1, r).trimmed().isEmpty())
            continue;
        any = true;
        if (strGrid->Cells(2, r).trimmed().isEmpty() || strGrid->Cells(6, r).trimmed().isEmpty()
            || strGrid->Cells(7, r).trimmed().isEmpty()) {
            strGrid->setCurrent(1, r);
            return refuse(Incomplete, strGrid);
        }
        // A pasted text that is no number is named, never counted as 0.
        for (int c : {6, 7, 8})
            if (!cellIsNumber(strGrid->Cells(c, r))) {
                strGrid->setCurrent(c, r);
                return refuse(EntryGrid::notANumber(EntryGrid::shownLine(strGrid, r), QString::fromUtf8(Titles[c])), strGrid);
            }
    }
    if (!any)
        return refuse(Incomplete, strGrid);
    return true;
}

// Builds the bill from what the form shows. BillCode goes in only when m_code is set. Each line
// keeps the number shown in column 0, so a line numbered 5 is stored with SH 5 even if the rows
// before it are blank.
BillData TfrmEditBom::formBill() const
{
    BillData d;
    // Text that does not parse is passed on trimmed, not turned into 0; on the way through
    // btnSaveClick, CanSave has refused such text before.
    auto money = [](const QString &t) {
        db::Money m;
        return db::Money::parse(t, &m) ? m.toVariant() : QVariant(t.trimmed());
    };
    if (!m_code.isEmpty())
        d.header.insert(QStringLiteral("BillCode"), m_code);
    d.header.insert(QStringLiteral("dDate"), QDateTime(dDate->date(), QTime(0, 0)));
    d.header.insert(QStringLiteral("Man"), edtEmp->text().trimmed());
    d.header.insert(QStringLiteral("BomNote"), edtNote->text().trimmed());
    d.header.insert(QStringLiteral("SpNote"), edtRemark->text().trimmed());
    d.header.insert(QStringLiteral("SpCode"), edtSpCode->text().trimmed());
    d.header.insert(QStringLiteral("SpName"), edtSpName->text().trimmed());
    d.header.insert(QStringLiteral("SpKg"), edtKg->text().trimmed());
    d.header.insert(QStringLiteral("SpDW"), edtDW->text().trimmed());
    d.header.insert(QStringLiteral("SpColor"), edtSpColor->text().trimmed());
    d.header.insert(QStringLiteral("SpQty"), money(edtQty->text()));
    for (int r = 1; r < strGrid->RowCount(); ++r) {
        if (strGrid->Cells(1, r).trimmed().isEmpty() || strGrid->Cells(6, r).trimmed().isEmpty())
            continue;
        QVariantMap line;
        line.insert(QStringLiteral("SH"), strGrid->Cells(0, r).toInt());
        for (int c = 1; c < 10; ++c) {
            const QString t = strGrid->Cells(c, r).trimmed();
            line.insert(QString::fromLatin1(LineFields[c]), (c >= 6 && c <= 8) ? money(t) : QVariant(t));
        }
        d.lines.push_back(line);
    }
    return d;
}

// Sends the bill without a BillCode, and the code that save returns replaces the proposed one in
// the box. If the posting fails, m_code is not assigned, so the form still counts as unsaved and
// can be tried again.
bool TfrmEditBom::AddToSave()
{
    BillData d = formBill();
    d.header.remove(QStringLiteral("BillCode"));
    return tryPosting(
        [&] {
            m_code = posting().save(d);
            edtCode->setText(m_code);
        },
        m_lastError);
}

// Needs an earlier loadBom: the posting receives both the edited bill and, as asLoaded, the one
// the user started from. With m_code empty it returns false and sets no error text, so
// btnSaveClick shows only its general failure message.
bool TfrmEditBom::EditToSave()
{
    if (m_code.isEmpty())
        return false;
    BillData d = formBill();
    d.asLoaded = m_loaded;
    return tryPosting([&] { posting().save(d); }, m_lastError);
}

// Carries the save from the checks through the posting to the refreshed list. The tests run left
// to right, so dm is known to exist before CanUse is called, and a refused right stops the save
// before the form is looked at.
void TfrmEditBom::btnSaveClick()
{
    if (!dm || !dm->CanUse(QStringLiteral("mmBOM"), btnSave->objectName()) || !CanSave()
        || !EntryGrid::linesNameTheirGoods(strGrid))
        return;
    // Cleared so that the message of an earlier attempt is not shown for this one.
    m_lastError.clear();
    bool saved = false;
    {
        // Lives only in this block, so it is gone before a message box opens.
        PleaseWait wait(QStringLiteral("正在存入数据，请稍后..."));
        saved = FOpt == otAdd ? AddToSave() : FOpt == otEdit ? EditToSave() : false;
    }
    if (!saved) {
        ShowError(m_lastError.isEmpty() ? QStringLiteral("保存失败") : QStringLiteral("保存失败\n") + m_lastError,
                  QStringLiteral("错误提示"));
        return;
    }
    // The page's list shows the BOM as stored.
    try {
        // The BOM is stored by now, so a database error while refreshing the list is dropped and
        // does not make the save look failed.
        db::DataSet &list = dm->dsQryBOM;
        if (list.Active()) {
            // One the page's keyword search leaves out is listed all the same.
            QStringList alone{m_code};
            // Without a page list to add to, a list holding just this code still gets the saved
            // BOM shown.
            QStringList &kept = keptListed ? *keptListed : alone;
            if (!kept.contains(m_code))
                kept << m_code;
            relist(list, kept);
            list.Locate(QStringLiteral("BillCode"), m_code);
        }
    } catch (const db::DbError &) {
    }
    // Locks the form, which keeps a second click from storing the same new BOM twice. After an
    // add, btnAdd is the way on to the next BOM.
    btnSave->setEnabled(false);
    strGrid->setEnabled(false);
    if (FOpt == otAdd)
        btnAdd->setEnabled(true);
    ShowInfo(QStringLiteral("单据保存成功。"), QStringLiteral("友情提示"));
}

// Requery brings back only what the search finds, so the kept BOMs must be added again after each
// one. A code already listed is skipped and so never appears twice; one that has left the BOM
// table is skipped as well.
void TfrmEditBom::relist(db::DataSet &list, const QStringList &kept)
{
    list.Requery();
    for (const QString &code : kept) {
        if (list.Locate(QStringLiteral("BillCode"), code))
            continue;
        db::Query q(dm->ADOCon, QStringLiteral("SELECT * FROM BOM WHERE BillCode = :c"));
        q.bind(QStringLiteral(":c"), code).exec();
        if (!q.next())
            continue;
        QVariantList row;
        // Gathered in the list's own field order, because the appended row carries values without
        // names.
        for (const QString &field : list.FieldNames())
            row << q.value(field);
        list.AppendRecord(row);
    }
}

// Starts the next BOM in the same window, reversing the three enabled states that btnSaveClick
// left behind.
void TfrmEditBom::btnAddClick()
{
    NewBill();
    btnAdd->setEnabled(false);
    btnSave->setEnabled(true);
    strGrid->setEnabled(true);
}

// Prints from the database, not from the boxes, so edits not yet saved do not reach the paper.
void TfrmEditBom::PrintBill()
{
    if (!dm)
        return;
    // Only the BOM this form stored, never another one under the code a new BOM shows.
    if (m_code.isEmpty())
        return void(ShowWarning(QStringLiteral("不能执行打印，系统找不到该单据，请保存本单据再执行打印。"), QStringLiteral("系统警告")));
    db::DataSet header(&dm->ADOCon), lines(&dm->ADOCon);
    try {
        header.setCommandText(QStringLiteral("SELECT * FROM BOM WHERE BillCode = :sCode"));
        header.bind(QStringLiteral(":sCode"), m_code);
        header.Open();
        if (header.IsEmpty()) {
            ShowWarning(QStringLiteral("不能执行打印，系统找不到该单据，请保存本单据再执行打印。"), QStringLiteral("系统警告"));
            return;
        }
        // An inner join: a line is printed only if its SpCode also exists in ZlSpInfo.
        lines.setCommandText(QStringLiteral("SELECT a.* FROM BOM_2 a, ZlSpInfo b WHERE a.SpCode = b.SpCode AND a.BillCode = :sCode ORDER BY a.SH"));
        lines.bind(QStringLiteral(":sCode"), m_code);
        lines.Open();
    } catch (const db::DbError &e) {
        ShowError(QStringLiteral("打印出错,读取系统表失败，错误信息：") + e.message(), QStringLiteral("错误提示"));
        return;
    }
    report::printBillData(btBOM, header, lines);
}

// Shared by SaveFormInfo and GetFormInfo, so the layout is read from where it was written. AppDir
// is joined without a separator and must end in one.
QString bomLayoutFile() { return G.AppDir + QStringLiteral("GridDB/frmEditBom.ini"); }

void TfrmEditBom::SaveFormInfo() { EntryGrid::saveLayout(this, strGrid, bomLayoutFile()); }

void TfrmEditBom::GetFormInfo() { EntryGrid::restoreLayout(this, strGrid, bomLayoutFile()); }

// Decides what Enter does in the current cell. A new or overtyped code opens the picker by
// keyword. Otherwise the cursor goes from code to quantity, price and note (1, 6, 7, 9), then to
// the code of the next row. Elsewhere, or on columns 1, 6 and 7 of a line without a code, it
// stays.
void TfrmEditBom::enterInGrid()
{
    if (FOpt == otView)
        return;
    const int col = strGrid->Col(), row = strGrid->Row();
    if (row < 1)
        return;
    // A code typed into an empty line, or over the goods of a filled one, is looked up.
    if (col == 1 && !strGrid->Cells(1, row).trimmed().isEmpty()
        && (strGrid->Cells(2, row).trimmed().isEmpty() || strGrid->typed(1, row))) {
        pickComponents(true);
        return;
    }
    // Else on through the line's figures and note, then to the next line's code.
    const std::pair<int, int> route[] = {{1, 6}, {6, 7}, {7, 9}};
    if (col == 9) {
        // In the last row Enter on the note stays put; no row is added.
        if (row < strGrid->RowCount() - 1)
            strGrid->setCurrent(1, row + 1);
        return;
    }
    for (const auto &[from, to] : route)
        if (from == col && !strGrid->Cells(1, row).trimmed().isEmpty()) {
            strGrid->setCurrent(to, row);
            strGrid->editCurrent();
            return;
        }
}

bool TfrmEditBom::FormKeyPress(QKeyEvent *event)
{
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // The form's own focus child, as the bill forms read it: the key is for this form, active
    // window or not.
    QWidget *focus = focusWidget();
    if (enter && focus && (focus == strGrid || strGrid->isAncestorOf(focus))) {
        // The grid handles its own Enter (the keyword search); the form does not move on.
        if (focus != strGrid && strGrid->finishEdit()) {
            strGrid->setFocus();
            enterInGrid();
        }
        // focus still holds the widget found at the start, so this is true after an editor was
        // closed, although the grid has the focus by now. When the grid itself had it, false is
        // returned and its enterPressed signal leads to enterInGrid.
        return focus != strGrid;
    }
    return TfrmBase::FormKeyPress(event);
}

void TfrmEditBom::showEvent(QShowEvent *event)
{
    TfrmBase::showEvent(event);
    if (dm)
        dm->ModuleIfTrue(QStringLiteral("mmBOM"), this);
    // Comes after ModuleIfTrue, so the button starts disabled whatever that call did to the form;
    // a successful add enables it.
    btnAdd->setEnabled(false);
    // The saved layout comes before placeButton, whose position depends on the column widths.
    GetFormInfo();
    strGrid->setCurrent(1, 1);
    // Called directly, because currentCellChanged is not emitted if cell (1, 1) was already the
    // current one.
    placeButton();
}

void TfrmEditBom::closeEvent(QCloseEvent *event)
{
    SaveFormInfo();
    TfrmBase::closeEvent(event);
}
