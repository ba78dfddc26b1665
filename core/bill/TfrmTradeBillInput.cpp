#include "core/bill/TfrmTradeBillInput.h"

#include "core/data/Dialect.h"
#include "core/data/Tdm.h"
#include "core/forms/MsgBox.h"
#include "core/forms/Pickers.h"
#include "core/system/Globals.h"
#include "core/text/Common.h"
#include "core/text/Formats.h"
#include "platform/db/Query.h"
#include "platform/ui/DBGridEh.h"
#include "platform/ui/StringGrid.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QStyledItemDelegate>
#include <QToolButton>
#include <functional>

namespace {

const QRegularExpression NumberKeys(QStringLiteral("[-0-9.]*"));

// A combo refilled each time its list drops down.
class RefillCombo : public QComboBox {
public:
    RefillCombo(std::function<void(QComboBox *)> fill, QWidget *parent) : QComboBox(parent), m_fill(std::move(fill)) {}
    void showPopup() override
    {
        const QString keep = currentText();
        m_fill(this);
        const int i = findText(keep);
        if (i >= 0)
            setCurrentIndex(i);
        else if (isEditable())
            setEditText(keep);
        QComboBox::showPopup();
    }

private:
    std::function<void(QComboBox *)> m_fill;
};

// The grid's editors: numeric columns take digits, "." and "-" only; whatever the user
// commits marks its line as entered.
class LineDelegate : public QStyledItemDelegate {
public:
    LineDelegate(std::function<void(int row)> edited, QObject *parent)
        : QStyledItemDelegate(parent), m_edited(std::move(edited)) {}
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &o, const QModelIndex &i) const override
    {
        QWidget *w = QStyledItemDelegate::createEditor(parent, o, i);
        if (auto *e = qobject_cast<QLineEdit *>(w); e && i.column() >= 6 && i.column() <= 9)
            e->setValidator(new QRegularExpressionValidator(NumberKeys, e));
        return w;
    }
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override
    {
        const QString before = index.data().toString();
        QStyledItemDelegate::setModelData(editor, model, index);
        if (index.data().toString() != before)
            m_edited(index.row() + 1);
    }

private:
    std::function<void(int)> m_edited;
};

db::Money parsed(const QString &text)
{
    db::Money m;
    return db::Money::parse(text.trimmed(), &m) ? m : db::Money();
}

QVariant value(const QVariantMap &row, const QString &name)
{
    for (auto it = row.constBegin(); it != row.constEnd(); ++it)
        if (it.key().compare(name, Qt::CaseInsensitive) == 0)
            return it.value();
    return {};
}

} // namespace

db::Money mulRounded(const db::Money &a, const db::Money &b, int places)
{
    __int128 den = db::Money::Scale;
    std::int64_t unit = 1;
    for (int k = std::clamp(places, 0, 4); k < 4; ++k)
        unit *= 10;
    den *= unit;
    return db::Money::fromRaw(db::roundHalfEvenDiv(__int128(a.raw()) * b.raw(), den) * unit);
}

