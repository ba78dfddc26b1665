/*
 * Drives the entry form on which one partner's outstanding bills are settled, for receipts and
 * payments alike; m_side and m_traits carry what differs. Lines come from the bill picker or from
 * a stored bill, and in both cases land in the grid columns recorded in m_col. A change to a cell
 * sums the lines again into the total box, which is for display, while checks work on the exact
 * sum. Add, edit and view set up the mode first, load or clear the form, and run the dialog only
 * if that worked. Saving and auditing are left to the base class, with failures reported here.
 */
#include "finance/TfrmSettleBillInput.h"

#include "core/bill/EntryGrid.h"
#include "core/bill/TfrmTradeBillInput.h"
#include "core/data/Tdm.h"
#include "core/forms/MsgBox.h"
#include "core/forms/Pickers.h"
#include "core/system/Globals.h"
#include "core/text/Common.h"
#include "finance/AccountCombo.h"
#include "finance/TfrmSelectBill.h"
#include "platform/db/DataSet.h"
#include "platform/db/Query.h"
#include "platform/ui/DBGridEh.h"
#include "platform/ui/StringGrid.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

TfrmSettleBillInput::TfrmSettleBillInput(const BillDef &def, Settlement::Side side, const Traits &traits, QWidget *parent)
    : TfrmBaseBillInput(def, parent), m_side(side), m_traits(traits)
{
    // The five amounts stand side by side from the bill's own: discount and due have no field.
    m_col.code = column(QStringLiteral("BusBillCode"));
    m_col.type = column(QStringLiteral("BillType"));
    m_col.bill = column(QStringLiteral("BillMoney"));
    // With BillMoney in column 3, due is column 5, and the loops that write bill + 0 to bill + 4
    // fill columns 3 to 7. The bill definition must keep these five in the order bill, discount,
    // due, settled, open.
    m_col.due = m_col.bill + 2;
    m_col.done = column(QStringLiteral("GetedMoney"));
    m_col.open = column(QStringLiteral("NotGetMoney"));
    m_col.now = column(QStringLiteral("ThisGet"));
    m_notSaved = QStringLiteral("本单据尚未保存，不能执行审核操作。");
    auto *g = qobject_cast<QGridLayout *>(pnlHeader->layout());
    // No invoice number on money bills: its row takes the partner.
    if (QLayoutItem *fp = g->itemAtPosition(2, 0))
        g->removeWidget(fp->widget());
    g->removeWidget(edtFpCode);
    addEmployeePicker(5, true, true);

    edtCustomName = lineEdit(pnlHeader, QStringLiteral("edtCustomName"), true);
    btnCustom = pickerButton(pnlHeader, QStringLiteral("btnCustom"));
    auto *partner = new QHBoxLayout;
    partner->addWidget(edtCustomName, 1);
    partner->addWidget(btnCustom);
    g->addWidget(new QLabel(traits.partnerLabel, pnlHeader), 2, 0);
    g->addLayout(partner, 2, 1);
    cbbBank = new AccountCombo(pnlHeader, AccountCombo::Gone::Kept, false);
    g->addWidget(new QLabel(QStringLiteral("结算帐户"), pnlHeader), 2, 2);
    g->addWidget(cbbBank, 2, 3);
    edtYs = lineEdit(pnlHeader, traits.advanceBox, true);
    g->addWidget(new QLabel(traits.advanceLabel, pnlHeader), 2, 4);
    g->addWidget(edtYs, 2, 5);
    btnYsMoney = new QCheckBox(side == Settlement::Side::Sales ? QStringLiteral("是否使用预收款余额结算")
                                                                : QStringLiteral("是否使用预付款余额结算"),
                               pnlHeader);
    // The member has one name for both sides; only the object name follows the side.
    btnYsMoney->setObjectName(side == Settlement::Side::Sales ? QStringLiteral("btnYsMoney") : QStringLiteral("btnYfMoney"));
    g->addWidget(btnYsMoney, 3, 0, 1, 2);
    edtMoney = lineEdit(pnlHeader, QStringLiteral("edtMoney"), true);
    edtMoney->setText(QStringLiteral("0"));
    g->addWidget(new QLabel(traits.totalLabel, pnlHeader), 3, 4);
    g->addWidget(edtMoney, 3, 5);
    editsTheBill({btnCustom, cbbBank, btnYsMoney});

    mmAddSp->setText(QStringLiteral("增加信息"));
    strGrid->setItemDelegateForColumn(m_col.now, EntryGrid::numberDelegate(strGrid));
    connect(btnCustom, &QToolButton::clicked, this, [this] { edtCustomNameRightButtonClick(); });
    connect(btnSelectSP, &QPushButton::clicked, this, [this] { btnSelectSPClick(); });
    // cellChanged fires for typed edits and for cells set by code, so the total follows both.
    // recompute writes only to edtMoney, never to the grid, so it can't trigger itself.
    connect(strGrid, &QTableWidget::cellChanged, this, [this] { recompute(); });
    // Enter in the remark leads on to the bill code of the first line; grid rows count from 1
    // here.
    connect(edtRemark, &QLineEdit::returnPressed, this, [this] {
        strGrid->setFocus();
        strGrid->setCurrent(m_col.code, 1);
    });
    resize(900, 560);
}

