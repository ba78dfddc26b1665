#pragma once
#include <QDate>
#include <QString>
#include <QVariantMap>

class QTableView;
class QWidget;

// Common helper functions shared by every subsystem. They keep no state; positions in
// texts count characters.

// Id-name texts of combo boxes: "3)总仓", a money account "2)工行)6222...".
// The integer before the first ")"; -1 without ")"; throws std::invalid_argument when that
// part is not an integer (callers use it on texts they built).
int GetIDFromText(const QString &text);
// Between the first and the second ")"; empty with fewer than two.
QString GetNameFromText(const QString &text);
// After the second ")"; empty with fewer than two.
QString GetRestFromText(const QString &text);

// The part before / after the first occurrence of the separator; empty when it does not occur.
QString TextBefore(const QString &text, const QString &separator);
QString TextAfter(const QString &text, const QString &separator);

// A field of a row by its name without regard to case; invalid when the row has none.
QVariant FieldOf(const QVariantMap &row, const QString &name);

// The select list before its WHERE (the word, in any case), as written; the text unchanged
// when it has none. Pages refine the shared select lists with it.
QString CutWhere(const QString &sql);

// The trimmed text is a date "yyyy-mm-dd" (month and day may have one digit).
bool IsValidDate(const QString &text);
QDate LastDayOfMonth(const QDate &date);

// "0" for a blank text; otherwise the shortest decimal text of its number (a text that is
// not a number counts as 0).
QString NumberText(const QString &text);

// Empties the form's edit boxes and memos and sets its date pickers to now; an edit box with
// the property KeepOnClear set to true keeps its text (a choice carried to the next entry).
inline constexpr const char *KeepOnClear = "keepOnClear";
void ClearInputs(QWidget *form);
// View mode of an entry dialog: every control and label disabled but the buttons named
// btnClose and btnPrint (without regard to case), which stay usable.
void SetReadOnly(QWidget *form);

// Widens each column to its title and the longest value it shows (among the first sampleRows
// rows when that is above 0, so a long list is fitted quickly).
void AutoFitGridColumns(QTableView *grid, int sampleRows = 0);

// Writes the grid's visible columns, in their shown order, as an .xlsx workbook: the titles,
// then each row's shown text (numbers as numbers). False when there is nothing to write, the
// file exists or the workbook could not be written; the caller reports the outcome. A long
// export shows its progress with 取消; `cancelled` then says it was stopped (nothing written).
bool GridToExcel(QTableView *grid, const QString &sheetName, const QString &fileName, bool *cancelled = nullptr);

// An amount in Chinese capitals, every place written: 1234.5 gives 壹仟贰佰叁拾肆元伍角零分.
// Amounts of 10^12 or more have no place characters and give SmallToBigTooLarge.
QString SmallToBig(double amount);
inline const QString SmallToBigTooLarge = QStringLiteral("金额超出大写范围");

// "major.minor" of the file's version; empty when it has none. Only the running program's
// own file carries a version (the build's).
QString GetAppVersion(const QString &fileName);
// The file's full version text; empty when it has none.
QString GetFileVersionText(const QString &fileName);

// A dotted IPv4 address: four parts of 0 to 255, the first not 0, nothing after the last digit.
bool IsValidIP(const QString &text);
