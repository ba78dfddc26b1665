#include "production/TfrmMaterialBill.h"

#include "core/bill/EntryGrid.h"
#include "core/bill/TfrmTradeBillInput.h"
#include "core/data/Tdm.h"
#include "core/forms/MsgBox.h"
#include "core/forms/Pickers.h"
#include "core/system/Globals.h"
#include "core/text/Common.h"
#include "platform/ui/DBGridEh.h"
#include "platform/ui/StringGrid.h"

#include <QAction>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

namespace {

enum { cCode = 1, cName = 2, cQty = 6, cPrice = 7, cMoney = 8 };

QVariant value(const QVariantMap &row, const QString &name)
{
    for (auto it = row.constBegin(); it != row.constEnd(); ++it)
        if (it.key().compare(name, Qt::CaseInsensitive) == 0)
            return it.value();
    return {};
}

QString masked(const QVariant &v, const QString &mask)
{
    return DataSetModel::formatValue(db::Money::fromVariant(v).toDouble(), mask);
}

db::Money money(const QString &text)
{
    db::Money m;
    return db::Money::parse(text.trimmed(), &m) ? m : db::Money();
}

QToolButton *dots(QWidget *parent, const char *name)
{
    auto *b = new QToolButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setText(QStringLiteral("..."));
    return b;
}

// Shows an id-name text (empty for a row that is gone) as the combo's one choice.
void showChoice(DropDownCombo *box, const QString &text)
{
    box->clear();
    if (!text.isEmpty())
        box->addItem(text);
    box->setCurrentIndex(text.isEmpty() ? -1 : 0);
}

} // namespace

TfrmMaterialBill::TfrmMaterialBill(const BillDef &def, const Traits &traits, QWidget *parent)
    : TfrmBaseBillInput(def, parent), m_traits(traits)
{
    auto *g = qobject_cast<QGridLayout *>(pnlHeader->layout());
    // The handler is picked, never typed.
    btnEmp = dots(pnlHeader, "btnEmp");
    g->removeWidget(edtEmp);
    auto *emp = new QHBoxLayout;
    emp->addWidget(edtEmp, 1);
    emp->addWidget(btnEmp);
    g->addLayout(emp, 0, 5);
    connect(btnEmp, &QToolButton::clicked, this, [this] {
        if (const auto name = Pickers::selectEmployee(this))
            edtEmp->setText(name->trimmed());
    });

    edtLRMan = new QLineEdit(pnlHeader);
    edtLRMan->setObjectName(QStringLiteral("edtLRMan"));
    edtLRMan->setReadOnly(true);
    btnLRMan = dots(pnlHeader, "btnLRMan");
    auto *person = new QHBoxLayout;
    person->addWidget(edtLRMan, 1);
    person->addWidget(btnLRMan);
    connect(btnLRMan, &QToolButton::clicked, this, [this] { edtLRManRightButtonClick(); });

    auto combo = [this](const QString &name, bool depot) {
        auto *box = new DropDownCombo(pnlHeader);
        box->setObjectName(name);
        box->setEditable(false);
        box->installEventFilter(this);
        box->onDropDown = [this, box, depot] {
            const QString keep = box->currentText();
            depot ? FillDepotInfo(box) : FillCKInfo(box);
            box->setCurrentIndex(box->findText(keep));
        };
        return box;
    };
    cbbDepot = combo(QStringLiteral("cbbDepot"), true);
    cbbCK = combo(QStringLiteral("cbbCK"), false);
    cbbOther = combo(traits.otherName, false);
    // Row 2 holds the base's hidden invoice box; these go below it.
    g->addWidget(new QLabel(traits.personLabel, pnlHeader), 3, 0);
    g->addLayout(person, 3, 1);
    g->addWidget(new QLabel(traits.depotLabel, pnlHeader), 3, 2);
    g->addWidget(cbbDepot, 3, 3);
    g->addWidget(new QLabel(traits.ckLabel, pnlHeader), 4, 0);
    g->addWidget(cbbCK, 4, 1);
    g->addWidget(new QLabel(traits.otherLabel, pnlHeader), 4, 2);
    g->addWidget(cbbOther, 4, 3);

    pnlBottom = new QWidget(this);
    pnlBottom->setObjectName(QStringLiteral("pnlBottom"));
    auto *b = new QHBoxLayout(pnlBottom);
    b->setContentsMargins(8, 0, 8, 0);
    edtSn = new QLineEdit(pnlBottom);
    edtSn->setObjectName(QStringLiteral("edtSn"));
    edtMoney = new QLineEdit(pnlBottom);
    edtMoney->setObjectName(QStringLiteral("edtMoney"));
    edtQty = new QLineEdit(pnlBottom);
    edtQty->setObjectName(QStringLiteral("edtQty"));
    for (QLineEdit *e : {edtMoney, edtQty}) {
        e->setReadOnly(true);
        e->setStyleSheet(QStringLiteral("background: #D4D0C8;"));
    }
    b->addWidget(new QLabel(QStringLiteral("扫描条码"), pnlBottom));
    b->addWidget(edtSn);
    b->addStretch(1);
    b->addWidget(new QLabel(QStringLiteral("单据金额"), pnlBottom));
    b->addWidget(edtMoney);
    b->addWidget(new QLabel(QStringLiteral("合计数量"), pnlBottom));
    b->addWidget(edtQty);

    edtRemark->setMaxLength(255);
    mmAddSp->setText(QStringLiteral("增加信息"));
    EntryGrid::numericKeys(strGrid, {int(cQty), int(cPrice)});
    connect(btnSelectSP, &QPushButton::clicked, this, [this] { btnSelectSPClick(); });
    connect(edtSn, &QLineEdit::returnPressed, this, [this] { edtSnKeyPress(); });
    connect(strGrid, &QTableWidget::cellChanged, this, [this] { recompute(); });
    resize(900, 580);
}

