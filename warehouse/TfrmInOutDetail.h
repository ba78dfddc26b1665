#pragma once
#include "warehouse/TfrmStockPeriodPage.h"
#include "warehouse/StockFilterCombo.h"

class QRadioButton;

// "商品出入库明细报表": every stock movement of a period, line by line, with its warehouse,
// bill, date, type, state and signed quantity; narrowed by goods, warehouse and state.
class TfrmInOutDetail : public TfrmStockPeriodPage {
    Q_OBJECT
public:
    explicit TfrmInOutDetail(QWidget *parent = nullptr);

    void RefreshRecord() override;
    void PrintRecord() override;

    QCheckBox *btnSpCode = nullptr, *btnSpName = nullptr, *btnSpKg = nullptr, *btnCK = nullptr;
    StockFilterCombo *cbbSpCode = nullptr, *cbbSpName = nullptr, *cbbSpKg = nullptr, *cbbCK = nullptr;
    QRadioButton *RadioButton1 = nullptr, *RadioButton2 = nullptr, *RadioButton3 = nullptr;

private:
    void showFailure(const QString &reason) override;
    FilterRow m_code, m_name, m_kg, m_ck;
};