TfrmTradeBillInput::TfrmTradeBillInput(const BillDef &def, const Options &options, QWidget *parent)
    : TfrmBaseBillInput(def, parent), m_opt(options)
{
    auto *g = qobject_cast<QGridLayout *>(pnlHeader->layout());
    // The base's rows give way to the trade header.
    while (QLayoutItem *item = g->takeAt(0)) {
        if (auto *l = qobject_cast<QLabel *>(item->widget()); l && l != lbCode && l != lbEmp)
            l->deleteLater();
        delete item;
    }
    auto label = [this](const QString &text) { return new QLabel(text, pnlHeader); };
    auto line = [this](const char *name, bool readOnly) {
        auto *e = new QLineEdit(pnlHeader);
        e->setObjectName(QString::fromLatin1(name));
        e->setReadOnly(readOnly);
        return e;
    };
    auto withButton = [this](QLineEdit *e, QToolButton *b) {
        auto *h = new QHBoxLayout;
        h->setSpacing(0);
        h->addWidget(e);
        if (b)
            h->addWidget(b);
        return h;
    };
    auto button = [this](const char *name) {
        auto *b = new QToolButton(pnlHeader);
        b->setObjectName(QString::fromLatin1(name));
        b->setText(QStringLiteral("..."));
        return b;
    };

    edtCustomName = line("edtCustomName", true);
    btnCustom = button("btnCustom");
    cbbInStock = new RefillCombo([this](QComboBox *c) { FillCKInfo(c); }, pnlHeader);
    cbbInStock->setObjectName(QStringLiteral("cbbInStock"));
    cbbMoneyType = new RefillCombo([](QComboBox *c) {
        c->clear();
        db::Query q(dm->ADOCon, QStringLiteral("SELECT MoneyType FROM ZlMoneyType"));
        q.exec();
        while (q.next())
            c->addItem(q.value(0).toString().trimmed());
    }, pnlHeader);
    cbbMoneyType->setObjectName(QStringLiteral("cbbMoneyType"));
    cbbMoneyType->setEditable(true);
    edtMoney = line("edtMoney", true);
    edtQty = line("edtQty", true);
    edtYhMoney = line("edtYhMoney", false);
    edtYhMoney->setValidator(new QRegularExpressionValidator(NumberKeys, edtYhMoney));
    edtGetPay = line("edtGetPay", true);
    edtSn = line("edtSn", false);

    g->addWidget(lbCode, 0, 0);
    g->addWidget(edtCode, 0, 1);
    g->addWidget(label(QStringLiteral("业务日期 ")), 0, 2);
    g->addWidget(dDate, 0, 3);
    g->addWidget(lbEmp, 0, 4);
    g->addLayout(withButton(edtEmp, btnEmp), 0, 5);
    g->addWidget(label(options.partnerLabel), 1, 0);
    g->addLayout(withButton(edtCustomName, btnCustom), 1, 1);
    g->addWidget(label(options.warehouseLabel), 1, 2);
    g->addWidget(cbbInStock, 1, 3);
    if (options.orderBox != Options::NoOrderBox) {
        edtDBillCode = line("edtDBillCode", options.orderBox == Options::PickedOrder);
        if (options.orderBox == Options::PickedOrder)
            btnDBill = button("btnDBill");
        g->addWidget(label(options.orderLabel), 1, 4);
        g->addLayout(withButton(edtDBillCode, btnDBill), 1, 5);
    } else if (options.deliveryDate) {
        dDate2 = new QDateEdit(pnlHeader);
        dDate2->setObjectName(QStringLiteral("dDate2"));
        dDate2->setCalendarPopup(true);
        dDate2->setDisplayFormat(Formats::Date);
        g->addWidget(label(QStringLiteral("交货日期")), 1, 4);
        g->addWidget(dDate2, 1, 5);
    }
    g->addWidget(label(QStringLiteral("结算方式")), 2, 0);
    g->addWidget(cbbMoneyType, 2, 1);
    g->addWidget(label(QStringLiteral("自定义单号")), 2, 2);
    g->addWidget(edtMyCode, 2, 3);
    if (options.invoice) {
        g->addWidget(label(QStringLiteral("发票号码")), 2, 4);
        g->addWidget(edtFpCode, 2, 5);
        edtFpCode->show();
    }
    g->addWidget(label(QStringLiteral("摘要说明")), 3, 0);
    g->addWidget(edtRemark, 3, 1, 1, 3);
    g->addWidget(label(QStringLiteral("扫描条码")), 3, 4);
    g->addWidget(edtSn, 3, 5);
    auto *totals = new QHBoxLayout;
    for (const auto &[text, edit] : {std::pair{"合计金额", edtMoney}, std::pair{"合计数量", edtQty},
                                     std::pair{"优惠金额", edtYhMoney}, std::pair{"本单应付", edtGetPay}}) {
        totals->addWidget(label(QString::fromUtf8(text)));
        totals->addWidget(edit);
    }
    g->addLayout(totals, 4, 0, 1, 6);

    strGrid->setItemDelegate(new LineDelegate([this](int row) { touch(row); }, strGrid));
    connect(strGrid, &QTableWidget::cellChanged, this, [this] {
        if (!m_quiet)
            recompute();
    });
    connect(btnSelectSP, &QPushButton::clicked, this, [this] { btnSelectSPClick(); });
    connect(btnQueryPrice, &QPushButton::clicked, this, [this] { btnQueryPriceClick(); });
    connect(btnCustom, &QToolButton::clicked, this, [this] { pickPartner(); });
    connect(mmDel, &QAction::triggered, this, [this] { recompute(); });
    connect(edtSn, &QLineEdit::returnPressed, this, [this] { scanBarcode(); });
    connect(edtYhMoney, &QLineEdit::textEdited, this, [this] { showDiscountNet(); });
    connect(edtRemark, &QLineEdit::returnPressed, this, [this] {
        strGrid->setFocus();
        strGrid->setCurrent(1, 1);
        strGrid->editCurrent();
    });
}

