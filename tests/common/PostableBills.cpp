/*
 * Makes bills from a type's BillDef alone, by writing rows straight into its tables and then
 * loading them through its posting. writeUsing lays down the bare row or rows, draft fills in the
 * columns that the type's tables declare and returns a changed copy as a new bill, and postingOf
 * gives the posting for both draft and the caller. The rows of addPostingRows must be there for
 * the accounts and partners that draft names.
 */
#include "tests/common/PostableBills.h"

#include "core/data/Schema.h"
#include "platform/db/Query.h"

namespace PostableBills {

void writeUsing(db::Connection &c, const BillDef &d, const QString &code)
{
    // Column names and placeholders are built side by side, so their order has to agree: the fixed
    // columns come first, then warehouses, then goods.
    QStringList cols{QStringLiteral("BillCode"), QStringLiteral("dDate"), QStringLiteral("IsSH")};
    db::Binds binds{{":c", code}, {":d", QDateTime(QDate(2024, 3, 1), QTime())}, {":sh", false}};
    QStringList lineCols{QStringLiteral("BillCode"), QStringLiteral("SH")};
    if (!d.kindColumn.isEmpty()) {
        cols << d.kindColumn;
        binds.emplace_back(QStringLiteral(":k"), d.kind);
    }
    for (const auto &[table, column] : d.warehouseColumns())
        (table == d.table ? cols : lineCols) << column;
    const QStringList goods = d.goodsTables();
    if (goods.contains(d.table))
        cols << QStringLiteral("SpCode");
    // The first `fixed` columns have placeholders of their own; of the rest, SpCode gets :g and
    // any other, being a warehouse, gets :w. A header with a kind, one warehouse and goods gives
    // ":c, :d, :sh, :k, :w, :g".
    auto params = [](const QStringList &names, int fixed, const char *first) {
        QStringList p = QString::fromLatin1(first).split(QLatin1Char(','));
        for (int i = fixed; i < names.size(); ++i)
            p << (names[i] == QLatin1String("SpCode") ? QStringLiteral(":g") : QStringLiteral(":w"));
        return p.join(QStringLiteral(", "));
    };
    binds.emplace_back(QStringLiteral(":g"), QStringLiteral("G1"));
    binds.emplace_back(QStringLiteral(":w"), 1);
    const int fixed = d.kindColumn.isEmpty() ? 3 : 4;
    c.exec(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
               .arg(d.table, cols.join(QStringLiteral(", ")), params(cols, fixed, d.kindColumn.isEmpty() ? ":c,:d,:sh" : ":c,:d,:sh,:k")),
           binds);
    // A line is written only when the type keeps goods in its lines. Here :sh is the line number
    // 1, while in the header it was the unaudited mark.
    if (goods.contains(d.linesTable())) {
        lineCols << QStringLiteral("SpCode");
        c.exec(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                   .arg(d.linesTable(), lineCols.join(QStringLiteral(", ")), params(lineCols, 2, ":c,:sh")),
               {{":c", code}, {":sh", 1}, {":g", QStringLiteral("G1")}, {":w", 1}});
    }
}

void addPostingRows(db::Connection &c)
{
    // The fixed keys are the ones draft() uses: accounts 1 and 2, partner C1 for the stored bill
    // and C2 for the returned one.
    c.exec(QStringLiteral("INSERT INTO ZlBank (iID, BankName, BankMoney) VALUES (1, '现金', 1000), (2, '银行', 1000)"));
    c.exec(QStringLiteral("INSERT INTO ZlCustom (CusCode, CusName) VALUES ('C1', '客户一'), ('C2', '客户二'), ('C3', '客户三')"));
    c.exec(QStringLiteral("INSERT INTO ZlEmployeeClass (MainID, ClassName) VALUES (1, '车间')"));
}

std::unique_ptr<BillPosting> postingOf(const BillDef &d, db::Connection &c)
{
    // A type without a posting of its own gets the general one.
    return d.posting ? d.posting(d, c) : std::make_unique<BillPosting>(d, c);
}

BillData draft(db::Connection &c, const BillDef &d, const QString &code)
{
    writeUsing(c, d, code);
    // Candidates for any type; those its table does not declare are passed over below. The two
    // accounts differ so that a transfer has two ends, and quantity 1 at price 1 agrees with the
    // amount 1.
    const std::pair<const char *, QVariant> header[] = {
        {"BankID", 1}, {"BankInID", 1}, {"BankOutID", 2}, {"UnitCode", QStringLiteral("C1")},
        {"CusCode", QStringLiteral("C1")}, {"InMoney", 5}, {"OutMoney", 5}, {"TrunMoney", 5}, {"yyMoney", 5},
        {"DepotID", 1}, {"SpName", QStringLiteral("货品G1")}, {"SpQty", 1}, {"SpPrice", 1}, {"SpMoney", 1},
        {"InOutType", QStringLiteral("其它")}, {"LRMan", QStringLiteral("张三")}, {"TLMan", QStringLiteral("张三")}};
    const std::pair<const char *, QVariant> lines[] = {{"FeeName", QStringLiteral("运费")}, {"FeeMoney", 5},
        {"SpName", QStringLiteral("货品G1")}, {"SpQty", 1}, {"SpPrice", 1}, {"SpMoney", 1}};
    const Schema::Table *h = Schema::catalog().find(Schema::Scope::AccountSet, d.table);
    const Schema::Table *l = d.lineless ? nullptr : Schema::catalog().find(Schema::Scope::AccountSet, d.linesTable());
    // Table and column names are put into the statement as text, since only values can be bound.
    // It changes every row of the bill, all its lines included.
    auto set = [&](const QString &table, const QString &column, const QVariant &value) {
        c.exec(QStringLiteral("UPDATE %1 SET %2 = :v WHERE BillCode = :c").arg(table, column), {{":v", value}, {":c", code}});
    };
    for (const auto &[name, value] : header)
        if (h && !Schema::declaredName(*h, QLatin1String(name)).isEmpty())
            set(d.table, QLatin1String(name), value);
    // A type whose lines keep no goods got no line from writeUsing; the updates below need a row
    // to act on.
    if (l && c.scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE BillCode = :c").arg(d.linesTable()), {{":c", code}}).toInt() == 0)
        c.exec(QStringLiteral("INSERT INTO %1 (BillCode, SH) VALUES (:c, 1)").arg(d.linesTable()), {{":c", code}});
    for (const auto &[name, value] : lines)
        if (l && !Schema::declaredName(*l, QLatin1String(name)).isEmpty())
            set(d.linesTable(), QLatin1String(name), value);
    if (!d.handlerColumn.isEmpty())
        set(d.table, d.handlerColumn, QStringLiteral("张三"));
    // A second warehouse in the header goes the other way (a transfer's two).
    int warehouses = 0;
    // The count moves only on header columns, because && stops before it for the others. The first
    // is seen at 0 and stays 1, the second at 1 and becomes 2.
    for (const auto &[table, column] : d.warehouseColumns())
        if (table == d.table && warehouses++ == 1)
            set(table, column, 2);
    // Read back through the type's own posting, so the result has the shape that posting gives a
    // loaded bill. The stored draft stays in the tables with partner C1.
    BillData fresh = postingOf(d, c)->load(code);
    fresh.header.remove(QStringLiteral("BillCode"));
    // The new bill's own partner (an opening balance is one per partner), no line keys.
    for (auto it = fresh.header.begin(); it != fresh.header.end(); ++it)
        if (it.key() == QLatin1String("UnitCode") || it.key() == QLatin1String("CusCode"))
            *it = QStringLiteral("C2");
    for (QVariantMap &line : fresh.lines)
        for (const QString &key : line.keys())
            if (key.compare(QLatin1String("ID"), Qt::CaseInsensitive) == 0)
                line.remove(key);
    return fresh;
}

} // namespace PostableBills