void TfrmSettleBillInput::resizeEvent(QResizeEvent *event)
{
    // The base lays out first, so that the two placements below have the last word. At 900 by 560
    // the header ends at 160 and the grid is 884 wide and 348 high, from 162 to 510, which leaves
    // 50 for the bottom strip.
    TfrmBaseBillInput::resizeEvent(event);
    const int w = width(), h = height();
    pnlHeader->setGeometry(0, 40, w, 120);
    strGrid->setGeometry(8, 162, w - 16, h - 162 - 50);
}

// The partner box holds code and name as one text, so "A01)Name" gives "A01". Header values, the
// picker and the advance lookup all rely on this form.
QString TfrmSettleBillInput::partnerCode() const { return TextBefore(edtCustomName->text(), QStringLiteral(")")).trimmed(); }

// Resets the form after the base has prepared its own part. An exception ends the reset halfway
// and comes back as false, and AddRecord then reports it and doesn't open the dialog.
bool TfrmSettleBillInput::NewBill()
{
    try {
        TfrmBaseBillInput::NewBill();
        edtCustomName->clear();
        cbbBank->clear();
        edtMoney->setText(QStringLiteral("0"));
        edtYs->setText(QStringLiteral("0"));
        btnYsMoney->setChecked(false);
        edtEmp->setText(G.DefaultEmp);
        clearLines();
    } catch (const std::exception &) {
        return false;
    }
    return true;
}

void TfrmSettleBillInput::AddRecord()
{
    setWindowTitle(m_traits.addCaption);
    FOpt = otAdd;
    if (!NewBill())
        return void(ShowError(QStringLiteral("新建单据失败。原因：生成单据出错。"), QStringLiteral("错误提示")));
    exec();
}

// Loads the bill through the base, then writes fresh amounts from the database over its lines.
// False means the user has already been told, so callers just return.
bool TfrmSettleBillInput::open(const QString &code)
{
    try {
        // An empty header means there is no such bill, which is found out before the form is
        // filled.
        if (posting()->load(code).header.isEmpty()) {
            ShowError(m_traits.notFound, QStringLiteral("错误提示"));
            return false;
        }
        loadBill(code);
        // What each named bill is due and has been settled, as stored now.
        const Settlement::Statement st = Settlement::billLines(m_side, code);
        db::Query q(dm->ADOCon, st.sql);
        q.binds(st.binds).exec();
        QStringList gone;
        while (q.next()) {
            const QString sh = q.value(QStringLiteral("iSH")).toString();
            // A line naming a bill deleted since is not shown: it settles nothing now.
            if (q.value(QStringLiteral("单据金额")).isNull()) {
                gone << sh;
                continue;
            }
            // Query rows and grid rows are matched by the line number in column 0, not by
            // position; the search stops at the first match.
            for (int r = 1; r < strGrid->RowCount(); ++r) {
                if (strGrid->Cells(0, r) != sh || !lineInUse(r))
                    continue;
                const char *const names[] = {"单据金额", "优惠金额", "本单应收", "已收金额", "未收金额"};
                for (int i = 0; i < 5; ++i)
                    strGrid->setCells(m_col.bill + i, r, EntryGrid::masked(q.money(QString::fromUtf8(names[i])), G.MoneySet));
                // What an edit saves stays exact: the amount settled now is masked only for viewing.
                const db::Money now = q.money(QStringLiteral("本次收款"));
                strGrid->setCells(m_col.now, r, FOpt == otView ? EntryGrid::masked(now, G.MoneySet) : plainNumber(now.toVariant()));
                break;
            }
        }
        // Going from the bottom up keeps the rows still to be checked in place: with 2 and 4 gone,
        // 4 is removed first and 2 is still row 2. removeRow counts from 0, hence r - 1.
        for (int r = strGrid->RowCount() - 1; r >= 1; --r)
            if (lineInUse(r) && gone.contains(strGrid->Cells(0, r)))
                strGrid->removeRow(r - 1);
        // Removing a row emits no cellChanged, so the total has to be brought up to date here.
        if (!gone.isEmpty())
            goodsFilled();
    } catch (const db::DbError &e) {
        ShowError(m_traits.notFound + e.message(), QStringLiteral("错误提示"));
        return false;
    }
    return true;
}

