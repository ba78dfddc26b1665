#include "core/bill/BillTypes.h"
#include "core/data/Tdm.h"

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
} // namespace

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
}

std::vector<BillDef> all()
{
    std::vector<BillDef> out;
    out.reserve(entries().size());
    for (const Entry &e : entries())
        out.push_back(e.make());
    return out;
}

BillDef find(const QString &table, int kind)
{
    for (const Entry &e : entries())
        if (e.table.compare(table, Qt::CaseInsensitive) == 0 && e.kind == kind)
            return e.make();
    return {};
}

void clear() { entries().clear(); }

int count() { return int(entries().size()); }

} // namespace BillTypes
