/*
 * Builds the entry form for one advance, received or paid, and translates between its boxes and
 * the bill's header fields. The kind given to the constructor selects the bill definition and the
 * title. CanSave checks the boxes, headerValues collects them for saving, and showHeader fills
 * them from a stored bill.
 */
#include "finance/TfrmYsYfMoneyBill.h"

#include "core/bill/TfrmTradeBillInput.h"
#include "core/data/Tdm.h"
#include "core/forms/Pickers.h"
#include "core/text/Common.h"
#include "finance/MoneyBills.h"
#include "finance/Settlement.h"

#include <QLineEdit>

TfrmYsYfMoneyBill::TfrmYsYfMoneyBill(int kind, QWidget *parent)
    : TfrmBaseSingleBillInput(MoneyBills::advance(kind), parent), iBillType(kind)
{
    setWindowTitle(kind == 1 ? QStringLiteral("预收款") : QStringLiteral("预付款"));
    edtBank = listBox("edtBank", QStringLiteral("结算帐户"), [] { return Settlement::accountTexts(dm->ADOCon); });
    edtCustom = pickerBox("edtCustom", QStringLiteral("往来单位"), [this] {
        const auto p = Pickers::selectPartner(this);
        return p ? p->idName() : QString();
    });
    edtMoney = moneyBox("edtMoney", QStringLiteral("本次金额"));
    edtMan = pickerBox("edtMan", QStringLiteral("经手人"), [this] { return Pickers::selectEmployee(this).value_or(QString()); });
    edtNote = textBox("edtNote", QStringLiteral("摘要说明"), 50);
    m_newBillFocus = edtBank;
}

// There is no result to return, so the checks count on Refuse leaving the method. The base's own
// checks come last.
void TfrmYsYfMoneyBill::CanSave()
{
    if (edtCode->text().trimmed().isEmpty())
        Refuse(edtCode, QStringLiteral("单据编号不能为空。"));
    if (edtBank->currentText().trimmed().isEmpty())
        Refuse(edtBank, QStringLiteral("结算帐户不能为空。"));
    if (edtMan->text().trimmed().isEmpty())
        Refuse(edtMan, QStringLiteral("经办人不能为空。"));
    typedAmount(QStringLiteral("本次金额不能为空。"), QStringLiteral("请输入本次金额。"));
    if (edtCustom->text().trimmed().isEmpty())
        Refuse(edtCustom, QStringLiteral("请选择往来单位。"));
    TfrmBaseSingleBillInput::CanSave();
}

QVariantMap TfrmYsYfMoneyBill::headerValues() const
{
    db::Money m;
    // Text that is no amount is not reported here; CanSave has to catch it beforehand.
    moneyText(edtMoney->text(), &m);
    // The partner text is split at ")", so "A01)Name" is stored as code "A01" and name "Name";
    // showHeader joins them again.
    QVariantMap h{{QStringLiteral("yyMan"), edtMan->text().trimmed()},
                  {QStringLiteral("CusCode"), TextBefore(edtCustom->text(), QStringLiteral(")")).trimmed()},
                  {QStringLiteral("CusName"), TextAfter(edtCustom->text(), QStringLiteral(")")).trimmed()},
                  {QStringLiteral("yyNote"), edtNote->text().trimmed()},
                  {QStringLiteral("yyMoney"), m.toVariant()}};
    putAccount(h, edtBank->currentText());
    return h;
}

void TfrmYsYfMoneyBill::showHeader(const QVariantMap &header)
{
    edtCustom->setText(header.value(QStringLiteral("CusCode")).toString().trimmed() + QLatin1Char(')')
                       + header.value(QStringLiteral("CusName")).toString().trimmed());
    showAccount(edtBank, header);
    edtMan->setText(header.value(QStringLiteral("yyMan")).toString().trimmed());
    // The amount is shown from four decimals, not through the display mask, so editing starts from
    // the stored figure.
    edtMoney->setText(NumberText(db::Money::fromVariant(header.value(QStringLiteral("yyMoney"))).toString(4)));
    edtNote->setText(header.value(QStringLiteral("yyNote")).toString().trimmed());
}
