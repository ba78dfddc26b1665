/*
 * Writes test bills straight into the database tables, without the bill forms. Three writers share
 * the Bill and Line structures: store() for trade bills and orders, storeStock() for stock and
 * material bills, storeMoney() for settlements and fees. Each inserts the lines first while adding
 * up their rounded amounts, then one header with that total, and passes over the fields it has no
 * column for. goods(), cost() and department() add the master rows, and generate() draws on all of
 * these to fill two years.
 */
#pragma once
#include "platform/db/Connection.h"
#include "platform/db/Query.h"

#include <QDateTime>
#include <QStringList>

// Bills for the report tests, stored as the postings leave them: headers whose totals are the
// sums of their lines, drafts and audited bills, several warehouses, goods and handlers.
namespace ReportMix {

// One line of whatever kind of bill. storeMoney() takes spCode as a fee name or as part of a
// settled bill's number, and delivered is read for orders alone.
struct Line {
    QString spCode;
    double qty;
    double price;
    double delivered = 0;
};

// Tests fill this by position as table, code, date, unit, man, ck, audited, lines, so a new field
// belongs at the end or those lists shift. The table name decides the header table, its _2 line
// table and several column names.
struct Bill {
    QString table;       // "SXCH"
    QString code;
    QDateTime date;
    QString unit;        // partner code
    QString man;
    int ck = 1;
    bool audited = true;
    std::vector<Line> lines;
    // Stored as NotGetMoney by store(); the other two writers ignore it.
    double discount = 0;
    QString person;      // material bills: the taker or returner
    int depot = 0;       // material bills: the department
};

// SXCH, SXTH and SXCHD fall through to SXMan, so a table with another handler column needs a case
// of its own here.
inline QString handlerOf(const QString &table)
{
    if (table == QLatin1String("CKJH") || table == QLatin1String("CKJHD"))
        return QStringLiteral("JhMan");
    if (table == QLatin1String("CKTH"))
        return QStringLiteral("ThMan");
    return QStringLiteral("SXMan");
}

inline void store(db::Connection &c, const Bill &b)
{
    // Orders are told by the closing D of the table name: CKJHD and SXCHD get the delivered
    // columns, CKJH and SXCH do not.
    const bool order = b.table.endsWith(QLatin1Char('D'));
    double qty = 0, done = 0;
    db::Money total;
    int sh = 0;
    for (const Line &l : b.lines) {
        // Amounts are rounded line by line and the header adds the rounded values: 1.25 x 9.9999 =
        // 12.499875 is stored as 12.4999. A header summed from unrounded doubles could drift from
        // its own lines.
        const db::Money amount = db::Money::fromDouble(l.price).mul(l.qty);
        total += amount;
        qty += l.qty;
        done += l.delivered;
        // The three-argument arg() fills its markers in one pass. The price :p stands twice, for
        // SpPrice and JKPrice, which fits the fixed JK of 1.
        db::Query q(c, QStringLiteral("INSERT INTO %1_2 (BillCode, SH, SpCode, SpName, SpKg, SpColor, SpDw, SpQty, "
                                      "SpPrice, JK, JKPrice, SpMoney, SpNote%2) VALUES (:c, :sh, :sp, :n, :kg, '', '个', "
                                      ":q, :p, 1, :p, :m, ''%3)")
                           .arg(b.table, order ? QStringLiteral(", SpDHQty") : QString(),
                                order ? QStringLiteral(", :d") : QString()));
        q.bind(QStringLiteral(":c"), b.code).bind(QStringLiteral(":sh"), ++sh).bind(QStringLiteral(":sp"), l.spCode);
        q.bind(QStringLiteral(":n"), QStringLiteral("货品") + l.spCode).bind(QStringLiteral(":kg"), QStringLiteral("规格"));
        q.bind(QStringLiteral(":q"), l.qty).bind(QStringLiteral(":p"), db::Money::fromDouble(l.price));
        q.bind(QStringLiteral(":m"), amount);
        // The statement has a :d marker for orders alone, so the binding hangs on the same
        // condition.
        if (order)
            q.bind(QStringLiteral(":d"), l.delivered);
        q.exec();
    }
    // Written after the lines because quantity, total and delivered sum are known only then. Here
    // :sh is the audit flag, while in the line statement it is the line number.
    db::Query h(c, QStringLiteral("INSERT INTO %1 (BillCode, dDate, UnitCode, TheUnit, %2, CKid, BillQty, BillMoney, "
                                  "NotGetMoney, IsSH%3) VALUES (:c, :d, :u, :un, :man, :ck, :q, :m, :disc, :sh%4)")
                       .arg(b.table, handlerOf(b.table), order ? QStringLiteral(", BillDHQty, DHState") : QString(),
                            order ? QStringLiteral(", :done, '部份到货'") : QString()));
    h.bind(QStringLiteral(":c"), b.code).bind(QStringLiteral(":d"), b.date).bind(QStringLiteral(":u"), b.unit);
    h.bind(QStringLiteral(":un"), QStringLiteral("单位") + b.unit).bind(QStringLiteral(":man"), b.man);
    h.bind(QStringLiteral(":ck"), b.ck).bind(QStringLiteral(":q"), qty).bind(QStringLiteral(":m"), total);
    h.bind(QStringLiteral(":disc"), db::Money::fromDouble(b.discount)).bind(QStringLiteral(":sh"), b.audited);
    if (order)
        h.bind(QStringLiteral(":done"), done);
    h.exec();
}

// Other stock-in and stock-out, material issue and return: goods lines; the handler, warehouse
// and total on the header, and on material bills the taker or returner and the department.
inline void storeStock(db::Connection &c, const Bill &b)
{
    // The unit, discount and delivered values of the bill are not stored by this writer.
    db::Money total;
    int sh = 0;
    for (const Line &l : b.lines) {
        const db::Money amount = db::Money::fromDouble(l.price).mul(l.qty);
        total += amount;
        db::Query q(c, QStringLiteral("INSERT INTO %1_2 (BillCode, SH, SpCode, SpName, SpKg, SpColor, SpDw, SpQty, SpPrice, "
                                      "SpMoney, SpNote) VALUES (:c, :sh, :sp, :n, '规格', '', '个', :q, :p, :m, '')").arg(b.table));
        q.bind(QStringLiteral(":c"), b.code).bind(QStringLiteral(":sh"), ++sh).bind(QStringLiteral(":sp"), l.spCode);
        q.bind(QStringLiteral(":n"), QStringLiteral("货品") + l.spCode).bind(QStringLiteral(":q"), l.qty);
        q.bind(QStringLiteral(":p"), db::Money::fromDouble(l.price)).bind(QStringLiteral(":m"), amount);
        q.exec();
    }
    const bool material = b.table == QLatin1String("LRCH") || b.table == QLatin1String("TLRK");
    // The handler column is Man on both material tables, RKMan on SPRK and CKMan on the rest.
    const QString man = material ? QStringLiteral("Man") : b.table == QLatin1String("SPRK") ? QStringLiteral("RKMan") : QStringLiteral("CKMan");
    const QString person = b.table == QLatin1String("LRCH") ? QStringLiteral("LRMan") : QStringLiteral("TLMan");
    // The person column goes into a fragment of its own first, and the finished fragment then
    // fills %3, so the inner %1 never meets the outer one.
    db::Query h(c, QStringLiteral("INSERT INTO %1 (BillCode, dDate, %2, CKid, BillMoney, IsSH%3) VALUES (:c, :d, :man, :ck, :m, :sh%4)")
                       .arg(b.table, man, material ? QStringLiteral(", %1, DepotID").arg(person) : QString(),
                            material ? QStringLiteral(", :person, :depot") : QString()));
    h.bind(QStringLiteral(":c"), b.code).bind(QStringLiteral(":d"), b.date).bind(QStringLiteral(":man"), b.man);
    h.bind(QStringLiteral(":ck"), b.ck).bind(QStringLiteral(":m"), total).bind(QStringLiteral(":sh"), b.audited);
    if (material)
        h.bind(QStringLiteral(":person"), b.person).bind(QStringLiteral(":depot"), b.depot);
    h.exec();
}

// Receipts and payments (SXSK, JHFK): one settled bill per line, quantity x price the amount
// settled, negated on even lines as a return's line is; income and expense (SRDJ, ZCDJ): one
// fee item per line, named by the goods code.
inline void storeMoney(db::Connection &c, const Bill &b)
{
    const bool settling = b.table == QLatin1String("SXSK") || b.table == QLatin1String("JHFK");
    db::Money total;
    int sh = 0;
    for (const Line &l : b.lines) {
        db::Money amount = db::Money::fromDouble(l.price).mul(l.qty);
        // The increment stands before the &&, so fee lines are numbered as well. With lines of 2 x
        // 10 and 1 x 5 a receipt stores 20 and -5 under a header of 15, a fee bill 20 and 5 under
        // 25.
        if (++sh % 2 == 0 && settling)
            amount = -amount;
        total += amount;
        db::Query q(c, settling ? QStringLiteral("INSERT INTO %1_2 (BillCode, SH, BusBillCode, BillType, ThisGet, GetNote) "
                                                 "VALUES (:c, :sh, :bus, '销售出货单', :m, '')").arg(b.table)
                                : QStringLiteral("INSERT INTO %1_2 (BillCode, SH, FeeName, FeeMoney, FeeNote) "
                                                 "VALUES (:c, :sh, :bus, :m, '')").arg(b.table));
        q.bind(QStringLiteral(":c"), b.code).bind(QStringLiteral(":sh"), sh).bind(QStringLiteral(":m"), amount);
        // A settled bill is named SX. plus the goods code, so the line for A2 can be located as
        // SX.A2.
        q.bind(QStringLiteral(":bus"), settling ? QStringLiteral("SX.%1").arg(l.spCode) : l.spCode);
        q.exec();
    }
    // SRDJ and ZCDJ build the column from their first two letters, giving SRMan and ZCMan.
    const QString man = b.table == QLatin1String("SXSK") ? QStringLiteral("SKMan")
                      : b.table == QLatin1String("JHFK") ? QStringLiteral("FKMan") : b.table.left(2) + QStringLiteral("Man");
    db::Query h(c, QStringLiteral("INSERT INTO %1 (BillCode, dDate, UnitCode, TheUnit, %2, BillMoney, IsSH) "
                                  "VALUES (:c, :d, :u, :un, :man, :m, :sh)").arg(b.table, man));
    h.bind(QStringLiteral(":c"), b.code).bind(QStringLiteral(":d"), b.date).bind(QStringLiteral(":u"), b.unit);
    h.bind(QStringLiteral(":un"), QStringLiteral("单位") + b.unit).bind(QStringLiteral(":man"), b.man);
    h.bind(QStringLiteral(":m"), total).bind(QStringLiteral(":sh"), b.audited);
    h.exec();
}

// Inserts a class under parent 0 and reads its id back by name, so the name must be new to the
// table for the id to be that of the new row. Gives 0 when no row is found.
inline int department(db::Connection &c, const QString &name)
{
    db::Query q(c, QStringLiteral("INSERT INTO ZlEmployeeClass (ParentID, ClassName) VALUES (0, :n)"));
    q.bind(QStringLiteral(":n"), name);
    q.exec();
    db::Query id(c, QStringLiteral("SELECT MainID FROM ZlEmployeeClass WHERE ClassName = :n"));
    id.bind(QStringLiteral(":n"), name);
    id.exec();
    return id.next() ? id.value(0).toInt() : 0;
}

// The name is 货品 plus the code, the same that store() and storeStock() write on their lines, so
// goods and bills agree.
inline void goods(db::Connection &c, const QString &code, int classId)
{
    db::Query q(c, QStringLiteral("INSERT INTO ZlSpInfo (SpCode, SpName, ClassID) VALUES (:c, :n, :k)"));
    q.bind(QStringLiteral(":c"), code).bind(QStringLiteral(":n"), QStringLiteral("货品") + code).bind(QStringLiteral(":k"), classId);
    q.exec();
}

// unitCost goes into SpMoney as it is although SpCount is 10: the profit pages are expected to
// show it as the cost of one piece, 25.1234 for A1 and not a tenth of that. SpName receives the
// code, since :c stands twice.
inline void cost(db::Connection &c, int ck, const QString &code, double unitCost)
{
    db::Query q(c, QStringLiteral("INSERT INTO StockInfo (StockID, SpCode, SpName, SpCount, SpMoney) VALUES (:s, :c, :c, 10, :m)"));
    q.bind(QStringLiteral(":s"), ck).bind(QStringLiteral(":c"), code).bind(QStringLiteral(":m"), db::Money::fromDouble(unitCost));
    q.exec();
}

// Two years of every trade, order, stock, material, settlement and fee bill: six goods (S6
// without a cost anywhere), two warehouses, two departments, three customers, drafts beside
// audited bills, bills late on the last day.
inline void generate(db::Connection &c)
{
    // One transaction spans all 1,008 bills, 24 months x 14 tables x 3, which spares a commit for
    // each statement.
    db::Transaction t(c);
    for (int i = 1; i <= 6; ++i)
        goods(c, QStringLiteral("S%1").arg(i), i % 2 + 1);
    // Costs differ by goods and by warehouse: S1 in warehouse 1 gets 1.5 + 1 + 0.1234 = 2.6234, S5
    // in warehouse 2 gets 9.6234.
    for (int ck : {1, 2})
        for (int i = 1; i <= 5; ++i)
            cost(c, ck, QStringLiteral("S%1").arg(i), 1.5 * i + ck + 0.1234);
    const QStringList tables = {QStringLiteral("SXCH"), QStringLiteral("SXTH"), QStringLiteral("CKJH"),
                                QStringLiteral("CKTH"), QStringLiteral("CKJHD"), QStringLiteral("SXCHD"),
                                QStringLiteral("SPRK"), QStringLiteral("SPCK"), QStringLiteral("LRCH"),
                                QStringLiteral("TLRK"), QStringLiteral("SXSK"), QStringLiteral("JHFK"),
                                QStringLiteral("SRDJ"), QStringLiteral("ZCDJ")};
    const int depots[] = {department(c, QStringLiteral("车间")), department(c, QStringLiteral("仓储部"))};
    // The empty third name gives bills without a handler.
    const QStringList men = {QStringLiteral("张三"), QStringLiteral("李四"), QString()};
    // n numbers the bills and drives most choices below. A month takes 42 numbers, a multiple of
    // 2, 3 and 6, so a given table and k keep their goods, warehouse, customer and handler from
    // month to month; another table in the list changes that pattern.
    int n = 0;
    for (int m = 0; m < 24; ++m) {
        const QDate month = QDate(2024, 1, 1).addMonths(m);
        for (const QString &table : tables) {
            for (int k = 0; k < 3; ++k) {
                ++n;
                Bill b;
                b.table = table;
                b.code = QStringLiteral("%1-%2").arg(table).arg(n, 5, 10, QLatin1Char('0'));
                // The third bill falls on the month's last day, the others on days 1 to 5 and 8 to
                // 12: in July 2024 m is 6, so k = 1 lands 7 + 1 days after the first, on the 9th.
                const QDate day = k == 2 ? month.addMonths(1).addDays(-1) : month.addDays(7 * k + m % 5);
                // A bill at 23:30 is lost by a report whose range stops at the midnight that
                // begins its last day.
                b.date = QDateTime(day, k == 2 ? QTime(23, 30) : QTime(0, 0));
                b.unit = QStringLiteral("K%1").arg((n % 3) + 1);
                b.man = men[(n / 2) % 3];
                b.ck = n % 2 + 1;
                b.audited = (n % 4) != 0;
                b.discount = k;
                // The two goods differ, as their indexes lie 2 apart in a cycle of 6: n = 1 gives
                // S2 and S4. The first price rises by 1 a month, from 10.25 to 33.25.
                b.lines = {{QStringLiteral("S%1").arg(n % 6 + 1), double(k + 1), 10.25 + m, double(k)},
                           {QStringLiteral("S%1").arg((n + 2) % 6 + 1), 2.5, 3.3333, 3}};
                b.person = men[(n + 1) % 3];
                b.depot = depots[n % 2];
                // What matches neither test, the trade bills and the orders, falls through to
                // store().
                if (table.startsWith(QLatin1String("SP")) || table == QLatin1String("LRCH") || table == QLatin1String("TLRK"))
                    storeStock(c, b);
                else if (table.endsWith(QLatin1String("DJ")) || table == QLatin1String("SXSK") || table == QLatin1String("JHFK"))
                    storeMoney(c, b);
                else
                    store(c, b);
            }
        }
    }
    t.commit();
}

} // namespace ReportMix
