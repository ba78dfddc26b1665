// A five-year book (10,000 goods, 2,000 partners, 100,000 trade bills with 500,000 lines,
// 20,000 stock bills, 5,000 production bills, 30,000 receipts and payments, 20,000 money
// bills) timed through the real main window offscreen, on SQLite and (when VARNEL_PG_* name a
// server) on PostgreSQL: every report page over one year from its 生成报表 click to its first
// painted rows, the stock view, a stored bill of 100 and of 1,000 lines opened, the print
// preview of the year's sales detail to its first page and the peak memory it takes, and that
// report's PDF against the painting of its pages. One line per figure:
//   ms report-MENUITEM ENGINE: T, ms stock-view ENGINE: T, ms open-100-lines ENGINE: T,
//   ms open-1000-lines ENGINE: T, ms preview-first ENGINE: T, ratio pdf ENGINE: R,
//   MB preview ENGINE: M, ms pdf-page ENGINE: T, ms export-stock-view ENGINE: T,
//   ms recount ENGINE: T, ratio recount ENGINE: R (against a bare grouping statement),
//   ms longest-stall NAME ENGINE: T (the longest the window's loop did not run)
// The book is made once per size and schema and kept under build/bigbook (an SQLite file and a
// PostgreSQL dump); BIGBOOK_SCALE (or the first argument) sizes it, 1 the full book;
// Beside each report page and the stock view, the longest the window did not answer until its
// last row was read; the openings of the in/out/balance summary and the year's sales report
// (ms open-report-ITEM, ms default-query-report-ITEM); a search in the goods picker with its
// stock shown (ms picker-search ENGINE: T); 100 goods put on a delivery (ms fill-100-goods).
// BIGBOOK_ROUNDS the rounds of each measure (2), BIGBOOK_ONLY a few of the measures ("reports",
// "stock", "picker", "bills", "fill", "preview", "pdf", "stock-export", "recount" or menu items).
//   bench_bigbook [scale]
#include "bench/BenchMain.h"
#include "bench/StallWatch.h"
#include "bench/WidgetBench.h"
#include "core/forms/Pickers.h"
#include "core/forms/ReportPrinting.h"
#include "core/forms/TfrmBaseQueryLeftManager.h"
#include "core/forms/TfrmPreview.h"
#include "core/forms/TfrmReport.h"
#include "core/system/Dialogs.h"
#include "finance/MoneyFlows.h"
#include "platform/report/Output.h"
#include "platform/ui/DBGridEh.h"
#include "platform/ui/StringGrid.h"
#include "reports/ReportPages.h"
#include "reports/TfrmReportPage.h"
#include "basicdata/TfrmSelectSp.h"
#include "sales/TfrmSXCHBill.h"
#include "shell/TfrmMain.h"
#include "tests/shell/ModalDriver.h"
#include "warehouse/StockTools.h"
#include "warehouse/TfrmViewStock.h"
#include "core/bill/StockMovement.h"
#include "platform/db/Query.h"

#include <QCryptographicHash>
#include <QDateEdit>
#include <QFileInfo>
#include <QPdfWriter>
#include <QProcess>
#include <QPushButton>
#include <QTabBar>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <malloc.h>

namespace {

// Bumped whenever the rows made below change, so an older kept book is made again.
constexpr int GeneratorVersion = 2;
// Four years of 365 days and the leap year 2024 make 1826, so the day offsets run from 0 to 1825,
// the last being 2025-12-31.
constexpr int FirstDay = 0, Days = 1826;   // 2021-01-01 .. 2025-12-31
// The reported year is the book's last, day offsets 1461 to 1825. At scale 1 that takes in the
// SXCH bills 48007 to 59999: 11,993 bills with 59,965 lines, and the two long drafts besides.
const QDate Year1(2025, 1, 1), Year2(2025, 12, 31);
// These counts size the master tables and also serve as the moduli that spread the bills over
// them, so the two stay in step. Warehouses must be at least 2, or a transfer bill would move
// goods from a warehouse to itself.
constexpr int Warehouses = 3, Employees = 20, Departments = 4;

// Rounded to the nearest whole number but at least 1: scaled(0.01, 2000) is 20 and scaled(0.0001,
// 2000) is 1, not 0. The results end up as divisors and moduli in the SQL, where a zero would give
// errors or nulls.
int scaled(double scale, int n) { return std::max(1, int(std::lround(n * scale))); }

// Memory freed so far given back first, so that the peak counts what is taken from here on.
void resetPeak()
{
    malloc_trim(0);
    // Writing 5 to this file makes Linux set VmHWM back to the memory resident now. Without it the
    // peak read in preview() would be that of the whole run, the earlier measures included. When
    // the file can't be opened, the old peak stands.
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    if (f.open(QIODevice::WriteOnly))
        f.write("5");
}

// The book's rows, made by the engine from a series (no outside value reaches the statements).
class Book {
public:
    // Keeps a reference to the connection, which must outlive the Book. The engine is asked once,
    // and decides how day() writes a date.
    Book(db::Connection &c, double scale) : c(c), lite(c.engine() == db::Engine::SQLite), s(scale) {}

    // The order matters. The counts come first because the statements are built with them, then
    // the master rows, whose class numbers later inserts look up, then the bills, and last the
    // stock rows and what is calculated from all of these. The methods called here open their own
    // transactions, so make() holds none open around them.
    void make()
    {
        goods = scaled(s, 10000);
        partners = scaled(s, 2000);
        {
            db::Transaction t(c);
            masters();
            t.commit();
        }
        // Trade bills: 100,000 of five lines.
        trade("SXCH", "SX.B", "SXMan", 60000, false);
        trade("CKJH", "JH.B", "JhMan", 20000, false);
        trade("SXTH", "ST.B", "SXMan", 4000, false);
        trade("CKTH", "TH.B", "ThMan", 4000, false);
        trade("SXCHD", "SD.B", "SXMan", 6000, true);
        trade("CKJHD", "JD.B", "JhMan", 6000, true);
        // The two long bills the opening is timed on, drafts so that they open for editing.
        longBill("SX.L100", 100);
        longBill("SX.L1000", 1000);
        // Stock bills: 20,000 of three lines.
        stock("SPRK", "RK.B", "RKMan", 6000, 3);
        stock("SPCK", "CK.B", "CKMan", 6000, 3);
        stock("KCPD", "PD.B", "PDMan", 2000, 3);
        stock("CKDB", "DB.B", "DBMan", 6000, 3);
        // Production: 5,000 bills.
        production("SPZZ", "ZZ.B", 1500);
        production("SPCX", "CX.B", 500);
        stock("LRCH", "LR.B", "Man", 2000, 3);
        stock("TLRK", "TL.B", "Man", 1000, 3);
        // Receipts and payments: 30,000 of two lines.
        settlement("SXSK", "SK.B", "SKMan", "SX.B", 18000);
        settlement("JHFK", "FK.B", "FKMan", "JH.B", 12000);
        // Money bills: 20,000.
        fee("SRDJ", "SR.B", "SRMan", 6000);
        fee("ZCDJ", "ZC.B", "ZCMan", 6000);
        bank("InBank", "CR.B", "InMan", "BankID", "InMoney", 3000);
        bank("OutBank", "QK.B", "OutMan", "BankID", "OutMoney", 3000);
        transfers(2000);
        // Stock rows for every goods item in every warehouse, their counts and the accounts'
        // balances set by the program's own recount and recalculation.
        {
            db::Transaction t(c);
            // One series covers all pairs of warehouse and goods: i / goods gives the warehouse
            // and i % goods the item. With 10,000 goods, i = 25003 is G5003 in warehouse 3. The
            // counts go in as 0 for the recount below to set.
            c.exec(QStringLiteral("INSERT INTO StockInfo (StockID, SpCode, SpName, SpKg, SpDW, SpColor, SpCount, SpMoney, "
                                  "SpLastJHPrice, SpLastSXPrice) ")
                   + series(goods * Warehouses)
                   + QStringLiteral("SELECT i / %1 + 1, 'G' || (i % %1), '货品' || (i % %1), '规格' || (i % 50), '个', '', 0, "
                                    "%2, %2, %2 FROM n")
                         .arg(goods)
                         .arg(price(QStringLiteral("(i % %1)").arg(goods)) + QStringLiteral(" * 0.8")));
            t.commit();
        }
        StockTools::recount(c);
        MoneyFlows::recalculate(c);
        // Gives the planner statistics of the filled tables; before the inserts there was nothing
        // to count. In SQLite they are stored in the file itself, so copies of the kept book have
        // them too.
        c.exec(QStringLiteral("ANALYZE"));
    }

private:
    // Header i's day: spread evenly over the five years, in the order of the codes.
    QString day(int bills) const
    {
        // Multiplies before it divides, since in integers i / bills would be 0 throughout. Of
        // 60,000 bills, number 30000 falls on offset 913 (2023-07-03) and number 59999 on 1825. At
        // scale 1 the product stays near 110 million, well inside 32 bits. The outer parentheses
        // are needed because || binds tighter than + in SQLite.
        const QString n = QStringLiteral("(%1 + i * %2 / %3)").arg(FirstDay).arg(Days).arg(bills);
        return lite ? QStringLiteral("date('2021-01-01', '+' || %1 || ' days') || ' 10:00:00'").arg(n)
                    : QStringLiteral("TIMESTAMP '2021-01-01 10:00:00' + %1 * INTERVAL '1 day'").arg(n);
    }
    // A goods item's price, 10.00 .. 99.99, from its number.
    static QString price(const QString &g) { return QStringLiteral("ROUND((1000 + (%1 * 37) % 9000) / 100.0, 2)").arg(g); }
    // A comparison is the one way to write a flag that suits both engines: PostgreSQL gets a
    // boolean, where it would refuse a plain 1, and SQLite gets 0 or 1. The callers pass i % 20 <>
    // 0, so bills 0, 20, 40 and so on stay unaudited, one in twenty.
    QString yes(const QString &cond) const { return QStringLiteral("(%1)").arg(cond); }

