/*
 * Declares the columns and indexes of bill tables in the schema catalogue. The two declare
 * functions fetch a table's builder, add what is missing and return the builder, so a subsystem
 * can go on adding its own columns. Each addition first looks the name up without regard to case,
 * so repeated calls are harmless and the earliest declaration of a column wins.
 */
#include "core/data/BillSchema.h"

namespace BillSchema {

namespace {
bool hasIndex(const Schema::Table &t, const QString &name)
{
    for (const Schema::Index &i : t.indexes)
        if (i.name.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

void addDateTime(Schema::Builder &b, const QString &name)
{
    if (!hasColumn(b.table, name))
        b.dateTime(name);
}
} // namespace

bool hasColumn(const Schema::Table &t, const QString &name)
{
    for (const Schema::Column &c : t.columns)
        if (c.name.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

void addText(Schema::Builder &b, const QString &name, int length)
{
    // A column already declared keeps its length, even when this call asks for a longer one.
    if (!hasColumn(b.table, name))
        b.text(name, length);
}

void addMoney(Schema::Builder &b, const QString &name)
{
    if (!hasColumn(b.table, name))
        b.money(name, QStringLiteral("0"));
}

void addBool(Schema::Builder &b, const QString &name)
{
    if (!hasColumn(b.table, name))
        b.boolean(name, 0);
}

void addReal(Schema::Builder &b, const QString &name)
{
    if (!hasColumn(b.table, name))
        b.real(name, QStringLiteral("0"));
}

void addInteger(Schema::Builder &b, const QString &name)
{
    // Declared without a default, unlike the money, real and boolean helpers.
    if (!hasColumn(b.table, name))
        b.integer(name);
}

void addGoodsCode(Schema::Builder &b)
{
    addText(b, QStringLiteral("SpCode"), 50);
    // The table name keeps index names apart: CKJHD_2 gets IX_CKJHD_2_SpCode.
    const QString name = QStringLiteral("IX_%1_SpCode").arg(b.table.name);
    if (!hasIndex(b.table, name))
        b.index(name, {QStringLiteral("SpCode")});
}

Schema::Builder declareBillHeader(Schema::Catalog &c, const QString &table, const QString &handlerColumn)
{
    Schema::Builder b = c.table(Schema::Scope::AccountSet, table);
    // Twenty characters must hold the prefix, eight date digits, a hyphen and five serial digits:
    // 14 without the prefix, which leaves it six.
    if (!hasColumn(b.table, QStringLiteral("BillCode")))
        b.text(QStringLiteral("BillCode"), 20).notNull();
    addText(b, QStringLiteral("myBillCode"), 50);
    addDateTime(b, QStringLiteral("dDate"));
    if (!handlerColumn.isEmpty())
        addText(b, handlerColumn, 255);
    addText(b, QStringLiteral("UnitCode"), 255);
    addText(b, QStringLiteral("TheUnit"), 255);
    addInteger(b, QStringLiteral("CKid"));
    addMoney(b, QStringLiteral("BillMoney"));
    addMoney(b, QStringLiteral("NotGetMoney"));
    addMoney(b, QStringLiteral("GetedMoney"));
    if (!hasColumn(b.table, QStringLiteral("IsSH")))
        b.boolean(QStringLiteral("IsSH"), 0);
    addText(b, QStringLiteral("SHMan"), 50);
    addText(b, QStringLiteral("OperMan"), 255);
    addDateTime(b, QStringLiteral("InputDate"));
    addDateTime(b, QStringLiteral("LastDate"));
    // Two workstations saving at once must not store one code twice.
    const QString unique = QStringLiteral("UX_%1_BillCode").arg(b.table.name);
    // BillCodes::codeTaken looks for this index name in the engine's refusal to recognise a code
    // another workstation took, so the two must change together.
    if (!hasIndex(b.table, unique))
        b.index(unique, {QStringLiteral("BillCode")}, true);
    return b;
}

Schema::Builder declareBillLines(Schema::Catalog &c, const QString &table)
{
    Schema::Builder b = c.table(Schema::Scope::AccountSet, table + QStringLiteral("_2"));
    if (!hasColumn(b.table, QStringLiteral("BillCode")))
        b.text(QStringLiteral("BillCode"), 20).notNull();
    if (!hasColumn(b.table, QStringLiteral("SH")))
        b.integer(QStringLiteral("SH")).notNull();
    const QString lines = QStringLiteral("IX_%1_BillCode").arg(b.table.name);
    // Not unique: it finds a bill's lines by code, in SH order, but does not stop two lines from
    // sharing a number.
    if (!hasIndex(b.table, lines))
        b.index(lines, {QStringLiteral("BillCode"), QStringLiteral("SH")});
    return b;
}

} // namespace BillSchema
