#pragma once
#include "core/forms/TfrmBaseBaseInfoLeftManager.h"

class QCheckBox;
class QPushButton;

// The goods page "商品资料管理": goods of the chosen category, at most 50 rows at a time.
class TfrmZlSp : public TfrmBaseBaseInfoLeftManager {
    Q_OBJECT
public:
    explicit TfrmZlSp(QWidget *parent = nullptr);
    ~TfrmZlSp() override;

    static TfrmZlSp *frmZlSp;

    QPushButton *BitBtn2 = nullptr;   // "打印条码标签"
    QCheckBox *btnState = nullptr;    // "不显示已停用商品"

    using TfrmBaseBaseInfoLeftManager::BitBtn1Click;
    using TfrmBaseBaseInfoLeftManager::DelRecord;

protected:
    void RefreshRecord(const QString &AWhere) override;
    void showEvent(QShowEvent *event) override;

private:
    void btnStateClick();
};
