#include "finance/FinanceTables.h"
#include "core/data/BillSchema.h"

using namespace BillSchema;

namespace {
// Receipt and payment lines: one settled bill each.
void settlementLines(Schema::Catalog &c, const QString &table)
{
    Schema::Builder b = declareBillLines(c, table);
    addText(b, QStringLiteral("BusBillCode"), 20);
    addText(b, QStringLiteral("BillType"), 50);
    addMoney(b, QStringLiteral("BillMoney"));
    addMoney(b, QStringLiteral("GetedMoney"));
    addMoney(b, QStringLiteral("NotGetMoney"));
    addMoney(b, QStringLiteral("ThisGet"));
    addText(b, QStringLiteral("GetNote"), 255);
}

// Income and expense lines: one fee item each, named as text.
void feeLines(Schema::Catalog &c, const QString &table)
{
    Schema::Builder b = declareBillLines(c, table);
    addText(b, QStringLiteral("FeeName"), 50);
    addMoney(b, QStringLiteral("FeeMoney"));
    addText(b, QStringLiteral("FeeNote"), 255);
}
} // namespace

void declareFinanceTables(Schema::Catalog &c)
{
    // Sales receipts "SK.", purchase payments "FK.", daily income "SR." and expense "ZC.".
    const struct { const char *table, *handler; void (*lines)(Schema::Catalog &, const QString &); } bills[] = {
        {"SXSK", "SKMan", settlementLines}, {"JHFK", "FKMan", settlementLines},
        {"SRDJ", "SRMan", feeLines}, {"ZCDJ", "ZCMan", feeLines}};
    for (const auto &bill : bills) {
        Schema::Builder b = declareBillHeader(c, QString::fromLatin1(bill.table), QString::fromLatin1(bill.handler));
        addInteger(b, QStringLiteral("BankID"));
        bill.lines(c, QString::fromLatin1(bill.table));
    }

    // Opening receivables "YS." and payables "YF." share one table and its codes.
    declareBillHeader(c, QStringLiteral("ZlInitMoney"), QStringLiteral("InMan"));
    // Advance receipts "RS." and payments "RF.".
    {
        Schema::Builder b = declareBillHeader(c, QStringLiteral("YSYFMoney"), QStringLiteral("yyMan"));
        addText(b, QStringLiteral("CusCode"), 50);
        addInteger(b, QStringLiteral("BankID"));
    }
    // Bank deposits "IB.", withdrawals "OB." and transfers "TB.": single-row bills on money
    // accounts (ZlBank.iID).
    {
        Schema::Builder in = declareBillHeader(c, QStringLiteral("InBank"), QStringLiteral("InMan"));
        addInteger(in, QStringLiteral("BankID"));
        Schema::Builder out = declareBillHeader(c, QStringLiteral("OutBank"), QStringLiteral("OutMan"));
        addInteger(out, QStringLiteral("BankID"));
        Schema::Builder trun = declareBillHeader(c, QStringLiteral("TrunBank"), QStringLiteral("TrunMan"));
        addInteger(trun, QStringLiteral("BankInID"));
        addInteger(trun, QStringLiteral("BankOutID"));
    }
}
