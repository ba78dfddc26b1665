/*
 * Builds the SQL text and binds for price history and open order lines, and declares the columns
 * they read. The Kinds table drives both sides: tradeKind finds an entry, priceSelect puts its
 * names into the statement, and declareColumns walks all entries. Nothing here runs a query.
 */
#include "basicdata/TradeHistory.h"
#include "core/data/BillSchema.h"
#include "platform/db/Money.h"

namespace TradeHistory {

namespace {
const TradeKind Kinds[] = {{"CKJHD", "JhMan"}, {"CKJH", "JhMan"}, {"CKTH", "ThMan"},
                           {"SXCHD", "SXMan"}, {"SXCH", "SXMan"}, {"SXTH", "SXMan"}};
}

const TradeKind *tradeKind(const QString &headerTable)
{
    // Spaces and case are ignored, so " ckjh " finds CKJH. The result points into the static table
    // and must not be freed.
    for (const TradeKind &k : Kinds)
        if (headerTable.trimmed().compare(QLatin1String(k.header), Qt::CaseInsensitive) == 0)
            return &k;
    return nullptr;
}

QString priceSelect(const TradeKind &kind)
{
    // Each bill's lines are in the header's name plus _2: for CKJH the join reads CKJH and CKJH_2,
    // with a.JhMan as handler.
    return QStringLiteral("SELECT a.BillCode AS 单据编号, a.dDate AS 业务日期, a.%2 AS 经手人, b.SpPrice AS 单价, "
                          "b.JK AS 折扣, b.JKPrice AS 折后价 FROM %1 a INNER JOIN %1_2 b ON a.BillCode = b.BillCode "
                          "WHERE b.SpCode = :spCode AND a.UnitCode = :unitCode AND a.dDate >= :first "
                          "AND a.dDate < :dayAfterLast ORDER BY a.dDate, a.BillCode")
        .arg(QLatin1String(kind.header), QLatin1String(kind.handler));
}

// A last day of 2024-03-15 binds 2024-03-16 as the open upper end.
db::Binds priceBinds(const QString &spCode, const QString &unitCode, const QDate &first, const QDate &last)
{
    // Days, not instants: a bill stored with a time on the last day is still listed.
    return {{QStringLiteral(":spCode"), spCode},
            {QStringLiteral(":unitCode"), unitCode},
            {QStringLiteral(":first"), first},
            {QStringLiteral(":dayAfterLast"), last.addDays(1)}};
}

QString openLinesSelect(int billFlag)
{
    const char *table = billFlag == 1 ? "CKJHD_2" : billFlag == 2 ? "SXCHD_2" : nullptr;
    // The empty text means there is nothing to run, so callers must test for it.
    if (!table)
        return {};
    // A line of 10 with 4 delivered is listed; with 10 delivered it is not.
    return QStringLiteral("SELECT SpCode, SpName, SpColor, SpKg, SpDW, SpPrice, SpQty, SpDHQty, SpMoney, JK, JKPrice, "
                          "SpNote FROM %1 WHERE BillCode = :sBillCode AND SpQty > SpDHQty ORDER BY SH")
        .arg(QLatin1String(table));
}

QString plainNumber(const QVariant &v)
{
    // Four decimals are written, then cut: 12.5000 gives 12.5 and 3.0000 gives 3. Zeros are cut
    // only behind a decimal point, or 100 would become 1.
    QString s = db::Money::fromVariant(v).toString(4);
    if (s.contains(QLatin1Char('.'))) {
        while (s.endsWith(QLatin1Char('0')))
            s.chop(1);
        if (s.endsWith(QLatin1Char('.')))
            s.chop(1);
    }
    // A negative zero is left as "-0" once its decimals are cut.
    return s == QLatin1String("-0") ? QStringLiteral("0") : s;
}

void declareColumns(Schema::Catalog &c)
{
    using namespace BillSchema;
    auto addReal = [](Schema::Builder &b, const QString &name) {
        // A column the table already has is left as declared; a new one defaults to 0.
        if (!hasColumn(b.table, name))
            b.real(name, QStringLiteral("0"));
    };
    for (const TradeKind &k : Kinds) {
        const QString header = QLatin1String(k.header);
        declareBillHeader(c, header, QLatin1String(k.handler));
        // The lines are declared after their header, and SpDHQty is added only for CKJHD and
        // SXCHD, the two tables openLinesSelect reads.
        Schema::Builder lines = declareBillLines(c, header);
        addText(lines, QStringLiteral("SpCode"), 50);
        addText(lines, QStringLiteral("SpName"), 255);
        addText(lines, QStringLiteral("SpColor"), 50);
        addText(lines, QStringLiteral("SpKg"), 255);
        addText(lines, QStringLiteral("SpDw"), 255);
        addReal(lines, QStringLiteral("SpQty"));
        addMoney(lines, QStringLiteral("SpPrice"));
        addMoney(lines, QStringLiteral("JK"));
        addMoney(lines, QStringLiteral("JKPrice"));
        addMoney(lines, QStringLiteral("SpMoney"));
        addText(lines, QStringLiteral("SpNote"), 255);
        // Orders count what has arrived or gone out against each line.
        if (header.endsWith(QLatin1Char('D')))
            addReal(lines, QStringLiteral("SpDHQty"));
    }
}

} // namespace TradeHistory
