/*
 * Follows receipts and payments through their life as bills: saved as drafts, audited, un-audited
 * and removed. Auditing moves the settled amount of each named bill and puts the total on either a
 * bank account or the partner's advance; un-auditing takes both back. The tests build bill data
 * with one helper, drive it through the posting object of a side and compare the stored balances
 * afterwards. Refusals and injected failures must leave those balances untouched. The last group
 * repeats the critical steps from two PostgreSQL connections at once.
 */
#include "core/system/Clock.h"
#include "finance/SettlementBills.h"
#include "finance/SettlementPosting.h"
#include "purchasing/PurchaseBills.h"
#include "sales/SalesBills.h"
#include "tests/common/Fixtures.h"
#include "tests/common/Race.h"
#include "tests/finance/FinanceRows.h"

#include <random>

using namespace FinanceRows;
using Settlement::Side;

namespace {

using Line = std::pair<const char *, double>;   // settled bill, amount settled now

// Builds an unsaved bill for either side. The names of the handler and advance columns differ by
// side and come from the side definition. The header carries no total, since saving has to work it
// out from the lines.
BillData settlement(Side side, const QString &unit, int bank, const std::vector<Line> &lines, bool advance = false)
{
    BillData b;
    const Settlement::SideDef &s = Settlement::side(side);
    b.header = {{QStringLiteral("UnitCode"), unit}, {QStringLiteral("TheUnit"), QStringLiteral("单位") + unit},
                {QStringLiteral("BankID"), bank}, {s.handler, QStringLiteral("张三")}, {s.advanceFlag, advance},
                {QStringLiteral("dDate"), QDateTime(QDate(2024, 3, 15), QTime(0, 0))}};
    int sh = 1;
    for (const auto &[code, amount] : lines) {
        const QString c = QString::fromLatin1(code);
        // A code of no known kind, such as XX.9, still becomes a line, under a type text that
        // matches no kind. The audit test relies on this.
        const Settlement::Kind *k = Settlement::kindOfCode(side, c);
        b.lines.push_back({{QStringLiteral("SH"), sh++}, {QStringLiteral("BusBillCode"), c},
                           {QStringLiteral("BillType"), k ? k->typeText : QStringLiteral("其它")},
                           {QStringLiteral("ThisGet"), m(amount).toVariant()}});
    }
    return b;
}

// Works with a signed-in operator because audits record who did them. K1 starts with advances of
// 80 on the sales side and 40 on the purchase side, and the account starts at zero.
class SettlementPostingTest : public SignedInTest {
protected:
    void SetUp() override
    {
        SignedInTest::SetUp();
        if (IsSkipped())
            return;
        partner(con(), QStringLiteral("K1"), 80, 40);
        bank = bankAccount(con(), QStringLiteral("A"));
    }
    void TearDown() override
    {
        SignedInTest::TearDown();
    }
    // Makes the posting for a side through the factory held in its bill definition. Without a
    // connection given, it works on the fixture's own.
    std::unique_ptr<BillPosting> posting(Side side, db::Connection *c = nullptr)
    {
        const BillDef d = SettlementBills::of(side);
        return d.posting(d, c ? *c : con());
    }
    // Stores a draft for K1 on the fixture's account and returns its bill code. No balance moves
    // until that code is audited.
    QString save(Side side, const std::vector<Line> &lines, bool advance = false)
    {
        BillData b = settlement(side, QStringLiteral("K1"), bank, lines, advance);
        return posting(side)->save(b);
    }
    int bank = 0;
};

TEST_P(SettlementPostingTest, AuditPostsEveryLineAndTheTotalAndUnauditRestores)
{
    settleable(con(), "SXCH", "SX.1", "K1", 100);
    settleable(con(), "SXTH", "ST.1", "K1", 30);
    settleable(con(), "ZlInitMoney", "YS.1", "K1", 500, 0, 0, true, QDate(2024, 1, 1), 1);
    settleable(con(), "CKJH", "JH.1", "K1", 200, 20);
    settleable(con(), "CKTH", "TH.1", "K1", 50);
    settleable(con(), "ZlInitMoney", "YF.1", "K1", 300, 0, 0, true, QDate(2024, 1, 1), 2);
    // Each case lists the state expected after the audit, counted from bank 0 and advances 80 and
    // 40. The first receives 100 - 30 = 70 into the account; the purchase case pays out 180 - 50 =
    // 130, so the account ends at -130. With the advance flag set the bank stays at 0 and the
    // advance falls instead, as in 80 - 50 = 30.
    const struct {
        const char *what;
        Side side;
        std::vector<Line> lines;
        bool advance;
        std::vector<std::pair<const char *, double>> settled;   // table.code -> GetedMoney after
        double bankAfter, ysAfter, yfAfter;
    } cases[] = {
        {"delivery and return into the account", Side::Sales, {{"SX.1", 100}, {"ST.1", -30}}, false,
         {{"SXCH.SX.1", 100}, {"SXTH.ST.1", 30}}, 70, 80, 40},
        {"from the customer's advance", Side::Sales, {{"SX.1", 50}}, true, {{"SXCH.SX.1", 50}}, 0, 30, 40},
        {"opening receivable", Side::Sales, {{"YS.1", 120.5}}, false, {{"ZlInitMoney.YS.1", 120.5}}, 120.5, 80, 40},
        {"receipt and return paid out", Side::Purchase, {{"JH.1", 180}, {"TH.1", -50}}, false,
         {{"CKJH.JH.1", 180}, {"CKTH.TH.1", 50}}, -130, 80, 40},
        {"from the supplier's advance", Side::Purchase, {{"YF.1", 40}}, true, {{"ZlInitMoney.YF.1", 40}}, 0, 80, 0},
        {"a line of no kind posts nothing", Side::Sales, {{"SX.1", 10}, {"XX.9", 5}}, false, {{"SXCH.SX.1", 10}}, 15, 80, 40},
    };
    // The cases share one set of bills, so each must undo itself completely before the next
    // begins.
    for (const auto &c : cases) {
        const QString code = save(c.side, c.lines, c.advance);
        auto p = posting(c.side);
        p->audit(code);
        for (const auto &[where, after] : c.settled) {
            const QString w = QString::fromLatin1(where);
            // The key splits at its first dot only: "SXCH.SX.1" gives the table SXCH and the code
            // SX.1. A return line of -30 raises the settled figure of its bill by +30, because the
            // line amount is multiplied by the sign of the kind.
            EXPECT_EQ(settledOf(con(), w.section(QLatin1Char('.'), 0, 0), w.section(QLatin1Char('.'), 1)), m(after))
                << c.what << " " << where;
        }
        // In the last case this is 10 + 5 = 15: a line of no kind settles no bill but still counts
        // in the total.
        EXPECT_EQ(bankOf(con(), bank), m(c.bankAfter)) << c.what;
        EXPECT_EQ(advanceOf(con(), "K1", "YsMoney"), m(c.ysAfter)) << c.what;
        EXPECT_EQ(advanceOf(con(), "K1", "YfMoney"), m(c.yfAfter)) << c.what;
        p->unaudit(code);
        for (const auto &[where, after] : c.settled) {
            const QString w = QString::fromLatin1(where);
            EXPECT_EQ(settledOf(con(), w.section(QLatin1Char('.'), 0, 0), w.section(QLatin1Char('.'), 1)), m(0))
                << c.what << " undone " << where;
        }
        EXPECT_EQ(bankOf(con(), bank), m(0)) << c.what;
        EXPECT_EQ(advanceOf(con(), "K1", "YsMoney"), m(80)) << c.what;
        EXPECT_EQ(advanceOf(con(), "K1", "YfMoney"), m(40)) << c.what;
        // The operator's name is still on the bill after the un-audit; it is not cleared along
        // with the audit flag.
        EXPECT_EQ(con().scalar(QStringLiteral("SELECT SHMan FROM %1 WHERE BillCode = :c").arg(Settlement::side(c.side).table),
                               {{":c", code}}).toString(),
                  QStringLiteral("操作员甲"));
        // Removal works only on a draft, so it has to follow the un-audit.
        p->remove(code);
    }
}

TEST_P(SettlementPostingTest, TotalIsTheExactSumOfTheStoredLines)
{
    settleable(con(), "SXCH", "SX.1", "K1", 100);
    settleable(con(), "SXCH", "SX.2", "K1", 100);
    // The sum 33.3333 + 0.0001 = 33.3334 needs all four places; a total rounded to cents would
    // lose the second line altogether.
    const QString code = save(Side::Sales, {{"SX.1", 33.3333}, {"SX.2", 0.0001}});
    EXPECT_EQ(money(con(), QStringLiteral("SELECT GetedMoney FROM SXSK")), m(33.3334));
    posting(Side::Sales)->audit(code);
    EXPECT_EQ(bankOf(con(), bank), m(33.3334));
}

TEST_P(SettlementPostingTest, OpeningReceivableSettledTwiceIsListedBeyondItsDue)
{
    settleable(con(), "ZlInitMoney", "YS.1", "K1", 100, 0, 0, true, QDate(2024, 1, 1), 1);
    auto p = posting(Side::Sales);
    // Both receipts are saved before either is audited, and saving does not compare them with the
    // due. Auditing both then settles 60 + 60 = 120 of 100, and the list must show -20 instead of
    // hiding the bill.
    const QString a = save(Side::Sales, {{"YS.1", 60}}), b = save(Side::Sales, {{"YS.1", 60}});
    p->audit(a);
    p->audit(b);
    EXPECT_EQ(settledOf(con(), "ZlInitMoney", "YS.1"), m(120));
    const Settlement::Statement st = Settlement::outstandingBills(Side::Sales, QStringLiteral("K1"));
    db::Query q(con(), st.sql);
    q.binds(st.binds).exec();
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.money(QStringLiteral("未结金额")), m(-20));
}

