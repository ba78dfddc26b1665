/*
 * Carries the work that forms with an editable lines grid have in common. Picked goods get their
 * rows from placeGoods, typed figures flow from the cell editor into the cell through
 * TypingFollower, and recomputeStockLines turns quantity and price into amounts and totals.
 * Figures run on two tracks, exact ten-thousandths in 128 bits and a plain double, so that a
 * number past the money range can still be shown. Row 0 holds the titles, column 0 the line
 * numbers and column 1 the goods code; a blank code marks a line as free.
 */
#include "core/bill/EntryGrid.h"

#include "core/data/Dialect.h"
#include "core/data/Tdm.h"
#include "core/forms/MsgBox.h"
#include "core/system/IniFile.h"
#include "core/text/Common.h"
#include "core/text/Formats.h"
#include "platform/db/Money.h"
#include "platform/ui/DBGridEh.h"
#include "platform/ui/StringGrid.h"

#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QStyledItemDelegate>

#include <QDir>
#include <algorithm>
#include <cmath>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QStyledItemDelegate>
#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <functional>
#include <QWidget>

namespace {
// Each key released in a cell editor of the grid's watched columns: the text goes into its
// cell, and the form's amounts follow.
class TypingFollower : public QObject {
public:
    TypingFollower(StringGrid *grid, std::vector<int> columns, std::function<void(int)> changed)
        : QObject(grid), m_grid(grid), m_columns(std::move(columns)), m_changed(std::move(changed))
    {
        // The filter sits on the application because cell editors come and go with each edit. As a
        // child of the grid it ends with the grid, and Qt then drops the filter.
        qApp->installEventFilter(this);
    }
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::KeyRelease)
            return false;
        auto *editor = qobject_cast<QLineEdit *>(watched);
        const int col = m_grid->Col(), row = m_grid->Row();
        // Only what the user typed: a key released over an editor just opened changes nothing.
        if (editor && editor->parentWidget() == m_grid->viewport() && editor->isVisible() && editor->isModified() && row >= 1
            && std::find(m_columns.begin(), m_columns.end(), col) != m_columns.end()
            && m_grid->Cells(col, row) != editor->text()) {
            // The view puts the cell's text into its editor again, caret at the end: the caret
            // and the selection go back where the user left them.
            const QString typed = editor->text();
            const int caret = editor->cursorPosition(), from = editor->selectionStart(),
                      length = int(editor->selectedText().size());
            // Writing the cell or running the callback may close the editor, which would leave a
            // plain pointer dangling.
            const QPointer<QLineEdit> kept(editor);
            m_grid->setCells(col, row, typed);
            m_changed(row);
            // Caret and selection are put back only while the editor still holds the typed text;
            // in another text the positions would mean nothing.
            if (kept && kept->text() == typed) {
                // selectionStart is -1 without a selection. A caret at the left end needs a
                // negative length: three characters selected leftwards down to position 1 come
                // back as setSelection(4, -3).
                if (from < 0)
                    kept->setCursorPosition(caret);
                else if (caret == from)
                    kept->setSelection(from + length, -length);
                else
                    kept->setSelection(from, length);
            }
        }
        // The key is never swallowed, so the editor still gets its release.
        return false;
    }

private:
    StringGrid *m_grid;
    std::vector<int> m_columns;
    std::function<void(int)> m_changed;
};

class NumberDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QWidget *w = QStyledItemDelegate::createEditor(parent, option, index);
        // An editor that is no line edit goes without the validator; otherwise the validator
        // belongs to the editor and ends with it.
        if (auto *e = qobject_cast<QLineEdit *>(w))
            e->setValidator(EntryGrid::numberValidator(e));
        return w;
    }
};
} // namespace

