/*
 * Drives a bill's entry window from its BillDef: the definition's line columns lay out strGrid,
 * and the same columns steer loading, checking and reading the lines back. Grid row 0 holds the
 * titles and column 0 the line numbers, so lineColumns[i] sits in column i + 1. A save runs from
 * btnSaveClick through CanSave and gridToBill to AddToSave or EditToSave, which pass a BillData to
 * the object posting() makes; ShBill audits the stored bill. FOpt (add, edit, view), m_code (empty
 * until the bill is stored) and m_loaded (the bill as last read) decide what a step may do. New
 * goods lines are written by fillGoods, whether they come from the picker, a typed keyword or a
 * scan.
 */
#include "core/bill/TfrmBaseBillInput.h"
#include "core/forms/PageToolBar.h"

#include "core/bill/DropDownCombo.h"
#include "core/bill/EntryGrid.h"
#include "core/data/Schema.h"
#include "core/data/Tdm.h"
#include "core/forms/MsgBox.h"
#include "core/forms/Pickers.h"
#include "core/forms/PleaseWait.h"
#include "core/report/PrintSeam.h"
#include "core/system/Clock.h"
#include "core/system/Globals.h"
#include "core/system/IniFile.h"
#include "core/text/Common.h"
#include "platform/db/Query.h"
#include "platform/ui/DBGridEh.h"
#include "platform/ui/StringGrid.h"

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSignalBlocker>
#include <QToolButton>
#include <cmath>
#include <map>

namespace {

QString plain(const QVariant &v) { return EntryGrid::plainNumber(v); }

// A warehouse is no figure although its database value is an id: the cell holds "id)name", which
// would fail as a number, so it is read by its own branch.
bool numeric(BillLineColumn::Kind k) { return k != BillLineColumn::Text && k != BillLineColumn::Warehouse; }

} // namespace

QString plainNumber(const QVariant &v) { return EntryGrid::plainNumber(v); }

// ViewRecord returns only when its dialog has closed, so the unique_ptr can own the form. A
// definition without a form factory and a blank code open nothing, and neither does a bill deleted
// meanwhile. An exception from building the form or loading the bill ends here as an error box.
void viewBill(const BillDef &def, const QString &code, QWidget *parent)
{
    if (!def.form || code.trimmed().isEmpty())
        return;
    try {
        std::unique_ptr<TfrmBaseBillInput> f(def.form(parent));
        f->ViewRecord(code.trimmed());
    } catch (const std::exception &e) {
        ShowError(QStringLiteral("打开窗体失败。") + QString::fromUtf8(e.what()), QStringLiteral("错误提示"));
    }
}

// Creates and wires the controls; the places of the grid, the header and the buttons are left to
// resizeEvent. InitGrid comes last because it needs strGrid, and called from a constructor it runs
// this class's version even where a derived form has its own.
TfrmBaseBillInput::TfrmBaseBillInput(const BillDef &def, QWidget *parent) : TfrmBaseInput(parent), m_def(def)
{
    setObjectName(def.formName);
    // The lines grid moves column by column on Enter; the form must not move the focus.
    setEnterAsTab(false);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint
                   | Qt::WindowCloseButtonHint);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(0xED, 0xED, 0xEF));
    setPalette(pal);

    auto *band = new QWidget(this);
    band->setObjectName(QStringLiteral("pnlTitle"));
    band->setAutoFillBackground(true);
    QPalette bp = band->palette();
    bp.setColor(QPalette::Window, QColor(0xDD, 0xDD, 0xE3));
    band->setPalette(bp);
    // Set once and wider than the form usually gets: resizeEvent does not touch the band, and what
    // reaches past the form's edge is clipped.
    band->setGeometry(0, 0, 2000, 37);
    // Stands only until the definition's own title replaces it further down; the window title then
    // copies whichever text is left.
    lbTitle = new QLabel(QStringLiteral("采购进货单"), band);
    lbTitle->setObjectName(QStringLiteral("lbTitle"));
    QFont tf(QStringLiteral("Tahoma"));
    tf.setItalic(true);
    tf.setPixelSize(20);
    lbTitle->setFont(tf);
    lbTitle->setGeometry(12, 4, 300, 30);
    imgNo = new QLabel(QStringLiteral("草稿"), band);
    imgNo->setObjectName(QStringLiteral("imgNo"));
    imgYes = new QLabel(QStringLiteral("已审核"), band);
    imgYes->setObjectName(QStringLiteral("imgYes"));
    // Both stamps take the same rectangle, so no more than one may be visible. They start hidden,
    // and showStamp switches them as a pair.
    for (QLabel *l : {imgNo, imgYes}) {
        l->setGeometry(320, 6, 80, 26);
        l->setStyleSheet(QStringLiteral("color: #C00000; border: 2px solid #C00000; font-weight: bold;"));
        l->setAlignment(Qt::AlignCenter);
        l->hide();
    }

    pnlHeader = new QWidget(this);
    pnlHeader->setObjectName(QStringLiteral("pnlHeader"));
    auto *g = new QGridLayout(pnlHeader);
    g->setContentsMargins(8, 4, 8, 4);
    lbCode->setText(QStringLiteral("单据编号"));
    lbCode->setParent(pnlHeader);
    edtCode->setParent(pnlHeader);
    // The code is never typed: it is the one NewBill proposes, the one a save returned or the one
    // of the loaded bill.
    edtCode->setReadOnly(true);
    dDate = new QDateEdit(pnlHeader);
    dDate->setObjectName(QStringLiteral("dDate"));
    dDate->setCalendarPopup(true);
    dDate->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    lbEmp = new QLabel(QStringLiteral("经手人"), pnlHeader);
    lbEmp->setObjectName(QStringLiteral("lbEmp"));
    edtEmp = lineEdit(pnlHeader, QStringLiteral("edtEmp"), true);
    edtRemark = lineEdit(pnlHeader, QStringLiteral("edtRemark"));
    edtMyCode = lineEdit(pnlHeader, QStringLiteral("edtMyCode"));
    edtFpCode = lineEdit(pnlHeader, QStringLiteral("edtFpCode"));
    g->addWidget(lbCode, 0, 0);
    g->addWidget(edtCode, 0, 1);
    g->addWidget(new QLabel(QStringLiteral("业务日期 "), pnlHeader), 0, 2);
    g->addWidget(dDate, 0, 3);
    g->addWidget(lbEmp, 0, 4);
    g->addWidget(edtEmp, 0, 5);
    g->addWidget(new QLabel(QStringLiteral("摘要说明"), pnlHeader), 1, 0);
    g->addWidget(edtRemark, 1, 1, 1, 3);
    g->addWidget(new QLabel(QStringLiteral("自定义单号"), pnlHeader), 1, 4);
    g->addWidget(edtMyCode, 1, 5);
    auto *lbFp = new QLabel(QStringLiteral("发票号码"), pnlHeader);
    g->addWidget(lbFp, 2, 0);
    g->addWidget(edtFpCode, 2, 1);
    // The invoice number starts hidden, and headerValues and showHeader leave it out; a form that
    // shows it has to carry the value itself.
    lbFp->hide();
    edtFpCode->hide();
    editsTheBill({dDate, edtRemark, edtMyCode, edtFpCode});

    strGrid = new StringGrid(this);
    strGrid->setObjectName(QStringLiteral("strGrid"));
    btnSelectSP = new QPushButton(QStringLiteral("..."), this);
    btnSelectSP->setObjectName(QStringLiteral("btnSelectSP"));
    btnSelectSP->setFixedSize(20, 18);
    // In a dialog Enter can press an auto-default button, and here Enter has to stay free for
    // moving through the lines.
    btnSelectSP->setAutoDefault(false);
    btnSelectSP->hide();
    btnQueryPrice = new QPushButton(QStringLiteral("..."), this);
    btnQueryPrice->setObjectName(QStringLiteral("btnQueryPrice"));
    btnQueryPrice->setFixedSize(20, 18);
    btnQueryPrice->setAutoDefault(false);
    btnQueryPrice->hide();
    cbbStock = new QComboBox(this);
    cbbStock->setObjectName(QStringLiteral("cbbStock"));
    cbbStock->setEditable(false);
    cbbStock->hide();
    // activated comes only from a choice the user makes. placePickers can therefore refill the box
    // and set its index for another cell without writing into the grid.
    connect(cbbStock, &QComboBox::activated, this, [this](int) {
        if (strGrid->Row() >= 1 && strGrid->Col() >= 1)
            strGrid->setCells(strGrid->Col(), strGrid->Row(), cbbStock->currentText());
    });

    btnAdd->setText(QStringLiteral("开单(&A)"));
    btnSh = new QPushButton(QStringLiteral("审核(&Y)"), this);
    btnSh->setObjectName(QStringLiteral("btnSh"));
    btnPrint = new QPushButton(QStringLiteral("打印(&P)"), this);
    btnPrint->setObjectName(QStringLiteral("btnPrint"));
    for (QPushButton *b : {btnSh, btnPrint}) {
        b->setAutoDefault(false);
        b->resize(75, 25);
    }

    PopupMenu = new QMenu(this);
    PopupMenu->setObjectName(QStringLiteral("PopupMenu"));
    // Goes through the button, so that whatever disables the button, as view mode does, stops the
    // menu entry as well; click() does nothing on a disabled button.
    mmAddSp = PopupMenu->addAction(QStringLiteral("增加信息"), this, [this] { btnSelectSP->click(); });
    mmPrint = PopupMenu->addAction(QStringLiteral("打印单据"), this, [this] { PrintBill(); });
    mmDel = PopupMenu->addAction(QStringLiteral("删除选中行"), this, [this] {
        if (strGrid->Row() < 1)
            return;
        // A stored line goes with the next save, so closing without saving keeps it.
        if (ShowQuestion(QStringLiteral("是否真的要删除选中的信息行？删除将在保存单据后生效。"), QStringLiteral("系统询问"))) {
            DeleteDetailInfo(m_def.linesTable(), billCode(), strGrid->Cells(0, strGrid->Row()).toInt());
            goodsFilled();
        }
    });
    // Copies the titles (row 0) and each row with something in column 1 as text, with a tab after
    // each cell and a line feed after each row, which a spreadsheet takes as a table. The numbers
    // in column 0 are left out.
    N2 = PopupMenu->addAction(QStringLiteral("复制表格信息"), this, [this] {
        QString text;
        for (int r = 0; r < strGrid->RowCount(); ++r) {
            if (strGrid->Cells(1, r).trimmed().isEmpty())
                continue;
            for (int c = 1; c < strGrid->ColCount(); ++c)
                text += strGrid->Cells(c, r).trimmed() + QLatin1Char('\t');
            text += QLatin1Char('\n');
        }
        QApplication::clipboard()->setText(text);
    });
    PopupMenu->addSeparator();
    mmAddRow = PopupMenu->addAction(QStringLiteral("增加表格行"), this, [this] { EntryGrid::appendRow(strGrid); });
    mmClean = PopupMenu->addAction(QStringLiteral("清除表格数据"), this, [this] {
        if (ShowQuestion(QStringLiteral("确定要清除表格中的数据吗？"), QStringLiteral("系统询问"))) {
            clearLines();
            goodsFilled();
        }
    });
    strGrid->setContextMenuPolicy(Qt::CustomContextMenu);
    // For a scroll area Qt reports this point in the viewport's coordinates, so it is mapped from
    // the viewport; mapped from the grid, the menu would be off by the size of the headers.
    connect(strGrid, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &p) { PopupMenu->popup(strGrid->viewport()->mapToGlobal(p)); });

    connect(btnSave, &QPushButton::clicked, this, [this] { btnSaveClick(); });
    connect(btnSh, &QPushButton::clicked, this, [this] { btnShClick(); });
    connect(btnAdd, &QPushButton::clicked, this, [this] { btnAddClick(); });
    connect(btnPrint, &QPushButton::clicked, this, [this] { PrintBill(); });
    connect(strGrid, &StringGrid::enterPressed, this, [this] { enterInGrid(); });
    connect(strGrid, &QTableWidget::currentCellChanged, this, [this] { placePickers(); });
    connect(strGrid, &QTableWidget::cellDoubleClicked, this, [this](int, int col) {
        if (FOpt != otView && (col == 1 || col == 2))
            btnSelectSP->click();
    });

    if (!def.entry.title.isEmpty()) {
        lbTitle->setText(def.entry.title);
        if (def.entry.gridHint)
            strGrid->setToolTip(QStringLiteral("在商品编码栏可以输入编码、名称、条码\n\r规格、拼音等关键字并按回车检索商品信息"));
    }
    setWindowTitle(lbTitle->text());
    FIfSave = false;
    btnAdd->setEnabled(false);
    dDate->setDate(Clock::today());
    resize(862, 530);
    InitGrid();
}

