#include "platform/db/Batch.h"
#include "platform/db/DataSet.h"
#include "platform/db/Query.h"
#include "platform/ui/DBGridEh.h"
#include "tests/common/Support.h"

#include <QCoreApplication>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <QDateTime>
#include <QTest>
#include <QThread>
#include <functional>

namespace {

class Storage : public BlankDatabase {
protected:
    void SetUp() override
    {
        BlankDatabase::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        con().exec(QStringLiteral("CREATE TABLE TLine (BillCode TEXT, SH INTEGER, SpName TEXT, Qty REAL,"
                                  " Amount %1, IsSH %2, dDate %3)")
                       .arg(con().isSQLite() ? "NUMERIC" : "NUMERIC(19,4)", con().isSQLite() ? "INTEGER" : "BOOLEAN",
                            con().isSQLite() ? "TEXT" : "TIMESTAMP"));
    }
    void insert(const QString &code, int sh, const QString &name, const QString &amount, bool audited,
                const QDateTime &when)
    {
        db::Query q(con(), QStringLiteral("INSERT INTO TLine (BillCode, SH, SpName, Qty, Amount, IsSH, dDate)"
                                          " VALUES (:c, :sh, :n, :q, :a, :s, :d)"));
        db::Money a;
        ASSERT_TRUE(db::Money::parse(amount, &a));
        q.bind(":c", code).bind(":sh", sh).bind(":n", name).bind(":q", 1.5).bind(":a", a).bind(":s", audited).bind(":d", when);
        ASSERT_EQ(q.exec(), 1);
    }
};

TEST_P(Storage, BoundValuesRoundTripAndFieldsIgnoreCase)
{
    const QDateTime when(QDate(2026, 12, 15), QTime(9, 30, 0));
    insert("SX.20261215-00001", 1, QStringLiteral("螺丝 O'Brien \"M6\""), "12.3456", true, when);
    insert("SX.20261215-00001", 2, QStringLiteral("垫片"), "0.0001", false, when.addDays(1));

    db::Query q(con(), QStringLiteral("SELECT * FROM TLine WHERE SpName = :n"));
    q.bind(":n", QStringLiteral("螺丝 O'Brien \"M6\""));
    q.exec();
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.str("billcode"), "SX.20261215-00001");
    EXPECT_EQ(q.money("AMOUNT").toString(), "12.3456");
    EXPECT_TRUE(q.toBool("IsSh"));
    EXPECT_EQ(q.dateTime("dDate"), when);
    EXPECT_THROW(q.value("NoSuchField"), db::DbError);

    // Booleans are bound on both engines; a day range is [first, dayAfterLast).
    db::Query drafts(con(), QStringLiteral("SELECT COUNT(*) AS n FROM TLine WHERE IsSH = :no AND dDate >= :a AND dDate < :b"));
    drafts.bind(":no", false).bind(":a", QDate(2026, 12, 16)).bind(":b", QDate(2026, 12, 17));
    drafts.exec();
    ASSERT_TRUE(drafts.next());
    EXPECT_EQ(drafts.toInt("n"), 1);

    // Sums come back as four-place money.
    EXPECT_EQ(db::Money::fromVariant(con().scalar(QStringLiteral("SELECT SUM(Amount) FROM TLine"))).toString(), "12.3457");
}

TEST_P(Storage, TransactionRollsBackWholeAndNestedFailureDooms)
{
    {
        db::Transaction t(con());
        insert("A", 1, "x", "1", false, QDateTime::currentDateTime());
    }   // not committed
    EXPECT_EQ(con().scalar(QStringLiteral("SELECT COUNT(*) FROM TLine")).toInt(), 0);

    con().BeginTrans();
    insert("B", 1, "x", "1", false, QDateTime::currentDateTime());
    con().BeginTrans();
    con().RollbackTrans();          // inner failure
    EXPECT_THROW(con().CommitTrans(), db::DbError);
    EXPECT_FALSE(con().inTransaction());
    EXPECT_EQ(con().scalar(QStringLiteral("SELECT COUNT(*) FROM TLine")).toInt(), 0);

    EXPECT_THROW(con().exec(QStringLiteral("INSERT INTO NoTable VALUES (1)")), db::DbError);
}

TEST_P(Storage, DataSetNavigatesLocatesAndSorts)
{
    const QDateTime when = QDateTime::currentDateTime();
    insert("C", 3, QStringLiteral("丙"), "3", false, when);
    insert("A", 1, QStringLiteral("甲"), "10", false, when);
    insert("B", 2, QStringLiteral("乙"), "2", false, when);
    db::DataSet ds(&con());
    ds.setCommandText(QStringLiteral("SELECT BillCode, SH, Amount FROM TLine ORDER BY SH"));
    ds.Open();
    ASSERT_EQ(ds.RecordCount(), 3);
    EXPECT_EQ(ds.AsString("billcode"), "A");
    ds.Next();
    ds.Next();
    ds.Next();
    EXPECT_TRUE(ds.Eof());
    EXPECT_EQ(ds.AsString("BillCode"), "C");
    ASSERT_TRUE(ds.Locate("BILLCODE", "b", true));
    EXPECT_EQ(ds.AsInteger("SH"), 2);
    EXPECT_FALSE(ds.Locate("BillCode", "Z"));
    EXPECT_EQ(ds.AsInteger("SH"), 2);
    ds.Sort("Amount", true);        // numbers sort as numbers, the current row stays current
    EXPECT_EQ(ds.AsString("BillCode"), "B");
    ds.First();
    EXPECT_EQ(ds.AsString("BillCode"), "A");
}

