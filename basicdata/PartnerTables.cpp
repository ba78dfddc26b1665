/*
 * Declares the partner, employee and warehouse tables in the account set's schema. The first two
 * are written out in full as one chain each, with the code as key and an index on ClassID. The
 * warehouse table is completed column by column instead, because its declaration may already have
 * been started elsewhere, so this function has to work whichever declaration runs first.
 */
#include "basicdata/PartnerTables.h"
#include "core/data/BillSchema.h"

// In these chains a modifier such as notNull follows the column it applies to, so moving a column
// means moving its modifier too. Defaults for money columns are given as text: both balances start
// at 0, while CusPrice starts at 1.
void declarePartnerTables(Schema::Catalog &c)
{
    using Schema::Scope;
    // Customers and suppliers in one table; the advance balances move only with money bills.
    c.table(Scope::AccountSet, QStringLiteral("ZlCustom"))
        .text(QStringLiteral("CusCode"), 50).notNull()
        .text(QStringLiteral("CusName"), 50)
        .text(QStringLiteral("CusMan"), 50)
        .text(QStringLiteral("CusAddr"), 50)
        .text(QStringLiteral("CusPhone"), 50)
        .text(QStringLiteral("CusEmail"), 50)
        .text(QStringLiteral("CusUrl"), 50)
        .text(QStringLiteral("CusFax"), 50)
        .text(QStringLiteral("CusNote"), 50)
        .text(QStringLiteral("CusBank"), 255)
        .text(QStringLiteral("CusAccNo"), 255)
        .text(QStringLiteral("CusTaxNo"), 255)
        .text(QStringLiteral("CusType"), 50)
        .text(QStringLiteral("CusState"), 255)
        .dateTime(QStringLiteral("InputDate"))
        .dateTime(QStringLiteral("LastModDate"))
        .text(QStringLiteral("OperMan"), 255)
        .money(QStringLiteral("YsMoney"), QStringLiteral("0"))
        .money(QStringLiteral("YfMoney"), QStringLiteral("0"))
        .money(QStringLiteral("CusPrice"), QStringLiteral("1"))
        .integer(QStringLiteral("ClassID"))
        .text(QStringLiteral("IMCode"), 20)
        .key({QStringLiteral("CusCode")})
        .index(QStringLiteral("IX_ZlCustom_ClassID"), {QStringLiteral("ClassID")});

    // Bills keep an employee's name, never the code.
    c.table(Scope::AccountSet, QStringLiteral("ZlEmployee"))
        .text(QStringLiteral("EmpCode"), 50).notNull()
        .text(QStringLiteral("EmpName"), 50)
        .text(QStringLiteral("EmpSex"), 50)
        .text(QStringLiteral("EmpPhone"), 50)
        .text(QStringLiteral("EmpAddr"), 50)
        .dateTime(QStringLiteral("EmpInDate"))
        .text(QStringLiteral("EmpNote"), 50)
        .text(QStringLiteral("EmpState"), 255)
        .text(QStringLiteral("OperMan"), 255)
        .dateTime(QStringLiteral("InputDate"))
        .dateTime(QStringLiteral("LastModDate"))
        .integer(QStringLiteral("ClassID"))
        .boolean(QStringLiteral("IfDefault"), 0)
        .text(QStringLiteral("IMCode"), 255)
        .key({QStringLiteral("EmpCode")})
        .index(QStringLiteral("IX_ZlEmployee_ClassID"), {QStringLiteral("ClassID")});

    // Bills and stock rows refer to a warehouse by its ID; the default one is kept by name.
    // The stock lookups declare part of it too, so only what is missing is added.
    Schema::Builder ck = c.table(Scope::AccountSet, QStringLiteral("ZlCKInfo"));
    // The table is asked before the call, since autoId would otherwise add ID a second time.
    if (!BillSchema::hasColumn(ck.table, QStringLiteral("ID")))
        ck.autoId(QStringLiteral("ID"));
    // No hasColumn test stands around this call; addText is relied on to leave a column alone that
    // is already declared.
    for (const char *col : {"CKName", "CKMan", "CKLinkMan", "CKPhone", "CKAddr", "CKNote"})
        BillSchema::addText(ck, QString::fromLatin1(col), 50);
    // Each date column is tested by itself: with InputDate present and LastDate absent, only
    // LastDate is added.
    for (const char *col : {"InputDate", "LastDate"})
        if (!BillSchema::hasColumn(ck.table, QString::fromLatin1(col)))
            ck.dateTime(QString::fromLatin1(col));
    BillSchema::addText(ck, QStringLiteral("OperMan"), 50);
    // If the column was declared earlier, that declaration stands and the 0 given here is not
    // applied.
    if (!BillSchema::hasColumn(ck.table, QStringLiteral("IfDefault")))
        ck.boolean(QStringLiteral("IfDefault"), 0);
}
