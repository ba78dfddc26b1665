/*
 * Saves, audits, un-audits and deletes bills, a header row with its lines, and refuses a step by
 * throwing before its commit. A save works on data held in memory: it checks the figures, totals
 * the lines, lets the bill type's own steps change the data, and then writes the header and the
 * lines. Audit and un-audit work on what is stored: they flip the state first, then read the lines
 * and post stock with opposite signs. Reads give maps keyed by the column spelling the schema
 * declares, and writes look up each header and line column there before it enters a statement.
 */
#include "core/bill/BillPosting.h"
#include "core/bill/EntryGrid.h"

#include "core/bill/StockStep.h"
#include "core/data/BillCodes.h"
#include "core/data/Schema.h"
#include "core/system/Clock.h"
#include "core/system/Globals.h"
#include "core/system/KillPoint.h"
#include "core/text/Common.h"
#include "platform/db/Batch.h"
#include "platform/db/Query.h"

#include <QSet>
#include <algorithm>
#include <map>
#include <memory>

// Only refusals and database errors become a message; an exception of another type passes through
// to the caller. On success error keeps whatever it held before.
bool tryPosting(const std::function<void()> &step, QString &error)
{
    try {
        step();
        return true;
    } catch (const BillRefused &e) {
        error = e.message();
    } catch (const db::DbError &e) {
        error = e.message();
    }
    return false;
}

// The description is copied but the connection is kept by reference, so the connection must
// outlive this object.
BillPosting::BillPosting(const BillDef &def, db::Connection &c) : m_def(def), m_c(c) {}
BillPosting::~BillPosting() = default;

// The steps of a bill type do nothing by default, so a derived class overrides just those it
// needs.
void BillPosting::afterSave(const BillData &) {}
void BillPosting::prepareSave(BillData &) {}
void BillPosting::keepStored(const QString &, std::vector<QVariantMap> &) {}
void BillPosting::insideSave(const BillData &) {}
void BillPosting::claimInsideSave(BillData &) {}
void BillPosting::insideRemove(const QString &) {}
void BillPosting::onAudit(const BillData &) {}
void BillPosting::onUnaudit(const BillData &) {}

// A name spliced into SQL: it must be a column the table is declared with.
QString BillPosting::column(const QString &table, const QString &name) const
{
    const Schema::Table *t = Schema::catalog().find(Schema::Scope::AccountSet, table);
    if (!t)
        throw db::DbError(QStringLiteral("未知的数据表：") + table);
    // The spelling that goes into the statement is the declared one, not the caller's; an empty
    // answer means the table has no such column.
    const QString declared = Schema::declaredName(*t, name);
    if (!declared.isEmpty())
        return declared;
    throw db::DbError(QStringLiteral("数据表%1没有字段%2").arg(table, name));
}

namespace {
// The fields of a read as the table declares them (PostgreSQL gives them in lower case),
// and their order by name, in which a row's map is filled without searching it.
struct Fields {
    // In the order of the SELECT, so an index here is also the index of the value in the query.
    QStringList names;
    // Positions in names, sorted by name: for SH, BillCode, Qty this holds 1, 2, 0, which reads
    // them as BillCode, Qty, SH.
    std::vector<int> byName;
};

// A field the table does not declare keeps the database's spelling, and with no table at all each
// field does.
Fields declaredFields(const db::Query &q, const Schema::Table *t)
{
    Fields f{q.fieldNames(), {}};
    if (t)
        for (QString &name : f.names) {
            const QString declared = Schema::declaredName(*t, name);
            if (!declared.isEmpty())
                name = declared;
        }
    f.byName.resize(f.names.size());
    for (int i = 0; i < int(f.byName.size()); ++i)
        f.byName[i] = i;
    // This must be the order QVariantMap keeps its keys in, because storedLines walks a map and
    // byName side by side and matches them by position alone.
    std::stable_sort(f.byName.begin(), f.byName.end(), [&](int a, int b) { return f.names[a] < f.names[b]; });
    return f;
}

QVariantMap rowOf(const db::Query &q, const Fields &f)
{
    // Filled at its end in name order: each value moves in, with no search and no copy.
    std::map<QString, QVariant> row;
    for (int i : f.byName)
        row.emplace_hint(row.end(), f.names[i], q.value(i));
    return QVariantMap(std::move(row));
}
} // namespace

