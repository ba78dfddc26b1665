/*
 * Drives the report pages as a user would, by clicks on their buttons, filters and column titles,
 * and checks rows, footers, messages, prints, exports and saved layouts. The fixture seeds two
 * audited bills and a draft for March 2025 and replaces the partner picker with a fixed answer;
 * open() shows a page and keeps it for TearDown to delete. Several tests catch a page after its
 * first rows and before the rest, either to see that an action completes the read or to make that
 * later read fail. Injected read failures, print handlers and printers are global, so TearDown
 * resets them.
 */
#include "core/forms/Pickers.h"
#include "core/forms/ReportPrinting.h"
#include "core/forms/TfrmReport.h"
#include "core/system/Clock.h"
#include "core/system/IniFile.h"
#include "platform/report/Output.h"
#include "platform/ui/DBGridEh.h"
#include "platform/xlsx/Workbook.h"
#include "reports/ReportPages.h"
#include "reports/TfrmReportPage.h"
#include "finance/TfrmSXSKBill.h"
#include "sales/TfrmSXCHBill.h"
#include "shell/TfrmMain.h"
#include "tests/common/Fixtures.h"
#include "tests/common/PdfTools.h"
#include "tests/reports/ReportMix.h"
#include "tests/shell/ModalDriver.h"

#include <QCheckBox>
#include <algorithm>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSet>
#include <QTabBar>
#include <QTest>
#include <QToolButton>

