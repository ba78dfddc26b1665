/*
 * Builds the SQL fragments and column types that differ between SQLite and PostgreSQL, and reads
 * their unique-key error codes. For a search, likeCI supplies the condition and containsPattern or
 * startsWithPattern the value bound to its parameter; the two halves must agree on the backslash
 * as escape character. The type functions depend only on the engine passed in.
 */
#include "core/data/Dialect.h"
#include "platform/db/Money.h"

namespace Dialect {

QString likeCI(const db::Connection &c, const QString &column, const QString &param)
{
    // SQLite's LIKE ignores case for Latin letters; PostgreSQL needs ILIKE.
    const QString op = c.isSQLite() ? QStringLiteral("LIKE") : QStringLiteral("ILIKE");
    return QStringLiteral("%1 %2 %3 ESCAPE '\\'").arg(column, op, param);
}

static QString escapeLike(QString s)
{
    // Backslash goes first: done later, it would double the backslashes added for the wildcards.
    // Typed 5%_ becomes 5\%\_, and containsPattern then gives %5\%\_%.
    s.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    s.replace(QLatin1Char('%'), QLatin1String("\\%"));
    s.replace(QLatin1Char('_'), QLatin1String("\\_"));
    return s;
}

QString containsPattern(const QString &typed)
{
    return QLatin1Char('%') + escapeLike(typed) + QLatin1Char('%');
}

QString startsWithPattern(const QString &typed) { return escapeLike(typed) + QLatin1Char('%'); }

QString forUpdate(const db::Connection &c)
{
    // SQLite transactions take the write lock on BEGIN IMMEDIATE already.
    return c.isSQLite() ? QString() : QStringLiteral(" FOR UPDATE");
}

QString moneyType(db::Engine e) { return pick(e, "NUMERIC", "NUMERIC(19,4)"); }
QString inMoneyRange(const QString &expr)
{
    // Formatted once, on the first call, from the largest raw amount with four decimals. The test
    // is symmetric, so the bound itself passes with either sign.
    static const QString bound = db::Money::fromRaw(db::Money::MaxRaw).toString(4);
    return QStringLiteral("ABS(%1) <= %2").arg(expr, bound);
}
QString boolType(db::Engine e) { return pick(e, "INTEGER", "BOOLEAN"); }
QString dateTimeType(db::Engine e) { return pick(e, "TEXT", "TIMESTAMP"); }
QString autoIncPrimaryKey(db::Engine e)
{
    return pick(e, "INTEGER PRIMARY KEY AUTOINCREMENT", "SERIAL PRIMARY KEY");
}
QString textType(db::Engine) { return QStringLiteral("TEXT"); }
QString floatType(db::Engine e) { return pick(e, "REAL", "DOUBLE PRECISION"); }

bool isUniqueViolation(const QString &c, db::Engine engine)
{
    if (engine == db::Engine::PostgreSQL)
        return c == QLatin1String("23505");
    // SQLITE_CONSTRAINT_PRIMARYKEY and _UNIQUE, or the plain SQLITE_CONSTRAINT.
    return c == QLatin1String("1555") || c == QLatin1String("2067") || c == QLatin1String("19");
}

} // namespace Dialect