// The dataset keeps its rows compactly; every value must read back as the query read it.
TEST_P(Storage, DataSetValuesReadBackAsTheQueryReadsThem)
{
    const QDateTime when(QDate(2026, 12, 15), QTime(9, 30, 0));
    insert("SX.20261215-00001", 1, QStringLiteral("螺丝 O'Brien"), "12.3456", true, when);
    insert("", -7, QString(), "-0.0001", false, when.addSecs(-86400 * 400));
    con().exec(QStringLiteral("INSERT INTO TLine (BillCode) VALUES (NULL)"));
    const QString sql = QStringLiteral(
        "SELECT BillCode, SH, SpName, Qty, Amount, IsSH, dDate, COUNT(*) OVER () AS n,"
        " NULL AS blank, SH * 2.5 AS half, CAST(SH AS %1) AS big FROM TLine ORDER BY SH")
                            .arg(con().isSQLite() ? "INTEGER" : "BIGINT");
    db::Query q(con(), sql);
    q.exec();
    db::DataSet ds(&con());
    ds.setCommandText(sql);
    ds.Open();
    ASSERT_EQ(ds.RecordCount(), 3);
    for (int r = 0; q.next(); ++r) {
        for (int c = 0; c < q.fieldCount(); ++c) {
            const QVariant want = q.value(c), got = ds.Value(r, c);
            SCOPED_TRACE(QStringLiteral("row %1 %2").arg(r).arg(q.fieldNames()[c]).toStdString());
            EXPECT_EQ(got.typeId(), want.typeId());
            EXPECT_EQ(got.isNull(), want.isNull());
            EXPECT_EQ(ds.IsNull(r, c), want.isNull());
            EXPECT_EQ(got, want);
        }
    }
    ASSERT_TRUE(ds.Locate("SH", -7));
    EXPECT_FALSE(ds.Value(ds.RecNo(), 0).isNull());   // an empty text is no NULL
    EXPECT_EQ(ds.AsString("BillCode"), "");
}

// The server's numbers read as a full parse of their text gives them: plain decimals up to
// fifteen digits, longer ones, exponents, the edges of a double, NaN, a negative zero.
TEST_P(Storage, ServerNumbersReadAsTheirTextParses)
{
    if (con().isSQLite())
        GTEST_SKIP() << "SQLite hands over its numbers as doubles";
    const char *texts[] = {"0", "-0", "2.5", "0.1", "-0.0001", "123.000", "12345678901.2345", "99999999999.9999",
                           "999999999999999", "-0.999999999999999", "1234567890123456", "0.30000000000000004",
                           "1e300", "-1.7976931348623157e308", "5e-324", "NaN", "Infinity"};
    for (const char *text : texts) {
        SCOPED_TRACE(text);
        for (const char *type : {"NUMERIC", "DOUBLE PRECISION"}) {
            if (QByteArray(type) == "NUMERIC" && (QByteArray(text).contains('e') || QByteArray(text) == "Infinity"))
                continue;
            const QString sql = QStringLiteral("SELECT CAST(CAST(:t AS %1) AS TEXT) AS shown, CAST(:t AS %1) AS v").arg(QLatin1String(type));
            db::DataSet ds(&con());
            ds.setCommandText(sql);
            ds.bind(":t", QString::fromLatin1(text));
            ds.Open();
            const QByteArray shown = ds.AsString("shown").toLatin1();
            const double want = std::strtod(shown.constData(), nullptr), got = ds.AsFloat("v");
            if (std::isnan(want))
                EXPECT_TRUE(std::isnan(got)) << type;
            else
                EXPECT_EQ(std::memcmp(&got, &want, sizeof got), 0) << type << " " << shown.constData() << " read " << got;
        }
    }
}

// Texts of every length, around the sizes where the shared text blocks change, each distinct
// and partly Chinese so that a byte out of place shows.
QString textOfBytes(int bytes, int seed)
{
    QByteArray b;
    b.reserve(bytes);
    const QByteArray wide = QStringLiteral("备注").toUtf8();   // six bytes
    while (b.size() + wide.size() <= bytes / 2)
        b += wide;
    for (int i = 0; b.size() < bytes; ++i)
        b += char('a' + (i + seed) % 26);
    return QString::fromUtf8(b);
}

// A lone half of a UTF-16 pair is stored as U+FFFD on both engines, through a statement and a
// batch alike, and the text reads back as stored: the letters around it stay.
// A server session sorts and hashes a year's report in memory and compiles none of it.
TEST_P(Storage, AServerSessionGroupsInMemoryWithoutCompiling)
{
    if (con().isSQLite())
        GTEST_SKIP() << "a server's session settings";
    EXPECT_EQ(con().scalar(QStringLiteral("SHOW work_mem")).toString(), QStringLiteral("64MB"));
    EXPECT_EQ(con().scalar(QStringLiteral("SHOW jit")).toString(), QStringLiteral("off"));
    EXPECT_EQ(con().scalar(QStringLiteral("SHOW datestyle")).toString(), QStringLiteral("ISO, MDY"));
}

