#include "core/system/Globals.h"
#include "core/data/Tdm.h"
#include "tests/common/Fixtures.h"

namespace {

class SysTip : public BothEngines {
protected:
    // Money values as text so that both engines receive exactly these decimals.
    void bill(const QString &table, const QString &code, const QVariant &isSH, const QVariant &billMoney,
              const QVariant &notGet, const QVariant &geted)
    {
        con().exec(QStringLiteral("INSERT INTO %1 (BillCode, IsSH, BillMoney, NotGetMoney, GetedMoney) "
                                  "VALUES (:c, :sh, :b, :n, :g)").arg(table),
                   {{":c", code}, {":sh", isSH}, {":b", billMoney}, {":n", notGet}, {":g", geted}});
    }
};

TEST_P(SysTip, CountsUnauditedAndUnsettledBills)
{
    const QVariant noMoney(QMetaType(QMetaType::Double));
    const QVariant noFlag(QMetaType(QMetaType::Bool));
    // A saved, unaudited delivery that nothing has been received for: both counters.
    bill(QStringLiteral("SXCH"), QStringLiteral("XS1"), false, 100.0, 0.0, 0.0);
    // Settled up to the cent, though 100.1 - 0.1 is not 100 in binary floating point.
    bill(QStringLiteral("SXCH"), QStringLiteral("XS2"), true, 100.1, 0.1, 100.0);
    // Empty received amount: not counted as unsettled.
    bill(QStringLiteral("CKJH"), QStringLiteral("JH1"), true, 50.0, 0.0, noMoney);
    // Empty audit flag: not counted as unaudited.
    bill(QStringLiteral("CKJH"), QStringLiteral("JH2"), noFlag, 50.0, 0.0, 50.0);
    bill(QStringLiteral("CKTH"), QStringLiteral("TH1"), false, 20.0, 5.0, 10.0);
    bill(QStringLiteral("KCPD"), QStringLiteral("PD1"), false, 0.0, 0.0, 0.0);
    G.SysTipCounts[QStringLiteral("SysTipSXTHNotSh")] = 9;   // recomputed to 0

    dm->GetSysTip();
    EXPECT_EQ(G.sysTip(QStringLiteral("SysTipSXCHNotSh")), 1);
    EXPECT_EQ(G.sysTip(QStringLiteral("SysTipSXCHNoPay")), 1);
    EXPECT_EQ(G.sysTip(QStringLiteral("SysTipCKJHNotSh")), 0);
    EXPECT_EQ(G.sysTip(QStringLiteral("SysTipCKJHNoPay")), 0);
    EXPECT_EQ(G.sysTip(QStringLiteral("SysTipCKTHNotSh")), 1);
    EXPECT_EQ(G.sysTip(QStringLiteral("SysTipCKTHNoPay")), 1);
    EXPECT_EQ(G.sysTip(QStringLiteral("SysTipKCPDNotSh")), 1);
    EXPECT_EQ(G.sysTip(QStringLiteral("SysTipSXTHNotSh")), 0);
    EXPECT_EQ(G.sysTip(QStringLiteral("SysTipSXTHNoPay")), 0);
    EXPECT_EQ(G.sysTip(QStringLiteral("SysTipJHFKNotSh")), 0);
}

// A count that cannot be read stops the recount and leaves what the panel showed, not zeros.
TEST_P(SysTip, AFailureMidwayKeepsTheCountsShownBefore)
{
    bill(QStringLiteral("SXCH"), QStringLiteral("XS1"), false, 100.0, 0.0, 0.0);
    con().exec(QStringLiteral("DROP TABLE KCPD"));
    G.SysTipCounts = {{QStringLiteral("SysTipSXCHNotSh"), 7}, {QStringLiteral("SysTipCKDBNotSh"), 3}};
    EXPECT_THROW(dm->GetSysTip(), db::DbError);
    EXPECT_EQ(G.sysTip(QStringLiteral("SysTipSXCHNotSh")), 7);
    EXPECT_EQ(G.sysTip(QStringLiteral("SysTipCKDBNotSh")), 3);
    G.SysTipCounts.clear();
}

INSTANTIATE_BOTH_ENGINES(SysTip);

} // namespace
