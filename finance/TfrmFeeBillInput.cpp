/*
 * Entry form for fee bills: a grid with the fee name in column 1 and the amount in column 2, under
 * a header with handler, account, description and summary. Cell changes and line deletions lead to
 * recount, which shows the masked sum in edtMoney, while the sum that gets stored is taken from
 * total() and not from that box. A picked fee goes from pickFee through FillSpToGrid into the
 * current row. CanSave guards the save, headerValues and showHeader translate between boxes and
 * columns, and wording that varies by bill comes from Traits.
 */
#include "finance/TfrmFeeBillInput.h"

#include "core/bill/EntryGrid.h"
#include "core/bill/TfrmTradeBillInput.h"
#include "core/data/Tdm.h"
#include "core/forms/MsgBox.h"
#include "core/forms/Pickers.h"
#include "core/system/Globals.h"
#include "core/text/Common.h"
#include "finance/AccountCombo.h"
#include "finance/Settlement.h"
#include "platform/db/Money.h"
#include "platform/db/Query.h"
#include "platform/ui/StringGrid.h"

#include <QAction>
#include <QApplication>
#include <algorithm>
#include <stdexcept>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QToolButton>

namespace {
// Builds the text the account box shows, such as "3)Cash)001" for BankID 3, or an empty text when
// BankID is missing or null. Keys are compared without regard to case, so the header may spell its
// columns differently.
QString accountText(const QVariantMap &h)
{
    auto value = [&](const char *name) {
        for (auto it = h.constBegin(); it != h.constEnd(); ++it)
            if (it.key().compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
                return it.value();
        return QVariant();
    };
    if (value("BankID").isNull())
        return {};
    // Name and code go in through one arg call, so a "%3" inside a bank name is not taken for a
    // placeholder.
    return QStringLiteral("%1)%2)%3").arg(value("BankID").toInt()).arg(value("BankName").toString().trimmed(),
                                          value("BankCode").toString().trimmed());
}
} // namespace

TfrmFeeBillInput::TfrmFeeBillInput(const BillDef &def, const Traits &traits, QWidget *parent)
    : TfrmBaseBillInput(def, parent), m_traits(traits)
{
    m_notSaved = QStringLiteral("本单据尚未保存，不能执行审核操作。");
    // The boxes below are placed by row and column, so the base must have given pnlHeader a
    // QGridLayout; the remark label is expected at row 1, column 0.
    auto *g = qobject_cast<QGridLayout *>(pnlHeader->layout());
    // The base's remark box holds the description; the summary is a box of its own.
    if (QLayoutItem *it = g->itemAtPosition(1, 0))
        if (auto *l = qobject_cast<QLabel *>(it->widget()))
            l->setText(traits.remarkLabel);
    addEmployeePicker(5, true, true);
    btnEmpPick = btnEmp;
    edtNote = lineEdit(pnlHeader, traits.noteObjectName);
    g->addWidget(new QLabel(QStringLiteral("摘要说明"), pnlHeader), 2, 0);
    g->addWidget(edtNote, 2, 1, 1, 3);
    cbbBank = new AccountCombo(pnlHeader, AccountCombo::Gone::Kept);
    g->addWidget(new QLabel(QStringLiteral("结算帐户"), pnlHeader), 2, 4);
    g->addWidget(cbbBank, 2, 5);
    editsTheBill({edtNote, cbbBank});
    edtMoney = lineEdit(pnlHeader, QStringLiteral("edtMoney"), true);
    edtMoney->setText(QStringLiteral("0"));
    g->addWidget(new QLabel(QStringLiteral("单据金额"), pnlHeader), 1, 6);
    g->addWidget(edtMoney, 1, 7);

    // Typed amounts hold digits, "-" and "." only; a pasted text is still checked at save.
    EntryGrid::numericKeys(strGrid, {def.lineColumnOf(QStringLiteral("FeeMoney"))});
    mmAddSp->setText(QStringLiteral("增加信息"));
    connect(btnSelectSP, &QPushButton::clicked, this, [this] { pickFee(); });
    connect(strGrid, &QTableWidget::cellChanged, this, [this] { recount(); });
    // Removing a table row raises no cellChanged in Qt, so the delete action needs its own
    // recount. Qt runs slots in the order they were connected, which puts this one after any the
    // base constructor attached.
    connect(mmDel, &QAction::triggered, this, [this] { recount(); });
}

void TfrmFeeBillInput::pickFee()
{
    if (!linesTakeGoods())
        return;   // viewed, or saved until the next bill
    const auto name = Pickers::selectFee(this);
    if (!name || name->trimmed().isEmpty())
        return;
    FillSpToGrid(*name, {}, strGrid, 0);
    strGrid->setFocus();
    // Moves on to the amount cell. Row 0 holds the titles, hence the lower bound of 1.
    strGrid->setCurrent(2, std::max(1, strGrid->Row()));
}

// Works on strGrid and the current row whatever grid and number the caller passes; those
// parameters are ignored.
void TfrmFeeBillInput::FillSpToGrid(const QString &AstrSpCode, const QString &, QTableView *, int)
{
    const QString name = AstrSpCode.trimmed();
    if (name.isEmpty() || strGrid->Row() < 1)
        return;
    // The current row is compared too, so picking the fee it already holds also ends in the
    // warning.
    for (int r = 1; r < strGrid->RowCount(); ++r)
        if (strGrid->Cells(1, r).trimmed() == name) {
            ShowWarning(QStringLiteral("表格中已存在相同的行信息，请重新选择。"), QStringLiteral("系统警告"));
            return;
        }
    // The name is written as the table spells it; one that is not in ZlFeeClass leaves the row
    // unchanged.
    const QVariant stored = dm->ADOCon.scalar(QStringLiteral("SELECT FeeName FROM ZlFeeClass WHERE FeeName = :n"),
                                              {{QStringLiteral(":n"), name}});
    if (stored.isNull())
        return;
    strGrid->setCells(1, strGrid->Row(), stored.toString().trimmed());
}

// Adds up only rows that have both a fee and an amount. With "Freight" 12.50, "Postage" 7.50 and a
// 3 without a fee, the sum is 20.
EntryGrid::Total TfrmFeeBillInput::total() const
{
    EntryGrid::Total sum;
    for (int r = 1; r < strGrid->RowCount(); ++r) {
        const QString fee = strGrid->Cells(1, r).trimmed(), amount = strGrid->Cells(2, r).trimmed();
        if (!fee.isEmpty() && !amount.isEmpty())
            sum.add(amount);
    }
    return sum;
}

void TfrmFeeBillInput::recount() { edtMoney->setText(EntryGrid::masked(total(), G.MoneySet)); }

bool TfrmFeeBillInput::CanSave()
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
        return refuse(QStringLiteral("请选择经手人。"), btnEmpPick);
    if (cbbBank->currentText().trimmed().isEmpty())
        return refuse(m_traits.noAccount, cbbBank);
    // A figure that is no number stops the save, naming its line, before it could count as 0.
    BillData d;
    // d is filled for the check alone and then dropped. This must come before total() is relied
    // on.
    if (!gridToBill(d, true))
        return false;
    recount();
    if (edtMoney->text().trimmed().isEmpty())
        return refuse(QStringLiteral("本次发生的单据金额不能为空。"), nullptr);
    // Lines that cancel out, such as 50 and -50, are refused here as well.
    if (total().value() == db::Money().toVariant())
        return refuse(QStringLiteral("本次发生的单据金额为0，请填写。"), nullptr);
    return checkLines({QStringLiteral("表格中的费用项目资料填写不完整。")});
}

