/*
 * Checks the movement detail and summary that are derived from the bills, querying them directly
 * with no page in between. Each test writes bills with writeBill, asks for rows with a filter from
 * march(), which covers March 2024, and compares them with the stock legs the bill types declare.
 * The tests rely on writeBill placing a bill's first leg in warehouse 1 and its second in
 * warehouse 2, and they recognise a leg by that number. Expected is a separate, hand-written list
 * that the registered legs themselves are held against.
 */
#include "tests/warehouse/StockFixture.h"

#include <map>

namespace {

class StockMovementTest : public StockFixture {};

// Every stock leg a bill type can declare: header table, 单据类型, sign, warehouse column.
struct ExpectedLeg {
    const char *table;
    const char *label;
    // 1 brings goods into the leg's warehouse, -1 takes them out.
    int sign;
    const char *warehouse;
    // Also the key under which the summary returns the leg's quantity.
    const char *qtyTitle;
};
// A bill type that moves goods both ways has two entries with opposite signs. The label cannot
// tell them apart, as 仓库调拨单, 领料单 and 退料单 use one label for both directions; table, sign and
// warehouse column together do.
const ExpectedLeg Expected[] = {
    {"CKJH", "采购入库单", 1, "CKid", "采购入库数量"},   {"CKTH", "采购退货单", -1, "CKid", "采购退货数量"},
    {"SXCH", "销售出货单", -1, "CKid", "销售出库数量"},  {"SXTH", "销售退货单", 1, "CKid", "销售退货数量"},
    {"SPRK", "其它入库单", 1, "CKid", "其它入库数量"},   {"SPCK", "其它出库单", -1, "CKid", "其它出库数量"},
    {"KCPD", "库存盘点单", 1, "CKid", "盘点盈亏"},       {"CKDB", "仓库调拨单", 1, "InCK", "调拨入库数量"},
    {"CKDB", "仓库调拨单", -1, "OutCK", "调拨出库数量"}, {"SPZZ", "商品组装入库", 1, "CKid", "组装入库数量"},
    {"SPZZ", "商品组装出库", -1, "CKID", "组装出库数量"}, {"SPCX", "商品拆卸出库", -1, "CKid", "拆卸出库数量"},
    {"SPCX", "商品拆卸入库", 1, "CKID", "拆卸入库数量"},  {"LRCH", "领料单", -1, "CKID", "领料出库数量"},
    {"LRCH", "领料单", 1, "inCKID", "收料入库数量"},     {"TLRK", "退料单", 1, "CKID", "退料入库数量"},
    {"TLRK", "退料单", -1, "outCKID", "退料出库数量"},
};

// Goes from the registered legs to the table and not back, so an entry of Expected whose bill type
// is not registered is no failure.
TEST_P(StockMovementTest, EveryRegisteredLegIsOneOfTheKnownLegsWithItsLabelAndColumns)
{
    const std::vector<Movement> legs = StockMovement::legs();
    ASSERT_FALSE(legs.empty());
    for (const Movement &m : legs) {
        // Ends as the entry that agrees in table, sign and warehouse column. Column names are
        // compared without regard to case, so "CKid" and "CKID" count as the same column.
        const ExpectedLeg *hit = nullptr;
        for (const ExpectedLeg &e : Expected)
            if (m.table == QLatin1String(e.table) && m.leg.sign == e.sign
                && m.leg.warehouseColumn.compare(QLatin1String(e.warehouse), Qt::CaseInsensitive) == 0)
                hit = &e;
        // Tells two reasons for an empty hit apart: a table that Expected does not list at all is
        // a new bill type, while a listed table with an unlisted leg must fail at the assertion
        // below.
        const bool known = std::any_of(std::begin(Expected), std::end(Expected),
                                       [&](const ExpectedLeg &e) { return m.table == QLatin1String(e.table); });
        if (!known) {   // a bill type added since: its legs are named as the pages show them
            EXPECT_FALSE(m.leg.label.isEmpty()) << m.table.toStdString();
            EXPECT_FALSE(m.leg.qtyTitle.isEmpty()) << m.table.toStdString();
            continue;
        }
        ASSERT_NE(hit, nullptr) << m.table.toStdString() << " " << m.leg.warehouseColumn.toStdString();
        EXPECT_EQ(m.leg.label, QString::fromUtf8(hit->label)) << hit->table;
        EXPECT_EQ(m.leg.qtyTitle, QString::fromUtf8(hit->qtyTitle)) << hit->table;
        // Stocktaking has no amount; every other leg has its pair.
        EXPECT_EQ(m.leg.amountTitle.isEmpty(), QLatin1String(hit->table) == QLatin1String("KCPD")) << hit->table;
    }
}

// Each audited bill shows one row per leg: label, signed quantity, the leg's warehouse;
// drafts only under their own state, "统计全部单据" shows both.
TEST_P(StockMovementTest, DetailShowsEachLegOfAuditedBillsAndDraftsByState)
{
    // moving keeps pointers to elements of this vector, so it has to outlive the map and stay
    // unchanged.
    const std::vector<BillDef> defs = BillTypes::all();
    std::map<QString, const BillDef *> moving;
    for (const BillDef &d : defs)
        if (!d.stockLegs.empty())
            moving[d.table] = &d;
    for (const auto &[table, d] : moving) {
        // The bill number carries what the loop below needs: the part before "-" is the table and
        // the suffix the state. "CKDB-A" is thus an audited transfer, whose legs can be looked up
        // from the code alone.
        writeBill(*d, table + QStringLiteral("-A"), QDate(2024, 3, 10), true, QStringLiteral("G1"), 5, 50);
        writeBill(*d, table + QStringLiteral("-D"), QDate(2024, 3, 10), false, QStringLiteral("G1"), 2, 20);
    }
    const struct {
        StockMovement::States states;
        std::vector<const char *> suffixes;
    } cases[] = {{StockMovement::States::Audited, {"-A"}},
                 {StockMovement::States::Drafts, {"-D"}},
                 {StockMovement::States::All, {"-A", "-D"}}};
    for (const auto &c : cases) {
        std::map<QString, int> seen;
        for (const QVariantMap &r : detail(march(c.states))) {
            const QString code = r.value("单据编号").toString();
            const QString table = code.section('-', 0, 0);
            const bool audited = code.endsWith(QStringLiteral("-A"));
            ASSERT_TRUE(moving.count(table)) << code.toStdString();
            bool wanted = false;
            for (const char *s : c.suffixes)
                wanted = wanted || code.endsWith(QLatin1String(s));
            EXPECT_TRUE(wanted) << code.toStdString();
            EXPECT_EQ(r.value("审核状态").toString(), audited ? QStringLiteral("已审核") : QStringLiteral("未审核"));
            const std::vector<StockLeg> &legs = moving[table]->stockLegs;
            // The warehouse comes back under either spelling, and QVariantMap keys are
            // case-sensitive. The absent key reads as 0, so the other one is taken.
            const int ck = r.value("仓库id").toInt() ? r.value("仓库id").toInt() : r.value("仓库ID").toInt();
            // Warehouse n stands for leg n - 1. The two assertions keep the index below within
            // stockLegs.
            ASSERT_GE(ck, 1);
            ASSERT_LE(ck, int(legs.size()));
            const StockLeg &leg = legs[size_t(ck - 1)];
            EXPECT_EQ(r.value("单据类型").toString(), leg.label) << code.toStdString();
            // Quantities are 5 on the audited bill and 2 on the draft, so an outgoing leg shows -5
            // or -2.
            EXPECT_EQ(num(r.value("库存变动")), leg.sign * (audited ? 5.0 : 2.0)) << code.toStdString();
            EXPECT_EQ(r.value("货品编码").toString(), QStringLiteral("G1"));
            EXPECT_EQ(r.value("货品名称").toString(), QStringLiteral("货品G1"));
            ++seen[code];
        }
        // operator[] yields 0 for a bill that never appeared, so a lost bill fails here just as a
        // doubled row does: a transfer must be seen exactly twice.
        for (const auto &[table, d] : moving)
            for (const char *s : c.suffixes)
                EXPECT_EQ(seen[table + QLatin1String(s)], int(d->stockLegs.size())) << table.toStdString() << s;
    }
}

TEST_P(StockMovementTest, PeriodIncludesItsLastDayAndNotTheDayAfter)
{
    const BillDef *d = defOf(BillTypes::all(), QStringLiteral("CKJH"));
    ASSERT_NE(d, nullptr);
    // One receipt on either side of each edge of the month: 29 February and 1 March, 31 March and
    // 1 April. Only the two inner ones may be listed.
    writeBill(*d, QStringLiteral("JH.1"), QDate(2024, 2, 29), true, QStringLiteral("G1"), 1, 1);
    writeBill(*d, QStringLiteral("JH.2"), QDate(2024, 3, 1), true, QStringLiteral("G1"), 1, 1);
    writeBill(*d, QStringLiteral("JH.3"), QDate(2024, 3, 31), true, QStringLiteral("G1"), 1, 1);
    writeBill(*d, QStringLiteral("JH.4"), QDate(2024, 4, 1), true, QStringLiteral("G1"), 1, 1);
    QStringList codes;
    for (const QVariantMap &r : detail(march()))
        codes << r.value("单据编号").toString();
    codes.sort();
    EXPECT_EQ(codes, QStringList({"JH.2", "JH.3"}));
}

// A bill whose legs move one quantity out of one warehouse and into another sums to 0.
TEST_P(StockMovementTest, TwoWayBillsSumToNothingOverTheirWarehouses)
{
    for (const BillDef &d : BillTypes::all()) {
        // Only types with one incoming and one outgoing leg qualify; two legs of the same sign
        // would add up instead of cancelling.
        if (d.stockLegs.size() != 2 || d.stockLegs[0].sign == d.stockLegs[1].sign)
            continue;
        writeBill(d, d.table + QStringLiteral("-1"), QDate(2024, 3, 5), true, QStringLiteral("G2"), 7, 70);
        StockMovement::Filter f = march();
        f.spCode = QStringLiteral("G2");
        double sum = 0;
        int n = 0;
        // Each round writes G2 into the same database, so rows of earlier bill types match the
        // filter too. The bill number picks out this round's bill.
        for (const QVariantMap &r : detail(f))
            if (r.value("单据编号").toString() == d.table + QStringLiteral("-1")) {
                sum += num(r.value("库存变动"));
                ++n;
            }
        // Guards the sum: with no rows found it would be 0 as well. With both rows it is 7 - 7,
        // which is exact in a double.
        EXPECT_EQ(n, 2) << d.table.toStdString();
        EXPECT_EQ(sum, 0.0) << d.table.toStdString();
    }
}

// Filters are exact and bound: quotes, "%" and "_" are plain characters; the warehouse of the
// leg, not of the bill, is filtered.
TEST_P(StockMovementTest, FiltersMatchTheBillTextsLiterallyAndTheLegsWarehouse)
{
    const std::vector<BillDef> defs = BillTypes::all();
    const BillDef *in = defOf(defs, QStringLiteral("CKJH")), *zz = defOf(defs, QStringLiteral("SPZZ"));
    ASSERT_TRUE(in && zz);
    // Pasted into SQL the quote would end the literal, and in a LIKE pattern "%" and "_" would
    // match other characters.
    const QString odd[] = {QStringLiteral("O'Neil"), QStringLiteral("100%"), QStringLiteral("a_b")};
    int n = 0;
    for (const QString &name : odd)
        writeBill(*in, QStringLiteral("JH.%1").arg(++n), QDate(2024, 3, 3), true, QStringLiteral("G%1").arg(n), 1, 1, name);
    // The decoy for the underscore: taken as a pattern, "a_b" would match "axb" too and give two
    // rows instead of one.
    writeBill(*in, QStringLiteral("JH.9"), QDate(2024, 3, 3), true, QStringLiteral("G3"), 1, 1, QStringLiteral("axb"));
    for (const QString &name : odd) {
        StockMovement::Filter f = march();
        f.spName = name;
        const std::vector<QVariantMap> r = detail(f);
        ASSERT_EQ(r.size(), 1u) << name.toStdString();
        EXPECT_EQ(r[0].value("货品名称").toString(), name);
    }
    writeBill(*zz, QStringLiteral("ZZ.1"), QDate(2024, 3, 3), true, QStringLiteral("G1"), 4, 4);
    StockMovement::Filter f = march();
    f.warehouse = 2;   // the parts' own warehouse
    const std::vector<QVariantMap> r = detail(f);
    // The assembly bill has two rows, and the receipts above lie in warehouse 1, so only the leg
    // that takes the parts out is left.
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0].value("单据类型").toString(), QStringLiteral("商品组装出库"));
}

