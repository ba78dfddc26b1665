#pragma once
#include <QString>

// What a bill description needs of the print kinds, apart from their list (ReportKinds.h),
// so that the headers every bill file includes stay small.
enum TBillType : int;

namespace report {

// A line column of a printed bill: its caption in templates, and the column it reads from
// the lines table or, with `goods`, from the goods item of the line.
struct PrintColumn {
    QString caption;
    QString column;
    bool goods = false;
};

} // namespace report
