#include "basicdata/TradeHistory.h"
#include "core/bill/OrderFulfilment.h"
#include "core/data/Schema.h"
#include "core/system/Clock.h"
#include "purchasing/CKJHPosting.h"
#include "tests/common/Fixtures.h"
#include "tests/purchasing/PurchasePosting.h"

#include <cmath>

namespace {

using namespace Purchase;

class PurchasePostingTest : public SignedInTest {
protected:
    QVariant scalar(const QString &sql, const db::Binds &b = {}) { return con().scalar(sql, b); }
    void expectStock(const QString &sp, double qty, double cost, const char *what)
    {
        const auto [q, c] = stockOf(con(), 1, sp);
        EXPECT_DOUBLE_EQ(q, qty) << what;
        EXPECT_EQ(c, m(cost)) << what << ": cost " << c.toString().toStdString();
    }
    // The order's received total and state, and each of its lines' received quantities.
    void expectOrder(const QString &code, double received, const char *state, const std::vector<double> &lines)
    {
        db::Query h(con(), QStringLiteral("SELECT BillDHQty, DHState FROM CKJHD WHERE BillCode = :c"));
        h.bind(QStringLiteral(":c"), code).exec();
        ASSERT_TRUE(h.next());
        EXPECT_EQ(db::Money::fromVariant(h.value(0)), m(received));
        EXPECT_EQ(h.value(1).toString(), QString::fromUtf8(state));
        db::Query l(con(), QStringLiteral("SELECT SpDHQty FROM CKJHD_2 WHERE BillCode = :c ORDER BY SH"));
        l.bind(QStringLiteral(":c"), code).exec();
        std::vector<double> got;
        while (l.next())
            got.push_back(db::Money::fromVariant(l.value(0)).toDouble());
        EXPECT_EQ(got, lines);
    }
};

struct CostCase {
    const char *what;
    bool receipt;                 // else a return
    bool hasRow;
    double Q, C;                  // the stock row before
    double q, A, P;               // the line
    double qty, cost;             // after the audit
    bool reverses;                // the un-audit brings the row back
};

TEST_P(PurchasePostingTest, AuditFollowsTheCostRules)
{
    const CostCase cases[] = {
        {"receipt at the average", true, true, 10, 5, 5, 40, 8, 15, 6, true},
        {"half to the even digit", true, true, 1, 0.2469, 1, 0, 0, 2, 0.1234, false},
        {"negative stock filled to zero", true, true, -5, 3, 5, 20, 4, 0, 3, false},
        {"first receipt makes the row", true, false, 0, 0, 4, 10, 2.5, 4, 2.5, false},
        {"negative stock made positive", true, true, -2, 4, 6, 30, 5, 4, 5.5, false},
        {"a negative quotient stays as it is", true, true, -5, 3, 2, 20, 10, -3, -1.6667, true},
        {"return from stock", false, true, 15, 6, 5, 40, 8, 10, 5, true},
        {"return of all keeps the cost", false, true, 5, 8, 5, 40, 8, 0, 8, false},
        {"return without a row", false, false, 0, 0, 3, 7.5, 2.5, -3, 2.5, false},
        {"return past the stock", false, true, 2, 10, 5, 60, 12, -3, 13.3333, false},
        {"return above the average goes below zero", false, true, 10, 5, 5, 60, 12, 5, -2, true},
        // 0.1 + 0.2 as stored is not 0.3; read at four places it is, so nothing divides by it.
        {"float remainder is zero", false, true, 0.1 + 0.2, 5, 0.3, 3, 10, 0, 5, false},
    };
    int n = 0;
    for (const CostCase &k : cases) {
        const QString sp = QStringLiteral("C%1").arg(++n);
        if (k.hasRow)
            putStock(con(), 1, sp, k.Q, k.C);
        const BillDef def = k.receipt ? PurchaseBills::receipt() : PurchaseBills::returns();
        auto p = posting(def, con());
        const QString code = save(def, con(), bill({{sp, k.q, k.A, k.P}}));
        p->audit(code);
        expectStock(sp, k.qty, k.cost, k.what);
        if (k.reverses) {
            p->unaudit(code);
            expectStock(sp, k.Q, k.C, k.what);
        }
    }
}

// The stock row's goods texts are copies rewritten by every posting, on rows made before too.
TEST_P(PurchasePostingTest, EveryPostingRewritesTheStockRowsCopiesOfTheGoodsTexts)
{
    putStock(con(), 1, QStringLiteral("A"), 2, 5);   // an old row: old name, no unit
    auto texts = [&](const char *sp) {
        db::Query q(con(), QStringLiteral("SELECT SpName, SpKg, SpDW, SpColor FROM StockInfo WHERE StockID = 1 AND SpCode = :c"));
        q.bind(QStringLiteral(":c"), QString::fromLatin1(sp)).exec();
        return q.next() ? QStringList{q.str("SpName"), q.str("SpKg"), q.str("SpDW"), q.str("SpColor")} : QStringList();
    };
    auto p = posting(PurchaseBills::receipt(), con());
    BillData b = bill({{"A", 1, 5, 5}, {"B", 1, 2, 2}});
    for (QVariantMap &l : b.lines) {
        l.insert(QStringLiteral("SpName"), QStringLiteral("改名后") + l.value("SpCode").toString());
        l.insert(QStringLiteral("SpKg"), QStringLiteral("大号"));
        l.insert(QStringLiteral("SpDw"), QStringLiteral("箱"));
        l.insert(QStringLiteral("SpColor"), QStringLiteral("红"));
    }
    const QString code = save(PurchaseBills::receipt(), con(), b);
    p->audit(code);
    EXPECT_EQ(texts("A"), (QStringList{QStringLiteral("改名后A"), QStringLiteral("大号"), QStringLiteral("箱"), QStringLiteral("红")}));
    EXPECT_EQ(texts("B"), (QStringList{QStringLiteral("改名后B"), QStringLiteral("大号"), QStringLiteral("箱"), QStringLiteral("红")}));
    // Renamed again: the un-audit and a later audit write the newest texts.
    con().exec(QStringLiteral("UPDATE CKJH_2 SET SpName = '第三个名字' WHERE SpCode = 'A'"));
    p->unaudit(code);
    EXPECT_EQ(texts("A").value(0), QStringLiteral("第三个名字"));
    p->audit(code);
    EXPECT_EQ(texts("A").value(0), QStringLiteral("第三个名字"));
    EXPECT_EQ(texts("A").value(2), QStringLiteral("箱"));
}

TEST_P(PurchasePostingTest, UnauditOfEmptiedStockTakesTheLinePrice)
{
    auto p = posting(PurchaseBills::receipt(), con());
    const QString code = save(PurchaseBills::receipt(), con(), bill({{"A", 4, 10, 2.5}}));
    p->audit(code);
    con().exec(QStringLiteral("UPDATE StockInfo SET SpCount = 0"));
    p->unaudit(code);
    expectStock("A", -4, 2.5, "issued meanwhile");
}

TEST_P(PurchasePostingTest, ReceiptsFulfilTheirOrder)
{
    const QString order = auditedOrder(con(), {{"A", 10}});
    expectOrder(order, 0, "未到货", {0});
    auto p = posting(PurchaseBills::receipt(), con());
    const QString r1 = save(PurchaseBills::receipt(), con(), bill({{"A", 4, 8, 2}}, order));
    const QString r2 = save(PurchaseBills::receipt(), con(), bill({{"A", 6, 12, 2}}, order));
    p->audit(r1);
    expectOrder(order, 4, "部份到货", {4});
    p->audit(r2);
    expectOrder(order, 10, "全部到货", {10});
    p->unaudit(r1);
    expectOrder(order, 6, "部份到货", {6});
    p->unaudit(r2);
    expectOrder(order, 0, "未到货", {0});
    p->audit(save(PurchaseBills::receipt(), con(), bill({{"A", 12, 24, 2}}, order)));
    expectOrder(order, 12, "全部到货", {12});
}

// A receipt whose quantity would carry an order's received quantity (a line's or the whole
// order's) past the range is refused whole: no stock moves, the order keeps what it had.
TEST_P(PurchasePostingTest, ReceivedQuantitiesNeverPassTheRange)
{
    const QString order = auditedOrder(con(), {{"A", 10}});
    auto p = posting(PurchaseBills::receipt(), con());
    for (const char *column : {"CKJHD_2.SpDHQty", "CKJHD.BillDHQty"}) {
        SCOPED_TRACE(column);
        const QString table = QString::fromLatin1(column).section(u'.', 0, 0), field = QString::fromLatin1(column).section(u'.', 1);
        con().exec(QStringLiteral("UPDATE %1 SET %2 = 99999999999").arg(table, field));
        const QString r = save(PurchaseBills::receipt(), con(), bill({{"A", 4, 8, 2}}, order));
        try {
            p->audit(r);
            ADD_FAILURE() << "audited";
        } catch (const db::DbError &e) {
            EXPECT_EQ(e.message(), QStringLiteral("订单%1的到货数量将超出范围，本次操作未执行。").arg(order));
        }
        // The save's last prices made the row; the refused audit moved nothing into it.
        EXPECT_EQ(scalar(QStringLiteral("SELECT COALESCE(SUM(SpCount), 0) FROM StockInfo")).toDouble(), 0.0);
        EXPECT_EQ(scalar(QStringLiteral("SELECT %2 FROM %1").arg(table, field)).toDouble(), 99999999999.0);
        con().exec(QStringLiteral("UPDATE %1 SET %2 = 0").arg(table, field));
        p->remove(r);
    }
}

TEST_P(PurchasePostingTest, OnlyMatchedLinesCountAndTheLowestLineTakesThem)
{
    const QString order = auditedOrder(con(), {{"A", 5}, {"B", 3}, {"A", 5}});
    auto p = posting(PurchaseBills::receipt(), con());
    p->audit(save(PurchaseBills::receipt(), con(), bill({{"A", 2, 4, 2}, {"Z", 7, 7, 1}, {"A", 1, 2, 2}}, order)));
    expectOrder(order, 3, "部份到货", {3, 0, 0});
    expectStock("Z", 7, 1, "goods not on the order still come in");
    // A receipt naming a deleted order posts its stock and touches no order.
    const QString gone = save(PurchaseBills::receipt(), con(), bill({{"B", 1, 2, 2}}, QStringLiteral("JD.20240101-00009")));
    EXPECT_NO_THROW(p->audit(gone));
    expectStock("B", 1, 2, "order missing");
}

TEST_P(PurchasePostingTest, OrdersKeepWhatArrived)
{
    auto o = posting(PurchaseBills::order(), con());
    BillData b = bill({{"A", 10, 20, 2}, {"B", 5, 10, 2}});
    b.header.insert(QStringLiteral("BillQty"), m(15).toVariant());
    b.lines[0].insert(QStringLiteral("SpDHQty"), 7);   // whatever the form sends
    const QString order = o->save(b);
    expectOrder(order, 0, "未到货", {0, 0});
    EXPECT_TRUE(scalar(QStringLiteral("SELECT COUNT(*) FROM CKJHD WHERE IsSH = :f"), {{":f", false}}).toInt() == 1);
    o->audit(order);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM StockInfo")).toInt(), 0) << "an order moves no stock";

    auto r = posting(PurchaseBills::receipt(), con());
    const QString receipt = save(PurchaseBills::receipt(), con(), bill({{"A", 4, 8, 2}}, order));
    r->audit(receipt);
    try {
        o->unaudit(order);
        ADD_FAILURE() << "un-audit with goods received";
    } catch (const BillRefused &e) {
        EXPECT_EQ(e.message(), QStringLiteral("该订货单据已经入库生效，不能去审。"));
    }
    r->unaudit(receipt);
    o->unaudit(order);

    // A draft order can still be fulfilled (a receipt saved while it was audited); editing
    // it keeps what its lines received, whatever the form holds.
    r->audit(receipt);
    b = o->load(order);
    b.lines[0][QStringLiteral("SpDHQty")] = 0;
    b.lines[1][QStringLiteral("SpQty")] = 6;
    o->save(b);
    expectOrder(order, 4, "部份到货", {4, 0});
}

TEST_P(PurchasePostingTest, RefusalsChangeNothing)
{
    putStock(con(), 1, "A", 10, 5);
    auto p = posting(PurchaseBills::receipt(), con());
    auto t = posting(PurchaseBills::returns(), con());
    const QString draft = save(PurchaseBills::receipt(), con(), bill({{"A", 5, 40, 8}}));
    const QString audited = save(PurchaseBills::receipt(), con(), bill({{"A", 5, 40, 8}}));
    p->audit(audited);
    const QString paid = save(PurchaseBills::receipt(), con(), bill({{"A", 1, 8, 8}}));
    p->audit(paid);
    const QString returned = save(PurchaseBills::returns(), con(), bill({{"A", 1, 5, 5}}));
    t->audit(returned);
    // An unaudited payment naming the bill already blocks.
    for (const QString &code : {paid, returned})
        con().exec(QStringLiteral("INSERT INTO JHFK_2 (BillCode, SH, BusBillCode) VALUES (:b, 1, :c)"),
                   {{":b", QStringLiteral("FK.20240315-0000") + code.right(1)}, {":c", code}});
    const auto before = stockOf(con(), 1, "A");

    struct Refusal {
        const char *what;
        std::function<void()> run;
        const char *text;
    } refusals[] = {
        {"audit twice", [&] { p->audit(audited); }, "单据已经处于审核状态，不需再执行此操作。"},
        {"un-audit a draft", [&] { p->unaudit(draft); }, "单据已经处于未审核状态，不需再执行此操作。"},
        {"un-audit a paid receipt", [&] { p->unaudit(paid); }, "单据去审失败，已发生付款记录，此单据不能去审。"},
        {"un-audit a paid return", [&] { t->unaudit(returned); }, "单据去审失败，已有付款记录，不能去审。"},
        {"audit a return twice", [&] { t->audit(returned); }, "单据已经处于审核状态，不能执行此操作。"},
        {"edit an audited bill", [&] { BillData b = p->load(audited); p->save(b); },
         "单据已被其他用户审核或删除，不能保存，请刷新后重试。"},
        {"delete an audited bill", [&] { p->remove(audited); }, "已审核的单据不能删除，请去审后再删除。"},
    };
    for (const Refusal &r : refusals) {
        try {
            r.run();
            ADD_FAILURE() << r.what << " went through";
        } catch (const BillRefused &e) {
            EXPECT_EQ(e.message(), QString::fromUtf8(r.text)) << r.what;
        }
        EXPECT_EQ(stockOf(con(), 1, "A"), before) << r.what;
    }
    EXPECT_FALSE(con().inTransaction());
}

TEST_P(PurchasePostingTest, FailureAfterTheLinesLeavesHeaderStockAndOrder)
{
    struct Failing : PurchaseReceiptPosting {
        using PurchaseReceiptPosting::PurchaseReceiptPosting;
        void onAudit(const BillData &stored) override
        {
            PurchaseReceiptPosting::onAudit(stored);
            throw db::DbError(QStringLiteral("注入的故障"));
        }
    };
    putStock(con(), 1, "A", 10, 5);
    const QString order = auditedOrder(con(), {{"A", 10}, {"B", 10}});
    const QString code = save(PurchaseBills::receipt(), con(), bill({{"A", 5, 40, 8}, {"B", 2, 2, 1}}, order));
    Failing f(PurchaseBills::receipt(), con());
    EXPECT_THROW(f.audit(code), db::DbError);
    EXPECT_FALSE(db::variantToBool(scalar(QStringLiteral("SELECT IsSH FROM CKJH WHERE BillCode = :c"), {{":c", code}})));
    expectStock("A", 10, 5, "rolled back");
    // B's row is the save's last price, at no stock.
    EXPECT_EQ(stockOf(con(), 1, "B").first, 0);
    expectOrder(order, 0, "未到货", {0, 0});
}

TEST_P(PurchasePostingTest, NewBillsStartUnpaidAndEditsKeepWhatWasPaid)
{
    auto p = posting(PurchaseBills::receipt(), con());
    BillData b = bill({{"A", 1, 8, 8}});
    b.header.insert(QStringLiteral("GetedMoney"), 99);
    const QString code = p->save(b);
    EXPECT_EQ(db::Money::fromVariant(scalar(QStringLiteral("SELECT GetedMoney FROM CKJH"))), m(0));
    con().exec(QStringLiteral("UPDATE CKJH SET GetedMoney = 3"));
    b = p->load(code);
    b.header[QStringLiteral("GetedMoney")] = 0;
    p->save(b);
    EXPECT_EQ(db::Money::fromVariant(scalar(QStringLiteral("SELECT GetedMoney FROM CKJH"))), m(3));
}

// Books made before order lines had their row id: the upgrade adds it on either engine,
// keeping every line (and a column this build no longer names), numbering them once each; new
// lines take the next number, and saving, auditing and picking up orders go on as before.
TEST_P(PurchasePostingTest, OrderLinesGainTheirRowIdKeepingEveryLine)
{
    const QString first = auditedOrder(con(), {{"A", 10}, {"B", 4}});
    const QString second = auditedOrder(con(), {{"C", 3}});
    auto r = posting(PurchaseBills::receipt(), con());
    r->audit(save(PurchaseBills::receipt(), con(), bill({{"A", 4, 8, 2}}, first)));

    // The lines table as an older build made it: no ID, one column of its own.
    Schema::Table older = *Schema::catalog().find(Schema::Scope::AccountSet, QStringLiteral("CKJHD_2"));
    std::erase_if(older.columns, [](const Schema::Column &c) { return c.name == QLatin1String("ID"); });
    QStringList cols;
    for (const Schema::Column &c : older.columns)
        cols << c.name;
    con().exec(QStringLiteral("CREATE TABLE OldLines AS SELECT %1 FROM CKJHD_2").arg(cols.join(", ")));
    con().exec(QStringLiteral("DROP TABLE CKJHD_2"));
    for (const QString &sql : Schema::createStatements(older, con().engine()))
        con().exec(sql);
    con().exec(QStringLiteral("ALTER TABLE CKJHD_2 ADD COLUMN OldMark TEXT"));
    con().exec(QStringLiteral("INSERT INTO CKJHD_2 (%1, OldMark) SELECT %1, SpCode || '*' FROM OldLines "
                              "ORDER BY BillCode DESC, SH").arg(cols.join(", ")));
    con().exec(QStringLiteral("DROP TABLE OldLines"));
    const QString lines = QStringLiteral("SELECT BillCode, SH, SpCode, SpQty, SpDHQty, OldMark FROM CKJHD_2 ORDER BY BillCode, SH");
    auto rows = [&] {
        QStringList out;
        db::Query q(con(), lines);
        q.exec();
        while (q.next())
            out << QStringLiteral("%1/%2/%3/%4/%5/%6").arg(q.str("BillCode"), q.str("SH"), q.str("SpCode"),
                                                         db::Money::fromVariant(q.value("SpQty")).toString(),
                                                         db::Money::fromVariant(q.value("SpDHQty")).toString(), q.str("OldMark"));
        return out;
    };
    const QStringList before = rows();
    ASSERT_EQ(before.size(), 3);

    if (GetParam() == db::Engine::SQLite)
        ASSERT_NO_THROW(dm->ConnToAccess());
    else
        ASSERT_NO_THROW(Schema::upgrade(con(), Schema::Scope::AccountSet));

    EXPECT_EQ(rows(), before);
    EXPECT_EQ(scalar("SELECT COUNT(DISTINCT ID) FROM CKJHD_2 WHERE ID IS NOT NULL").toInt(), 3);
    EXPECT_EQ(scalar("SELECT MAX(ID) FROM CKJHD_2").toInt(), 3);
    if (GetParam() == db::Engine::SQLite) {   // in the order the rows were stored
        EXPECT_EQ(scalar("SELECT ID FROM CKJHD_2 WHERE BillCode = :c", {{":c", second}}).toInt(), 1);
    }
    for (const Schema::Index &i : older.indexes) {
        const QString sql = con().isSQLite()
            ? "SELECT COUNT(*) FROM sqlite_master WHERE type = 'index' AND lower(name) = lower(:n)"
            : "SELECT COUNT(*) FROM pg_indexes WHERE lower(indexname) = lower(:n)";
        EXPECT_EQ(con().scalar(sql, {{":n", i.name}}).toInt(), 1) << i.name.toStdString();
    }
    ASSERT_NO_THROW(Schema::upgrade(con(), Schema::Scope::AccountSet)) << "nothing left to do";
    // A loaded order hands its save every stored column; the save writes only those it knows.
    con().exec(QStringLiteral("ALTER TABLE CKJHD_2 DROP COLUMN OldMark"));

    const QString third = auditedOrder(con(), {{"D", 2}});
    EXPECT_EQ(scalar("SELECT ID FROM CKJHD_2 WHERE BillCode = :c", {{":c", third}}).toInt(), 4);
    auto o = posting(PurchaseBills::order(), con());
    BillData b = o->load(second);
    ASSERT_EQ(b.lines.size(), 1u);
    o->unaudit(second);
    b.lines[0][QStringLiteral("SpQty")] = 5;
    b.header[QStringLiteral("BillQty")] = m(5).toVariant();
    EXPECT_NO_THROW(o->save(b));
    o->audit(second);
    r->audit(save(PurchaseBills::receipt(), con(), bill({{"A", 6, 12, 2}, {"C", 1, 2, 2}}, first)));
    expectOrder(first, 10, "部份到货", {10, 0});
    ASSERT_TRUE(dm->ShowDBill(QStringLiteral("G001"), 1));
    QStringList open;
    for (int i = 0; i < dm->dsQrySelectDBill.RecordCount(); ++i)
        open << dm->dsQrySelectDBill.Value(i, 0).toString();
    open.sort();
    QStringList expected{first, second, third};
    expected.sort();
    EXPECT_EQ(open, expected);
    db::Query pick(con(), TradeHistory::openLinesSelect(1));
    pick.bind(QStringLiteral(":sBillCode"), first).exec();
    ASSERT_TRUE(pick.next());
    EXPECT_EQ(pick.str("SpCode"), "B");
    EXPECT_FALSE(pick.next());
}

INSTANTIATE_BOTH_ENGINES(PurchasePostingTest);

} // namespace
