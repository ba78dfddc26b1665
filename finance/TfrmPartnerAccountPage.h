#pragma once
#include "core/forms/TfrmBaseQueryLeftManager.h"
#include "core/report/ReportKinds.h"
#include "finance/Settlement.h"

class DropDownCombo;
class QCheckBox;
class QComboBox;
namespace db { class DataSet; }

// Receivable and payable statements (bill by bill, partner and handler filters, "查看") and
// ledgers (per partner); the settle state filters both.
class TfrmPartnerAccountPage : public TfrmBaseQueryLeftManager {
    Q_OBJECT
public:
    enum class View { Statement, Ledger };
    TfrmPartnerAccountPage(View view, Settlement::Side side, QWidget *parent = nullptr);

    QCheckBox *btnUnit = nullptr, *btnMan = nullptr, *btnState = nullptr;
    DropDownCombo *cbbUnit = nullptr, *cbbMan = nullptr;
    QComboBox *cbbState = nullptr;

    void ViewRecord() override;
    void RefreshRecord() override;
    void PrintRecord() override;

private:
    View m_view;
    Settlement::Side m_side;
    db::DataSet *m_set = nullptr;
    TBillType m_printKind;
    QString m_sums;
};
