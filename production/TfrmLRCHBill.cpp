#include "production/TfrmLRCHBill.h"
#include "production/ProductionBills.h"

namespace {
TfrmMaterialBill::Traits issueTraits()
{
    TfrmMaterialBill::Traits t;
    t.dir = MaterialPosting::Issue;
    t.addCaption = QStringLiteral("新建领料单");
    t.editCaption = QStringLiteral("编辑领料单");
    t.viewCaption = QStringLiteral("浏览领料单");
    t.personColumn = QStringLiteral("LRMan");
    t.personLabel = QStringLiteral("领料人");
    t.noPerson = QStringLiteral("请选择领料人。");
    t.depotLabel = QStringLiteral("领料部门");
    t.noDepot = QStringLiteral("请选择领料部门。");
    t.ckColumn = QStringLiteral("CKid");
    t.ckLabel = QStringLiteral("领料仓库");
    t.noCk = QStringLiteral("请选择领料仓。");
    t.otherName = QStringLiteral("cbbInCk");
    t.otherColumn = QStringLiteral("inCKID");
    t.otherLabel = QStringLiteral("收料仓库");
    t.noOther = QStringLiteral("请选择收料仓。");
    t.pickerKind = QStringLiteral("SX");
    t.fillWithWarehouse = false;
    t.stockQuestion = true;
    t.unsaved = QStringLiteral("本单据尚未保存，不能执行审核操作。");
    t.auditErrorBox = true;
    return t;
}
} // namespace

TfrmLRCHBill::TfrmLRCHBill(QWidget *parent) : TfrmMaterialBill(materialIssueBill(), issueTraits(), parent)
{
    cbbInCk = cbbOther;
}
