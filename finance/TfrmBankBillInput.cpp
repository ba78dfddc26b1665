/*
 * Entry dialog for a deposit, withdrawal or transfer, with captions, messages and column names
 * taken from the kind's BankBills::Words. showHeader fills the boxes from a stored header, CanSave
 * checks them, and headerValues turns them back into columns. Throughout, transfer() decides
 * whether edtBank or the pair edtInBank and edtOutBank is used; the boxes of the other case stay
 * null and must not be touched.
 */
#include "finance/TfrmBankBillInput.h"

#include "core/bill/DropDownCombo.h"
#include "core/data/Tdm.h"
#include "core/forms/Pickers.h"
#include "core/text/Common.h"
#include "finance/Settlement.h"

#include <QLineEdit>

namespace {
// A deposit or withdrawal passes no column set and gets the default of putAccount and showAccount;
// only a transfer needs these two, so that both accounts fit in one header.
const AccountColumns inColumns{QStringLiteral("BankInID"), QStringLiteral("BankInName"),
                                                        QStringLiteral("BankInCode")};
const AccountColumns outColumns{QStringLiteral("BankOutID"), QStringLiteral("BankOutName"),
                                                         QStringLiteral("BankOutCode")};
} // namespace

// words is a reference member, so the object BankBills::words hands out has to outlive the dialog.
TfrmBankBillInput::TfrmBankBillInput(BankBills::Kind kind, QWidget *parent)
    : TfrmBaseSingleBillInput(BankBills::bill(kind), parent), words(BankBills::words(kind))
{
    // Handed over as a function, so the account texts are queried when a box calls it and dm must
    // exist by then.
    auto accounts = [] { return Settlement::accountTexts(dm->ADOCon); };
    if (transfer()) {
        edtInBank = listBox("edtInBank", QStringLiteral("转入帐号"), accounts);
        edtOutBank = listBox("edtOutBank", QStringLiteral("转出帐号"), accounts);
    } else {
        edtBank = listBox("edtBank", words.accountCaption, accounts);
    }
    edtMan = pickerBox("edtMan", QStringLiteral("经手人"), [this] { return Pickers::selectEmployee(this).value_or(QString()); });
    edtMoney = moneyBox("edtMoney", words.amountCaption);
    edtNote = textBox("edtNote", QStringLiteral("摘要说明"), 255);
    // The code shown is the code stored, and a new bill's may be typed over.
    edtCode->setReadOnly(false);
    limitLength(edtCode, QStringLiteral("单据编号"), 50);
    if (!transfer())
        m_newBillFocus = edtBank;
}

void TfrmBankBillInput::CanSave()
{
    if (edtCode->text().trimmed().isEmpty())
        Refuse(edtCode, bill().resolvedTexts().blankCode);
    if (transfer()) {
        if (edtInBank->currentText().trimmed().isEmpty())
            Refuse(edtInBank, words.accountEmpty());
        if (edtOutBank->currentText().trimmed().isEmpty())
            Refuse(edtOutBank, BankBills::outAccountEmpty);
        // The same account under a renamed copy is still the same account.
        if (accountId(edtInBank->currentText()) == accountId(edtOutBank->currentText()))
            Refuse(edtOutBank, BankBills::sameAccounts);
    } else if (edtBank->currentText().trimmed().isEmpty()) {
        Refuse(edtBank, words.accountEmpty());
    }
    if (edtMan->text().trimmed().isEmpty())
        Refuse(edtMan, BankBills::handlerEmpty);
    // Called for its checks alone: headerValues reads the amount from the box again.
    typedAmount(words.amountEmpty(), words.amountInvalid());
    TfrmBaseSingleBillInput::CanSave();
}

QVariantMap TfrmBankBillInput::headerValues() const
{
    // The result of moneyText is not looked at here, so the text must have passed CanSave first.
    db::Money m;
    moneyText(edtMoney->text(), &m);
    QVariantMap h{{words.manColumn, edtMan->text().trimmed()},
                  {words.noteColumn, edtNote->text().trimmed()},
                  {words.moneyColumn, m.toVariant()}};
    if (transfer()) {
        putAccount(h, edtInBank->currentText(), inColumns);
        putAccount(h, edtOutBank->currentText(), outColumns);
    } else {
        putAccount(h, edtBank->currentText());
    }
    return h;
}

void TfrmBankBillInput::showHeader(const QVariantMap &header)
{
    if (transfer()) {
        showAccount(edtInBank, header, inColumns);
        showAccount(edtOutBank, header, outColumns);
    } else {
        showAccount(edtBank, header);
    }
    edtMan->setText(header.value(words.manColumn).toString().trimmed());
    // The box gets plain number text, because headerValues parses this same box again at the next
    // save.
    edtMoney->setText(NumberText(db::Money::fromVariant(header.value(words.moneyColumn)).toString(4)));
    edtNote->setText(header.value(words.noteColumn).toString().trimmed());
}
