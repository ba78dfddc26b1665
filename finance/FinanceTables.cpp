#include "finance/FinanceTables.h"
#include "core/data/BillSchema.h"

using namespace BillSchema;

namespace {
void addIndex(Schema::Builder &b, const QString &name, const QStringList &columns, bool unique = false)
{
    for (const Schema::Index &i : b.table.indexes)
        if (i.name.compare(name, Qt::CaseInsensitive) == 0)
            return;
    b.index(name, columns, unique);
}

// Receipt and payment lines: one settled bill each, looked up by the settled bill's code.
void settlementLines(Schema::Catalog &c, const QString &table)
{
    Schema::Builder b = declareBillLines(c, table);
    addText(b, QStringLiteral("BusBillCode"), 255);
    addText(b, QStringLiteral("BillType"), 255);
    addMoney(b, QStringLiteral("BillMoney"));
    addMoney(b, QStringLiteral("GetedMoney"));
    addMoney(b, QStringLiteral("NotGetMoney"));
    addMoney(b, QStringLiteral("ThisGet"));
    addText(b, QStringLiteral("GetNote"), 255);
    addIndex(b, QStringLiteral("UX_%1_2_SH").arg(table), {QStringLiteral("BillCode"), QStringLiteral("SH")}, true);
    addIndex(b, QStringLiteral("IX_%1_2_BusBillCode").arg(table), {QStringLiteral("BusBillCode")});
}

// Income and expense lines: one fee item each, named as text.
void feeLines(Schema::Catalog &c, const QString &table)
{
    Schema::Builder b = declareBillLines(c, table);
    addText(b, QStringLiteral("FeeName"), 255);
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
    // What receipts and payments add of their own: the account copies, the note, the unused
    // amount and the flag of settling from the partner's advance.
    const struct { const char *table, *note, *unused, *advance; } settling[] = {
        {"SXSK", "SKNote", "SKMoney", "ISYS"}, {"JHFK", "FKNote", "FKMoney", "ISYF"}};
    for (const auto &s : settling) {
        Schema::Builder b = c.table(Schema::Scope::AccountSet, QString::fromLatin1(s.table));
        addText(b, QStringLiteral("BankName"), 50);
        addText(b, QStringLiteral("BankCode"), 50);
        addText(b, QString::fromLatin1(s.note), 255);
        addMoney(b, QString::fromLatin1(s.unused));
        addBool(b, QString::fromLatin1(s.advance));
        addIndex(b, QStringLiteral("IX_%1_UnitCode").arg(QString::fromLatin1(s.table)), {QStringLiteral("UnitCode")});
    }

    // Opening receivables "YS." (BillType 1) and payables "YF." (2) share one table and its codes.
    {
        Schema::Builder b = declareBillHeader(c, QStringLiteral("ZlInitMoney"), QStringLiteral("InMan"));
        addInteger(b, QStringLiteral("BillType"));
        addText(b, QStringLiteral("InNote"), 50);
        addIndex(b, QStringLiteral("IX_ZlInitMoney_UnitCode"), {QStringLiteral("UnitCode")});
    }
    // Advance receipts "RS." (BillType 1) and payments "RF." (2).
    {
        Schema::Builder b = declareBillHeader(c, QStringLiteral("YSYFMoney"), QStringLiteral("yyMan"));
        addText(b, QStringLiteral("CusCode"), 50);
        addText(b, QStringLiteral("CusName"), 50);
        addInteger(b, QStringLiteral("BillType"));
        addMoney(b, QStringLiteral("yyMoney"));
        addInteger(b, QStringLiteral("BankID"));
        addText(b, QStringLiteral("BankCode"), 50);
        addText(b, QStringLiteral("BankName"), 50);
        addText(b, QStringLiteral("yyNote"), 50);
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

    declareMoneyBillColumns(c);
}

// Income, expense, deposit, withdrawal and transfer columns beyond the shared bill header.
void declareMoneyBillColumns(Schema::Catalog &c)
{
    const struct { const char *table, *note, *remark; } fees[] = {{"SRDJ", "SRNote", "SRRemark"},
                                                                  {"ZCDJ", "ZCNote", "ZCRemark"}};
    for (const auto &f : fees) {
        const QString table = QString::fromLatin1(f.table);
        Schema::Builder b = c.table(Schema::Scope::AccountSet, table);
        addText(b, QString::fromLatin1(f.note), 255);
        addText(b, QString::fromLatin1(f.remark), 255);
        addText(b, QStringLiteral("BankName"), 50);
        addText(b, QStringLiteral("BankCode"), 50);
        if (!hasColumn(b.table, QStringLiteral("IsPrint")))
            b.boolean(QStringLiteral("IsPrint"), 0);
        // The pages list a period; the recalculation and detail group by account.
        for (const char *col : {"dDate", "BankID"}) {
            const QString name = QStringLiteral("IX_%1_%2").arg(table, QString::fromLatin1(col));
            bool has = false;
            for (const Schema::Index &i : b.table.indexes)
                has = has || i.name.compare(name, Qt::CaseInsensitive) == 0;
            if (!has)
                b.index(name, {QString::fromLatin1(col)});
        }
    }
    const struct { const char *table, *money, *note; } singles[] = {{"InBank", "InMoney", "InNote"},
                                                                    {"OutBank", "OutMoney", "OutNote"},
                                                                    {"TrunBank", "TrunMoney", "TrunNote"}};
    for (const auto &s : singles) {
        Schema::Builder b = c.table(Schema::Scope::AccountSet, QString::fromLatin1(s.table));
        addMoney(b, QString::fromLatin1(s.money));
        addText(b, QString::fromLatin1(s.note), 255);
        if (QLatin1String(s.table) == QLatin1String("TrunBank")) {
            for (const char *col : {"BankInName", "BankInCode", "BankOutName", "BankOutCode"})
                addText(b, QString::fromLatin1(col), 50);
        } else {
            addText(b, QStringLiteral("BankName"), 50);
            addText(b, QStringLiteral("BankCode"), 50);
        }
    }
}
