#pragma once
#include "warehouse/TfrmStockPeriodPage.h"
#include "warehouse/StockFilterCombo.h"

#include <QColor>
#include <QHash>

class QLabel;

// "商品进出存汇总表": per warehouse and goods code, what came in and went out through each
// kind of audited bill in a period, the totals, the period's net change and the stock now.
class TfrmInOutSum : public TfrmStockPeriodPage {
    Q_OBJECT
public:
    explicit TfrmInOutSum(QWidget *parent = nullptr);

    void RefreshRecord() override;
    // The background of a measure column; invalid: the grid's own.
    QColor shadeOf(const QString &title) const { return m_shades.value(title); }

    QLabel *lblHint = nullptr;
    QCheckBox *btnSpCode = nullptr, *btnSpName = nullptr, *btnSpKg = nullptr, *btnColor = nullptr, *btnCK = nullptr;
    StockFilterCombo *cbbSpCode = nullptr, *cbbSpName = nullptr, *cbbkg = nullptr, *cbbColor = nullptr,
                     *cbbCK = nullptr;

private:
    QHash<QString, QColor> m_shades;
    FilterRow m_code, m_name, m_kg, m_color, m_ck;

    void showFailure(const QString &reason) override;
};