namespace {
// A value for a Float or Money column that does not fit the four-place range. A text that
// is no number is not this check's concern.
bool beyondRange(const QVariant &v)
{
    // An empty value counts as within the range, so columns left blank are not refused.
    if (!v.isValid() || v.isNull())
        return false;
    db::Money m;
    switch (v.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        return !db::Money::fromDouble(v.toDouble(), &m);
    case QMetaType::Int:
    case QMetaType::LongLong:
        // Widened to 128 bits before scaling, since a large 64-bit integer times the scale would
        // overflow and could seem to fit.
        return !db::Money::fits(__int128(v.toLongLong()) * db::Money::Scale);
    case QMetaType::QString:
        return db::Money::isOutOfRange(v.toString());
    default:
        return false;
    }
}

// An unknown table or column gives false and so passes the figure check; column() refuses such a
// name when the statement is built.
bool figureColumn(const Schema::Table *t, const QString &name)
{
    if (t)
        for (const Schema::Column &c : t->columns)
            if (c.name.compare(name, Qt::CaseInsensitive) == 0)
                return c.type == Schema::Type::Float || c.type == Schema::Type::Money;
    return false;
}
} // namespace

// The lines are checked before the header, so that a figure at fault in a line is reported with
// its line number and not merely as a bill total out of range.
void BillPosting::checkFigures(const BillData &data) const
{
    const Schema::Table *h = Schema::catalog().find(Schema::Scope::AccountSet, m_def.table);
    const Schema::Table *l = Schema::catalog().find(Schema::Scope::AccountSet, m_def.linesTable());
    // The caption the user sees for a column, or a general word when the description has no titled
    // column of that name.
    auto title = [&](const QString &field) {
        for (const BillLineColumn &c : m_def.lineColumns)
            if (c.field.compare(field, Qt::CaseInsensitive) == 0 && !c.title.isEmpty())
                return c.title;
        return QStringLiteral("数值");
    };
    // One running total for each stock leg, at the same index. A total is checked after each
    // addition, so in 128 bits it cannot overflow before the check sees it.
    std::vector<__int128> sums(m_def.stockLegs.size(), 0);
    for (const QVariantMap &line : data.lines) {
        const int sh = line.value(QStringLiteral("SH")).toInt();
        for (auto it = line.constBegin(); it != line.constEnd(); ++it)
            if (figureColumn(l, it.key()) && beyondRange(it.value()))
                throw BillRefused(EntryGrid::outOfRange(QString::number(sh), title(it.key())));
        // The amount a leg posts is the line's quantity at its price, and the legs' sums.
        for (size_t i = 0; i < m_def.stockLegs.size(); ++i) {
            const StockLeg &leg = m_def.stockLegs[i];
            // Such a leg takes its quantity from the header, so the lines have nothing to add to
            // it.
            if (leg.fromHeader)
                continue;
            const QVariant q = FieldOf(line, leg.qtyColumn), p = FieldOf(line, leg.priceColumn);
            if (!q.isNull() && !p.isNull()) {
                // Both factors carry the scale, so their product carries it twice and is divided
                // by it once. With a scale of 10000, 2.5 times 3 is 25000 times 30000, or
                // 750000000, which divides to 75000 and stands for 7.5.
                const __int128 product = __int128(db::Money::fromVariant(q).raw()) * db::Money::fromVariant(p).raw();
                if (!db::Money::fits(db::roundHalfEvenDiv128(product, db::Money::Scale)))
                    throw BillRefused(QStringLiteral("第%1行的金额超出范围。").arg(sh));
            }
            // The refusal names the line at which the total first leaves the range; a negative
            // amount on a later line does not bring the bill back.
            sums[i] += db::Money::fromVariant(FieldOf(line, leg.amountColumn)).raw();
            if (!db::Money::fits(sums[i]))
                throw BillRefused(QStringLiteral("第%1行的金额使单据金额超出范围。").arg(sh));
        }
    }
    for (auto it = data.header.constBegin(); it != data.header.constEnd(); ++it)
        if (figureColumn(h, it.key()) && beyondRange(it.value()))
            throw BillRefused(QStringLiteral("单据金额超出范围。"));
}

