/*
 * Connects the money pages to their menu item names and registers, by code prefix, the functions
 * that show a single bill. The pages are bound by type, while the viewers are callables handed to
 * BillViewers, so what they need is captured by value and outlives this method.
 */
#include "core/bill/BillViewers.h"
#include "core/bill/TfrmBaseBillInput.h"
#include "finance/TfrmBankBillPage.h"
#include "finance/TfrmBankDetail.h"
#include "finance/TfrmEditInitMoney.h"
#include "finance/TfrmSRDJ.h"
#include "finance/TfrmViewBankMoney.h"
#include "finance/TfrmYfPayCount.h"
#include "finance/TfrmYfSum.h"
#include "finance/TfrmYsGetCount.h"
#include "finance/TfrmYsSum.h"
#include "finance/TfrmZCDJ.h"
#include "purchasing/PurchaseBills.h"
#include "sales/SalesBills.h"
#include "shell/TfrmMain.h"

#include <utility>

// The money bills and views of "财务管理", and the bills query pages open by their codes.
void TfrmMain::installMoneyPageCommands()
{
    bindPage<TfrmSRDJ>(QStringLiteral("mmSRDJ"));
    bindPage<TfrmZCDJ>(QStringLiteral("mmZCDJ"));
    bindPage<TfrmInBank>(QStringLiteral("mmInBank"));
    bindPage<TfrmOutBank>(QStringLiteral("mmOutBank"));
    bindPage<TfrmTrunBank>(QStringLiteral("mmTrunBank"));
    bindPage<TfrmViewBankMoney>(QStringLiteral("mmBankView"));
    bindPage<TfrmBankDetail>(QStringLiteral("mmBankDetail"));
    bindPage<TfrmYsGetCount>(QStringLiteral("mmYSCount"));
    bindPage<TfrmYfPayCount>(QStringLiteral("mmYfCount"));
    bindPage<TfrmYsSum>(QStringLiteral("mmYsSum"));
    bindPage<TfrmYfSum>(QStringLiteral("mmYfSum"));

    // Captureless lambdas convert to the same plain function pointer type as the purchase
    // functions, so both kinds fit one table.
    const struct { const char *prefix; BillDef (*def)(); } viewers[] = {
        {"SX", [] { return sxchBill(); }}, {"ST", [] { return sxthBill(); }}, {"JH", &PurchaseBills::receipt},
        {"TH", &PurchaseBills::returns}};
    for (const auto &v : viewers) {
        // Copied out of the local array, which is gone by the time a viewer runs. The definition
        // is fetched anew at each opening.
        BillDef (*def)() = v.def;
        BillViewers::set(QString::fromLatin1(v.prefix), [def](const QString &code, QWidget *parent) {
            viewBill(def(), code, parent);
        });
    }
    // Opening receivables and payables open read-only in their own dialog.
    for (const auto &[prefix, kind] : {std::pair{"YS", 1}, std::pair{"YF", 2}}) {
        // A plain copy, because structured bindings can't be captured by lambdas before C++20.
        const int k = kind;
        BillViewers::set(QString::fromLatin1(prefix), [k](const QString &code, QWidget *parent) {
            // The dialog lives on the stack and is destroyed as soon as ViewRecord returns.
            TfrmEditInitMoney dlg(k, parent);
            dlg.ViewRecord(code);
        });
    }
}