TfrmBaseBillInput::~TfrmBaseBillInput() = default;

// Places everything by hand: the header at 40 to 120, the grid below it, 50 pixels at the bottom
// for the buttons. At 862 x 530 the grid gets 846 x 356 pixels and the buttons stand at y = 496.
// The buttons go from right to left, each measured from the one placed before it, so their order
// here must be kept.
void TfrmBaseBillInput::resizeEvent(QResizeEvent *event)
{
    TfrmBaseInput::resizeEvent(event);
    const int w = width(), h = height();
    pnlHeader->setGeometry(0, 40, w, 80);
    strGrid->setGeometry(8, 124, w - 16, h - 124 - 50);
    btnClose->move(w - 8 - btnClose->width(), h - 34);
    btnPrint->move(btnClose->x() - 8 - btnPrint->width(), h - 34);
    btnSh->move(btnPrint->x() - 8 - btnSh->width(), h - 34);
    btnSave->move(btnSh->x() - 8 - btnSave->width(), h - 34);
    btnAdd->move(btnSave->x() - 8 - btnAdd->width(), h - 34);
    // The scan box on the buttons' row, from the lines' left edge.
    if (pnlSn)
        pnlSn->setGeometry(8, h - 34, qBound(0, btnAdd->x() - 24, 300), btnAdd->height());
}

// Looks the columns up by field name, so that a form's calculations follow the bill's own column
// order instead of fixed numbers.
TfrmBaseBillInput::LineFields TfrmBaseBillInput::lineFields() const
{
    return {column(QStringLiteral("SpCode")), column(QStringLiteral("SpName")), column(QStringLiteral("SpQty")),
            column(QStringLiteral("SpPrice")), column(QStringLiteral("JK")), column(QStringLiteral("JKPrice")),
            column(QStringLiteral("SpMoney"))};
}

// The stored code wins. Before the first save this is only the proposed code in edtCode, which
// AddToSave may replace with another one.
QString TfrmBaseBillInput::billCode() const { return m_code.isEmpty() ? edtCode->text().trimmed() : m_code; }

// Makes a new object for each load, save or audit, so nothing carries over between them. A
// definition may supply its own kind, otherwise the standard one serves. Both work on dm's
// connection, so dm must exist by then.
std::unique_ptr<BillPosting> TfrmBaseBillInput::posting() const
{
    if (m_def.posting)
        return m_def.posting(m_def, dm->ADOCon);
    return std::make_unique<BillPosting>(m_def, dm->ADOCon);
}

// Makes one row and one column more than the definition asks for, for the titles and the line
// numbers: lineRows of 20 gives 21 rows, with 1 to 20 for goods. The index shift of one set here
// is relied on by all code that walks lineColumns.
void TfrmBaseBillInput::InitGrid()
{
    strGrid->setColCount(int(m_def.lineColumns.size()) + 1);
    strGrid->setRowCount(m_def.lineRows + 1);
    strGrid->setCells(0, 0, QStringLiteral("序号"));
    strGrid->setColWidth(0, 40);
    for (size_t i = 0; i < m_def.lineColumns.size(); ++i) {
        const BillLineColumn &c = m_def.lineColumns[i];
        strGrid->setCells(int(i) + 1, 0, c.title);
        strGrid->setColWidth(int(i) + 1, c.width);
        strGrid->setColEditable(int(i) + 1, c.editable);
    }
    clearLines();
}

void TfrmBaseBillInput::clearLines()
{
    EntryGrid::clearRows(strGrid);
}

// Column 1 alone decides whether a row is a line. A row with a quantity but a blank first cell is
// passed over by checkLines and gridToBill, so it is not saved, and a scan may take it as free.
bool TfrmBaseBillInput::lineInUse(int row) const
{
    return !strGrid->Cells(1, row).trimmed().isEmpty();
}

void TfrmBaseBillInput::showStamp(bool audited)
{
    imgNo->setVisible(!audited);
    imgYes->setVisible(audited);
}

// With withBox the handler's box leaves the place the constructor gave it and shares one cell with
// the button at gridColumn; without it the button gets that cell alone. cancelClears decides what
// closing the picker without a choice means: empty the handler, or keep the one shown.
void TfrmBaseBillInput::addEmployeePicker(int gridColumn, bool withBox, bool cancelClears)
{
    btnEmp = pickerButton(pnlHeader, QStringLiteral("btnEmp"));
    editsTheBill({btnEmp});
    if (auto *g = qobject_cast<QGridLayout *>(pnlHeader->layout())) {
        if (withBox) {
            auto *emp = new QHBoxLayout;
            g->removeWidget(edtEmp);
            emp->addWidget(edtEmp, 1);
            emp->addWidget(btnEmp);
            g->addLayout(emp, 0, gridColumn);
        } else {
            g->addWidget(btnEmp, 0, gridColumn);
        }
    }
    connect(btnEmp, &QToolButton::clicked, this, [this, cancelClears] {
        if (FOpt == otView)
            return;
        if (const auto name = Pickers::selectEmployee(this))
            edtEmp->setText(name->trimmed());
        else if (cancelClears)
            edtEmp->clear();
    });
}