TEST_P(Storage, ALoneSurrogateIsStoredAsTheReplacementCharacter)
{
    const QChar hi(char16_t(0xD83D)), lo(char16_t(0xDE00)), fffd(char16_t(0xFFFD));
    const struct {
        QString given, stored;
    } cases[] = {
        {QStringLiteral("a") + hi + QStringLiteral("b"), QStringLiteral("a") + fffd + QStringLiteral("b")},
        {QStringLiteral("x") + lo + QStringLiteral("货"), QStringLiteral("x") + fffd + QStringLiteral("货")},
        {QStringLiteral("尾") + hi, QStringLiteral("尾") + fffd},
        {QString(lo) + hi, QString(fffd) + fffd},
        {QString(hi) + lo + hi, QString(hi) + lo + fffd},   // a whole pair stays
        {QStringLiteral("café Ωü 货品 ") + hi + lo, QStringLiteral("café Ωü 货品 ") + hi + lo},   // every width of UTF-8
    };
    db::Batch b(con(), "TLine", {"BillCode", "SpName"});
    int n = 0;
    for (const auto &c : cases) {
        insert(QStringLiteral("q%1").arg(n), n, c.given, "1", false, QDateTime::currentDateTime());
        b.add({QStringLiteral("b%1").arg(n), c.given});
        ++n;
    }
    b.finish();
    db::Query q(con(), QStringLiteral("SELECT COUNT(*) FROM TLine WHERE SpName = :s AND BillCode IN (:q, :b)"));
    n = 0;
    for (const auto &c : cases) {
        for (const char *kind : {"q", "b"})
            EXPECT_EQ(con().scalar(QStringLiteral("SELECT SpName FROM TLine WHERE BillCode = :c"),
                                   {{":c", QStringLiteral("%1%2").arg(QLatin1String(kind)).arg(n)}}).toString(),
                      c.stored) << kind << n;
        q.bind(":s", c.stored).bind(":q", QStringLiteral("q%1").arg(n)).bind(":b", QStringLiteral("b%1").arg(n)).exec();
        ASSERT_TRUE(q.next());
        EXPECT_EQ(q.value(0).toInt(), 2) << n;
        ++n;
    }
}

TEST_P(Storage, TextsOfEveryLengthReadBackWholeInAnyOrderAndSurviveEdits)
{
    const std::vector<int> sizes{0, 1, 1024, 1025, 3000, 16384, 16385, 1000000, 5, 1025, 2, 16000, 40000, 3};
    std::vector<QString> texts;
    for (int i = 0; i < int(sizes.size()); ++i) {
        texts.push_back(textOfBytes(sizes[std::size_t(i)], i));
        ASSERT_EQ(texts.back().toUtf8().size(), sizes[std::size_t(i)]);
        // SH puts the long and the short ones in a third order, interleaved.
        insert(QString::number(i), (i * 5) % int(sizes.size()), texts.back(), "1", false, QDateTime::currentDateTime());
    }
    for (const char *order : {"CAST(BillCode AS INTEGER)", "CAST(BillCode AS INTEGER) DESC", "SH"}) {
        SCOPED_TRACE(order);
        db::DataSet ds(&con());
        ds.setCommandText(QStringLiteral("SELECT BillCode, SpName FROM TLine ORDER BY ") + QLatin1String(order));
        ds.Open();
        ASSERT_EQ(ds.RecordCount(), int(texts.size()));
        for (int r = 0; r < ds.RecordCount(); ++r)
            EXPECT_EQ(ds.Value(r, 1).toString(), texts[std::size_t(ds.Value(r, 0).toInt())]) << "row " << r;
    }

    // In memory: every row's text moved into another row, sorted and partly deleted.
    db::DataSet ds;
    ds.CreateDataSet({"n", "s"});
    for (int i = 0; i < int(texts.size()); ++i)
        ds.AppendRecord({i, texts[std::size_t(i)]});
    for (int i = 0; i < int(texts.size()); ++i) {
        ds.setRecNo(i);
        ds.Edit();
        const int from = (i + 7) % int(texts.size());
        ds.setFieldValue("n", from);
        ds.setFieldValue("s", texts[std::size_t(from)]);
        ds.Post();
    }
    ds.Sort("n", true);
    for (int r = ds.RecordCount() - 1; r >= 0; r -= 3) {
        ds.setRecNo(r);
        ds.Delete();
    }
    ASSERT_EQ(ds.RecordCount(), int(texts.size()) - int(texts.size() + 2) / 3);
    for (int r = 0; r < ds.RecordCount(); ++r) {
        EXPECT_EQ(ds.Value(r, 1).toString(), texts[std::size_t(ds.Value(r, 0).toInt())]) << "row " << r;
        if (r > 0)
            EXPECT_GT(ds.Value(r - 1, 0).toInt(), ds.Value(r, 0).toInt());
    }
}