// One row per warehouse and goods as the bills carry it: two names on the lines of one code
// and warehouse make two rows, each with its leg's pair and totals, both with the stock now.
TEST_P(StockMovementTest, SummaryGivesEachLegItsPairAndTheTotalsPerNameOnTheBills)
{
    const std::vector<BillDef> defs = BillTypes::all();
    size_t legs = 0;
    // Each bill type on goods of its own, so that each leg's warehouse and goods row is its own.
    int n = 0;
    for (const BillDef &d : defs) {
        if (d.stockLegs.empty())
            continue;
        const QString sp = QStringLiteral("S%1").arg(++n);
        writeBill(d, d.table + QStringLiteral("-1"), QDate(2024, 3, 5), true, sp, 3, 30, QStringLiteral("行上的名称"));
        writeBill(d, d.table + QStringLiteral("-2"), QDate(2024, 3, 6), true, sp, 2, 20, QStringLiteral("另一个名称"));
        // The draft must stay out. Counted, it would turn the 3 under the same name into 103.
        writeBill(d, d.table + QStringLiteral("-3"), QDate(2024, 3, 6), false, sp, 100, 100, QStringLiteral("行上的名称"));
        // Each leg's stock row holds the net of the two audited bills: 3 + 2 = 5, or -5 for an
        // outgoing leg. The rows are needed, as the summary drops movement that has none.
        for (size_t j = 0; j < d.stockLegs.size(); ++j)
            setStock(int(j) + 1, sp, d.stockLegs[j].sign * 5.0);
        legs += d.stockLegs.size();
    }
    const std::vector<QVariantMap> all = summary(march());
    // One row per leg and name, so a bill type with two legs gives four.
    EXPECT_EQ(all.size(), 2 * legs);
    // Restarted so that this loop, which skips the same types in the same order, arrives at the
    // same goods code for each type as the loop that wrote the bills.
    n = 0;
    for (const BillDef &d : defs) {
        if (d.stockLegs.empty())
            continue;
        const QString sp = QStringLiteral("S%1").arg(++n);
        for (size_t j = 0; j < d.stockLegs.size(); ++j) {
            const StockLeg &leg = d.stockLegs[j];
            for (const auto &[name, qty] : {std::pair{"行上的名称", 3.0}, std::pair{"另一个名称", 2.0}}) {
                const std::string what = d.table.toStdString() + " " + std::to_string(j) + " " + name;
                const QVariantMap *row = nullptr;
                // Of 仓库id and 仓库ID the absent one reads as 0, so their sum is the warehouse number
                // under either spelling.
                for (const QVariantMap &r : all)
                    if (r.value("商品编码").toString() == sp && r.value("商品名称").toString() == QString::fromUtf8(name)
                        && r.value("仓库id").toInt() + r.value("仓库ID").toInt() == int(j) + 1)
                        row = &r;
                ASSERT_NE(row, nullptr) << what;
                // The leg's own columns and the totals are unsigned; only the balances carry the
                // sign. For an outgoing leg and the name with 3 pieces: quantity 3, amount 30,
                // 出库总数量 3, 入库总数量 0, 本期库存量 -3 and 现有库存量 -5. The last covers both names, so it is
                // the same in both rows.
                EXPECT_EQ(num(row->value(leg.qtyTitle)), qty) << what;
                if (!leg.amountTitle.isEmpty())
                    EXPECT_EQ(num(row->value(leg.amountTitle)), qty * 10) << what;
                EXPECT_EQ(num(row->value(leg.sign > 0 ? "入库总数量" : "出库总数量")), qty) << what;
                EXPECT_EQ(num(row->value(leg.sign > 0 ? "出库总数量" : "入库总数量")), 0.0) << what;
                EXPECT_EQ(num(row->value("本期库存量")), leg.sign * qty) << what;
                EXPECT_EQ(num(row->value("现有库存量")), leg.sign * 5.0) << what;
            }
        }
    }
}

