#pragma once
#include <QString>
#include <QVariant>
#include <vector>

// Writes a plain BIFF8 ".xls" workbook: for the import templates and for sample workbooks of
// the tests and benchmarks. Cells are texts (QString), numbers (double, int), booleans and
// dates (QDate, QDateTime); an invalid QVariant leaves the cell out.
namespace workbook {

struct XlsSheet {
    QString name;
    std::vector<QVariantList> rows;
};

// False with the reason when the file cannot be written (or a sheet has over 65,536 rows).
bool writeXls(const QString &fileName, const std::vector<XlsSheet> &sheets, bool date1904 = false,
              QString *error = nullptr);

} // namespace workbook