TEST(InMemoryDataSet, EveryKindOfValueSurvivesEditsCancelSortAndDelete)
{
    const QVariantList first{QStringLiteral("甲"), 1, qlonglong(1) << 40, 2.5, true, QDate(2026, 1, 31),
                             QByteArray("\0x", 3), QString(), QVariant(), QStringLiteral("")};
    const QVariantList second{QStringLiteral("乙"), -1, qlonglong(-5), -0.25, false, QDate(), QByteArray(),
                              QStringLiteral("x"), QVariant(QMetaType::fromType<QDate>()), QStringLiteral("y")};
    db::DataSet ds;
    ds.CreateDataSet({"s", "i", "l", "d", "b", "day", "bytes", "nul", "none", "empty"});
    ds.AppendRecord(first);
    ds.AppendRecord(second);
    auto same = [&](int row, const QVariantList &want) {
        for (int c = 0; c < want.size(); ++c) {
            SCOPED_TRACE(QStringLiteral("row %1 column %2").arg(row).arg(c).toStdString());
            const QVariant got = ds.Value(row, c);
            EXPECT_EQ(got.typeId(), want[c].typeId());
            EXPECT_EQ(got.isNull(), want[c].isNull());
            EXPECT_EQ(got, want[c]);
        }
    };
    same(0, first);
    same(1, second);

    ds.First();
    ds.Edit();
    ds.setFieldValue("s", QStringLiteral("改过的很长的一段文字"));
    ds.setFieldValue("day", QDate(2027, 2, 1));
    ds.setFieldValue("i", QVariant());
    EXPECT_EQ(ds.AsString("S"), QStringLiteral("改过的很长的一段文字"));
    ds.Cancel();
    same(0, first);

    ds.Sort("s", true);           // 乙 before 甲
    same(0, second);
    same(1, first);
    EXPECT_EQ(ds.RecNo(), 1);     // the current row stays current
    ds.Delete();
    ASSERT_EQ(ds.RecordCount(), 1);
    same(0, second);
    EXPECT_EQ(ds.Rows(), std::vector<QVariantList>{second});
}

TEST(Placeholders, NamesOutsideQuotesBecomePositions)
{
    struct Case {
        const char *sql, *positional, *names;
    } cases[] = {
        {"SELECT * FROM T WHERE a = :a AND b = :b_2", "SELECT * FROM T WHERE a = ? AND b = ?", ":a,:b_2"},
        {"SELECT :x, :x", "SELECT ?, ?", ":x,:x"},
        {"SELECT '12:30 :a', a::text FROM T WHERE c = :c", "SELECT '12:30 :a', a::text FROM T WHERE c = ?", ":c"},
        {"SELECT 'it''s :no' WHERE d = :d", "SELECT 'it''s :no' WHERE d = ?", ":d"},
        {"SELECT 1", "SELECT 1", ""},
    };
    for (const Case &c : cases) {
        QStringList names;
        EXPECT_EQ(db::toPositional(QString::fromUtf8(c.sql), &names), QString::fromUtf8(c.positional)) << c.sql;
        EXPECT_EQ(names.join(QLatin1Char(',')), QString::fromUtf8(c.names)) << c.sql;
    }
}

TEST_P(Storage, PreparedStatementRunsAgainWithNewValues)
{
    const QDateTime when(QDate(2026, 12, 15), QTime(9, 30, 0));
    db::Query ins(con(), QStringLiteral("INSERT INTO TLine (BillCode, SH, SpName, Amount, IsSH, dDate)"
                                        " VALUES (:c, :sh, :n || :c, :a, :s, :d)"));
    for (int i = 1; i <= 3; ++i) {
        ins.bind(":c", QStringLiteral("B%1").arg(i)).bind("sh", i).bind(":n", QStringLiteral("名"))
            .bind(":a", db::Money::fromRaw(i)).bind(":s", i % 2 == 1);
        if (i > 1)
            ins.bind(":d", when);   // a name first bound on a later run
        EXPECT_EQ(ins.exec(), 1);
    }
    // A failed run leaves the statement usable (SQLite takes any text into a number column).
    if (!con().isSQLite()) {
        ins.bind(":sh", QStringLiteral("not a number"));
        EXPECT_THROW(ins.exec(), db::DbError);
    }
    ins.bind(":sh", 4).bind(":c", QStringLiteral("B4"));
    EXPECT_EQ(ins.exec(), 1);

    db::Query q(con(), QStringLiteral("SELECT SpName, Amount, IsSH, dDate FROM TLine WHERE SH = :sh"));
    struct Row {
        int sh;
        const char *name, *amount;
        bool audited, dated;
    } rows[] = {{1, "名B1", "0.0001", true, false}, {2, "名B2", "0.0002", false, true}, {3, "名B3", "0.0003", true, true}};
    for (const Row &r : rows) {
        q.bind(":sh", r.sh).exec();
        ASSERT_TRUE(q.next()) << r.sh;
        EXPECT_EQ(q.str("spname"), QString::fromUtf8(r.name));
        EXPECT_EQ(q.money("Amount").toString(), r.amount);
        EXPECT_EQ(q.toBool("IsSH"), r.audited);
        EXPECT_EQ(q.value("dDate").isNull(), !r.dated) << r.sh;
        EXPECT_FALSE(q.next());
    }
}