// Clearing m_code and m_loaded is what makes the next save a new bill: while m_code holds a code,
// billCode, PrintBill and ShBill would still work on the last one. If no code can be fetched, the
// error is shown and the form goes on with an empty code box, which codeAndHandlerGiven refuses.
bool TfrmBaseBillInput::NewBill()
{
    FOpt = otAdd;
    showStamp(false);
    m_code.clear();
    m_loaded.reset();
    // A new bill has no partner yet, so nothing is priced or discounted for the last one.
    FCusCode.clear();
    FCusAddr.clear();
    FCusPhone.clear();
    FCusMan.clear();
    FYsMoney.clear();
    FYfMoney.clear();
    dDate->setDate(Clock::today());
    try {
        edtCode->setText(dm ? dm->GetBillCode(m_def.table, QStringLiteral("BillCode"), m_def.prefix) : QString());
    } catch (const db::DbError &e) {
        edtCode->clear();
        ShowError(e.message(), QStringLiteral("错误提示"));
    }
    edtRemark->clear();
    edtMyCode->clear();
    edtFpCode->clear();
    clearLines();
    return true;
}

void TfrmBaseBillInput::newBillDefaults(std::initializer_list<QLineEdit *> totals)
{
    edtEmp->setText(G.DefaultEmp);
    for (QLineEdit *e : totals)
        e->setText(QStringLiteral("0"));
}

// An empty caption leaves the window title alone, which is then the bill's title set by the
// constructor.
void TfrmBaseBillInput::showCaption(TOpType op)
{
    const QString &c = op == otAdd ? m_captions.add : op == otEdit ? m_captions.edit : m_captions.view;
    if (!c.isEmpty())
        setWindowTitle(c);
}

void TfrmBaseBillInput::AddRecord()
{
    showCaption(otAdd);
    FOpt = otAdd;
    NewBill();
    exec();
}

// Fills the form from the stored bill, or returns false when it is gone, and then the callers do
// not open the window. m_loaded keeps an unchanged copy, which EditToSave passes along so that the
// save knows the state the user started from. Database errors are not caught here and reach the
// caller.
bool TfrmBaseBillInput::loadBill(const QString &code)
{
    const BillData d = posting()->load(code);
    if (d.header.isEmpty())
        return false;   // deleted meanwhile: nothing to show
    m_loaded = std::make_shared<const BillData>(d);
    m_code = d.code();
    edtCode->setText(m_code);
    showHeader(d.header);
    {
        // The lines are written quietly, then the form recomputes once: a recount per cell
        // would cost the square of the lines.
        const QSignalBlocker quiet(strGrid);
        fillStoredLines(d);
    }
    // Stands outside the block above on purpose: the grid's signals work again by now, and all
    // lines are in place for the one recount.
    goodsFilled();
    showStamp(db::variantToBool(d.header.value(QStringLiteral("IsSH"))));
    return true;
}

// Writes the lines from row 1 on and adds rows when the bill has more lines than the grid. Column
// 0 takes the stored SH, not the row's position, and gridToBill reads it back from there; a bill
// whose lines are numbered 1 and 3 keeps these numbers through an edit.
void TfrmBaseBillInput::fillStoredLines(const BillData &d)
{
    clearLines();
    int row = 1;
    for (const QVariantMap &line : d.lines) {
        if (row >= strGrid->RowCount())
            strGrid->setRowCount(row + 1);
        strGrid->setCells(0, row, QString::number(line.value(QStringLiteral("SH")).toInt()));
        for (size_t i = 0; i < m_def.lineColumns.size(); ++i) {
            const BillLineColumn &c = m_def.lineColumns[i];
            if (c.field.isEmpty())
                continue;
            QVariant v;
            // Compared without regard to case, since engines spell names differently: PostgreSQL
            // turns unquoted names into lower case, so a definition's SpCode may come back as
            // spcode.
            for (auto it = line.constBegin(); it != line.constEnd(); ++it)
                if (it.key().compare(c.field, Qt::CaseInsensitive) == 0)
                    v = it.value();
            // The row stores the warehouse's id and the cell shows its text, from which gridToBill
            // takes the id again. Figures follow their mask if they have one and are shown plain
            // otherwise. A null value leaves the cell empty rather than showing 0.
            if (c.kind == BillLineColumn::Warehouse)
                strGrid->setCells(int(i) + 1, row, v.isNull() || !dm ? QString() : dm->GetCKInfo(v.toInt()));
            else if (numeric(c.kind) && !v.isNull() && !c.mask.isEmpty())
                strGrid->setCells(int(i) + 1, row, EntryGrid::masked(db::Money::fromVariant(v), c.mask));
            else
                strGrid->setCells(int(i) + 1, row, numeric(c.kind) && !v.isNull() ? plain(v) : v.toString());
        }
        ++row;
    }
    // The empty rows after the last line continue the numbering.
    const int lastNo = row > 1 ? strGrid->Cells(0, row - 1).toInt() : 0;
    // With stored numbers 1, 2 and 5 in rows 1 to 3, row is 4 and lastNo 5, so row 4 gets 5 + 4 -
    // 4 + 1 = 6 and row 5 gets 7. Without lines lastNo is 0 and the numbering starts at 1.
    // Numbering by position would repeat the 5.
    for (int r = row; r < strGrid->RowCount(); ++r)
        strGrid->setCells(0, r, QString::number(lastNo + r - row + 1));
}

void TfrmBaseBillInput::EditRecord(const QString &ABillCode)
{
    showCaption(otEdit);
    // Only provisional: loadBill sets the stamp again from the bill's IsSH.
    showStamp(false);
    FOpt = otEdit;
    btnSave->setEnabled(true);
    if (loadBill(ABillCode))
        exec();
}

void TfrmBaseBillInput::ViewRecord(const QString &ABillCode)
{
    showCaption(otView);
    // Comes before the load, so that FOpt is already otView while the lines are filled and the
    // goodsFilled hook runs.
    viewOnly();
    if (loadBill(ABillCode))
        exec();
}

void TfrmBaseBillInput::viewOnly()
{
    FOpt = otView;
    btnSelectSP->setEnabled(false);
    btnSelectSP->hide();
    btnSave->hide();
    btnSh->hide();
    btnAdd->hide();
    // No cell takes a change: what is shown is the stored bill.
    for (int c = 0; c < strGrid->ColCount(); ++c)
        strGrid->setColEditable(c, false);
    showsStored(true);
}

void TfrmBaseBillInput::editsTheBill(std::initializer_list<QWidget *> controls)
{
    for (QWidget *c : controls)
        m_editors.add(c);
}

// The header as the form holds it, keyed by database column. The handler and remark columns differ
// between bill types, and an empty name means the bill has no such column, so that box is not
// stored. BillCode is missing here because only a stored bill has one; gridToBill adds it.
QVariantMap TfrmBaseBillInput::headerValues() const
{
    QVariantMap h;
    h.insert(QStringLiteral("dDate"), QDateTime(dDate->date(), QTime(0, 0)));
    if (!m_def.handlerColumn.isEmpty())
        h.insert(m_def.handlerColumn, edtEmp->text().trimmed());
    if (!m_def.remarkColumn.isEmpty())
        h.insert(m_def.remarkColumn, edtRemark->text().trimmed());
    h.insert(QStringLiteral("myBillCode"), edtMyCode->text().trimmed());
    return h;
}

// Counterpart of headerValues, and the two must cover the same columns: one that is written but
// not shown here would go back to the save as an empty box after an edit. A column the row lacks
// gives an invalid QVariant, which clears its box.
void TfrmBaseBillInput::showHeader(const QVariantMap &header)
{
    auto value = [&](const QString &name) {
        for (auto it = header.constBegin(); it != header.constEnd(); ++it)
            if (it.key().compare(name, Qt::CaseInsensitive) == 0)
                return it.value();
        return QVariant();
    };
    dDate->setDate(db::variantToDateTime(value(QStringLiteral("dDate"))).date());
    if (!m_def.handlerColumn.isEmpty())
        edtEmp->setText(value(m_def.handlerColumn).toString());
    if (!m_def.remarkColumn.isEmpty())
        edtRemark->setText(value(m_def.remarkColumn).toString());
    edtMyCode->setText(value(QStringLiteral("myBillCode")).toString());
}

// The line number a message names, so that the user finds the row under the number seen on the
// screen.
int TfrmBaseBillInput::shownLine(int row) const { return EntryGrid::shownLine(strGrid, row); }

namespace {
// A figure's cell as a number, read as the masks show it ("1,234.50"); one beyond the money
// range is a number still (the save refuses it). Empty is 0; nothing when it is no number.
std::optional<double> lineFigure(const QString &text)
{
    if (text.isEmpty())
        return 0.0;
    db::Money m;
    const bool exact = db::Money::parse(text, &m);
    QString plainText = text;
    plainText.remove(QLatin1Char(','));
    bool ok = true;
    const double v = plainText.toDouble(&ok);
    if (!ok || !std::isfinite(v) || (!exact && !db::Money::isOutOfRange(text)))
        return std::nullopt;
    return v;
}
} // namespace