    void masters()
    {
        c.exec(QStringLiteral("INSERT INTO ZlSpClass (ParentID, ClassName) ") + series(20)
               + QStringLiteral("SELECT 0, '类别' || i FROM n"));
        c.exec(QStringLiteral("INSERT INTO ZlCustomClass (ParentID, ClassName) ") + series(10)
               + QStringLiteral("SELECT 0, '往来类别' || i FROM n"));
        // 1 = 0 stands for false, for the same reason as in yes().
        c.exec(QStringLiteral("INSERT INTO ZlCKInfo (CKName, IfDefault) ") + series(Warehouses)
               + QStringLiteral("SELECT '仓库' || (i + 1), 1 = 0 FROM n"));
        c.exec(QStringLiteral("INSERT INTO ZlBank (BankName, BankCode, BankMoney, BankInitMoney) ") + series(3)
               + QStringLiteral("SELECT '银行' || (i + 1), '6222' || (i + 1), 0, 0 FROM n"));
        c.exec(QStringLiteral("INSERT INTO ZlEmployeeClass (ParentID, ClassName) ") + series(Departments)
               + QStringLiteral("SELECT 0, '部门' || i FROM n"));
        c.exec(QStringLiteral("INSERT INTO ZlEmployee (EmpCode, EmpName, EmpState, ClassID) ") + series(Employees)
               + QStringLiteral("SELECT 'E' || i, '职员' || i, '在职', 0 FROM n"));
        // Class numbers are given out by the engine, so the smallest is looked up and i % 20 added
        // to it; this relies on the twenty classes inserted above being numbered without gaps. The
        // price is worked out from the item's number: item 250 gives 9250 % 9000 = 250, plus 1000,
        // so 12.50. The bill lines use the same formula and therefore agree with this table.
        c.exec(QStringLiteral("INSERT INTO ZlSpInfo (SpCode, SpName, SpKg, SpDw, ClassID, SpPrice, SpOutPrice, SpCosPrice, "
                              "SpColor, SpNote, SpState) ")
               + series(goods)
               + QStringLiteral("SELECT 'G' || i, '货品' || i, '规格' || (i % 50), '个', (SELECT MIN(MainID) FROM ZlSpClass) + i % 20, "
                                "%1, %1 * 1.3, %1 * 0.8, '', '', '正常' FROM n")
                     .arg(price(QStringLiteral("i"))));
        // Even numbers are customers and odd ones suppliers, so K0, the partner of the long bills,
        // and K2, the one fillHundred() picks, are both customers.
        c.exec(QStringLiteral("INSERT INTO ZlCustom (CusCode, CusName, CusMan, CusPhone, CusType, CusState, ClassID) ")
               + series(partners)
               + QStringLiteral("SELECT 'K' || i, '往来单位' || i, '联系人', '0571-88880000', "
                                "CASE WHEN i % 2 = 0 THEN '客户' ELSE '供应商' END, '正常', "
                                "(SELECT MIN(MainID) FROM ZlCustomClass) + i % 10 FROM n"));
    }

    // Headers with their totals from their lines.
    void totals(const QString &table, const QString &qty)
    {
        // The header amounts are summed from the stored lines, so the lines must be in before this
        // runs; a header with no lines gets 0 instead of null. An empty `qty` leaves BillQty out
        // of the statement, as stock() needs for KCPD. In the text, %1_2 is the table's name
        // followed by _2, not a marker of its own.
        c.exec(QStringLiteral("UPDATE %1 SET BillMoney = COALESCE((SELECT SUM(l.SpMoney) FROM %1_2 l WHERE l.BillCode = %1.BillCode), 0)%2")
                   .arg(table, qty.isEmpty() ? QString()
                                             : QStringLiteral(", BillQty = COALESCE((SELECT SUM(l.%2) FROM %1_2 l "
                                                              "WHERE l.BillCode = %1.BillCode), 0)")
                                                   .arg(table, qty)));
    }

    // Line i of bill i / per: goods spread over the book, 1 .. 9 of each.
    QString lineRows(int per) const
    {
        return QStringLiteral("SELECT i, i / %1 AS b, i % %1 + 1 AS sh, ((i / %1) * 37 + (i % %1) * 1013) % %2 AS g, "
                              "i % 9 + 1 AS q FROM n")
            .arg(per)
            .arg(goods);
    }

    void trade(const char *table, const char *prefix, const char *man, int count, bool order)
    {
        // Headers come from a series of `bills` and lines from one of bills * per. As a line's
        // bill is i / per, the lines fall on just the codes the headers have, five to each.
        const int bills = scaled(s, count), per = 5;
        const QString t = QString::fromLatin1(table), p = QString::fromLatin1(prefix);
        db::Transaction tr(c);
        // For an order, two more columns are named at the end of the column list and two more
        // values at the end of the SELECT; both depend on the same flag and must keep the same
        // order. The day is used for dDate and InputDate, and for ODate on orders.
        c.exec(QStringLiteral("INSERT INTO %1 (BillCode, dDate, %2, UnitCode, TheUnit, CKid, IsSH, OperMan, InputDate%3) ")
                   .arg(t, QLatin1String(man), order ? QStringLiteral(", DHState, ODate") : QString())
               + series(bills)
               + QStringLiteral("SELECT '%1' || i, %2, '职员' || (i % %3), 'K' || (i % %4), '往来单位' || (i % %4), i % %5 + 1, "
                                "%6, '操作员', %2%7 FROM n")
                     .arg(p, day(bills))
                     .arg(Employees)
                     .arg(partners)
                     .arg(Warehouses)
                     .arg(yes(QStringLiteral("i % 20 <> 0")), order ? QStringLiteral(", '未到货', ") + day(bills) : QString()));
        // The unit price is derived from the goods number alone, so an item costs the same on each
        // bill it appears on. It goes into both SpPrice and JKPrice, with JK at 1.
        c.exec(QStringLiteral("INSERT INTO %1_2 (BillCode, SH, SpCode, SpName, SpKg, SpDw, SpColor, SpNote, SpQty, SpPrice, "
                              "JK, JKPrice, SpMoney) ").arg(t)
               + series(bills * per)
               + QStringLiteral("SELECT '%1' || b, sh, 'G' || g, '货品' || g, '规格' || (g % 50), '个', '', '', q, %2, 1, %2, "
                                "q * %2 FROM (%3) s")
                     .arg(p, price(QStringLiteral("g")), lineRows(per)));
        totals(t, QStringLiteral("SpQty"));
        tr.commit();
    }

    // The number of lines is not scaled, so the openings are timed on 100 and 1,000 lines whatever
    // the book's size. The date lies inside the reported year and before the day main() sets the
    // clock to.
    void longBill(const char *code, int lines)
    {
        db::Transaction tr(c);
        c.exec(QStringLiteral("INSERT INTO SXCH (BillCode, dDate, SXMan, UnitCode, TheUnit, CKid, IsSH, OperMan) VALUES "
                              "(:c, :d, '职员1', 'K0', '往来单位0', 1, :sh, '操作员')"),
               {{":c", QString::fromLatin1(code)}, {":d", QDateTime(QDate(2025, 12, 10), QTime(10, 0))}, {":sh", false}});
        // lineRows(lines) puts the whole series on one bill, so its b is 0 throughout and the code
        // is bound instead. The goods are then i * 1013 modulo their number; 1013 shares no factor
        // with 10,000, so at scale 1 the 1,000 lines name 1,000 different items.
        c.exec(QStringLiteral("INSERT INTO SXCH_2 (BillCode, SH, SpCode, SpName, SpKg, SpDw, SpColor, SpNote, SpQty, SpPrice, "
                              "JK, JKPrice, SpMoney) ")
                   + series(lines)
                   + QStringLiteral("SELECT :c, sh, 'G' || g, '货品' || g, '规格' || (g % 50), '个', '', '', q, %1, 1, %1, q * %1 "
                                    "FROM (%2) s")
                         .arg(price(QStringLiteral("g")), lineRows(lines)),
               {{":c", QString::fromLatin1(code)}});
        totals(QStringLiteral("SXCH"), QStringLiteral("SpQty"));
        tr.commit();
    }

