#pragma once
#include "core/forms/TfrmBaseQueryLeftManager.h"
#include "core/report/ReportDef.h"

#include <QHash>

#include <utility>
#include <vector>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QRadioButton;

// Every report page: a ReportDef read into its panel, statement, grid, footer and buttons.
class TfrmReportPage : public TfrmBaseQueryLeftManager {
    Q_OBJECT
public:
    explicit TfrmReportPage(report::ReportDef def, QWidget *parent = nullptr);
    ~TfrmReportPage() override;

    const report::ReportDef &def() const { return m_def; }
    db::DataSet *dataSet() const { return m_set; }
    // The panel's values as a refresh reads them.
    report::ReportInput input() const;

    void ViewRecord() override;
    void RefreshRecord() override;
    void PrintRecord() override;

    struct FilterRow {
        QCheckBox *check = nullptr;
        QComboBox *combo = nullptr;
    };
    std::vector<FilterRow> filterRows;
    QRadioButton *RadioButton1 = nullptr, *RadioButton2 = nullptr, *RadioButton3 = nullptr;
    QComboBox *cbbType = nullptr;                        // statistics
    QRadioButton *btnSXCH = nullptr, *btnSXTH = nullptr; // period sales
    QComboBox *cbbPreset = nullptr;                      // cbbMonth, cbbYear

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void buildFilters();
    void buildChoices();
    void applyDisplay();
    void showFailure(const QString &reason);

    report::ReportDef m_def;
    db::DataSet *m_set = nullptr;
    // The columns whose width the page's saved layout gives, with that width.
    std::vector<std::pair<int, int>> savedWidths() const;
    // Widths a fit leaves alone, by field: the saved layout's, read once, and each the user sets.
    QHash<QString, int> m_heldWidths;
    bool m_fitting = false;     // the page itself is setting widths
    int m_readDone = 0;         // the listener that sums and fits once every row is read
    bool m_shownOnce = false;   // the saved layout's widths have been read
};
