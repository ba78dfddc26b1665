#pragma once
#include "core/report/ReportDef.h"

#include <vector>

// The report pages as descriptions, one per main-menu item; each opens on TfrmReportPage.
namespace ReportPages {

std::vector<report::ReportDef> all();
// The page of the class name ("TfrmSXCHDetail"); a null-kind empty def when unknown.
report::ReportDef byClass(const QString &className);

} // namespace ReportPages
