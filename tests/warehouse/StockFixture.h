/*
 * Fills a test database with warehouses, goods, stock and bills, and reads back stock and movement
 * reports. SetUp prepares the master data and fixes the clock; tests then take a bill definition
 * through defOf, write bills with writeBill and query them through detail or summary, usually with
 * a filter from march. Bills are inserted directly, without a posting, so stock changes only where
 * a test sets it with setStock or posts itself.
 */
#pragma once
#include <list>
#include "core/bill/BillTypes.h"
#include "core/bill/StockMovement.h"
#include "core/system/Clock.h"
#include "platform/db/Money.h"
#include "platform/db/Query.h"
#include "tests/common/Fixtures.h"

#include <QStringList>
#include <cmath>
#include <limits>

// Four warehouses, goods G1..G3 and bills of every registered bill type written row by row:
// a bill's legs each move its line (or header) goods in a warehouse of their own, leg j in
// warehouse j + 1.
class StockFixture : public BothEngines {
protected:
    void SetUp() override
    {
        BothEngines::SetUp();
        // A skip in the base SetUp only returns from that function, so it has to be checked before
        // con() is used.
        if (IsSkipped())
            return;
        // G is shared by the whole test program, so the settings these tests depend on are set
        // anew for each test.
        G.LoginUserName = QStringLiteral("操作员甲");
        G.ShowZero = 0;
        G.SpState = 0;
        G.ShowBlue = 0;
        G.ShowGreen = 0;
        // A fixed moment inside the month that march() selects, so results don't depend on the day
        // of the run.
        Clock::set(QDateTime(QDate(2024, 3, 15), QTime(9, 0)));
        for (int id : {1, 2, 3, 4})
            con().exec(QStringLiteral("INSERT INTO ZlCKInfo (ID, CKName) VALUES (:i, :n)"),
                       {{":i", id}, {":n", QStringLiteral("仓库%1").arg(id)}});
        for (const char *code : {"G1", "G2", "G3"})
            addGoods(QString::fromLatin1(code));
    }
    void TearDown() override
    {
        // GoogleTest calls TearDown after a skipped SetUp too, so this can run without the clock
        // having been set.
        Clock::reset();
        BothEngines::TearDown();
    }

    void addGoods(const QString &code, const QString &name = {}, double price = 2.5)
    {
        // An empty name becomes 货品 plus the code, such as 货品G1, the same name writeBill and
        // setStock give, so rows of the three tables agree.
        con().exec(QStringLiteral("INSERT INTO ZlSpInfo (SpCode, SpName, SpPrice, SpState) VALUES (:c, :n, :p, :s)"),
                   {{":c", code}, {":n", name.isEmpty() ? QStringLiteral("货品") + code : name},
                    {":p", db::Money::fromDouble(price).toVariant()}, {":s", QStringLiteral("启用")}});
    }

    static const BillDef *defOf(const std::vector<BillDef> &defs, const QString &table)
    {
        // The result points into defs and is valid only as long as that vector; a table that isn't
        // found gives nullptr.
        for (const BillDef &d : defs)
            if (d.table == table)
                return &d;
        return nullptr;
    }
    // A registered bill type, kept for the test's whole run.
    const BillDef *defOf(std::vector<BillDef> &&defs, const QString &table)
    {
        m_kept.push_back(std::move(defs));
        // back() is an lvalue, so this picks the const-reference overload above and doesn't call
        // itself.
        return defOf(m_kept.back(), table);
    }
    // Owns the definitions behind the returned pointers. A list doesn't relocate its elements when
    // it grows, so earlier pointers stay good.
    std::list<std::vector<BillDef>> m_kept;

