#pragma once
#include "core/forms/TfrmBase.h"

#include <QVariantMap>
#include <vector>

class DBGridEh;
class QCheckBox;
class QDateEdit;
class QPushButton;

// "单据选择": the audited bills of one partner not fully settled, returns negated, several
// rows marked at once. FType "OUT" lists deliveries, sales returns and opening receivables,
// "IN" purchase receipts, purchase returns and opening payables; the caller reads the marked
// rows of dm->dsQrySelectBill after the dialog closes and closes that dataset.
class TfrmSelectBill : public TfrmBase {
    Q_OBJECT
public:
    explicit TfrmSelectBill(QWidget *parent = nullptr);
    ~TfrmSelectBill() override;

    QString FType;
    QString FCode;

    QCheckBox *btnCheck = nullptr;
    QDateEdit *dDate1 = nullptr, *dDate2 = nullptr;
    QPushButton *btnSearch = nullptr, *btnSelect = nullptr;
    DBGridEh *DBGrid = nullptr;

    // (Re)opens the list for FType, FCode and, while "过滤" is ticked, the dates.
    void ShowBillInfo();
    void btnSelectClick();
    // The marked rows, in the order they were marked, each by the list's column names.
    std::vector<QVariantMap> markedRows() const;

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    bool m_shown = false;
};
