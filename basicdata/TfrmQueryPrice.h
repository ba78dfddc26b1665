#pragma once
#include "core/forms/TfrmBase.h"
#include "platform/db/Query.h"

class DBGridEh;
class QDateEdit;
class QPushButton;

// The price history "近期价格比较" of one goods item with one partner on earlier bills of one
// trade kind, over dm->dsQryQueryPrice.
class TfrmQueryPrice : public TfrmBase {
    Q_OBJECT
public:
    explicit TfrmQueryPrice(QWidget *parent = nullptr);
    ~TfrmQueryPrice() override;

    // The bills to look at: header table of a trade kind, goods and partner codes. False for
    // a table that is not a trade kind.
    bool SetQuery(const QString &billTable, const QString &spCode, const QString &unitCode);

    // The chosen 单价, 折扣 and 折后价 as plain decimal text; FstrPrice is empty without a choice.
    QString FstrPrice;
    QString FJK;
    QString FJKPrice;

    QDateEdit *dt1 = nullptr;
    QDateEdit *dt2 = nullptr;
    QPushButton *BitBtn1 = nullptr;   // "查询"
    QPushButton *BitBtn2 = nullptr;   // "选择价格"
    DBGridEh *DBGridEh1 = nullptr;

    // "查询": the bills between the two dates; a failure is shown and the dialog stays.
    bool BitBtn1Click();
    void DBGridEh1DblClick();

public:
    void done(int r) override;

private:
    QString m_select;
    QString m_spCode;
    QString m_unitCode;
};
