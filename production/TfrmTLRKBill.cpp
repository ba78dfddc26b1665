#include "production/TfrmTLRKBill.h"
#include "production/ProductionBills.h"

namespace {
TfrmMaterialBill::Traits returnTraits()
{
    TfrmMaterialBill::Traits t;
    t.dir = MaterialPosting::Return;
    t.addCaption = QStringLiteral("新建退料单");
    t.editCaption = QStringLiteral("编辑退料单");
    t.viewCaption = QStringLiteral("浏览退料单");
    t.personColumn = QStringLiteral("TLMan");
    t.personLabel = QStringLiteral("退料人");
    t.noPerson = QStringLiteral("请选择退料人。");
    t.depotLabel = QStringLiteral("退料部门");
    t.noDepot = QStringLiteral("请选择退料部门。");
    t.ckColumn = QStringLiteral("CKid");
    t.ckLabel = QStringLiteral("收料仓库");
    t.noCk = QStringLiteral("请选择收料仓。");
    t.otherName = QStringLiteral("cbboutck");
    t.otherColumn = QStringLiteral("outCKID");
    t.otherLabel = QStringLiteral("退料仓库");
    t.noOther = QStringLiteral("请选择退料仓。");
    t.pickerKind = QStringLiteral("JH");
    t.fillWithWarehouse = true;
    t.stockQuestion = false;
    t.unsaved = QStringLiteral("单据尚未保存，不能执行审核操作。");
    t.auditErrorBox = false;
    return t;
}
} // namespace

TfrmTLRKBill::TfrmTLRKBill(QWidget *parent) : TfrmMaterialBill(materialReturnBill(), returnTraits(), parent)
{
    cbboutck = cbbOther;
}