    void stock(const char *table, const char *prefix, const char *man, int count, int per)
    {
        const int bills = scaled(s, count);
        const QString t = QString::fromLatin1(table), p = QString::fromLatin1(prefix);
        // One method serves six tables whose columns differ; the flags, taken from the table's
        // name, decide which columns are added. A table with further required columns needs a flag
        // of its own here.
        const bool transfer = t == QLatin1String("CKDB"), take = t == QLatin1String("KCPD");
        const bool material = t == QLatin1String("LRCH") || t == QLatin1String("TLRK");
        // `cols` and `vals` are grown side by side and pasted into one INSERT below, so whatever
        // is added to one must be added to the other at the same place.
        QString cols = QStringLiteral("BillCode, dDate, %1, CKid, IsSH, OperMan, InputDate").arg(QLatin1String(man));
        QString vals = QStringLiteral("'%1' || i, %2, '职员' || (i % %3), i % %4 + 1, %5, '操作员', %2")
                           .arg(p, day(bills))
                           .arg(Employees)
                           .arg(Warehouses)
                           .arg(yes(QStringLiteral("i % 20 <> 0")));
        // The receiving warehouse is the next one after the sending one, wrapping round: of three,
        // i = 2 sends from 3 to 1. The sending warehouse is also the header's CKid.
        if (transfer) {
            cols += QStringLiteral(", OutCK, InCK, OutCKName, InCKName");
            vals += QStringLiteral(", i % %1 + 1, (i + 1) % %1 + 1, '仓库' || (i % %1 + 1), '仓库' || ((i + 1) % %1 + 1)").arg(Warehouses);
        }
        // The department is found like the goods' classes, as the smallest number given out plus i
        // % 4, so ZlEmployeeClass must already be filled.
        if (material) {
            cols += t == QLatin1String("LRCH") ? QStringLiteral(", LRMan, DepotID") : QStringLiteral(", TLMan, DepotID");
            vals += QStringLiteral(", '职员' || (i % %1), (SELECT MIN(MainID) FROM ZlEmployeeClass) + i % %2").arg(Employees).arg(Departments);
        }
        db::Transaction tr(c);
        c.exec(QStringLiteral("INSERT INTO %1 (%2) ").arg(t, cols) + series(bills) + QStringLiteral("SELECT %1 FROM n").arg(vals));
        // A stocktaking line holds two counts and their difference. Here the counted quantity is q
        // + 1 against q in the books, so SpQty is 1 on each line and the amount equals the price
        // of one piece.
        if (take)
            c.exec(QStringLiteral("INSERT INTO KCPD_2 (BillCode, SH, SpCode, SpName, SpKg, SpDw, SpColor, SpNote, SpPDQty, SpSysQty, "
                                  "SpQty, SpMoney) ")
                   + series(bills * per)
                   + QStringLiteral("SELECT '%1' || b, sh, 'G' || g, '货品' || g, '规格' || (g % 50), '个', '', '', q + 1, q, 1, %2 "
                                    "FROM (%3) s")
                         .arg(p, price(QStringLiteral("g")), lineRows(per)));
        else
            c.exec(QStringLiteral("INSERT INTO %1_2 (BillCode, SH, SpCode, SpName, SpKg, SpDw, SpColor, SpNote, SpQty, SpPrice, "
                                  "SpMoney) ").arg(t)
                   + series(bills * per)
                   + QStringLiteral("SELECT '%1' || b, sh, 'G' || g, '货品' || g, '规格' || (g % 50), '个', '', '', q, %2, q * %2 "
                                    "FROM (%3) s")
                         .arg(p, price(QStringLiteral("g")), lineRows(per)));
        // Runs in the same transaction as the inserts, so headers without totals are not
        // committed.
        totals(t, take ? QString() : QStringLiteral("SpQty"));
        tr.commit();
    }

    // Assembly and disassembly: the made (or taken apart) item on the header, three parts.
    void production(const char *table, const char *prefix, int count)
    {
        // The header carries its own item, two pieces at its list price, so its money is written
        // directly and totals() isn't called. The parts are lines as elsewhere, three to a bill,
        // and their CKID b % 3 + 1 comes out as the warehouse of their header.
        const int bills = scaled(s, count), per = 3;
        const QString t = QString::fromLatin1(table), p = QString::fromLatin1(prefix);
        db::Transaction tr(c);
        c.exec(QStringLiteral("INSERT INTO %1 (BillCode, dDate, ZZMan, CKid, IsSH, OperMan, InputDate, SpCode, SpName, SpKg, "
                              "SpColor, SpDW, SpNote, SpQty, SpPrice, SpMoney) ").arg(t)
               + series(bills)
               + QStringLiteral("SELECT '%1' || i, %2, '职员' || (i % %3), i % %4 + 1, %5, '操作员', %2, 'G' || (i % %6), "
                                "'货品' || (i % %6), '规格' || (i % 50), '', '个', '', 2, %7, 2 * %7 FROM n")
                     .arg(p, day(bills))
                     .arg(Employees)
                     .arg(Warehouses)
                     .arg(yes(QStringLiteral("i % 20 <> 0")))
                     .arg(goods)
                     .arg(price(QStringLiteral("(i % %1)").arg(goods))));
        c.exec(QStringLiteral("INSERT INTO %1_2 (BillCode, SH, SpCode, SpName, SpColor, SpKg, SpDw, SpQty, SpPrice, SpMoney, "
                              "SpNote, CKID) ").arg(t)
               + series(bills * per)
               + QStringLiteral("SELECT '%1' || b, sh, 'G' || g, '货品' || g, '', '规格' || (g % 50), '个', q, %2, q * %2, '', "
                                "b % %3 + 1 FROM (%4) s")
                     .arg(p, price(QStringLiteral("g")))
                     .arg(Warehouses)
                     .arg(lineRows(per)));
        tr.commit();
    }

    void settlement(const char *table, const char *prefix, const char *man, const char *billPrefix, int count)
    {
        const int bills = scaled(s, count), per = 2;
        const QString t = QString::fromLatin1(table), p = QString::fromLatin1(prefix);
        const bool sales = t == QLatin1String("SXSK");
        db::Transaction tr(c);
        c.exec(QStringLiteral("INSERT INTO %1 (BillCode, dDate, %2, UnitCode, TheUnit, IsSH, OperMan, InputDate, BankID, BankName, "
                              "BankCode) ").arg(t, QLatin1String(man))
               + series(bills)
               + QStringLiteral("SELECT '%1' || i, %2, '职员' || (i % %3), 'K' || (i % %4), '往来单位' || (i % %4), %5, '操作员', %2, "
                                "i % 3 + 1, '银行' || (i % 3 + 1), '6222' || (i % 3 + 1) FROM n")
                     .arg(p, day(bills))
                     .arg(Employees)
                     .arg(partners)
                     .arg(yes(QStringLiteral("i % 20 <> 0"))));
        c.exec(QStringLiteral("INSERT INTO %1_2 (BillCode, SH, BusBillCode, BillType, BillMoney, ThisGet, GetNote) ").arg(t)
               + series(bills * per)
               + QStringLiteral("SELECT '%1' || (i / %2), i % %2 + 1, '%3' || i, '%4', 100 + i % 500, 100 + i % 500, '' FROM n")
                     .arg(p)
                     .arg(per)
                     .arg(QLatin1String(billPrefix), sales ? QStringLiteral("销售出货单") : QStringLiteral("采购入库单")));
        // No COALESCE is needed here, since each header has its two lines from the insert above.
        c.exec(QStringLiteral("UPDATE %1 SET BillMoney = (SELECT SUM(l.ThisGet) FROM %1_2 l WHERE l.BillCode = %1.BillCode)").arg(t));
        // Has to be a second statement: within one UPDATE the right-hand sides see the row as it
        // was before, so BillMoney would still lack the sum just worked out. The paid amount is
        // kept in SKMoney on receipts and in FKMoney on payments.
        c.exec(QStringLiteral("UPDATE %1 SET GetedMoney = BillMoney, %2 = BillMoney")
                   .arg(t, sales ? QStringLiteral("SKMoney") : QStringLiteral("FKMoney")));
        tr.commit();
    }

