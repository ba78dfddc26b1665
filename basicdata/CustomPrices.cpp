/*
 * Builds a price grid from the goods table, lays the saved prices of one partner or category over
 * it, and writes back what differs. The hidden SavedPrice cell links the two halves: a load
 * records there what the database held, and a save compares against it to tell a user's change
 * from an untouched proposal and to notice a concurrent change. A batch rule touches the grid
 * alone, so nothing is stored until a save follows. Saves commit first and then reload, which
 * gives the next save a fresh baseline.
 */
#include "basicdata/CustomPrices.h"
#include "platform/db/Query.h"

#include <QHash>
#include <algorithm>

namespace CustomPrices {

namespace {
// Positions in a grid row. goodsRows pushes its values in exactly this order, so a column added or
// moved here must be added or moved there too.
enum Col { SpCode, SpName, SpKg, SpPrice, SpOutPrice, SpCusPrice, SavedPrice };

// Values in the grid are four-place fixed point held as doubles.
QVariant gridMoney(const db::Money &m) { return m.toDouble(); }

std::vector<QVariantList> goodsRows(db::Connection &c)
{
    std::vector<QVariantList> rows;
    db::Query q(c, QStringLiteral("SELECT SpCode, SpName, SpKg, SpPrice, SpOutPrice FROM ZlSpInfo ORDER BY SpCode ASC"));
    q.exec();
    while (q.next()) {
        const db::Money out = db::Money::fromVariant(q.value(4));
        // The proposal starts as the sale price, and SavedPrice starts as NULL, which writeRows
        // later reads as "nothing stored for this owner".
        rows.push_back({q.value(0).toString().trimmed(), q.value(1).toString().trimmed(),
                        q.value(2).toString().trimmed(), gridMoney(db::Money::fromVariant(q.value(3))),
                        gridMoney(out), gridMoney(out), QVariant()});
    }
    return rows;
}

// Lays the saved prices of the select (code, price) over the rows; codes compared without case.
void overlay(db::Connection &c, std::vector<QVariantList> &rows, const QString &sql, const db::Binds &binds)
{
    QHash<QString, int> byCode;
    byCode.reserve(int(rows.size()));
    // When two goods codes differ only in case, the later row replaces the earlier one in the hash
    // and alone receives the saved price.
    for (int i = 0; i < int(rows.size()); ++i)
        byCode.insert(rows[i][SpCode].toString().toLower(), i);
    db::Query q(c, sql);
    q.binds(binds);
    q.exec();
    while (q.next()) {
        const auto it = byCode.constFind(q.value(0).toString().trimmed().toLower());
        // Both cells get the same value, so a row nobody edits compares equal in writeRows and is
        // skipped. A saved price whose goods item no longer exists is ignored.
        if (it != byCode.constEnd())
            rows[*it][SpCusPrice] = rows[*it][SavedPrice] = gridMoney(db::Money::fromVariant(q.value(1)));
    }
}

// price × percent ÷ 100 in ten-thousandths, rounded once to the places (wide: it may lie
// beyond the money range).
__int128 percentOf(const db::Money &price, const db::Money &percent, int places)
{
    // step is the size of the last kept place in ten-thousandths: 2 places give 100, 4 places give
    // 1, 0 places give 10000. Places outside 0 to 4 are clamped.
    std::int64_t step = 1;
    for (int i = std::clamp(places, 0, 4); i < 4; ++i)
        step *= 10;
    // Dividing by scale, 100 and step in one go means a single rounding. For 12.3456 at 10 percent
    // and 2 places: 123456 × 100000 ÷ 100000000 is 123.456, rounded to 123, times step 100 gives
    // 12300, that is 1.23.
    const __int128 den = __int128(db::Money::Scale) * 100 * step;
    return db::roundHalfEvenDiv128(__int128(price.raw()) * percent.raw(), den) * step;
}

// Where one price of a partner or a category is stored: its table, key column and price column.
struct PriceTable {
    const char *table, *owner, *price;
};
const PriceTable CustomTable{"CustomPrice", "CusCode", "SpCusPrice"};
const PriceTable ClassTable{"ClassPrice", "ClassID", "SpClassPrice"};

enum class Write { Changed, Proposal };
struct Written {
    QString spCode;
    db::Money price;
    Write how;
};

// Writes the grid's rows that need it for one owner: a price the user changed (still stored as
// the grid read it, else db::RowChanged), or a proposal where none is stored. Names come from
// the program's own tables above.
std::vector<Written> writeRows(db::Connection &c, const db::DataSet &grid, const PriceTable &t, const QVariant &owner)
{
    // Table and column names can't be bound as parameters, so they are put into the text; the
    // owner, code and price are bound.
    const QString table = QString::fromLatin1(t.table), ownerCol = QString::fromLatin1(t.owner),
                  priceCol = QString::fromLatin1(t.price);
    // Outside SQLite the row read is locked until the caller's transaction ends, so the price
    // can't change between the comparison and the upsert. This needs an open transaction around
    // the call.
    db::Query stored(c, QStringLiteral("SELECT %1 FROM %2 WHERE %3 = :o AND SpCode = :sp%4")
                            .arg(priceCol, table, ownerCol, c.isSQLite() ? QString() : QStringLiteral(" FOR UPDATE")));
    // ON CONFLICT needs the unique index over owner and SpCode that declareGoodsTables gives both
    // price tables.
    db::Query upsert(c, QStringLiteral("INSERT INTO %1 (%2, SpCode, %3) VALUES (:o, :sp, :price) "
                                       "ON CONFLICT (%2, SpCode) DO UPDATE SET %3 = excluded.%3")
                            .arg(table, ownerCol, priceCol));
    db::Query propose(c, QStringLiteral("INSERT INTO %1 (%2, SpCode, %3) VALUES (:o, :sp, :price) "
                                        "ON CONFLICT (%2, SpCode) DO NOTHING")
                             .arg(table, ownerCol, priceCol));
    std::vector<Written> out;
    for (const QVariantList &row : grid.Rows()) {
        const QString sp = row[SpCode].toString().trimmed();
        const db::Money shown = db::Money::fromVariant(row[SpCusPrice]);
        const bool wasStored = !row[SavedPrice].isNull();
        // The baseline is what the user first saw: the stored price, or else the sale price. With
        // a sale price of 10 and nothing stored, 10 is a proposal and 12 a change; with 9 stored,
        // 9 is skipped and 10 is a change.
        const db::Money loaded = db::Money::fromVariant(wasStored ? row[SavedPrice] : row[SpOutPrice]);
        if (shown == loaded && wasStored)
            continue;
        if (shown == loaded) {
            propose.bind(QStringLiteral(":o"), owner).bind(QStringLiteral(":sp"), sp).bind(QStringLiteral(":price"), shown);
            propose.exec();
            // The row is reported even when the insert met an existing price and did nothing, so
            // saveClass still offers it to the partners.
            out.push_back({sp, shown, Write::Proposal});
            continue;
        }
        stored.bind(QStringLiteral(":o"), owner).bind(QStringLiteral(":sp"), sp).exec();
        const bool isStored = stored.next();
        // The first test catches a price that was added or deleted since the load, the second one
        // that was altered. The throw leaves the caller's transaction uncommitted, so rows written
        // earlier in the loop go back as well.
        if (isStored != wasStored || (isStored && db::Money::fromVariant(stored.value(0)) != loaded))
            throw db::RowChanged();
        upsert.bind(QStringLiteral(":o"), owner).bind(QStringLiteral(":sp"), sp).bind(QStringLiteral(":price"), shown);
        upsert.exec();
        out.push_back({sp, shown, Write::Changed});
    }
    return out;
}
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
    // The work is done on a copy that replaces the grid's rows only at the end, so an early return
    // leaves the grid as it was.
    std::vector<QVariantList> rows = grid.Rows();
    for (QVariantList &row : rows) {
        db::Money preset;
        if (!db::Money::fromVariant(row[SpOutPrice], &preset))
            return false;
        // The sum is made in 128 bits so that it can be range-checked before narrowing. A preset
        // of 10 plus 10 percent gives 11; AddNumber ignores the places. Starting from the preset,
        // not the current proposal, means that applying a rule twice doesn't add it twice.
        const __int128 price = __int128(preset.raw()) + (rule == Rule::AddNumber ? __int128(number.raw())
                                                                                 : percentOf(preset, number, places));
        if (!db::Money::fits(price))
            return false;   // before any row changed
        // SavedPrice stays untouched, so the next save sees the new price as a change wherever it
        // differs from the baseline.
        row[SpCusPrice] = gridMoney(db::Money::fromRaw(std::int64_t(price)));
    }
    grid.LoadRows(std::move(rows));
    return true;
}

void saveCustomer(db::Connection &c, db::DataSet &grid, const QString &cusCode)
{
    db::Transaction t(c);
    writeRows(c, grid, CustomTable, cusCode);
    t.commit();
    // Without this reload SavedPrice would keep the old price, and a second change of the same row
    // would be refused as changed elsewhere.
    loadCustomer(c, grid, cusCode);
}

void saveClass(db::Connection &c, db::DataSet &grid, int classId)
{
    db::Transaction t(c);
    const std::vector<Written> written = writeRows(c, grid, ClassTable, classId);
    // Partners of sub-categories keep their prices. The WHERE lets SQLite read ON CONFLICT
    // as the upsert clause of an INSERT ... SELECT.
    const QString toPartners = QStringLiteral("INSERT INTO CustomPrice (CusCode, SpCode, SpCusPrice) "
                                              "SELECT c.CusCode, :sp, :price FROM ZlCustom c WHERE c.ClassID = :cls "
                                              "ON CONFLICT (CusCode, SpCode) DO ");
    db::Query changed(c, toPartners + QStringLiteral("UPDATE SET SpCusPrice = excluded.SpCusPrice"));
    db::Query proposed(c, toPartners + QStringLiteral("NOTHING"));
    for (const Written &w : written) {
        // A changed category price overwrites a partner's own price, while a proposal only fills a
        // gap: a partner at 8 goes to 9 when the category is changed to 9, but stays at 8 when 9
        // is merely proposed.
        db::Query &q = w.how == Write::Changed ? changed : proposed;
        q.bind(QStringLiteral(":sp"), w.spCode).bind(QStringLiteral(":price"), w.price).bind(QStringLiteral(":cls"), classId);
        q.exec();
    }
    t.commit();
    loadClass(c, grid, classId);
}

void deleteCustomer(db::Connection &c, const QString &cusCode)
{
    c.exec(QStringLiteral("DELETE FROM CustomPrice WHERE CusCode = :cus"), {{QStringLiteral(":cus"), cusCode}});
}

void deleteClass(db::Connection &c, int classId)
{
    db::Transaction t(c);
    // Partners are found through their present ClassID, so this must run while they still belong
    // to the category. Both deletes share the transaction, so neither set of prices goes without
    // the other.
    c.exec(QStringLiteral("DELETE FROM CustomPrice WHERE CusCode IN (SELECT CusCode FROM ZlCustom WHERE ClassID = :cls)"),
           {{QStringLiteral(":cls"), classId}});
    c.exec(QStringLiteral("DELETE FROM ClassPrice WHERE ClassID = :cls"), {{QStringLiteral(":cls"), classId}});
    t.commit();
}

} // namespace CustomPrices