TEST_P(SettlementPostingTest, RefusalsChangeNothing)
{
    settleable(con(), "SXCH", "SX.1", "K1", 100);
    settleable(con(), "SXCH", "SX.draft", "K1", 100, 0, 0, false);
    auto p = posting(Side::Sales);
    // One audited receipt of 10 and one draft of 5 form the state that every refusal below must
    // preserve: two headers, two lines, and 10 both settled and in the account.
    const QString audited = save(Side::Sales, {{"SX.1", 10}});
    p->audit(audited);
    const QString draft = save(Side::Sales, {{"SX.1", 5}});
    // Loaded after the audit, so the data is current and the save is refused for the audited state
    // alone.
    BillData editAudited = p->load(audited);
    BillData dash = settlement(Side::Sales, "K1", bank, {{"SX.1", 1}});
    // The amount is overwritten with text as a user might type it. Such input must be refused with
    // its line number and must not be read as zero or as 1.2.
    dash.lines[0]["ThisGet"] = QStringLiteral("-");
    BillData badNumber = settlement(Side::Sales, "K1", bank, {{"SX.1", 1}});
    badNumber.lines[0]["ThisGet"] = QStringLiteral("1.2.3");
    BillData draftBill = settlement(Side::Sales, "K1", bank, {{"SX.draft", 1}});
    BillData goneBill = settlement(Side::Sales, "K1", bank, {{"SX.9", 1}});
    const struct { const char *what; std::function<void()> run; const char *text; } refusals[] = {
        {"dash", [&] { p->save(dash); }, "第1行的“本次收款”“-”不是有效的金额。"},
        {"1.2.3", [&] { p->save(badNumber); }, "第1行的“本次收款”“1.2.3”不是有效的金额。"},
        {"draft bill named", [&] { p->save(draftBill); }, "销售出货单SX.draft不存在或未审核，不能结算。"},
        {"bill gone", [&] { p->save(goneBill); }, "销售出货单SX.9不存在或未审核，不能结算。"},
        {"audit twice", [&] { p->audit(audited); }, "单据已经处于审核状态，不需执行此操作。"},
        {"un-audit a draft", [&] { p->unaudit(draft); }, "单据已经处于未审核状态，不需执行此操作。"},
        {"edit audited", [&] { p->save(editAudited); }, "单据已被其他用户审核或删除，不能保存，请刷新后重试。"},
        {"delete audited", [&] { p->remove(audited); }, "已审核的单据不能删除，请作去审处理后再删除。"},
    };
    for (const auto &r : refusals) {
        try {
            r.run();
            ADD_FAILURE() << r.what << " went through";
        } catch (const BillRefused &e) {
            EXPECT_EQ(e.message(), QString::fromUtf8(r.text)) << r.what;
        }
        EXPECT_EQ(con().scalar(QStringLiteral("SELECT COUNT(*) FROM SXSK")).toInt(), 2) << r.what;
        EXPECT_EQ(con().scalar(QStringLiteral("SELECT COUNT(*) FROM SXSK_2")).toInt(), 2) << r.what;
        EXPECT_EQ(settledOf(con(), "SXCH", "SX.1"), m(10)) << r.what;
        EXPECT_EQ(bankOf(con(), bank), m(10)) << r.what;
    }
    // A refusal thrown halfway must also have closed its transaction, or later work on this
    // connection would silently join it.
    EXPECT_FALSE(con().inTransaction());
}