// Checks the lines from the top and stops at the first fault, with the cursor on the cell to
// correct. Within a row, missing values are looked for before bad numbers and long texts. A form
// that sets check.incomplete gets that one text for missing values and for a bill without lines;
// otherwise the message names the row and the column. A bill needs at least one line in use.
bool TfrmBaseBillInput::checkLines(const LineCheck &check)
{
    const std::vector<BillLineColumn> &cols = m_def.lineColumns;
    // 0 stands for none found and also ends the loop once a column is set. Read-only figures count
    // here, unlike in firstFigureColumn.
    int firstFigure = 0;
    for (size_t i = 0; i < cols.size() && !firstFigure; ++i)
        if (cols[i].numeric())
            firstFigure = int(i) + 1;
    auto refuse = [&](const QString &text, int col, int row) {
        strGrid->setFocus();
        // Row 0 means the message belongs to no cell, as for a bill without lines, and the cursor
        // stays where it is.
        if (row > 0)
            strGrid->setCurrent(col, row);
        ShowWarning(text, QStringLiteral("系统警告"));
        return false;
    };
    bool any = false;
    for (int r = 1; r < strGrid->RowCount(); ++r) {
        if (!lineInUse(r))
            continue;
        any = true;
        auto cell = [&](size_t i) { return strGrid->Cells(int(i) + 1, r).trimmed(); };
        for (size_t i = 0; i < cols.size(); ++i)
            if (cols[i].required && cell(i).isEmpty())
                return check.incomplete.isEmpty()
                           ? refuse(QStringLiteral("第%1行“%2”不能为空。").arg(shownLine(r)).arg(cols[i].title), int(i) + 1, r)
                           : refuse(check.incomplete, firstFigure ? firstFigure : int(i) + 1, r);
        for (size_t i = 0; i < cols.size(); ++i) {
            const BillLineColumn &c = cols[i];
            if (c.numeric() && !lineFigure(cell(i)))
                return refuse(check.nameBadNumber || check.incomplete.isEmpty()
                                  ? QStringLiteral("第%1行“%2”不是有效的数字，请重新输入。").arg(shownLine(r)).arg(c.title)
                                  : check.incomplete,
                              int(i) + 1, r);
            // The length the schema declares for the column; 0 means nothing to check, which
            // covers figures, warehouses and columns that are not stored. Checked here, an
            // overlong text is reported with its row instead of failing in the database.
            const int limit = c.kind == BillLineColumn::Text && !c.field.isEmpty()
                                  ? Schema::textLength(m_def.linesTable(), c.field) : 0;
            if (limit > 0 && cell(i).size() > limit)
                return refuse(QStringLiteral("第%1行%2不能超过%3个字符。").arg(shownLine(r)).arg(c.title).arg(limit),
                              int(i) + 1, r);
        }
    }
    if (!any)
        return refuse(check.incomplete.isEmpty() ? QStringLiteral("请录入单据明细。") : check.incomplete, 0, 0);
    return true;
}

// Turns the grid into the bill to be saved. It stops at the first cell it cannot read and returns
// false, leaving `out` partly filled, so a caller must drop it then. The saves call it with `warn`
// off, because CanSave has already run the same conversion with its messages on.
bool TfrmBaseBillInput::gridToBill(BillData &out, bool warn)
{
    out.header = headerValues();
    // Only a stored bill carries its code. The header of a new one goes without, and the code
    // shown in the box is not taken for it.
    if (!m_code.isEmpty())
        out.header.insert(QStringLiteral("BillCode"), m_code);
    out.lines.clear();
    for (int r = 1; r < strGrid->RowCount(); ++r) {
        if (!lineInUse(r))
            continue;
        QVariantMap line;
        line.insert(QStringLiteral("SH"), strGrid->Cells(0, r).toInt());
        for (size_t i = 0; i < m_def.lineColumns.size(); ++i) {
            const BillLineColumn &c = m_def.lineColumns[i];
            if (c.field.isEmpty())
                continue;
            const QString text = strGrid->Cells(int(i) + 1, r).trimmed();
            if (c.kind == BillLineColumn::Warehouse) {
                bool ok = true;
                const int id = TextBefore(text, QStringLiteral(")")).trimmed().toInt(&ok);
                // Tested before `ok`, since an empty text converts to no number either: a blank
                // warehouse is stored as null, while a text without a leading id is refused.
                if (text.isEmpty()) {
                    line.insert(c.field, QVariant());
                    continue;
                }
                if (!ok) {
                    if (warn) {
                        ShowWarning(QStringLiteral("第%1行“%2”不是有效的仓库，请重新选择。").arg(shownLine(r)).arg(c.title),
                                    QStringLiteral("系统警告"));
                        strGrid->setCurrent(int(i) + 1, r);
                    }
                    return false;
                }
                line.insert(c.field, id);
                continue;
            }
            if (!numeric(c.kind)) {
                line.insert(c.field, text);
                continue;
            }
            // Figures are read as the masks show them ("1,234.50"); a quantity or amount is
            // kept to four places, one beyond the range goes on as typed for the save to refuse.
            db::Money m;
            const bool exact = text.isEmpty() || db::Money::parse(text, &m);
            // Run beside Money::parse because the two answer different questions: `exact` tells
            // whether Money can hold the figure, `v` whether it is a number at all. Only the
            // second refuses the line here.
            const std::optional<double> v = lineFigure(text);
            if (!v) {
                if (warn) {
                    ShowWarning(QStringLiteral("第%1行“%2”不是有效的数字，请重新输入。").arg(shownLine(r)).arg(c.title),
                                QStringLiteral("系统警告"));
                    strGrid->setCurrent(int(i) + 1, r);
                    strGrid->setFocus();
                }
                return false;
            }
            // A rate, or a figure Money cannot hold, goes on as a double just as typed. A quantity
            // passes through Money and back to a double, since quantities are stored as floating
            // point. Other figures keep Money's own variant, so no binary rounding gets into an
            // amount.
            if (!exact || c.kind == BillLineColumn::Rate)
                line.insert(c.field, *v);
            else if (c.kind == BillLineColumn::Quantity)
                line.insert(c.field, m.toDouble());
            else
                line.insert(c.field, m.toVariant());
        }
        out.lines.push_back(line);
    }
    return true;
}

// The bill built here is thrown away; the conversion is run for its messages, and AddToSave or
// EditToSave builds its own afterwards. The empty LineCheck selects the messages that name row and
// column.
bool TfrmBaseBillInput::CanSave()
{
    BillData d;
    return checkLines({}) && gridToBill(d, true);
}

bool TfrmBaseBillInput::AddToSave()
{
    BillData d;
    if (!gridToBill(d, false))
        return false;
    // A new bill must not bring a code: save() returns the one it was stored under, and m_code and
    // the box take that, whatever NewBill proposed.
    d.header.remove(QStringLiteral("BillCode"));
    if (!tryPosting(
            [&] {
                m_code = posting()->save(d);
                edtCode->setText(m_code);
            },
            m_lastError))
        return false;
    billStored(d);
    return true;
}

// Hook for a form with something to do once a bill is stored. It runs after a successful save
// only, with m_code already set, and in an edit before m_loaded is read again.
void TfrmBaseBillInput::billStored(const BillData &) {}

// Needs a bill loaded before, for its code and for asLoaded, the state the user's changes started
// from.
bool TfrmBaseBillInput::EditToSave()
{
    BillData d;
    if (m_code.isEmpty() || !gridToBill(d, false))
        return false;
    d.asLoaded = m_loaded;
    if (!tryPosting([&] { posting()->save(d); }, m_lastError))
        return false;
    billStored(d);
    // A later save of this form checks against the bill as it now stands.
    try {
        // Without this reading, a second save would be compared with the state before the first
        // one and see the form's own changes as someone else's. The save itself has been done, so
        // a failed reading does not turn it into a failure; the next save then has no earlier
        // state to hand over.
        m_loaded = std::make_shared<const BillData>(posting()->load(m_code));
    } catch (const db::DbError &) {
        m_loaded.reset();
    }
    return true;
}

// Audits the bill as stored, not as the grid shows it. A bill that is not stored gets its warning
// here and leaves m_lastError alone; a missing right or a refused posting leaves the reason in
// m_lastError for the caller to show. After success both buttons are turned off, so the bill can
// be neither saved nor audited again from this window.
bool TfrmBaseBillInput::ShBill()
{
    // A new bill is saved first, and its row may be gone since.
    if (m_code.isEmpty() || (FOpt == otAdd && dm && !dm->HaveValue(m_def.table, QStringLiteral("BillCode"), m_code))) {
        ShowWarning(m_notSaved, QStringLiteral("系统警告"));
        return false;
    }
    // Asked at the moment of the audit, not only when the form opened, since rights can change in
    // between. A bill type without a menu name has no right to ask for.
    if (dm && !m_def.menuName.isEmpty() && !dm->CanUse(m_def.menuName, QStringLiteral("btnSh"))) {
        m_lastError = QStringLiteral("您没有审核该单据的权限。");
        return false;
    }
    if (!tryPosting([&] { posting()->audit(m_code); }, m_lastError))
        return false;
    showStamp(true);
    btnSh->setEnabled(false);
    btnSave->setEnabled(false);
    return true;
}

