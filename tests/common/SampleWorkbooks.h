#pragma once
#include <QString>
#include <QStringList>
#include <QVariant>
#include <vector>

// Small .xlsx workbooks made of hand-written parts, so tests can hold what the writer library
// does not make: inline and formula strings, the 1904 date system, gaps between cells.
namespace SampleXlsx {

struct Sheet {
    QString name;
    QString xml;   // the worksheet part
};

// Cells of rows as worksheet XML: texts as shared strings (appended to shared), numbers,
// booleans, dates (style 1, a date format); an invalid QVariant leaves the cell out.
QString sheetXml(const std::vector<QVariantList> &rows, QStringList *shared);

// Writes the package; false when the file cannot be written.
bool write(const QString &fileName, const std::vector<Sheet> &sheets, const QStringList &shared,
           bool date1904 = false);

} // namespace SampleXlsx
