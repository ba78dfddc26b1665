#pragma once
#include "core/report/ReportKinds.h"
#include "platform/report/Engine.h"

#include <QDateTime>
#include <QStringList>

class Tdm;
namespace db { class DataSet; }

// What each report kind prints: its template files in "Reports/", the data module's set
// behind "主表" (and, for a report kind, "从表"), and for a bill kind the statement of its
// lines with the columns templates name.
namespace report {

inline const QString TemplateExtension = QStringLiteral(".vrep");


// The template entries of the kind, without extension, in the order the dialog lists them
// (three for the sales delivery); empty when the kind has no template.
QStringList templateNames(TBillType kind);
// AppDir + "Reports/" + name + extension.
QString templatePath(const QString &name);

// The data module's set of the kind: a list page's master set for a bill kind, the report
// set for a report kind; null for kinds without one.
db::DataSet *kindDataSet(Tdm &dm, TBillType kind);

// The lines of a bill kind, bound to :sCode; empty for other kinds.
QString linesStatement(TBillType kind);

// The columns the bill kinds' lines name ("SPCK_2.SpQty") that the tables' owners do not
// declare: the print lists only name columns, their owners state their types.
QStringList undeclaredPrintColumns();

// The values every template is given: variables, masks, functions, today.
// RecordCount is set from the detail source.
void fillInputs(report::Inputs &in, const QDateTime &begin, const QDateTime &end);

// The function callback's work: SmallToBig, GetCKName, GetDepotName.
QVariant callFunction(const QString &name, const QVariantList &args);

} // namespace report