// Called after the first figure check and before prepareSave, so that the bill type's own steps
// already see the recomputed totals.
void BillPosting::sumLines(BillData &data) const
{
    // Each header total with the line column it sums. With no lines the sum stays 0, and a total
    // the header holds is set to zero.
    const std::pair<const char *, const char *> totals[] = {{"BillMoney", "SpMoney"}, {"BillQty", "SpQty"}};
    for (const auto &[total, field] : totals) {
        if (m_def.lineless || m_def.lineColumnOf(QString::fromLatin1(field)) <= 0)
            continue;
        // Map keys are case-sensitive, hence the search by hand. A header without the total stays
        // without it: no column is added to the update.
        auto it = data.header.begin();
        while (it != data.header.end() && it.key().compare(QLatin1String(total), Qt::CaseInsensitive) != 0)
            ++it;
        if (it == data.header.end())
            continue;
        // The lines are in range here; a sum beyond it goes on as a plain number for the
        // figure check to refuse.
        __int128 sum = 0;
        double wide = 0;
        for (const QVariantMap &line : data.lines) {
            const QVariant v = FieldOf(line, QString::fromLatin1(field));
            sum += db::Money::fromVariant(v).raw();
            wide += v.toDouble();
        }
        *it = db::Money::fits(sum) ? db::Money::fromRaw(std::int64_t(sum)).toVariant() : QVariant(wide);
    }
}

BillData BillPosting::loadStored(const QString &code) const
{
    BillData d;
    // Called for its throw, not its result: a table that is unknown or lacks BillCode is refused
    // before its name is put into SQL.
    column(m_def.table, QStringLiteral("BillCode"));
    d.header = storedHeader(code);
    // Without a header the lines are not read, so a missing bill comes back wholly empty.
    if (!d.header.isEmpty())
        d.lines = storedLines(code);
    return d;
}

void BillPosting::checkAsLoaded(const QString &code, const BillData &loaded) const
{
    // Maps iterate in key order, so two of equal size can be compared pair by pair; the first
    // differing key or value settles it.
    auto same = [](const QVariantMap &was, const QVariantMap &now) {
        if (was.size() != now.size())
            return false;
        for (auto it = was.constBegin(), at = now.constBegin(); it != was.constEnd(); ++it, ++at)
            if (it.key() != at.key() || !db::sameStoredValue(it.value(), at.value()))
                return false;
        return true;
    };
    // The header held first: any other save or audit of the bill waits for this one.
    const QVariantMap header = storedHeader(code, true);
    // Audited or deleted meanwhile: the guarded update refuses it and says so.
    if (header.isEmpty()
        || db::variantToBool(header.value(QStringLiteral("IsSH"))) != db::variantToBool(loaded.header.value(QStringLiteral("IsSH"))))
        return;
    // The lines are read only when the header still matches. Their number is compared first, which
    // also keeps the index below within the loaded lines.
    bool unchanged = same(loaded.header, header);
    if (unchanged) {
        const std::vector<QVariantMap> lines = storedLines(code);
        unchanged = lines.size() == loaded.lines.size();
        for (size_t i = 0; unchanged && i < lines.size(); ++i)
            unchanged = same(loaded.lines[i], lines[i]);
    }
    if (!unchanged)
        throw BillRefused(BillChangedElsewhere);
}

QVariantMap BillPosting::storedHeader(const QString &code, bool lock) const
{
    const Schema::Table *h = Schema::catalog().find(Schema::Scope::AccountSet, m_def.table);
    // SQLite has no FOR UPDATE clause, so a lock asked for there is left out and the row is simply
    // read.
    db::Query q(m_c, QStringLiteral("SELECT * FROM %1 WHERE BillCode = :c%2")
                         .arg(m_def.table, lock && !m_c.isSQLite() ? QStringLiteral(" FOR UPDATE") : QString()));
    q.bind(QStringLiteral(":c"), code.trimmed()).exec();
    return q.next() ? rowOf(q, declaredFields(q, h)) : QVariantMap();
}

// A bill type without lines gives an empty list and runs no query.
std::vector<QVariantMap> BillPosting::storedLines(const QString &code) const
{
    std::vector<QVariantMap> rows;
    if (m_def.lineless)
        return rows;
    const Schema::Table *l = Schema::catalog().find(Schema::Scope::AccountSet, m_def.linesTable());
    db::Query lines(m_c, QStringLiteral("SELECT * FROM %1 WHERE BillCode = :c ORDER BY SH").arg(m_def.linesTable()));
    lines.bind(QStringLiteral(":c"), code.trimmed()).exec();
    Fields names;
    while (lines.next()) {
        if (rows.empty()) {
            // The field names and their order are worked out once, at the first row, and serve for
            // all later rows of the same query.
            names = declaredFields(lines, l);
            rows.push_back(rowOf(lines, names));
            continue;
        }
        // Every line has the first one's names: its tree is copied whole, with no compare
        // and no rebalancing, and the values put in place in the same name order.
        QVariantMap row = rows.front();
        // A copied map shares its data until it is changed; this non-const begin() detaches it, so
        // writing the values leaves the first row as it was.
        auto it = row.begin();
        for (int i : names.byName)
            *it++ = lines.value(i);
        rows.push_back(std::move(row));
    }
    return rows;
}

