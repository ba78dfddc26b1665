/*
 * Puts concrete selection dialogs behind core's picker hooks, so callers can ask for a goods item,
 * a partner or a price without knowing a dialog class. installPickers registers one function per
 * kind. Most of these build a dialog on the stack, run it modally and turn the outcome into a
 * value, or nullopt when nothing was chosen; lookup leaves all of that to TfrmGroup::Pick.
 */
#include "basicdata/InstallPickers.h"
#include "basicdata/TfrmGroup.h"
#include "basicdata/TfrmQueryPrice.h"
#include "basicdata/TfrmSelectCustom.h"
#include "basicdata/TfrmSelectDBill.h"
#include "basicdata/TfrmSelectEmp.h"
#include "basicdata/TfrmSelectFee.h"
#include "basicdata/TfrmSelectSp.h"
#include "core/data/Tdm.h"
#include "core/forms/Pickers.h"

using namespace Pickers;

namespace {
std::optional<QString> goods(const GoodsRequest &request, QWidget *parent)
{
    TfrmSelectSp dlg(parent);
    dlg.BillType = request.billType;
    dlg.FCKID = request.warehouseId;
    dlg.bIsSnScan = request.snScan;
    if (dlg.exec() != QDialog::Accepted)
        return std::nullopt;
    // Called while dlg still exists: its grid is destroyed when this function returns, so the
    // callback must not keep the reference.
    if (request.onChosen)
        request.onChosen(dlg.gdGrid);
    return dlg.GetSpCode();
}

std::optional<Partner> partner(QWidget *parent)
{
    TfrmSelectCustom dlg(parent);
    if (dlg.exec() != QDialog::Accepted)
        return std::nullopt;
    return dlg.chosen();
}

std::optional<QString> employee(QWidget *parent)
{
    TfrmSelectEmp dlg(parent);
    if (dlg.exec() != QDialog::Accepted)
        return std::nullopt;
    return dlg.GetEmpCode();
}

std::optional<QString> fee(QWidget *parent)
{
    TfrmSelectFee dlg(parent);
    if (dlg.exec() != QDialog::Accepted)
        return std::nullopt;
    return dlg.FstrFeeName;
}

std::optional<OrderChoice> orderLines(int billFlag, QWidget *parent)
{
    TfrmSelectDBill dlg(parent);
    dlg.BillFlag = billFlag;
    if (dlg.exec() != QDialog::Accepted || !dlg.FIsSelect)
        return std::nullopt;
    OrderChoice c;
    c.orderCode = dm->dsQrySelectDBill.AsString(QStringLiteral("订货单号")).trimmed();
    // Both pointers lead into dm, not into dlg, so they stay valid after the dialog is gone and
    // are not the caller's to delete.
    c.orders = &dm->dsQrySelectDBill;
    c.lines = &dm->dsQrySelectDBill2;
    return c;
}

std::optional<PriceChoice> price(const PriceRequest &request, QWidget *parent)
{
    TfrmQueryPrice dlg(parent);
    // The query must be set and run with success before anything is shown; if SetQuery refuses,
    // BitBtn1Click is not run at all.
    if (!dlg.SetQuery(request.billTable, request.spCode, request.unitCode) || !dlg.BitBtn1Click())
        return std::nullopt;
    if (dlg.exec() != QDialog::Accepted || dlg.FstrPrice.isEmpty())
        return std::nullopt;
    return PriceChoice{dlg.FstrPrice, dlg.FJK, dlg.FJKPrice};
}
std::optional<QString> lookup(int kind, QWidget *parent)
{
    // Pick reports only a text, so a blank name is the sign that nothing was chosen.
    const QString name = TfrmGroup::Pick(kind, parent).trimmed();
    if (name.isEmpty())
        return std::nullopt;
    return name;
}
} // namespace

void installPickers()
{
    setGoodsPicker(&goods);
    setPartnerPicker(&partner);
    setEmployeePicker(&employee);
    setFeePicker(&fee);
    setOrderLinesPicker(&orderLines);
    setPricePicker(&price);
    setLookupPicker(&lookup);
}