void TfrmTradeBillInput::resizeEvent(QResizeEvent *event)
{
    TfrmBaseBillInput::resizeEvent(event);
    pnlHeader->setGeometry(0, 40, width(), 150);
    strGrid->setGeometry(8, 194, width() - 16, height() - 194 - 50);
}

QString TfrmTradeBillInput::format(const db::Money &m, const QString &mask) const
{
    return m.toString(CountDecimals(mask));
}

int TfrmTradeBillInput::warehouseId() const
{
    const QString t = cbbInStock->currentText().trimmed();
    return t.isEmpty() ? -1 : GetIDFromText(t);
}

QString TfrmTradeBillInput::partnerCode() const { return TextBefore(edtCustomName->text().trimmed(), QStringLiteral(")")).trimmed(); }

void TfrmTradeBillInput::touch(int row)
{
    if (row >= 1 && row < strGrid->RowCount())
        m_touched.insert(strGrid->Cells(0, row).toInt());
}

void TfrmTradeBillInput::recompute()
{
    const bool quiet = m_quiet;
    m_quiet = true;
    const int pricePlaces = CountDecimals(G.PriceSet), moneyPlaces = CountDecimals(G.MoneySet);
    db::Money qty, amount;
    for (int r = 1; r < strGrid->RowCount(); ++r) {
        auto cell = [&](int c) { return strGrid->Cells(c, r).trimmed(); };
        if (cell(1).isEmpty())
            continue;
        // Lines loaded and left alone keep their stored figures.
        if (m_touched.contains(cell(0).toInt()) && !cell(6).isEmpty() && !cell(7).isEmpty() && !cell(8).isEmpty()) {
            const db::Money price = mulRounded(parsed(cell(7)), parsed(cell(8)), pricePlaces);
            strGrid->setCells(9, r, price.toString(pricePlaces));
            // The amount is the quantity times the discounted price as shown.
            strGrid->setCells(10, r, mulRounded(parsed(cell(6)), parsed(cell(9)), moneyPlaces).toString(moneyPlaces));
        }
        if (!cell(6).isEmpty() && !cell(7).isEmpty() && !cell(10).isEmpty()) {
            qty += parsed(cell(6));
            amount += parsed(cell(10));
        }
    }
    edtQty->setText(format(qty, G.CountSet));
    edtMoney->setText(format(amount, G.MoneySet));
    showDiscountNet();
    m_quiet = quiet;
}

void TfrmTradeBillInput::showDiscountNet()
{
    edtGetPay->setText(format(parsed(edtMoney->text()) - parsed(edtYhMoney->text()), G.MoneySet));
}