BillData BillPosting::load(const QString &code) const
{
    // The lines are read in SH order, so a lines table without that column is refused here, before
    // either query runs.
    if (!m_def.lineless)
        column(m_def.linesTable(), QStringLiteral("SH"));
    return loadStored(code);
}

bool BillPosting::referencedBy(db::Connection &c, const QString &linesTable, const QString &code)
{
    // The table name is spliced into the statement, so it must be one the schema declares.
    if (!Schema::catalog().find(Schema::Scope::AccountSet, linesTable))
        throw db::DbError(QStringLiteral("未知的数据表：") + linesTable);
    db::Query q(c, QStringLiteral("SELECT BusBillCode FROM %1 WHERE BusBillCode = :sCode LIMIT 1").arg(linesTable));
    q.bind(QStringLiteral(":sCode"), code.trimmed()).exec();
    return q.next();
}

void BillPosting::insertLines(const QString &code, const std::vector<QVariantMap> &lines)
{
    if (m_def.lineless)
        return;
    // Lines of one layout go as one batch: one round trip for many lines.
    QString sig;
    std::unique_ptr<db::Batch> ins;
    for (const QVariantMap &line : lines) {
        // The column names joined in key order stand for the layout. Only neighbouring lines share
        // a batch: layouts A, A, B, A make three batches, and the lines keep their order.
        const QString lineSig = QStringList(line.keys()).join(QLatin1Char(','));
        if (!ins || lineSig != sig) {
            if (ins)
                ins->finish();
            sig = lineSig;
            // The code comes from the parameter. A BillCode held by the line itself is skipped, so
            // lines loaded under another code are stored under this one.
            QStringList cols{QStringLiteral("BillCode")};
            for (auto it = line.constBegin(); it != line.constEnd(); ++it)
                if (it.key().compare(QStringLiteral("BillCode"), Qt::CaseInsensitive) != 0)
                    cols << column(m_def.linesTable(), it.key());
            ins = std::make_unique<db::Batch>(m_c, m_def.linesTable(), cols);
        }
        QVariantList values{code};
        // This must skip exactly what the column list skipped, or the values would shift against
        // their columns.
        for (auto it = line.constBegin(); it != line.constEnd(); ++it)
            if (it.key().compare(QStringLiteral("BillCode"), Qt::CaseInsensitive) != 0)
                values << it.value();
        ins->add(values);
    }
    // Finishes the batch of the last layout, which no later line closes; without lines no batch
    // was opened.
    if (ins)
        ins->finish();
}