TEST_P(Storage, AStatementRunAgainAfterItsTableChangedReadsItsNewColumns)
{
    insert(QStringLiteral("B1"), 1, QStringLiteral("甲"), QStringLiteral("1.5"), true, QDateTime(QDate(2026, 12, 15), QTime()));
    auto fields = [&] {
        db::Query q(con(), QStringLiteral("SELECT * FROM TLine WHERE SH = :sh"));
        q.bind(":sh", 1).exec();
        EXPECT_TRUE(q.next());
        EXPECT_TRUE(q.toBool("IsSH"));
        return q.fieldNames();
    };
    const QStringList first = fields();
    ASSERT_EQ(first.size(), 7);
    EXPECT_EQ(fields(), first);
    con().exec(QStringLiteral("ALTER TABLE TLine ADD COLUMN Extra TEXT"));
    QStringList now = fields();
    ASSERT_EQ(now.size(), 8);
    EXPECT_EQ(now.last().compare(QStringLiteral("Extra"), Qt::CaseInsensitive), 0);
    if (con().isSQLite()) {
        // Changed by another program on the file.
        db::Connection other;
        other.open(con().params());
        other.exec(QStringLiteral("ALTER TABLE TLine ADD COLUMN More TEXT"));
        now = fields();
        ASSERT_EQ(now.size(), 9);
        EXPECT_EQ(now.last(), QStringLiteral("More"));
    }
}

TEST_P(Storage, BatchWritesEveryRowAndRollsBackWithItsTransaction)
{
    const QStringList cols{"BillCode", "SH", "SpName", "Amount", "IsSH", "dDate"};
    const QDateTime when(QDate(2026, 12, 15), QTime(9, 30, 0));
    const int rows = 1234;   // several full groups and a rest
    auto fill = [&](db::Batch &b) {
        for (int i = 0; i < rows; ++i)
            b.add({QStringLiteral("B%1").arg(i), i, i % 5 ? QVariant(QStringLiteral("名%1").arg(i)) : QVariant(),
                   db::Money::fromRaw(i * 10001).toVariant(), i % 2 == 0, when.addSecs(i)});
    };
    {
        db::Transaction t(con());
        db::Batch b(con(), "TLine", cols);
        fill(b);
        EXPECT_EQ(b.finish(), rows);
    }   // not committed
    EXPECT_EQ(con().scalar(QStringLiteral("SELECT COUNT(*) FROM TLine")).toInt(), 0);

    {
        db::Transaction t(con());
        db::Batch b(con(), "TLine", cols);
        fill(b);
        EXPECT_THROW(b.add({1, 2}), db::DbError);
        EXPECT_EQ(b.finish(), rows);
        t.commit();
    }
    EXPECT_EQ(con().scalar(QStringLiteral("SELECT COUNT(*) FROM TLine")).toInt(), rows);
    db::Query q(con(), QStringLiteral("SELECT * FROM TLine WHERE SH = :sh"));
    for (int sh : {0, 7, rows - 1}) {
        q.bind(":sh", sh).exec();
        ASSERT_TRUE(q.next());
        EXPECT_EQ(q.str("BillCode"), QStringLiteral("B%1").arg(sh));
        EXPECT_EQ(q.value("SpName").isNull(), sh % 5 == 0);
        EXPECT_EQ(q.money("Amount"), db::Money::fromRaw(sh * 10001));
        EXPECT_EQ(q.toBool("IsSH"), sh % 2 == 0);
        EXPECT_EQ(q.dateTime("dDate"), when.addSecs(sh));
    }
    EXPECT_EQ(db::Money::fromVariant(con().scalar(QStringLiteral("SELECT SUM(Amount) FROM TLine"))),
              db::Money::fromRaw(qint64(rows - 1) * rows / 2 * 10001));

    // A failing group fails the whole transaction.
    {
        db::Transaction t(con());
        db::Batch b(con(), "NoSuchTable", cols);
        EXPECT_THROW(fill(b), db::DbError);
    }
    EXPECT_EQ(con().scalar(QStringLiteral("SELECT COUNT(*) FROM TLine")).toInt(), rows);
}

// An engine's error reaches the user in the program's words, the engine's own text after them.
TEST_P(Storage, EngineErrorsSpeakTheProgramsWordsFirst)
{
    const struct {
        QString sql;
        QString words, engineText;
    } cases[] = {
        {QStringLiteral("SELECT * FROM NoSuchTable"), con().isSQLite() ? "数据库操作失败：" : "数据库服务器报告错误：",
         con().isSQLite() ? "no such table: NoSuchTable" : "relation \"nosuchtable\" does not exist"},
        {QStringLiteral("INSERT INTO TLine (Amount) VALUES (1e16)"), con().isSQLite() ? "" : "数值超出范围：",
         "numeric field overflow"},
    };
    for (const auto &c : cases) {
        if (c.words.isEmpty())
            continue;   // SQLite keeps any figure
        try {
            con().exec(c.sql);
            ADD_FAILURE() << c.sql.toStdString();
        } catch (const db::DbError &e) {
            EXPECT_TRUE(e.message().startsWith(c.words)) << e.message().toStdString();
            EXPECT_TRUE(e.message().contains(c.engineText)) << e.message().toStdString();
        }
    }
}