    // Two fee lines to a bill with amounts from 20 to 319: bill 0 has 20 and 21, so its BillMoney
    // becomes 41. The bank number i % 3 + 1 relies on the three accounts masters() inserts, and
    // the name and code are built from the same number so that all three agree.
    void fee(const char *table, const char *prefix, const char *man, int count)
    {
        const int bills = scaled(s, count), per = 2;
        const QString t = QString::fromLatin1(table), p = QString::fromLatin1(prefix);
        db::Transaction tr(c);
        c.exec(QStringLiteral("INSERT INTO %1 (BillCode, dDate, %2, IsSH, OperMan, InputDate, BankID, BankName, BankCode) ")
                   .arg(t, QLatin1String(man))
               + series(bills)
               + QStringLiteral("SELECT '%1' || i, %2, '职员' || (i % %3), %4, '操作员', %2, i % 3 + 1, '银行' || (i % 3 + 1), "
                                "'6222' || (i % 3 + 1) FROM n")
                     .arg(p, day(bills))
                     .arg(Employees)
                     .arg(yes(QStringLiteral("i % 20 <> 0"))));
        c.exec(QStringLiteral("INSERT INTO %1_2 (BillCode, SH, FeeName, FeeMoney, FeeNote) ").arg(t) + series(bills * per)
               + QStringLiteral("SELECT '%1' || (i / %2), i % %2 + 1, '费用' || (i % 15), 20 + i % 300, '' FROM n").arg(p).arg(per));
        c.exec(QStringLiteral("UPDATE %1 SET BillMoney = (SELECT SUM(l.FeeMoney) FROM %1_2 l WHERE l.BillCode = %1.BillCode)").arg(t));
        tr.commit();
    }

    // Deposits and withdrawals have the same shape but name their amount column differently, hence
    // the column names as parameters. There are no lines; the amount, 500 to 1499, goes into the
    // named column and into BillMoney alike.
    void bank(const char *table, const char *prefix, const char *man, const char *account, const char *amount, int count)
    {
        const int bills = scaled(s, count);
        db::Transaction tr(c);
        c.exec(QStringLiteral("INSERT INTO %1 (BillCode, dDate, %2, IsSH, OperMan, InputDate, %3, BankName, BankCode, %4, BillMoney) ")
                   .arg(QLatin1String(table), QLatin1String(man), QLatin1String(account), QLatin1String(amount))
               + series(bills)
               + QStringLiteral("SELECT '%1' || i, %2, '职员' || (i % %3), %4, '操作员', %2, i % 3 + 1, '银行' || (i % 3 + 1), "
                                "'6222' || (i % 3 + 1), 500 + i % 1000, 500 + i % 1000 FROM n")
                     .arg(QLatin1String(prefix), day(bills))
                     .arg(Employees)
                     .arg(yes(QStringLiteral("i % 20 <> 0"))));
        tr.commit();
    }

    // The receiving account is the next of the three, wrapping round, so it differs from the
    // paying one: i = 2 goes from account 3 to 1. The codes start with ZZ.T to stay apart from the
    // ZZ.B of assembly bills.
    void transfers(int count)
    {
        const int bills = scaled(s, count);
        db::Transaction tr(c);
        c.exec(QStringLiteral("INSERT INTO TrunBank (BillCode, dDate, TrunMan, IsSH, OperMan, InputDate, BankOutID, BankInID, "
                              "BankOutName, BankInName, BankOutCode, BankInCode, TrunMoney, BillMoney) ")
               + series(bills)
               + QStringLiteral("SELECT 'ZZ.T' || i, %1, '职员' || (i % %2), %3, '操作员', %1, i % 3 + 1, (i + 1) % 3 + 1, "
                                "'银行' || (i % 3 + 1), '银行' || ((i + 1) % 3 + 1), '6222' || (i % 3 + 1), "
                                "'6222' || ((i + 1) % 3 + 1), 300 + i % 700, 300 + i % 700 FROM n")
                     .arg(day(bills))
                     .arg(Employees)
                     .arg(yes(QStringLiteral("i % 20 <> 0"))));
        tr.commit();
    }