QString BillPosting::save(BillData &data)
{
    const BillDef::Texts texts = m_def.resolvedTexts();
    // A line without SH reads as number 0, so two such lines are refused as duplicates.
    QSet<int> numbers;
    for (const QVariantMap &line : data.lines) {
        const int sh = line.value(QStringLiteral("SH")).toInt();
        if (numbers.contains(sh))
            throw BillRefused(QStringLiteral("行号%1重复，不能保存。").arg(sh));
        numbers.insert(sh);
    }
    // Before the bill type's own steps read the figures, and again for what they set.
    checkFigures(data);
    sumLines(data);
    prepareSave(data);
    checkFigures(data);
    // A quantity that moves stock is kept to four places from its save on, so that the line,
    // its audit and a recount all see one figure.
    for (const StockLeg &leg : m_def.stockLegs) {
        // Nulls and texts are left as they stand; any other quantity is taken through Money and
        // stored as a double.
        auto round = [&](QVariantMap &row) {
            for (auto it = row.begin(); it != row.end(); ++it)
                if (it.key().compare(leg.qtyColumn, Qt::CaseInsensitive) == 0 && !it.value().isNull()
                    && it.value().typeId() != QMetaType::QString)
                    *it = db::Money::fromVariant(*it).toDouble();
        };
        if (leg.fromHeader)
            round(data.header);
        else
            for (QVariantMap &line : data.lines)
                round(line);
    }
    db::Transaction t(m_c);
    // This must come before the header is copied below, or what the bill type changes in the
    // header here would not be written.
    claimInsideSave(data);
    const QDateTime now = Clock::now();
    QVariantMap header = data.header;
    // The code is written apart from the other columns, and the audit state and its user belong to
    // setState. Values loaded with the bill must not carry an old state back into the row.
    header.remove(QStringLiteral("BillCode"));
    header.remove(QStringLiteral("IsSH"));
    header.remove(QStringLiteral("SHMan"));
    header.insert(QStringLiteral("LastDate"), now);
    // The creator and input date are set once, for a new bill; an update writes whatever the
    // header holds for them.
    if (data.isNew()) {
        header.insert(QStringLiteral("OperMan"), G.LoginUserName);
        header.insert(QStringLiteral("InputDate"), now);
    }
    if (m_def.lineless) {
        // A single-row bill names who saved it last, in both columns.
        header.insert(QStringLiteral("OperMan"), G.LoginUserName);
        header.insert(QStringLiteral("SHMan"), G.LoginUserName);
    }
    if (!m_def.kindColumn.isEmpty())
        header.insert(m_def.kindColumn, m_def.kind);
    QStringList cols;
    for (auto it = header.constBegin(); it != header.constEnd(); ++it)
        cols << column(m_def.table, it.key());
    // Parameters are numbered by position in the header map: cols[2] is written as :h2 and bound
    // from the third entry. The header must therefore not change once cols is built.
    auto bindHeader = [&](db::Query &q) {
        int i = 0;
        for (auto it = header.constBegin(); it != header.constEnd(); ++it)
            q.bind(QStringLiteral(":h%1").arg(i++), it.value());
    };

    insideSave(data);
    QString code = data.code();
    if (data.isNew()) {
        QStringList params;
        for (int i = 0; i < cols.size(); ++i)
            params << QStringLiteral(":h%1").arg(i);
        // Header and lines are written together under the code given, so a further try with
        // another code can repeat the whole insert.
        auto insert = [&](const QString &fresh) {
            db::Query q(m_c, QStringLiteral("INSERT INTO %1 (BillCode, IsSH, %2) VALUES (:code, :sh, %3)")
                                 .arg(m_def.table, cols.join(QStringLiteral(", ")), params.join(QStringLiteral(", "))));
            q.bind(QStringLiteral(":code"), fresh).bind(QStringLiteral(":sh"), m_def.savedAudited);
            bindHeader(q);
            q.exec();
            insertLines(fresh, data.lines);
        };
        if (data.insertAs) {
            if (code.isEmpty())
                throw BillRefused(texts.blankCode);
            // Catches a code already stored and refuses it with its own message. A code stored
            // between this read and the insert is dealt with by the savepoint below.
            db::Query taken(m_c, QStringLiteral("SELECT 1 FROM %1 WHERE BillCode = :c").arg(m_def.table));
            taken.bind(QStringLiteral(":c"), code).exec();
            if (taken.next())
                throw BillRefused(texts.codeTaken);
            // A savepoint keeps a server's transaction usable after a refused insert.
            m_c.exec(QStringLiteral("SAVEPOINT shown_bill_code"));
            try {
                insert(code);
                m_c.exec(QStringLiteral("RELEASE SAVEPOINT shown_bill_code"));
            } catch (const db::DbError &refusal) {
                // The unique code index: another workstation stored the code shown just now,
                // which it took as this one did. The bill takes the next code instead.
                bool taken = false;
                try {
                    m_c.exec(QStringLiteral("ROLLBACK TO SAVEPOINT shown_bill_code"));
                    m_c.exec(QStringLiteral("RELEASE SAVEPOINT shown_bill_code"));
                    taken = BillCodes::codeTaken(m_c, m_def.table, code, refusal);
                } catch (const db::DbError &e) {
                    // A session ended meanwhile says so, not the refusal it cut short.
                    if (m_c.lostBy(e))
                        throw db::Connection::lostError(e);
                }
                // Rethrows the insert's own error. This is also reached when the rollback failed
                // for a reason other than a lost connection, because taken then stays false.
                if (!taken)
                    throw;
                code = BillCodes::insertWithFreshCode(m_c, m_def.table, m_def.prefix, insert);
            }
        } else {
            code = BillCodes::insertWithFreshCode(m_c, m_def.table, m_def.prefix, insert);
        }
    } else {
        // Compared inside the transaction and just before the update, so the locked header cannot
        // change in between on a server that locks rows.
        if (data.asLoaded)
            checkAsLoaded(code, *data.asLoaded);
        QStringList sets;
        for (int i = 0; i < cols.size(); ++i)
            sets << QStringLiteral("%1 = :h%2").arg(cols[i]).arg(i);
        // A bill stored audited changes as it stands; any other only while a draft.
        db::Query q(m_c, QStringLiteral("UPDATE %1 SET %2 WHERE BillCode = :code%3")
                             .arg(m_def.table, sets.join(QStringLiteral(", ")),
                                  m_def.savedAudited ? QString() : QStringLiteral(" AND IsSH = :was")));
        q.bind(QStringLiteral(":code"), code);
        if (!m_def.savedAudited)
            q.bind(QStringLiteral(":was"), false);
        bindHeader(q);
        // No row changed means the code is gone or, for a type with drafts, the bill was audited
        // meanwhile. The throw comes before the stored lines are touched.
        if (q.exec() != 1)
            throw BillRefused(texts.changedMeanwhile);
        // This must precede the delete: afterwards the stored lines it may need to read are gone.
        keepStored(code, data.lines);
        if (!m_def.lineless) {
            db::Query del(m_c, QStringLiteral("DELETE FROM %1 WHERE BillCode = :code").arg(m_def.linesTable()));
            del.bind(QStringLiteral(":code"), code).exec();
            insertLines(code, data.lines);
        }
    }
    killPoint("bill-save:lines-written");
    t.commit();
    // Set only after the commit, so a save that fails does not leave a new bill with a code it was
    // never stored under. It comes before afterSave, which can then read the code from the data.
    data.header.insert(QStringLiteral("BillCode"), code);
    try {
        db::Transaction prices(m_c);
        afterSave(data);
        prices.commit();
    } catch (...) {
        // Last prices are a convenience: the bill is saved all the same.
    }
    return code;
}