TEST_P(SettlementPostingTest, MissingBillPartnerOrAccountRefusesTheAudit)
{
    settleable(con(), "SXCH", "SX.1", "K1", 100);
    auto p = posting(Side::Sales);
    // The damage is done between save and audit, because saving already refuses a missing or draft
    // bill. The audit has to find out for itself that a row has gone. The partner case uses the
    // advance, as only then is the partner's balance posted.
    const struct { const char *what; std::function<void()> spoil; bool advance; const char *text; } cases[] = {
        {"bill gone", [&] { con().exec(QStringLiteral("DELETE FROM SXCH")); }, false, "销售出货单SX.1不存在或未审核。"},
        {"bill un-audited", [&] { con().exec(QStringLiteral("UPDATE SXCH SET IsSH = :f"), {{":f", false}}); }, false,
         "销售出货单SX.1不存在或未审核。"},
        {"account gone", [&] { con().exec(QStringLiteral("DELETE FROM ZlBank")); }, false, "资金帐户%1不存在。"},
        {"partner gone", [&] { con().exec(QStringLiteral("DELETE FROM ZlCustom")); }, true, "往来单位K1不存在。"},
    };
    for (const auto &c : cases) {
        const QString code = save(Side::Sales, {{"SX.1", 10}}, c.advance);
        c.spoil();
        try {
            p->audit(code);
            ADD_FAILURE() << c.what << " went through";
        } catch (const db::DbError &e) {
            // The message is compared while bank still holds the deleted id; the clean-up further
            // down may replace it.
            EXPECT_EQ(e.message(), QString::fromUtf8(c.text).replace(QStringLiteral("%1"), QString::number(bank))) << c.what;
        }
        // The bill itself must remain a draft, so its audit flag is rolled back with the rest.
        EXPECT_FALSE(db::variantToBool(con().scalar(QStringLiteral("SELECT IsSH FROM SXSK WHERE BillCode = :c"), {{":c", code}})))
            << c.what;
        // Put back what was spoilt.
        con().exec(QStringLiteral("DELETE FROM SXSK_2"));
        con().exec(QStringLiteral("DELETE FROM SXSK"));
        con().exec(QStringLiteral("DELETE FROM SXCH"));
        settleable(con(), "SXCH", "SX.1", "K1", 100);
        // Partner and account are recreated only if their case deleted them; the bills are rebuilt
        // every time.
        if (con().scalar(QStringLiteral("SELECT COUNT(*) FROM ZlCustom")).toInt() == 0)
            partner(con(), "K1", 80, 40);
        // The member must follow the new account, or the receipts of later cases would name one
        // that no longer exists.
        if (con().scalar(QStringLiteral("SELECT COUNT(*) FROM ZlBank")).toInt() == 0)
            bank = bankAccount(con(), QStringLiteral("B"));
    }
}