void TfrmMaterialBill::resizeEvent(QResizeEvent *event)
{
    TfrmBaseBillInput::resizeEvent(event);
    const int w = width(), h = height();
    pnlHeader->setGeometry(0, 40, w, 132);
    strGrid->setGeometry(8, 174, w - 16, h - 174 - 82);
    pnlBottom->setGeometry(0, h - 78, w, 30);
}

bool TfrmMaterialBill::eventFilter(QObject *watched, QEvent *event)
{
    // Only the lists set the warehouses and the department: typed keys are dropped.
    if (event->type() == QEvent::KeyPress && (watched == cbbDepot || watched == cbbCK || watched == cbbOther)) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        return key != Qt::Key_Tab && key != Qt::Key_Backtab;
    }
    return TfrmBaseBillInput::eventFilter(watched, event);
}

int TfrmMaterialBill::idOf(const DropDownCombo *box)
{
    bool ok = false;
    const int id = TextBefore(box->currentText().trimmed(), QStringLiteral(")")).trimmed().toInt(&ok);
    return ok && !box->currentText().trimmed().isEmpty() ? id : -1;
}

bool TfrmMaterialBill::NewBill()
{
    TfrmBaseBillInput::NewBill();
    edtMoney->setText(QStringLiteral("0"));
    edtQty->setText(QStringLiteral("0"));
    // No warehouse is proposed.
    for (DropDownCombo *box : {cbbCK, cbbOther, cbbDepot})
        showChoice(box, QString());
    edtEmp->setText(G.DefaultEmp);
    edtLRMan->clear();
    return true;
}

void TfrmMaterialBill::AddRecord()
{
    setWindowTitle(m_traits.addCaption);
    TfrmBaseBillInput::AddRecord();
}

void TfrmMaterialBill::EditRecord(const QString &ABillCode)
{
    setWindowTitle(m_traits.editCaption);
    TfrmBaseBillInput::EditRecord(ABillCode);
}