    db::Connection &c;
    bool lite;
    double s;
    int goods = 0, partners = 0;
};

// A stamp of the schema and of the rows made: a kept book of an older build is made again.
QString bookStamp(double scale)
{
    // Hashes the CREATE statements of both engines, so one stamp names the SQLite file and the
    // PostgreSQL dump, and a change to either schema retires both. The SQL inside Book isn't
    // hashed; that is what GeneratorVersion is for. The tables must be declared first, or the hash
    // would not cover them. Scales that agree in six significant digits share a book.
    QStringList all;
    for (const auto &t : Schema::catalog().tables(Schema::Scope::AccountSet))
        all << Schema::createStatements(t, db::Engine::SQLite) << Schema::createStatements(t, db::Engine::PostgreSQL);
    all << QString::number(GeneratorVersion) << QString::number(scale, 'g', 6);
    return QString::fromLatin1(QCryptographicHash::hash(all.join(QLatin1Char(';')).toUtf8(), QCryptographicHash::Sha1)
                                   .toHex()
                                   .left(12));
}

QString keptFolder()
{
    const QString dir = QCoreApplication::applicationDirPath() + QStringLiteral("/../bigbook");
    QDir().mkpath(dir);
    return QDir(dir).absolutePath();
}

// The program's boxes answered "no" and kept; the export's file names handed out in turn.
class BenchDialogs : public Dialogs::Handler {
public:
    // Answering at once keeps a message box from halting the run, as nobody is there to press a
    // button. The kept texts tell the measures what went on: several print them to stderr, and
    // recount() looks among them for the message that it finished.
    bool box(const Dialogs::Prompt &p) override
    {
        prompts << p.text;
        return false;
    }
    std::optional<QString> input(const QString &, const QString &, const QString &, bool) override { return std::nullopt; }
    QString openFileName(const QString &, const QString &, const QString &) override { return {}; }
    // Each name is handed out once, and an empty one is returned when none is left. A measure
    // therefore has to refill `files` before each export.
    QString saveFileName(const QString &, const QString &, const QString &) override { return files.isEmpty() ? QString() : files.takeFirst(); }
    QString existingDirectory(const QString &, const QString &) override { return {}; }
    bool print(QPrinter *) override { return false; }
    QStringList prompts, files;
};

// "WHAT NAME ENGINE: V", with what the figure is of after it.
void line(const char *what, const QString &name, const char *engine, double value, const QString &about = {})
{
    std::printf("%s %s %s: %.1f%s\n", what, qPrintable(name), engine, value,
                about.isEmpty() ? "" : qPrintable(QStringLiteral("   (") + about + QLatin1Char(')')));
    // Flushed line by line so that the figures already taken are seen during a long run, and
    // survive if a later measure ends the process.
    std::fflush(stdout);
}

// The offscreen platform's notes on what it cannot do (raise a window) say nothing here.
QtMessageHandler previousHandler = nullptr;
// Swallows one kind of message and passes on the rest. `previousHandler` is filled in from the
// return value of the call that installs this function; while it is null, messages go to stderr.
void quietPlatform(QtMsgType type, const QMessageLogContext &context, const QString &text)
{
    if (text.startsWith(QLatin1String("This plugin does not support")))
        return;
    if (previousHandler)
        previousHandler(type, context, text);
    else
        std::fprintf(stderr, "%s\n", qPrintable(text));
}

// processEvents alone doesn't carry out deleteLater calls made outside a running event loop, so
// they are sent explicitly. Without this, closed pages would pile up over the rounds, along with
// their memory and data sets.
void settle()
{
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// Holds references, so the window and the dialogs must outlive it. A measure opens its page by a
// menu item, reads it back through current(), and closes all pages when done, so that the next one
// starts from an empty window.
struct Measures {
    TfrmMain &w;
    BenchDialogs &dialogs;
    const char *engine;
    int rounds;
    QString folder;

    // The page on the current tab, which after a menu click is the one just opened. Callers cast
    // it to the type they expect and give up when that yields null.
    QWidget *current() const { return w.pageAt(w.tabs()->currentIndex()); }

    // A report page over the year: from the 生成报表 click to its first painted rows.
    void report(const QString &item)
    {
        // Starts above any real time, so the first round replaces it and the fastest one remains.
        double best = 1e30;
        int rows = 0;
        for (int r = 0; r < rounds; ++r) {
            w.clickMenuItem(item);
            auto *page = qobject_cast<TfrmBaseQueryLeftManager *>(current());
            if (!page) {
                std::fprintf(stderr, "%s: no report page\n", qPrintable(item));
                return;
            }
            // Work still queued from opening the page is done before the clock starts, so the
            // figure covers the query and its painting alone.
            settle();
            page->dDate1->setDate(Year1);
            page->dDate2->setDate(Year2);
            // Whatever was asked while the page opened is dropped, so the texts printed below
            // belong to this click.
            dialogs.prompts.clear();
            QElapsedTimer t;
            t.start();
            page->btnCount->click();
            // repaint() paints before it returns, where update() would merely queue the painting
            // and let the clock stop too early.
            page->DBGrid->viewport()->repaint();
            best = std::min(best, t.nsecsElapsed() / 1e6);
            // Taken right after the first paint, so this is what the grid's model holds at that
            // moment; a list still being read can grow further.
            rows = page->DBGrid->model() ? page->DBGrid->model()->rowCount() : 0;
            if (!dialogs.prompts.isEmpty())
                std::fprintf(stderr, "%s: %s\n", qPrintable(item), qPrintable(dialogs.prompts.join(QLatin1Char('|'))));
            w.CloseAllPages();
            settle();
        }
        line("ms", QStringLiteral("report-") + item, engine, best, QStringLiteral("%1 rows").arg(rows));
    }

    void stockView()
    {
        double best = 1e30;
        for (int r = 0; r < rounds; ++r) {
            // Unlike in report(), the clock starts before the menu click, so building the page is
            // part of the figure.
            QElapsedTimer t;
            t.start();
            w.clickMenuItem(QStringLiteral("mmViewStock"));
            auto *page = qobject_cast<TfrmBaseQueryManager *>(current());
            if (!page)
                return;
            page->DBGrid->viewport()->repaint();
            best = std::min(best, t.nsecsElapsed() / 1e6);
            w.CloseAllPages();
            settle();
        }
        line("ms", QStringLiteral("stock-view"), engine, best);
    }

    void openBill(const QString &code, const QString &name)
    {
        double best = 1e30;
        for (int r = 0; r < rounds; ++r) {
            // A new form for each round, built before the timed part begins, so its construction
            // isn't counted.
            TfrmSXCHBill f;
            // Must be queued before EditRecord, which doesn't return while the form is open. The
            // timer fires in the form's own event loop, paints the grid and closes the form, and
            // that lets EditRecord return and ends the timing. With &f as context, the timer is
            // dropped if the form goes first.
            QTimer::singleShot(0, &f, [&f] {
                f.strGrid->viewport()->repaint();
                f.close();
            });
            best = std::min(best, 1e3 * seconds([&] { f.EditRecord(code); }));
        }
        line("ms", name, engine, best);
    }

    // 100 goods put on a new delivery at once, as the goods picker does for a multi-select:
    // from the hand-over to the grid painted with them.
    void fillHundred()
    {
        // Stands in for the partner dialog, which the button click below would open and then wait
        // on. It's taken out again at the end of the measure, so that later ones find the usual
        // picker.
        Pickers::setPartnerPicker([](QWidget *) -> std::optional<Pickers::Partner> {
            Pickers::Partner p;
            p.CusCode = QStringLiteral("K2");
            p.CusName = QStringLiteral("往来单位2");
            p.CusPrice = db::Money::fromInt(1);
            return p;
        });
        std::vector<QVariantMap> goods;
        {
            db::DataSet ds(&dm->ADOCon);
            // At scale 1 this matches 1,111 goods (G1, G10 to G19, G100 to G199, G1000 to G1999),
            // of which the first 100 are used. A small book has fewer: with 100 goods just 11
            // match. The number of lines filled is printed with the time for that reason.
            ds.setCommandText(QStringLiteral("SELECT * FROM ZlSpInfo WHERE SpCode LIKE 'G1%' ORDER BY SpCode"));
            ds.Open();
            for (int row = 0; row < ds.RecordCount() && goods.size() < 100; ++row) {
                QVariantMap g;
                for (int c = 0; c < ds.FieldCount(); ++c)
                    g.insert(ds.FieldNames()[c], ds.Value(row, c));
                goods.push_back(g);
            }
        }
        double bestMs = 1e30;
        int filled = 0;
        // At least three rounds even when fewer are asked for.
        for (int r = 0; r < std::max(rounds, 3); ++r) {
            TfrmSXCHBill f;
            f.resize(1200, 800);
            f.show();
            f.NewBill();
            f.edtCustomNameRightButtonClick();
            f.strGrid->setCurrent(1, 1);
            // Lets the new bill finish showing itself, so that the timed part holds the filling
            // and its painting only.
            settle();
            const int warehouse = f.warehouseId();
            bestMs = std::min(bestMs, 1e3 * seconds([&] {
                f.fillGoods(goods, QStringLiteral("SX"), warehouse);
                f.strGrid->viewport()->repaint();
            }));
            filled = 0;
            // Row 0 is the heading, so counting starts at 1. The count is begun anew in each
            // round, and the one printed is the last round's.
            for (int row = 1; row < f.strGrid->RowCount(); ++row)
                filled += !f.strGrid->Cells(1, row).trimmed().isEmpty();
            f.close();
            settle();
        }
        Pickers::setPartnerPicker({});
        line("ms", QStringLiteral("fill-100-goods"), engine, bestMs, QStringLiteral("%1 lines filled").arg(filled));
    }

    // The year's sales detail opened and read: what the print measures print.
    TfrmReportPage *yearSalesDetail()
    {
        // Returns with the page still open and its report run over the year; the caller prints
        // from it and then closes it. Null when the menu item led to another kind of page.
        w.clickMenuItem(QStringLiteral("mmSXCHDetail"));
        auto *page = qobject_cast<TfrmReportPage *>(current());
        if (!page)
            return nullptr;
        settle();
        page->dDate1->setDate(Year1);
        page->dDate2->setDate(Year2);
        page->btnCount->click();
        settle();
        return page;
    }

    // The year's sales detail printed: the preview to its first page and the memory it holds,
    // its last page, then the PDF exported from it against the painting of its pages.
    void preview()
    {
        TfrmReportPage *page = yearSalesDetail();
        if (!page)
            return;
        double firstMs = -1;
        long before = 0, peak = 0;
        int pages = 0, made = 0;
        QElapsedTimer t;
        // Until the view has painted a page: a window not yet shown on the screen paints
        // nothing when asked to.
        const auto painted = [&t](TfrmPreview *p, int page) {
            // Keeps painting and handling events until the page wanted is among those shown. The
            // limit of 60 seconds runs from the start of `t`, the click on btnYes, so the waits
            // for the first and the last page share it.
            for (;;) {
                p->frPreview->viewport()->repaint();
                const std::vector<int> shown = p->frPreview->shownPages();
                if (std::find(shown.begin(), shown.end(), page) != shown.end() || t.nsecsElapsed() > 60e9)
                    return;
                QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            }
        };
        // The handlers are set before the clicks because a click doesn't return while the dialog
        // it opens is up. btnPrint opens the report dialog and runs the outer handler; its btnYes
        // opens the preview and runs the inner one. Each closes its dialog, or the click
        // underneath would hang.
        onNextModal<TfrmReport>([&](TfrmReport *r) {
            onNextModal<TfrmPreview>([&](TfrmPreview *p) {
                painted(p, 0);
                firstMs = t.nsecsElapsed() / 1e6;
                // Read before paging on: the number of pages made by now shows how much work stood
                // before the first one was painted.
                pages = r->LastDocument ? r->LastDocument->pageCount() : 0;
                made = r->LastDocument ? r->LastDocument->pagesMade() : 0;
                // goToPage counts pages from 1 and shownPages from 0, so the last page is `pages`
                // here and pages - 1 in the wait after it.
                p->goToPage(pages);
                painted(p, pages - 1);
                settle();
                // Read while the preview is still open and after its last page was painted, so the
                // peak covers paging through to the end.
                peak = procStatusKb("VmHWM:");
                p->accept();
            });
            resetPeak();
            // The baseline is taken after the peak was reset and freed memory given back; both
            // memory figures are differences from it. The clock starts last, so reading them isn't
            // timed.
            before = vmRssKb();
            t.start();
            r->btnYes->click();
            // A report dialog still up after the preview would keep the click on btnPrint from
            // returning.
            if (r->isVisible())
                r->reject();
        });
        page->btnPrint->click();
        settle();
        const long after = vmRssKb();
        line("ms", QStringLiteral("preview-first"), engine, firstMs,
             QStringLiteral("%1 pages, %2 of them made by then").arg(pages).arg(made));
        line("MB", QStringLiteral("preview"), engine, (peak - before) / 1024.0, QStringLiteral("the peak over the run before"));
        line("MB", QStringLiteral("preview-kept"), engine, (after - before) / 1024.0, QStringLiteral("held once it closed"));

        // The same report laid out again: its PDF against the same pages painted on a PDF
        // writer (what the painting costs), in turns. Both make the pages as they paint them.
        double pdfMs = 1e30, paintMs = 1e30, layoutMs = 0;
        QString sizes;
        // Opens the report dialog a second time but goes round its preview: prepareReport() hands
        // over the document, and the dialog is dismissed at once. `doc` holds the document for the
        // rounds below.
        onNextModal<TfrmReport>([&](TfrmReport *r) {
            QElapsedTimer laid;
            laid.start();
            const auto doc = r->prepareReport();
            layoutMs = laid.nsecsElapsed() / 1e6;
            r->reject();
            if (!doc)
                return;
            const QString plain = folder + QStringLiteral("/plain.pdf"), file = folder + QStringLiteral("/detail.pdf");
            // At least one round, since the file sizes and the ratio below come from what it
            // writes. Both files are removed first, so neither side writes over an old one.
            for (int round = 0; round < std::max(1, rounds); ++round) {
                QFile::remove(plain);
                QFile::remove(file);
                paintMs = std::min(paintMs, 1e3 * seconds([&] {
                    QPdfWriter pw(plain);
                    pw.setResolution(600);
                    // The page takes the document's size in millimetres and no margins, so the
                    // painted area is the whole sheet.
                    pw.setPageSize(QPageSize(QSizeF(doc->width, doc->height), QPageSize::Millimeter));
                    pw.setPageMargins(QMarginsF(0, 0, 0, 0));
                    QString why;
                    report::paintDocument(*doc, &pw, &why);
                }));
                QString why;
                pdfMs = std::min(pdfMs, 1e3 * seconds([&] {
                    if (!report::writePdf(*doc, file, &why))
                        std::fprintf(stderr, "the PDF was not written: %s\n", qPrintable(why));
                }));
            }
            sizes = QStringLiteral("PDF %1 kB, plain %2 kB").arg(QFileInfo(file).size() / 1024).arg(QFileInfo(plain).size() / 1024);
        });
        page->btnPrint->click();
        settle();
        w.CloseAllPages();
        settle();
        std::printf("ratio pdf %s: %.2f   (%.1f ms against %.1f ms painting its pages; %s; ready to make its pages in %.1f ms)\n", engine,
                    paintMs > 0 ? pdfMs / paintMs : 0.0, pdfMs, paintMs, qPrintable(sizes), layoutMs);
        std::fflush(stdout);
    }

    // The year's sales detail exported to PDF from its preview, through the preview's own
    // export (its progress window among it): the time a page and the longest stall; and the
    // preview paged to its last page, its longest stall.
    void pdfExport()
    {
        TfrmReportPage *page = yearSalesDetail();
        if (!page)
            return;
        int pages = 0;
        Stall exported, paged;
        onNextModal<TfrmReport>([&](TfrmReport *r) {
            onNextModal<TfrmPreview>([&](TfrmPreview *p) {
                pages = r->LastDocument ? r->LastDocument->pageCount() : 0;
                // The condition paints the view itself and then looks for the last page among
                // those shown. That painting happens within the watched loop, so it counts towards
                // the stall like any other work.
                paged = watchStall([&] { p->goToPage(pages); },
                                   [&] {
                                       p->frPreview->viewport()->repaint();
                                       const std::vector<int> shown = p->frPreview->shownPages();
                                       return std::find(shown.begin(), shown.end(), pages - 1) != shown.end();
                                   });
                const QString file = folder + QStringLiteral("/exported.pdf");
                QFile::remove(file);
                // The export asks for a file name and is given this one by BenchDialogs, without a
                // dialog.
                dialogs.files = {file};
                bool done = false;
                // exportTo() comes back when the export is over, so the flag set after it marks
                // the end. Events handled by the progress window meanwhile let the watch's timer
                // tick, which is how gaps inside the export are seen.
                exported = watchStall([&] {
                    p->exportTo(TfrmPreview::Export::Pdf);
                    done = true;
                },
                                      [&] { return done; });
                QFile::remove(file);
                p->accept();
            });
            r->btnYes->click();
            if (r->isVisible())
                r->reject();
        });
        page->btnPrint->click();
        settle();
        w.CloseAllPages();
        settle();
        // Without a document there are no pages to divide by, and the line is left out.
        if (pages > 0)
            line("ms", QStringLiteral("pdf-page"), engine, exported.totalMs / pages,
                 QStringLiteral("%1 pages in %2 ms").arg(pages).arg(exported.totalMs, 0, 'f', 0));
        line("ms", QStringLiteral("longest-stall pdf-export-progress"), engine, exported.longestMs);
        line("ms", QStringLiteral("longest-stall preview"), engine, paged.longestMs, QStringLiteral("to its last page"));
    }

    // The stock view exported to Excel through its button: the whole export and the longest
    // stall (its progress window shows after a moment).
    void stockExport()
    {
        w.clickMenuItem(QStringLiteral("mmViewStock"));
        auto *page = qobject_cast<TfrmBaseQueryManager *>(current());
        if (!page)
            return;
        settle();
        const QString file = folder + QStringLiteral("/stock.xlsx");
        double best = 1e30, stall = 0;
        for (int r = 0; r < rounds; ++r) {
            // Removed before each round so that the check after it tells whether this round wrote
            // the file, not an earlier one.
            QFile::remove(file);
            dialogs.files = {file};
            dialogs.prompts.clear();
            bool done = false;
            const Stall s = watchStall([&] {
                page->btnExcel->click();
                done = true;
            },
                                       [&] { return done; });
            // The stall reported is the one of the fastest round, so that the two figures describe
            // the same run, rather than the smallest stall of all rounds.
            if (s.totalMs < best) {
                best = s.totalMs;
                stall = s.longestMs;
            }
            if (!QFileInfo::exists(file))
                std::fprintf(stderr, "the stock view was not exported: %s\n", qPrintable(dialogs.prompts.join(QLatin1Char('|'))));
        }
        QFile::remove(file);
        w.CloseAllPages();
        settle();
        line("ms", QStringLiteral("export-stock-view"), engine, best);
        line("ms", QStringLiteral("longest-stall export-stock-view-progress"), engine, stall);
    }

    // 重算库存 over the book: the recount itself against a bare statement doing its grouping
    // (the same lines summed by warehouse and goods), and the longest stall from its button.
    void recount()
    {
        db::Connection &c = dm->ADOCon;
        double ms = 1e30, bare = 1e30;
        for (int r = 0; r < rounds; ++r) {
            ms = std::min(ms, 1e3 * seconds([&] { StockTools::recount(c); }));
            bare = std::min(bare, 1e3 * seconds([&] {
                // The legs are built anew in each round and their SQL joined into one derived
                // table, whose Leg column tells which leg a row came from.
                const std::vector<Movement> legs = StockMovement::legs();
                db::Binds binds;
                QStringList signs;
                // Builds the sign of each leg as a CASE over its position in the vector: a first
                // leg that adds and a second that takes away give "WHEN 0 THEN 1 WHEN 1 THEN -1".
                // The positions must match the Leg numbers in the SQL below, so both are made from
                // the same vector.
                for (size_t i = 0; i < legs.size(); ++i)
                    signs << QStringLiteral("WHEN %1 THEN %2").arg(i).arg(legs[i].leg.sign < 0 ? -1 : 1);
                // lineQuantitiesSql also fills `binds` while the text is put together, so the
                // values can be bound only after the query has been constructed.
                db::Query q(c, QStringLiteral("SELECT CKID, SpCode, SUM(CASE Leg %1 END * Qty) AS Qty FROM (%2) m "
                                              "GROUP BY CKID, SpCode")
                                   .arg(signs.join(QLatin1Char(' ')), StockMovement::lineQuantitiesSql(legs, {}, binds)));
                q.binds(binds).exec();
                int rows = 0;
                // Reading all the rows makes the engine finish the grouping, so the time covers
                // the whole result and not just its start.
                while (q.next())
                    rows += q.value(2).isValid() ? 1 : 0;
            }));
        }
        line("ms", QStringLiteral("recount"), engine, ms);
        line("ratio", QStringLiteral("recount"), engine, bare > 0 ? ms / bare : 0,
             QStringLiteral("%1 ms against %2 ms for the bare grouping").arg(ms, 0, 'f', 1).arg(bare, 0, 'f', 1));
        // The second half goes through the page's button, because the stall is about the window:
        // the direct calls above run no event loop to watch.
        w.clickMenuItem(QStringLiteral("mmViewStock"));
        auto *page = qobject_cast<TfrmViewStock *>(current());
        if (!page)
            return;
        settle();
        dialogs.prompts.clear();
        bool done = false;
        const Stall s = watchStall([&] {
            page->ToolButton1->click();
            done = true;
        },
                                   [&] { return done; });
        // The finishing message was caught by BenchDialogs. When it's missing, the recount didn't
        // reach its end, and what was said instead goes to stderr beside the figure.
        if (!dialogs.prompts.join(QLatin1Char('|')).contains(QStringLiteral("计算完成")))
            std::fprintf(stderr, "recount: %s\n", qPrintable(dialogs.prompts.join(QLatin1Char('|'))));
        w.CloseAllPages();
        settle();
        line("ms", QStringLiteral("longest-stall recount"), engine, s.longestMs, QStringLiteral("under a please-wait window"));
    }

    // Null when the current page has no such list, so callers must test it before painting.
    QWidget *currentGrid() const
    {
        auto *page = qobject_cast<TfrmBaseQueryManager *>(current());
        return page ? page->DBGrid->viewport() : nullptr;
    }
    // Whether the current page's list is read to its last row.
    bool currentRead() const
    {
        auto *page = qobject_cast<TfrmBaseQueryManager *>(current());
        const db::DataSet *ds = page ? page->DBGrid->dataSet() : nullptr;
        // Counts as read when there is no list page or no data set, so that a wait on it ends at
        // once instead of running to the time limit.
        return !ds || !ds->Reading();
    }
    void stallLine(const QString &name, double best, bool finished)
    {
        line("ms", QStringLiteral("longest-stall ") + name, engine, best,
             finished ? QStringLiteral("the longest the window did not answer until the last row was read")
                      : QStringLiteral("NOT read to its end"));
    }

    // A report page opened from its menu item, its dates set to the year.
    TfrmBaseQueryLeftManager *openOverYear(const QString &item)
    {
        // Opening and setting the dates happen here, outside any watch, so reportStall() sees the
        // query alone. reportOpening() puts the menu click inside its watch instead.
        w.clickMenuItem(item);
        auto *page = qobject_cast<TfrmBaseQueryLeftManager *>(current());
        if (!page)
            return nullptr;
        settle();
        page->dDate1->setDate(Year1);
        page->dDate2->setDate(Year2);
        return page;
    }

    // The longest the window did not answer from a report's 生成报表 click over the year to its
    // last row read.
    void reportStall(const QString &item)
    {
        double best = 1e30;
        bool finished = true;
        for (int r = 0; r < rounds; ++r) {
            TfrmBaseQueryLeftManager *page = openOverYear(item);
            if (!page)
                return;
            // The click's own synchronous part counts, and the watch goes on through the
            // background reading until currentRead() holds.
            const Stall s = watchStall([&] { page->btnCount->click(); }, [&] { return currentRead(); });
            best = std::min(best, s.longestMs);
            // One round that ran out of time marks the whole figure as not read to its end, even
            // if others finished.
            finished = finished && s.finished;
            w.CloseAllPages();
            settle();
        }
        stallLine(QStringLiteral("report-") + item, best, finished);
    }

    // The stock view opened, to its last row read.
    void stockStall()
    {
        double best = 1e30;
        bool finished = true;
        for (int r = 0; r < rounds; ++r) {
            // The menu click is the watched action here, so building the page is part of the
            // stall.
            const Stall s = watchStall([&] { w.clickMenuItem(QStringLiteral("mmViewStock")); }, [&] { return currentRead(); });
            best = std::min(best, s.longestMs);
            finished = finished && s.finished;
            w.CloseAllPages();
            settle();
        }
        stallLine(QStringLiteral("stock-view"), best, finished);
    }

    // A report page opened from its menu item to its first painted rows, then its 生成报表 with
    // the dates it opens with: each to its first painted rows, and the longest stall of each
    // to its last row read.
    void reportOpening(const QString &item)
    {
        // A round opens the page twice. The first time gives the two times to first paint; the
        // second gives the two stalls, which need the list read to its end and would otherwise mix
        // with the timing.
        double openMs = 1e30, queryMs = 1e30, openStall = 1e30, queryStall = 1e30;
        bool finished = true;
        for (int r = 0; r < rounds; ++r) {
            QElapsedTimer t;
            t.start();
            w.clickMenuItem(item);
            if (QWidget *grid = currentGrid())
                grid->repaint();
            openMs = std::min(openMs, t.nsecsElapsed() / 1e6);
            auto *page = qobject_cast<TfrmBaseQueryLeftManager *>(current());
            if (!page)
                return;
            // Rows of the opening list still to come are read now, so that dropping or reading
            // them doesn't weigh on the query timed next.
            if (db::DataSet *ds = page->DBGrid->dataSet())
                ds->FetchAll();
            settle();
            t.restart();
            page->btnCount->click();
            page->DBGrid->viewport()->repaint();
            queryMs = std::min(queryMs, t.nsecsElapsed() / 1e6);
            w.CloseAllPages();
            settle();

            Stall s = watchStall([&] { w.clickMenuItem(item); }, [&] { return currentRead(); });
            openStall = std::min(openStall, s.longestMs);
            finished = finished && s.finished;
            // The page is looked up again because the one from the first half was closed and
            // deleted above; its pointer must not be used any more.
            page = qobject_cast<TfrmBaseQueryLeftManager *>(current());
            if (!page)
                return;
            s = watchStall([&] { page->btnCount->click(); }, [&] { return currentRead(); });
            queryStall = std::min(queryStall, s.longestMs);
            finished = finished && s.finished;
            w.CloseAllPages();
            settle();
        }
        line("ms", QStringLiteral("open-report-") + item, engine, openMs, QStringLiteral("menu item to its first painted rows"));
        line("ms", QStringLiteral("default-query-report-") + item, engine, queryMs,
             QStringLiteral("生成报表 with the dates it opens with, to its first painted rows"));
        stallLine(QStringLiteral("open-report-") + item, openStall, finished);
        stallLine(QStringLiteral("default-query-report-") + item, queryStall, finished);
    }

    // A search typed in the goods picker of a bill's warehouse: from the keys to its list's
    // first rows painted with the current goods' stock shown beside them.
    void pickerSearch()
    {
        // The book's goods in the state the picker lists (the run's own copy of the book).
        dm->ADOCon.exec(QStringLiteral("UPDATE ZlSpInfo SET SpState = :s"), {{QStringLiteral(":s"), QStringLiteral("启用")}});
        // Shown with show() and not run as a modal dialog, so the keys can be sent from this
        // function and the list painted in the same flow.
        TfrmSelectSp dlg;
        dlg.BillType = QStringLiteral("SX");
        dlg.FCKID = 1;
        dlg.resize(1200, 800);
        dlg.show();
        // Keyboard focus takes hold only in an active window, and offscreen no window manager
        // makes the dialog one.
        QApplication::setActiveWindow(&dlg);
        settle();
        double best = 1e30;
        for (int r = 0; r < std::max(rounds, 3); ++r) {
            dm->dsQrySelectSp.FetchAll();   // the list before is whole: nothing of it is left to drop
            dlg.edtSpKey->setFocus();
            dlg.edtSpKey->clear();
            // Emptied before the search, so that the stock text printed at the end was put there
            // by the last round and isn't left over from an earlier one.
            dlg.lbckqty->clear();
            QElapsedTimer t;
            t.start();
            // QTest delivers the keys directly, before it returns, so the clock covers their
            // handling and not a wait in the event queue.
            QTest::keyClicks(dlg.edtSpKey, QStringLiteral("1"));
            QTest::keyClick(dlg.edtSpKey, Qt::Key_Return);
            dlg.gdGrid->viewport()->repaint();
            best = std::min(best, t.nsecsElapsed() / 1e6);
        }
        line("ms", QStringLiteral("picker-search"), engine, best,
             QStringLiteral("%1 goods read at first, %2").arg(dm->dsQrySelectSp.LoadedCount()).arg(dlg.lbckqty->text()));
        dlg.reject();
        // The data set belongs to the data module and outlives the dialog, so it's closed here
        // rather than left open for the next measure.
        dm->dsQrySelectSp.Close();
        settle();
    }

    // BIGBOOK_ONLY (a comma list of "reports", "stock", "picker", "bills", "fill", "preview", "pdf",
    // "stock-export", "recount", or menu items)
    // keeps the run to those measures.
    static bool wanted(const QString &group, const QString &item = {})
    {
        // Names are compared whole: "reports" runs all the report items, while "N30" runs that
        // item alone. An unset or empty variable leaves the list empty and everything runs.
        const QStringList only = qEnvironmentVariable("BIGBOOK_ONLY").split(QLatin1Char(','), Qt::SkipEmptyParts);
        return only.isEmpty() || only.contains(group) || (!item.isEmpty() && only.contains(item));
    }

    void all()
    {
        // The items come from the report catalogue, so a report added there is measured without a
        // change here; the two appended below are not taken from it. The stock recount stands at
        // the end, after the measures that read the stock.
        QStringList items;
        for (const report::ReportDef &d : ReportPages::all())
            items << d.menuName;
        items << QStringLiteral("mmInOutDetail") << QStringLiteral("N30");
        for (const QString &item : items)
            if (wanted(QStringLiteral("reports"), item)) {
                report(item);
                reportStall(item);
            }
        for (const char *item : {"N30", "mmYearSaleReport"})
            if (wanted(QStringLiteral("reports"), QString::fromLatin1(item)))
                reportOpening(QString::fromLatin1(item));
        if (wanted(QStringLiteral("stock"))) {
            stockView();
            stockStall();
        }
        if (wanted(QStringLiteral("picker")))
            pickerSearch();
        if (wanted(QStringLiteral("bills"))) {
            openBill(QStringLiteral("SX.L100"), QStringLiteral("open-100-lines"));
            openBill(QStringLiteral("SX.L1000"), QStringLiteral("open-1000-lines"));
        }
        if (wanted(QStringLiteral("fill")))
            fillHundred();
        if (wanted(QStringLiteral("preview")))
            preview();
        if (wanted(QStringLiteral("pdf")))
            pdfExport();
        if (wanted(QStringLiteral("stock-export")))
            stockExport();
        if (wanted(QStringLiteral("recount")))
            recount();
    }
};

// Runs a PostgreSQL tool to its end with no time limit. A tool that can't be started makes
// waitForFinished return false, so that case is reported like a failing exit code. The password is
// passed in the environment, as the tools take none as an argument.
bool run(const QString &program, const QStringList &args, const db::ConnectParams &p)
{
    QProcess proc;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("PGPASSWORD"), p.password);
    proc.setProcessEnvironment(env);
    proc.start(program, args);
    if (!proc.waitForFinished(-1) || proc.exitCode() != 0) {
        std::fprintf(stderr, "%s failed: %s\n", qPrintable(program), proc.readAllStandardError().constData());
        return false;
    }
    return true;
}

// Shared by pg_dump and pg_restore. For the latter -d is essential: without a database to connect
// to, it would write the SQL out instead of loading it.
QStringList serverArgs(const db::ConnectParams &p)
{
    return {QStringLiteral("-h"), p.host, QStringLiteral("-p"), QString::number(p.port), QStringLiteral("-U"), p.user,
            QStringLiteral("-d"), p.database};
}

} // namespace