namespace EntryGrid {

QValidator *numberValidator(QObject *parent)
{
    // Any order of these characters passes, the empty text and "1-2." included, so whether the
    // text is a number is decided where the cell is read.
    return new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[-0-9.]*")), parent);
}

void followTyping(StringGrid *grid, const std::vector<int> &columns, const std::function<void(int row)> &changed)
{
    new TypingFollower(grid, columns, changed);
}

void numericKeys(StringGrid *grid, const std::vector<int> &columns)
{
    // One delegate serves all the columns. The grid owns it as its parent, since Qt takes no
    // ownership when a column's delegate is set.
    auto *numbers = new NumberDelegate(grid);
    for (int c : columns)
        grid->setItemDelegateForColumn(c, numbers);
}

// Walks the keys because a map lookup would heed their case. The first match in key order wins; an
// invalid QVariant means there is no such field.
QVariant goodsValue(const QVariantMap &g, const char *name)
{
    for (auto it = g.constBegin(); it != g.constEnd(); ++it)
        if (it.key().compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
            return it.value();
    return {};
}

std::vector<int> placeGoods(StringGrid *grid, const std::vector<QVariantMap> &goods, const FillRule &rule)
{
    std::vector<int> rows;
    if (goods.empty())
        return rows;
    // Row 0 is the title row, so without a current line the first line serves.
    const int cur = std::max(1, grid->Row());
    auto used = [grid](int r) { return !grid->Cells(1, r).trimmed().isEmpty(); };
    if (rule.checkDuplicates) {
        for (int r = 1; r < grid->RowCount(); ++r) {
            // A single item goes to the current line itself, so the code there is no clash; with
            // several goods the line is passed over only under exemptCurrent.
            if (!used(r) || (r == cur && (goods.size() == 1 || rule.exemptCurrent)))
                continue;
            for (const QVariantMap &g : goods) {
                const QString code = goodsValue(g, "SpCode").toString().trimmed();
                if (grid->Cells(1, r).trimmed() == code) {
                    ShowWarning(rule.duplicateText + code, QStringLiteral("系统警告"));
                    // One clash refuses the whole pick: no rows are given, not even for the goods
                    // that do not clash.
                    return {};
                }
            }
        }
    }
    // The current line is given even when it is in use.
    if (goods.size() == 1)
        return {cur};
    for (size_t i = 0; i < goods.size(); ++i) {
        int target = -1;
        for (int r = 1; r < grid->RowCount() && target < 0; ++r)
            if (!used(r) && std::find(rows.begin(), rows.end(), r) == rows.end())
                target = r;
        if (target < 0) {
            ShowWarning(rule.overflowText, QStringLiteral("系统警告"));
            break;
        }
        rows.push_back(target);
    }
    return rows;
}

void saveLayout(QWidget *form, StringGrid *grid, const QString &file)
{
    QDir().mkpath(QFileInfo(file).absolutePath());
    IniFile ini;
    ini.load(file);
    // The outer size, with the window frame.
    const QSize outer = form->frameGeometry().size();
    ini.writeInteger(QStringLiteral("FormXY"), QStringLiteral("x"), outer.width());
    ini.writeInteger(QStringLiteral("FormXY"), QStringLiteral("Y"), outer.height());
    // Widths are stored under the column's title, so they stay with a column whose position
    // changes.
    for (int c = 1; c < grid->ColCount(); ++c)
        ini.writeInteger(QStringLiteral("FormGrid"), grid->Cells(c, 0), grid->ColWidth(c));
    ini.save(file);   // a failure is not the user's concern
}

void restoreLayout(QWidget *form, StringGrid *grid, const QString &file)
{
    if (!QFile::exists(file))
        return;
    IniFile ini(file);
    if (ini.status() != IniFile::Status::Ok)
        return;   // a damaged file keeps the designed layout
    // The file holds the outer size; the frame's part of it is not the form's own. Before its
    // first showing a window's frame is unknown: another shown window's tells it.
    QSize frame = form->frameGeometry().size() - form->size();
    for (QWidget *w : QApplication::topLevelWidgets())
        if (frame.isNull() && w != form && w->isVisible())
            frame = w->frameGeometry().size() - w->size();
    // The default size is an outer size too: with a frame of 16 x 39, a missing size gives a form
    // of 846 x 491.
    form->resize(ini.readInteger(QStringLiteral("FormXY"), QStringLiteral("X"), 862) - frame.width(),
                 ini.readInteger(QStringLiteral("FormXY"), QStringLiteral("Y"), 530) - frame.height());
    const QStringList keys = ini.keys(QStringLiteral("FormGrid"));
    for (int c = 1; c < grid->ColCount(); ++c) {
        for (const QString &k : keys) {
            // Titles are compared without their surrounding blanks; a column the file does not
            // name keeps its width.
            if (k.trimmed() != grid->Cells(c, 0).trimmed())
                continue;
            bool ok = false;
            const int w = ini.readString(QStringLiteral("FormGrid"), k).trimmed().toInt(&ok);
            grid->setColWidth(c, ok ? w : 80);
        }
    }
}

bool openGoodsByKeyword(const QString &keyword, bool activeOnly)
{
    const QString k = keyword.trimmed();
    if (k.isEmpty() || !dm)
        return false;
    db::DataSet &ds = dm->dsQrySelectSp;
    ds.Close();
    // Built from the design text each time, so conditions of earlier searches do not pile up. The
    // brackets round the OR terms matter: without them the state condition would bind to the code
    // comparison alone.
    ds.setCommandText(CutWhere(ds.designText()) + QStringLiteral(" WHERE (")
                      + Dialect::likeCI(dm->ADOCon, QStringLiteral("IMCode"), QStringLiteral(":k1")) + QStringLiteral(" OR ")
                      + Dialect::likeCI(dm->ADOCon, QStringLiteral("SpName"), QStringLiteral(":k2")) + QStringLiteral(" OR ")
                      + Dialect::likeCI(dm->ADOCon, QStringLiteral("SpKg"), QStringLiteral(":k3"))
                      + QStringLiteral(" OR SpCode = :k4)")
                      + (activeOnly ? QStringLiteral(" AND SpState = :sstate") : QString()));
    // An earlier search may have bound :sstate, which this text lacks when activeOnly is off.
    ds.clearBinds();
    if (activeOnly)
        ds.bind(QStringLiteral(":sstate"), QStringLiteral("启用"));
    const QString pattern = Dialect::containsPattern(k);
    ds.bind(QStringLiteral(":k1"), pattern);
    ds.bind(QStringLiteral(":k2"), pattern);
    ds.bind(QStringLiteral(":k3"), pattern);
    // The code is compared with the bare keyword, so part of a code finds nothing by this term.
    ds.bind(QStringLiteral(":k4"), k);
    ds.Open();
    return true;
}

db::Money cellMoney(const QString &text)
{
    db::Money m;
    return db::Money::parse(text.trimmed(), &m) ? m : db::Money();
}

QString masked(const db::Money &m, const QString &mask) { return DataSetModel::formatValue(m.toDouble(), mask); }

namespace {
// A figure as typed: true with its value when it is a number, in range or not.
bool figure(const QString &text, db::Money *m, double *d)
{
    if (db::Money::parse(text, m)) {
        *d = m->toDouble();
        return true;
    }
    QString t = text.trimmed();
    t.remove(QLatin1Char(','));
    bool ok = false;
    *d = t.toDouble(&ok);
    *m = db::Money();
    return ok && std::isfinite(*d) && db::Money::isOutOfRange(text);
}
} // namespace

QString maskedProduct(const QString &a, const QString &b, const QString &mask)
{
    // Money keeps four places, so a mask with more is rounded at the fourth.
    const int places = std::clamp(CountDecimals(mask), 0, 4);
    db::Money x, y;
    double dx = 0, dy = 0;
    if (!figure(a, &x, &dx) || !figure(b, &y, &dy))
        return masked(db::Money(), mask);   // a text that is no number counts 0
    // Rounded once to the places shown, half to even.
    __int128 den = 1, up = 1;
    // The product of two raw values counts in units of 10^-8: den brings it to the places shown
    // and up brings that back to ten-thousandths. For 1.5 x 2.35 at two places, 15000 x 23500 =
    // 352500000, divided by 10^6 is 352.5, rounded to 352, times 100 gives 35200, shown as 3.52.
    for (int i = 0; i < 8 - places; ++i)
        den *= 10;
    for (int i = places; i < 4; ++i)
        up *= 10;
    const bool exact = !db::Money::isOutOfRange(a) && !db::Money::isOutOfRange(b);
    const __int128 raw = exact ? db::roundHalfEvenDiv128(__int128(x.raw()) * y.raw(), den) * up : 0;
    if (exact && db::Money::fits(raw))
        return masked(db::Money::fromRaw(std::int64_t(raw)), mask);
    // Beyond the range: the plain product, which the save refuses naming its line.
    return DataSetModel::formatValue(dx * dy, mask);
}

// Keeps the exact and the plain sum side by side. A figure beyond the range adds 0 to raw, so
// beyond marks raw as incomplete from then on, even if a later figure is subtracted again. A text
// that is no number leaves the sum as it was.
void Total::add(const QString &text, int sign)
{
    db::Money m;
    double d = 0;
    if (figure(text, &m, &d)) {
        raw += __int128(sign) * m.raw();
        wide += sign * d;
        beyond = beyond || db::Money::isOutOfRange(text);
    }
}

QVariant Total::value() const
{
    // The range is tested on the finished sum, so it may pass the limit midway and come back
    // within it.
    if (!beyond && db::Money::fits(raw))
        return db::Money::fromRaw(std::int64_t(raw)).toVariant();
    return wide;
}

// Goes through Total so that a single figure follows the same range rule as a sum; a text that is
// no number gives 0.
QVariant figureValue(const QString &text)
{
    Total t;
    t.add(text);
    return t.value();
}

QString masked(const Total &t, const QString &mask)
{
    // The same test as in Total::value, so the figure shown and the one stored switch to the plain
    // sum together.
    if (!t.beyond && db::Money::fits(t.raw))
        return masked(db::Money::fromRaw(std::int64_t(t.raw)), mask);
    return DataSetModel::formatValue(t.wide, mask);
}

StockTotals recomputeStockLines(StringGrid *grid, const StockColumns &c, const QString &moneyMask)
{
    const int cCode = c.code, cName = c.name, cQty = c.qty, cPrice = c.price, cMoney = c.money;
    StockTotals t;
    for (int r = 1; r < grid->RowCount(); ++r) {
        auto cell = [&](int c) { return grid->Cells(c, r).trimmed(); };
        if (cell(cCode).isEmpty())
            continue;
        // A line without a name keeps the amount it has, and that amount still counts in the
        // totals below.
        if (!cell(cName).isEmpty() && !cell(cQty).isEmpty() && !cell(cPrice).isEmpty()) {
            const QString shown = maskedProduct(cell(cQty), cell(cPrice), moneyMask);
            if (grid->Cells(cMoney, r) != shown)
                grid->setCells(cMoney, r, shown);
        }
        // The amount is read back from the cell as rounded, so the total equals the sum of the
        // lines shown: 3 x 0.335 under a two-place mask shows 1.00 and adds 1.00, not 1.005.
        if (!cell(cQty).isEmpty() && !cell(cPrice).isEmpty() && !cell(cMoney).isEmpty()) {
            t.qty.add(cell(cQty));
            t.money.add(cell(cMoney));
        }
    }
    return t;
}

bool linesNameTheirGoods(StringGrid *grid)
{
    if (!dm)
        return true;
    // Puts the cursor on the code cell of the refused line; the check stops at the first such
    // line, so one warning appears at a time.
    auto refuse = [grid](int r, const QString &text) {
        ShowWarning(text, QStringLiteral("系统警告"));
        grid->setFocus();
        grid->setCurrent(1, r);
        return false;
    };
    for (int r = 1; r < grid->RowCount(); ++r) {
        const QString code = grid->Cells(1, r).trimmed();
        if (code.isEmpty())
            continue;
        // A code typed over a filled line and never looked up: the rest is another goods'.
        if (grid->typed(1, r))
            return refuse(r, QStringLiteral("第%1行的货品编码已改动，请在编码栏按回车重新检索货品。").arg(r));
        // One query for each line in use, after the cheaper test of the typed mark.
        const QVariant n = dm->ADOCon.scalar(QStringLiteral("SELECT COUNT(*) FROM ZlSpInfo WHERE SpCode = :c"),
                                             {{QStringLiteral(":c"), code}});
        if (n.toInt() == 0) {
            // A long text pasted into the code cell is cut to 40 characters to keep the warning
            // readable.
            const QString shown = code.size() > 40 ? code.left(40) + QStringLiteral("…") : code;
            return refuse(r, QStringLiteral("第%1行的货品编码“%2”不存在，请重新选择货品。").arg(r).arg(shown));
        }
    }
    return true;
}

// Grid rows count the title row as 0 while removeRow counts from the first line, so grid row 3 is
// removed as 2. On the title row, or with no current row, nothing happens.
void deleteCurrentRow(StringGrid *grid)
{
    const int row = grid->Row();
    if (row < 1)
        return;
    // The lines below move up whole, what the user typed into them included.
    grid->removeRow(row - 1);
}

void appendRow(StringGrid *grid)
{
    const int last = grid->RowCount() - 1;
    const int next = last > 0 ? grid->Cells(0, last).toInt() + 1 : 1;
    grid->setRowCount(grid->RowCount() + 1);
    grid->setCells(0, grid->RowCount() - 1, QString::number(next));
}

// The number of rows stays; renumbering closes the gaps that deleted lines left.
void clearRows(StringGrid *grid)
{
    for (int r = 1; r < grid->RowCount(); ++r) {
        grid->setCells(0, r, QString::number(r));
        for (int c = 1; c < grid->ColCount(); ++c)
            grid->setCells(c, r, QString());
    }
}

QString plainNumber(const QVariant &v)
{
    db::Money m;
    if (!db::Money::fromVariant(v, &m))
        return v.toString();   // beyond the range: as stored, for the save to refuse
    QString s = m.toString(4);
    // Zeros are cut only behind a decimal point, so 12.5000 becomes 12.5 and 100.0000 becomes 100,
    // while a text without a point keeps its zeros.
    if (s.contains(QLatin1Char('.'))) {
        while (s.endsWith(QLatin1Char('0')))
            s.chop(1);
        if (s.endsWith(QLatin1Char('.')))
            s.chop(1);
    }
    return s == QStringLiteral("-0") ? QStringLiteral("0") : s;
}

QStyledItemDelegate *numberDelegate(QObject *parent) { return new NumberDelegate(parent); }

int shownLine(const StringGrid *grid, int row)
{
    // The number in the first column, where the form shows one (lines deleted above keep theirs).
    bool ok = false;
    // Blank text, other text and numbers below 1 all fall back to the grid row.
    const int n = grid->Cells(0, row).trimmed().toInt(&ok);
    return ok && n > 0 ? n : row;
}

QString notANumber(int row, const QString &title)
{
    return QStringLiteral("第%1行“%2”不是有效的数字，请重新输入。").arg(row).arg(title);
}

QString outOfRange(const QString &row, const QString &title)
{
    // Both texts go in with one arg call, so a % sign in the first is not taken for a place
    // marker.
    return QStringLiteral("第%1行的%2超出范围。").arg(row, title);
}

} // namespace EntryGrid