// Prints what the database holds, so changes not yet saved do not appear on paper. The header and
// the lines are opened first and handed over together, the lines in SH order. Table names come
// from the definition because SQL cannot bind them; the code is bound.
void TfrmBaseBillInput::PrintBill()
{
    if (!dm)
        return;
    // Only the bill this form stored: the code a new bill shows is not reserved, and another
    // workstation may have stored its own bill under it.
    if (m_code.isEmpty())
        return void(ShowWarning(QStringLiteral("不能执行打印，系统找不到该单据，请保存本单据再执行打印。"), QStringLiteral("系统警告")));
    db::DataSet header(&dm->ADOCon), lines(&dm->ADOCon);
    try {
        header.setCommandText(QStringLiteral("SELECT * FROM %1 WHERE BillCode = :sCode").arg(m_def.table));
        header.bind(QStringLiteral(":sCode"), m_code);
        header.Open();
        if (header.IsEmpty()) {
            ShowWarning(QStringLiteral("不能执行打印，系统找不到该单据，请保存本单据再执行打印。"), QStringLiteral("系统警告"));
            return;
        }
        lines.setCommandText(QStringLiteral("SELECT * FROM %1 WHERE BillCode = :sCode ORDER BY SH").arg(m_def.linesTable()));
        lines.bind(QStringLiteral(":sCode"), m_code);
        lines.Open();
    } catch (const db::DbError &e) {
        ShowError(QStringLiteral("打印出错,读取系统表失败，错误信息：") + e.message(), QStringLiteral("错误提示"));
        return;
    }
    report::printBillData(m_def.reportKind, header, lines);
}

// Shows the refusal and clears it, so that the error btnSaveClick shows next does not repeat the
// reason. It returns its argument, so a form can wrap the save's result in it.
bool TfrmBaseBillInput::warnSaveRefusal(bool saved)
{
    if (!saved && !m_lastError.isEmpty()) {
        ShowWarning(QStringLiteral("提示：") + m_lastError, QStringLiteral("系统警告"));
        m_lastError.clear();
    }
    return saved;
}

QString TfrmBaseBillInput::withReason(const QString &text) const
{
    // A commit the server could not tell about may have been done: it is not called failed.
    if (db::Connection::fateUnknown(m_lastError))
        return m_lastError;
    return m_lastError.isEmpty() ? text : text + QLatin1Char('\n') + m_lastError;
}

// Applies only to bills whose first column is the goods code; those whose lines start with
// something else have no goods to look up and pass.
bool TfrmBaseBillInput::linesNameTheirGoods()
{
    if (!dm || m_def.lineColumns.empty() || m_def.lineColumns[0].field.compare(QLatin1String("SpCode"), Qt::CaseInsensitive) != 0)
        return true;
    return EntryGrid::linesNameTheirGoods(strGrid);
}

// Nothing is written until the right, the lines and the goods have passed. Once the draft is
// stored, the form is locked and stays so whatever the audit brings: a failed or declined audit
// leaves a stored draft, not an unsaved bill. The audit follows only when btnSh is usable, at once
// if G.SaveAndSh is 1 and otherwise after a question. Printing is offered on each path except a
// failed save or audit.
void TfrmBaseBillInput::btnSaveClick()
{
    // The list page's right as it stands now: it may have been taken away since the form opened.
    if (!allowedNow(m_def.menuName, FOpt == otAdd ? QStringLiteral("btnAdd") : QStringLiteral("btnMod")))
        return;
    if (!CanSave() || !linesNameTheirGoods())
        return;
    m_lastError.clear();
    auto wait = std::make_unique<PleaseWait>(QStringLiteral("正在存入数据，请稍后..."));
    const bool saved = FOpt == otAdd ? AddToSave() : FOpt == otEdit ? EditToSave() : false;
    if (!saved) {
        // The wait box goes before the message, which waits for the user; otherwise "saving" would
        // stay on the screen all that time. The later paths do the same.
        wait.reset();
        // After a warning that told the reason, "保存失败" stands alone.
        ShowError(withReason(QStringLiteral("保存失败")), QStringLiteral("错误提示"));
        return;
    }
    btnSave->setEnabled(false);
    strGrid->setEnabled(false);
    showsStored(true);
    if (FOpt == otAdd) {
        // Only after a new bill can the next one be started from here; m_stored gathers the codes
        // this window has stored, each once.
        btnAdd->setEnabled(true);
        if (const QString c = billCode(); !c.isEmpty() && !m_stored.contains(c))
            m_stored << c;
    }
    FIfSave = true;
    auto print = [this] {
        if (G.SavedPopPrint == 1)
            btnPrint->click();
    };
    // isVisibleTo asks whether the button would show with the form shown, so a button hidden on
    // purpose counts as no audit, even if it is still enabled.
    const bool mayAudit = btnSh->isEnabled() && btnSh->isVisibleTo(this);
    if (!mayAudit) {
        FisSh = false;
        wait.reset();
        ShowInfo(QStringLiteral("单据已成功存入草稿。"), QStringLiteral("友情提示"));
        print();
        return;
    }
    // Remembers that auditing is possible here. ShBill turns btnSh off after an audit, and
    // btnAddClick uses this flag to turn it on again for the next bill.
    FisSh = true;
    if (G.SaveAndSh == 1) {
        wait->setText(QStringLiteral("正在审核数据，请稍后..."));
        const bool ok = ShBill();
        wait.reset();
        if (!ok) {
            ShowError(withReason(QStringLiteral("单据审核失败，请关闭该窗口，刷新后重试。")), QStringLiteral("错误提示"));
            return;
        }
        ShowInfo(QStringLiteral("单据信息已保存并审核入账成功。"), QStringLiteral("友情提示"));
        print();
        return;
    }
    wait.reset();
    if (!ShowQuestion(QStringLiteral("单据信息已成功存入草稿，审核后单据正式生效，是否审核？"), QStringLiteral("系统询问"))) {
        print();
        return;
    }
    wait = std::make_unique<PleaseWait>(QStringLiteral("正在审核数据，请稍后..."));
    const bool ok = ShBill();
    wait.reset();
    if (!ok) {
        ShowError(withReason(QStringLiteral("单据审核失败，请关闭该窗口，刷新后重试。")), QStringLiteral("错误提示"));
        return;
    }
    ShowInfo(QStringLiteral("单据信息已审核入账成功。"), QStringLiteral("友情提示"));
    print();
}

// FIfSave becomes true only with a save in this window, so a bill opened for editing has to be
// saved before it can be audited here; otherwise changes on the screen would be left out of the
// audit. m_auditFailure picks the kind of box a refusal is shown in.
void TfrmBaseBillInput::btnShClick()
{
    if (!FIfSave) {
        ShowWarning(QStringLiteral("单据未保存或已执行审核过程，不能执行此操作。"), QStringLiteral("系统警告"));
        return;
    }
    m_lastError.clear();
    auto wait = std::make_unique<PleaseWait>(QStringLiteral("正在审核数据,请稍后..."));
    const bool ok = ShBill();
    wait.reset();
    if (!ok) {
        if (m_auditFailure == AuditFailure::Warning)
            ShowWarning(QStringLiteral("提示：") + m_lastError, QStringLiteral("系统警告"));
        else if (m_auditFailure == AuditFailure::Error)
            ShowError(QStringLiteral("错误：") + m_lastError, QStringLiteral("错误提示"));
        else
            ShowError(withReason(QStringLiteral("单据（审核）失败！")), QStringLiteral("错误提示"));
        return;
    }
    FisSh = true;
    if (FOpt == otAdd)
        btnAdd->setEnabled(true);
    ShowInfo(QStringLiteral("单据审核成功,本单已生效！"), QStringLiteral("友情提示"));
}

// Undoes the lock btnSaveClick put on the form and starts an empty bill. Resetting FIfSave keeps
// btnSh from auditing before the new bill is stored.
void TfrmBaseBillInput::btnAddClick()
{
    FIfSave = false;
    NewBill();
    btnAdd->setEnabled(false);
    btnSave->setEnabled(true);
    btnSh->setEnabled(FisSh);
    strGrid->setEnabled(true);
    showsStored(false);
}