TEST_P(SettlementPostingTest, FailureAtTheThirdLineChangesNothing)
{
    // Posts normally for two lines and throws at the third before calling the base. Two real
    // updates are then pending, which the rollback has to undo.
    struct Failing : SettlementPosting {
        using SettlementPosting::SettlementPosting;
        int posted = 0;
        void settleLine(const Settlement::Kind &k, const QString &code, db::Money delta) override
        {
            if (++posted == 3)
                throw db::DbError(QStringLiteral("注入的故障"));
            SettlementPosting::settleLine(k, code, delta);
        }
    };
    for (const char *code : {"SX.1", "SX.2", "SX.3"})
        settleable(con(), "SXCH", QString::fromLatin1(code), "K1", 100);
    const QString code = save(Side::Sales, {{"SX.1", 10}, {"SX.2", 20}, {"SX.3", 30}});
    const BillDef def = SettlementBills::receipts();
    Failing f(def, con(), Side::Sales);
    EXPECT_THROW(f.audit(code), db::DbError);
    // An ordinary audit must succeed after the failed one, which shows that the receipt was left
    // as a draft. It also provides the audited state for the failing un-audit.
    posting(Side::Sales)->audit(code);
    // A second object is needed because the counter in the first has already passed three and
    // would not throw again.
    Failing g(def, con(), Side::Sales);
    EXPECT_THROW(g.unaudit(code), db::DbError);
    // The character at index 3 is the digit in "SX.1". The amounts 10, 20 and 30 must still stand
    // after the failed un-audit, with their sum of 60 in the account.
    for (const char *c : {"SX.1", "SX.2", "SX.3"})
        EXPECT_EQ(settledOf(con(), "SXCH", QString::fromLatin1(c)), m(c[3] == '1' ? 10 : c[3] == '2' ? 20 : 30)) << c;
    EXPECT_EQ(bankOf(con(), bank), m(60));
    EXPECT_TRUE(db::variantToBool(con().scalar(QStringLiteral("SELECT IsSH FROM SXSK"))));
}