void TfrmMaterialBill::ViewRecord(const QString &ABillCode)
{
    setWindowTitle(m_traits.viewCaption);
    for (QToolButton *b : {btnEmp, btnLRMan})
        b->hide();
    for (DropDownCombo *box : {cbbCK, cbbOther, cbbDepot})
        box->setEnabled(false);
    TfrmBaseBillInput::ViewRecord(ABillCode);
}

QVariantMap TfrmMaterialBill::headerValues() const
{
    QVariantMap h = TfrmBaseBillInput::headerValues();
    h.insert(m_traits.personColumn, edtLRMan->text().trimmed());
    auto id = [](const DropDownCombo *box) { return idOf(box) < 0 ? QVariant() : QVariant(idOf(box)); };
    h.insert(m_traits.ckColumn, id(cbbCK));
    h.insert(m_traits.otherColumn, id(cbbOther));
    h.insert(QStringLiteral("DepotID"), id(cbbDepot));
    return h;
}

void TfrmMaterialBill::showHeader(const QVariantMap &header)
{
    TfrmBaseBillInput::showHeader(header);
    edtLRMan->setText(value(header, m_traits.personColumn).toString().trimmed());
    auto text = [&](const QString &column, bool depot) {
        const QVariant v = value(header, column);
        if (!dm || v.isNull())
            return QString();
        return depot ? dm->GetDepotInfo(v.toInt()) : dm->GetCKInfo(v.toInt());
    };
    showChoice(cbbCK, text(m_traits.ckColumn, false));
    showChoice(cbbOther, text(m_traits.otherColumn, false));
    showChoice(cbbDepot, text(QStringLiteral("DepotID"), true));
    edtMoney->setText(masked(value(header, QStringLiteral("BillMoney")), G.MoneySet));
    edtQty->setText(masked(value(header, QStringLiteral("BillQty")), G.CountSet));
}

void TfrmMaterialBill::recompute()
{
    if (m_recomputing)
        return;
    m_recomputing = true;
    const EntryGrid::StockTotals t = EntryGrid::recomputeStockLines(strGrid, G.MoneySet);
    edtQty->setText(DataSetModel::formatValue(t.qty.toDouble(), G.CountSet));
    edtMoney->setText(DataSetModel::formatValue(t.money.toDouble(), G.MoneySet));
    m_recomputing = false;
}

bool TfrmMaterialBill::checkWarehouse()
{
    if (idOf(cbbCK) >= 0)
        return true;
    ShowWarning(m_traits.noCk, QStringLiteral("系统警告"));
    cbbCK->showPopup();
    return false;
}

void TfrmMaterialBill::btnSelectSPClick()
{
    if (FOpt == otView || !checkWarehouse())
        return;
    pickGoods(false);
}

void TfrmMaterialBill::enterInGrid()
{
    const QString typed = strGrid->Cells(cCode, strGrid->Row()).trimmed();
    if (strGrid->Col() != cCode || typed.isEmpty() || FOpt == otView || !dm)
        return TfrmBaseBillInput::enterInGrid();
    if (!checkWarehouse())
        return;
    try {
        EntryGrid::openGoodsByKeyword(typed, true);
    } catch (const db::DbError &e) {
        ShowError(e.message(), QStringLiteral("错误提示"));
        dm->dsQrySelectSp.Close();
        return;
    }
    pickGoods(true);
}

void TfrmMaterialBill::pickGoods(bool filtered)
{
    const int ck = idOf(cbbCK);
    const int row = std::max(1, strGrid->Row());
    Pickers::GoodsRequest request;
    request.billType = m_traits.pickerKind;
    request.warehouseId = ck;
    request.snScan = filtered;
    const int fillCk = m_traits.fillWithWarehouse ? ck : -1;
    request.onChosen = [this, fillCk](DBGridEh *grid) { FillSpToGrid(QString(), bill().lineKind, grid, fillCk); };
    const std::optional<QString> chosen = Pickers::selectGoods(request, this);
    if (dm)
        dm->dsQrySelectSp.Close();
    if (!chosen)
        return;
    recompute();
    strGrid->setFocus();
    strGrid->setCurrent(cQty, row);
}