void TfrmSettleBillInput::EditRecord(const QString &ABillCode)
{
    setWindowTitle(m_traits.editCaption);
    showStamp(false);
    // The mode must be set before open, which shows the amount settled now in full or masked
    // according to it.
    FOpt = otEdit;
    btnSave->setEnabled(true);
    if (!open(ABillCode))
        return;
    // The advance balance belongs to the partner, not to the bill. It can be looked up only after
    // open has filled the partner box that partnerCode reads.
    SaveCusInfo(partnerCode());
    edtYs->setText(m_side == Settlement::Side::Sales ? FYsMoney : FYfMoney);
    exec();
}

// Works like EditRecord, but leaves the advance box unfilled.
void TfrmSettleBillInput::ViewRecord(const QString &ABillCode)
{
    setWindowTitle(m_traits.viewCaption);
    viewOnly();
    if (!open(ABillCode))
        return;
    exec();
}

QVariantMap TfrmSettleBillInput::headerValues() const
{
    const Settlement::SideDef &s = Settlement::side(m_side);
    QVariantMap h = TfrmBaseBillInput::headerValues();
    h.insert(QStringLiteral("UnitCode"), partnerCode());
    h.insert(QStringLiteral("TheUnit"), TextAfter(edtCustomName->text(), QStringLiteral(")")).trimmed());
    const QString bank = cbbBank->currentText();
    bool ok = false;
    // The account text has three parts, as in "3)Name)Card", which gives the id 3. If the first
    // part is no whole number, BankID is stored as null rather than as 0.
    const int id = TextBefore(bank, QStringLiteral(")")).trimmed().toInt(&ok);
    h.insert(QStringLiteral("BankID"), ok ? QVariant(id) : QVariant());
    h.insert(QStringLiteral("BankName"), GetNameFromText(bank));
    h.insert(QStringLiteral("BankCode"), GetRestFromText(bank));
    h.insert(s.advanceFlag, btnYsMoney->isChecked());
    return h;
}

// The counterpart of headerValues: it joins partner and account with ")" in the same form that is
// split there, so a bill loaded and saved unchanged keeps both.
void TfrmSettleBillInput::showHeader(const QVariantMap &header)
{
    TfrmBaseBillInput::showHeader(header);
    const Settlement::SideDef &s = Settlement::side(m_side);
    edtCustomName->setText(header.value(QStringLiteral("UnitCode")).toString().trimmed() + QLatin1Char(')')
                           + header.value(QStringLiteral("TheUnit")).toString().trimmed());
    const QString bank = header.value(QStringLiteral("BankID")).isNull()
                             ? QString()
                             : QStringLiteral("%1)%2)%3").arg(header.value(QStringLiteral("BankID")).toString(),
                                                              header.value(QStringLiteral("BankName")).toString().trimmed(),
                                                              header.value(QStringLiteral("BankCode")).toString().trimmed());
    // The combo is cut down to the bill's own account as its one item. With a null BankID it stays
    // empty, and CanSave will then ask for an account.
    cbbBank->clear();
    if (!bank.isEmpty())
        cbbBank->addItem(bank);
    edtMoney->setText(EntryGrid::masked(db::Money::fromVariant(header.value(QStringLiteral("GetedMoney"))), G.MoneySet));
    btnYsMoney->setChecked(db::variantToBool(header.value(s.advanceFlag)));
}

// If the picker returns no partner, the partner box is emptied and the advance shows as zero.
void TfrmSettleBillInput::edtCustomNameRightButtonClick()
{
    if (FOpt == otView)
        return;   // a bill viewed shows its own partner
    const std::optional<Pickers::Partner> p = Pickers::selectPartner(this);
    // The lines picked before stay, whichever partner comes now.
    edtCustomName->setText(p ? p->idName() : QString());
    const db::Money advance = p ? (m_side == Settlement::Side::Sales ? p->YsMoney : p->YfMoney) : db::Money();
    edtYs->setText(EntryGrid::masked(advance, G.MoneySet));
}