// An empty condition adds nothing to the update, and guardRefusal is then not asked for.
QString BillPosting::stateGuard(bool) const { return {}; }
QString BillPosting::guardRefusal(bool) const { return {}; }

QVariantMap BillPosting::setState(const QString &code, bool to)
{
    // A bill type's own condition joins the guarded update, so a refusal and the change it
    // guards are one statement; the header comes back with it.
    const QString guard = stateGuard(to);
    // SQLite sends nothing anywhere: there the header is read after the change, which costs
    // it less than keeping the changed row for a RETURNING.
    const bool returning = !m_c.isSQLite();
    // The row must still be in the opposite state: an audit sets true where false is stored, so a
    // second audit of the same bill changes no row. SHMan takes the current user in both
    // directions. The brackets keep an OR in the bill type's condition from loosening the other
    // two.
    db::Query q(m_c, QStringLiteral("UPDATE %1 SET IsSH = :now, SHMan = :man WHERE BillCode = :c AND IsSH = :was%2%3")
                         .arg(m_def.table, guard.isEmpty() ? QString() : QStringLiteral(" AND (%1)").arg(guard),
                              returning ? QStringLiteral(" RETURNING *") : QString()));
    q.bind(QStringLiteral(":now"), to).bind(QStringLiteral(":man"), G.LoginUserName)
        .bind(QStringLiteral(":c"), code.trimmed()).bind(QStringLiteral(":was"), !to);
    const int changed = q.exec();
    // Read in the caller's transaction, so this is the row as the update just left it.
    if (!returning && changed == 1)
        return storedHeader(code);
    if (returning && q.next()) {
        const QVariantMap header =
            rowOf(q, declaredFields(q, Schema::catalog().find(Schema::Scope::AccountSet, m_def.table)));
        q.next();   // the code is unique: this ends the statement
        return header;
    }
    // Nothing was changed, and this read finds out why: the bill is missing, the bill type's
    // condition failed, or the state was already the one asked for.
    db::Query exists(m_c, QStringLiteral("SELECT IsSH FROM %1 WHERE BillCode = :c").arg(m_def.table));
    exists.bind(QStringLiteral(":c"), code.trimmed()).exec();
    if (!exists.next())
        throw BillRefused(QStringLiteral("单据不存在或已被删除，请刷新后重试。"));
    // If the row is not yet in the wanted state, the state test held and the bill type's condition
    // was what failed. In an un-audit, a row still audited gives true against false and so this
    // refusal.
    if (!guard.isEmpty() && db::variantToBool(exists.value(0)) != to)
        throw BillRefused(guardRefusal(to));
    const BillDef::Texts texts = m_def.resolvedTexts();
    throw BillRefused(to ? texts.alreadyAudited : texts.alreadyUnaudited);
}

