#pragma once
#include "core/report/PrintSeam.h"

// The report dialog behind the print seam: each call creates, runs and frees TfrmReport.
class ReportPrinting : public report::PrintHandler {
public:
    bool printBill(TBillType kind, const QString &code) override;
    bool printBillData(TBillType kind, db::DataSet &header, db::DataSet &lines) override;
    bool printReport(TBillType kind, const QDate &from, const QDate &to, const DBGridEh &grid) override;

    // The program's handler, installed at start-up.
    static void install();
};