// Runs the bill picker and copies the marked bills into the grid. All checks for duplicates come
// before the first write, so a refused pick leaves the grid as it was.
void TfrmSettleBillInput::btnSelectSPClick()
{
    if (!linesTakeGoods())
        return;
    if (edtCustomName->text().trimmed().isEmpty())
        return void(ShowWarning(m_traits.noPartnerPick, QStringLiteral("系统警告")));
    TfrmSelectBill picker(this);
    picker.FType = m_side == Settlement::Side::Sales ? QStringLiteral("OUT") : QStringLiteral("IN");
    picker.FCode = partnerCode();
    picker.exec();
    // The marked rows are copied out first, because the dataset they belong to is closed right
    // after.
    const std::vector<QVariantMap> marked = picker.markedRows();
    dm->dsQrySelectBill.Close();
    if (marked.empty())
        return;
    const int cursor = strGrid->Row();
    // A bill already in the grid is not picked twice; with one bill the row under the cursor
    // is overwritten, so it is not looked at.
    for (int r = 1; r < strGrid->RowCount(); ++r) {
        if (!lineInUse(r) || (marked.size() == 1 && r == cursor))
            continue;
        // One bill already present refuses the whole pick, not just that bill.
        for (const QVariantMap &m : marked) {
            const QString code = m.value(QStringLiteral("单据编号")).toString().trimmed();
            if (strGrid->Cells(m_col.code, r).trimmed() == code)
                return void(ShowWarning(QStringLiteral("表格中已存在相同业务单据信息，请重新选择。单号：") + code,
                                        QStringLiteral("系统警告")));
        }
    }
    int lastPlaced = 0;
    for (const QVariantMap &m : marked) {
        const QString code = m.value(QStringLiteral("单据编号")).toString().trimmed();
        // The bill code decides the kind, and with it the type text; a code that has no kind on
        // this side is passed over.
        const Settlement::Kind *k = Settlement::kindOfCode(m_side, code);
        if (!k)
            continue;
        int row = 0;
        // A single bill goes into the cursor row even if that is in use. Several bills take the
        // first free rows from the top: with rows 1 and 3 in use, three bills go to rows 2, 4 and
        // 5.
        if (marked.size() == 1 && cursor >= 1) {
            row = cursor;
        } else {
            for (int r = 1; r < strGrid->RowCount() && !row; ++r)
                if (!lineInUse(r))
                    row = r;
        }
        // The bills placed so far stay in the grid and the remaining ones are dropped after the
        // warning.
        if (!row) {
            ShowWarning(QStringLiteral("您批量选择的信息条数已超出表格现有的空行数，部份被截断，请在下一张单中录入。"),
                        QStringLiteral("系统警告"));
            break;
        }
        strGrid->setCells(m_col.code, row, code);
        strGrid->setCells(m_col.type, row, k->typeText);
        // The names follow the column order from m_col.bill on. The figures are written unmasked,
        // so that no decimals are lost before saving.
        const char *const names[] = {"单据金额", "优惠金额", "应收应付", "已结金额", "未结金额"};
        for (int i = 0; i < 5; ++i)
            strGrid->setCells(m_col.bill + i, row, plainNumber(db::Money::fromVariant(m.value(QString::fromUtf8(names[i]))).toVariant()));
        // The proposal is to settle the whole open amount; the user can then change it.
        strGrid->setCells(m_col.now, row, strGrid->Cells(m_col.open, row));
        lastPlaced = row;
    }
    // Row 0 means that nothing was placed, and the cursor then stays where it was.
    if (lastPlaced) {
        strGrid->setFocus();
        strGrid->setCurrent(m_col.now, lastPlaced);
    }
    recompute();
}

// A line counts only when all six cells tested are filled; the discount is not among them.
// Separators are removed first, so lines of "1,200.50" and "-200" give 1000.50, and a line without
// a type adds nothing.
db::Money TfrmSettleBillInput::linesTotal() const
{
    db::Money total;
    for (int r = 1; r < strGrid->RowCount(); ++r) {
        bool complete = true;
        for (int c : {m_col.code, m_col.type, m_col.due, m_col.done, m_col.open, m_col.now})
            complete = complete && !strGrid->Cells(c, r).trimmed().isEmpty();
        if (complete)
            total += EntryGrid::cellMoney(strGrid->Cells(m_col.now, r).remove(QLatin1Char(',')));
    }
    return total;
}

// The box gets the total as masked for display, so it may be rounded; use linesTotal for
// comparing.
void TfrmSettleBillInput::recompute() { edtMoney->setText(EntryGrid::masked(linesTotal(), G.MoneySet)); }

