#pragma once
#include "platform/db/Connection.h"
#include "platform/db/Query.h"

#include <QDateTime>
#include <QStringList>

// Bills for the report tests, stored as the postings leave them: headers whose totals are the
// sums of their lines, drafts and audited bills, several warehouses, goods and handlers.
namespace ReportMix {

struct Line {
    QString spCode;
    double qty;
    double price;
    double delivered = 0;
};

struct Bill {
    QString table;       // "SXCH"
    QString code;
    QDateTime date;
    QString unit;        // partner code
    QString man;
    int ck = 1;
    bool audited = true;
    std::vector<Line> lines;
    double discount = 0;
};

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
    const bool order = b.table.endsWith(QLatin1Char('D'));
    double qty = 0, done = 0;
    db::Money total;
    int sh = 0;
    for (const Line &l : b.lines) {
        const db::Money amount = db::Money::fromDouble(l.price).mul(l.qty);
        total += amount;
        qty += l.qty;
        done += l.delivered;
        db::Query q(c, QStringLiteral("INSERT INTO %1_2 (BillCode, SH, SpCode, SpName, SpKg, SpColor, SpDw, SpQty, "
                                      "SpPrice, JK, JKPrice, SpMoney, SpNote%2) VALUES (:c, :sh, :sp, :n, :kg, '', '个', "
                                      ":q, :p, 1, :p, :m, ''%3)")
                           .arg(b.table, order ? QStringLiteral(", SpDHQty") : QString(),
                                order ? QStringLiteral(", :d") : QString()));
        q.bind(QStringLiteral(":c"), b.code).bind(QStringLiteral(":sh"), ++sh).bind(QStringLiteral(":sp"), l.spCode);
        q.bind(QStringLiteral(":n"), QStringLiteral("货品") + l.spCode).bind(QStringLiteral(":kg"), QStringLiteral("规格"));
        q.bind(QStringLiteral(":q"), l.qty).bind(QStringLiteral(":p"), db::Money::fromDouble(l.price));
        q.bind(QStringLiteral(":m"), amount);
        if (order)
            q.bind(QStringLiteral(":d"), l.delivered);
        q.exec();
    }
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

// Other stock-in or stock-out: handler, warehouse and total on the header, goods on the lines.
inline void storeStock(db::Connection &c, const Bill &b)
{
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
    db::Query h(c, QStringLiteral("INSERT INTO %1 (BillCode, dDate, %2, CKid, BillMoney, IsSH) VALUES (:c, :d, :man, :ck, :m, :sh)")
                       .arg(b.table, b.table == QLatin1String("SPRK") ? QStringLiteral("RKMan") : QStringLiteral("CKMan")));
    h.bind(QStringLiteral(":c"), b.code).bind(QStringLiteral(":d"), b.date).bind(QStringLiteral(":man"), b.man);
    h.bind(QStringLiteral(":ck"), b.ck).bind(QStringLiteral(":m"), total).bind(QStringLiteral(":sh"), b.audited);
    h.exec();
}

inline void goods(db::Connection &c, const QString &code, int classId)
{
    db::Query q(c, QStringLiteral("INSERT INTO ZlSpInfo (SpCode, SpName, ClassID) VALUES (:c, :n, :k)"));
    q.bind(QStringLiteral(":c"), code).bind(QStringLiteral(":n"), QStringLiteral("货品") + code).bind(QStringLiteral(":k"), classId);
    q.exec();
}

inline void cost(db::Connection &c, int ck, const QString &code, double unitCost)
{
    db::Query q(c, QStringLiteral("INSERT INTO StockInfo (StockID, SpCode, SpName, SpCount, SpMoney) VALUES (:s, :c, :c, 10, :m)"));
    q.bind(QStringLiteral(":s"), ck).bind(QStringLiteral(":c"), code).bind(QStringLiteral(":m"), db::Money::fromDouble(unitCost));
    q.exec();
}

// Two years of every trade and order bill: six goods (S6 without a cost anywhere), two
// warehouses, three customers, drafts beside audited bills, bills late on the last day.
inline void generate(db::Connection &c)
{
    db::Transaction t(c);
    for (int i = 1; i <= 6; ++i)
        goods(c, QStringLiteral("S%1").arg(i), i % 2 + 1);
    for (int ck : {1, 2})
        for (int i = 1; i <= 5; ++i)
            cost(c, ck, QStringLiteral("S%1").arg(i), 1.5 * i + ck + 0.1234);
    const QStringList tables = {QStringLiteral("SXCH"), QStringLiteral("SXTH"), QStringLiteral("CKJH"),
                                QStringLiteral("CKTH"), QStringLiteral("CKJHD"), QStringLiteral("SXCHD"),
                                QStringLiteral("SPRK"), QStringLiteral("SPCK")};
    const QStringList men = {QStringLiteral("张三"), QStringLiteral("李四"), QString()};
    int n = 0;
    for (int m = 0; m < 24; ++m) {
        const QDate month = QDate(2024, 1, 1).addMonths(m);
        for (const QString &table : tables) {
            for (int k = 0; k < 3; ++k) {
                ++n;
                Bill b;
                b.table = table;
                b.code = QStringLiteral("%1-%2").arg(table).arg(n, 5, 10, QLatin1Char('0'));
                const QDate day = k == 2 ? month.addMonths(1).addDays(-1) : month.addDays(7 * k + m % 5);
                b.date = QDateTime(day, k == 2 ? QTime(23, 30) : QTime(0, 0));
                b.unit = QStringLiteral("K%1").arg((n % 3) + 1);
                b.man = men[(n / 2) % 3];
                b.ck = n % 2 + 1;
                b.audited = (n % 4) != 0;
                b.discount = k;
                b.lines = {{QStringLiteral("S%1").arg(n % 6 + 1), double(k + 1), 10.25 + m, double(k)},
                           {QStringLiteral("S%1").arg((n + 2) % 6 + 1), 2.5, 3.3333, 3}};
                if (table.startsWith(QLatin1String("SP")))
                    storeStock(c, b);
                else
                    store(c, b);
            }
        }
    }
    t.commit();
}

} // namespace ReportMix
