#pragma once
#include "core/forms/TfrmBase.h"

class QSplitter;
class QTableView;
namespace db {
class DataSet;
}

// The export behind every page's "导出": the user picks a new .xlsx file, the grid is written
// and the file may be opened; refusals and failures are shown. The dataset may be null (the
// grid's rows count).
void ExportGridToExcel(QTableView *grid, const db::DataSet *dataSet, const QString &sheetName);

// The left panel of a page, `width` wide, and the rest beside it in a splitter the user moves:
// a resize of the page goes to the rest, so the panel keeps the width the user left it at.
QSplitter *besidePanel(QWidget *panel, QWidget *rest, int width);

// A page of the main window: a maximised child window with its own tab. Closing it removes
// its tab and frees it.
class TfrmBaseManager : public TfrmBase {
    Q_OBJECT
public:
    explicit TfrmBaseManager(QWidget *parent = nullptr);
    ~TfrmBaseManager() override;

    // The tag that ties the page to its tab (given by PageHost::addPage).
    int tag() const { return m_tag; }
    void setTag(int tag) { m_tag = tag; }
    // Adds the page to the main window, when there is one, and keeps the tag it returns.
    bool showInHost();

    // Exports the grid to a workbook chosen by the user; dataset may be null (the grid's rows count).
    virtual void ToExcel(QTableView *DBGRID, const db::DataSet *AAdoDataSet, const QString &ASheetName);

protected:
    // Descendants that save a grid layout call this first.
    void closeEvent(QCloseEvent *event) override;

private:
    int m_tag = 0;
};