// The other side lets go at the worst moments: a commit a reader of the local file keeps
// out, the server ending the session. The transaction is undone whole, the connection goes
// on, and a write is never sent twice.
TEST_P(Storage, ARefusedCommitOrALostSessionUndoesTheTransactionAndTheConnectionGoesOn)
{
    auto rows = [&] { return con().scalar(QStringLiteral("SELECT COUNT(*) FROM TLine")).toInt(); };
    auto refused = [](const std::function<void()> &step, const char *text) {
        try {
            step();
            ADD_FAILURE() << "not refused: " << text;
        } catch (const db::DbError &e) {
            EXPECT_TRUE(e.message().contains(QString::fromUtf8(text))) << e.message().toStdString();
        }
    };
    const QDateTime now = QDateTime::currentDateTime();
    if (con().isSQLite()) {
        con().setCommandTimeout(0);   // the reader is not waited for
        db::Connection reader;
        reader.open(con().params());
        reader.run("BEGIN");
        reader.scalar(QStringLiteral("SELECT COUNT(*) FROM TLine"));
        {
            db::Transaction t(con());
            insert("A", 1, "x", "1", false, now);
            refused([&] { t.commit(); }, "账套正被其他程序使用，请稍后再试。");
        }
        EXPECT_FALSE(con().inTransaction());
        reader.run("COMMIT");
        {
            db::Transaction t(con());
            insert("B", 1, "x", "1", false, now);
            t.commit();
        }
        EXPECT_EQ(rows(), 1);
        // A statement of this connection still stepping through its rows (a write's RETURNING,
        // a read the caller stopped following) when the commit is refused: the refusal lets
        // it go, another program can write once the reader left, and the statement says it
        // was cut off rather than starting over.
        insert("B", 2, "x", "1", false, now);
        for (const char *text : {"SELECT SpName FROM TLine", "UPDATE TLine SET SpName = SpName RETURNING SpName"}) {
            SCOPED_TRACE(text);
            reader.run("BEGIN");
            reader.scalar(QStringLiteral("SELECT COUNT(*) FROM TLine"));
            db::Query stepping(con());
            {
                db::Transaction t(con());
                insert("C", 1, "x", "1", false, now);
                stepping.prepare(QString::fromLatin1(text)).exec();
                ASSERT_TRUE(stepping.next());
                refused([&] { t.commit(); }, "账套正被其他程序使用，请稍后再试。");
            }
            reader.run("COMMIT");
            db::Connection other;
            other.open(con().params());
            EXPECT_NO_THROW(other.run("BEGIN IMMEDIATE"));
            other.run("ROLLBACK");
            refused([&] { stepping.next(); }, "读取已随事务的撤销中断");
            EXPECT_EQ(rows(), 2);
        }
        return;
    }
    auto endSession = [&] {
        db::Connection admin;
        admin.open(TestPg::server(m_pgDatabase));
        const QString others = QStringLiteral("FROM pg_stat_activity WHERE datname = current_database() AND pid <> pg_backend_pid()");
        admin.scalar(QStringLiteral("SELECT COUNT(pg_terminate_backend(pid)) ") + others);
        for (int i = 0; i < 500 && admin.scalar(QStringLiteral("SELECT COUNT(*) ") + others).toInt() > 0; ++i)
            QThread::msleep(10);
    };
    const char *notDone = "与数据库服务器的连接已中断，本次操作没有完成，请重试。";
    endSession();
    EXPECT_EQ(rows(), 0);   // a read goes again on the session made afresh
    endSession();
    refused([&] { insert("A", 1, "x", "1", false, now); }, notDone);   // a write on its own does not
    EXPECT_EQ(rows(), 0);
    {
        db::Transaction t(con());
        insert("B", 1, "x", "1", false, now);
        endSession();
        refused([&] { insert("B", 2, "x", "1", false, now); }, notDone);
    }
    EXPECT_FALSE(con().inTransaction());
    EXPECT_EQ(rows(), 0);
    endSession();
    {
        db::Transaction t(con());   // its first statement goes again, with its BEGIN
        insert("C", 1, "x", "1", false, now);
        insert("C", 2, "x", "1", false, now);
        t.commit();
    }
    EXPECT_EQ(rows(), 2);
    // The server's notice that it ends the session can come before libpq marks the session
    // bad: it is taken as lost all the same, in the reconnect's words with the engine's after
    // them, and the next statement runs on a session made afresh.
    const QString ended = QStringLiteral("DO $$ BEGIN RAISE EXCEPTION USING ERRCODE = '%1', "
                                         "MESSAGE = 'terminating connection due to administrator command'; END $$");
    for (const char *code : {"57P01", "08006"}) {
        SCOPED_TRACE(code);
        {
            db::Transaction t(con());
            insert("D", 1, "x", "1", false, now);
            try {
                con().exec(ended.arg(QLatin1String(code)));
                ADD_FAILURE() << "not refused";
            } catch (const db::DbError &e) {
                EXPECT_TRUE(e.message().startsWith(QString::fromUtf8(notDone))) << e.message().toStdString();
                EXPECT_TRUE(e.message().contains(QStringLiteral("terminating connection due to administrator command")));
            }
            EXPECT_TRUE(con().lost());
        }
        EXPECT_EQ(rows(), 2);
        EXPECT_FALSE(con().lost());
    }
    // The session made afresh has the settings of the first.
    EXPECT_EQ(con().scalar(QStringLiteral("SHOW jit")).toString(), QStringLiteral("off"));
    EXPECT_EQ(con().scalar(QStringLiteral("SHOW work_mem")).toString(), QStringLiteral("64MB"));
    // The server stays away from the session: said so, and what was wrong after it.
    TestPg::drop(m_pgDatabase);
    refused([&] { rows(); }, "与数据库服务器的连接已中断，重新连接没有成功，请检查服务器和网络后重试。");
    refused([&] { rows(); }, "重新连接没有成功");
}