bool TfrmTradeBillInput::discountOf(db::Money *out, bool warn) const
{
    const QString t = edtYhMoney->text().trimmed();
    *out = db::Money();
    if (t.isEmpty() || db::Money::parse(t, out))
        return true;
    if (warn) {
        ShowWarning(QStringLiteral("优惠金额“%1”不是有效的数字，请重新输入。").arg(t), QStringLiteral("系统警告"));
        edtYhMoney->setFocus();
    }
    return false;
}

bool TfrmTradeBillInput::NewBill()
{
    m_quiet = true;
    TfrmBaseBillInput::NewBill();
    m_touched.clear();
    FJK = 1;
    FCusCode.clear();
    FCusAddr.clear();
    FCusPhone.clear();
    FCusMan.clear();
    edtCustomName->clear();
    if (edtDBillCode)
        edtDBillCode->clear();
    if (dDate2)
        dDate2->setDate(dDate->date());
    for (QLineEdit *e : {edtMoney, edtQty, edtYhMoney, edtGetPay})
        e->setText(QStringLiteral("0"));
    edtEmp->setText(G.DefaultEmp);
    cbbInStock->clear();
    if (dm) {
        const QString ck = dm->GetDefaultCK();
        if (!ck.isEmpty())
            cbbInStock->addItem(ck);
    }
    m_quiet = false;
    return true;
}

void TfrmTradeBillInput::AddRecord()
{
    setWindowTitle(m_opt.addCaption);
    FOpt = otAdd;
    NewBill();
    exec();
}

void TfrmTradeBillInput::loadStored(const QString &code, TOpType mode)
{
    if (!dm || !dm->HaveValue(bill().table, QStringLiteral("BillCode"), code))
        return;   // a bill found nowhere shows nothing
    FOpt = mode;
    m_quiet = true;
    loadBill(code);
    m_quiet = false;
    m_touched.clear();
    recompute();
    if (mode == otView) {
        btnSelectSP->setEnabled(false);
        btnSelectSP->hide();
        for (QWidget *w : {static_cast<QWidget *>(btnSave), static_cast<QWidget *>(btnSh), static_cast<QWidget *>(btnAdd)})
            w->hide();
        for (QWidget *w : {static_cast<QWidget *>(btnCustom), static_cast<QWidget *>(btnEmp),
                           static_cast<QWidget *>(cbbInStock), static_cast<QWidget *>(edtSn)})
            w->setEnabled(false);
        if (btnDBill)
            btnDBill->setEnabled(false);
        strGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
        setWindowTitle(m_opt.viewCaption);
    } else {
        showStamp(false);
        btnSave->setEnabled(true);
        setWindowTitle(m_opt.editCaption);
    }
    exec();
}

void TfrmTradeBillInput::EditRecord(const QString &ABillCode) { loadStored(ABillCode, otEdit); }
void TfrmTradeBillInput::ViewRecord(const QString &ABillCode) { loadStored(ABillCode, otView); }

void TfrmTradeBillInput::showHeader(const QVariantMap &header)
{
    TfrmBaseBillInput::showHeader(header);
    m_loaded = header;
    const QString code = value(header, QStringLiteral("UnitCode")).toString().trimmed();
    const QString name = value(header, QStringLiteral("TheUnit")).toString().trimmed();
    edtCustomName->setText(code.isEmpty() && name.isEmpty() ? QString() : code + QLatin1Char(')') + name);
    cbbInStock->clear();
    const QString ck = dm ? dm->GetCKInfo(value(header, QStringLiteral("CKid")).toInt()) : QString();
    if (!ck.isEmpty())
        cbbInStock->addItem(ck);
    cbbMoneyType->setEditText(value(header, m_opt.moneyTypeColumn).toString().trimmed());
    if (edtDBillCode)
        edtDBillCode->setText(value(header, QStringLiteral("DBillCode")).toString().trimmed());
    if (dDate2)
        dDate2->setDate(db::variantToDateTime(value(header, QStringLiteral("ODate"))).date());
    if (m_opt.invoice)
        edtFpCode->setText(value(header, QStringLiteral("FpCode")).toString().trimmed());
    edtYhMoney->setText(format(db::Money::fromVariant(value(header, QStringLiteral("NotGetMoney"))), G.MoneySet));
    showStamp(db::variantToBool(value(header, QStringLiteral("IsSH"))));
    if (FOpt == otEdit) {
        FCusAddr = value(header, QStringLiteral("UnitAddr")).toString().trimmed();
        FCusPhone = value(header, QStringLiteral("UnitPhone")).toString().trimmed();
        FCusMan = value(header, QStringLiteral("UnitMan")).toString().trimmed();
        FCusCode = code;
        // An edited bill takes the customer's present contact data and discount.
        SaveCusInfo(code);
    }
}