TEST_P(SettlementPostingTest, NamedBillsStayAuditedUntilNoLineNamesThem)
{
    // Deliveries and purchase receipts through their own postings, with their own texts.
    const struct { Side side; BillDef def; const char *text; } sides[] = {
        {Side::Sales, sxchBill(), "单据去审失败，已有收款记录，不能去审。"},
        {Side::Purchase, PurchaseBills::receipt(), "单据去审失败，已发生付款记录，此单据不能去审。"},
    };
    // A draft receipt is enough to block the un-audit of the bill it names, even though it has
    // posted nothing yet.
    for (const auto &s : sides) {
        const QString bill = s.side == Side::Sales ? QStringLiteral("SX.1") : QStringLiteral("JH.1");
        settleable(con(), s.def.table, bill, "K1", 100);
        // The line holds only a pointer into the temporary byte array. That array lives until the
        // end of this full statement, so the pointer is valid while save runs; a Line kept longer
        // would dangle.
        const QString draft = save(s.side, {{bill.toLatin1().constData(), 40}});
        auto own = s.def.posting(s.def, con());
        try {
            own->unaudit(bill);
            ADD_FAILURE() << "a named bill was un-audited";
        } catch (const BillRefused &e) {
            EXPECT_EQ(e.message(), QString::fromUtf8(s.text));
        }
        posting(s.side)->remove(draft);
        EXPECT_EQ(con().scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(Settlement::side(s.side).linesTable())).toInt(), 0)
            << "a deleted draft leaves no line";
        // With no line left naming the bill, the same call now has to succeed; an exception here
        // fails the test.
        own->unaudit(bill);
    }
}