INSTANTIATE_BOTH_ENGINES(Storage);

// A list shown in a grid is read in chunks: the first screen at once, the rest on the event
// loop; whatever needs the whole set gets it first.
class ChunkedRead : public Storage {
protected:
    static constexpr int Rows = 3000;
    void SetUp() override
    {
        Storage::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        db::Transaction t(con());
        db::Batch b(con(), "TLine", {"BillCode", "SH", "SpName", "Amount"});
        for (int i = 0; i < Rows; ++i)
            b.add({QStringLiteral("B%1").arg(i, 5, 10, QLatin1Char('0')), i, name(i), db::Money::fromRaw(i).toVariant()});
        b.finish();
        t.commit();
    }
    static QString name(int i) { return QStringLiteral("名%1").arg(i % 7); }
    void open(db::DataSet &ds)
    {
        ds.setCommandText(QStringLiteral("SELECT BillCode, SH, SpName, Amount FROM TLine ORDER BY SH"));
        ds.setReadInChunks(true);
        ds.Open();
        ASSERT_TRUE(ds.Reading());
        ASSERT_LT(ds.LoadedCount(), Rows);
    }
    static void readToEnd(const db::DataSet &ds)
    {
        // The rest may come from another thread: the loop waits for its next turn.
        for (int i = 0; i < 100000 && ds.Reading(); ++i)
            QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
        ASSERT_FALSE(ds.Reading());
    }
};

TEST_P(ChunkedRead, SortSearchCountAndWalkBeforeTheReadEndsSeeTheWholeSet)
{
    db::DataSet sorted(&con());
    open(sorted);
    sorted.Sort("SH", true);
    sorted.First();
    EXPECT_EQ(sorted.AsInteger("SH"), Rows - 1);

    db::DataSet searched(&con());
    open(searched);
    ASSERT_TRUE(searched.Locate("BillCode", QStringLiteral("b02999"), true));
    EXPECT_EQ(searched.AsInteger("SH"), 2999);

    db::DataSet counted(&con());
    open(counted);
    EXPECT_EQ(counted.RecordCount(), Rows);

    db::DataSet walked(&con());
    open(walked);
    int n = 0;
    for (walked.First(); !walked.Eof(); walked.Next())
        ++n;
    EXPECT_EQ(n, Rows);
}

TEST_P(ChunkedRead, AListChangedWhileReadKeepsTheRowsAsTheyStoodAtOpen)
{
    db::DataSet ds(&con());
    open(ds);
    con().exec(QStringLiteral("UPDATE TLine SET SpName = :n"), {{":n", QStringLiteral("改")}});
    con().exec(QStringLiteral("DELETE FROM TLine WHERE SH >= 1000"));
    ASSERT_EQ(ds.RecordCount(), Rows);
    for (int r : {0, 1500, Rows - 1}) {
        EXPECT_EQ(ds.Value(r, "SpName").toString(), name(r)) << r;
        EXPECT_EQ(ds.Value(r, "SH").toInt(), r);
    }
    EXPECT_EQ(con().scalar(QStringLiteral("SELECT COUNT(*) FROM TLine")).toInt(), 1000);
}

TEST_P(ChunkedRead, ReadsOnTheConnectionWhileAListIsReadAnswerAndTheListStaysWhole)
{
    db::DataSet ds(&con());
    open(ds);
    EXPECT_EQ(con().scalar(QStringLiteral("SELECT COUNT(*) FROM TLine WHERE SH < :n"), {{":n", 10}}).toInt(), 10);
    db::DataSet other(&con());
    open(other);
    EXPECT_EQ(ds.RecordCount(), Rows);
    EXPECT_EQ(ds.Value(Rows - 1, "SH").toInt(), Rows - 1);
    readToEnd(other);
    EXPECT_EQ(other.RecordCount(), Rows);
}

TEST_P(ChunkedRead, TheGridShowsTheFirstScreenAndSumsTheWholeSetOnceRead)
{
    db::DataSet ds(&con());
    DBGridEh grid;
    grid.setDataSet(&ds);
    DBGridColumn amount;
    amount.FieldName = QStringLiteral("Amount");
    amount.FooterValueType = fvtSum;
    DBGridColumn count;
    count.FieldName = QStringLiteral("SH");
    count.FooterValueType = fvtCount;
    grid.setColumns({amount, count});
    grid.setFooterVisible(true);
    open(ds);
    EXPECT_EQ(grid.model()->rowCount(), ds.LoadedCount());
    EXPECT_TRUE(grid.footerText(0).isEmpty()) << "no sum of part of the set";
    readToEnd(ds);
    EXPECT_EQ(grid.model()->rowCount(), Rows);
    EXPECT_EQ(grid.footerText(0), DataSetModel::formatValue(db::Money::fromRaw(qint64(Rows) * (Rows - 1) / 2).toDouble(),
                                                            QStringLiteral("0.00")));
    EXPECT_EQ(grid.footerText(1), QString::number(Rows));
}