QVariantMap TfrmTradeBillInput::headerValues() const
{
    QVariantMap h = TfrmBaseBillInput::headerValues();
    const QString partner = edtCustomName->text().trimmed();
    h.insert(QStringLiteral("UnitCode"), partnerCode());
    h.insert(QStringLiteral("TheUnit"), partner.contains(QLatin1Char(')')) ? TextAfter(partner, QStringLiteral(")")).trimmed()
                                                                           : QString());
    h.insert(QStringLiteral("UnitAddr"), FCusAddr);
    h.insert(QStringLiteral("UnitPhone"), FCusPhone);
    h.insert(QStringLiteral("UnitMan"), FCusMan);
    h.insert(QStringLiteral("CKid"), warehouseId());
    h.insert(m_opt.moneyTypeColumn, cbbMoneyType->currentText().trimmed());
    // Money as shown; the quantity total exact, whatever the display mask rounds.
    h.insert(QStringLiteral("BillMoney"), parsed(edtMoney->text()).toVariant());
    db::Money qty;
    for (int r = 1; r < strGrid->RowCount(); ++r)
        if (lineInUse(r))
            qty += db::Money::fromDouble(strGrid->Cells(6, r).trimmed().toDouble());
    h.insert(QStringLiteral("BillQty"), qty.toVariant());
    db::Money discount;
    discountOf(&discount, false);
    h.insert(QStringLiteral("NotGetMoney"), discount.toVariant());
    if (edtDBillCode)
        h.insert(QStringLiteral("DBillCode"), edtDBillCode->text().trimmed());
    if (m_opt.invoice)
        h.insert(QStringLiteral("FpCode"), edtFpCode->text().trimmed());
    if (dDate2)
        h.insert(QStringLiteral("ODate"), QDateTime(dDate2->date(), QTime(0, 0)));
    return h;
}

bool TfrmTradeBillInput::CanSave()
{
    if (FOpt == otView)
        return false;
    auto refuse = [](const QString &text, QWidget *focus) {
        ShowWarning(text, QStringLiteral("系统警告"));
        if (focus)
            focus->setFocus();
        return false;
    };
    if (edtCode->text().trimmed().isEmpty())
        return refuse(QStringLiteral("单据编号不能为空。"), edtCode);
    if (edtEmp->text().trimmed().isEmpty())
        return refuse(QStringLiteral("请选择经手人。"), nullptr);
    if (edtCustomName->text().trimmed().isEmpty())
        return refuse(m_opt.noPartner, nullptr);
    if (warehouseId() < 0) {
        refuse(m_opt.noWarehouse, nullptr);
        cbbInStock->showPopup();
        return false;
    }
    bool any = false;
    for (int r = 1; r < strGrid->RowCount(); ++r) {
        if (!lineInUse(r))
            continue;
        any = true;
        for (int c : {2, 6, 7, 8, 9, 10})
            if (strGrid->Cells(c, r).trimmed().isEmpty())
                return refuse(m_opt.incompleteLines, strGrid);
    }
    if (!any)
        return refuse(m_opt.incompleteLines, strGrid);
    BillData d;
    db::Money discount;
    if (!gridToBill(d, true) || !discountOf(&discount, true))
        return false;
    return checkBeforeSave();
}

