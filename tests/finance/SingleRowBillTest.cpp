/*
 * Drives bills that consist of a header row alone through save, load, audit, un-audit and delete,
 * then reads single columns back with plain SQL to see what was really stored. Two definitions
 * feed the two tests: a draft bill that must be un-audited before it can change, and a bill that
 * is audited from its first save yet stays editable. The second test also switches refusals on and
 * off inside the save and delete transactions to check that a refused step leaves the row as it
 * was.
 */
#include "core/bill/BillPosting.h"
#include "core/system/Clock.h"
#include "platform/db/Query.h"
#include "tests/common/Fixtures.h"
#include "tests/finance/MoneyFixtures.h"

namespace {

// Single-row bills on two real tables: a draft bill with an audit step (InBank) and one of
// two kinds in one table, stored audited (ZlInitMoney, kind 2).
BillDef draftBill()
{
    BillDef d;
    d.table = QStringLiteral("InBank");
    d.prefix = QStringLiteral("IB.");
    d.billName = QStringLiteral("存款单");
    d.lineless = true;
    return d;
}

BillDef auditedBill()
{
    BillDef d;
    d.table = QStringLiteral("ZlInitMoney");
    d.prefix = QStringLiteral("YF.");
    d.billName = QStringLiteral("期初应付款");
    d.lineless = true;
    // With this set, save itself leaves IsSH true, and the audited row can still be saved again
    // and removed without an un-audit.
    d.savedAudited = true;
    d.kindColumn = QStringLiteral("BillType");
    d.kind = 2;
    return d;
}

BillData single(const QString &code, double amount)
{
    BillData b;
    // Marks the data as a new bill, so a code that is already stored is refused instead of
    // overwritten; a change goes through load instead.
    b.insertAs = true;
    b.header = {{QStringLiteral("BillCode"), code}, {QStringLiteral("dDate"), QDateTime(QDate(2024, 3, 15), QTime(0, 0))},
                {QStringLiteral("BillMoney"), db::Money::fromDouble(amount).toVariant()}};
    return b;
}

// Refuses what its hooks are told to, inside the save or delete transaction.
class GuardedPosting : public BillPosting {
public:
    using BillPosting::BillPosting;
    // Both start false, so the hooks let everything pass until a test sets one; the same object
    // can then refuse and accept in turn.
    bool refuseSave = false, refuseRemove = false;

protected:
    void insideSave(const BillData &) override
    {
        if (refuseSave)
            throw BillRefused(QStringLiteral("不能保存"));
    }
    void insideRemove(const QString &) override
    {
        if (refuseRemove)
            throw BillRefused(QStringLiteral("不能删除"));
    }
};

class SingleRowBillTest : public MoneyTest {
protected:
    // Table and column are pasted into the SQL, since names cannot be bound, so pass only fixed
    // ones. A missing row gives an invalid QVariant; ask for BillCode to test presence, because a
    // matched code cannot be NULL.
    QVariant value(const QString &table, const QString &code, const char *column)
    {
        return con().scalar(QStringLiteral("SELECT %1 FROM %2 WHERE BillCode = :c").arg(QLatin1String(column), table),
                            {{":c", code}});
    }
};

TEST_P(SingleRowBillTest, DraftKeepsTheCodeShownAndRefusesATakenOne)
{
    BillPosting p(draftBill(), con());
    BillData b = single(QStringLiteral("IB.20240315-00007"), 100);
    EXPECT_EQ(p.save(b), QStringLiteral("IB.20240315-00007"));
    EXPECT_FALSE(db::variantToBool(value("InBank", b.code(), "IsSH")));
    EXPECT_EQ(value("InBank", b.code(), "SHMan").toString(), QStringLiteral("操作员甲"));

    // Another bill started with the same code: refused, the stored one untouched.
    BillData again = single(QStringLiteral("IB.20240315-00007"), 5);
    try {
        p.save(again);
        FAIL() << "a taken code was stored";
    } catch (const BillRefused &e) {
        EXPECT_EQ(e.message(), QStringLiteral("本单据已经保存，请新增另一张单据。"));
    }
    EXPECT_EQ(db::Money::fromVariant(value("InBank", b.code(), "BillMoney")), db::Money::fromInt(100));

    // The stored draft changes, is audited, then neither changes nor goes until un-audited.
    BillData edit = p.load(b.code());
    edit.header["BillMoney"] = db::Money::fromInt(120).toVariant();
    p.save(edit);
    EXPECT_EQ(db::Money::fromVariant(value("InBank", b.code(), "BillMoney")), db::Money::fromInt(120));
    p.audit(b.code());
    // This copy was loaded before the audit and audit gets only the code, so the refusal has to
    // come from the stored state.
    EXPECT_THROW(p.save(edit), BillRefused);
    EXPECT_THROW(p.remove(b.code()), BillRefused);
    EXPECT_THROW(p.audit(b.code()), BillRefused);
    p.unaudit(b.code());
    p.remove(b.code());
    EXPECT_FALSE(value("InBank", b.code(), "BillCode").isValid());
}

TEST_P(SingleRowBillTest, SavedAuditedBillChangesAndGoesAsItStands)
{
    GuardedPosting p(auditedBill(), con());
    BillData b = single(QStringLiteral("YF.20240315-00001"), -500);
    p.save(b);
    EXPECT_TRUE(db::variantToBool(value("ZlInitMoney", b.code(), "IsSH")));
    EXPECT_EQ(value("ZlInitMoney", b.code(), "BillType").toInt(), 2);

    BillData edit = p.load(b.code());
    edit.header["BillMoney"] = db::Money::fromInt(300).toVariant();
    p.refuseSave = true;
    EXPECT_THROW(p.save(edit), BillRefused);
    EXPECT_EQ(db::Money::fromVariant(value("ZlInitMoney", b.code(), "BillMoney")), db::Money::fromInt(-500));
    p.refuseSave = false;
    // The same object that was just refused is saved again, so a refused save must leave it
    // usable: the amount goes from -500 to 300.
    p.save(edit);
    EXPECT_EQ(db::Money::fromVariant(value("ZlInitMoney", b.code(), "BillMoney")), db::Money::fromInt(300));
    EXPECT_TRUE(db::variantToBool(value("ZlInitMoney", b.code(), "IsSH")));

    p.refuseRemove = true;
    EXPECT_THROW(p.remove(b.code()), BillRefused);
    EXPECT_TRUE(value("ZlInitMoney", b.code(), "BillCode").isValid());
    p.refuseRemove = false;
    p.remove(b.code());
    EXPECT_FALSE(value("ZlInitMoney", b.code(), "BillCode").isValid());
}

INSTANTIATE_BOTH_ENGINES(SingleRowBillTest);

} // namespace
