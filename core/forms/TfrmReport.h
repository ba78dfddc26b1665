#pragma once
#include "core/forms/TfrmBase.h"
#include "core/report/ReportKinds.h"
#include "platform/db/DataSet.h"
#include "platform/report/Engine.h"

#include <QComboBox>
#include <QDateTime>
#include <memory>
#include <optional>

class QPushButton;
class QTreeWidget;
class QLabel;

// The printer box: opening its list fills it with the installed printers.
class TPrinterBox : public QComboBox {
    Q_OBJECT
public:
    using QComboBox::QComboBox;
    void showPopup() override;
    // Refills the list, keeping the text shown; false after the error box.
    bool refill();
};

// "报表输出": every printout of the program. The caller creates it, calls ShowReport and
// frees it.
class TfrmReport : public TfrmBase {
    Q_OBJECT
public:
    explicit TfrmReport(QWidget *parent = nullptr);
    ~TfrmReport() override;

    // List pages (bill kinds, with the code under the cursor) and report pages (report
    // kinds, empty code, FBeginDate/FEndDate set first). False when no dialog was shown.
    bool ShowReport(TBillType BillType, const QString &sBillCode);
    // Entry forms: their own header ("主表") and lines ("从表").
    bool ShowReport(TBillType BillType, db::DataSet *ado1, db::DataSet *ado2);

    void btnYesClick();
    void btnPrintClick();

    // Lays the selected template out over the bound sets, its pages made as they are asked
    // for (so of use while the sets stay as they are); nothing after a box that says why.
    std::optional<report::Document> prepareReport();

    QLabel *Label1 = nullptr;
    TPrinterBox *ComboBox1 = nullptr;
    QTreeWidget *ltvReport = nullptr;
    QPushButton *btnYes = nullptr;
    QPushButton *btnPrint = nullptr;
    QPushButton *btnExit = nullptr;

    db::DataSet ADODataSet2;
    QString FstrReportFileName;
    std::optional<TBillType> MyBillType;
    QDateTime FBeginDate;
    QDateTime FEndDate;
    // Auto columns of report templates: the fields of the caller's grid and their titles.
    QStringList Columns;
    QStringList Captions;
    // What the last run printed or previewed (tests read it); the preview shows this one. It
    // reads the dialog's sets: of use while the dialog lives.
    std::shared_ptr<const report::Document> LastDocument;

private:
    bool start(TBillType kind);
    void printerChosen(int index);

    TBillType m_kind = btBOM;
    db::DataSet *m_master = nullptr;
    db::DataSet *m_detail = nullptr;
    QStringList m_entries;
};
