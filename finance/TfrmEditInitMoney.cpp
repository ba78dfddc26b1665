/*
 * Entry dialog for an opening receivable or payable; kind picks the bill definition and the window
 * title. The partner sits in one box as code and name joined by ")": showHeader joins the two and
 * headerValues splits them again. CanSave checks the boxes of this form before the base makes its
 * own checks.
 */
#include "finance/TfrmEditInitMoney.h"

#include "core/forms/Pickers.h"
#include "core/text/Common.h"
#include "finance/MoneyBills.h"

#include <QLineEdit>

TfrmEditInitMoney::TfrmEditInitMoney(int kind, QWidget *parent)
    : TfrmBaseSingleBillInput(MoneyBills::opening(kind), parent), iBillType(kind)
{
    setWindowTitle(kind == 1 ? QStringLiteral("期初应收款") : QStringLiteral("期初应付款"));
    edtUnit = pickerBox("edtUnit", QStringLiteral("往来单位"), [this] {
        // No partner chosen gives an empty text. A chosen one must come as code, ")" and name, the
        // form headerValues takes apart.
        const auto p = Pickers::selectPartner(this);
        return p ? p->idName() : QString();
    });
    edtMan = pickerBox("edtMan", QStringLiteral("经  手  人"), [this] { return Pickers::selectEmployee(this).value_or(QString()); });
    edtMoney = moneyBox("edtMoney", QStringLiteral("期初金额"));
    edtNote = textBox("edtNote", QStringLiteral("备注说明"), 50);
}

void TfrmEditInitMoney::CanSave()
{
    if (edtCode->text().trimmed().isEmpty())
        Refuse(edtCode, QStringLiteral("单据编号不能为空。"));
    if (edtUnit->text().trimmed().isEmpty())
        Refuse(edtUnit, QStringLiteral("往来单位名称不能为空。"));
    if (edtMan->text().trimmed().isEmpty())
        Refuse(edtMan, QStringLiteral("经办人不能为空。"));
    typedAmount(QStringLiteral("期初金额不能为空。"), QStringLiteral("请输入期初金额。"));
    TfrmBaseSingleBillInput::CanSave();
}

QVariantMap TfrmEditInitMoney::headerValues() const
{
    db::Money m;
    // A failed parse would go unnoticed here; typedAmount in CanSave has to refuse such text
    // beforehand.
    moneyText(edtMoney->text(), &m);
    // "C01)North" is stored as UnitCode "C01" and TheUnit "North"; showHeader must keep the same
    // separator.
    return {{QStringLiteral("InMan"), edtMan->text().trimmed()},
            {QStringLiteral("UnitCode"), TextBefore(edtUnit->text(), QStringLiteral(")")).trimmed()},
            {QStringLiteral("TheUnit"), TextAfter(edtUnit->text(), QStringLiteral(")")).trimmed()},
            {QStringLiteral("InNote"), edtNote->text().trimmed()},
            {QStringLiteral("BillMoney"), m.toVariant()}};
}

void TfrmEditInitMoney::showHeader(const QVariantMap &header)
{
    edtUnit->setText(header.value(QStringLiteral("UnitCode")).toString().trimmed() + QLatin1Char(')')
                     + header.value(QStringLiteral("TheUnit")).toString().trimmed());
    edtMan->setText(header.value(QStringLiteral("InMan")).toString().trimmed());
    edtMoney->setText(NumberText(db::Money::fromVariant(header.value(QStringLiteral("BillMoney"))).toString(4)));
    edtNote->setText(header.value(QStringLiteral("InNote")).toString().trimmed());
}