namespace {

// Records what a report's print was given, instead of a printer.
struct ReportCounter : report::PrintHandler {
    // Bills are refused; the tests here that install this handler print reports.
    bool printBill(TBillType, const QString &) override { return false; }
    bool printBillData(TBillType, db::DataSet &, db::DataSet &) override { return false; }
    bool printReport(TBillType, const QDate &, const QDate &, const DBGridEh &grid) override
    {
        // A grid still being read counts as -1, so a print that was handed only the first rows
        // cannot pass for a complete one.
        rows = grid.dataSet()->Reading() ? -1 : grid.dataSet()->LoadedCount();
        return true;
    }
    int rows = 0;
};

// What needs every row of a report: each started while the rest is still to be read.
struct WholePath {
    // Names the way in the failure trace.
    const char *name;
    // Runs against a page whose report has just been started. What it does must lead to the end of
    // the read, or to its failure, before it returns.
    std::function<void(TfrmReportPage *)> start;
};

// Fixture for the page tests. It starts on the account set of its base class; tests for the server
// call usePostgres() and then seed() again, because the first seed went into the other database.
class ReportPagesTest : public AccountSetTest {
protected:
    void SetUp() override
    {
        AccountSetTest::SetUp();
        G.LoginUserName = QStringLiteral("操作员甲");
        G.SysTip = 0;
        G.FirstRun = 1;
        G.StartWarningPending = 0;
        G.CountSet = QStringLiteral("0.00");
        // Pages open on the month of this clock, 1 to 31 March 2025, which is why the seeded bills
        // are dated in March.
        Clock::set(QDateTime(QDate(2025, 3, 15), QTime(9, 0)));
        seed();
        // Answers at once with partner K1, so ticking the filter and opening its box needs no
        // dialog.
        Pickers::setPartnerPicker([](QWidget *) -> std::optional<Pickers::Partner> {
            Pickers::Partner p;
            p.CusCode = QStringLiteral("K1");
            p.CusName = QStringLiteral("单位K1");
            return p;
        });
    }
    // The month's bills: two audited, one draft.
    void seed()
    {
        // Expected figures below rest on these bills: audited lines of 2, 1 and 4 pieces make 3
        // rows and 7.00, of which K1 has 2 rows and 3.00. The draft adds one row of 8, for 4 rows
        // and 15.00 in all.
        for (const char *c : {"A1", "A2"})
            ReportMix::goods(con(), QString::fromLatin1(c), 1);
        const QDateTime d(QDate(2025, 3, 10), QTime(0, 0));
        ReportMix::store(con(), {QStringLiteral("SXCH"), QStringLiteral("SX.20250310-00001"), d, QStringLiteral("K1"),
                                 QStringLiteral("张三"), 1, true, {{QStringLiteral("A1"), 2, 10}, {QStringLiteral("A2"), 1, 5}}});
        ReportMix::store(con(), {QStringLiteral("SXCH"), QStringLiteral("SX.20250310-00002"), d, QStringLiteral("K2"),
                                 QStringLiteral("李四"), 1, true, {{QStringLiteral("A1"), 4, 10}}});
        ReportMix::store(con(), {QStringLiteral("SXCH"), QStringLiteral("SX.20250310-00003"), d, QStringLiteral("K1"),
                                 QStringLiteral("张三"), 1, false, {{QStringLiteral("A2"), 8, 5}}});
    }
    void TearDown() override
    {
        // Cleared first, so that nothing read while the pages are taken down still throws.
        db::DataSet::setLaterReadFault({});
        // Pages are plain pointers owned by this list and go before the main window does.
        for (QWidget *p : pages)
            delete p;
        pages.clear();
        w.reset();
        // Runs the deletions that deleteLater() has queued, while the account set they may use is
        // still there.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        Pickers::clear();
        // The handler and the printers live on the stack of a test body that has ended, so both
        // pointers have to be dropped before the next test.
        report::setPrintHandler(nullptr);
        report::Printers::install(nullptr);
        Clock::reset();
        AccountSetTest::TearDown();
    }
    TfrmReportPage *open(const char *cls)
    {
        // The page is entered in the list before it is shown, so TearDown deletes it even if the
        // test stops early.
        auto *p = new TfrmReportPage(ReportPages::byClass(QString::fromLatin1(cls)));
        pages.push_back(p);
        p->resize(1400, 800);
        p->show();
        // The detail page already has its rows after this, without a click on 生成报表.
        QCoreApplication::processEvents();
        return p;
    }
    // An audited assembly of A1 from A2 on the 12th.
    void assembly(const QString &code, const QString &product)
    {
        // Writes header and line directly, audited and with fixed quantities and prices. The
        // product name is the part that varies, because the width tests need names of different
        // length.
        db::Query h(con(), QStringLiteral("INSERT INTO SPZZ (BillCode, dDate, CKid, ZZMan, OperMan, SHMan, IsSH, SpCode, "
                                          "SpName, SpKg, SpDW, SpQty, SpPrice, SpMoney) VALUES (:c, :d, 1, '张三', 'admin', "
                                          "'admin', :sh, 'A1', :n, '', '个', 1, 1, 1)"));
        h.bind(QStringLiteral(":c"), code).bind(QStringLiteral(":n"), product);
        // With a valid date and a null QTime, QDateTime takes midnight.
        h.bind(QStringLiteral(":d"), QDateTime(QDate(2025, 3, 12), QTime())).bind(QStringLiteral(":sh"), true).exec();
        db::Query l(con(), QStringLiteral("INSERT INTO SPZZ_2 (BillCode, SH, SpCode, SpName, SpQty, SpPrice, SpMoney, CKID) "
                                          "VALUES (:c, 1, 'A2', '配件', 1, 1, 1, 1)"));
        l.bind(QStringLiteral(":c"), code).exec();
    }
    // Sort, print and export, the file of the export at `xlsx`.
    std::vector<WholePath> wholePaths(const QString &xlsx)
    {
        // The dialog answers are queued inside the export's own function, right before its click:
        // callers clear the dialogs before each way, which would wipe answers set up earlier.
        return {{"sort", [](TfrmReportPage *p) { p->DBGrid->titleClick(footerColumn(p, QStringLiteral("销售数量"))); }},
                {"print", [](TfrmReportPage *p) { p->btnPrint->click(); }},
                {"export", [this, xlsx](TfrmReportPage *p) {
                     dialogs->files = {xlsx};
                     dialogs->answers = {false};
                     p->btnExcel->click();
                 }}};
    }
    static void failLaterReads()
    {
        // Makes reads after the first rows throw the text 读取中断, which the error messages are
        // expected to end with. Set it after the report is started, and pass an empty function to
        // switch it off.
        db::DataSet::setLaterReadFault([] { throw db::DbError(QStringLiteral("读取中断")); });
    }
    static int footerColumn(TfrmReportPage *p, const QString &title)
    {
        // The result is the column's logical index, which stays the same when the user moves the
        // column. It is -1 for an unknown title, so tests that depend on a column check for that.
        auto &cols = p->DBGrid->columns();
        for (int i = 0; i < int(cols.size()); ++i)
            if (cols[std::size_t(i)].Title == title)
                return i;
        return -1;
    }
    // Created by the test that needs the main window; empty in the others.
    std::unique_ptr<TfrmMain> w;
    // Each page that open() made and that is still alive. A test that deletes one itself must take
    // it out first, or TearDown deletes it again.
    std::vector<QWidget *> pages;
};

TEST_F(ReportPagesTest, EveryReportItemOpensItsOnePage)
{
    w = std::make_unique<TfrmMain>();
    w->resize(1600, 900);
    w->show();
    QStringList classes;
    for (const report::ReportDef &d : ReportPages::all())
        classes << d.className;
    // The count and the set together show 37 pages with 37 different class names. A new report
    // page means changing both numbers.
    EXPECT_EQ(classes.size(), 37);
    EXPECT_EQ(QSet<QString>(classes.begin(), classes.end()).size(), 37);
    for (const report::ReportDef &d : ReportPages::all()) {
        w->clickMenuItem(d.menuName);
        QWidget *page = w->openPage(d.className);
        ASSERT_NE(page, nullptr) << d.menuName.toStdString();
        EXPECT_EQ(page->windowTitle(), d.caption);
        const int tabs = w->tabs()->count();
        // A second click on the same item has to bring back the same page and leave the number of
        // tabs as it was.
        w->clickMenuItem(d.menuName);
        EXPECT_EQ(w->openPage(d.className), page);
        EXPECT_EQ(w->tabs()->count(), tabs);
    }
    EXPECT_TRUE(dialogs->prompts.empty()) << dialogs->texts().join(QLatin1Char('|')).toStdString();
}

TEST_F(ReportPagesTest, DetailPageFiltersViewsPrintsAndExports)
{
    TfrmReportPage *p = open("TfrmSXCHDetail");
    EXPECT_EQ(p->dDate1->date(), QDate(2025, 3, 1));
    EXPECT_EQ(p->dDate2->date(), QDate(2025, 3, 31));
    ASSERT_EQ(p->dataSet()->RecordCount(), 3);                 // the month's audited lines
    const int qty = footerColumn(p, QStringLiteral("销售数量"));
    EXPECT_EQ(p->DBGrid->footerText(0), QStringLiteral("合计"));
    EXPECT_EQ(p->DBGrid->footerText(qty), QStringLiteral("7.00"));
    // A summed column moved to the front keeps its sum, and no column says "合计" then.
    QHeaderView *h = p->DBGrid->horizontalHeader();
    // footerText() takes the logical index, moveSection() the visible positions, so the place is
    // remembered here to move the column back to it.
    const int qtyAt = h->visualIndex(qty);
    h->moveSection(qtyAt, 0);
    EXPECT_EQ(p->DBGrid->footerText(qty), QStringLiteral("7.00"));
    // The label 合计 belongs to the first visible column. The quantity now stands there with a sum
    // of its own, so the label is shown nowhere.
    EXPECT_TRUE(p->DBGrid->footerText(0).isEmpty());
    h->moveSection(0, qtyAt);
    EXPECT_EQ(p->DBGrid->footerText(0), QStringLiteral("合计"));

    // Tick the partner, pick it, regenerate; untick and the filter is gone though the text stays.
    auto *check = p->findChild<QCheckBox *>(QStringLiteral("btnUnit"));
    auto *combo = p->findChild<QComboBox *>(QStringLiteral("cbbUnit"));
    ASSERT_TRUE(check && combo);
    EXPECT_FALSE(combo->isEnabled());
    check->click();
    EXPECT_TRUE(combo->isEnabled());
    // Opening the box calls the picker set in SetUp, which fills in K1.
    combo->showPopup();
    EXPECT_EQ(combo->currentText(), QStringLiteral("K1)单位K1"));
    EXPECT_EQ(p->dataSet()->RecordCount(), 3);                 // nothing reloads before 生成报表
    p->btnCount->click();
    // K1's audited bill has two lines, 2 + 1 = 3 pieces.
    EXPECT_EQ(p->dataSet()->RecordCount(), 2);
    EXPECT_EQ(p->DBGrid->footerText(qty), QStringLiteral("3.00"));
    p->findChild<QRadioButton *>(QStringLiteral("RadioButton3"))->click();   // a status click reloads
    // RadioButton3 lets drafts in as well, so K1 gains the one line of its draft.
    EXPECT_EQ(p->dataSet()->RecordCount(), 3);
    check->click();
    p->btnCount->click();
    // Without the partner filter all four seeded lines show, the draft included; the print and the
    // export below rely on this state.
    EXPECT_EQ(p->dataSet()->RecordCount(), 4);

    // 查看 opens the row's bill read-only.
    ASSERT_TRUE(p->dataSet()->Locate(QStringLiteral("BillCode"), QStringLiteral("SX.20250310-00002")));
    QString shown;
    bool saveHidden = false;
    // Registered before the click, because the click does not return until the bill's window is
    // closed.
    onNextModal<TfrmSXCHBill>([&](TfrmSXCHBill *f) {
        shown = f->edtCode->text();
        saveHidden = !f->btnSave->isVisible();
        f->close();
    });
    p->btnView->click();
    EXPECT_EQ(shown, QStringLiteral("SX.20250310-00002"));
    EXPECT_TRUE(saveHidden);

    // 打印 prints the rows with both dates.
    QDir().mkpath(path(QStringLiteral("Reports")));
    for (const QString &f : QDir(binDir() + QStringLiteral("/Reports")).entryList({QStringLiteral("*.vrep")}))
        QFile::copy(binDir() + QStringLiteral("/Reports/") + f, path(QStringLiteral("Reports/")) + f);
    // Prints go into PDF files in the test directory, where their text can be read back.
    report::PdfPrinters printers({QStringLiteral("P1")}, m_dir.path());
    report::Printers::install(&printers);
    ReportPrinting::install();
    G.Printer = QStringLiteral("P1");
    onNextModal<TfrmReport>([](TfrmReport *r) {
        r->btnPrint->click();
        // Closes the preview in case printing left it open; otherwise the click on 打印 would not
        // return.
        if (r->isVisible())
            r->reject();
    });
    p->btnPrint->click();
    ASSERT_EQ(printers.files.size(), 1);
    const QString text = PdfTools::text(printers.files.last());
    // The draft's number appears, since the status still lets all bills in.
    EXPECT_TRUE(text.contains(QStringLiteral("SX.20250310-00003"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("2025-03-01"))) << text.toStdString();

    // 导出 writes the grid: read back.
    const QString xlsx = m_dir.filePath(QStringLiteral("detail.xlsx"));
    dialogs->files = {xlsx};
    dialogs->answers = {false};
    p->btnExcel->click();
    const workbook::Sheet sheet = workbook::readSheet(*workbook::open(xlsx), workbook::open(xlsx)->sheetNames().value(0));
    EXPECT_TRUE(sheet.header.contains(QStringLiteral("单据编号")));
    // Four data rows as in the grid; the header is kept apart, so it is not counted.
    EXPECT_EQ(sheet.rows.size(), 4u);
    // The bill date is a date and the audit flag a tick, in the grid and in the sheet alike.
    const int date = footerColumn(p, QStringLiteral("业务日期")), audited = footerColumn(p, QStringLiteral("审核状态"));
    ASSERT_GE(date, 0);
    ASSERT_GE(audited, 0);
    EXPECT_EQ(p->DBGrid->model()->index(0, date).data().toString(), QStringLiteral("2025-03-10"));
    // The flag has no text, only a check state; a printed true or 1 would fail here.
    EXPECT_TRUE(p->DBGrid->model()->index(0, audited).data().toString().isEmpty());
    EXPECT_TRUE(p->DBGrid->model()->index(0, audited).data(Qt::CheckStateRole).isValid());
    const auto dateAt = sheet.header.indexOf(QStringLiteral("业务日期")), flagAt = sheet.header.indexOf(QStringLiteral("审核状态"));
    ASSERT_GE(dateAt, 0);
    ASSERT_GE(flagAt, 0);
    // The type is checked as well as the text, because a date exported as a string would read just
    // the same.
    EXPECT_EQ(sheet.rows[0][std::size_t(dateAt)].type, workbook::Cell::DateTime);
    EXPECT_EQ(sheet.rows[0][std::size_t(dateAt)].text(), QStringLiteral("2025-03-10"));
    EXPECT_EQ(sheet.rows[0][std::size_t(flagAt)].type, workbook::Cell::Boolean);
}

// A receipt's lines: the partner picked, the footer of the amounts, 查看 opens the receipt itself
// read-only, never the bill a line settles.
TEST_F(ReportPagesTest, ReceiptDetailPageOpensTheReceiptItself)
{
    // Set before the page opens, since the masks are taken over when a report is generated.
    G.MoneySet = QStringLiteral("0.00");
    const QDateTime d(QDate(2025, 3, 10), QTime(0, 0));
    // Three receipts with two lines each; the third is a draft. Line two is stored as negative, so
    // a receipt comes to 20 - 5 = 15.
    for (const auto &[code, unit, audited] : {std::tuple{"SK.20250310-00001", "K1", true},
                                             std::tuple{"SK.20250310-00002", "K2", true},
                                             std::tuple{"SK.20250310-00003", "K1", false}})
        ReportMix::storeMoney(con(), {QStringLiteral("SXSK"), QString::fromLatin1(code), d, QString::fromLatin1(unit),
                                      QStringLiteral("张三"), 1, audited, {{QStringLiteral("A1"), 2, 10}, {QStringLiteral("A2"), 1, 5}}});
    TfrmReportPage *p = open("TfrmSXSKDetail");
    EXPECT_EQ(p->windowTitle(), QStringLiteral("销售收款单明细"));
    // Two audited receipts with two lines each.
    ASSERT_EQ(p->dataSet()->RecordCount(), 4);
    const int amount = footerColumn(p, QStringLiteral("收款金额"));
    ASSERT_GE(amount, 0);
    EXPECT_EQ(p->DBGrid->footerText(0), QStringLiteral("合计"));
    EXPECT_EQ(p->DBGrid->footerText(amount), QStringLiteral("30.00"));   // 20 - 5, twice

    auto *check = p->findChild<QCheckBox *>(QStringLiteral("btnUnit"));
    auto *combo = p->findChild<QComboBox *>(QStringLiteral("cbbUnit"));
    ASSERT_TRUE(check && combo);
    EXPECT_EQ(check->text(), QStringLiteral("往来单位"));
    // Receipt lines have no goods, so the page must not offer the goods filter.
    EXPECT_EQ(p->findChild<QCheckBox *>(QStringLiteral("btnSpCode")), nullptr);
    check->click();
    combo->showPopup();
    EXPECT_EQ(combo->currentText(), QStringLiteral("K1)单位K1"));
    p->btnCount->click();
    // One audited receipt of K1 remains.
    EXPECT_EQ(p->dataSet()->RecordCount(), 2);
    p->RadioButton3->click();
    EXPECT_EQ(p->dataSet()->RecordCount(), 4);
    // K1's audited receipt and its draft, again twice 15.
    EXPECT_EQ(p->DBGrid->footerText(amount), QStringLiteral("30.00"));

    // The chosen line settles SX.A2, a number different from that of its receipt; opening the
    // wrong bill would show in the code read below.
    ASSERT_TRUE(p->dataSet()->Locate(QStringLiteral("BusBillCode"), QStringLiteral("SX.A2")));
    const QString receipt = p->dataSet()->AsString(QStringLiteral("BillCode"));
    QString shown;
    bool saveHidden = false;
    onNextModal<TfrmSXSKBill>([&](TfrmSXSKBill *f) {
        shown = f->edtCode->text();
        saveHidden = !f->btnSave->isVisible();
        f->close();
    });
    p->btnView->click();
    EXPECT_EQ(shown, receipt);
    EXPECT_TRUE(saveHidden);
    EXPECT_TRUE(dialogs->prompts.empty()) << dialogs->texts().join(QLatin1Char('|')).toStdString();
}

TEST_F(ReportPagesTest, FailuresAndEmptyResultsAreTold)
{
    TfrmReportPage *p = open("TfrmSXCHDetail");
    // Renaming the line table makes the page's next statement fail, and renaming it back further
    // down shows that the same page recovers.
    con().exec(QStringLiteral("ALTER TABLE SXCH_2 RENAME TO SXCH_X"));
    dialogs->clear();
    p->btnRefresh->click();
    ASSERT_EQ(dialogs->prompts.size(), 1u);
    EXPECT_TRUE(dialogs->texts().value(0).startsWith(QStringLiteral("生成销售出货明细报表出错："))) << dialogs->texts().value(0).toStdString();
    // After the failure the data set is closed, so the old rows do not remain as if they were the
    // new result.
    EXPECT_FALSE(p->dataSet()->Active());
    con().exec(QStringLiteral("ALTER TABLE SXCH_X RENAME TO SXCH_2"));
    p->btnCount->click();
    EXPECT_EQ(p->dataSet()->RecordCount(), 3);

    // The start now lies after the end, 31 March, so the result is empty without being an error.
    // The label 合计 stays in that case, unlike after a failed read.
    p->dDate1->setDate(QDate(2025, 4, 1));
    p->btnCount->click();
    ASSERT_EQ(p->dataSet()->RecordCount(), 0);
    EXPECT_EQ(p->DBGrid->footerText(0), QStringLiteral("合计"));
    dialogs->clear();
    // With no rows each button gives its own message and opens nothing.
    p->btnView->click();
    p->btnPrint->click();
    p->btnExcel->click();
    EXPECT_EQ(dialogs->texts(), (QStringList{QStringLiteral("没有数据可查看。"), QStringLiteral("没有数据可打印。"),
                                             QStringLiteral("没有数据可导出。")}));
}

// A sales detail of 100,002 lines on a server: a sort, a print and an export started while the
// rest is still to be read each give the whole report, its footer the whole sum.
TEST_F(ReportPagesTest, AHundredThousandLinesAreWholeWhateverStartsBeforeTheirReadEnds)
{
    // The table is filled through generate_series and read over a server connection, so the test
    // is skipped where no PostgreSQL is at hand.
    REQUIRE_PG();
    usePostgres();
    // SetUp seeded the first database; the server's needs the same bills.
    seed();
    con().exec(QStringLiteral("INSERT INTO SXCH_2 (BillCode, SH, SpCode, SpName, SpKg, SpColor, SpDw, SpQty, SpPrice, JK, "
                              "JKPrice, SpMoney, SpNote) SELECT 'SX.20250310-00002', n, 'A1', '货品A1', '规格', '', '个', 1, "
                              "10, 1, 10, 10, '' FROM generate_series(2, 100000) AS n"));
    const int lines = 100002;
    ReportCounter printer;
    report::setPrintHandler(&printer);
    TfrmReportPage *p = open("TfrmSXCHDetail");
    const int qty = footerColumn(p, QStringLiteral("销售数量"));
    const QString xlsx = m_dir.filePath(QStringLiteral("whole.xlsx"));
    for (const WholePath &path : wholePaths(xlsx)) {
        SCOPED_TRACE(path.name);
        p->btnCount->click();
        // If the read were already finished here, the checks below would prove nothing about an
        // early start.
        ASSERT_TRUE(p->dataSet()->Reading());
        dialogs->clear();
        path.start(p);
        // The action has to finish the read itself before it returns; no events are awaited here.
        EXPECT_FALSE(p->dataSet()->Reading());
        EXPECT_EQ(p->dataSet()->RecordCount(), lines);
        EXPECT_EQ(p->DBGrid->footerText(qty), QStringLiteral("100006.00"));
    }
    // The handler saw the print once the read was complete; a print in the middle of it would have
    // left -1.
    EXPECT_EQ(printer.rows, lines);
    const auto book = workbook::open(xlsx);
    ASSERT_TRUE(book);
    EXPECT_EQ(workbook::readSheet(*book, book->sheetNames().value(0)).rows.size(), std::size_t(lines));
}

// A failure in the rest of a report, whatever reads it (a sort, a print, an export, the event
// loop, which goes on beside a list box's statement on the server connection): the page's own
// words, no rows, no sums, no file.
TEST_F(ReportPagesTest, AFailureInTheRestOfAReportLeavesNoRowsAndNoSums)
{
    const QString xlsx = m_dir.filePath(QStringLiteral("part.xlsx"));
    // The server comes second, because usePostgres() switches the fixture over for the rest of the
    // test.
    for (const bool server : {false, true}) {
        if (server) {
            REQUIRE_PG();
            usePostgres();
            seed();
        }
        SCOPED_TRACE(server ? "PostgreSQL" : "SQLite");
        // One row in the first screen leaves two of the three lines for the later read, where the
        // failure is placed.
        const SmallFirstScreen oneRow(1);
        TfrmReportPage *p = open("TfrmSXCHDetail");
        std::vector<WholePath> paths = wholePaths(xlsx);
        // Starts nothing and just runs the event loop, which reads the rest on its own.
        paths.push_back({"chunk", [](TfrmReportPage *p) { QTest::qWaitFor([p] { return !p->dataSet()->Reading(); }, 5000); }});
        if (server)
            paths.push_back({"statement", [](TfrmReportPage *p) {
                                 // Opening the warehouse box sends a statement on the connection
                                 // the report is still being read from, so the rest must fail
                                 // cleanly even when another statement comes between.
                                 auto *box = p->findChild<QComboBox *>(QStringLiteral("cbbCK"));
                                 box->showPopup();
                                 box->hidePopup();
                                 QTest::qWaitFor([p] { return !p->dataSet()->Reading(); }, 5000);
                             }});
        for (const WholePath &path : paths) {
            SCOPED_TRACE(path.name);
            p->btnCount->click();
            ASSERT_TRUE(p->dataSet()->Reading());
            dialogs->clear();
            // Set after the click, so that the first row still arrives and only the rest fails.
            failLaterReads();
            path.start(p);
            db::DataSet::setLaterReadFault({});
            // Exactly one message: the failure must not be told again by the action that ran into
            // it.
            EXPECT_EQ(dialogs->texts(), QStringList{QStringLiteral("生成销售出货明细报表出错：读取中断")});
            EXPECT_FALSE(p->dataSet()->Active());
            // The row read before the failure has to go too, for a part of a report could be taken
            // for the whole.
            EXPECT_EQ(p->DBGrid->model()->rowCount(), 0);
            EXPECT_TRUE(p->DBGrid->footerText(footerColumn(p, QStringLiteral("销售数量"))).isEmpty());
            EXPECT_FALSE(QFile::exists(xlsx));
        }
        // With the failure switched off the same page generates all three rows again.
        p->btnCount->click();
        EXPECT_EQ(p->dataSet()->RecordCount(), 3);
    }
}

// A page that fits its columns keeps no width of a failed read's empty grid as the user's.
TEST_F(ReportPagesTest, AFailedRestStoresNoColumnWidths)
{
    // Two names of different length, so the fitted width of the name column depends on which rows
    // were read.
    assembly(QStringLiteral("ZZ.1"), QStringLiteral("短名"));
    assembly(QStringLiteral("ZZ.2"), QStringLiteral("长长长长长长长长长长长长名"));
    // The layout is stored under GridDB in the test directory, which has to exist for that.
    QDir().mkpath(path(QStringLiteral("GridDB")));
    const SmallFirstScreen oneRow(1);
    TfrmReportPage *detail = open("TfrmSpZZDetail");
    detail->btnCount->click();
    ASSERT_TRUE(detail->dataSet()->Reading());
    dialogs->clear();
    failLaterReads();
    QTest::qWaitFor([&] { return !detail->dataSet()->Reading(); }, 5000);
    db::DataSet::setLaterReadFault({});
    EXPECT_EQ(dialogs->texts(), QStringList{QStringLiteral("生成货品组装明细报表出错,请重试：读取中断")});
    // A good read follows the failed one, so the widths are fitted twice before the page is
    // closed.
    detail->btnCount->click();
    EXPECT_EQ(detail->dataSet()->RecordCount(), 2);
    // Closing stores the layout that is read back below.
    detail->close();
    const IniFile ini(path(QStringLiteral("GridDB/frmSpZZDetail.db")));
    int columns = 0;
    for (const DBGridColumn &c : detail->DBGrid->columns()) {
        // Three values for each column, the middle one its width; -1 stands for a width the user
        // has not set.
        const QStringList parts = ini.readString(QStringLiteral("DBGridParams"), c.FieldName).split(QLatin1Char(','));
        ASSERT_EQ(parts.size(), 3) << c.FieldName.toStdString();
        EXPECT_EQ(parts[1], QStringLiteral("-1")) << c.FieldName.toStdString();
        ++columns;
    }
    // Without this the loop could pass over an empty column list and prove nothing.
    EXPECT_GT(columns, 3);
}

TEST_F(ReportPagesTest, StatisticsTypeWaitsAndStatusRegenerates)
{
    TfrmReportPage *p = open("TfrmSXCHCount");
    EXPECT_FALSE(p->btnView->isVisible());
    EXPECT_FALSE(p->btnPrint->isVisible());
    EXPECT_TRUE(p->btnRefresh->isVisible());
    ASSERT_TRUE(p->cbbType);
    EXPECT_FALSE(p->cbbType->isEditable());
    EXPECT_EQ(p->DBGrid->columns().at(0).Title, QStringLiteral("客户编码"));
    // The two audited bills belong to two customers, hence two rows.
    EXPECT_EQ(p->dataSet()->RecordCount(), 2);
    // Choosing another type alone leaves the old columns; they change with the next generation,
    // here through the status click.
    p->cbbType->setCurrentIndex(2);
    EXPECT_EQ(p->DBGrid->columns().at(0).Title, QStringLiteral("客户编码"));
    p->RadioButton3->click();
    EXPECT_EQ(p->DBGrid->columns().at(0).Title, QStringLiteral("商品编码"));
    EXPECT_EQ(p->DBGrid->footerText(0), QStringLiteral("合计"));
    // Drafts are now in: 7 + 8 = 15 pieces.
    EXPECT_EQ(p->DBGrid->footerText(footerColumn(p, QStringLiteral("销售总数量"))), QStringLiteral("15.00"));
}

// Every statistics page, switched through each of its types back and forth, shows the
// grouping's columns in its select's order as the header shows them, one "合计" in the footer.
TEST_F(ReportPagesTest, EveryStatisticsTypeShowsItsColumnsInItsOwnOrder)
{
    for (const report::ReportDef &def : ReportPages::all()) {
        if (def.kind != report::ReportDef::Statistics)
            continue;
        TfrmReportPage *p = open(def.className.toUtf8().constData());
        const int n = int(def.groupings.size());
        for (int step = 0; step < 2 * n; ++step) {
            // Goes up through the types and back down: with three of them 0, 1, 2, 2, 1, 0.
            // Columns left over from the type before would show in either direction.
            const int g = step < n ? step : 2 * n - 1 - step;
            p->cbbType->setCurrentIndex(g);
            p->btnCount->click();
            QStringList expected, shown;
            // The expected order is the grouping columns first, then the sums.
            for (const auto &c : def.groupings[std::size_t(g)].groups)
                expected << c.second;
            for (const auto &c : def.groupings[std::size_t(g)].sums)
                expected << c.second;
            const QHeaderView *h = p->DBGrid->horizontalHeader();
            int totals = 0;
            // Walks the visible positions and skips hidden columns, so it sees the header as the
            // user does rather than the order of the model.
            for (int v = 0; v < h->count(); ++v) {
                const int logical = h->logicalIndex(v);
                if (h->isSectionHidden(logical))
                    continue;
                shown << p->DBGrid->model()->headerData(logical, Qt::Horizontal).toString();
                // The comparison adds 1 for each label found, so a second 合计 or a missing one
                // fails below.
                totals += p->DBGrid->footerText(logical) == QStringLiteral("合计");
            }
            EXPECT_EQ(shown, expected) << def.className.toStdString() << " " << g;
            EXPECT_EQ(totals, 1) << def.className.toStdString() << " " << g;
        }
    }
    // The other stock-in page keeps a view button that does nothing and has no refresh.
    TfrmReportPage *in = open("TfrmSPRKCount");
    EXPECT_TRUE(in->btnView->isVisible());
    EXPECT_FALSE(in->btnRefresh->isVisible());
    EXPECT_FALSE(in->btnPrint->isVisible());
    dialogs->clear();
    in->ViewRecord();
    EXPECT_TRUE(dialogs->prompts.empty());
}

// A statistics page fits every row, the last of 400 included; a detail page keeps the width
// its saved layout gives through "生成报表".
TEST_F(ReportPagesTest, ColumnsFitEveryRowButKeepSavedWidths)
{
    // The letter K and 60 wide characters. It is the partner code of the last bill alone, so a fit
    // that sampled just the first rows would come out too narrow.
    const QString longest = QStringLiteral("K") + QString(60, QChar(0x957F));
    for (int i = 0; i < 400; ++i)
        ReportMix::store(con(), {QStringLiteral("SXCH"), QStringLiteral("SX.20250311-%1").arg(i, 5, 10, QLatin1Char('0')),
                                 QDateTime(QDate(2025, 3, 11), QTime(0, 0)),
                                 i == 399 ? longest : QStringLiteral("C%1").arg(i), QStringLiteral("张三"), 1, true,
                                 {{QStringLiteral("A1"), 1, 1}}});
    TfrmReportPage *stats = open("TfrmSXCHCount");
    stats->btnCount->click();
    ASSERT_GE(stats->dataSet()->RecordCount(), 400);
    int nameColumn = -1;
    for (int c = 0; c < int(stats->DBGrid->columns().size()); ++c)
        if (stats->DBGrid->columns()[std::size_t(c)].Title.contains(QStringLiteral("名称")))
            nameColumn = c;
    ASSERT_GE(nameColumn, 0);
    // store() puts 单位 in front of the code to make the partner's name, so the width must hold that
    // prefix as well.
    EXPECT_GE(stats->DBGrid->columnWidth(nameColumn),
              stats->DBGrid->fontMetrics().horizontalAdvance(QStringLiteral("单位") + longest));

    QDir().mkpath(path(QStringLiteral("GridDB")));
    // A saved layout that gives the bill number a width of 333 and, by UserWidthsOnly, marks the
    // widths in it as the user's.
    writeFile(QStringLiteral("GridDB/frmSpZZDetail.db"), QByteArray("[DBGridParams]\n单据编号=0,333,1\nUserWidthsOnly=1\n"));
    assembly(QStringLiteral("ZZ.1"), QStringLiteral("短名"));
    TfrmReportPage *detail = open("TfrmSpZZDetail");
    detail->btnCount->click();
    ASSERT_GE(detail->dataSet()->RecordCount(), 1);
    EXPECT_EQ(detail->DBGrid->columnWidth(0), 333);
    // A width the user sets holds through the next fits as well.
    detail->DBGrid->setColumnWidth(1, 222);
    detail->btnCount->click();
    detail->btnCount->click();
    EXPECT_EQ(detail->DBGrid->columnWidth(0), 333);
    EXPECT_EQ(detail->DBGrid->columnWidth(1), 222);

    // Closed and opened again, twice, over a longer name: the user's widths hold, the rest
    // fit the rows. A layout of an earlier version, which holds every width, fits anew too.
    const int product = detail->DBGrid->columnIndex(QStringLiteral("成品名称"));
    ASSERT_GE(product, 0);
    const QString longName = QString(40, QChar(0x957F));
    for (int round = 0; round < 3; ++round) {
        // Closing writes the layout, and it has to come before the delete and before round 2
        // replaces the file; a later close would overwrite the replacement.
        detail->close();
        // Taken out of the list before the delete, so TearDown does not free the page a second
        // time.
        pages.erase(std::find(pages.begin(), pages.end(), detail));
        delete detail;
        if (round == 1)
            assembly(QStringLiteral("ZZ.2"), longName);
        // This file has no UserWidthsOnly entry and gives the name a width of 50, which must not
        // be kept.
        if (round == 2)
            writeFile(QStringLiteral("GridDB/frmSpZZDetail.db"), QByteArray("[DBGridParams]\n成品名称=4,50,1\n"));
        detail = open("TfrmSpZZDetail");
        detail->btnCount->click();
        const std::string at = "opening " + std::to_string(round + 2);
        // The 333 and 222 are gone with the replaced file, so they are checked for the first two
        // rounds.
        if (round < 2) {
            EXPECT_EQ(detail->DBGrid->columnWidth(0), 333) << at;
            EXPECT_EQ(detail->DBGrid->columnWidth(1), 222) << at;
        }
        // The long name is stored in round 1 and remains, so rounds 1 and 2 both have to fit it.
        if (round >= 1)
            EXPECT_GE(detail->DBGrid->columnWidth(product), detail->DBGrid->fontMetrics().horizontalAdvance(longName)) << at;
    }
}

// The material detail reports list the raw warehouse, department and category ids.
TEST_F(ReportPagesTest, MaterialDetailShowsItsRawIds)
{
    for (const char *cls : {"TfrmLRCHDetail", "TfrmTLRKDetail"}) {
        TfrmReportPage *p = open(cls);
        for (const char *id : {"ckid", "DepotID", "classID"}) {
            // Looked up by field name, spelled as in each page's definition; these ids have to be
            // visible columns and not just fields of the data set.
            const int c = p->DBGrid->columnIndex(QString::fromLatin1(id));
            ASSERT_GE(c, 0) << cls << " " << id;
            EXPECT_FALSE(p->DBGrid->isColumnHidden(c)) << cls << " " << id;
        }
    }
}

// The masks are the settings' as they stand at each refresh.
TEST_F(ReportPagesTest, MasksFollowTheSettingsAtEachRefresh)
{
    TfrmReportPage *p = open("TfrmSXCHDetail");
    const int qty = footerColumn(p, QStringLiteral("销售数量"));
    ASSERT_GE(qty, 0);
    EXPECT_EQ(p->DBGrid->footerText(qty), QStringLiteral("7.00"));
    // The setting changes while the page is open, and the next generation has to bring the new
    // mask to cells and footer alike.
    G.CountSet = QStringLiteral("0.000");
    p->btnCount->click();
    EXPECT_TRUE(p->DBGrid->model()->index(0, qty).data().toString().endsWith(QStringLiteral(".000")));
    EXPECT_EQ(p->DBGrid->footerText(qty), QStringLiteral("7.000"));
}

TEST_F(ReportPagesTest, PresetsSetDatesOnlyAndRankingSortsByTitle)
{
    // January, so that a span of six months reaches back over the turn of the year.
    Clock::set(QDateTime(QDate(2025, 1, 20), QTime(9, 0)));
    TfrmReportPage *m = open("TfrmMonthSale");
    ASSERT_TRUE(m->cbbPreset);
    const int rows = m->dataSet()->RecordCount();
    // The signal is emitted directly, since setting the box's text from code would not send it.
    // From January 2025 six months reach back to 1 August 2024.
    emit m->cbbPreset->textActivated(QStringLiteral("近6月"));
    EXPECT_EQ(m->dDate1->date(), QDate(2024, 8, 1));
    EXPECT_EQ(m->dDate2->date(), QDate(2025, 1, 31));
    emit m->cbbPreset->textActivated(QStringLiteral("上月"));
    EXPECT_EQ(m->dDate1->date(), QDate(2024, 12, 1));
    emit m->cbbPreset->textActivated(QStringLiteral("下月"));
    // 下月 after 上月 leads from December to January, so it counts from the dates on the page and not
    // from the clock, which would give February.
    EXPECT_EQ(m->dDate1->date(), QDate(2025, 1, 1));
    // The row count is unchanged, because a preset sets the dates and reads nothing.
    EXPECT_EQ(m->dataSet()->RecordCount(), rows);
    TfrmReportPage *y = open("TfrmYearSale");
    EXPECT_EQ(y->dDate1->date(), QDate(2025, 1, 1));
    EXPECT_EQ(y->dDate2->date(), QDate(2025, 12, 31));

    // Back to March, where the seeded bills give the ranking two customers to sort.
    Clock::set(QDateTime(QDate(2025, 3, 15), QTime(9, 0)));
    TfrmReportPage *r = open("TfrmCustomSale");
    ASSERT_GE(r->dataSet()->RecordCount(), 2);
    const int col = footerColumn(r, QStringLiteral("销售额"));
    auto amounts = [&] {
        QList<double> out;
        for (int i = 0; i < r->dataSet()->RecordCount(); ++i)
            out << r->dataSet()->Value(i, QStringLiteral("销售额")).toDouble();
        return out;
    };
    // The first click ranks the largest first, the second reverses.
    r->DBGrid->titleClick(col);
    QList<double> a = amounts();
    // Walking backwards in rising order means the list itself falls.
    EXPECT_TRUE(std::is_sorted(a.rbegin(), a.rend()));
    // Rules out a list of equal amounts, which would count as sorted in both directions.
    EXPECT_GT(a.first(), a.last());
    r->DBGrid->titleClick(col);
    a = amounts();
    EXPECT_TRUE(std::is_sorted(a.begin(), a.end()));
    EXPECT_LT(a.first(), a.last());
}

} // namespace
