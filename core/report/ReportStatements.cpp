/*
 * Turns a report definition and the user's input into SQL text with named binds, and opens a data
 * set on it. Each report kind has its own builder; runReport chooses one, throws when a filter
 * text is refused, and otherwise hands text and binds to the set. Period and profit reports first
 * run a small query for a cut point, then read the groups before and after it as two halves of a
 * UNION ALL. Profit reports also compute their last column row by row through a callback. The
 * functions at the end calculate a profit figure and translate preset names into date ranges.
 */
#include "core/data/Dialect.h"
#include "core/report/ReportDef.h"
#include "core/report/ReportSources.h"
#include "core/text/Common.h"
#include "platform/db/DataSet.h"

#include <QHash>

namespace report {

namespace {

// Builds a half-open range, so the whole last day counts whatever its time of day: with in.to on
// 31 March the bound is before 1 April 00:00. The suffix keeps the bind names apart when one
// statement has two ranges, as in ":first1" and ":first2".
QString dayRange(const QString &column, const QString &suffix, db::Binds &binds, const ReportInput &in)
{
    binds.emplace_back(QStringLiteral(":first") + suffix, QDateTime(in.from, QTime(0, 0)));
    binds.emplace_back(QStringLiteral(":dayAfterLast") + suffix, QDateTime(in.to.addDays(1), QTime(0, 0)));
    return QStringLiteral("%1 >= :first%2 AND %1 < :dayAfterLast%2").arg(column, suffix);
}

// A negative state adds neither condition nor bind; 1 asks for audited bills and any other value
// for unaudited ones. The text starts with AND, so the caller must already have a condition in
// place.
QString stateCondition(const QString &column, int state, const QString &name, db::Binds &binds)
{
    if (state < 0)
        return {};
    binds.emplace_back(name, state == 1);
    return QStringLiteral(" AND %1 = %2").arg(column, name);
}

// The filters' conditions; false (and the reason) for a text that cannot be an id.
bool filterConditions(const ReportDef &def, const ReportInput &in, QString *where, db::Binds &binds, QString *error)
{
    for (std::size_t i = 0; i < def.filters.size(); ++i) {
        // Values belong to filters by position, and a missing value counts as an empty one, which
        // sets no condition.
        const QString v = i < in.values.size() ? in.values[i].trimmed() : QString();
        if (v.isEmpty())
            continue;
        const ReportFilter &f = def.filters[i];
        // The name comes from the filter's index, so skipped filters leave gaps (":f0", ":f2") but
        // two filters can never share a name.
        const QString name = QStringLiteral(":f%1").arg(i);
        QVariant value = v;
        switch (f.kind) {
        case FilterKind::Partner:
            // The entry carries the code in front of a closing bracket, and only that code is
            // compared, as text.
            value = TextBefore(v, QStringLiteral(")")).trimmed();
            break;
        case FilterKind::GoodsClass:
        case FilterKind::Department:
        case FilterKind::Warehouse: {
            bool ok = false;
            // Here the part before the bracket must be a whole number, so "3)..." binds the
            // integer 3 and a text such as "abc" ends the report with an error.
            const int id = TextBefore(v, QStringLiteral(")")).trimmed().toInt(&ok);
            if (!ok) {
                *error = QStringLiteral("“%1”不是有效的编号。").arg(v);
                // Conditions and binds of earlier filters have already been added at this point;
                // callers return at once with the error set and the SQL still empty.
                return false;
            }
            value = id;
            break;
        }
        case FilterKind::AuditState:
            // A text column (the ranking's state) compares the words; a flag compares the state.
            if (!f.column.contains(QStringLiteral("IsSH"), Qt::CaseInsensitive))
                break;
            // For a flag column a word other than these two means no restriction, so the filter is
            // skipped instead of bound.
            if (v != QStringLiteral("已审核") && v != QStringLiteral("未审核"))
                continue;
            value = v == QStringLiteral("已审核");
            break;
        default:
            break;
        }
        *where += QStringLiteral(" AND %1 = %2").arg(f.column, name);
        binds.emplace_back(name, value);
    }
    return true;
}

// SELECT lists need the aliases, whereas GROUP BY repeats the bare expressions; both come from the
// same columns and so cannot drift apart.
QString joined(const std::vector<Grouping::Column> &cols, bool aliases)
{
    QStringList out;
    for (const auto &[expr, alias] : cols)
        out << (aliases ? QStringLiteral("%1 AS %2").arg(expr, alias) : expr);
    return out.join(QStringLiteral(", "));
}

// Only the radio setting lets the user's input decide; the result is in the form stateCondition
// expects, with -1 for no restriction.
int stateOf(const ReportDef &def, const ReportInput &in)
{
    switch (def.state) {
    case ReportDef::NoState: return -1;
    case ReportDef::AuditedOnly: return 1;
    case ReportDef::StateRadios: return in.state;
    }
    return -1;
}

// Where a long report is cut in two parts, so that the first is grouped and shown before the
// rest is: the rows whose first key is at most `firstEnd` or, with a second key, those before
// (`firstEnd`, `secondEnd`). Both parts in the grouped order the whole has, every row in one of
// them (a NULL key in the first, where it sorts).
struct Cut {
    QString first, second;          // the keys' expressions in the statement
    QVariant firstEnd, secondEnd;   // none: the report in one part
};

// The two conditions must stay exact complements, or rows would be lost or counted twice. With one
// key the end belongs to the first part; with two, secondEnd belongs to the second. For warehouse
// 2 and 1 April, the first part holds warehouse 1 and warehouse 2 before April, the second holds
// warehouse 2 from April on and warehouse 3. The explicit NULL tests are needed because a
// comparison with NULL is never true.
QString cutCondition(const Cut &cut, bool firstPart)
{
    const QString &f = cut.first, &s = cut.second;
    if (s.isEmpty())
        return firstPart ? QStringLiteral("(%1 <= :cutFirst OR %1 IS NULL)").arg(f)
                         : QStringLiteral("%1 > :cutFirst").arg(f);
    return firstPart ? QStringLiteral("(%1 < :cutFirst OR %1 IS NULL OR (%1 = :cutFirst AND (%2 < :cutSecond OR %2 IS NULL)))")
                           .arg(f, s)
                     : QStringLiteral("(%1 > :cutFirst OR (%1 = :cutFirst AND %2 >= :cutSecond))").arg(f, s);
}

// Each name is bound once although both halves of the statement use it. The second is bound only
// when cutCondition writes it.
void bindCut(const Cut &cut, db::Binds &binds)
{
    binds.emplace_back(QStringLiteral(":cutFirst"), cut.firstEnd);
    if (!cut.second.isEmpty())
        binds.emplace_back(QStringLiteral(":cutSecond"), cut.secondEnd);
}

// The keys of the bill a first screen's worth of bills into the period, in the grouped order
// (the bills of `tables`, audited ones only when asked): where the first part ends. None when
// the period holds fewer, or the look fails (the report then tells its own failure).
QVariantList firstPartEnd(db::Connection &c, const QStringList &tables, const QStringList &keys, bool audited,
                          const ReportInput &in)
{
    // Serves as the OFFSET below: if it were 100, the query would return the 101st bill, and a
    // period of 100 bills or fewer would return no row and so no cut.
    db::Binds binds{{QStringLiteral(":n"), db::DataSet::firstScreenRows()}};
    QStringList sides;
    for (int i = 0; i < tables.size(); ++i) {
        // The table's position numbers its binds, because both sides of the union carry their own
        // date range and audit flag.
        const QString n = QString::number(i + 1);
        QString where = dayRange(QStringLiteral("a.dDate"), n, binds, in);
        if (audited) {
            where += QStringLiteral(" AND a.IsSH = :sh") + n;
            binds.emplace_back(QStringLiteral(":sh") + n, true);
        }
        QStringList cols;
        // The aliases k0, k1 give the union common column names, which the ORDER BY below can use
        // for every side.
        for (int k = 0; k < keys.size(); ++k)
            cols << QStringLiteral("a.%1 AS k%2").arg(keys[k]).arg(k);
        // Bills with a NULL first key are passed over, so the cut never ends on NULL, which no
        // comparison could match.
        sides << QStringLiteral("SELECT %1 FROM %2 a WHERE %3 AND a.%4 IS NOT NULL")
                     .arg(cols.join(QStringLiteral(", ")), tables[i], where, keys[0]);
    }
    QStringList order;
    for (int k = 0; k < keys.size(); ++k)
        order << QStringLiteral("k%1").arg(k);
    try {
        db::Query q(c, QStringLiteral("SELECT * FROM (") + sides.join(QStringLiteral(" UNION ALL "))
                           + QStringLiteral(") p ORDER BY ") + order.join(QStringLiteral(", "))
                           + QStringLiteral(" LIMIT 1 OFFSET :n"));
        q.binds(binds);
        q.exec();
        if (!q.next())
            return {};
        QVariantList out;
        for (int k = 0; k < keys.size(); ++k)
            out << q.value(k);
        return out;
    } catch (const db::DbError &) {
        // A failure here costs only the split: without keys the caller builds the report as one
        // statement.
        return {};
    }
}

Statement detail(const ReportDef &def, const ReportInput &in)
{
    Statement s;
    // The date range comes first because the filter and state conditions that follow all begin
    // with AND.
    QString where = QStringLiteral(" WHERE ") + dayRange(def.dateColumn, {}, s.binds, in);
    if (!filterConditions(def, in, &where, s.binds, &s.error))
        return s;
    where += stateCondition(def.stateColumn, stateOf(def, in), QStringLiteral(":sh"), s.binds);
    s.sql = def.select + def.from + where;
    return s;
}

Statement statistics(const ReportDef &def, const ReportInput &in)
{
    Statement s;
    // Without groupings the statement stays empty and carries no error.
    if (def.groupings.empty())
        return s;
    // The choice is forced into range: with three groupings, 7 selects the last and -1 the first.
    const Grouping &g = def.groupings[std::size_t(std::clamp(in.choice, 0, int(def.groupings.size()) - 1))];
    // A grouping may bring its own join condition, which goes ahead of the date range. The
    // definition's filters are not applied here; dates and audit state alone come from the input.
    QString where = QStringLiteral(" WHERE ") + (g.join.isEmpty() ? QString() : g.join + QStringLiteral(" AND "))
                  + dayRange(g.dateColumn, {}, s.binds, in);
    where += stateCondition(g.stateColumn, stateOf(def, in), QStringLiteral(":sh"), s.binds);
    s.sql = QStringLiteral("SELECT ") + joined(g.groups, true) + QStringLiteral(", ") + joined(g.sums, true) + g.from
          + where + QStringLiteral(" GROUP BY ") + joined(g.groups, false);
    return s;
}

// One statement, or the two parts of the cut one after the other.
QString inParts(const QString &head, const QString &where, const QString &tail, const Cut *cut, db::Binds &binds)
{
    // Without a cut no cut names are bound, matching a text that does not contain them.
    if (!cut)
        return head + where + tail;
    bindCut(*cut, binds);
    // Each half groups for itself, so the cut must fall between groups; a group lying across it
    // would come out as two rows. UNION ALL joins the halves without comparing rows. Head and
    // where appear twice, but their named binds are listed once.
    return head + where + QStringLiteral(" AND ") + cutCondition(*cut, true) + tail + QStringLiteral(" UNION ALL ") + head
         + where + QStringLiteral(" AND ") + cutCondition(*cut, false) + tail;
}

// Choice 1 shows returns and any other choice deliveries, never both. The definition's state
// setting is not read, so only a filter can restrict the audit state.
Statement periodSales(const ReportDef &def, const ReportInput &in, const db::Connection &c, const Cut *cut = nullptr)
{
    Statement s;
    const bool returns = in.choice == 1;
    const Source src = returns ? salesReturns() : salesDeliveries();
    QString key = QStringLiteral("a.dDate");
    if (def.period != ReportDef::Day) {
        // Seven characters keep "2024-03" and four keep "2024".
        const int len = def.period == ReportDef::Month ? 7 : 4;
        // Both forms must give the same text for a period: one cuts the stored date as text, the
        // other formats it. The same expression is used again in GROUP BY.
        key = Dialect::pick(c, QStringLiteral("substr(a.dDate, 1, %1)").arg(len),
                            QStringLiteral("to_char(a.dDate, '%1')").arg(len == 7 ? QStringLiteral("YYYY-MM") : QStringLiteral("YYYY")));
    }
    const QString periodTitle = def.period == ReportDef::Day ? QStringLiteral("日期")
                              : def.period == ReportDef::Month ? QStringLiteral("月份") : QStringLiteral("年份");
    QString where = QStringLiteral(" WHERE ") + dayRange(def.dateColumn, {}, s.binds, in);
    if (!filterConditions(def, in, &where, s.binds, &s.error))
        return s;
    // Returned goods are shown as negative figures: a sum of 5 becomes 0 - 5 = -5.
    const QString sign = returns ? QStringLiteral("0 - ") : QString();
    const QString head = QStringLiteral("SELECT a.CKID AS 仓库ID, %1 AS %2, b.SpCode AS 货品编码, b.SpName AS 货品名称, "
                                        "b.SpKg AS 规格型号, b.SpColor AS 颜色, b.SpDW AS 单位, %3SUM(b.SpQty) AS 总销售数量, "
                                        "%3SUM(b.SpMoney) AS 总销售金额")
                             .arg(key, periodTitle, sign)
                       + src.linesFrom();
    const QString tail = QStringLiteral(" GROUP BY a.CKID, %1, b.SpCode, b.SpName, b.SpKg, b.SpDW, b.SpColor").arg(key);
    s.sql = inParts(head, where, tail, cut, s.binds);
    return s;
}

// The period pages come grouped by warehouse, then period: their first part is the first
// warehouse's periods up to the one a first screen's bills into it.
Cut periodCut(const ReportDef &def, const ReportInput &in, db::Connection &c)
{
    const Source src = in.choice == 1 ? salesReturns() : salesDeliveries();
    // The source must match the one periodSales picks for the same choice. Filters are not
    // considered in this look, so with a filter the first part may be short, but the rows of the
    // whole report do not change.
    const QVariantList end = firstPartEnd(c, {src.header}, {QStringLiteral("CKID"), QStringLiteral("dDate")}, false, in);
    if (end.size() != 2)
        return {};
    const QDate d = db::variantToDateTime(end[1]).date();
    if (!d.isValid())
        return {};
    // Moves the end to the start of the next period so that no group is split. For a bill of 15
    // March 2024 the end is 16 March by day, 1 April by month and 1 January 2025 by year; since
    // the end is exclusive, the bill's own period stays in the first part.
    const QDate next = def.period == ReportDef::Day     ? d.addDays(1)
                     : def.period == ReportDef::Month ? QDate(d.year(), d.month(), 1).addMonths(1)
                                                      : QDate(d.year() + 1, 1, 1);
    return {QStringLiteral("a.CKID"), QStringLiteral("a.dDate"), end[0], QDateTime(next, QTime(0, 0))};
}

Statement ranking(const ReportDef &def, const ReportInput &in)
{
    Statement s;
    // Builds one side of the union and appends its binds; the suffix n keeps the names of the two
    // sides apart.
    auto side = [&](const Source &src, const QString &n, bool negate) {
        // The audit flag is compared with a bound true and turned into words, which the outer
        // query groups by and an audit filter can match.
        s.binds.emplace_back(QStringLiteral(":yes") + n, true);
        const QString keys = QStringLiteral("a.UnitCode AS 客户简码, a.TheUnit AS 客户名称, "
                                            "CASE WHEN a.IsSH = :yes%1 THEN '已审核' ELSE '未审核' END AS 审核状态").arg(n);
        const QString sign = negate ? QStringLiteral("0 - ") : QString();
        return QStringLiteral("SELECT %1, %2SUM(b.SpQty) AS 销售量, %2SUM(b.SpMoney) AS 销售额").arg(keys, sign)
             + src.linesFrom() + QStringLiteral(" WHERE ") + dayRange(QStringLiteral("a.dDate"), n, s.binds, in)
             + QStringLiteral(" GROUP BY a.UnitCode, a.TheUnit, a.IsSH");
    };
    // Returns enter negated, so the outer sum nets them: 10 delivered and 3 returned give 7. Bills
    // of different audit states do not net against each other, as the state is one of the keys.
    const QString inner = side(salesDeliveries(), QStringLiteral("1"), false) + QStringLiteral(" UNION ALL ")
                        + side(salesReturns(), QStringLiteral("2"), true);
    // Filters act on the outer query, so their columns must be ones that k exposes. The constant
    // condition gives their leading AND something to follow.
    QString where = QStringLiteral(" WHERE 1 = 1");
    if (!filterConditions(def, in, &where, s.binds, &s.error))
        return s;
    s.sql = QStringLiteral("SELECT k.客户简码, k.客户名称, k.审核状态, SUM(k.销售量) AS 销售量, SUM(k.销售额) AS 销售额 FROM (")
          + inner + QStringLiteral(") k") + where + QStringLiteral(" GROUP BY k.客户简码, k.客户名称, k.审核状态");
    return s;
}

// Where each field of a profit table comes from: a key of the grouped lines, a sum, the cost.
QString profitSource(const QString &field)
{
    // Keys are in lower case because the lookup lowers the field name. A new table field needs an
    // entry here, as an unknown one yields an empty expression. The customer and employee fields
    // also depend on the definition's profitKeys bringing those columns into g.
    static const QHash<QString, QString> from = {
        {QStringLiteral("ckid"), QStringLiteral("g.CKID")},         {QStringLiteral("spcode"), QStringLiteral("g.SpCode")},
        {QStringLiteral("spname"), QStringLiteral("g.SpName")},     {QStringLiteral("spkg"), QStringLiteral("g.SpKg")},
        {QStringLiteral("spdw"), QStringLiteral("g.SpDW")},         {QStringLiteral("cuscode"), QStringLiteral("g.UnitCode")},
        {QStringLiteral("cusname"), QStringLiteral("g.TheUnit")},   {QStringLiteral("empname"), QStringLiteral("g.SXMan")},
        {QStringLiteral("sxsumqty"), QStringLiteral("g.SpQty")},    {QStringLiteral("sxsummoney"), QStringLiteral("g.SpMoney")},
        {QStringLiteral("avgprice"), QStringLiteral("COALESCE(s.SpMoney, 0)")}};
    return from.value(field.toLower());
}

bool isProfitField(const QString &field) { return field.compare(QLatin1String("SpLr"), Qt::CaseInsensitive) == 0; }

// The profit table's fields but the profit itself, each from its source, named as the table
// names it: the lines of deliveries and returns (negated) grouped once, the current cost of
// every row read in the same statement (one snapshot, one pass).
Statement profit(const ReportDef &def, const ReportInput &in, const QStringList &fields, const Cut *cut = nullptr)
{
    Statement s;
    // The report's own keys come before warehouse and goods, which keeps the key used by profitCut
    // at the front.
    QStringList keys;
    for (const QString &k : def.profitKeys)
        keys << QStringLiteral("a.") + k;
    keys << QStringLiteral("a.CKID") << QStringLiteral("b.SpCode") << QStringLiteral("b.SpName") << QStringLiteral("b.SpKg")
         << QStringLiteral("b.SpDW");
    auto side = [&](const Source &src, const QString &n, bool negate) {
        // Only audited bills count on both sides, whatever the definition's state setting says.
        s.binds.emplace_back(QStringLiteral(":sh") + n, true);
        const QString sign = negate ? QStringLiteral("0 - ") : QString();
        return QStringLiteral("SELECT %1, %2b.SpQty AS SpQty, %2b.SpMoney AS SpMoney").arg(keys.join(QStringLiteral(", ")), sign)
             + src.linesFrom() + QStringLiteral(" WHERE a.IsSH = :sh%1 AND ").arg(n)
             + dayRange(QStringLiteral("a.dDate"), n, s.binds, in);
    };
    const QString inner = side(salesDeliveries(), QStringLiteral("1"), false) + QStringLiteral(" UNION ALL ")
                        + side(salesReturns(), QStringLiteral("2"), true);
    QStringList outer;
    // Replaces the two-character prefix with that of the union: "a.CKID" and "b.SpCode" become
    // "e.CKID" and "e.SpCode".
    for (QString k : keys)
        outer << QStringLiteral("e.") + k.mid(2);
    // This condition sits inside the grouped query, so filters, like the cut, name columns of e
    // and remove lines before they are summed.
    QString where = QStringLiteral(" WHERE 1 = 1");
    if (!filterConditions(def, in, &where, s.binds, &s.error))
        return s;
    QStringList named;
    // The profit field is left out of the SQL because openProfit calculates it for each row.
    for (const QString &f : fields)
        if (!isProfitField(f))
            named << QStringLiteral("%1 AS %2").arg(profitSource(f), f);
    const QString head = QStringLiteral("SELECT ") + named.join(QStringLiteral(", ")) + QStringLiteral(" FROM (SELECT ")
                       + outer.join(QStringLiteral(", "))
                       + QStringLiteral(", SUM(e.SpQty) AS SpQty, SUM(e.SpMoney) AS SpMoney FROM (") + inner
                       + QStringLiteral(") e");
    // Costs are joined after grouping, by warehouse and goods. The left join keeps goods without a
    // stock row; their cost becomes 0, so their profit equals the amount.
    const QString tail = QStringLiteral(" GROUP BY ") + outer.join(QStringLiteral(", "))
                       + QStringLiteral(") g LEFT JOIN StockInfo s ON s.StockID = g.CKID AND s.SpCode = g.SpCode");
    s.sql = inParts(head, where, tail, cut, s.binds);
    return s;
}

// The profit pages come grouped by their first key (customer, employee or warehouse): their
// first part is the keys up to the one a first screen's bills into the period.
Cut profitCut(const ReportDef &def, const ReportInput &in, db::Connection &c)
{
    // Falls back to CKID because that is the first grouped column when the definition has no keys
    // of its own.
    const QString key = def.profitKeys.isEmpty() ? QStringLiteral("CKID") : def.profitKeys.first();
    // Looks at both tables and at audited bills only, the same set of bills that profit reads.
    const QVariantList end =
        firstPartEnd(c, {salesDeliveries().header, salesReturns().header}, {key}, true, in);
    if (end.isEmpty())
        return {};
    // A single key with an inclusive end keeps all rows of that customer, employee or warehouse in
    // the first part, so no group is cut.
    return {QStringLiteral("e.") + key, {}, end[0], {}};
}

// Opens a profit table on its statement: the figures as the money type holds them and the
// profit of each row, filled as its rows are read.
void openProfit(const ReportDef &def, const ReportInput &in, db::Connection &c, db::DataSet &set)
{
    // The in-memory table, empty: what a failure leaves, and the fields the statement names.
    set.setConnection(nullptr);
    // Command text and calculated fields of an earlier run must go before this Open, so that
    // FieldNames returns the table's own fields.
    set.setCommandText({});
    set.setCalcFields({}, {});
    set.Open();
    const QStringList fields = set.FieldNames();
    QString profitName;
    for (const QString &f : fields)
        if (isProfitField(f))
            profitName = f;
    const Cut cut = profitCut(def, in, c);
    const Statement st = profit(def, in, fields, cut.firstEnd.isValid() ? &cut : nullptr);
    // Thrown before the set is connected, so a refused filter leaves the empty in-memory table
    // open.
    if (!st.error.isEmpty())
        throw db::DbError(st.error);
    int qty = -1, amount = -1, cost = -1, result = -1;
    // The indexes are looked up at the first row and kept in the callback for later rows. The
    // profit is taken to be the last field, where the calculated one is expected.
    set.setCalcFields({profitName}, [qty, amount, cost, result](db::DataSet &ds, int row) mutable {
        if (result < 0) {
            qty = ds.FieldIndex(QStringLiteral("SXSumQty"));
            amount = ds.FieldIndex(QStringLiteral("SXSumMoney"));
            cost = ds.FieldIndex(QStringLiteral("AvgPrice"));
            result = ds.FieldCount() - 1;
        }
        const double q = ds.Value(row, qty).toDouble();
        // All inputs are read before anything is written, so the profit uses the same money values
        // that are then stored as amount and cost.
        const db::Money m = db::Money::fromVariant(ds.Value(row, amount));
        const db::Money p = db::Money::fromVariant(ds.Value(row, cost));
        ds.setCalcValue(row, amount, m.toDouble());
        ds.setCalcValue(row, cost, p.toDouble());
        ds.setCalcValue(row, result, profitOf(m, q, p).toDouble());
    });
    set.setConnection(&c);
    set.setCommandText(st.sql);
    set.clearBinds();
    for (const auto &[name, value] : st.binds)
        set.bind(name, value);
    try {
        set.Open();
    } catch (...) {
        // Brings back the empty in-memory table before the error goes on to the caller, so the set
        // is not left on the failed statement.
        set.setConnection(nullptr);
        set.setCommandText({});
        set.setCalcFields({}, {});
        set.Open();
        throw;
    }
}

} // namespace

// Only builds text and runs no query, so the result is always in one part. The connection serves
// just to choose the SQL form of period keys.
Statement buildStatement(const ReportDef &def, const ReportInput &in, const db::Connection &c)
{
    switch (def.kind) {
    case ReportDef::Detail: return detail(def, in);
    case ReportDef::Statistics: return statistics(def, in);
    case ReportDef::Profit: {
        // The fields come from the definition's columns here, whereas openProfit takes them from
        // the opened table.
        QStringList fields;
        for (const ReportColumn &col : def.columns)
            fields << col.field;
        return profit(def, in, fields);
    }
    case ReportDef::PeriodSales: return periodSales(def, in, c);
    case ReportDef::Ranking: return ranking(def, in);
    }
    return {};
}

void runReport(const ReportDef &def, const ReportInput &in, db::Connection &c, db::DataSet &set)
{
    // Closed before either path, so the old rows are gone even if building the new statement
    // fails.
    set.Close();
    if (def.kind == ReportDef::Profit) {
        // Handles its own binding, opening and recovery, hence the early return.
        openProfit(def, in, c, set);
        return;
    }
    Statement st;
    if (def.kind == ReportDef::PeriodSales) {
        const Cut cut = periodCut(def, in, c);
        // An invalid firstEnd means no cut was found, and the null pointer then asks for an
        // undivided statement.
        st = periodSales(def, in, c, cut.firstEnd.isValid() ? &cut : nullptr);
    } else
        st = buildStatement(def, in, c);
    // Unlike the profit path, a refused filter leaves the set closed here.
    if (!st.error.isEmpty())
        throw db::DbError(st.error);
    set.setCommandText(st.sql);
    // Binds of the previous statement are removed first, since the names differ with the filters
    // in use.
    set.clearBinds();
    for (const auto &[name, value] : st.binds)
        set.bind(name, value);
    set.Open();
}

db::Money profitOf(db::Money amount, double quantity, db::Money cost)
{
    const db::Money q = db::Money::fromVariant(quantity);   // a stored figure: never throws
    // A product of two raw values carries the scale twice, so the amount is raised by one scale to
    // match. With a scale of 100, amount 10.00, quantity 3 and cost 2.55 give 1000 * 100 - 300 *
    // 255 = 23500. The 128-bit type keeps these products from overflowing 64 bits.
    const __int128 num = __int128(amount.raw()) * db::Money::Scale - __int128(q.raw()) * cost.raw();
    // Dividing by the scale once returns to raw units, 23500 / 100 = 235 or 2.35 in that example,
    // so the profit is rounded only here, half to even.
    return db::Money::fromRaw(db::roundHalfEvenDiv(num, db::Money::Scale));
}

// Returns false and leaves both dates untouched for a name it does not know. Ranges run to the end
// of their last month, even when that lies after today.
bool monthPreset(const QString &item, const QDate &today, const QDate &shownEnd, QDate *from, QDate *to)
{
    // Counting back from the first of this month includes the month itself: in May 2024 the
    // six-month preset goes back five, from 1 December 2023 to 31 May 2024.
    const QDate month(today.year(), today.month(), 1);
    const QString t = item.trimmed();
    if (t == QStringLiteral("本月"))
        *from = month, *to = LastDayOfMonth(month);
    else if (t == QStringLiteral("上月") || t == QStringLiteral("下月")) {
        // Steps from the end date on show and not from today, so repeated use moves on month by
        // month: an end of 31 March 2024 leads to February, then to January.
        const QDate step = QDate(shownEnd.year(), shownEnd.month(), 1).addMonths(t == QStringLiteral("上月") ? -1 : 1);
        *from = step, *to = LastDayOfMonth(step);
    } else if (t == QStringLiteral("近2月"))
        *from = month.addMonths(-1), *to = LastDayOfMonth(month);
    else if (t == QStringLiteral("近6月"))
        *from = month.addMonths(-5), *to = LastDayOfMonth(month);
    else if (t == QStringLiteral("今年"))
        *from = QDate(today.year(), 1, 1), *to = QDate(today.year(), 12, 31);
    else if (t == QStringLiteral("上半年"))
        *from = QDate(today.year(), 1, 1), *to = QDate(today.year(), 6, 30);
    else if (t == QStringLiteral("下半年"))
        *from = QDate(today.year(), 7, 1), *to = QDate(today.year(), 12, 31);
    else
        return false;
    return true;
}

// Ranges end on 31 December of the current year except for last year's, which therefore returns
// early. As with the months, an unknown name leaves the dates untouched.
bool yearPreset(const QString &item, const QDate &today, QDate *from, QDate *to)
{
    const QString t = item.trimmed();
    int back = -1;
    if (t == QStringLiteral("今年"))
        back = 0;
    else if (t == QStringLiteral("去年")) {
        *from = QDate(today.year() - 1, 1, 1), *to = QDate(today.year() - 1, 12, 31);
        return true;
    } else if (t.startsWith(QStringLiteral("近")) && t.endsWith(QStringLiteral("年"))) {
        bool ok = false;
        // Takes the digits between the first and last characters; a numeral that toInt cannot read
        // is refused, as is a count outside 2 to 10.
        const int n = t.mid(1, t.size() - 2).toInt(&ok);
        if (!ok || n < 2 || n > 10)
            return false;
        // The current year is one of the n: for 3 in 2024 this is 2, giving 1 January 2022 to 31
        // December 2024.
        back = n - 1;
    } else
        return false;
    *from = QDate(today.year() - back, 1, 1), *to = QDate(today.year(), 12, 31);
    return true;
}

} // namespace report