void TfrmMaterialBill::edtSnKeyPress()
{
    const QString sn = edtSn->text().trimmed();
    if (sn.isEmpty() || FOpt == otView)
        return;
    FillSpToGrid_Sn(sn, bill().lineKind, -1);
    recompute();
    edtSn->selectAll();
    edtSn->setFocus();
}

void TfrmMaterialBill::edtLRManRightButtonClick()
{
    if (FOpt == otView)
        return;
    // No choice: no person.
    edtLRMan->setText(Pickers::selectEmployee(this).value_or(QString()).trimmed());
}

bool TfrmMaterialBill::CanSave()
{
    auto refuse = [](const QString &text, QWidget *focus = nullptr) {
        ShowWarning(text, QStringLiteral("系统警告"));
        if (focus)
            focus->setFocus();
        return false;
    };
    auto refuseList = [&](const QString &text, DropDownCombo *box) {
        refuse(text);
        box->showPopup();
        return false;
    };
    if (edtCode->text().trimmed().isEmpty())
        return refuse(QStringLiteral("单据编号不能为空。"), edtCode);
    if (edtEmp->text().trimmed().isEmpty())
        return refuse(QStringLiteral("请选择经手人。"));
    if (edtLRMan->text().trimmed().isEmpty())
        return refuse(m_traits.noPerson);
    if (idOf(cbbCK) < 0)
        return refuseList(m_traits.noCk, cbbCK);
    if (idOf(cbbOther) < 0)
        return refuseList(m_traits.noOther, cbbOther);
    if (idOf(cbbDepot) < 0)
        return refuseList(m_traits.noDepot, cbbDepot);
    bool any = false;
    for (int r = 1; r < strGrid->RowCount(); ++r) {
        auto cell = [&](int c) { return strGrid->Cells(c, r).trimmed(); };
        if (cell(cCode).isEmpty())
            continue;
        if (cell(cName).isEmpty() || cell(cQty).isEmpty() || cell(cPrice).isEmpty() || cell(cMoney).isEmpty()) {
            strGrid->setCurrent(cQty, r);
            return refuse(MaterialPosting::incompleteText(), strGrid);
        }
        any = true;
    }
    if (!any)
        return refuse(MaterialPosting::incompleteText(), strGrid);
    // A figure that is no number is named with its line, before any question.
    BillData d;
    if (!gridToBill(d, true))
        return false;
    if (m_traits.stockQuestion && G.NoOutStock == 1 && dm) {
        for (int r = 1; r < strGrid->RowCount(); ++r) {
            const QString code = strGrid->Cells(cCode, r).trimmed();
            if (code.isEmpty() || strGrid->Cells(cQty, r).trimmed().isEmpty())
                continue;
            if (dm->CheckStock(code, idOf(cbbCK), money(strGrid->Cells(cQty, r)))
                && !ShowQuestion(QStringLiteral("货品【") + code
                                     + QStringLiteral("】的当前出库数量大于该货品的库存数量，是否继续保存该单据？"),
                                 QStringLiteral("系统询问")))
                return false;
        }
    }
    return true;
}

bool TfrmMaterialBill::ShBill()
{
    if (FOpt == otAdd && (m_code.isEmpty() || !dm || !dm->HaveValue(bill().table, QStringLiteral("BillCode"), m_code))) {
        ShowWarning(m_traits.unsaved, QStringLiteral("系统警告"));
        return false;
    }
    // Rights may have changed since the form opened.
    bool ok = false;
    if (dm && !dm->CanUse(bill().menuName, QStringLiteral("btnSh")))
        m_lastError = QStringLiteral("您没有审核该单据的权限。");
    else
        ok = TfrmBaseBillInput::ShBill();
    if (ok)
        return true;
    if (m_traits.auditErrorBox)
        ShowError(QStringLiteral("审核失败。") + m_lastError, QStringLiteral("错误提示"));
    else
        ShowWarning(QStringLiteral("提示：") + m_lastError, QStringLiteral("系统警告"));
    return false;
}