TEST_P(SettlementPostingTest, BalancesFollowTheAuditedBillsAfterAnyMix)
{
    const char *const bills[] = {"SX.1", "SX.2", "ST.1", "YS.1"};
    settleable(con(), "SXCH", "SX.1", "K1", 100);
    settleable(con(), "SXCH", "SX.2", "K1", 300);
    settleable(con(), "SXTH", "ST.1", "K1", 50);
    settleable(con(), "ZlInitMoney", "YS.1", "K1", 400, 0, 0, true, QDate(2024, 1, 1), 1);
    // The fixed seed makes every run take the same sixty steps, so a failure can be repeated.
    std::mt19937 rnd(7);
    auto p = posting(Side::Sales);
    std::vector<QString> codes;
    for (int step = 0; step < 60; ++step) {
        const int op = int(rnd() % 4);
        try {
            // Operation 0 saves, 1 audits, 2 un-audits and 3 removes. While there are no receipts
            // yet, any draw becomes a save.
            if (op == 0 || codes.empty()) {
                std::vector<Line> lines;
                // One to three lines with amounts from -5.00 to 14.99, as (0 - 500) / 100 and
                // (1999 - 500) / 100. The same bill can be drawn twice, which makes the save
                // refuse; the code is then not added to the list.
                for (int i = 0, n = 1 + int(rnd() % 3); i < n; ++i)
                    lines.push_back({bills[rnd() % 4], double(int(rnd() % 2000) - 500) / 100});
                codes.push_back(save(Side::Sales, lines, rnd() % 3 == 0));
            } else {
                const QString code = codes[rnd() % codes.size()];
                if (op == 1)
                    p->audit(code);
                else if (op == 2)
                    p->unaudit(code);
                else {
                    p->remove(code);
                    // Reached only if the removal went through, so the list keeps matching the
                    // stored receipts. Only BillRefused is tolerated in this loop; any other
                    // exception ends the test.
                    codes.erase(std::find(codes.begin(), codes.end(), code));
                }
            }
        } catch (const BillRefused &) {
            // Duplicate lines, audited twice, deleted audited: refused, nothing changed.
        }
    }
    const auto sum = [&](const QString &sql) { return money(con(), sql, {{":t", true}}); };
    // ST.1 is subtracted because its settled figure runs against the signed line amounts: a line
    // of -3 raises it by 3. The combination therefore equals the plain sum over the lines of
    // audited receipts.
    EXPECT_EQ(settledOf(con(), "SXCH", "SX.1") + settledOf(con(), "SXCH", "SX.2") + settledOf(con(), "ZlInitMoney", "YS.1")
                  - settledOf(con(), "SXTH", "ST.1"),
              sum(QStringLiteral("SELECT COALESCE(SUM(l.ThisGet), 0) FROM SXSK_2 l JOIN SXSK h ON h.BillCode = l.BillCode "
                                 "WHERE h.IsSH = :t")));
    EXPECT_EQ(settledOf(con(), "SXTH", "ST.1"),
              -sum(QStringLiteral("SELECT COALESCE(SUM(l.ThisGet), 0) FROM SXSK_2 l JOIN SXSK h ON h.BillCode = l.BillCode "
                                  "WHERE h.IsSH = :t AND l.BusBillCode = 'ST.1'")));
    // ISYS splits the audited receipts: those without it went into the account, those with it were
    // drawn from the advance that began at 80. Each total has to show up on exactly one of the
    // two.
    EXPECT_EQ(bankOf(con(), bank), money(con(), QStringLiteral("SELECT COALESCE(SUM(GetedMoney), 0) FROM SXSK WHERE IsSH = :t AND ISYS = :f"),
                                         {{":t", true}, {":f", false}}));
    EXPECT_EQ(advanceOf(con(), "K1", "YsMoney"),
              m(80) - money(con(), QStringLiteral("SELECT COALESCE(SUM(GetedMoney), 0) FROM SXSK WHERE IsSH = :t AND ISYS = :y"),
                            {{":t", true}, {":y", true}}));
}

INSTANTIATE_BOTH_ENGINES(SettlementPostingTest);

// Two workstations on PostgreSQL, each on a connection of its own.
class SettlementConcurrencyTest : public PgSignedInTest {
protected:
    void SetUp() override
    {
        PgSignedInTest::SetUp();
        // A fatal failure inside the base SetUp only returns from that function, so it has to be
        // tested here before the connection is used.
        if (IsSkipped() || HasFatalFailure())
            return;
        partner(con(), QStringLiteral("K1"));
        bank = bankAccount(con(), QStringLiteral("A"));
    }
    QString save(const std::vector<Line> &lines)
    {
        const BillDef d = SettlementBills::receipts();
        BillData b = settlement(Side::Sales, QStringLiteral("K1"), bank, lines);
        return d.posting(d, con())->save(b);
    }
    // Builds its own definition and posting on the connection it is given, so two parallel calls
    // share no posting object.
    static void audit(db::Connection &c, const QString &code)
    {
        const BillDef d = SettlementBills::receipts();
        d.posting(d, c)->audit(code);
    }
    int bank = 0;
};

