#include "core/bill/BillPosting.h"
#include "core/bill/CostRules.h"
#include "core/data/Schema.h"
#include "tests/warehouse/StockFixture.h"
#include "warehouse/StockTools.h"

#include <QSet>
#include <QThread>
#include <random>
#include <atomic>
#include <functional>
#include <map>
#include <thread>

namespace {

using StockTools::Outcome;
using StockTools::RowKey;

class StockToolsTest : public StockFixture {
protected:
    // A bill of the type as its posting takes it: each leg's warehouse j + 1, goods sp.
    static BillData postable(const BillDef &d, const QString &sp, double qty, double price,
                             const QVariantMap &extra)
    {
        BillData b;
        b.header = {{"dDate", QDateTime(QDate(2024, 3, 10), QTime(0, 0))}, {"UnitCode", QStringLiteral("K1")},
                    {"TheUnit", QStringLiteral("客户")}, {"CKid", 1}};
        QVariantMap lineExtra;
        for (auto it = extra.constBegin(); it != extra.constEnd(); ++it)
            if (it.key().startsWith(QStringLiteral("line.")))
                lineExtra.insert(it.key().mid(5), it.value());
            else
                b.header.insert(it.key(), it.value());
        QVariantMap line{{"SH", 1}, {"SpCode", sp}, {"SpName", QStringLiteral("货品") + sp}, {"SpQty", qty},
                         {"SpPrice", db::Money::fromDouble(price).toVariant()}, {"JK", 1},
                         {"JKPrice", db::Money::fromDouble(price).toVariant()},
                         {"SpMoney", db::Money::fromDouble(qty * price).toVariant()}};
        for (size_t j = 0; j < d.stockLegs.size(); ++j) {
            const StockLeg &leg = d.stockLegs[j];
            if (leg.fromHeader)
                for (const char *f : {"SpCode", "SpName", "SpQty", "SpPrice", "SpMoney"})
                    b.header.insert(QString::fromLatin1(f), line.value(QString::fromLatin1(f)));
            (leg.warehouseFromLine && !leg.fromHeader ? line : b.header).insert(leg.warehouseColumn, int(j) + 1);
        }
        for (auto it = lineExtra.constBegin(); it != lineExtra.constEnd(); ++it)
            line.insert(it.key(), it.value());
        // The purchase price columns exist on the trade lines only.
        if (const Schema::Table *t = Schema::catalog().find(Schema::Scope::AccountSet, d.table + QStringLiteral("_2"))) {
            QVariantMap known;
            for (const Schema::Column &c : t->columns)
                for (auto it = line.constBegin(); it != line.constEnd(); ++it)
                    if (it.key().compare(c.name, Qt::CaseInsensitive) == 0)
                        known.insert(it.key(), it.value());
            line = known;
        }
        b.lines.push_back(line);
        return b;
    }
    void failUpdatesOf(const QString &code)
    {
        if (con().isSQLite()) {
            con().exec(QStringLiteral("CREATE TRIGGER boom BEFORE UPDATE ON StockInfo WHEN NEW.SpCode = '%1' "
                                      "BEGIN SELECT RAISE(ABORT, 'boom'); END").arg(code));
            return;
        }
        con().exec(QStringLiteral("CREATE FUNCTION boom() RETURNS trigger AS $$ BEGIN IF NEW.SpCode = '%1' THEN "
                                  "RAISE EXCEPTION 'boom'; END IF; RETURN NEW; END $$ LANGUAGE plpgsql").arg(code));
        con().exec(QStringLiteral("CREATE TRIGGER boom BEFORE UPDATE ON StockInfo FOR EACH ROW EXECUTE FUNCTION boom()"));
    }
};

// Header values each bill type's save needs beyond the common ones.
const std::map<QString, QVariantMap> &postableTypes()
{
    static const std::map<QString, QVariantMap> t = {
        {"CKJH", {}}, {"CKTH", {}}, {"SXCH", {}}, {"SXTH", {}}, {"SPZZ", {}}, {"SPCX", {}},
        {"SPRK", {{"InOutType", QStringLiteral("其它")}}}, {"SPCK", {{"InOutType", QStringLiteral("其它")}}},
        {"KCPD", {{"line.SpPDQty", 7.5}, {"line.SpSysQty", 3}}}, {"CKDB", {}}, {"LRCH", {{"DepotID", 1}}}, {"TLRK", {{"DepotID", 1}}},
    };
    return t;
}

// After audits and un-audits of every bill type with a posting, the recount finds nothing to
// change; a quantity changed by other means is set back.
TEST_P(StockToolsTest, RecountAgreesWithEveryPostingAndRepairsAChangedRow)
{
    // The material bills name a department.
    con().exec(QStringLiteral("INSERT INTO ZlEmployeeClass (ParentID, ClassName) VALUES (0, '生产部')"));
    int n = 0;
    for (const BillDef &d : BillTypes::all()) {
        if (d.stockLegs.empty() || !d.posting)
            continue;
        // A bill type added since needs no more than its form's in/out type.
        const QVariantMap extra = postableTypes().count(d.table) ? postableTypes().at(d.table)
                                  : d.stockForm && !d.stockForm->typeBox.isEmpty()
                                      ? QVariantMap{{QStringLiteral("InOutType"), QStringLiteral("其它")}}
                                      : QVariantMap{};
        std::unique_ptr<BillPosting> p = d.posting(d, con());
        const QString sp = QStringLiteral("G%1").arg(++n % 3 + 1);
        BillData a = postable(d, sp, 4, 2.5, extra), b = postable(d, sp, 1.25, 3, extra);
        const QString ca = p->save(a), cb = p->save(b);
        p->audit(ca);
        p->audit(cb);
        p->unaudit(ca);
        p->audit(ca);
        p->unaudit(cb);
    }
    ASSERT_GT(n, 0);
    EXPECT_EQ(StockTools::recount(con()), 0);
    // Over a period covering all of it, the summary's two stock figures agree with the rows.
    const std::vector<QVariantMap> rows = summary(march());
    EXPECT_FALSE(rows.empty());
    for (const QVariantMap &r : rows) {
        const double now = num(r.value("现有库存量"));
        EXPECT_EQ(num(r.value("本期库存量")), now) << r.value("商品编码").toString().toStdString();
        EXPECT_EQ(now, qty(r.value("仓库id").toInt(), r.value("商品编码").toString()));
    }
    const double before = qty(1, QStringLiteral("G2"));
    con().exec(QStringLiteral("UPDATE StockInfo SET SpCount = 999 WHERE StockID = 1 AND SpCode = 'G2'"));
    EXPECT_EQ(StockTools::recount(con()), 1);
    EXPECT_EQ(qty(1, QStringLiteral("G2")), before);
}

// Quantities of five and more places, audited and un-audited in a random order over every
// bill type with a posting: a quantity is kept to four places from its save on, so the
// recount sees what the audits posted.
TEST_P(StockToolsTest, RecountAfterManyPlacesChangesNoRow)
{
    con().exec(QStringLiteral("INSERT INTO ZlEmployeeClass (ParentID, ClassName) VALUES (0, '生产部')"));
    std::mt19937 random(20240315);
    std::vector<std::pair<BillDef, QString>> bills;
    for (const BillDef &d : BillTypes::all()) {
        if (d.stockLegs.empty() || !d.posting)
            continue;
        std::unique_ptr<BillPosting> p = d.posting(d, con());
        for (int i = 0; i < 3; ++i) {
            const double qty = std::uniform_int_distribution<int>(1, 999999)(random) / 100000.0 + 0.000001 * i;
            const QString sp = QStringLiteral("G%1").arg(i + 1);
            BillData b = postable(d, sp, qty, 1.5, postableTypes().at(d.table));
            bills.emplace_back(d, p->save(b));
        }
    }
    std::vector<bool> audited(bills.size(), false);
    for (int step = 0; step < 4 * int(bills.size()); ++step) {
        const std::size_t i = std::uniform_int_distribution<std::size_t>(0, bills.size() - 1)(random);
        std::unique_ptr<BillPosting> p = bills[i].first.posting(bills[i].first, con());
        if (audited[i])
            p->unaudit(bills[i].second);
        else
            p->audit(bills[i].second);
        audited[i] = !audited[i];
    }
    EXPECT_EQ(StockTools::recount(con()), 0);
}

// Lines stored with five places (before saves kept four): each audit posts its line rounded
// to four places, and so does the recount, which then changes no row.
TEST_P(StockToolsTest, RecountRoundsEachLineAsItsAuditDid)
{
    BillDef d;
    for (const BillDef &x : BillTypes::all())
        if (x.table == QLatin1String("CKJH"))
            d = x;
    std::unique_ptr<BillPosting> p = d.posting(d, con());
    std::vector<QString> codes;
    for (int i = 0; i < 4; ++i) {
        BillData b = postable(d, QStringLiteral("G1"), 1, 1.5, postableTypes().at(d.table));
        codes.push_back(p->save(b));
    }
    con().exec(QStringLiteral("UPDATE CKJH_2 SET SpQty = 0.33333"));
    for (int i = 0; i < 3; ++i)
        p->audit(codes[size_t(i)]);
    EXPECT_EQ(StockTools::recount(con()), 0);
}

// Every bill type that moves cost, through its posting: the cost rules as they stand, a
// quotient below zero included, and each un-audit brings its rows back where the
// arithmetic is exact.
TEST_P(StockToolsTest, EveryCostMovingBillUnauditsBackToTheStockItFound)
{
    struct Case {
        double Q, C;        // every row of the bill's goods before
        double q, price;    // the line
    };
    const Case cases[] = {{10, 5, 5, 12}, {-5, 3, 2, 10}, {10, 5, 5, 8}, {-2, 5, 3, 10}};
    int n = 0, types = 0;
    for (const BillDef &d : BillTypes::all()) {
        bool moves = false;
        for (const StockLeg &l : d.stockLegs)
            moves = moves || l.cost != StockLeg::QuantityOnly;
        if (!moves || !d.posting || !postableTypes().count(d.table))
            continue;
        ++types;
        std::unique_ptr<BillPosting> p = d.posting(d, con());
        for (const Case &c : cases) {
            const QString sp = QStringLiteral("V%1").arg(++n);
            SCOPED_TRACE(d.table.toStdString() + " " + sp.toStdString());
            for (size_t j = 0; j < d.stockLegs.size(); ++j)
                setStock(int(j) + 1, sp, c.Q, c.C);
            BillData b = postable(d, sp, c.q, c.price, postableTypes().at(d.table));
            const QString code = p->save(b);
            p->audit(code);
            for (size_t j = 0; j < d.stockLegs.size(); ++j) {
                const StockLeg &leg = d.stockLegs[j];
                const db::Money Q = db::Money::fromDouble(c.Q), C = db::Money::fromDouble(c.C),
                                q = db::Money::fromDouble(c.q), A = db::Money::fromDouble(c.q * c.price);
                const int ck = int(j) + 1;
                if (leg.cost == StockLeg::Adding && leg.sign > 0)
                    EXPECT_EQ(cost(ck, sp), CostRules::adding(Q, C, q, A, A.div(q))) << "leg " << j;
                else if (leg.cost == StockLeg::Removing && leg.sign < 0)
                    EXPECT_EQ(cost(ck, sp), CostRules::removing(Q, C, q, A, A.div(q))) << "leg " << j;
            }
            p->unaudit(code);
            for (size_t j = 0; j < d.stockLegs.size(); ++j) {
                EXPECT_EQ(qty(int(j) + 1, sp), c.Q) << "leg " << j;
                EXPECT_EQ(cost(int(j) + 1, sp), db::Money::fromDouble(c.C)) << "leg " << j;
            }
        }
    }
    EXPECT_GE(types, 6);
}

// Rows without audited movement keep their quantity; pairs without a row get none; costs stay.
TEST_P(StockToolsTest, RecountLeavesRowsWithoutMovementAndCostsAlone)
{
    const BillDef *in = defOf(BillTypes::all(), QStringLiteral("CKJH"));
    ASSERT_NE(in, nullptr);
    writeBill(*in, QStringLiteral("JH.1"), QDate(2024, 3, 1), true, QStringLiteral("G1"), 2.00005, 10);
    writeBill(*in, QStringLiteral("JH.2"), QDate(2024, 3, 1), false, QStringLiteral("G1"), 50, 10);
    writeBill(*in, QStringLiteral("JH.3"), QDate(2024, 3, 1), true, QStringLiteral("G2"), 1, 10);
    setStock(1, QStringLiteral("G1"), 7, 3.5);
    setStock(1, QStringLiteral("G3"), 9);
    StockTools::recount(con());
    EXPECT_EQ(qty(1, QStringLiteral("G1")), 2.0);
    EXPECT_EQ(cost(1, QStringLiteral("G1")), db::Money::fromDouble(3.5));
    EXPECT_EQ(qty(1, QStringLiteral("G3")), 9.0);
    EXPECT_TRUE(std::isnan(qty(1, QStringLiteral("G2"))));
}

// Over a book of more than a thousand rows the recount hands its caller the turn now and
// then (a window runs its events there) and counts as it does without.
TEST_P(StockToolsTest, RecountGivesItsCallerTurnsAndCountsTheSame)
{
    const BillDef *in = defOf(BillTypes::all(), QStringLiteral("CKJH"));
    ASSERT_NE(in, nullptr);
    writeBill(*in, QStringLiteral("JH.1"), QDate(2024, 3, 1), true, QStringLiteral("G1"), 3, 10);
    setStock(1, QStringLiteral("G1"), 7);
    {
        db::Transaction tr(con());
        for (int i = 0; i < 1100; ++i)
            setStock(2, QStringLiteral("R%1").arg(i), 1);
        tr.commit();
    }
    int turns = 0;
    EXPECT_EQ(StockTools::recount(con(), [&] { ++turns; }), 1);
    EXPECT_GE(turns, 1);
    EXPECT_EQ(qty(1, QStringLiteral("G1")), 3.0);
    EXPECT_EQ(qty(2, QStringLiteral("R1099")), 1.0);
    EXPECT_EQ(StockTools::recount(con(), [&] { ++turns; }), 0);
}

TEST_P(StockToolsTest, AFailureMidRecountOrMidBatchLeavesEveryRowAsItWas)
{
    const BillDef *in = defOf(BillTypes::all(), QStringLiteral("CKJH"));
    ASSERT_NE(in, nullptr);
    int n = 0;
    for (const char *sp : {"G1", "G2", "G3"}) {
        writeBill(*in, QStringLiteral("JH.%1").arg(++n), QDate(2024, 3, 1), true, QString::fromLatin1(sp), 5, 10);
        setStock(1, QString::fromLatin1(sp), 1, 1);
    }
    failUpdatesOf(QStringLiteral("G2"));
    EXPECT_THROW(StockTools::recount(con()), db::DbError);
    const std::vector<RowKey> listed = {{1, "G1"}, {1, "G2"}, {1, "G3"}};
    EXPECT_THROW(StockTools::setCostsToPreset(con(), listed), db::DbError);
    EXPECT_THROW(StockTools::setCostsToLastPurchase(con(), listed), db::DbError);
    for (const char *sp : {"G1", "G2", "G3"}) {
        EXPECT_EQ(qty(1, QString::fromLatin1(sp)), 1.0) << sp;
        EXPECT_EQ(cost(1, QString::fromLatin1(sp)), db::Money::fromDouble(1)) << sp;
    }
}

// A trade, stock or order bill of any state and date naming the warehouse (a transfer by its
// receiving one) and the goods keeps the row; assembly, disassembly and material bills and a
// transfer's sending side do not, and an audit of them after the delete makes the row again.
TEST_P(StockToolsTest, DeleteRefusedWhileATradeStockOrOrderBillUsesTheRow)
{
    QSet<QString> keeping = {"CKJH.CKid", "CKTH.CKid", "SXCH.CKid", "SXTH.CKid", "SPCK.CKid",
                             "SPRK.CKid", "KCPD.CKid", "CKDB.InCK", "CKJHD.CKid", "SXCHD.CKid"};
    const QSet<QString> known = {"CKJH", "CKTH", "SXCH", "SXTH", "SPCK", "SPRK", "KCPD", "CKDB", "CKJHD", "SXCHD",
                                 "SPZZ", "SPCX", "LRCH", "TLRK"};
    const std::vector<BillDef> defs = BillTypes::all();
    // A bill type added since keeps the row its description names.
    for (const BillDef &d : defs)
        if (!known.contains(d.table) && !d.stockRowColumn().isEmpty())
            keeping.insert(d.table + QLatin1Char('.') + d.stockRowColumn());
    QSet<QString> refused;
    int allowed = 0;
    for (const BillDef &d : defs) {
        if (d.lineColumnOf(QStringLiteral("SpCode")) == 0)
            continue;   // lines of no goods (money bills), or none in the grid (bills of materials)
        std::vector<StockLeg> legs = d.stockLegs.empty() ? std::vector<StockLeg>{StockLeg{}} : d.stockLegs;
        for (size_t j = 0; j < legs.size(); ++j)
            setStock(int(j) + 1, QStringLiteral("G1"), 0);
        BillDef probe = d;
        probe.stockLegs = legs;
        writeBill(probe, d.table + QStringLiteral("-1"), QDate(2019, 1, 1), false, QStringLiteral("G1"), 1, 1);
        for (size_t j = 0; j < legs.size(); ++j) {
            const QString use = d.table + QLatin1Char('.') + legs[j].warehouseColumn;
            const Outcome o = StockTools::deleteRow(con(), {int(j) + 1, QStringLiteral("G1")});
            EXPECT_EQ(o, keeping.contains(use) ? Outcome::InUse : Outcome::Done) << use.toStdString();
            if (o == Outcome::InUse)
                refused.insert(use);
            else
                allowed += std::isnan(qty(int(j) + 1, QStringLiteral("G1")));
        }
        con().exec(QStringLiteral("DELETE FROM %1").arg(d.table));
        con().exec(QStringLiteral("DELETE FROM %1").arg(d.linesTable()));
        con().exec(QStringLiteral("DELETE FROM StockInfo"));
    }
    EXPECT_EQ(refused, keeping);
    EXPECT_GE(allowed, 9);   // assembly, disassembly and material legs, the transfer's sending side
    setStock(3, QStringLiteral("G1"), 4);
    EXPECT_EQ(StockTools::deleteRow(con(), {3, QStringLiteral("G1")}), Outcome::Done);
    EXPECT_TRUE(std::isnan(qty(3, QStringLiteral("G1"))));
    EXPECT_EQ(StockTools::deleteRow(con(), {3, QStringLiteral("G1")}), Outcome::Gone);

    // An assembly audited, its part's row deleted, then the assembly un-audited: the part's row
    // comes back with the quantity given back.
    const BillDef *zz = defOf(defs, QStringLiteral("SPZZ"));
    ASSERT_NE(zz, nullptr);
    writeBill(*zz, QStringLiteral("ZZ.1"), QDate(2024, 3, 1), false, QStringLiteral("G1"), 2, 2);
    std::unique_ptr<BillPosting> posting = zz->posting(*zz, con());
    posting->audit(QStringLiteral("ZZ.1"));
    int partWarehouse = 0;
    for (size_t j = 0; j < zz->stockLegs.size(); ++j)
        if (zz->stockLegs[j].sign < 0)
            partWarehouse = int(j) + 1;
    ASSERT_GT(partWarehouse, 0);
    ASSERT_EQ(qty(partWarehouse, QStringLiteral("G1")), -2.0);
    EXPECT_EQ(StockTools::deleteRow(con(), {partWarehouse, QStringLiteral("G1")}), Outcome::Done);
    posting->unaudit(QStringLiteral("ZZ.1"));
    EXPECT_EQ(qty(partWarehouse, QStringLiteral("G1")), 2.0);
}

TEST_P(StockToolsTest, CostCorrectionsChangeTheListedRowsOrTheirGoodsEverywhere)
{
    const BillDef *in = defOf(BillTypes::all(), QStringLiteral("CKJH"));
    ASSERT_NE(in, nullptr);
    setStock(1, QStringLiteral("G1"), 5, 1);
    setStock(2, QStringLiteral("G1"), 5, 1);
    setStock(1, QStringLiteral("G2"), 5, 1);
    // The preset price: the listed goods in every warehouse, other goods not.
    EXPECT_EQ(StockTools::setCostsToPreset(con(), {{1, "G1"}}), 2);
    EXPECT_EQ(cost(1, QStringLiteral("G1")), db::Money::fromDouble(2.5));
    EXPECT_EQ(cost(2, QStringLiteral("G1")), db::Money::fromDouble(2.5));
    EXPECT_EQ(cost(1, QStringLiteral("G2")), db::Money::fromDouble(1));
    con().exec(QStringLiteral("UPDATE StockInfo SET SpMoney = 1 WHERE StockID = 2"));

    // The last audited receipt into that warehouse by entry time; drafts and other warehouses not.
    auto receipt = [&](const char *code, int ck, bool audited, int hour, double price) {
        con().exec(QStringLiteral("INSERT INTO CKJH (BillCode, dDate, IsSH, CKid, InputDate) VALUES (:b, :d, :s, :k, :i)"),
                   {{":b", QString::fromLatin1(code)}, {":d", QDateTime(QDate(2024, 3, 1), QTime(0, 0))},
                    {":s", audited}, {":k", ck}, {":i", QDateTime(QDate(2024, 3, 1), QTime(hour, 0))}});
        con().exec(QStringLiteral("INSERT INTO CKJH_2 (BillCode, SH, SpCode, SpQty, JKPrice) VALUES (:b, 1, 'G1', 1, :p)"),
                   {{":b", QString::fromLatin1(code)}, {":p", db::Money::fromDouble(price).toVariant()}});
    };
    receipt("JH.1", 1, true, 9, 4);
    receipt("JH.2", 1, true, 11, 6);
    receipt("JH.3", 1, false, 12, 8);
    receipt("JH.4", 2, true, 13, 9);
    EXPECT_EQ(StockTools::setCostsToLastPurchase(con(), {{1, "G1"}, {1, "G2"}}), 1);
    EXPECT_EQ(cost(1, QStringLiteral("G1")), db::Money::fromDouble(6));
    EXPECT_EQ(cost(1, QStringLiteral("G2")), db::Money::fromDouble(1));
    EXPECT_EQ(StockTools::setCostToLastPurchase(con(), {1, "G2"}), Outcome::NoPurchase);
    EXPECT_EQ(StockTools::setCost(con(), {4, "G2"}, db::Money::fromDouble(3)), Outcome::Gone);
}

// A tool started while an audit or a save holds its transaction open on another connection
// ends as if the two had run one after the other: the recount and the cost correction wait
// for the audit and count it (without the wait they would write over it); a delete while a
// save of a bill naming the row is still open goes first, and that save still lands.
TEST_P(StockToolsTest, ToolsOnTheServerEndAsASerialOrderWithAnOpenAuditOrSave)
{
    if (con().isSQLite())
        GTEST_SKIP() << "one writer at a time on SQLite";
    const std::vector<BillDef> defs = BillTypes::all();
    const BillDef *in = defOf(defs, QStringLiteral("CKJH"));
    ASSERT_NE(in, nullptr);
    const struct Case {
        const char *name;
        bool waits;
        std::function<void(db::Connection &)> hold;
        std::function<Outcome(db::Connection &)> run;
        Outcome outcome;
        const char *sp;
        double qty, cost;
        const char *savedBill;
    } cases[] = {
        {"recount", true,
         [](db::Connection &a) {
             a.exec(QStringLiteral("UPDATE CKJH SET IsSH = :t WHERE BillCode = 'JH.2'"), {{":t", true}});
             a.exec(QStringLiteral("UPDATE StockInfo SET SpCount = SpCount + 5 WHERE StockID = 1 AND SpCode = 'G1'"));
         },
         [](db::Connection &c) {
             StockTools::recount(c);
             return Outcome::Done;
         },
         Outcome::Done, "G1", 7, 1, nullptr},
        {"cost from the last purchase", true,
         [](db::Connection &a) {
             a.exec(QStringLiteral("UPDATE CKJH SET IsSH = :t WHERE BillCode = 'JH.2'"), {{":t", true}});
             a.exec(QStringLiteral("UPDATE StockInfo SET SpCount = SpCount + 5, SpMoney = 3 WHERE StockID = 1 AND SpCode = 'G1'"));
         },
         [](db::Connection &c) { return StockTools::setCostToLastPurchase(c, {1, "G1"}); }, Outcome::Done, "G1", 7,
         4, nullptr},
        {"delete", false,
         [](db::Connection &a) {
             a.exec(QStringLiteral("INSERT INTO SPRK (BillCode, dDate, IsSH, CKid) VALUES ('RK.1', :d, :f, 1)"),
                    {{":d", QDateTime(QDate(2024, 3, 2), QTime(0, 0))}, {":f", false}});
             a.exec(QStringLiteral("INSERT INTO SPRK_2 (BillCode, SH, SpCode, SpQty) VALUES ('RK.1', 1, 'G2', 1)"));
         },
         [](db::Connection &c) { return StockTools::deleteRow(c, {1, "G2"}); }, Outcome::Done, "G2",
         std::numeric_limits<double>::quiet_NaN(), 0, "RK.1"},
    };
    for (const Case &t : cases) {
        SCOPED_TRACE(t.name);
        for (const char *table : {"CKJH_2", "CKJH", "SPRK_2", "SPRK", "StockInfo"})
            con().exec(QStringLiteral("DELETE FROM %1").arg(QString::fromLatin1(table)));
        writeBill(*in, QStringLiteral("JH.1"), QDate(2024, 3, 1), true, QStringLiteral("G1"), 2, 2);
        writeBill(*in, QStringLiteral("JH.2"), QDate(2024, 3, 1), false, QStringLiteral("G1"), 5, 5);
        con().exec(QStringLiteral("UPDATE CKJH_2 SET JKPrice = CASE WHEN BillCode = 'JH.2' THEN 4 ELSE 2 END"));
        con().exec(QStringLiteral("UPDATE CKJH SET InputDate = :d WHERE BillCode = 'JH.2'"),
                   {{":d", QDateTime(QDate(2024, 3, 1), QTime(11, 0))}});
        setStock(1, QStringLiteral("G1"), 2);
        setStock(1, QStringLiteral("G2"), 2);   // no bill names it
        const db::ConnectParams params = TestPg::server(m_pgDatabase);
        db::Connection holder;
        holder.open(params);
        holder.BeginTrans();
        t.hold(holder);
        std::atomic<bool> done{false};
        QString failure;
        Outcome outcome = Outcome::Gone;
        std::thread racer([&] {
            try {
                db::Connection c;
                c.open(params);
                outcome = t.run(c);
            } catch (const db::DbError &e) {
                failure = e.message();
            }
            done = true;
        });
        QThread::msleep(400);
        EXPECT_EQ(bool(done), !t.waits);
        holder.CommitTrans();
        racer.join();
        EXPECT_TRUE(failure.isEmpty()) << failure.toStdString();
        EXPECT_EQ(outcome, t.outcome);
        const QString sp = QString::fromLatin1(t.sp);
        if (std::isnan(t.qty)) {
            EXPECT_TRUE(std::isnan(qty(1, sp)));
        } else {
            EXPECT_EQ(qty(1, sp), t.qty);
            EXPECT_EQ(cost(1, sp), db::Money::fromDouble(t.cost));
        }
        if (t.savedBill)
            EXPECT_TRUE(con().scalar(QStringLiteral("SELECT BillCode FROM SPRK WHERE BillCode = :c"),
                                     {{":c", QString::fromLatin1(t.savedBill)}}).isValid());
    }
}

INSTANTIATE_BOTH_ENGINES(StockToolsTest);

} // namespace