bool TfrmTradeBillInput::AddToSave()
{
    if (TfrmBaseBillInput::AddToSave())
        return true;
    ShowWarning(QStringLiteral("提示：") + m_lastError, QStringLiteral("系统警告"));
    m_lastError.clear();
    return false;
}

bool TfrmTradeBillInput::EditToSave()
{
    if (TfrmBaseBillInput::EditToSave())
        return true;
    ShowWarning(QStringLiteral("提示：") + m_lastError, QStringLiteral("系统警告"));
    m_lastError.clear();
    return false;
}

bool TfrmTradeBillInput::ShBill()
{
    if (m_code.isEmpty()) {
        ShowWarning(QStringLiteral("单据尚未保存，不能执行审核操作。"), QStringLiteral("系统警告"));
        return false;
    }
    if (dm && !dm->CanUse(bill().menuName, QStringLiteral("btnSh")))
        return false;
    if (TfrmBaseBillInput::ShBill())
        return true;
    ShowWarning(QStringLiteral("提示：") + m_lastError, QStringLiteral("系统警告"));
    return false;
}

void TfrmTradeBillInput::enterInGrid()
{
    const int row = strGrid->Row();
    if (FOpt != otView && strGrid->Col() == 1 && row >= 1 && !strGrid->Cells(1, row).trimmed().isEmpty()) {
        keywordSearch(row);
        return;
    }
    TfrmBaseBillInput::enterInGrid();
}

void TfrmTradeBillInput::pickPartner()
{
    if (FOpt == otView)
        return;
    const auto p = Pickers::selectPartner(this);
    if (!p) {
        edtCustomName->clear();
        return;
    }
    edtCustomName->setText(p->idName());
    FCusCode = p->CusCode.trimmed();
    FCusAddr = p->CusAddr.trimmed();
    FCusPhone = p->CusPhone.trimmed();
    FCusMan = p->CusMan.trimmed();
    FYsMoney = p->YsMoney.toString(4);
    FYfMoney = p->YfMoney.toString(4);
    FJK = p->CusPrice.toDouble();
}

void TfrmTradeBillInput::chooseGoods(bool prepared)
{
    Pickers::GoodsRequest req;
    req.billType = m_opt.pickerKind;
    req.warehouseId = warehouseId();
    req.snScan = prepared;
    req.onChosen = [this](DBGridEh *grid) {
        // The lines the fill changes count as entered.
        std::vector<QStringList> before;
        for (int r = 1; r < strGrid->RowCount(); ++r) {
            QStringList row;
            for (int c = 1; c < strGrid->ColCount(); ++c)
                row << strGrid->Cells(c, r);
            before.push_back(row);
        }
        m_quiet = true;
        FillSpToGrid(QString(), m_opt.fillKind, grid, m_opt.fillWithWarehouse ? warehouseId() : -1);
        m_quiet = false;
        for (int r = 1; r < strGrid->RowCount() && r <= int(before.size()); ++r)
            for (int c = 1; c < strGrid->ColCount(); ++c)
                if (strGrid->Cells(c, r) != before[r - 1][c - 1]) {
                    touch(r);
                    break;
                }
        recompute();
    };
    Pickers::selectGoods(req, this);
    if (dm)
        dm->dsQrySelectSp.Close();
    strGrid->setFocus();
    strGrid->setCurrent(6, std::max(1, strGrid->Row()));
}

void TfrmTradeBillInput::btnSelectSPClick()
{
    if (FOpt == otView)
        return;
    if (!m_opt.pickNoPartner.isEmpty() && edtCustomName->text().trimmed().isEmpty()) {
        ShowWarning(m_opt.pickNoPartner, QStringLiteral("系统警告"));
        return;
    }
    if (warehouseId() < 0) {
        ShowWarning(m_opt.pickNoWarehouse, QStringLiteral("系统警告"));
        cbbInStock->showPopup();
        return;
    }
    chooseGoods(false);
}