// Enter is tried in three steps: look up a typed code, move on from the last entry column, then
// follow the definition's route. With onlyTypedOver, a line that already has a name is looked up
// only if its code was typed over; otherwise Enter on a finished line moves along the route
// instead of opening the picker again.
void TfrmBaseBillInput::enterInGrid()
{
    const int typedRow = strGrid->Row();
    const QString typed = strGrid->Cells(1, typedRow).trimmed();
    // A code typed into an empty line, or over the goods of a filled one, is looked up.
    if (m_goods && strGrid->Col() == 1 && typedRow >= 1 && !typed.isEmpty() && FOpt != otView
        && (!m_goods->onlyTypedOver || strGrid->Cells(2, typedRow).isEmpty() || strGrid->typed(1, typedRow))) {
        findGoods(typed);
        return;
    }
    const BillDef::EntryForm &e = m_def.entry;
    const int last = m_def.entryColumnOf(e.last);
    if (last <= 0)
        return;
    const int col = strGrid->Col(), row = strGrid->Row();
    // From the last entry column Enter goes to column 1 of the next row, and in the grid's last
    // row it presses save.
    if (col == last) {
        if (row < strGrid->RowCount() - 1) {
            strGrid->setCurrent(1, row + 1);
        } else if (btnSave->isEnabled() && btnSave->isVisibleTo(this) && FOpt != otView) {
            // Only while saving is possible at all: view mode and rights say no.
            btnSave->click();
        }
        return;
    }
    // The route is a list of field pairs, from and to. The first pair that starts at the current
    // column and whose target this bill has is taken; a column in no pair leaves the cursor where
    // it is.
    for (const auto &[fromName, toName] : e.route) {
        const int from = m_def.entryColumnOf(fromName), to = m_def.entryColumnOf(toName);
        if (from != col || to <= 0)
            continue;
        // The picker may move the cursor, so the target is set after it from the row read before
        // it.
        if (e.pickerFirst && from == 1 && FOpt != otView)
            btnSelectSP->click();
        strGrid->setFocus();
        strGrid->setCurrent(to, row);
        strGrid->editCurrent();
        return;
    }
}

// Takes Enter only while a cell's editor has the focus; on the grid itself Enter arrives through
// enterPressed. finishEdit must come first, because enterInGrid reads the cells and would
// otherwise miss the text just typed. True tells the caller that the key is used up.
bool TfrmBaseBillInput::FormKeyPress(QKeyEvent *event)
{
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // The form's own focus child: the key is for this form, active window or not.
    QWidget *focus = focusWidget();
    // Enter in a cell editor: the editor closes with its text, then the route moves on.
    if (enter && focus && focus != strGrid && strGrid->isAncestorOf(focus) && strGrid->finishEdit()) {
        strGrid->setFocus();
        enterInGrid();
        return true;
    }
    return false;
}

// Runs on each change of the current cell: hides all three helpers, then shows the ones that fit.
// currentRow() does not count the title row while Cells() does, hence the row + 1 below: table row
// 0 is Cells row 1.
void TfrmBaseBillInput::placePickers()
{
    btnSelectSP->hide();
    btnQueryPrice->hide();
    cbbStock->hide();
    if (FOpt == otView)
        return;
    const int col = strGrid->currentColumn(), row = strGrid->currentRow();
    if (row < 0)
        return;
    const QRect cell = strGrid->visualRect(strGrid->model()->index(row, col));
    // The helpers are children of the form, so the cell's corner is mapped from the viewport to
    // the form. bottomRight() still lies inside the cell, which explains the + 1 below: in a cell
    // reaching from 100 to 179 a button 20 wide goes to 179 - 20 + 1 = 160 and ends flush at 179.
    const QPoint br = strGrid->viewport()->mapTo(this, cell.bottomRight());
    if (col >= 1 && size_t(col) <= m_def.lineColumns.size()
        && m_def.lineColumns[col - 1].kind == BillLineColumn::Warehouse && strGrid->isEnabled() && dm) {
        // The warehouses as they are now, the line's own chosen.
        FillCKInfo(cbbStock);
        // A text no longer in the list gives -1 and an empty box; the cell keeps its text until
        // the user picks another.
        cbbStock->setCurrentIndex(cbbStock->findText(strGrid->Cells(col, row + 1)));
        cbbStock->setGeometry(QRect(strGrid->viewport()->mapTo(this, cell.topLeft()), cell.size()));
        cbbStock->show();
        cbbStock->raise();
    }
    if (col == 1 || col == 2) {
        btnSelectSP->move(br.x() - btnSelectSP->width() + 1, br.y() - btnSelectSP->height() + 1);
        btnSelectSP->show();
        btnSelectSP->raise();
    }
    if (m_def.entry.priceButton && col > 0 && col == m_def.lineColumnOf(QStringLiteral("SpPrice"))) {
        btnQueryPrice->move(br.x() - btnQueryPrice->width() + 1, br.y() - btnQueryPrice->height() + 1);
        btnQueryPrice->show();
        btnQueryPrice->raise();
    }
}

// Copies the picker's selected rows into maps keyed by field name, so that fillGoods works the
// same for picked and scanned goods and no longer depends on the data set. Another kind of grid,
// or one without data, fills nothing.
void TfrmBaseBillInput::FillSpToGrid(const QString &, const QString &AstrBillType, QTableView *gdGrid, int iCK)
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
    fillGoods(goods, AstrBillType, iCK);
}

// Writes goods into the lines, with values chosen by the bill kind: JH, TH, SX and ST get price,
// discount and note, RK, CK and DB price and note, ZZ the price alone. Each starts with quantity
// 1. Goods of any other kind are not written. Fields the bill has no column for are skipped.
void TfrmBaseBillInput::fillGoods(const std::vector<QVariantMap> &goods, const QString &billKind, int iCK, bool withNote)
{
    if (goods.empty())
        return;
    auto val = [](const QVariantMap &g, const char *name) { return EntryGrid::goodsValue(g, name); };
    const QString kind = billKind.trimmed().toUpper();
    EntryGrid::FillRule rule;
    rule.checkDuplicates = G.SameRec == 0;
    rule.duplicateText = QStringLiteral("表格中已存在相同编码的货品信息，请重新选择。编码：");
    rule.overflowText = QStringLiteral("当前表格不足填充您所选择的商品，部份选择的商品行被载断，请在下一张单中录入。");
    // rows[i] is the line for goods[i]. The loop below runs over the rows, not the goods, so goods
    // that got no line are left out.
    const std::vector<int> rows = EntryGrid::placeGoods(strGrid, goods, rule);
    {
        // The cells are written quietly and the form recomputes once: a recount per cell
        // would cost the square of the lines.
        const QSignalBlocker quiet(strGrid);
        for (size_t i = 0; i < rows.size(); ++i) {
            const QVariantMap &g = goods[i];
            const int target = rows[i];
            const bool trade = kind == QLatin1String("JH") || kind == QLatin1String("TH") || kind == QLatin1String("SX")
                               || kind == QLatin1String("ST");
            const bool stock = kind == QLatin1String("RK") || kind == QLatin1String("CK") || kind == QLatin1String("DB");
            // Parts of an assembly or disassembly: no discount, the note not copied, and the
            // purchase price only while the price policy is the goods' own.
            const bool parts = kind == QLatin1String("ZZ");
            if (!trade && !stock && !parts)
                continue;
            // Each value goes to the column of its field, wherever the bill's layout has it.
            auto put = [&](const char *field, const QString &value) {
                if (const int c = column(QString::fromLatin1(field)); c > 0)
                    strGrid->setCells(c, target, value);
            };
            for (const char *field : {"SpCode", "SpName", "SpColor", "SpKg", "SpDw"})
                put(field, val(g, field).toString());
            put("SpQty", QStringLiteral("1"));
            if (parts) {
                // The price policy's lookup without partner or warehouse finds next to nothing.
                put("SpPrice", G.JHPrice == 1 || !dm ? plain(val(g, "SpPrice"))
                                                     : plain(dm->GetJHPrice(FCusCode, val(g, "SpCode").toString().trimmed(), iCK).toVariant()));
            } else if (trade) {
                const bool sale = kind == QLatin1String("SX") || kind == QLatin1String("ST");
                // The price policy of the setting; a lookup finding nothing proposes 0, so the
                // user sees no price was recorded rather than a preset one taken for it.
                const QString code = val(g, "SpCode").toString().trimmed();
                // Only JH and SX ask the price policy, and only while their setting is not 1. The
                // rest fall through to the goods' own prices: TH takes SpPrice, ST takes
                // SpOutPrice.
                if (dm && kind == QLatin1String("JH") && G.JHPrice != 1)
                    put("SpPrice", plain(dm->GetJHPrice(FCusCode, code, iCK).toVariant()));
                else if (dm && kind == QLatin1String("SX") && G.SXPrice != 1)
                    put("SpPrice", plain(dm->GetSXPrice(FCusCode, code, iCK).toVariant()));
                else
                    put("SpPrice", plain(val(g, sale ? "SpOutPrice" : "SpPrice")));
                // The discount is the partner's, set by SaveCusInfo. Fifteen digits in 'g' form
                // keep the value and drop trailing zeros: 0.95 is written as "0.95".
                put("JK", QString::number(FJK, 'g', 15));
                if (withNote)
                    put("SpNote", val(g, "SpNote").toString());
            } else {
                const bool in = kind == QLatin1String("RK") || kind == QLatin1String("DB");
                put("SpPrice", plain(val(g, in ? "SpPrice" : "SpOutPrice")));
                if (withNote)
                    put("SpNote", val(g, "SpNote").toString());
            }
            lineFilled(target);
        }
    }
    goodsFilled();
}

