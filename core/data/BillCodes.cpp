#include "core/data/BillCodes.h"
#include "core/system/Clock.h"
#include "core/data/Dialect.h"
#include "core/data/Schema.h"
#include "platform/db/Query.h"

namespace BillCodes {

namespace {

struct Target {
    QString table;
    QString column;
};

// Table and column names cannot be bound: only the schema's own names reach the SQL.
Target resolve(const QString &table, const QString &column)
{
    const Schema::Table *t = Schema::catalog().find(Schema::Scope::AccountSet, table.trimmed());
    if (!t)
        throw db::DbError(QStringLiteral("编号取号失败：未知的数据表“%1”").arg(table));
    for (const Schema::Column &c : t->columns)
        if (c.name.compare(column.trimmed(), Qt::CaseInsensitive) == 0)
            return {t->name, c.name};
    throw db::DbError(QStringLiteral("编号取号失败：数据表“%1”没有字段“%2”").arg(t->name, column));
}

bool isSerial(QStringView s)
{
    if (s.size() != 5)
        return false;
    for (const QChar c : s)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return true;
}

// The largest five-digit serial after `lead` among the stored codes, 0 when there is none.
// The LIKE only narrows the rows; the exact form is checked here, so a code typed by hand
// ("SX.20261215-12A", "S0004X") cannot derail the numbering.
int largestSerial(db::Connection &c, const Target &t, const QString &lead)
{
    db::Query q(c, QStringLiteral("SELECT %1 FROM %2 WHERE %1 LIKE :pattern ESCAPE '\\'")
                       .arg(t.column, t.table));
    q.bind(QStringLiteral(":pattern"), Dialect::startsWithPattern(lead));
    q.exec();
    int largest = 0;
    while (q.next()) {
        const QString code = q.value(0).toString().trimmed();
        if (!code.startsWith(lead, Qt::CaseSensitive))
            continue;
        const QStringView serial = QStringView(code).mid(lead.size());
        if (isSerial(serial))
            largest = std::max(largest, serial.toInt());
    }
    return largest;
}

QString serialText(int n) { return QStringLiteral("%1").arg(n, 5, 10, QLatin1Char('0')); }

} // namespace

bool codeTaken(db::Connection &c, const QString &table, const QString &code, const db::DbError &refusal)
{
    // A bill stored under the code and deleted again before this look leaves only the
    // engine's naming of the code index: PostgreSQL's index, SQLite's table.column.
    if (Dialect::isUniqueViolation(refusal.code(), c.engine())) {
        const QString m = refusal.message();
        if (m.contains(QStringLiteral("UX_%1_BillCode").arg(table), Qt::CaseInsensitive)
            || m.contains(QStringLiteral("%1.BillCode").arg(table), Qt::CaseInsensitive))
            return true;
    }
    return c.scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE BillCode = :code").arg(table),
                    {{QStringLiteral(":code"), code}})
               .toInt() > 0;
}

QString nextBillCode(db::Connection &c, const QString &table, const QString &column,
                     const QString &prefix, const QDate &day)
{
    const Target t = resolve(table, column);
    const QString stem = prefix.trimmed() + day.toString(QStringLiteral("yyyyMMdd"));
    const int next = largestSerial(c, t, stem + QLatin1Char('-')) + 1;
    if (next > LastSerial)
        throw db::DbError(QStringLiteral("今天以“%1”开头的单据编号已用完（每天最多 %2 张），无法再生成新的单据编号。")
                              .arg(prefix.trimmed())
                              .arg(LastSerial));
    return stem + QLatin1Char('-') + serialText(next);
}

QString nextAutoCode(db::Connection &c, const QString &table, const QString &column,
                     const QString &prefix)
{
    const Target t = resolve(table, column);
    const int next = largestSerial(c, t, prefix) + 1;
    if (next > LastSerial)
        throw db::DbError(QStringLiteral("以“%1”开头的自动编码已用完。").arg(prefix));
    return prefix + serialText(next);
}

QString insertWithFreshCode(db::Connection &c, const QString &table, const QString &prefix,
                            const std::function<void(const QString &code)> &insertHeaderAndLines)
{
    const QString bills = resolve(table, QStringLiteral("BillCode")).table;
    db::Transaction t(c);
    // Each lost race costs one attempt; this many in a row means something else is wrong.
    constexpr int Attempts = 50;
    for (int attempt = 0; attempt < Attempts; ++attempt) {
        const QString code = nextBillCode(c, bills, QStringLiteral("BillCode"), prefix, Clock::today());
        // A savepoint keeps a PostgreSQL transaction usable after the refused insert.
        c.exec(QStringLiteral("SAVEPOINT fresh_bill_code"));
        try {
            insertHeaderAndLines(code);
            c.exec(QStringLiteral("RELEASE SAVEPOINT fresh_bill_code"));
            t.commit();
            return code;
        } catch (const db::DbError &refusal) {
            // Only a code taken meanwhile is worth another attempt. Any other failure (a full
            // disk) is reported with the engine's own reason, also when the engine has undone
            // the transaction, and the savepoint with it.
            bool taken = false;
            try {
                c.exec(QStringLiteral("ROLLBACK TO SAVEPOINT fresh_bill_code"));
                c.exec(QStringLiteral("RELEASE SAVEPOINT fresh_bill_code"));
                taken = codeTaken(c, bills, code, refusal);
            } catch (const db::DbError &e) {
                // A session ended meanwhile says so, not the refusal it cut short.
                if (c.lostBy(e))
                    throw db::Connection::lostError(e);
                taken = false;
            }
            if (!taken)
                throw;   // the caller reports it
        }
    }
    throw db::DbError(QStringLiteral("保存失败：单据编号被其他工作站连续占用，请重试。"));
}

} // namespace BillCodes
