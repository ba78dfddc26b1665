#pragma once
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

// Reading workbooks for import: the sheet names in workbook order, then a sheet as its header
// row and its further rows of typed cells. ".xlsx" (any letter case) is read as a stream from
// its zip; any other extension as a BIFF ".xls" workbook.
namespace workbook {

// An unreadable workbook (damaged, encrypted, not a workbook); the message is the reason.
class Error : public std::runtime_error {
public:
    explicit Error(const QString &message) : std::runtime_error(message.toStdString()) {}
    QString message() const { return QString::fromStdString(what()); }
};

struct Cell {
    enum Type { Empty, Text, Number, Boolean, DateTime, Error };
    Type type = Empty;
    QVariant value;    // QString, double, bool or QDateTime; the error text ("#DIV/0!") for Error

    bool isEmpty() const { return type == Empty; }
    // The text as the sheet shows it: numbers without an exponent or a trailing ".0",
    // dates as "yyyy-MM-dd" (with " hh:mm:ss" when they have a time).
    QString text() const;
};

using Row = std::vector<Cell>;

struct Sheet {
    QStringList header;      // texts of the first row; a blank title is "F<column>"
    std::vector<Row> rows;   // the further rows, each as wide as the header
    int firstRow = 2;        // sheet row number of rows[0] (the header is the row before)
};

// How large a sheet's cells make it: the columns up to the last cell present in any row,
// and the sheet row number of the last row after the header with a cell (0: none).
struct Extent {
    int columns = 0;
    int lastRow = 0;
};

class Reader {
public:
    virtual ~Reader() = default;
    virtual QStringList sheetNames() const = 0;
    // Reads the sheet through once for its extent, whatever range the file claims. Throws Error.
    virtual Extent extent(const QString &sheet) = 0;
    // Walks the sheet: the header first, then every further row in order, each as wide as
    // the extent; gaps between rows with cells come as empty rows, trailing empty rows do
    // not come. The visitor returns false to stop. Throws Error; a row number beyond the
    // format's 1,048,576 rows is refused.
    virtual void readRows(const QString &sheet, const std::function<void(const QStringList &header)> &onHeader,
                          const std::function<bool(int sheetRow, const Row &row)> &onRow) = 0;
};

// Opens the workbook by its file's extension; throws Error.
std::unique_ptr<Reader> open(const QString &fileName);
// The program that reads ".xls" files (tests put a stand-in there); empty: varnel-xlsread
// beside the program.
void setXlsReaderProgram(const QString &path);
// The whole sheet in memory.
Sheet readSheet(Reader &reader, const QString &sheet);

// Days since the epoch of the workbook's date system to a date and time.
QDateTime serialToDateTime(double serial, bool date1904);
// Whether a number format code shows a date or a time.
bool isDateFormat(int numFmtId, const QString &formatCode);

} // namespace workbook
