#include "core/bill/BillTypes.h"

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

void add(const QString &table, Factory make, int kind)
{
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

void clear() { entries().clear(); }

} // namespace BillTypes
