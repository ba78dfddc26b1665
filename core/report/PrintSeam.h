#pragma once
#include "core/report/PrintKind.h"

#include <QDate>
#include <QString>

class DBGridEh;
namespace db { class DataSet; }

// The three ways a page prints. The window side installs the report dialog behind them;
// until one is installed every call tells the user that printing is not available and
// reports failure. Each returns true only when something was previewed or printed.
namespace report {

class PrintHandler {
public:
    virtual ~PrintHandler() = default;
    virtual bool printBill(TBillType kind, const QString &code) = 0;
    virtual bool printBillData(TBillType kind, db::DataSet &header, db::DataSet &lines) = 0;
    virtual bool printReport(TBillType kind, const QDate &from, const QDate &to,
                             const DBGridEh &grid) = 0;
};

// Installs the handler (not owned); nullptr restores the default.
void setPrintHandler(PrintHandler *handler);
PrintHandler *printHandler();

// List pages: the stored bill of this code (the page refuses first when no row is current).
bool printBill(TBillType kind, const QString &code);
// Entry forms: the bill as the form holds it, header row and lines.
bool printBillData(TBillType kind, db::DataSet &header, db::DataSet &lines);
// Report pages, once their set is filled: the period and the grid whose dataset and
// column titles the report shows.
bool printReport(TBillType kind, const QDate &from, const QDate &to, const DBGridEh &grid);

// The text of the default: "打印功能尚未安装，不能打印。"
QString printingUnavailableText();

} // namespace report
