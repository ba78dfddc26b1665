/*
 * Sets up the list page for one kind of bank bill, taking columns and footer sums from its BillDef
 * and mapping the kind to the input dialog it opens.
 */
#include "finance/TfrmBankBillPage.h"

#include "core/forms/PageToolBar.h"
#include "finance/TfrmBankBillInput.h"

#include <QToolBar>
#include <QToolButton>

TfrmBankBillPage::TfrmBankBillPage(BankBills::Kind kind, QWidget *parent) : TfrmBaseSingleBillManager(parent)
{
    const BillDef def = BankBills::bill(kind);
    setObjectName(BankBills::words(kind).pageObject);
    setWindowTitle(def.caption);
    MasterPage p;
    p.columns = def.listColumns;
    p.sumTitles = def.sumTitles;
    p.dialog = [kind](QWidget *parent) -> TfrmBaseBaseInfoInput * {
        switch (kind) {
        case BankBills::Kind::Deposit:
            return new TfrmInBankBill(parent);
        case BankBills::Kind::Withdrawal:
            return new TfrmOutBankBill(parent);
        case BankBills::Kind::Transfer:
            // Transfer leaves the switch for the return below it, so each path yields a dialog
            // without a default case.
            break;
        }
        return new TfrmTrunBankBill(parent);
    };
    setBill(def, p);
    hideToolButtons({btnFirst, btnUp, btnNext, btnLast});
}
