// Audit and un-audit of 1,000 saved assemblies (and disassemblies) of a 50-part bill of
// materials through their postings, against the raw writes of the same postings: the
// guarded flag, the row whose cost follows read locked (the product of an assembly, each
// part of a disassembly), the product and 50 relative part updates, one prepared statement
// each and one transaction per bill. Each side has bills of its own; the audit pass and
// then the un-audit pass run the two sides in turns of bills. SQLite and (when VARNEL_PG_*
// name a server) PostgreSQL. Prints "ratio assembly-audit ENGINE: R" and
// "ratio disassembly-audit ENGINE: R", each over both passes.
//   bench_production [bills]
#include "bench/BenchMain.h"
#include "core/data/Dialect.h"
#include "core/system/Globals.h"
#include "production/ProductPosting.h"
#include "production/ProductionBills.h"

namespace {

const int Parts = 50;

BillData bill(int n, int parts = Parts)
{
    BillData b;
    const db::Money price = db::Money::fromRaw(25000);
    b.header = {{"dDate", QDateTime(QDate(2024, 3, 15), QTime())}, {"ZZMan", QStringLiteral("张三")}, {"CKid", 1},
                {"SpCode", QStringLiteral("P%1").arg(n % 10)}, {"SpName", QStringLiteral("成品")},
                {"SpQty", db::Money::fromInt(2).toVariant()}, {"SpPrice", price.toVariant()},
                {"SpMoney", db::Money::fromInt(5).toVariant()}};
    for (int i = 0; i < parts; ++i)
        b.lines.push_back({{"SH", i + 1}, {"SpCode", QStringLiteral("C%1").arg(i, 3, 10, QLatin1Char('0'))},
                           {"SpName", QStringLiteral("配件%1").arg(i)}, {"CKID", 1 + i % 2}, {"SpQty", 1.0 + i % 3},
                           {"SpPrice", price.toVariant()}, {"SpMoney", db::Money::fromRaw(25000 * (1 + i % 3)).toVariant()}});
    return b;
}

// The floor: what one audit (or un-audit) writes, as plain prepared statements of the layer.
const QString WithCost = QStringLiteral("UPDATE StockInfo SET SpCount = SpCount + :q, SpMoney = :m WHERE StockID = :ck AND SpCode = :sp");
const QString QtyOnly = QStringLiteral("UPDATE StockInfo SET SpCount = SpCount + :q WHERE StockID = :ck AND SpCode = :sp");

struct Raw {
    Raw(db::Connection &c, const QString &table, bool productIn)
        : c(c),
          flag(c, QStringLiteral("UPDATE %1 SET IsSH = :on, SHMan = :man WHERE BillCode = :c AND IsSH = :was").arg(table)),
          read(c, QStringLiteral("SELECT SpCount, SpMoney FROM StockInfo WHERE StockID = :ck AND SpCode = :sp") + Dialect::forUpdate(c)),
          product(c, productIn ? WithCost : QtyOnly), part(c, productIn ? QtyOnly : WithCost), productIn(productIn)
    {
    }
    // Assembly reads the product's row (its cost follows) and moves the parts by quantity;
    // disassembly moves the product by quantity and reads each part's row for its cost.
    void post(const QString &code, const BillData &b, int direction)
    {
        db::Transaction t(c);
        flag.bind(":on", direction > 0).bind(":man", QStringLiteral("甲")).bind(":c", code).bind(":was", direction < 0).exec();
        auto lockedRead = [this](const QVariant &ck, const QVariant &sp) {
            read.bind(":ck", ck).bind(":sp", sp).exec();
            read.next();
            return read.value(1);
        };
        const double q = b.header.value("SpQty").toDouble() * direction * (productIn ? 1 : -1);
        product.bind(":q", q);
        if (productIn)
            product.bind(":m", lockedRead(1, b.header.value("SpCode")));
        product.bind(":ck", 1).bind(":sp", b.header.value("SpCode")).exec();
        for (const QVariantMap &l : b.lines) {
            part.bind(":q", l.value("SpQty").toDouble() * direction * (productIn ? -1 : 1));
            if (!productIn)
                part.bind(":m", lockedRead(l.value("CKID"), l.value("SpCode")));
            part.bind(":ck", l.value("CKID")).bind(":sp", l.value("SpCode")).exec();
        }
        t.commit();
    }
    db::Connection &c;
    db::Query flag, read, product, part;
    bool productIn;
};

void measure(const char *engine, const char *name, db::Connection &c, const BillDef &def, ProductPosting &p, int bills)
{
    const bool productIn = def.table == QLatin1String("SPZZ");
    std::vector<QString> ours, floor;
    std::vector<BillData> data;
    for (int i = 0; i < 2 * bills; ++i) {
        BillData b = bill(i);
        const QString code = p.save(b);
        (i % 2 ? floor : ours).push_back(code);
        if (i % 2)
            data.push_back(b);
    }
    // Every stock row exists before either side is timed.
    for (int i = 0; i < 10; ++i) {
        BillData b = bill(i);
        const QString code = p.save(b);
        p.audit(code);
        p.unaudit(code);
    }
    analyze(c);

    Raw raw(c, def.table, productIn);
    const int n = int(ours.size());
    const TurnTimes audits = inTurns(
        n, TurnBills, [&](int i) { p.audit(ours[i]); }, [&](int i) { raw.post(floor[i], data[i], +1); });
    const TurnTimes unaudits = inTurns(
        n, TurnBills, [&](int i) { p.unaudit(ours[i]); }, [&](int i) { raw.post(floor[i], data[i], -1); });
    const double ourTime = audits.ours + unaudits.ours, rawTime = audits.floor + unaudits.floor;
    std::printf("%-10s %d %s audits and un-audits of %d parts: %.3f s, raw writes %.3f s\n", engine, bills, name,
                Parts, ourTime, rawTime);
    const QByteArray ratio = QByteArray(name) + "-audit";
    printRatio(ratio.constData(), engine, ourTime, rawTime);
    int extra = 2 * bills;
    printRoundTrips(ratio.constData(), engine, c, [&](int lines) {
        BillData b = bill(extra++, lines);
        return p.save(b);
    }, [&](const QString &code) { p.audit(code); }, [&](const QString &code) { p.unaudit(code); });
}

void run(const char *engine, db::Connection &c, int bills)
{
    for (int id : {1, 2})
        c.exec(QStringLiteral("INSERT INTO ZlCKInfo (ID, CKName) VALUES (:i, :n)"), {{":i", id}, {":n", QStringLiteral("仓库%1").arg(id)}});
    const BillDef zz = assemblyBill(), cx = disassemblyBill();
    AssemblyPosting a(zz, c);
    measure(engine, "assembly", c, zz, a, bills);
    DisassemblyPosting d(cx, c);
    measure(engine, "disassembly", c, cx, d, bills);
}

} // namespace

int main(int argc, char **argv)
{
    const int bills = argc > 1 ? std::atoi(argv[1]) : 1000;
    G.LoginUserName = QStringLiteral("甲");
    return runBench(argc, argv, {.database = QStringLiteral("varnel_bench_production"), .sqliteMemory = "SQLite-shm"},
                    [bills](const char *engine, db::Connection &c) { run(engine, c, bills); });
}