// Hook run after each line fillGoods writes. The grid's signals are blocked at that moment, so
// cells set here start no recount of their own; goodsFilled follows once for all lines.
void TfrmBaseBillInput::lineFilled(int) {}

// Finds the goods by barcode and lets the user choose if several share it. Goods already in the
// grid get one more on their line; others go to the first free line through fillGoods. A code not
// found, a cancelled choice or a full grid changes no line.
void TfrmBaseBillInput::FillSpToGrid_Sn(const QString &AstrSpSN, const QString &AstrBillType, int iCK)
{
    const QString sn = AstrSpSN.trimmed();
    if (sn.isEmpty() || !dm)
        return;
    QVariantMap g;
    {
        db::DataSet ds(&dm->ADOCon);
        ds.setCommandText(QStringLiteral("SELECT * FROM ZlSpInfo WHERE SpSn = :sSN"));
        ds.bind(QStringLiteral(":sSN"), sn);
        ds.Open();
        if (ds.IsEmpty()) {
            ShowWarning(QStringLiteral("系统找不到该商品条码，请确认商品资料管理中是否已录入该条码。"), QStringLiteral("系统警告"));
            return;
        }
        for (int c = 0; c < ds.FieldCount(); ++c)
            g.insert(ds.FieldNames()[c], ds.Value(0, c));
        if (ds.RecordCount() > 1) {
            // Goods sharing the barcode: the user chooses among them alone.
            db::DataSet &pick = dm->dsQrySelectSp;
            // The shared query may still hold another search. Its old binds are cleared because
            // they belong to the earlier text, and its own condition is cut off so that the
            // barcode's can take its place.
            pick.Close();
            pick.clearBinds();
            pick.setCommandText(CutWhere(pick.designText()) + QStringLiteral(" WHERE SpSn = :sSN"));
            pick.bind(QStringLiteral(":sSN"), sn);
            pick.Open();
            Pickers::GoodsRequest request;
            request.billType = AstrBillType.trimmed();
            request.warehouseId = iCK;
            request.snScan = true;
            const std::optional<QVariantMap> chosen = Pickers::selectOneGoods(request, this);
            if (!chosen)
                return;
            g = *chosen;
        }
    }
    const QString code = EntryGrid::goodsValue(g, "SpCode").toString().trimmed();
    for (int r = 1; r < strGrid->RowCount(); ++r) {
        // Only the code is compared, so a second scan of the same goods raises the quantity from 1
        // to 2 instead of adding a line.
        if (strGrid->Cells(1, r).trimmed() == code) {
            const int qty = column(QStringLiteral("SpQty"));
            bool ok = false;
            const double q = strGrid->Cells(qty, r).toDouble(&ok);
            strGrid->setCells(qty, r, QString::number((ok ? q : 0) + 1, 'g', 15));
            return;
        }
    }
    int target = -1;
    for (int r = 1; r < strGrid->RowCount() && target < 0; ++r)
        if (!lineInUse(r))
            target = r;
    if (target < 0) {
        // Every line holds other goods: none is replaced.
        ShowWarning(QStringLiteral("当前表格不足填充您所选择的商品，部份选择的商品行被载断，请在下一张单中录入。"),
                    QStringLiteral("系统警告"));
        return;
    }
    const int keep = strGrid->Row();
    // The free line is made current before the goods are placed, and the user's own row is
    // restored afterwards, so that scanning does not pull the cursor away from the line being
    // worked on.
    strGrid->setCurrent(1, target);
    // A scan leaves the line's note as it is.
    fillGoods({g}, AstrBillType, iCK, false);
    if (keep > 0)
        strGrid->setCurrent(strGrid->Col(), keep);
}

void TfrmBaseBillInput::scanBarcode(QLineEdit *box, const QString &billKind)
{
    const QString sn = box->text().trimmed();
    if (sn.isEmpty())
        return;
    if (!linesTakeGoods()) {
        // A saved or viewed bill keeps its lines; the scan is not lost without a word.
        ShowWarning(FOpt == otView ? QStringLiteral("查看单据时不能扫描条码。")
                                   : QStringLiteral("单据已保存，不能再扫描条码，请点击“开单”开始新的单据后再扫描。"),
                    QStringLiteral("系统警告"));
        box->setFocus();
        box->selectAll();
        return;
    }
    FillSpToGrid_Sn(sn, billKind, -1);
    // Needed although fillGoods calls it too: a scan that only raises the quantity of an existing
    // line never gets that far.
    goodsFilled();
    // Found or not, the next scan replaces the text.
    box->setFocus();
    box->selectAll();
}

// Hook for recomputing whatever a form derives from its lines. It runs after loading, filling,
// deleting and clearing, and twice in a row after some scans and picks, so an override should
// compute from the whole grid and not add to earlier results.
void TfrmBaseBillInput::goodsFilled() {}

// Turns goods lookup on for a form: until then Enter looks nothing up and the "..." button has no
// action. To be called once per form, since each call adds a connection and one click would then
// run the picker that many times.
void TfrmBaseBillInput::lookUpGoods(const GoodsLookup &lookup)
{
    m_goods = lookup;
    connect(btnSelectSP, &QPushButton::clicked, this, [this] { btnSelectSPClick(); });
}

// The panel gets no place here: resizeEvent puts it beside the buttons as soon as pnlSn is set.
void TfrmBaseBillInput::addBarcodeBox(const QString &kind)
{
    m_barcodeKind = kind;
    pnlSn = new QWidget(this);
    pnlSn->setObjectName(QStringLiteral("pnlSn"));
    auto *row = new QHBoxLayout(pnlSn);
    row->setContentsMargins(0, 0, 0, 0);
    edtSn = lineEdit(pnlSn, QStringLiteral("edtSn"));
    auto *label = new QLabel(QStringLiteral("扫描条码"), pnlSn);
    label->setBuddy(edtSn);
    row->addWidget(label);
    row->addWidget(edtSn, 1);
    connect(edtSn, &QLineEdit::returnPressed, this, [this] { edtSnKeyPress(); });
}

void TfrmBaseBillInput::edtSnKeyPress()
{
    if (edtSn)
        scanBarcode(edtSn, m_barcodeKind);
}

// Hook to refuse goods for now, for instance before a partner is chosen. The argument is true for
// a code typed in the grid and false for the button.
bool TfrmBaseBillInput::goodsAllowed(bool) { return true; }

// The grid's enabled state doubles as the mark of an unsaved bill: btnSaveClick turns it off and
// btnAddClick turns it on again.
bool TfrmBaseBillInput::linesTakeGoods() const { return FOpt != otView && strGrid->isEnabled(); }

// With code, name and an editable quantity as the first three columns this gives 3. Column 1 is
// the fallback when no figure can be typed.
int TfrmBaseBillInput::firstFigureColumn() const
{
    for (size_t i = 0; i < m_def.lineColumns.size(); ++i)
        if (m_def.lineColumns[i].editable && m_def.lineColumns[i].numeric())
            return int(i) + 1;
    return 1;
}

// A negative id means no warehouse is chosen. After the warning the list is opened at once, so the
// user can choose without looking for the box.
bool TfrmBaseBillInput::checkWarehouse(const QString &text)
{
    if (goodsWarehouseId() >= 0)
        return true;
    ShowWarning(text, QStringLiteral("系统警告"));
    if (DropDownCombo *box = goodsWarehouseBox()) {
        box->setFocus();
        box->showPopup();
    }
    return false;
}

// Relies on m_goods being set, which enterInGrid tests first. The picker opens only if the search
// ran; after a database error openTypedGoods has already told the user.
void TfrmBaseBillInput::findGoods(const QString &keyword)
{
    if (!checkWarehouse(m_goods->noWarehouseEnter) || !goodsAllowed(true))
        return;
    if (openTypedGoods(keyword))
        pickGoods(true);
}

void TfrmBaseBillInput::btnSelectSPClick()
{
    if (!linesTakeGoods() || !m_goods || !goodsAllowed(false) || !checkWarehouse(m_goods->noWarehouseButton))
        return;
    pickGoods(false);
}

// The warehouse always goes to the picker, but reaches the price lookup of the filled lines only
// with fillWithWarehouse; otherwise that gets -1. The row is read before the picker opens, because
// filling may move the cursor, and is at least 1 to stay off the titles.
void TfrmBaseBillInput::pickGoods(bool filtered)
{
    const int ck = goodsWarehouseId();
    const int row = std::max(1, strGrid->Row());
    if (!chooseGoods(m_goods->pickerKind, ck, filtered, m_goods->fillWithWarehouse ? ck : -1))
        return;
    goodsFilled();
    strGrid->setFocus();
    strGrid->setCurrent(firstFigureColumn(), row);
}