bool TfrmFeeBillInput::AddToSave() { return warnSaveRefusal(TfrmBaseBillInput::AddToSave()); }
bool TfrmFeeBillInput::EditToSave() { return warnSaveRefusal(TfrmBaseBillInput::EditToSave()); }

bool TfrmFeeBillInput::ShBill()
{
    if (TfrmBaseBillInput::ShBill())
        return true;
    if (m_lastError.isEmpty())
        return false;   // the base has told why
    ShowError(m_traits.auditFailed + m_lastError, QStringLiteral("错误提示"));
    m_lastError.clear();   // shown: the caller's failure box need not repeat it
    return false;
}

// The base resets its part first; then the boxes added here are emptied and the sum is taken anew.
// The default handler is set after the base's reset so that it stays in the box.
bool TfrmFeeBillInput::NewBill()
{
    TfrmBaseBillInput::NewBill();
    edtNote->clear();
    cbbBank->clear();
    recount();
    edtEmp->setText(G.DefaultEmp);
    return true;
}

void TfrmFeeBillInput::AddRecord()
{
    setWindowTitle(m_traits.addCaption);
    TfrmBaseBillInput::AddRecord();
}

void TfrmFeeBillInput::EditRecord(const QString &ABillCode)
{
    setWindowTitle(m_traits.editCaption);
    TfrmBaseBillInput::EditRecord(ABillCode);
}

