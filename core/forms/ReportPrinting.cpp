/*
 * Runs a fresh TfrmReport for each print request, parented to the window in front. A stored bill
 * goes by kind and code, an entry form's bill by two datasets that are first read again from the
 * database, and a list report by its dates and the grid's visible columns. A print counts as done
 * when ShowReport succeeds and the dialog holds a LastDocument.
 */
#include "core/forms/ReportPrinting.h"
#include "core/data/Tdm.h"
#include "core/forms/MsgBox.h"
#include "core/forms/TfrmReport.h"
#include "core/report/ReportSets.h"
#include "core/text/Common.h"
#include "platform/ui/DBGridEh.h"

#include <QApplication>
#include <algorithm>

namespace {

QWidget *parentWindow()
{
    // The modal dialog comes first: it blocks the other windows, so a box belonging to one of them
    // could open out of reach.
    QWidget *w = QApplication::activeModalWidget();
    return w ? w : QApplication::activeWindow();
}

// The header set of an entry form's bill: the list set's select (the advance bills read
// theirs from the receipt and payment sets).
const db::DataSet *headerDesign(TBillType kind)
{
    // Null here ends up as the "no print format" error in printBillData.
    if (!dm)
        return nullptr;
    if (kind == btSXYS)
        return &dm->dsQryrsMoney;
    if (kind == btJHYF)
        return &dm->dsQryRFMoney;
    return report::kindDataSet(*dm, kind);
}

} // namespace

bool ReportPrinting::printBill(TBillType kind, const QString &code)
{
    db::DataSet *master = dm ? report::kindDataSet(*dm, kind) : nullptr;
    // Tests that the kind's own set stands on a row; it does not compare that row with the code.
    if (!master || !master->Active() || master->RecNo() < 0) {
        ShowWarning(QStringLiteral("没有数据可打印。"), QStringLiteral("系统警告"));
        return false;
    }
    if (code.trimmed().isEmpty())
        return false;
    TfrmReport dlg(parentWindow());
    return dlg.ShowReport(kind, code) && dlg.LastDocument != nullptr;
}

bool ReportPrinting::printBillData(TBillType kind, db::DataSet &header, db::DataSet &lines)
{
    const db::DataSet *design = headerDesign(kind);
    QString code;
    // Read before header is closed below, since closing gives up the row the code comes from.
    if (header.Active() && header.RecNo() >= 0 && header.HasField(QStringLiteral("BillCode")))
        code = header.AsString(QStringLiteral("BillCode")).trimmed();
    try {
        // Thrown inside the try so that it shares the error box of a failed query.
        if (!design)
            throw db::DbError(QStringLiteral("该单据没有打印格式"));
        // Printed as stored: a bill the form has not saved yet is not found.
        header.Close();
        // dm is set here: without it headerDesign gives null and the throw above has left already.
        if (!header.connection())
            header.setConnection(&dm->ADOCon);
        header.setCommandText(CutWhere(design->designText()) + QStringLiteral(" WHERE BillCode = :sCode"));
        header.clearBinds();
        header.bind(QStringLiteral(":sCode"), code);
        header.Open();
        lines.Close();
        const QString linesSql = report::linesStatement(kind);
        // A kind without a lines statement leaves lines closed, yet it is still passed to the
        // report.
        if (!linesSql.isEmpty()) {
            if (!lines.connection())
                lines.setConnection(&dm->ADOCon);
            lines.setCommandText(linesSql);
            lines.clearBinds();
            lines.bind(QStringLiteral(":sCode"), code);
            lines.Open();
        }
    } catch (const db::DbError &e) {
        ShowError(QStringLiteral("打印出错,读取系统表失败，错误信息：") + QString::fromStdString(e.what()),
                  QStringLiteral("错误提示"));
        return false;
    }
    if (header.IsEmpty()) {
        ShowWarning(QStringLiteral("不能执行打印，系统找不到该单据，请保存本单据再执行打印。"), QStringLiteral("系统警告"));
        return false;
    }
    header.First();
    TfrmReport dlg(parentWindow());
    return dlg.ShowReport(kind, &header, &lines) && dlg.LastDocument != nullptr;
}

bool ReportPrinting::printReport(TBillType kind, const QDate &from, const QDate &to, const DBGridEh &grid)
{
    TfrmReport dlg(parentWindow());
    // Both are the first moment of their day, so FEndDate marks the start of the last day.
    dlg.FBeginDate = from.startOfDay();
    dlg.FEndDate = to.startOfDay();
    // Auto columns follow the grid: its shown columns in their order, under their titles.
    auto &g = const_cast<DBGridEh &>(grid);
    // Pairs of visual position and column index, sorted by position. With A, B, C where C was
    // dragged to the front and B is hidden, (1,0) and (0,2) sort to C, A.
    std::vector<std::pair<int, int>> shown;
    for (int c = 0; c < int(g.columns().size()); ++c)
        if (g.columnVisible(c))
            shown.emplace_back(g.visualPosition(c), c);
    std::sort(shown.begin(), shown.end());
    for (const auto &[pos, c] : shown) {
        dlg.Columns << g.columns()[c].FieldName;
        dlg.Captions << g.columns()[c].Title;
    }
    return dlg.ShowReport(kind, QString()) && dlg.LastDocument != nullptr;
}

void ReportPrinting::install()
{
    // Static, so the pointer given to the seam stays valid after this returns.
    static ReportPrinting printing;
    report::setPrintHandler(&printing);
}