namespace {
// Every warehouse as "id)name".
QStringList warehouseNames()
{
    QStringList names;
    db::Query q(dm->ADOCon, QStringLiteral("SELECT ID, CKName FROM ZlCKInfo"));
    q.exec();
    while (q.next())
        names << q.str(QStringLiteral("ID")) + QLatin1Char(')') + q.str(QStringLiteral("CKName"));
    return names;
}
} // namespace

// Reads the list anew each time and loses the box's selection, so the caller has to select again,
// as placePickers does. It needs dm.
void TfrmBaseBillInput::FillCKInfo(QComboBox *box)
{
    box->clear();
    box->addItems(warehouseNames());
}

QLineEdit *TfrmBaseBillInput::lineEdit(QWidget *parent, const QString &name, bool readOnly)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(name);
    e->setReadOnly(readOnly);
    return e;
}

// Hands back the panel and both boxes through its references. The boxes are created but not yet in
// the returned layout, so the caller adds them with its own labels in its own order.
QHBoxLayout *TfrmBaseBillInput::totalPanel(QWidget *&panel, QLineEdit *&money, QLineEdit *&qty)
{
    panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("pnlTotal"));
    auto *t = new QHBoxLayout(panel);
    t->setContentsMargins(8, 0, 8, 0);
    money = lineEdit(panel, QStringLiteral("edtMoney"), true);
    qty = lineEdit(panel, QStringLiteral("edtQty"), true);
    return t;
}

QToolButton *TfrmBaseBillInput::pickerButton(QWidget *parent, const QString &name)
{
    auto *b = new QToolButton(parent);
    b->setObjectName(name);
    b->setText(QStringLiteral("..."));
    return b;
}

// Shows a stored choice without reading the whole list: the box holds just this entry, so a value
// that has since been dropped from the list still appears.
void TfrmBaseBillInput::showChoice(QComboBox *box, const QString &idName)
{
    box->clear();
    if (!idName.isEmpty())
        box->addItem(idName);
    box->setCurrentText(idName);
}

// "12)A" gives 12. A text without a whole number before the bracket, an empty one included, gives
// -1, which callers take as nothing chosen.
int TfrmBaseBillInput::idOf(const QString &idName)
{
    bool ok = false;
    const int id = TextBefore(idName.trimmed(), QStringLiteral(")")).trimmed().toInt(&ok);
    return ok ? id : -1;
}

// Reads the warehouses each time the list drops down, so ones added while the form is open appear.
void TfrmBaseBillInput::listWarehouses(DropDownCombo *box)
{
    box->onDropDown = [box] {
        // The choice is kept by the warehouse's id: one renamed meanwhile shows its new name.
        box->refill(warehouseNames(), [](const QString &idName) {
            const int id = idOf(idName);
            return id < 0 ? QString() : QString::number(id);
        });
    };
}

// Leaves the goods found in dm's shared query for the picker that follows. After an error the
// query is closed, so no half-opened result stays behind. Without a lookup set, only active goods
// are asked for.
bool TfrmBaseBillInput::openTypedGoods(const QString &keyword)
{
    try {
        EntryGrid::openGoodsByKeyword(keyword, !m_goods || m_goods->activeOnly);
        return true;
    } catch (const db::DbError &e) {
        ShowError(e.message(), QStringLiteral("错误提示"));
        dm->dsQrySelectSp.Close();
        return false;
    }
}

// The lines are written by the onChosen callback; the result only tells whether something was
// chosen. pickerKind governs the picker and m_def.lineKind the filling, and the two may differ.
// The shared query is closed only after the picker has returned, because FillSpToGrid reads the
// chosen rows through the picker's grid.
bool TfrmBaseBillInput::chooseGoods(const QString &pickerKind, int warehouseId, bool filtered, int fillWarehouse)
{
    Pickers::GoodsRequest request;
    request.billType = pickerKind;
    request.warehouseId = warehouseId;
    request.snScan = filtered;
    request.onChosen = [this, fillWarehouse](DBGridEh *grid) {
        FillSpToGrid(QString(), m_def.lineKind, grid, fillWarehouse);
    };
    const std::optional<QString> chosen = Pickers::selectGoods(request, this);
    if (dm)
        dm->dsQrySelectSp.Close();
    return chosen.has_value();
}

bool TfrmBaseBillInput::codeAndHandlerGiven()
{
    if (edtCode->text().trimmed().isEmpty()) {
        edtCode->setFocus();
        ShowWarning(QStringLiteral("单据编号不能为空。"), QStringLiteral("系统警告"));
        return false;
    }
    if (edtEmp->text().trimmed().isEmpty()) {
        ShowWarning(QStringLiteral("请选择经手人。"), QStringLiteral("系统警告"));
        return false;
    }
    return true;
}

// Asked only while G.NoOutStock is 1. CheckStock answering true means the line takes out more than
// there is, and the user decides line by line; the first "no" ends the check with false. Lines
// without a code or a quantity are passed over.
bool TfrmBaseBillInput::stockQuestionsAnswered(int qtyColumn, int warehouseId)
{
    if (G.NoOutStock != 1 || !dm)
        return true;
    for (int r = 1; r < strGrid->RowCount(); ++r) {
        const QString code = strGrid->Cells(1, r).trimmed();
        if (code.isEmpty() || strGrid->Cells(qtyColumn, r).trimmed().isEmpty())
            continue;
        if (dm->CheckStock(code, warehouseId, EntryGrid::cellMoney(strGrid->Cells(qtyColumn, r)))
            && !ShowQuestion(QStringLiteral("货品【") + code
                                 + QStringLiteral("】的当前出库数量大于该货品的库存数量，是否继续保存该单据？"),
                             QStringLiteral("系统询问")))
            return false;
    }
    return true;
}

// Uses the same "id)name" form as the warehouses, so idOf can read the choice.
void TfrmBaseBillInput::FillDepotInfo(QComboBox *box)
{
    box->clear();
    db::Query q(dm->ADOCon, QStringLiteral("SELECT MAINID, ClassName FROM ZlEmployeeClass"));
    q.exec();
    while (q.next())
        box->addItem(q.str(QStringLiteral("MAINID")) + QLatin1Char(')') + q.str(QStringLiteral("ClassName")));
}

// Takes over the partner's data for this bill. fillGoods uses FCusCode for its price lookups and
// FJK as the discount, so this has to run before goods are chosen. An unknown code changes
// nothing, and the values taken over earlier remain.
void TfrmBaseBillInput::SaveCusInfo(const QString &cusCode)
{
    db::Query q(dm->ADOCon, QStringLiteral("SELECT CusCode, CusAddr, CusPrice, CusPhone, CusMan, YsMoney, YfMoney "
                                           "FROM ZlCustom WHERE CusCode = :sCode"));
    q.bind(QStringLiteral(":sCode"), cusCode.trimmed()).exec();
    if (!q.next())
        return;
    FCusCode = q.str(QStringLiteral("CusCode")).trimmed();
    FCusAddr = q.str(QStringLiteral("CusAddr")).trimmed();
    FCusPhone = q.str(QStringLiteral("CusPhone")).trimmed();
    FCusMan = q.str(QStringLiteral("CusMan")).trimmed();
    FYsMoney = plain(q.value(QStringLiteral("YsMoney")));
    FYfMoney = plain(q.value(QStringLiteral("YfMoney")));
    FJK = q.toDouble(QStringLiteral("CusPrice"));
}

void TfrmBaseBillInput::DeleteDetailInfo(const QString &, const QString &, int)
{
    // Only the grid row goes: the save deletes the stored line, so an abandoned edit loses nothing.
    EntryGrid::deleteCurrentRow(strGrid);
}

// The file is named after the form's object name, which the constructor takes from def.formName;
// renaming a form there makes it start without its saved layout.
QString TfrmBaseBillInput::layoutFile() const
{
    return G.AppDir + QStringLiteral("GridDB/") + objectName() + QStringLiteral(".ini");
}

void TfrmBaseBillInput::SaveFormInfo()
{
    EntryGrid::saveLayout(this, strGrid, layoutFile());
}

void TfrmBaseBillInput::GetFormInfo()
{
    EntryGrid::restoreLayout(this, strGrid, layoutFile());
}

// The layout is restored before placePickers, since the column widths decide where the buttons go.
// The user's rights are applied last, so that nothing done here overrides them. Clearing the whole
// table is not offered while a stored bill is edited, and view mode turns off each menu entry that
// would change lines.
void TfrmBaseBillInput::showEvent(QShowEvent *event)
{
    TfrmBaseInput::showEvent(event);
    FisSh = false;
    GetFormInfo();
    placePickers();
    mmClean->setEnabled(FOpt != otEdit);
    if (FOpt == otView)
        for (QAction *a : {mmAddSp, mmAddRow, mmDel, mmClean})
            a->setEnabled(false);
    if (dm && !m_def.menuName.isEmpty())
        dm->ModuleIfTrue(m_def.menuName, this);
}

void TfrmBaseBillInput::closeEvent(QCloseEvent *event)
{
    SaveFormInfo();
    TfrmBaseInput::closeEvent(event);
}
