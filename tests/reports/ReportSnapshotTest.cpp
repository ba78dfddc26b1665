#include "core/report/ReportDef.h"
#include "reports/ReportPages.h"
#include "tests/common/Fixtures.h"
#include "tests/reports/ReportMix.h"

#include <atomic>
#include <set>
#include <thread>

namespace {

// Another workstation audits and un-audits while the pages refresh: every refresh reads one
// moment, so its totals are those of one side of each flip, never a mixture.
class ReportSnapshotTest : public AccountSetTest {
protected:
    void SetUp() override
    {
        AccountSetTest::SetUp();
        REQUIRE_PG();
        usePostgres();
    }
};

TEST_F(ReportSnapshotTest, RefreshesReadOneMomentWhileBillsFlip)
{
    ReportMix::goods(con(), QStringLiteral("A1"), 1);
    ReportMix::cost(con(), 1, QStringLiteral("A1"), 2);
    const QDateTime d(QDate(2025, 3, 3), QTime(0, 0));
    for (int i = 0; i < 20; ++i)
        ReportMix::store(con(), {QStringLiteral("SXCH"), QStringLiteral("SX%1").arg(i), d, QStringLiteral("K1"), QStringLiteral("张三"),
                                 1, i % 2 == 0, {{QStringLiteral("A1"), 1, 10}, {QStringLiteral("A1"), 2, 10}}});
    std::atomic<bool> stop{false};
    std::atomic<int> flips{0};
    const db::ConnectParams params = TestPg::server(m_pgDatabase);
    // Each flip swaps the states of all bills and the cost at once, in one transaction.
    std::thread other([&] {
        db::Connection c;
        c.open(params);
        bool odd = false;
        while (!stop) {
            db::Transaction t(c);
            c.exec(QStringLiteral("UPDATE SXCH SET IsSH = NOT IsSH"));
            c.exec(QStringLiteral("UPDATE StockInfo SET SpMoney = :m"), {{":m", db::Money::fromInt(odd ? 2 : 3).toVariant()}});
            t.commit();
            odd = !odd;
            ++flips;
        }
    });
    const report::ReportDef count = ReportPages::byClass(QStringLiteral("TfrmSXCHCount"));
    const report::ReportDef profit = ReportPages::byClass(QStringLiteral("TfrmCountSpCos"));
    report::ReportInput in;
    in.from = QDate(2025, 3, 1);
    in.to = QDate(2025, 3, 31);
    std::set<double> quantities, profits;
    for (int i = 0; i < 60 || flips < 3; ++i) {
        in.choice = i % 3;
        report::runReport(count, in, con(), dm->dsQrySXCHCount);
        double q = 0;
        for (int r = 0; r < dm->dsQrySXCHCount.RecordCount(); ++r)
            q += dm->dsQrySXCHCount.Value(r, QStringLiteral("销售总数量")).toDouble();
        quantities.insert(q);
        report::runReport(profit, in, con(), dm->dsQryLR);
        profits.insert(dm->dsQryLR.IsEmpty() ? 0 : dm->dsQryLR.Value(0, QStringLiteral("SpLr")).toDouble());
    }
    stop = true;
    other.join();
    EXPECT_GT(flips.load(), 0);
    // Ten bills of three pieces audited on either side of a flip.
    EXPECT_EQ(quantities, std::set<double>{30});
    // 300.00 for 30 pieces at a cost of 2 or 3 a piece: 240 or 210, nothing else.
    for (double p : profits)
        EXPECT_TRUE(p == 240 || p == 210) << p;
}

} // namespace
