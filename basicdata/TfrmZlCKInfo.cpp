/*
 * Sets up the warehouse page: the constructor fills one MasterPage with the table, columns, delete
 * checks and edit dialog, and passes it to the base page through setPage. The default mark is
 * worked out from the settings for each row, and the delete checks are gathered from the bill
 * definitions. ViewRecord puts one check in front of the base method.
 */
#include "basicdata/TfrmZlCKInfo.h"
#include "basicdata/TfrmEditCKInfo.h"
#include "core/bill/BillTypes.h"
#include "core/data/Tdm.h"
#include "core/forms/MsgBox.h"
#include "core/system/Globals.h"

TfrmZlCKInfo::TfrmZlCKInfo(QWidget *parent) : TfrmBaseBaseInfoNotLeftManager(parent)
{
    setObjectName(QStringLiteral("frmZlCKInfo"));
    setWindowTitle(QStringLiteral("存货仓库管理"));
    MasterPage p;
    p.menuName = QStringLiteral("mmCkInfo");
    p.pleaseWait = true;
    // Without a data module the page gets a null dataset instead of an address taken through a
    // null pointer.
    p.dataSet = dm ? &dm->dsQryZlCKInfo : nullptr;
    p.table = QStringLiteral("ZlCKInfo");
    p.keyField = QStringLiteral("ID");
    p.columns = {{QStringLiteral("ID"), QStringLiteral("仓库ID")},
                 {QStringLiteral("CKName"), QStringLiteral("仓库名称")},
                 {QStringLiteral("CKMan"), QStringLiteral("仓库管理员")},
                 {QStringLiteral("CKLinkMan"), QStringLiteral("联系人")},
                 {QStringLiteral("CKPhone"), QStringLiteral("联系电话")},
                 {QStringLiteral("CKAddr"), QStringLiteral("所在地址")},
                 {QStringLiteral("CKNote"), QStringLiteral("备注")},
                 {QStringLiteral("InputDate"), QStringLiteral("录入时间")},
                 {QStringLiteral("LastDate"), QStringLiteral("最后修改时间")},
                 {QStringLiteral("OperMan"), QStringLiteral("操作员")},
                 {QStringLiteral("IfDefault"), QStringLiteral("是否默认")}};
    p.noRowMessage = QStringLiteral("当前没有仓库位置管理记录。");
    // The default warehouse is kept by name in the settings; its stored flag is never written.
    p.shownColumn = QStringLiteral("IfDefault");
    // G.DefaultCK is read at each call, so a changed default needs no new page. Both names are
    // trimmed, and an empty setting marks no row, not even one with a blank name.
    p.shownValue = [](const db::DataSet &ds, int row) {
        const QString name = G.DefaultCK.trimmed();
        return QVariant(!name.isEmpty() && ds.Value(row, QStringLiteral("CKName")).toString().trimmed() == name);
    };
    // Every bill header or line and every stock row that names a warehouse keeps it.
    for (const BillDef &d : BillTypes::all())
        for (const auto &[table, column] : d.warehouseColumns())
            p.usedBy.push_back({table, column});
    p.usedBy.push_back({QStringLiteral("StockInfo"), QStringLiteral("StockID")});
    p.usedMessage = QStringLiteral("该仓库已经开始在使用，不能删除，如不使用请修改为停用状态。");
    p.deleteQuestion = QStringLiteral("是否真的要删除当前选中的仓库位置管理记录。");
    p.dialog = [](QWidget *parent) { return new TfrmEditCKInfo(parent); };
    setPage(p);
}

void TfrmZlCKInfo::ViewRecord()
{
    // With no current row the field is never read and the base method takes over; only a selected
    // row with a blank name stops here.
    if (hasCurrentRow() && page().dataSet->AsString(QStringLiteral("CKName")).trimmed().isEmpty())
        return void(ShowWarning(page().noRowMessage, QStringLiteral("系统警告")));
    TfrmBaseBaseInfoNotLeftManager::ViewRecord();
}