TEST_P(ChunkedRead, APageClosedMidReadStopsItsRead)
{
    db::DataSet closed(&con());
    open(closed);
    closed.Close();
    QCoreApplication::processEvents();
    EXPECT_FALSE(closed.Active());
    EXPECT_EQ(closed.LoadedCount(), 0);

    auto ds = std::make_unique<db::DataSet>(&con());
    auto grid = std::make_unique<DBGridEh>();
    grid->setDataSet(ds.get());
    open(*ds);
    grid.reset();
    ds.reset();
    QCoreApplication::processEvents();   // no chunk runs for a set that is gone
    // Nothing holds the file: the rows can be changed at once.
    EXPECT_EQ(con().exec(QStringLiteral("DELETE FROM TLine")), Rows);
}

// While the server still works on the rest of a list (grouping it, say), the window goes on
// answering: a chunk on the event loop takes what has come and looks again later.
TEST_P(ChunkedRead, AChunkWaitsForNoRowTheServerHasNotSent)
{
    if (con().isSQLite())
        GTEST_SKIP() << "a server's read";
    const SmallFirstScreen oneRow(1);
    db::DataSet ds(&con());
    ds.setReadInChunks(true);
    // Enough first rows for the server to send most of them at once; the last comes after the
    // server has slept.
    ds.setCommandText(QStringLiteral("SELECT repeat('x', 100) AS t FROM generate_series(1, :n) "
                                     "UNION ALL SELECT 'y' FROM pg_sleep(2)"));
    ds.bind(QStringLiteral(":n"), 2000);
    ds.Open();
    ASSERT_EQ(ds.LoadedCount(), 1);
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
    EXPECT_TRUE(ds.Reading());
    EXPECT_LE(ds.LoadedCount(), 2000);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !ds.Reading(); }, 10000));
    ASSERT_EQ(ds.RecordCount(), 2001);
    EXPECT_EQ(ds.Value(2000, QStringLiteral("t")).toString(), QStringLiteral("y"));

    // The session ended while the server works on the rest: the failure is told, the rows read
    // stay, and the connection answers again afterwards.
    QString told;
    ds.onReadFailure([&](const QString &m) { told = m; });
    ds.Open();
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
    ASSERT_TRUE(ds.Reading());
    {
        db::Connection admin;
        admin.open(TestPg::server(m_pgDatabase));
        admin.scalar(QStringLiteral("SELECT COUNT(pg_terminate_backend(pid)) FROM pg_stat_activity "
                                    "WHERE datname = current_database() AND pid <> pg_backend_pid()"));
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return !ds.Reading(); }, 10000));
    EXPECT_FALSE(told.isEmpty());
    EXPECT_GE(ds.LoadedCount(), 1);
    EXPECT_LT(ds.LoadedCount(), 2001);
    EXPECT_EQ(con().scalar(QStringLiteral("SELECT 1")).toInt(), 1);
}

// A list closed while the engine still works on its statement (a server's grouping, SQLite's
// long step): the statement is stopped, not waited for (else the case would take minutes), and
// the connection and its side sessions go on. Inside a transaction, which a cancel would end,
// the list closed mid-read leaves the transaction's work to commit.
TEST_P(ChunkedRead, AListClosedWhileItsStatementRunsLeavesTheSessionUsable)
{
    const SmallFirstScreen twoRows(2);
    const QString endless = con().isSQLite()
                                ? QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 4000000000) "
                                                 "SELECT i FROM n WHERE i <= :n OR i = 4000000000")
                                // enough first rows for the server to send them before it sleeps
                                : QStringLiteral("SELECT g AS i FROM generate_series(1, :n) g UNION ALL SELECT 0 FROM pg_sleep(600)");
    const QString quick = QStringLiteral("SELECT SH AS i FROM TLine WHERE SH < 5 ORDER BY SH");
    for (int round = 0; round < 2; ++round) {   // the second on the side session the first left
        SCOPED_TRACE(round);
        db::DataSet ds(&con());
        ds.setReadInChunks(true);
        ds.setCommandText(endless);
        ds.bind(QStringLiteral(":n"), 5000);
        ds.Open();
        ASSERT_TRUE(ds.Reading());
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
        ds.Close();
        EXPECT_FALSE(ds.Active());
        EXPECT_EQ(con().scalar(QStringLiteral("SELECT COUNT(*) FROM TLine")).toInt(), Rows);
        ds.setCommandText(quick);
        ds.clearBinds();
        ds.Open();
        EXPECT_EQ(ds.RecordCount(), 5);
        EXPECT_EQ(ds.Value(4, QStringLiteral("i")).toInt(), 4);
    }
    if (!con().isSQLite())
        EXPECT_EQ(con().scalar(QStringLiteral("SELECT COUNT(*) FROM pg_stat_activity WHERE state = 'active' "
                                              "AND query LIKE '%pg_sleep(600)%' AND pid <> pg_backend_pid()"))
                      .toInt(),
                  0);

    db::Transaction t(con());
    con().exec(QStringLiteral("UPDATE TLine SET SpName = :n WHERE SH = 0"), {{":n", QStringLiteral("改")}});
    db::DataSet ds(&con());
    open(ds);
    ds.Close();
    con().exec(QStringLiteral("UPDATE TLine SET SpName = :n WHERE SH = 1"), {{":n", QStringLiteral("改")}});
    t.commit();
    EXPECT_EQ(con().scalar(QStringLiteral("SELECT COUNT(*) FROM TLine WHERE SpName = :n"), {{":n", QStringLiteral("改")}}).toInt(), 2);
}

INSTANTIATE_BOTH_ENGINES(ChunkedRead);

} // namespace
