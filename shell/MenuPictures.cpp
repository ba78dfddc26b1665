/*
 * Turns a menu item's name into a picture name in two steps. The table is asked first, and a
 * picture found there ends the search; otherwise the bill definitions are walked and the first one
 * with an equal menuName supplies its picture. Reports have no picture text of their own in the
 * table: they borrow that of their bill while the table is being built. After that first build the
 * table is only read, so the same name gives the same table answer for the whole run.
 */
#include "shell/MenuPictures.h"
#include "core/bill/BillTypes.h"

#include <QHash>

namespace {

// A report of one bill kind shows that bill's picture, so each report tab tells its rows apart
// the way the bill pages do.
const QHash<QString, QString> &pictures()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid. The lambda lets the table be filled in steps and still be const afterwards.
    static const QHash<QString, QString> table = [] {
        // Names are matched exactly, case included: "mmYSCount" is written with a capital S while
        // "mmYsSum" is not, and a lookup with the other spelling finds nothing here.
        QHash<QString, QString> t = {
            // System
            {"mmSysSet", "configure"},
            {"mmNetConn", "network-server-database"},
            {"mmOperMan", "system-users"},
            {"mmModWen", "help-whatsthis"},
            {"mmModPas", "dialog-password"},
            {"mmBackup", "document-save-all"},
            {"mmRest", "view-history"},
            {"mmReBuildData", "database-index"},
            {"mmSQL", "utilities-terminal"},
            {"mmClean", "edit-clear-all"},
            {"mmClose", "view-close"},
            {"N9", "system-log-out"},
            {"mmLock", "system-lock-screen"},
            {"mmOut", "application-exit"},
            // Basic data
            {"mmCustomClass", "folder-publicshare"},
            {"mmCustom", "x-office-address-book"},
            {"mmCustomPrice", "format-currency"},
            {"mmEmpClass", "user-group-properties"},
            {"mmEmp", "user-identity"},
            {"mmSpClass", "view-list-tree"},
            {"mmPinPai", "tag"},
            {"mmkg", "measure"},
            {"mmDW", "transform-scale"},
            {"mmColor", "format-fill-color"},
            {"mmSpInfo", "package-x-generic"},
            {"mmCkInfo", "go-home"},
            {"mmFeeClass", "view-financial-category-expense"},
            {"mmBank", "view-bank"},
            {"mmMoneyType", "view-currency-list"},
            // Purchasing and sales
            {"mmCKDH", "view-pim-tasks"},
            {"mmCKJH", "package-install"},
            {"mmCKTH", "package-remove"},
            {"mmSXDH", "view-calendar-tasks"},
            {"mmSXCH", "mail-folder-outbox"},
            {"mmSXTH", "mail-folder-inbox"},
            // Warehouse
            {"mmInOutType", "view-list-text"},
            {"mmRKDJ", "archive-insert"},
            {"mmCKDJ", "archive-extract"},
            {"mmCKDB", "exchange-positions"},
            {"mmKCPD", "view-pim-journal"},
            {"mmViewStock", "package"},
            {"mmInOutDetail", "view-list-details"},
            {"N30", "view-statistics"},
            // Production
            {"mmBOM", "format-list-ordered"},
            {"mmLRCH", "arrow-up-double"},
            {"mmTLRK", "arrow-down-double"},
            {"mmZZ", "object-group"},
            {"mmCX", "object-ungroup"},
            // Money
            {"mmYsMoney", "financial-account"},
            {"mmYfMoney", "financial-payees"},
            {"mmYs", "financial-forecast"},
            {"mmYf", "financial-schedule"},
            {"mmSXSK", "wallet-open"},
            {"mmCKFK", "wallet-closed"},
            {"mmZCDJ", "view-financial-category-expense"},
            {"mmSRDJ", "view-financial-category-income"},
            {"mmInBank", "view-financial-account-savings"},
            {"mmOutBank", "view-financial-account-cash"},
            {"mmTrunBank", "view-financial-transfer-reconcile"},
            {"mmYsSum", "financial-list"},
            {"mmYfSum", "financial-categories"},
            {"mmYSCount", "financial-report"},
            {"mmYfCount", "view-financial-list"},
            {"mmBankDetail", "view-financial-account-checking"},
            {"mmBankView", "view-financial-account-investment-security"},
            // Sales statistics
            {"mmDaySaleReport", "view-calendar-day"},
            {"mmMonthSaleReport", "view-calendar-week"},
            {"mmYearSaleReport", "view-calendar-timeline"},
            {"mmCustomSaleReport", "view-sort-descending"},
            {"mmSpSaleLR", "office-chart-bar"},
            {"mmCusSaleLR", "office-chart-pie"},
            {"mmEmpSaleLR", "office-chart-line"},
            // Help
            {"N40", "help-contents"},
            {"N65", "help-about"},
        };
        // Each pair is a report and the bill it borrows from. The link is spelled out because it
        // can't be derived by cutting off the ending: "mmSPRKDetail" belongs to "mmRKDJ" and
        // "mmFKDJCount" to "mmCKFK". Several reports may share a bill, as "mmCKDHDetail" and
        // "mmCKDHCount" both do with "mmCKDH". The right-hand name has to be a key of t.
        const QList<QPair<QString, QString>> reportOf = {
            {"mmCKDHDetail", "mmCKDH"}, {"mmCKJHDetail", "mmCKJH"}, {"mmCKTHDetail", "mmCKTH"},
            {"mmSXDHDetail", "mmSXDH"}, {"mmSXCHDetail", "mmSXCH"}, {"mmSXTHDetail", "mmSXTH"},
            {"mmLRCHDetail", "mmLRCH"}, {"mmTLRKDetail", "mmTLRK"}, {"mmSPRKDetail", "mmRKDJ"},
            {"mmSPCKDetail", "mmCKDJ"}, {"mmKCPDDetail", "mmKCPD"}, {"mmCKDBDetail", "mmCKDB"},
            {"mmZZDetail", "mmZZ"},     {"mmCXDetail", "mmCX"},     {"mmSRDJDetail", "mmSRDJ"},
            {"mmZCDJDetail", "mmZCDJ"}, {"mmSKDetail", "mmSXSK"},   {"mmFKDetail", "mmCKFK"},
            {"mmCKDHCount", "mmCKDH"},  {"mmCKJHCount", "mmCKJH"},  {"mmCKTHCount", "mmCKTH"},
            {"mmSXDHCount", "mmSXDH"},  {"mmSXCHCount", "mmSXCH"},  {"mmSXTHCount", "mmSXTH"},
            {"mmSPRKCount", "mmRKDJ"},  {"mmSPCKCount", "mmCKDJ"},  {"mmFKDJCount", "mmCKFK"},
            {"mmSKDJCount", "mmSXSK"},  {"mmLRCHCount", "mmLRCH"},  {"mmTLRKCount", "mmTLRK"},
        };
        // Must run after the direct pairs are in t, since it reads them: "mmSKDetail" looks up
        // "mmSXSK" and is stored with "wallet-open". A bill name not in t would store an empty
        // picture, which menuPicture treats like a missing entry. Changing a bill's picture above
        // changes its reports too.
        for (const auto &[report, bill] : reportOf)
            t.insert(report, t.value(bill));
        return t;
    }();
    return table;
}

} // namespace

QString menuPicture(const QString &itemName)
{
    // value() gives an empty string for an unknown key and adds nothing to the table, so one
    // isEmpty test covers both a missing name and an empty picture. An entry in the table takes
    // precedence over the picture in a bill definition of the same name.
    const QString picture = pictures().value(itemName);
    if (!picture.isEmpty())
        return picture;
    // A bill type the menu table does not list names its own.
    for (const BillDef &d : BillTypes::all())
        if (d.menuName == itemName)
            return d.menu.picture;
    // Reached when neither source knows the name; callers have to cope with an empty picture name.
    return {};
}
