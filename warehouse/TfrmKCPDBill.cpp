/*
 * Fills and keeps up the lines of a stocktaking bill. Goods picked in the selection grid pass from
 * FillSpToGrid to fillCounted, which reads each one's texts and book quantity with bookRow and
 * writes them with putLine. A change of warehouse first goes through warehouseMayChange;
 * warehouseChosen then reads the lines again the same way. Both paths end in recompute, which sets
 * the difference from the count and the book quantity in the grid cells.
 */
#include "warehouse/TfrmKCPDBill.h"

#include "core/bill/EntryGrid.h"
#include "core/data/Tdm.h"
#include "core/forms/MsgBox.h"
#include "core/system/Globals.h"
#include "platform/db/DataSet.h"
#include "platform/db/Query.h"
#include "platform/ui/DBGridEh.h"
#include "platform/ui/StringGrid.h"
#include "core/bill/BillTypes.h"

namespace {

const QString NoRow = QStringLiteral("该仓库下没有此货品存在。");

} // namespace

TfrmKCPDBill::TfrmKCPDBill(QWidget *parent) : TfrmStockBillInput(BillTypes::find(QStringLiteral("KCPD")), parent) {}

// Joins the goods item to its stock row in the warehouse goodsWarehouse() gives, so a missing
// goods record and a missing stock row both return false, with out untouched. A database failure
// reaches the caller as db::DbError.
bool TfrmKCPDBill::bookRow(const QString &code, QVariantMap &out) const
{
    db::Query q(dm->ADOCon, QStringLiteral("SELECT a.SpCode, a.SpName, a.SpColor, a.SpKg, a.SpDW, b.SpCount "
                                           "FROM ZlSpInfo a, StockInfo b WHERE a.SpCode = b.SpCode "
                                           "AND a.SpCode = :sCode AND b.StockID = :iID"));
    q.bind(QStringLiteral(":sCode"), code.trimmed()).bind(QStringLiteral(":iID"), goodsWarehouse()).exec();
    if (!q.next())
        return false;
    out.clear();
    for (const char *f : {"SpCode", "SpName", "SpColor", "SpKg", "SpDW"})
        out.insert(QString::fromLatin1(f), q.str(QString::fromLatin1(f)).trimmed());
    out.insert(QStringLiteral("SpCount"), EntryGrid::plainNumber(db::Money::fromVariant(q.value(QStringLiteral("SpCount"))).toVariant()));
    return true;
}

void TfrmKCPDBill::putLine(int row, const QVariantMap &g)
{
    // The order is that of grid columns 1 to 5: SpCode goes to 1, SpDW to 5. SpPDQty is not
    // written, so a count already entered survives a new reading of the book quantity.
    const char *fields[] = {"SpCode", "SpName", "SpColor", "SpKg", "SpDW"};
    for (int c = 0; c < 5; ++c)
        strGrid->setCells(c + 1, row, g.value(QString::fromLatin1(fields[c])).toString());
    strGrid->setCells(column(QStringLiteral("SpSysQty")), row, g.value(QStringLiteral("SpCount")).toString());
}

void TfrmKCPDBill::FillSpToGrid(const QString &, const QString &, QTableView *gdGrid, int)
{
    auto *grid = qobject_cast<DBGridEh *>(gdGrid);
    if (!grid || !grid->dataSet())
        return;
    db::DataSet *ds = grid->dataSet();
    std::vector<QString> codes;
    const int field = ds->FieldIndex(QStringLiteral("SpCode"));
    for (int row : grid->SelectedRows())
        codes.push_back(ds->Value(row, field).toString().trimmed());
    fillCounted(codes);
}

