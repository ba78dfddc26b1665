#pragma once
#include "core/bill/TfrmBaseDataLeftManager.h"

// "商品拆卸单据管理": the disassembly bills of a period with the parts of the current one.
class TfrmSPCX : public TfrmBaseDataLeftManager {
    Q_OBJECT
public:
    explicit TfrmSPCX(QWidget *parent = nullptr);
    void EditRecord() override;
};