void TfrmTradeBillInput::keywordSearch(int row)
{
    if (warehouseId() < 0) {
        ShowWarning(m_opt.searchNoWarehouse, QStringLiteral("系统警告"));
        cbbInStock->showPopup();
        return;
    }
    if (!m_opt.searchNoPartner.isEmpty() && edtCustomName->text().trimmed().isEmpty()) {
        ShowWarning(m_opt.searchNoPartner, QStringLiteral("系统警告"));
        return;
    }
    const QString key = strGrid->Cells(1, row).trimmed();
    db::DataSet &ds = dm->dsQrySelectSp;
    try {
        ds.Close();
        ds.clearBinds();
        db::Connection &c = dm->ADOCon;
        ds.setCommandText(CutWhere(ds.designText())
                          + QStringLiteral(" WHERE (%1 OR %2 OR %3 OR SpCode = :code) AND SpState = :state")
                                .arg(Dialect::likeCI(c, QStringLiteral("IMCode"), QStringLiteral(":k1")),
                                     Dialect::likeCI(c, QStringLiteral("SpName"), QStringLiteral(":k2")),
                                     Dialect::likeCI(c, QStringLiteral("SpKg"), QStringLiteral(":k3"))));
        const QString pattern = Dialect::containsPattern(key);
        ds.bind(QStringLiteral(":k1"), pattern);
        ds.bind(QStringLiteral(":k2"), pattern);
        ds.bind(QStringLiteral(":k3"), pattern);
        ds.bind(QStringLiteral(":code"), key);
        ds.bind(QStringLiteral(":state"), QStringLiteral("启用"));
        ds.Open();
    } catch (const db::DbError &e) {
        ShowError(e.message(), QStringLiteral("错误提示"));
        return;
    }
    strGrid->setCurrent(1, row);
    chooseGoods(true);
}

void TfrmTradeBillInput::scanBarcode()
{
    if (FOpt == otView || edtSn->text().trimmed().isEmpty())
        return;
    std::vector<QString> before;
    for (int r = 1; r < strGrid->RowCount(); ++r)
        before.push_back(strGrid->Cells(1, r) + QLatin1Char('\t') + strGrid->Cells(6, r));
    m_quiet = true;
    FillSpToGrid_Sn(edtSn->text(), m_opt.fillKind, -1);
    m_quiet = false;
    for (int r = 1; r < strGrid->RowCount() && r <= int(before.size()); ++r)
        if (strGrid->Cells(1, r) + QLatin1Char('\t') + strGrid->Cells(6, r) != before[r - 1])
            touch(r);
    recompute();
    edtSn->selectAll();
    edtSn->setFocus();
}

void TfrmTradeBillInput::btnQueryPriceClick()
{
    if (FOpt == otView)
        return;
    const int row = strGrid->Row();
    if (edtCustomName->text().trimmed().isEmpty()) {
        ShowInfo(m_opt.priceNoPartner, QStringLiteral("友情提示"));
        return;
    }
    if (row < 1 || strGrid->Cells(1, row).trimmed().isEmpty()) {
        ShowInfo(QStringLiteral("请选择该行的货品信息。"), QStringLiteral("友情提示"));
        return;
    }
    try {
        const auto p = Pickers::selectPrice({m_opt.priceTable, strGrid->Cells(1, row).trimmed(), partnerCode()}, this);
        if (!p || p->price.isEmpty())
            return;
        m_quiet = true;
        strGrid->setCells(7, row, p->price);
        strGrid->setCells(8, row, p->jk);
        strGrid->setCells(9, row, p->jkPrice);
        m_quiet = false;
        touch(row);
        recompute();
    } catch (const db::DbError &e) {
        m_quiet = false;
        ShowInfo(QStringLiteral("查询近期价格失败：") + e.message(), QStringLiteral("友情提示"));
    }
}