// Goods renamed after its bills: the summary shows and filters the names the bills carry,
// not the stock row's or the goods record's; movement without a stock row is dropped.
TEST_P(StockMovementTest, SummaryDropsMovementWithoutAStockRowAndFiltersOnTheBillsTexts)
{
    const BillDef *in = defOf(BillTypes::all(), QStringLiteral("CKJH"));
    ASSERT_NE(in, nullptr);
    writeBill(*in, QStringLiteral("JH.1"), QDate(2024, 3, 5), true, QStringLiteral("G1"), 3, 30);
    writeBill(*in, QStringLiteral("JH.2"), QDate(2024, 3, 5), true, QStringLiteral("G2"), 3, 30);
    // G2 gets no stock row, which is why its receipt must not appear.
    setStock(1, QStringLiteral("G1"), 3);
    // Both other copies of the name are changed once the bill is written, so 货品G1 in the summary
    // can only come from the bill's line.
    con().exec(QStringLiteral("UPDATE ZlSpInfo SET SpName = '新名称' WHERE SpCode = 'G1'"));
    con().exec(QStringLiteral("UPDATE StockInfo SET SpName = '新名称' WHERE SpCode = 'G1'"));
    const std::vector<QVariantMap> all = summary(march());
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0].value("商品编码").toString(), QStringLiteral("G1"));
    EXPECT_EQ(all[0].value("商品名称").toString(), QStringLiteral("货品G1"));
    // 新名称 stands only in the goods record and the stock row and must find nothing. 货品 is the
    // beginning of the bill's name, which a partial match would find.
    const struct {
        const char *name;
        size_t rows;
    } cases[] = {{"货品G1", 1}, {"新名称", 0}, {"货品", 0}, {"", 1}};
    for (const auto &c : cases) {
        StockMovement::Filter f = march();
        f.spName = QString::fromUtf8(c.name);
        EXPECT_EQ(summary(f).size(), c.rows) << c.name;
    }
}

// TEST_P bodies run only once instantiated; this runs each of them on both database engines.
INSTANTIATE_BOTH_ENGINES(StockMovementTest);

} // namespace