// Asks the database each time instead of reading edtYs, which may be rounded or out of date. The
// side chooses the column, and the partner code is passed as a bound value.
db::Money TfrmSettleBillInput::storedAdvance() const
{
    if (!dm)
        return {};
    const QVariant v = dm->ADOCon.scalar(QStringLiteral("SELECT %1 FROM ZlCustom WHERE CusCode = :c")
                                             .arg(Settlement::side(m_side).advanceColumn),
                                         {{QStringLiteral(":c"), partnerCode()}});
    return db::Money::fromVariant(v);
}

// The checks run in order and stop at the first that fails, with a warning and, where a widget is
// given, the focus moved there.
bool TfrmSettleBillInput::CanSave()
{
    auto refuse = [](QWidget *focus, const QString &text) {
        ShowWarning(text, QStringLiteral("系统警告"));
        if (focus)
            focus->setFocus();
        return false;
    };
    if (edtCode->text().trimmed().isEmpty())
        return refuse(edtCode, QStringLiteral("单据编号不能为空。"));
    if (edtEmp->text().trimmed().isEmpty())
        return refuse(nullptr, QStringLiteral("请选择经手人。"));
    if (cbbBank->currentText().trimmed().isEmpty())
        return refuse(cbbBank, m_traits.noAccount);
    if (edtCustomName->text().trimmed().isEmpty())
        return refuse(nullptr, m_traits.noPartnerSave);
    // The lines' exact total against the advance as stored, not the two boxes as rounded.
    if (btnYsMoney->isChecked() && linesTotal() > storedAdvance())
        return refuse(btnYsMoney, m_traits.advanceTooLow);
    bool any = false;
    for (int r = 1; r < strGrid->RowCount(); ++r) {
        if (!lineInUse(r))
            continue;
        any = true;
        // This range takes in the columns from the type to the amount settled now, so the discount
        // must be filled too, though linesTotal doesn't ask for it.
        for (int c = m_col.type; c <= m_col.now; ++c)
            if (strGrid->Cells(c, r).trimmed().isEmpty())
                return refuse(strGrid, QStringLiteral("表格中的业务单据信息填写不完整。"));
    }
    // A bill without a single line in use is refused with the same text as an incomplete one.
    if (!any)
        return refuse(strGrid, QStringLiteral("表格中的业务单据信息填写不完整。"));
    // Runs after the check for empty cells, so a failure here means text that is no amount.
    // Separators are removed as in linesTotal, and the cursor is put on the faulty cell.
    for (int r = 1; r < strGrid->RowCount(); ++r) {
        db::Money m;
        const QString now = strGrid->Cells(m_col.now, r).trimmed().remove(QLatin1Char(','));
        if (lineInUse(r) && !db::Money::parse(now, &m)) {
            strGrid->setCurrent(m_col.now, r);
            // A figure too large for any amount is told so, not called no number.
            if (db::Money::isOutOfRange(now))
                return refuse(strGrid, QStringLiteral("提示：") + EntryGrid::outOfRange(strGrid->Cells(0, r), strGrid->Cells(m_col.now, 0)));
            return refuse(strGrid, QStringLiteral("提示：第%1行的“%2”“%3”不是有效的金额。")
                                       .arg(strGrid->Cells(0, r), strGrid->Cells(m_col.now, 0), strGrid->Cells(m_col.now, r).trimmed()));
        }
    }
    return true;
}

// Hands the base's result on unchanged; the total is summed again only when warnSaveRefusal
// returns true.
bool TfrmSettleBillInput::reportSaveFailure(bool saved)
{
    if (warnSaveRefusal(saved))
        recompute();
    return saved;
}

bool TfrmSettleBillInput::AddToSave() { return reportSaveFailure(TfrmBaseBillInput::AddToSave()); }
bool TfrmSettleBillInput::EditToSave() { return reportSaveFailure(TfrmBaseBillInput::EditToSave()); }

bool TfrmSettleBillInput::ShBill()
{
    if (TfrmBaseBillInput::ShBill())
        return true;
    if (m_lastError.isEmpty())
        return false;   // the base has told why
    // The form's traits choose between the error box and the warning.
    if (m_traits.auditErrorBox)
        ShowError(m_lastError, QStringLiteral("错误提示"));
    else
        ShowWarning(QStringLiteral("提示：") + m_lastError, QStringLiteral("系统警告"));
    // Cleared so that a later failure which the base reports itself is not followed by this old
    // text.
    m_lastError.clear();
    return false;
}
