#include "production/TfrmSPCX.h"
#include "core/forms/MsgBox.h"
#include "production/ProductionBills.h"

TfrmSPCX::TfrmSPCX(QWidget *parent) : TfrmBaseDataLeftManager(parent)
{
    setObjectName(QStringLiteral("frmSPCX"));
    setWindowTitle(QStringLiteral("商品拆卸单据管理"));
    setBill(disassemblyBill());
}

void TfrmSPCX::EditRecord()
{
    // The edit names the bill otherwise than view and delete do.
    if (!hasCurrentRow())
        return void(ShowWarning(QStringLiteral("当前没有商品拆卸单记录。"), QStringLiteral("系统警告")));
    TfrmBaseDataLeftManager::EditRecord();
}
