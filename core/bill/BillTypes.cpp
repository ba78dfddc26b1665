#include "core/bill/BillTypes.h"
#include "core/bill/StockBillTables.h"
#include "core/bill/TfrmBaseDataLeftManager.h"
#include "core/bill/TfrmStockBillInput.h"
#include "core/data/Schema.h"
#include "core/data/Tdm.h"
#include "core/report/ReportKinds.h"

namespace BillTypes {

namespace {
struct Entry {
    QString table;
    int kind;
    Factory make;
};
std::vector<Entry> &entries()
{
    static std::vector<Entry> e;
    return e;
}
// The list page of a bill type that has none of its own.
class BillListPage : public TfrmBaseDataLeftManager {
public:
    BillListPage(const BillDef &def, QWidget *parent) : TfrmBaseDataLeftManager(parent)
    {
        setObjectName(QStringLiteral("frm") + def.table);
        setBill(def);
    }
};

// The description with the generic stock form and list page where it has a stock form but no
// form or page of its own; they read the description again when they open.
BillDef made(const Entry &e)
{
    BillDef d = e.make();
    if (!d.stockForm)
        return d;
    const QString table = e.table;
    const int kind = e.kind;
    if (!d.form)
        d.form = [table, kind](QWidget *parent) -> TfrmBaseBillInput * {
            return new TfrmStockBillInput(find(table, kind), parent);
        };
    if (!d.menu.page && !d.menu.top.isEmpty())
        d.menu.page = [table, kind](QWidget *parent) -> QWidget * { return new BillListPage(find(table, kind), parent); };
    return d;
}

} // namespace

void declareStockTables(Schema::Catalog &c)
{
    for (const BillDef &d : all())
        if (d.stockForm)
            declareStockBillTables(c, d);
}

// What the report module prints of each bill type.
std::vector<report::BillPrint> prints()
{
    std::vector<report::BillPrint> out;
    for (const BillDef &d : all())
        if (!d.print.templates.isEmpty())
            out.push_back({d.reportKind, d.print.templates, d.dataSet, d.print.lines.empty() ? QString() : d.linesTable(),
                           d.print.lines});
    return out;
}

// What the reminder panel counts of each bill type.
std::vector<SysTipCounter> sysTipCounters()
{
    std::vector<SysTipCounter> out;
    for (const BillDef &d : all())
        for (const BillDef::Reminder &r : d.reminders)
            out.push_back({r.name, d.table, r.unsettled});
    return out;
}

void add(const QString &table, Factory make, int kind)
{
    if (entries().empty()) {
        report::setBillPrints(prints);
        Tdm::setSysTipCounters(sysTipCounters);
    }
    for (const Entry &e : entries())
        if (e.table.compare(table, Qt::CaseInsensitive) == 0 && e.kind == kind)
            return;
    entries().push_back({table, kind, std::move(make)});
    // Added once the catalogue is declared: its tables are declared at once.
    if (Schema::declared()) {
        const BillDef d = entries().back().make();
        if (d.stockForm)
            declareStockBillTables(Schema::catalog(), d);
    }
}

std::vector<BillDef> all()
{
    std::vector<BillDef> out;
    out.reserve(entries().size());
    for (const Entry &e : entries())
        out.push_back(made(e));
    return out;
}

BillDef find(const QString &table, int kind)
{
    for (const Entry &e : entries())
        if (e.table.compare(table, Qt::CaseInsensitive) == 0 && e.kind == kind)
            return made(e);
    return {};
}

void clear() { entries().clear(); }

int count() { return int(entries().size()); }

} // namespace BillTypes