void TfrmKCPDBill::fillCounted(const std::vector<QString> &codes)
{
    if (codes.empty() || !dm)
        return;
    // Row 0 is the heading, so the current line is taken as 1 at the least.
    const int current = std::max(1, strGrid->Row());
    // A goods item on another line stops the whole fill, whatever SameRec says.
    for (int r = 1; r < strGrid->RowCount(); ++r) {
        if (r == current || !lineInUse(r))
            continue;
        for (const QString &code : codes)
            if (strGrid->Cells(column(QStringLiteral("SpCode")), r).trimmed() == code)
                return void(ShowWarning(QStringLiteral("表格中已存在相同编码的货品信息，请重新选择。编码：") + code,
                                        QStringLiteral("系统警告")));
    }
    for (const QString &code : codes) {
        int target = -1;
        // A single item goes into the current line even if that is in use; several go into free
        // lines, searched from row 1 again for each item.
        if (codes.size() == 1) {
            target = current;
        } else {
            for (int r = 1; r < strGrid->RowCount() && target < 0; ++r)
                if (!lineInUse(r))
                    target = r;
            if (target < 0)
                return void(ShowWarning(
                    QStringLiteral("当前表格不足填充您所选择的货品，部份选择的货品行被载断，请在下一张单中录入。"),
                    QStringLiteral("系统警告")));
        }
        QVariantMap g;
        try {
            if (!bookRow(code, g)) {
                ShowWarning(NoRow, QStringLiteral("系统警告"));
                // An item without a stock row is passed over and the rest go on, whereas a
                // database failure ends the fill.
                continue;
            }
        } catch (const db::DbError &e) {
            return void(ShowError(e.message(), QStringLiteral("错误提示")));
        }
        putLine(target, g);
    }
    recompute();
}

// Asks only when a line in use already has a count; without one the warehouse changes at once.
bool TfrmKCPDBill::warehouseMayChange(int)
{
    // Counts recorded against one warehouse's book are not silently re-read against another.
    for (int r = 1; r < strGrid->RowCount(); ++r)
        if (lineInUse(r) && !strGrid->Cells(column(QStringLiteral("SpPDQty")), r).trimmed().isEmpty())
            return ShowQuestion(QStringLiteral("更换盘点仓库将按新仓库重新读取各行的系统库存和损溢数量，是否继续？"),
                                QStringLiteral("系统询问"));
    return true;
}

void TfrmKCPDBill::warehouseChosen(int)
{
    // The book quantities of the warehouse now counted; goods it holds no row of leave the bill.
    if (!dm || FOpt == otView)
        return;
    // Counts stay while book quantities change: a count of 12 against a book of 15 is -3, and
    // against the new warehouse's 10 it becomes 2.
    for (int r = 1; r < strGrid->RowCount(); ++r) {
        if (!lineInUse(r))
            continue;
        QVariantMap g;
        try {
            if (bookRow(strGrid->Cells(column(QStringLiteral("SpCode")), r), g)) {
                putLine(r, g);
                continue;
            }
        } catch (const db::DbError &e) {
            return void(ShowError(e.message(), QStringLiteral("错误提示")));
        }
        ShowWarning(NoRow + QStringLiteral("编码：") + strGrid->Cells(column(QStringLiteral("SpCode")), r).trimmed(), QStringLiteral("系统警告"));
        // The whole line is emptied, its count included, as there is no book quantity to hold it
        // against; column 0 is left alone.
        for (int c = 1; c < strGrid->ColCount(); ++c)
            strGrid->setCells(c, r, QString());
    }
    recompute();
}

void TfrmKCPDBill::recompute()
{
    // Turns a call made while the loop is running, such as one set off by writing a cell, into a
    // no-op.
    if (m_recomputing)
        return;
    m_recomputing = true;
    for (int r = 1; r < strGrid->RowCount(); ++r) {
        auto cell = [&](int c) { return strGrid->Cells(c, r).trimmed(); };
        // A blank count is not taken as zero: with a book quantity of 10 that would give a loss of
        // 10 for goods not yet counted.
        if (cell(column(QStringLiteral("SpCode"))).isEmpty() || cell(column(QStringLiteral("SpName"))).isEmpty() || cell(column(QStringLiteral("SpPDQty"))).isEmpty() || cell(column(QStringLiteral("SpSysQty"))).isEmpty())
            continue;
        const db::Money diff = EntryGrid::cellMoney(cell(column(QStringLiteral("SpPDQty")))) - EntryGrid::cellMoney(cell(column(QStringLiteral("SpSysQty"))));
        strGrid->setCells(column(QStringLiteral("SpQty")), r, DataSetModel::formatValue(diff.toDouble(), G.CountSet));
    }
    m_recomputing = false;
}