void TfrmFeeBillInput::ViewRecord(const QString &ABillCode)
{
    setWindowTitle(m_traits.viewCaption);
    // dm is tested first, so posting() is not used without a data module. An empty header means
    // the bill was not found, and the form then changes nothing but its title.
    if (!dm || posting()->load(ABillCode.trimmed()).header.isEmpty())
        return;
    TfrmBaseBillInput::ViewRecord(ABillCode.trimmed());
}

QVariantMap TfrmFeeBillInput::headerValues() const
{
    QVariantMap h = TfrmBaseBillInput::headerValues();
    // The summary column shares the first two letters of the handler column: "InMan" would lead to
    // "InNote". showHeader derives it the same way, so change both together.
    h.insert(bill().handlerColumn.left(2) + QStringLiteral("Note"), edtNote->text().trimmed());
    const QString account = cbbBank->currentText().trimmed();
    const int id = cbbBank->accountId();
    // Without a valid id a null is stored, not 0, and accountText reads that null back as no
    // account.
    h.insert(QStringLiteral("BankID"), id > 0 ? QVariant(id) : QVariant());
    // Name and code are cut from the text in the box, so the bill keeps them as shown there.
    h.insert(QStringLiteral("BankName"), GetNameFromText(account).trimmed());
    h.insert(QStringLiteral("BankCode"), GetRestFromText(account).trimmed());
    h.insert(QStringLiteral("BillMoney"), total().value());
    return h;
}

void TfrmFeeBillInput::showHeader(const QVariantMap &header)
{
    TfrmBaseBillInput::showHeader(header);
    const QString note = bill().handlerColumn.left(2) + QStringLiteral("Note");
    for (auto it = header.constBegin(); it != header.constEnd(); ++it)
        if (it.key().compare(note, Qt::CaseInsensitive) == 0)
            edtNote->setText(it.value().toString().trimmed());
    // The box is left with the stored account as its single entry. Qt makes the first item added
    // to an empty combo box current, so it shows without being selected.
    cbbBank->clear();
    const QString account = accountText(header);
    if (!account.isEmpty())
        cbbBank->addItem(account);
    // Shows the stored amount; the next cell change replaces it with the sum of the lines.
    for (auto it = header.constBegin(); it != header.constEnd(); ++it)
        if (it.key().compare(QLatin1String("BillMoney"), Qt::CaseInsensitive) == 0)
            edtMoney->setText(EntryGrid::masked(db::Money::fromVariant(it.value()), G.MoneySet));
}

// Enter moves from the summary to the description and from there to the first grid cell. These two
// cases return true without reaching the base, which handles the other keys.
bool TfrmFeeBillInput::FormKeyPress(QKeyEvent *event)
{
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    QWidget *focus = QApplication::focusWidget();
    if (enter && focus == edtNote) {
        edtRemark->setFocus();
        return true;
    }
    if (enter && focus == edtRemark) {
        strGrid->setFocus();
        strGrid->setCurrent(1, 1);
        return true;
    }
    return TfrmBaseBillInput::FormKeyPress(event);
}