// The state changes before stock is posted, so of two audits of one bill the later is refused
// before it moves any stock.
void BillPosting::audit(const QString &code)
{
    db::Transaction t(m_c);
    BillData stored;
    stored.header = setState(code, true);
    stored.lines = storedLines(code);
    postStock(m_c, m_def, stored.header, stored.lines, +1);
    onAudit(stored);
    t.commit();
}

void BillPosting::unaudit(const QString &code)
{
    db::Transaction t(m_c);
    BillData stored;
    stored.header = setState(code, false);
    // Checked inside the transaction: a payment stored meanwhile still blocks.
    const QString payments = m_def.unauditCheck == BillDef::SalesReceiptLines      ? QStringLiteral("SXSK_2")
                             : m_def.unauditCheck == BillDef::PurchasePaymentLines ? QStringLiteral("JHFK_2")
                                                                                   : QString();
    // An empty table name means that the bill type has no payments to look for. A refusal here
    // undoes the state change made above, since the commit is not reached.
    if (!payments.isEmpty() && referencedBy(m_c, payments, code))
        throw BillRefused(m_def.resolvedTexts().unauditBlocked);
    stored.lines = storedLines(code);
    // Posts the same stored lines as the audit did, with the sign reversed, to take its stock
    // movement back.
    postStock(m_c, m_def, stored.header, stored.lines, -1);
    onUnaudit(stored);
    t.commit();
}

void BillPosting::remove(const QString &code)
{
    db::Transaction t(m_c);
    // Runs while the row and its lines are still there, so a bill type can read them or refuse by
    // throwing.
    insideRemove(code.trimmed());
    db::Query q(m_c, QStringLiteral("DELETE FROM %1 WHERE BillCode = :c%2")
                         .arg(m_def.table, m_def.savedAudited ? QString() : QStringLiteral(" AND IsSH = :was")));
    q.bind(QStringLiteral(":c"), code.trimmed());
    if (!m_def.savedAudited)
        q.bind(QStringLiteral(":was"), false);
    // The failed delete does not say why, so a second read tells an audited bill from a missing
    // one and picks the message.
    if (q.exec() != 1) {
        db::Query exists(m_c, QStringLiteral("SELECT 1 FROM %1 WHERE BillCode = :c").arg(m_def.table));
        exists.bind(QStringLiteral(":c"), code.trimmed()).exec();
        throw BillRefused(exists.next() ? m_def.resolvedTexts().auditedDelete
                                        : QStringLiteral("单据不存在或已被删除，请刷新后重试。"));
    }
    // The lines go only after the guarded header delete succeeded, so a refused delete does not
    // reach them.
    if (!m_def.lineless) {
        db::Query lines(m_c, QStringLiteral("DELETE FROM %1 WHERE BillCode = :c").arg(m_def.linesTable()));
        lines.bind(QStringLiteral(":c"), code.trimmed()).exec();
    }
    t.commit();
}

void BillPosting::setInvoice(const QString &code, const QString &number)
{
    // A number of blanks only becomes empty, which clears the invoice and sets IsFp to false; "
    // 123 " is stored as "123" with IsFp true.
    const QString n = number.trimmed();
    // A single statement with no test of IsSH, so it works for drafts and audited bills alike. A
    // table without either invoice column is refused by column() first.
    db::Query q(m_c, QStringLiteral("UPDATE %1 SET %2 = :n, %3 = :fp WHERE BillCode = :c")
                         .arg(m_def.table, column(m_def.table, QStringLiteral("FpCode")),
                              column(m_def.table, QStringLiteral("IsFp"))));
    q.bind(QStringLiteral(":n"), n).bind(QStringLiteral(":fp"), !n.isEmpty()).bind(QStringLiteral(":c"), code.trimmed());
    if (q.exec() != 1)
        throw BillRefused(QStringLiteral("单据不存在或已被删除，请刷新后重试。"));
}
