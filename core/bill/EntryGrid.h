#pragma once
#include <QString>
#include <QVariantMap>
#include <vector>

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
// the keyword (found literally) or whose code is it; with activeOnly only goods "启用". False
// for a blank keyword.
bool openGoodsByKeyword(const QString &keyword, bool activeOnly = false);

// The value of a goods row's field, found without regard to case.
QVariant goodsValue(const QVariantMap &goods, const char *name);

// The pop-ups: the current line goes and the lines below move up (numbers with them); one
// line more, numbered on; every line emptied and numbered from 1.
void deleteCurrentRow(StringGrid *grid);
void appendRow(StringGrid *grid);
void clearRows(StringGrid *grid);

// The cells of these columns take digits, "-" and "." only.
void numericKeys(StringGrid *grid, const std::vector<int> &columns);

// Money and prices as plain decimal text: no grouping, no trailing zeros.
QString plainNumber(const QVariant &v);

} // namespace EntryGrid
