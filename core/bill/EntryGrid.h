#pragma once
#include "platform/db/Money.h"

#include <QString>
#include <QVariantMap>
#include <functional>
#include <vector>

class QObject;
class QStyledItemDelegate;
class QValidator;
class QWidget;
class StringGrid;

// What the bill entry forms and the bill-of-materials editor share of their lines grid:
// where picked goods land, the layout file, the keyword search of goods and the row pop-ups.
namespace EntryGrid {

// The texts and rule of a goods fill.
struct FillRule {
    bool checkDuplicates = true;   // a code in another line stops the fill
    bool exemptCurrent = false;    // the current line is not looked at (else only for one item)
    QString duplicateText;         // followed by the code
    QString overflowText;          // no free line left
};

// The rows the goods go to, in the goods' order: the current row for a single item, else the
// first free rows. A duplicate warns and gives none; a full grid warns and gives fewer.
std::vector<int> placeGoods(StringGrid *grid, const std::vector<QVariantMap> &goods, const FillRule &rule);

// The form's size ("FormXY") and the widths of columns 1.. keyed by title ("FormGrid").
void saveLayout(QWidget *form, StringGrid *grid, const QString &file);
// Without the file the designed layout stays; 862 x 530 for a missing size, 80 for a bad width.
void restoreLayout(QWidget *form, StringGrid *grid, const QString &file);

// Reopens dm->dsQrySelectSp on the goods whose pinyin initials, name or specification hold
// the keyword (found literally) or whose code is it; with activeOnly only goods "启用".
// False for a blank keyword.
bool openGoodsByKeyword(const QString &keyword, bool activeOnly = false);

// A sum of figures as typed in cells or boxes. Beyond the money range it still shows the
// plain sum, which the save refuses.
struct Total {
    __int128 raw = 0;
    double wide = 0;
    bool beyond = false;   // a figure added was beyond the range
    void add(const QString &text, int sign = 1);
    // The value to store: four-place money, beyond the range the plain number.
    QVariant value() const;
};
QString masked(const Total &t, const QString &mask);
// The value to store for one figure of a box or cell, as Total::value.
QVariant figureValue(const QString &text);
// a × b (figures as typed) rounded once to the places of the mask and shown with it, half to
// even; a text that is no number counts 0. Beyond the money range it shows the plain
// product, which the save refuses naming its line.
QString maskedProduct(const QString &a, const QString &b, const QString &mask);

// The stock line layout (code 1, name 2, quantity 6, price 7, amount 8): a line with code,
// name, quantity and price gets amount = quantity × price by maskedProduct with
// `moneyMask`; the totals sum the quantities and amounts of the lines with code, quantity,
// price and amount.
struct StockTotals {
    Total qty, money;
};
struct StockColumns {
    int code, name, qty, price, money;
};
StockTotals recomputeStockLines(StringGrid *grid, const StockColumns &columns, const QString &moneyMask);

// The value of a goods row's field, found without regard to case.
QVariant goodsValue(const QVariantMap &goods, const char *name);

// Every line in use (a code in column 1) names a goods item, and its code was not typed over
// its goods and left without a lookup: else a warning naming the line, the cursor there, and
// false.
bool linesNameTheirGoods(StringGrid *grid);

// The pop-ups: the current line goes and the lines below move up (numbers with them); one
// line more, numbered on; every line emptied and numbered from 1.
void deleteCurrentRow(StringGrid *grid);
void appendRow(StringGrid *grid);
void clearRows(StringGrid *grid);

// Digits, "-" and "." only, however the text arrives (keys, paste, input method): the number
// cells' and money boxes' rule.
QValidator *numberValidator(QObject *parent);
// A cell editor that takes digits, "-" and "." only (quantities, prices, amounts).
QStyledItemDelegate *numberDelegate(QObject *parent);
// Each key released in a cell editor of these columns puts its text into the cell (a code
// column is never one: its text stays typed until looked up), then `changed` runs.
void followTyping(StringGrid *grid, const std::vector<int> &columns, const std::function<void(int row)> &changed);
// The cells of these columns take digits, "-" and "." only.
void numericKeys(StringGrid *grid, const std::vector<int> &columns);

// The number a grid row shows in its first column (its row where it shows none): what a
// line's warning names.
int shownLine(const StringGrid *grid, int row);
// The warning for a figure of a line that is no number: "第3行“数量”不是有效的数字，请重新输入。".
QString notANumber(int row, const QString &title);
// "第N行的…超出范围。": a line's figure beyond what the book keeps.
QString outOfRange(const QString &row, const QString &title);

// Money and prices as plain decimal text: no grouping, no trailing zeros.
QString plainNumber(const QVariant &v);

// The figure of a cell or box (money, price, quantity); 0 for a blank text or no number.
db::Money cellMoney(const QString &text);
// A figure as a display mask shows it (G.MoneySet, G.CountSet, G.PriceSet).
QString masked(const db::Money &m, const QString &mask);

} // namespace EntryGrid
