#pragma once
#include "core/forms/TfrmBase.h"

class DBGridEh;
class QPushButton;
class QSplitter;

// The order-line picker "订单选择": the open orders the caller loaded into
// dm->dsQrySelectDBill above, the outstanding lines of the current one below, ticked.
class TfrmSelectDBill : public TfrmBase {
    Q_OBJECT
public:
    explicit TfrmSelectDBill(QWidget *parent = nullptr);
    ~TfrmSelectDBill() override;

    int BillFlag = 1;          // 1 purchase orders, 2 sales orders
    bool FIsSelect = false;    // confirmed with at least one ticked line

    DBGridEh *DBGrid = nullptr;
    DBGridEh *DBGridDetail = nullptr;
    QSplitter *Splitter1 = nullptr;
    QPushButton *btnSelect = nullptr;

    // The outstanding lines of the current order into dsQrySelectDBill2, all ticked.
    void LoadLines();
    void btnSelectClick();

    // The fields of the in-memory lines set.
    static void CreateLines();

protected:
    void showEvent(QShowEvent *event) override;

public:
    void done(int r) override;

private:
    int m_listener = 0;
    bool m_shown = false;
    bool m_saved = false;
    QString m_linesOf;         // the order whose lines are shown
};