int main(int argc, char **argv)
{
    // Must be set before the QApplication is made, which picks its platform then.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // The argument wins over BIGBOOK_SCALE, and with neither the full book is used.
    const double scale = argc > 1 ? std::atof(argv[1])
                         : qEnvironmentVariableIsSet("BIGBOOK_SCALE") ? qEnvironmentVariable("BIGBOOK_SCALE").toDouble()
                                                                      : 1.0;
    const int rounds = qEnvironmentVariableIsSet("BIGBOOK_ROUNDS") ? qEnvironmentVariableIntValue("BIGBOOK_ROUNDS") : 2;
    QApplication app(argc, argv);
    previousHandler = qInstallMessageHandler(quietPlatform);
    installSystemDialogs();
    BenchDialogs dialogs;
    // Set before any window exists, so that no box can open and wait for an answer. It's taken
    // back before main() ends, because `dialogs` is a local object.
    Dialogs::setHandler(&dialogs);
    ReportPrinting::install();
    QTemporaryDir dir;
    // The trailing slash belongs to the value, since file names are simply appended to it, here
    // and below.
    G.AppDir = dir.path() + QLatin1Char('/');
    QDir().mkpath(G.AppDir + QStringLiteral("GridDB"));
    QDir().mkpath(G.AppDir + QStringLiteral("Reports"));
    const QString reports = QCoreApplication::applicationDirPath() + QStringLiteral("/Reports/");
    // The report files are copied into the run's own folder, so anything a run changes there is
    // gone with it and the originals beside the program stay as they are.
    for (const QString &f : QDir(reports).entryList(QDir::Files))
        QFile::copy(reports + f, G.AppDir + QStringLiteral("Reports/") + f);
    // Comes before bookStamp() and the creation of either book, as both work from the declared
    // tables.
    declareAccountSetSchema();
    // A fixed day inside the book's last year, so that pages opening with dates around today ask
    // for the same rows whenever the benchmark is run.
    Clock::set(QDateTime(QDate(2025, 12, 20), QTime(9, 0)));
    G.LoginUserName = QStringLiteral("操作员");
    G.SysTip = 0;
    G.FirstRun = 1;
    G.StartWarningPending = 0;
    Tdm module;
    dm = &module;
    const QString stamp = bookStamp(scale);
    std::printf("book scale %g (kept as %s/book-%s)\n", scale, qPrintable(keptFolder()), qPrintable(stamp));
    std::fflush(stdout);

    // Makes a new main window for each engine. All pages are closed and deleted before it returns,
    // because the caller then resets the data sets and closes the connection they were using.
    auto measure = [&](const char *engine) {
        TfrmMain w;
        w.resize(1400, 900);
        w.show();
        settle();
        Measures{w, dialogs, engine, rounds, dir.path()}.all();
        w.CloseAllPages();
        settle();
    };
    int rc = 0;
    try {
        // SQLite: the kept file copied, so that what a run writes never reaches the next.
        const QString kept = keptFolder() + QStringLiteral("/book-") + stamp + QStringLiteral(".MDB");
        if (!QFileInfo::exists(kept)) {
            // Built under another name and renamed when finished, so a run broken off halfway
            // leaves a .part file and not something that passes for the kept book. Such a leftover
            // is removed before the next attempt.
            const QString making = kept + QStringLiteral(".part");
            QFile::remove(making);
            Schema::createSQLiteFile(making, Schema::Scope::AccountSet);
            db::Connection c;
            c.open({db::Engine::SQLite, making});
            const double made = seconds([&] { Book(c, scale).make(); });
            // Closed before the rename, so the finished file is moved with no connection open on
            // it.
            c.close();
            QFile::rename(making, kept);
            std::printf("SQLite book made in %.1f s\n", made);
        }
        const QString file = G.AppDir + QStringLiteral("bigbook.MDB");
        QFile::copy(kept, file);
        // QFile::copy takes the permissions along; a kept book made read-only would give a copy
        // the measures can't write to.
        QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        std::printf("SQLite book: %lld MB\n", QFileInfo(file).size() >> 20);
        module.ADOCon.open({db::Engine::SQLite, file});
        // Set before measure(), so the main window is built with the mode that fits the engine:
        // Single for the file, Network for the server.
        G.DBType = Globals::Single;
        measure("SQLite");
        module.ResetDataSets();
        module.ADOCon.close();

        db::ConnectParams p;
        if (benchServer(&p)) {
            const QString database = QStringLiteral("varnel_bench_bigbook");
            // Connected to the server's "postgres" database and kept open to the end, since a
            // database can't be dropped over a connection to itself.
            db::Connection admin;
            admin.open(p);
            const db::ConnectParams b = emptyDatabase(admin, p, database);
            const QString dump = keptFolder() + QStringLiteral("/book-") + stamp + QStringLiteral(".pgdump");
            if (QFileInfo::exists(dump)) {
                // Four parallel jobs are possible because the dump is in the custom format,
                // written with -Fc below. pg_restore fills the empty database made above, tables
                // included, so Schema::create isn't called on this path.
                if (!run(QStringLiteral("pg_restore"), serverArgs(b) + QStringList{QStringLiteral("-j"), QStringLiteral("4"), dump}, b))
                    return 1;
                db::Connection c;
                c.open(b);
                // Brings the statistics up to date as make() does for a book built on the spot, so
                // that the planner has the same ground on both paths.
                c.exec(QStringLiteral("ANALYZE"));
            } else {
                db::Connection c;
                c.open(b);
                Schema::create(c, Schema::Scope::AccountSet);
                const double made = seconds([&] { Book(c, scale).make(); });
                std::printf("PostgreSQL book made in %.1f s\n", made);
                // Only a whole dump is kept: a failed one would be restored as the book next time.
                if (run(QStringLiteral("pg_dump"),
                        serverArgs(b) + QStringList{QStringLiteral("-Fc"), QStringLiteral("-f"), dump + QStringLiteral(".part")}, b))
                    QFile::rename(dump + QStringLiteral(".part"), dump);
                else
                    QFile::remove(dump + QStringLiteral(".part"));
            }
            // Opened once the database is whole, whether restored or built.
            module.ADOCon.open(b);
            G.DBType = Globals::Network;
            measure("PostgreSQL");
            module.ResetDataSets();
            module.ADOCon.close();
            // FORCE ends any session still connected, which would otherwise make the drop fail.
            // After an error this is skipped, and emptyDatabase() removes the remains on the next
            // run.
            admin.exec(QStringLiteral("DROP DATABASE %1 WITH (FORCE)").arg(database));
        }
    } catch (const db::DbError &e) {
        std::fprintf(stderr, "%s\n", e.what());
        rc = 1;
    }
    Dialogs::setHandler(nullptr);
    dm = nullptr;
    return rc;
}
