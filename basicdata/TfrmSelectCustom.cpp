/*
 * Sets up a partner picker by describing it to TfrmSelectBase and keeping the result.
 * partnerPage() fills the SelectPage that the constructor hands to the base, and ado_ds is a
 * reference to the base's own dataset, not a second one. On confirmation the current row is copied
 * into plain members, which the getters and chosen() return without touching the dataset again. On
 * cancellation the same members are reset and the dataset is closed.
 */
#include "basicdata/TfrmSelectCustom.h"
#include "basicdata/PickerEntryDialogs.h"
#include "core/data/Tdm.h"

namespace {
// YsMoney, YfMoney and CusPrice have no grid column, but Confirmed() reads them from the current
// row, so they must stay in this list.
const QString CustomSelect = QStringLiteral(
    "SELECT CusCode, CusName, CusMan, CusAddr, CusPhone, CusEmail, CusUrl, CusFax, YsMoney, YfMoney, CusPrice "
    "FROM ZlCustom");

SelectPage partnerPage()
{
    SelectPage p;
    p.formName = QStringLiteral("frmSelectCustom");
    p.caption = QStringLiteral("往来单位选择");
    p.clientSize = QSize(919, 505);
    p.hint = QStringLiteral("双击可选中往来单位信息");
    p.ownSelect = CustomSelect;
    auto col = [](const char *field, const char *title) {
        return gridColumn(QString::fromLatin1(field), QString::fromUtf8(title));
    };
    p.columns = {col("CusCode", "往来单位简码"), col("CusName", "往来单位名称"), col("CusMan", "联系人"),
                 col("CusAddr", "联系地址"), col("CusPhone", "联系电话"), col("CusEmail", "电子邮箱"),
                 col("CusUrl", "企业网址"), col("CusFax", "传真号码")};
    p.classTable = QStringLiteral("ZlCustomClass");
    p.stateColumn = QStringLiteral("CusState");
    p.activeValue = QStringLiteral("启用");
    // IMCode is searched although it is neither selected nor displayed, so a row can match on text
    // the user does not see.
    p.searchColumns = {QStringLiteral("CusCode"), QStringLiteral("CusName"), QStringLiteral("CusMan"),
                       QStringLiteral("CusPhone"), QStringLiteral("CusAddr"), QStringLiteral("IMCode")};
    p.keyName = QStringLiteral("edtCustom");
    p.keyHint = QStringLiteral("输入编码、名称、联系人、电话等关键字按回车键搜索");
    p.emptyMessage = QStringLiteral("没有往来单位信息。");
    p.freeDoubleClickConfirms = true;
    p.addName = QStringLiteral("btnAddUnit");
    p.addCaption = QStringLiteral("新客户供应商录入(&A)");
    p.addMenu = QStringLiteral("mmCustom");
    p.addPageDataSet = dm ? &dm->dsQryZlCustom : nullptr;
    p.addDialog = &newPartnerEntry;
    return p;
}
} // namespace

TfrmSelectCustom::TfrmSelectCustom(QWidget *parent)
    : TfrmSelectBase(partnerPage(), parent), ado_ds(data())
{
    tvClass = tree;
    edtCustom = keyBox;
    btnAddUnit = btnAdd;
    btnClose = btnCancel;
}

void TfrmSelectCustom::Confirmed()
{
    // Both parts are trimmed before joining: code " K01 " and name "North " give "K01)North".
    FstrCusCode = ado_ds.AsString(QStringLiteral("CusCode")).trimmed() + QLatin1Char(')')
        + ado_ds.AsString(QStringLiteral("CusName")).trimmed();
    FYsMoney = ado_ds.AsMoney(QStringLiteral("YsMoney"));
    FYfMoney = ado_ds.AsMoney(QStringLiteral("YfMoney"));
    m_chosen.CusCode = ado_ds.AsString(QStringLiteral("CusCode")).trimmed();
    m_chosen.CusName = ado_ds.AsString(QStringLiteral("CusName")).trimmed();
    m_chosen.CusMan = ado_ds.AsString(QStringLiteral("CusMan")).trimmed();
    m_chosen.CusAddr = ado_ds.AsString(QStringLiteral("CusAddr")).trimmed();
    m_chosen.CusPhone = ado_ds.AsString(QStringLiteral("CusPhone")).trimmed();
    m_chosen.CusPrice = ado_ds.AsMoney(QStringLiteral("CusPrice"));
    // Reuses the amounts read above, so chosen() and the two money getters agree.
    m_chosen.YsMoney = FYsMoney;
    m_chosen.YfMoney = FYfMoney;
}

void TfrmSelectCustom::Cancelled()
{
    // No stale row is left for a bill to copy contact data or discount from.
    FstrCusCode.clear();
    FYsMoney = db::Money();
    FYfMoney = db::Money();
    m_chosen = Pickers::Partner{};
    ado_ds.Close();
}