TEST_F(SettlementConcurrencyTest, TwoReceiptsOfOneDeliveryBothCount)
{
    settleable(con(), "SXCH", "SX.1", "K1", 100);
    const QString a = save({{"SX.1", 60}}), b = save({{"SX.1", 40}});
    // The result of together() is compared with the number of sides expected to be refused. Here
    // both must pass, and 60 + 40 = 100; a lost update would leave only 60 or 40.
    EXPECT_EQ(together([&](db::Connection &c) { audit(c, a); }, [&](db::Connection &c) { audit(c, b); }), 0);
    EXPECT_EQ(settledOf(con(), "SXCH", "SX.1"), m(100));
    EXPECT_EQ(bankOf(con(), bank), m(100));
}

TEST_F(SettlementConcurrencyTest, OneReceiptAuditedFromBothPostsOnce)
{
    settleable(con(), "SXCH", "SX.1", "K1", 100);
    const QString a = save({{"SX.1", 60}});
    // The second audit has to see the first one's result and be refused. If both had read the
    // draft state, 120 would have been posted.
    EXPECT_EQ(together([&](db::Connection &c) { audit(c, a); }, [&](db::Connection &c) { audit(c, a); }), 1);
    EXPECT_EQ(settledOf(con(), "SXCH", "SX.1"), m(60));
    EXPECT_EQ(bankOf(con(), bank), m(60));
}

TEST_F(SettlementConcurrencyTest, OppositeOrderOfBillsNeverDeadlocks)
{
    settleable(con(), "SXCH", "SX.1", "K1", 100);
    settleable(con(), "SXCH", "SX.2", "K1", 100);
    // The two receipts name the same bills in opposite order. Locking them in line order could
    // leave each side waiting for the other. With both through, SX.1 holds 10 + 40 and SX.2 holds
    // 20 + 30.
    const QString a = save({{"SX.1", 10}, {"SX.2", 20}}), b = save({{"SX.2", 30}, {"SX.1", 40}});
    EXPECT_EQ(together([&](db::Connection &c) { audit(c, a); }, [&](db::Connection &c) { audit(c, b); }), 0);
    EXPECT_EQ(settledOf(con(), "SXCH", "SX.1"), m(50));
    EXPECT_EQ(settledOf(con(), "SXCH", "SX.2"), m(50));
}

TEST_F(SettlementConcurrencyTest, UnauditRacingASaveEndsAsOneOrder)
{
    // Either order: the receipt saved first locks the delivery (its un-audit is refused), or
    // the un-audit first leaves no audited delivery to settle (the save is refused).
    for (bool unauditFirst : {true, false}) {
        con().exec(QStringLiteral("DELETE FROM SXSK_2"));
        con().exec(QStringLiteral("DELETE FROM SXSK"));
        con().exec(QStringLiteral("DELETE FROM SXCH"));
        settleable(con(), "SXCH", "SX.1", "K1", 100);
        auto unaudit = [](db::Connection &c) {
            const BillDef d = sxchBill();
            d.posting(d, c)->unaudit(QStringLiteral("SX.1"));
        };
        auto saveOne = [&](db::Connection &c) {
            const BillDef d = SettlementBills::receipts();
            BillData b = settlement(Side::Sales, QStringLiteral("K1"), bank, {{"SX.1", 10}});
            d.posting(d, c)->save(b);
        };
        // The first argument is the side meant to win, and the final check on the audit flag
        // depends on that order.
        const int refused = unauditFirst ? together(unaudit, saveOne) : together(saveOne, unaudit);
        EXPECT_EQ(refused, 1) << unauditFirst;
        const bool audited = db::variantToBool(con().scalar(QStringLiteral("SELECT IsSH FROM SXCH")));
        const int lines = con().scalar(QStringLiteral("SELECT COUNT(*) FROM SXSK_2")).toInt();
        // Two outcomes are valid: audited with one line, or un-audited with none. A line that
        // names an un-audited delivery would mean that both sides got through.
        EXPECT_EQ(audited, lines == 1) << "a line names only an audited delivery";
        EXPECT_EQ(audited, !unauditFirst);
    }
}

} // namespace