    // Writes one bill of the type: header and one line of goods sp, quantity and amount.
    void writeBill(const BillDef &d, const QString &code, const QDate &day, bool audited, const QString &sp,
                   double qty, double amount, const QString &name = {})
    {
        // IsSH is written as a plain value: a bill marked audited here has not moved any stock.
        QVariantMap h{{"BillCode", code}, {"dDate", QDateTime(day, QTime(0, 0))}, {"IsSH", audited},
                      {"InputDate", QDateTime(day, QTime(10, 0))}};
        QVariantMap l{{"BillCode", code}, {"SH", 1}};
        bool lines = false;
        for (size_t j = 0; j < d.stockLegs.size(); ++j) {
            const StockLeg &leg = d.stockLegs[j];
            // Legs on the same row share one map, and insert replaces equal keys. A two-leg
            // transfer thus gives one line with its goods once and warehouses 1 and 2 in the two
            // warehouse columns.
            QVariantMap &goods = leg.fromHeader ? h : l;
            lines = lines || !leg.fromHeader;
            goods.insert("SpCode", sp);
            goods.insert("SpName", name.isEmpty() ? QStringLiteral("货品") + sp : name);
            goods.insert(leg.qtyColumn, qty);
            goods.insert(leg.amountColumn, db::Money::fromDouble(amount).toVariant());
            (leg.warehouseFromLine && !leg.fromHeader ? l : h).insert(leg.warehouseColumn, int(j) + 1);
        }
        insert(d.table, h);
        // A type whose legs all take their goods from the header gets no line row.
        if (lines)
            insert(d.linesTable(), l);
    }
    void insert(const QString &table, const QVariantMap &row)
    {
        QStringList cols, holders;
        db::Binds binds;
        // One loop builds names, placeholders and binds, so they stay in step: BillCode and SH
        // give (BillCode,SH) and (:BillCode,:SH). Table and column names go into the text
        // unquoted; only values are bound. The row must not be empty.
        for (auto it = row.constBegin(); it != row.constEnd(); ++it) {
            cols << it.key();
            holders << QLatin1Char(':') + it.key();
            binds.emplace_back(QLatin1Char(':') + it.key(), it.value());
        }
        con().exec(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(table, cols.join(','), holders.join(',')), binds);
    }

    void setStock(int ck, const QString &code, double qty, double cost = 1)
    {
        // Always inserts and never updates, so call it once for each warehouse and goods.
        con().exec(QStringLiteral("INSERT INTO StockInfo (StockID, SpCode, SpName, SpCount, SpMoney) VALUES (:s, :c, :n, :q, :m)"),
                   {{":s", ck}, {":c", code}, {":n", QStringLiteral("货品") + code}, {":q", qty},
                    {":m", db::Money::fromDouble(cost).toVariant()}});
    }
    double qty(int ck, const QString &code)
    {
        const QVariant v = con().scalar(QStringLiteral("SELECT SpCount FROM StockInfo WHERE StockID = :s AND SpCode = :c"),
                                        {{":s", ck}, {":c", code}});
        // A missing row gives NaN, which differs from a stock of zero and equals nothing, not even
        // itself. Rounding to four places removes binary remainders before a comparison.
        return v.isValid() ? std::round(v.toDouble() * 10000) / 10000 : std::numeric_limits<double>::quiet_NaN();
    }
    db::Money cost(int ck, const QString &code)
    {
        return db::Money::fromVariant(con().scalar(
            QStringLiteral("SELECT SpMoney FROM StockInfo WHERE StockID = :s AND SpCode = :c"), {{":s", ck}, {":c", code}}));
    }

    // Rows of a statement as maps, field names in lower case.
    std::vector<QVariantMap> rows(const QString &sql, const db::Binds &binds)
    {
        std::vector<QVariantMap> out;
        db::Query q(con(), sql);
        q.binds(binds).exec();
        const QStringList names = q.fieldNames();
        while (q.next()) {
            QVariantMap r;
            // Lower case keys let tests use one spelling whatever case the engine reports; of two
            // columns with the same name the later one stays.
            for (int i = 0; i < names.size(); ++i)
                r.insert(names[i].toLower(), q.value(i));
            out.push_back(r);
        }
        return out;
    }
    std::vector<QVariantMap> detail(const StockMovement::Filter &f)
    {
        db::Binds b;
        // detailSql fills b while it builds the text, so the statement has to be run with this
        // same b.
        const QString sql = StockMovement::detailSql(f, b);
        return rows(sql, b);
    }
    std::vector<QVariantMap> summary(const StockMovement::Filter &f)
    {
        db::Binds b;
        const QString sql = StockMovement::summarySql(f, b);
        return rows(sql, b);
    }
    static StockMovement::Filter march(StockMovement::States s = StockMovement::States::Audited)
    {
        // Sets only the dates and states; the other fields keep the filter's defaults.
        StockMovement::Filter f;
        f.first = QDate(2024, 3, 1);
        f.last = QDate(2024, 3, 31);
        f.states = s;
        return f;
    }
    // Rounds as qty() does, so report values compare equal: 0.1 + 0.2 becomes 0.3.
    static double num(const QVariant &v) { return std::round(v.toDouble() * 10000) / 10000; }
};
