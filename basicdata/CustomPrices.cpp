#include "basicdata/CustomPrices.h"
#include "platform/db/Query.h"

#include <QHash>
#include <algorithm>

namespace CustomPrices {

namespace {
enum Col { SpCode, SpName, SpKg, SpPrice, SpOutPrice, SpCusPrice };

// Values in the grid are four-place fixed point held as doubles.
QVariant gridMoney(const db::Money &m) { return m.toDouble(); }

std::vector<QVariantList> goodsRows(db::Connection &c)
{
    std::vector<QVariantList> rows;
    db::Query q(c, QStringLiteral("SELECT SpCode, SpName, SpKg, SpPrice, SpOutPrice FROM ZlSpInfo ORDER BY SpCode ASC"));
    q.exec();
    while (q.next()) {
        const db::Money out = db::Money::fromVariant(q.value(4));
        rows.push_back({q.value(0).toString().trimmed(), q.value(1).toString().trimmed(),
                        q.value(2).toString().trimmed(), gridMoney(db::Money::fromVariant(q.value(3))),
                        gridMoney(out), gridMoney(out)});
    }
    return rows;
}

// Lays the saved prices of the select (code, price) over the rows; codes compared without case.
void overlay(db::Connection &c, std::vector<QVariantList> &rows, const QString &sql, const db::Binds &binds)
{
    QHash<QString, int> byCode;
    byCode.reserve(int(rows.size()));
    for (int i = 0; i < int(rows.size()); ++i)
        byCode.insert(rows[i][SpCode].toString().toLower(), i);
    db::Query q(c, sql);
    q.binds(binds);
    q.exec();
    while (q.next()) {
        const auto it = byCode.constFind(q.value(0).toString().trimmed().toLower());
        if (it != byCode.constEnd())
            rows[*it][SpCusPrice] = gridMoney(db::Money::fromVariant(q.value(1)));
    }
}

// price × percent ÷ 100 in ten-thousandths, rounded once to the places (wide: it may lie
// beyond the money range).
__int128 percentOf(const db::Money &price, const db::Money &percent, int places)
{
    std::int64_t step = 1;
    for (int i = std::clamp(places, 0, 4); i < 4; ++i)
        step *= 10;
    const __int128 den = __int128(db::Money::Scale) * 100 * step;
    return db::roundHalfEvenDiv128(__int128(price.raw()) * percent.raw(), den) * step;
}

const QString UpsertCustom = QStringLiteral(
    "INSERT INTO CustomPrice (CusCode, SpCode, SpCusPrice) VALUES (:cus, :sp, :price) "
    "ON CONFLICT (CusCode, SpCode) DO UPDATE SET SpCusPrice = excluded.SpCusPrice");
const QString UpsertClass = QStringLiteral(
    "INSERT INTO ClassPrice (ClassID, SpCode, SpClassPrice) VALUES (:cls, :sp, :price) "
    "ON CONFLICT (ClassID, SpCode) DO UPDATE SET SpClassPrice = excluded.SpClassPrice");
} // namespace

void loadGoods(db::Connection &c, db::DataSet &grid) { grid.LoadRows(goodsRows(c)); }

void loadCustomer(db::Connection &c, db::DataSet &grid, const QString &cusCode)
{
    std::vector<QVariantList> rows = goodsRows(c);
    overlay(c, rows, QStringLiteral("SELECT SpCode, SpCusPrice FROM CustomPrice WHERE CusCode = :cus"),
            {{QStringLiteral(":cus"), cusCode}});
    grid.LoadRows(std::move(rows));
}

void loadClass(db::Connection &c, db::DataSet &grid, int classId)
{
    std::vector<QVariantList> rows = goodsRows(c);
    overlay(c, rows, QStringLiteral("SELECT SpCode, SpClassPrice FROM ClassPrice WHERE ClassID = :cls"),
            {{QStringLiteral(":cls"), classId}});
    grid.LoadRows(std::move(rows));
}

bool applyBatch(db::DataSet &grid, Rule rule, const db::Money &number, int places)
{
    std::vector<QVariantList> rows = grid.Rows();
    for (QVariantList &row : rows) {
        db::Money preset;
        if (!db::Money::fromVariant(row[SpOutPrice], &preset))
            return false;
        const __int128 price = __int128(preset.raw()) + (rule == Rule::AddNumber ? __int128(number.raw())
                                                                                 : percentOf(preset, number, places));
        if (!db::Money::fits(price))
            return false;   // before any row changed
        row[SpCusPrice] = gridMoney(db::Money::fromRaw(std::int64_t(price)));
    }
    grid.LoadRows(std::move(rows));
    return true;
}

void saveCustomer(db::Connection &c, const db::DataSet &grid, const QString &cusCode)
{
    db::Transaction t(c);
    db::Query up(c, UpsertCustom);
    for (const QVariantList &row : grid.Rows()) {
        up.bind(QStringLiteral(":cus"), cusCode)
            .bind(QStringLiteral(":sp"), row[SpCode].toString().trimmed())
            .bind(QStringLiteral(":price"), db::Money::fromVariant(row[SpCusPrice]));
        up.exec();
    }
    t.commit();
}

void saveClass(db::Connection &c, const db::DataSet &grid, int classId)
{
    db::Transaction t(c);
    db::Query up(c, UpsertClass);
    for (const QVariantList &row : grid.Rows()) {
        up.bind(QStringLiteral(":cls"), classId)
            .bind(QStringLiteral(":sp"), row[SpCode].toString().trimmed())
            .bind(QStringLiteral(":price"), db::Money::fromVariant(row[SpCusPrice]));
        up.exec();
    }
    // Partners of sub-categories keep their prices. The WHERE lets SQLite read ON CONFLICT
    // as the upsert clause of an INSERT ... SELECT.
    c.exec(QStringLiteral("INSERT INTO CustomPrice (CusCode, SpCode, SpCusPrice) "
                          "SELECT c.CusCode, p.SpCode, p.SpClassPrice FROM ZlCustom c "
                          "INNER JOIN ClassPrice p ON p.ClassID = c.ClassID "
                          "INNER JOIN ZlSpInfo s ON s.SpCode = p.SpCode WHERE c.ClassID = :cls "
                          "ON CONFLICT (CusCode, SpCode) DO UPDATE SET SpCusPrice = excluded.SpCusPrice"),
           {{QStringLiteral(":cls"), classId}});
    t.commit();
}

void deleteCustomer(db::Connection &c, const QString &cusCode)
{
    c.exec(QStringLiteral("DELETE FROM CustomPrice WHERE CusCode = :cus"), {{QStringLiteral(":cus"), cusCode}});
}

void deleteClass(db::Connection &c, int classId)
{
    db::Transaction t(c);
    c.exec(QStringLiteral("DELETE FROM CustomPrice WHERE CusCode IN (SELECT CusCode FROM ZlCustom WHERE ClassID = :cls)"),
           {{QStringLiteral(":cls"), classId}});
    c.exec(QStringLiteral("DELETE FROM ClassPrice WHERE ClassID = :cls"), {{QStringLiteral(":cls"), classId}});
    t.commit();
}

} // namespace CustomPrices
