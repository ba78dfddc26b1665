#pragma once
#include "core/forms/TfrmBase.h"
#include "platform/db/DataSet.h"

class DBGridEh;
class QPushButton;

// The fee-item picker "费用项目选择": one name of ZlFeeClass.
class TfrmSelectFee : public TfrmBase {
    Q_OBJECT
public:
    explicit TfrmSelectFee(QWidget *parent = nullptr);
    ~TfrmSelectFee() override;

    // The chosen fee item's trimmed name; empty without a choice.
    QString FstrFeeName;

    db::DataSet ADODataSet1;
    DBGridEh *DBGrid = nullptr;
    QPushButton *btnSelect = nullptr;
    QPushButton *btnClose = nullptr;
    QPushButton *BitBtn1 = nullptr;

    void LoadList();
    void DBGridDblClick();
    void btnCloseClick();
    void BitBtn1Click();

protected:
    bool FormKeyPress(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;

public:
    void done(int r) override;

private:
    bool m_shown = false;
};
