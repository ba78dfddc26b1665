#pragma once
#include "core/forms/TfrmBase.h"

class DBGridEh;
class QPushButton;

// "库存警报": the stock rows outside their goods' limits, as Tdm::IfShowStockWarning left
// them in dsQryShowWarning. Changes nothing.
class TfrmShowStockWarning : public TfrmBase {
    Q_OBJECT
public:
    explicit TfrmShowStockWarning(QWidget *parent = nullptr);

    DBGridEh *DBGrid = nullptr;
    QPushButton *btnYes = nullptr;   // "知道了"
    QPushButton *BitBtn1 = nullptr;  // "导出Excel"

protected:
    void showEvent(QShowEvent *event) override;
    void done(int result) override;
};
