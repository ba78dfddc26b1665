/*
 * Runs printing from end to end: bills are written to a test account set, printed through the
 * seam, the report dialog and its preview, and read back as text from the PDF files produced.
 * Modal windows are driven by handlers queued before the call that opens them, nested in the order
 * the windows open. Scripted dialogs supply file names and answers and record prompts, while PDF
 * printers record jobs. A derived fixture adds a report of many pages for lazy layout, painting,
 * progress and cancelling. The last tests check templates and line statements for the whole range
 * of kinds.
 */
#include "core/forms/ExportProgress.h"
#include "core/forms/ReportPrinting.h"
#include "core/forms/TfrmPreview.h"
#include "core/forms/TfrmReport.h"
#include "core/report/ReportSets.h"
#include "core/system/IniFile.h"
#include "platform/db/Query.h"
#include "platform/report/Output.h"
#include "platform/ui/DBGridEh.h"
#include "purchasing/TfrmCKJH.h"
#include "purchasing/TfrmCKJHBill.h"
#include "sales/TfrmSXCH.h"
#include "shell/TfrmMain.h"
#include "tests/common/Fixtures.h"
#include "tests/common/PdfTools.h"
#include "tests/shell/ModalDriver.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QProgressDialog>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>
#include <quazip/quazip.h>
#include <quazip/quazipfile.h>

namespace {

// Gathers the text items of the whole document, page after page, one per line, so a test can look
// for a string without making a PDF.
QString joined(const report::Document &doc)
{
    QStringList all;
    for (int page = 0; page < doc.pageCount(); ++page)
        for (const report::Item &it : *doc.page(page))
            all << it.text;
    return all.join(QLatin1Char('\n'));
}

// Bills stored the way the bill pages store them, read back through the print seam.
class BillPrinting : public AccountSetTest {
protected:
    // The base goes first because the account set folder and connection used below come from it.
    // Templates are copied into that folder so tests can delete or damage them and leave the built
    // ones alone; `QFile::copy` creates no folders, hence `mkpath`.
    void SetUp() override
    {
        AccountSetTest::SetUp();
        QDir().mkpath(path(QStringLiteral("Reports")));
        for (const QString &f : QDir(binDir() + QStringLiteral("/Reports")).entryList({QStringLiteral("*.vrep")}))
            QFile::copy(binDir() + QStringLiteral("/Reports/") + f, path(QStringLiteral("Reports/")) + f);
        G.CompanyName = QStringLiteral("测试商贸有限公司");
        // This text in the printer box counts as no printer chosen, so printing goes by way of the
        // print dialog.
        G.Printer = QStringLiteral("请选择打印机");
        printers = std::make_unique<report::PdfPrinters>(QStringList{QStringLiteral("P1"), QStringLiteral("P2")},
                                                         m_dir.path());
        // A plain pointer is installed while the fixture keeps ownership, so tear-down must
        // uninstall it before the member is destroyed.
        report::Printers::install(printers.get());
        ReportPrinting::install();
        exec("INSERT INTO ZlCKInfo (ID, CKName) VALUES (3, '东区仓库')");
        // Only S00001 gets a product row with a brand. S00002, used by stored bills, has none and
        // must still print its line.
        exec("INSERT INTO ZlSpInfo (SpCode, SpSN, SpPinPai) VALUES ('S00001', '690001', '牌A')");
    }
    void TearDown() override
    {
        // The handler and the printers are taken out while the account set still exists; the
        // base's tear-down then removes what they work on.
        report::setPrintHandler(nullptr);
        report::Printers::install(nullptr);
        AccountSetTest::TearDown();
    }
    void exec(const char *sql)
    {
        // The statement is decoded as UTF-8 because the literals carry Chinese text.
        db::Query q(con(), QString::fromUtf8(sql));
        q.exec();
    }
    // A bill of the table with lines stored out of order.
    void storeBill(const QString &table, const QString &code, const QString &handler)
    {
        // Table and column names cannot be bound as parameters, so they are spliced into the text;
        // pass fixed names here. `handler` is the column for the person in charge, which differs
        // by table, as in JhMan and SXMan.
        db::Query h(con(), QStringLiteral("INSERT INTO %1 (BillCode, dDate, TheUnit, CKid, BillMoney, NotGetMoney, "
                                          "%2, OperMan, SHMan, IsSH) VALUES (:c, :d, :u, 3, :m, 0, '张三', "
                                          "'admin', '', :no)")
                               .arg(table, handler));
        // Midnight is stored on purpose: the print must show the date alone, without 00:00:00.
        h.bind(QStringLiteral(":c"), code).bind(QStringLiteral(":d"), QDateTime(QDate(2026, 12, 16), QTime()));
        h.bind(QStringLiteral(":u"), QStringLiteral("华东五金供应商")).bind(QStringLiteral(":m"), 125.5);
        h.bind(QStringLiteral(":no"), false);
        h.exec();
        const struct { int sh; const char *code, *name; double qty, money; } lines[] = {
            {2, "S00002", "乙货品", 1, 25.5}, {1, "S00001", "甲货品", 2, 100}};
        for (const auto &l : lines) {
            db::Query q(con(), QStringLiteral("INSERT INTO %1_2 (BillCode, SH, SpCode, SpName, SpQty, SpPrice, JKPrice, "
                                              "SpMoney) VALUES (:c, :sh, :sp, :n, :q, 50, 50, :m)").arg(table));
            q.bind(QStringLiteral(":c"), code).bind(QStringLiteral(":sh"), l.sh);
            q.bind(QStringLiteral(":sp"), QString::fromLatin1(l.code)).bind(QStringLiteral(":n"), QString::fromUtf8(l.name));
            q.bind(QStringLiteral(":q"), l.qty).bind(QStringLiteral(":m"), l.money);
            q.exec();
        }
    }
    // The list page's set, on its bill.
    void openList(db::DataSet &ds, const QString &code)
    {
        // The set starts again from its designed statement, whatever it ran before. Printing from
        // a list takes the bill under the cursor, so the `Locate` must succeed; its assert leaves
        // this helper only, not the calling test.
        ds.setCommandText(ds.designText());
        ds.Open();
        ASSERT_TRUE(ds.Locate(QStringLiteral("BillCode"), code));
    }
    // Previews the bill and exports the preview to PDF; the PDF's text.
    QString previewToPdf(const std::function<bool()> &print)
    {
        // Exports refuse a file that exists, so every call takes a fresh number: preview1.pdf,
        // preview2.pdf and so on.
        const QString pdf = m_dir.filePath(QStringLiteral("preview%1.pdf").arg(++m_exports));
        dialogs->files = {pdf};
        dialogs->answers = {false};          // do not open the file
        // The handlers nest because the calls block: `print` waits for the report dialog and the
        // button's click waits for the preview. The preview's handler must therefore be queued
        // before the click. Once `print` returns, the PDF has been written.
        onNextModal<TfrmReport>([](TfrmReport *r) {
            onNextModal<TfrmPreview>([](TfrmPreview *p) {
                p->exportTo(TfrmPreview::Export::Pdf);
                p->accept();
            });
            r->btnYes->click();
        });
        EXPECT_TRUE(print());
        return PdfTools::text(pdf);
    }

    std::unique_ptr<report::PdfPrinters> printers;
    int m_exports = 0;
};

TEST_F(BillPrinting, PurchaseReceiptFromItsListAndFromItsEntryForm)
{
    storeBill(QStringLiteral("CKJH"), QStringLiteral("JH.20261216-00001"), QStringLiteral("JhMan"));
    openList(dm->dsQryCKJH1, QStringLiteral("JH.20261216-00001"));
    // The code is padded with spaces on both sides, and the bill must print all the same.
    const QString fromList =
        previewToPdf([] { return report::printBill(btCKJH, QStringLiteral(" JH.20261216-00001 ")); });
    // The stored 125.5 appears as 125.50 and spelled out in Chinese capitals, one hundred
    // twenty-five yuan five jiao. The warehouse name is looked up from CKid 3, as the bill stores
    // just the number.
    for (const QString &want : {QStringLiteral("JH.20261216-00001"), QStringLiteral("华东五金供应商"),
                                QStringLiteral("东区仓库"), QStringLiteral("125.50"), QStringLiteral("壹佰贰拾伍元伍角"),
                                QStringLiteral("共 2 行"), QStringLiteral("测试商贸有限公司"), QStringLiteral("2026-12-16")})
        EXPECT_TRUE(fromList.contains(want)) << want.toStdString() << "\n" << fromList.toStdString();
    // Text extraction can put gaps between glyphs, so spaces are dropped before looking for the
    // page line.
    EXPECT_TRUE(QString(fromList).remove(QLatin1Char(' ')).contains(QStringLiteral("第1页共1页")));
    EXPECT_FALSE(fromList.contains(QStringLiteral("00:00:00")));
    EXPECT_LT(fromList.indexOf(QStringLiteral("甲货品")), fromList.indexOf(QStringLiteral("乙货品")));

    // The entry form hands its own sets over, holding the code.
    db::DataSet header(&con()), lines(&con());
    // The header holds nothing but the bill code; the rest of the print has to be read from the
    // stored bill.
    header.CreateDataSet({QStringLiteral("BillCode")});
    header.AppendRecord({QStringLiteral("JH.20261216-00001")});
    header.setConnection(&con());
    const QString fromForm = previewToPdf([&] { return report::printBillData(btCKJH, header, lines); });
    EXPECT_EQ(fromForm, fromList);
    // The caller's empty lines set is the one the seam fills, so after the call it holds the
    // bill's two lines.
    EXPECT_EQ(lines.RecordCount(), 2);
}

// An assembly prints its product with quantity, price and amount; the text a reader takes
// from a printed receipt is the text on the page, no radical standing in for an ideograph.
TEST_F(BillPrinting, AssemblyPrintsItsProductAndPrintedTextIsWhatThePageShows)
{
    // The figures agree with each other: 4 at 12.5 is 50 for the product, and its part, 8 at 6.25,
    // comes to 50 as well.
    db::Query h(con(), QStringLiteral("INSERT INTO SPZZ (BillCode, dDate, CKid, ZZMan, OperMan, SHMan, IsSH, SpCode, SpName, "
                                      "SpKg, SpDW, SpQty, SpPrice, SpMoney) VALUES ('ZZ.20261216-00001', :d, 3, '张三', "
                                      "'admin', '', :no, 'P001', '组装成品甲', '大号', '台', 4, 12.5, 50)"));
    h.bind(QStringLiteral(":d"), QDateTime(QDate(2026, 12, 16), QTime())).bind(QStringLiteral(":no"), false).exec();
    // The part lies in a warehouse of its own.
    exec("INSERT INTO ZlCKInfo (ID, CKName) VALUES (4, '车间仓库')");
    exec("INSERT INTO SPZZ_2 (BillCode, SH, SpCode, SpName, SpQty, SpPrice, SpMoney, CKID) "
         "VALUES ('ZZ.20261216-00001', 1, 'S00001', '甲配件', 8, 6.25, 50, 4)");
    db::DataSet header(&con()), lines(&con());
    header.CreateDataSet({QStringLiteral("BillCode")});
    header.AppendRecord({QStringLiteral("ZZ.20261216-00001")});
    header.setConnection(&con());
    const QString assembly = previewToPdf([&] { return report::printBillData(btSPZZ, header, lines); });
    // Two warehouses must appear: number 3 from the header and number 4 from the part's own line.
    for (const QString &want : {QStringLiteral("组装成品甲"), QStringLiteral("P001"), QStringLiteral("数量：4"),
                                QStringLiteral("单价：12.50"), QStringLiteral("金额：50.00"), QStringLiteral("东区仓库"),
                                QStringLiteral("甲配件"), QStringLiteral("大写：伍拾"), QStringLiteral("车间仓库")})
        EXPECT_TRUE(assembly.contains(want)) << want.toStdString() << "\n" << assembly.toStdString();
    // This kind has no discount, so the label for it must be absent, not printed with a zero.
    EXPECT_FALSE(assembly.contains(QStringLiteral("优惠金额")));

    // A material issue names both its warehouses, the taker and the department.
    exec("INSERT INTO ZlEmployeeClass (MainID, ParentID, ClassName) VALUES (7, 0, '生产部')");
    db::Query issue(con(), QStringLiteral("INSERT INTO LRCH (BillCode, dDate, CKid, inCKID, Man, LRMan, DepotID, OperMan, "
                                          "SHMan, IsSH, BillMoney) VALUES ('LR.20261216-00001', :d, 3, 4, '张三', '李四', "
                                          "7, 'admin', '', :no, 50)"));
    issue.bind(QStringLiteral(":d"), QDateTime(QDate(2026, 12, 16), QTime())).bind(QStringLiteral(":no"), false).exec();
    // The sets are used again for another kind: the header is emptied so that the new code is its
    // single record, and the lines of the earlier bill must give way to the new ones.
    header.EmptyDataSet();
    header.AppendRecord({QStringLiteral("LR.20261216-00001")});
    const QString material = previewToPdf([&] { return report::printBillData(btLRCH, header, lines); });
    // CKid 3 is the issuing and inCKID 4 the receiving warehouse; each label is checked together
    // with its name, so mixing them up fails. Department 7 must come out as its name.
    for (const QString &want : {QStringLiteral("出库仓库：东区仓库"), QStringLiteral("领入仓库：车间仓库"),
                                QStringLiteral("领料人：李四"), QStringLiteral("领料部门：生产部"), QStringLiteral("张三")})
        EXPECT_TRUE(material.contains(want)) << want.toStdString() << "\n" << material.toStdString();

    // A bill of materials: its product and components, the person who made it up; no price,
    // amount or auditor of its own.
    db::Query bom(con(), QStringLiteral("INSERT INTO BOM (BillCode, dDate, Man, OperMan, SpCode, SpName, SpDW, SpQty) "
                                        "VALUES ('PL.20261216-00001', :d, '王五', 'admin', 'P001', '组装成品甲', '台', 1)"));
    bom.bind(QStringLiteral(":d"), QDateTime(QDate(2026, 12, 16), QTime())).exec();
    exec("INSERT INTO BOM_2 (BillCode, SH, SpCode, SpName, SpQty, SpPrice, SpMoney) "
         "VALUES ('PL.20261216-00001', 1, 'S00001', '甲配件', 2, 6.25, 12.5)");
    header.EmptyDataSet();
    header.AppendRecord({QStringLiteral("PL.20261216-00001")});
    const QString bill = previewToPdf([&] { return report::printBillData(btBOM, header, lines); });
    // The component's own price and amount do print: 2 at 6.25 is 12.50.
    for (const QString &want : {QStringLiteral("组装成品甲"), QStringLiteral("P001"), QStringLiteral("甲配件"),
                                QStringLiteral("配料人：王五"), QStringLiteral("6.25"), QStringLiteral("12.50")})
        EXPECT_TRUE(bill.contains(want)) << want.toStdString() << "\n" << bill.toStdString();
    // The first text looks for a zero amount followed by a gap. Neither 6.25 nor 12.50 contains
    // it, so a hit means a figure this kind lacks was printed as zero.
    for (const QString &never : {QStringLiteral("0.00 "), QStringLiteral("单价："), QStringLiteral("审核人")})
        EXPECT_FALSE(bill.contains(never)) << never.toStdString() << "\n" << bill.toStdString();

    storeBill(QStringLiteral("CKJH"), QStringLiteral("JH.20261216-00001"), QStringLiteral("JhMan"));
    openList(dm->dsQryCKJH1, QStringLiteral("JH.20261216-00001"));
    const QString receipt = previewToPdf([] { return report::printBill(btCKJH, QStringLiteral("JH.20261216-00001")); });
    // Characters such as 金, 日, 页 and 角 have look-alikes among the Unicode radicals. A font mapping
    // to those looks right on paper but defeats searching and copying, and `contains` fails.
    for (const QString &want : {QStringLiteral("金额"), QStringLiteral("日期"), QStringLiteral("页"), QStringLiteral("角")})
        EXPECT_TRUE(receipt.contains(want)) << want.toStdString() << "\n" << receipt.toStdString();
    // The range spans the CJK Radicals Supplement and the Kangxi Radicals. For example, 日 as text
    // is U+65E5, while its radical U+2F47 would fail here.
    for (const QChar c : receipt)
        EXPECT_FALSE(c.unicode() >= 0x2E80 && c.unicode() <= 0x2FDF) << "radical U+" << std::hex << int(c.unicode());
}

// What the user does: the bill pages' own print buttons, through the report dialog and its preview.
TEST_F(BillPrinting, BillPagesAndTheirEntryFormsPrintTheStoredBill)
{
    G.FirstRun = 1;
    G.SysTip = 0;
    G.StartWarningPending = 0;
    // Both bills are stored before the window is built, so the pages find them when they open.
    storeBill(QStringLiteral("CKJH"), QStringLiteral("JH.20261216-00001"), QStringLiteral("JhMan"));
    storeBill(QStringLiteral("SXCH"), QStringLiteral("SX.20261216-00001"), QStringLiteral("SXMan"));
    TfrmMain w;
    w.resize(1400, 900);
    w.show();
    w.clickMenuItem(QStringLiteral("mmCKJH"));
    auto *receipts = w.openPage<TfrmCKJH>();
    ASSERT_TRUE(receipts);
    QApplication::processEvents();
    // A click returns nothing, so the lambda reports true itself; the proof that printing worked
    // is the text of the PDF.
    const QString fromPage = previewToPdf([&] {
        receipts->btnPrint->click();
        return true;
    });
    for (const QString &want : {QStringLiteral("JH.20261216-00001"), QStringLiteral("华东五金供应商"),
                                QStringLiteral("东区仓库"), QStringLiteral("125.50"), QStringLiteral("壹佰贰拾伍元伍角"),
                                QStringLiteral("共 2 行")})
        EXPECT_TRUE(fromPage.contains(want)) << want.toStdString() << "\n" << fromPage.toStdString();
    EXPECT_LT(fromPage.indexOf(QStringLiteral("甲货品")), fromPage.indexOf(QStringLiteral("乙货品")));

    QString fromForm;
    // Here three windows nest: the entry form opened by the view button, then the report dialog,
    // then the preview. The view click blocks until the form closes, so `fromForm` is filled by
    // the time it returns, and without the `close` it would not return.
    onNextModal<TfrmCKJHBill>([&](TfrmCKJHBill *f) {
        fromForm = previewToPdf([f] {
            f->btnPrint->click();
            return true;
        });
        f->close();
    });
    receipts->btnView->click();
    EXPECT_EQ(fromForm, fromPage);

    // The sales delivery page offers its forms; the second one prints its own columns.
    w.clickMenuItem(QStringLiteral("mmSXCH"));
    auto *deliveries = w.openPage<TfrmSXCH>();
    ASSERT_TRUE(deliveries);
    QApplication::processEvents();
    // `previewToPdf` takes the form selected at opening; this case has to select the second one
    // first, so it repeats those steps with its own file.
    const QString pdf = m_dir.filePath(QStringLiteral("second.pdf"));
    dialogs->files = {pdf};
    dialogs->answers = {false};
    onNextModal<TfrmReport>([](TfrmReport *r) {
        r->ltvReport->setCurrentItem(r->ltvReport->topLevelItem(1));
        onNextModal<TfrmPreview>([](TfrmPreview *p) {
            p->exportTo(TfrmPreview::Export::Pdf);
            p->accept();
        });
        r->btnYes->click();
    });
    deliveries->btnPrint->click();
    const QString second = PdfTools::text(pdf);
    // The brand is not stored in the bill's lines: it comes from the product row of S00001.
    for (const QString &want : {QStringLiteral("SX.20261216-00001"), QStringLiteral("品牌"), QStringLiteral("牌A"),
                                QStringLiteral("东区仓库")})
        EXPECT_TRUE(second.contains(want)) << want.toStdString() << "\n" << second.toStdString();
}

TEST_F(BillPrinting, RefusalsOfTheSeam)
{
    // No bill under the cursor.
    EXPECT_FALSE(report::printBill(btCKJH, QStringLiteral("JH.1")));
    EXPECT_TRUE(dialogs->shown(QStringLiteral("没有数据可打印。")));
    // A bill the entry form has not stored.
    db::DataSet header(&con()), lines(&con());
    header.CreateDataSet({QStringLiteral("BillCode")});
    // This code was not stored in the table, so the seam must refuse it and ask for the bill to be
    // saved first.
    header.AppendRecord({QStringLiteral("JH.20261216-00009")});
    EXPECT_FALSE(report::printBillData(btCKJH, header, lines));
    EXPECT_TRUE(dialogs->shown(QStringLiteral("不能执行打印，系统找不到该单据，请保存本单据再执行打印。")));
    // A statement that fails.
    exec("DROP TABLE CKTH_2");
    // With the lines table gone the read fails. Just the opening of the message is compared,
    // because the rest is the database's own error text.
    EXPECT_FALSE(report::printBillData(btCKTH, header, lines));
    ASSERT_FALSE(dialogs->prompts.empty());
    EXPECT_TRUE(dialogs->prompts.back().text.startsWith(QStringLiteral("打印出错,读取系统表失败，错误信息："))) ;
    // A kind without a template opens no dialog.
    storeBill(QStringLiteral("SXTH"), QStringLiteral("ST.20261216-00001"), QStringLiteral("SXMan"));
    openList(dm->dsQrySXTH1, QStringLiteral("ST.20261216-00001"));
    QFile::remove(path(QStringLiteral("Reports/销售退货.vrep")));
    // Cleared so that the comparison with a single text also proves that no other prompt was
    // shown.
    dialogs->clear();
    EXPECT_FALSE(report::printBill(btSXTH, QStringLiteral("ST.20261216-00001")));
    EXPECT_EQ(dialogs->texts(), QStringList{QStringLiteral("报表文件不存在，请联系软件开发商。")});
}

TEST_F(BillPrinting, SalesDeliveryOffersThreeFormsAndAMissingOneKeepsTheDialog)
{
    storeBill(QStringLiteral("SXCH"), QStringLiteral("SX.20261216-00001"), QStringLiteral("SXMan"));
    openList(dm->dsQrySXCH1, QStringLiteral("SX.20261216-00001"));
    QFile::remove(path(QStringLiteral("Reports/销售出货单三.vrep")));
    QStringList entries;
    bool stayed = false;
    QString second;
    // The third form's file is missing, so the first click shows a message and opens no preview.
    // That is why the preview handler is queued later, just before the click that does open one.
    // Results are copied out while the dialog still exists.
    onNextModal<TfrmReport>([&](TfrmReport *r) {
        for (int i = 0; i < r->ltvReport->topLevelItemCount(); ++i)
            entries << r->ltvReport->topLevelItem(i)->text(0);
        r->ltvReport->setCurrentItem(r->ltvReport->topLevelItem(2));
        r->btnYes->click();
        stayed = r->isVisible();
        r->ltvReport->setCurrentItem(r->ltvReport->topLevelItem(1));
        onNextModal<TfrmPreview>([](TfrmPreview *p) { p->accept(); });
        r->btnYes->click();
        second = r->FstrReportFileName;
        if (r->LastDocument)
            second += joined(*r->LastDocument);
    });
    EXPECT_TRUE(report::printBill(btSXCH, QStringLiteral("SX.20261216-00001")));
    // The missing form is listed too: entries come from the kind's names, and the file is looked
    // for when the form is used.
    EXPECT_EQ(entries, (QStringList{QStringLiteral("销售出货"), QStringLiteral("销售出货单二"), QStringLiteral("销售出货单三")}));
    EXPECT_TRUE(dialogs->shown(QStringLiteral("报表文件不存在，请与软件开发商联系。")));
    EXPECT_TRUE(stayed);
    EXPECT_TRUE(second.contains(QStringLiteral("销售出货单二.vrep")));
    EXPECT_TRUE(second.contains(QStringLiteral("品牌")));      // the second form's own column
    EXPECT_TRUE(second.contains(QStringLiteral("牌A")));
}

TEST_F(BillPrinting, PrinterChoiceNamesDialogsAndFailures)
{
    storeBill(QStringLiteral("CKJH"), QStringLiteral("JH.20261216-00001"), QStringLiteral("JhMan"));
    openList(dm->dsQryCKJH1, QStringLiteral("JH.20261216-00001"));
    // Prints the bill once and lets `act` use the dialog. If the dialog is still open afterwards
    // it is rejected, or `printBill` would not return. Its result is ignored, since it differs
    // from case to case.
    auto run = [&](const std::function<void(TfrmReport *)> &act) {
        onNextModal<TfrmReport>([act](TfrmReport *r) {
            act(r);
            if (r->isVisible())
                r->reject();
        });
        report::printBill(btCKJH, QStringLiteral("JH.20261216-00001"));
    };

    // A blank box asks for a printer.
    G.Printer = QStringLiteral(" ");
    run([](TfrmReport *r) {
        r->btnPrint->click();
        QApplication::processEvents();
    });
    EXPECT_TRUE(dialogs->shown(QStringLiteral("请选择打印机。")));
    EXPECT_TRUE(printers->printed.isEmpty());

    // The default text names no printer: the print dialog decides; cancelling prints nothing.
    G.Printer = QStringLiteral("请选择打印机");
    bool stayed = false;
    run([&](TfrmReport *r) {
        r->btnPrint->click();
        stayed = r->isVisible();
    });
    EXPECT_TRUE(stayed);
    EXPECT_TRUE(printers->printed.isEmpty());
    dialogs->printAccepted = true;
    run([](TfrmReport *r) { r->btnPrint->click(); });
    // The job carries an empty name, because the box named no printer. This is the first recorded
    // job; the earlier attempts left the list empty.
    EXPECT_EQ(printers->printed, QStringList{QString()});

    // An installed printer chosen from the list prints without the dialog and is kept.
    dialogs->printAccepted = false;
    // The print dialog is set to cancel again, so a job can arrive only if it is not asked.
    run([](TfrmReport *r) {
        r->ComboBox1->refill();
        const int at = r->ComboBox1->findText(QStringLiteral("P2"));
        r->ComboBox1->setCurrentIndex(at);
        // `setCurrentIndex` does not emit `activated`, which Qt reserves for a choice by the user,
        // so the test emits it. `refill` comes first, because `findText` gives -1 if the name is
        // not in the list yet.
        emit r->ComboBox1->activated(at);
        r->btnPrint->click();
    });
    ASSERT_EQ(printers->printed.size(), 2);
    EXPECT_EQ(printers->printed.last(), QStringLiteral("P2"));
    EXPECT_TRUE(PdfTools::text(printers->files.last()).contains(QStringLiteral("JH.20261216-00001")));
    // Read back from the settings file, so the choice is known to have been saved and not merely
    // held in memory.
    EXPECT_EQ(IniFile(path(QStringLiteral("SysSet.ini"))).readString(QStringLiteral("SysSet"), QStringLiteral("Printer")),
              QStringLiteral("P2"));

    // A refused job is a failure, and the dialog stays.
    printers->refuse = true;
    stayed = false;
    // P2 is still the chosen printer here, so the failure comes from the job itself and not from a
    // missing choice.
    run([&](TfrmReport *r) {
        r->btnPrint->click();
        stayed = r->isVisible();
    });
    EXPECT_TRUE(stayed);
    ASSERT_FALSE(dialogs->prompts.empty());
    EXPECT_TRUE(dialogs->prompts.back().text.startsWith(QStringLiteral("打印失败，调用打印进程出错，错误信息：")));
    // A printer list that cannot be read is said so.
    printers->refuse = false;
    printers->failList = true;
    run([](TfrmReport *r) { r->btnPrint->click(); });
    EXPECT_TRUE(dialogs->prompts.back().text.startsWith(QStringLiteral("获取打印机失败：")));
}

TEST_F(BillPrinting, DamagedTemplatePrintsTheDefaultAndStaysAsItWas)
{
    storeBill(QStringLiteral("CKJH"), QStringLiteral("JH.20261216-00001"), QStringLiteral("JhMan"));
    openList(dm->dsQryCKJH1, QStringLiteral("JH.20261216-00001"));
    // The three damages get further in turn: text that is not complete JSON, valid JSON with
    // another version, and an accepted version whose text names an unknown field. Each must be
    // explained by its own reason.
    const struct { const char *content; const char *reason; } damages[] = {
        {"{\"format\":\"varnel-report\",", "JSON"},
        {"{\"format\":\"varnel-report\",\"version\":2}", "版本"},
        {"{\"format\":\"varnel-report\",\"version\":1,\"bands\":[{\"type\":\"title\",\"objects\":"
         "[{\"type\":\"text\",\"text\":\"[主表.NoSuchField]\"}]}]}", "NoSuchField"},
    };
    for (const auto &d : damages) {
        writeFile(QStringLiteral("Reports/采购进货.vrep"), QByteArray(d.content));
        // `previewToPdf` does not clear the prompts. Clearing them here makes the first one the
        // damage warning, ahead of the question about opening the exported file.
        dialogs->clear();
        const QString text = previewToPdf([] { return report::printBill(btCKJH, QStringLiteral("JH.20261216-00001")); });
        ASSERT_FALSE(dialogs->prompts.empty());
        const QString warning = dialogs->prompts.front().text;
        EXPECT_TRUE(warning.startsWith(QStringLiteral("报表模版文件已损坏，将使用默认格式打印：") + path(QStringLiteral("Reports/采购进货.vrep"))))
            << warning.toStdString();
        EXPECT_TRUE(warning.contains(QString::fromUtf8(d.reason))) << warning.toStdString();
        EXPECT_EQ(dialogs->prompts.front().title, QStringLiteral("系统警告"));
        EXPECT_TRUE(text.contains(QStringLiteral("甲货品"))) << text.toStdString();
        // The user's file must be unchanged byte for byte: the default layout is used for this
        // print and not written over it.
        EXPECT_EQ(readFile(QStringLiteral("Reports/采购进货.vrep")), QByteArray(d.content));
    }
}

TEST_F(BillPrinting, ReportFollowsTheGridAndExportsRefuseExistingFiles)
{
    // The rows are built in memory, so no bill is stored. The first name holds angle brackets and
    // a comma to test escaping in the HTML and CSV exports.
    db::DataSet &set = dm->dsQryCKJHDetail;
    set.CreateDataSet({QStringLiteral("BillCode"), QStringLiteral("SpName"), QStringLiteral("SpMoney"), QStringLiteral("Hidden")});
    set.AppendRecord({QStringLiteral("JH.1"), QStringLiteral("<螺丝>,M4"), 10.25, QStringLiteral("x")});
    set.AppendRecord({QStringLiteral("JH.2"), QStringLiteral("垫片"), 2.0, QStringLiteral("y")});
    set.First();
    DBGridEh grid;
    grid.setDataSet(&set);
    std::vector<DBGridColumn> cols(3);
    cols[0].FieldName = QStringLiteral("SpName");
    cols[0].Title = QStringLiteral("货品名称");
    cols[1].FieldName = QStringLiteral("SpMoney");
    cols[1].Title = QStringLiteral("金额");
    cols[2].FieldName = QStringLiteral("Hidden");
    cols[2].Title = QStringLiteral("隐藏");
    grid.setColumns(cols);
    // The report follows the columns on show, so this one must not appear in the print, though the
    // set still has its values.
    grid.setColumnVisible(2, false);

    const QString dir = m_dir.path() + QLatin1Char('/');
    QStringList texts;
    onNextModal<TfrmReport>([&](TfrmReport *r) {
        onNextModal<TfrmPreview>([&](TfrmPreview *p) {
            dialogs->defaultAnswer = false;        // never open what was exported
            // The names are handed out in the order of the exports below. The second has no suffix
            // and the file is later opened as r.xlsx, so the export adds it. The last repeats
            // r.csv, which exists by then.
            dialogs->files = {dir + QStringLiteral("r.pdf"), dir + QStringLiteral("r"), dir + QStringLiteral("r.html"),
                              dir + QStringLiteral("r.csv"), dir + QStringLiteral("r.jpg"), dir + QStringLiteral("r.csv")};
            p->exportTo(TfrmPreview::Export::Pdf);
            p->exportTo(TfrmPreview::Export::Xlsx);
            p->exportTo(TfrmPreview::Export::Html);
            p->exportTo(TfrmPreview::Export::Csv);
            p->exportTo(TfrmPreview::Export::Jpeg);
            p->exportTo(TfrmPreview::Export::Csv);          // again: refused
            p->accept();
        });
        r->btnYes->click();
    });
    EXPECT_TRUE(report::printReport(btJHDetail, QDate(2026, 12, 1), QDate(2026, 12, 31), grid));
    const QString pdf = PdfTools::text(dir + QStringLiteral("r.pdf"));
    EXPECT_TRUE(pdf.contains(QStringLiteral("2026-12-01 至 2026-12-31"))) << pdf.toStdString();
    EXPECT_TRUE(pdf.contains(QStringLiteral("货品名称")));
    EXPECT_FALSE(pdf.contains(QStringLiteral("隐藏")));
    // 10.25 and 2.0 add up to 12.25, a figure found in neither row.
    EXPECT_TRUE(pdf.contains(QStringLiteral("12.25")));          // the sum of the money column

    QFile csv(dir + QStringLiteral("r.csv"));
    ASSERT_TRUE(csv.open(QIODevice::ReadOnly));
    const QString c = QString::fromUtf8(csv.readAll());
    // Lines end in CR LF, and the visible titles form the first line. A field with a comma is
    // quoted, while the number stays bare.
    EXPECT_TRUE(c.contains(QStringLiteral("货品名称,金额\r\n"))) << c.toStdString();
    EXPECT_TRUE(c.contains(QStringLiteral("\"<螺丝>,M4\",10.25\r\n")));
    QFile html(dir + QStringLiteral("r.html"));
    ASSERT_TRUE(html.open(QIODevice::ReadOnly));
    EXPECT_TRUE(QString::fromUtf8(html.readAll()).contains(QStringLiteral("&lt;螺丝&gt;,M4")));

    // An xlsx file is a zip archive, so the sheet is read straight from it. The amount must stand
    // as a plain value in the cell, so a spreadsheet can calculate with it.
    QuaZip zip(dir + QStringLiteral("r.xlsx"));
    ASSERT_TRUE(zip.open(QuaZip::mdUnzip));
    ASSERT_TRUE(zip.setCurrentFile(QStringLiteral("xl/worksheets/sheet1.xml")));
    QuaZipFile sheet(&zip);
    ASSERT_TRUE(sheet.open(QIODevice::ReadOnly));
    EXPECT_TRUE(QString::fromUtf8(sheet.readAll()).contains(QStringLiteral("<v>10.25</v>")));
    EXPECT_TRUE(QFile::exists(dir + QStringLiteral("r.jpg")));
    EXPECT_TRUE(dialogs->shown(QStringLiteral("文件已经存在，请输入其它的文件名。")));
}

// A report of many pages: the grid of the purchase detail over `rows` lines, 货品0 .. 货品N.
class LongReport : public BillPrinting {
protected:
    void SetUp() override
    {
        BillPrinting::SetUp();
        db::DataSet &set = dm->dsQryCKJHDetail;
        set.CreateDataSet({QStringLiteral("BillCode"), QStringLiteral("SpName"), QStringLiteral("SpMoney")});
        for (int i = 0; i < Rows; ++i)
            set.AppendRecord({QStringLiteral("JH.%1").arg(i), QStringLiteral("货品%1").arg(i), 1.5});
        set.First();
        grid.setDataSet(&set);
        std::vector<DBGridColumn> cols(3);
        const char *fields[][2] = {{"BillCode", "单据编号"}, {"SpName", "货品名称"}, {"SpMoney", "金额"}};
        for (int c = 0; c < 3; ++c) {
            cols[std::size_t(c)].FieldName = QString::fromUtf8(fields[c][0]);
            cols[std::size_t(c)].Title = QString::fromUtf8(fields[c][1]);
        }
        grid.setColumns(cols);
        ExportProgress::setShowAfter(0);
    }
    void TearDown() override
    {
        // The delay is shared by the whole program, so it is set back for the tests that follow.
        ExportProgress::setShowAfter(300);
        // The data module goes with the base's tear-down, before this member.
        grid.setDataSet(nullptr);
        BillPrinting::TearDown();
    }
    // Previews the report and runs `inPreview` on the preview, with the document it shows.
    void preview(const std::function<void(TfrmPreview *, const report::Document &)> &inPreview)
    {
        // `inPreview` runs while `printReport` blocks, so it may capture the caller's locals. Use
        // the document inside it only: it is held by the report dialog, which closes afterwards.
        onNextModal<TfrmReport>([&](TfrmReport *r) {
            onNextModal<TfrmPreview>([&, r](TfrmPreview *p) {
                // A fixed size and a turn of the event loop settle the layout first, so the number
                // of pages in view does not depend on the screen.
                p->resize(900, 700);
                QCoreApplication::processEvents();
                inPreview(p, *r->LastDocument);
                p->accept();
            });
            r->btnYes->click();
        });
        ASSERT_TRUE(report::printReport(btJHDetail, QDate(2026, 12, 1), QDate(2026, 12, 31), grid));
    }
    static QString pageText(const report::Document &doc, int page)
    {
        // Pages count from 0 here, while the preview's label and `currentPage` count from 1.
        QStringList all;
        for (const report::Item &it : *doc.page(page))
            all << it.text;
        return all.join(QLatin1Char('\n'));
    }
    static constexpr int Rows = 3000;
    DBGridEh grid;
};

TEST_F(LongReport, PreviewPaintsThePagesInViewAndKeepsAFew)
{
    preview([](TfrmPreview *p, const report::Document &doc) {
        const int n = doc.pageCount();
        // Enough pages for the steps below to mean something. A failed assert leaves the lambda
        // only, so the preview is still closed and the test does not hang.
        ASSERT_GT(n, 50);
        // `repaint` paints at once, unlike `update`, so the lists of shown and kept pages are
        // current when they are read.
        p->frPreview->viewport()->repaint();
        EXPECT_EQ(p->lblPage->text(), QStringLiteral(" 1 / %1 ").arg(n));
        ASSERT_FALSE(p->frPreview->shownPages().empty());
        EXPECT_EQ(p->frPreview->shownPages().front(), 0);
        EXPECT_LE(p->frPreview->keptPages(), 2) << "only what is in view is painted";
        EXPECT_TRUE(pageText(doc, 0).contains(QStringLiteral("货品0")));

        // Page by page to the 30th, then the last: a few pages stay painted, never all.
        for (int i = 1; i < 30; ++i)
            p->actNext->trigger(), p->frPreview->viewport()->repaint();
        // 29 steps from page 1.
        EXPECT_EQ(p->currentPage(), 30);
        EXPECT_EQ(p->lblPage->text(), QStringLiteral(" 30 / %1 ").arg(n));
        // Thirty pages have been gone through by now. The pictures kept are limited to those in
        // view plus `KeptPages`, so memory does not grow with the report.
        EXPECT_LE(p->frPreview->keptPages(), int(p->frPreview->shownPages().size()) + report::PageView::KeptPages);
        p->actLast->trigger();
        p->frPreview->viewport()->repaint();
        EXPECT_EQ(p->lblPage->text(), QStringLiteral(" %1 / %1 ").arg(n));
        const std::vector<int> shown = p->frPreview->shownPages();
        // Other pages may be in view beside the last, so it is searched for and not expected at a
        // set place.
        EXPECT_NE(std::find(shown.begin(), shown.end(), n - 1), shown.end());
        const QString last = pageText(doc, n - 1);
        EXPECT_TRUE(last.contains(QStringLiteral("货品%1").arg(Rows - 1))) << last.toStdString();
        // The one argument replaces both marks, so the page number must equal the count.
        EXPECT_TRUE(QString(last).remove(QLatin1Char(' ')).contains(QStringLiteral("第%1页共%1页").arg(n)));

        // Zoom keeps the page; in a low window the whole page fits in view; the first page again.
        p->resize(1200, 500);
        QCoreApplication::processEvents();
        // The zoom the preview has on its own at this window size; the whole-page fit further down
        // is smaller in so low a window.
        const double fit = p->frPreview->zoomFactor();
        p->actZoomIn->trigger();
        EXPECT_GT(p->frPreview->zoomFactor(), fit);
        EXPECT_EQ(p->currentPage(), n);
        p->actFit->trigger();
        p->frPreview->viewport()->repaint();
        EXPECT_LT(p->frPreview->zoomFactor(), fit);
        EXPECT_EQ(p->currentPage(), n);
        p->actFirst->trigger();
        p->frPreview->viewport()->repaint();
        EXPECT_EQ(p->frPreview->shownPages().front(), 0);
        EXPECT_EQ(p->lblPage->text(), QStringLiteral(" 1 / %1 ").arg(n));
        // Zoomed far in, the page in view is painted straight and none is kept as a picture.
        for (int i = 0; i < 15; ++i)
            p->actZoomIn->trigger();
        p->frPreview->viewport()->repaint();
        // Fifteen steps run into the upper limit, and the factor must stop there at 10.
        EXPECT_LE(p->frPreview->zoomFactor(), 10.0);
        EXPECT_EQ(p->frPreview->shownPages(), std::vector<int>{0});
        EXPECT_EQ(p->frPreview->keptPages(), 0);
        EXPECT_EQ(p->currentPage(), 1);
    });
}

// The preview opens on its first page with the page count known while the pages after the
// ones in view are still to be laid out; the last is laid out when it is gone to.
TEST_F(LongReport, PreviewShowsItsFirstPageBeforeTheLastIsLaidOut)
{
    preview([](TfrmPreview *p, const report::Document &doc) {
        const int n = doc.pageCount();
        ASSERT_GT(n, 50);
        p->frPreview->viewport()->repaint();
        EXPECT_EQ(p->frPreview->shownPages().front(), 0);
        EXPECT_EQ(p->lblPage->text(), QStringLiteral(" 1 / %1 ").arg(n));
        const int shown = int(p->frPreview->shownPages().size());
        // `pagesMade` counts the pages laid out so far. The label already shows the total, so
        // counting pages must not force their layout.
        EXPECT_LE(doc.pagesMade(), shown) << "only the pages in view are laid out";
        p->actLast->trigger();
        p->frPreview->viewport()->repaint();
        EXPECT_EQ(p->lblPage->text(), QStringLiteral(" %1 / %1 ").arg(n));
        EXPECT_TRUE(QString(pageText(doc, n - 1)).remove(QLatin1Char(' ')).contains(QStringLiteral("第%1页共%1页").arg(n)));
        // Going to the end may add just the pages in view there. Laying out everything in between
        // would give more than 50 and fail.
        EXPECT_LE(doc.pagesMade(), shown + int(p->frPreview->shownPages().size()));
    });
}

TEST_F(LongReport, PrintAndExportFromThePreviewGiveEveryPage)
{
    const QString dir = m_dir.path() + QLatin1Char('/');
    int pages = 0;
    QString first, last;
    preview([&](TfrmPreview *p, const report::Document &doc) {
        pages = doc.pageCount();
        first = pageText(doc, 0);
        // Copied out, as the document does not outlast the preview.
        last = pageText(doc, pages - 1);
        p->actLast->trigger();             // where the preview stands changes nothing printed
        // No printer is named, so printing passes through the print dialog, which has to be
        // accepted.
        dialogs->printAccepted = true;
        p->actPrint->trigger();
        dialogs->defaultAnswer = false;
        dialogs->files = {dir + QStringLiteral("long.pdf")};
        p->exportTo(TfrmPreview::Export::Pdf);
    });
    ASSERT_EQ(printers->files.size(), 1);
    // The printed job and the exported file go through the same checks: as many pages as the
    // document, and both the first and the last line present.
    for (const QString &pdf : {printers->files.first(), dir + QStringLiteral("long.pdf")}) {
        EXPECT_EQ(PdfTools::pageCount(pdf), pages) << pdf.toStdString();
        EXPECT_TRUE(PdfTools::sound(pdf)) << pdf.toStdString();
        const QString text = PdfTools::text(pdf);
        EXPECT_TRUE(text.contains(QStringLiteral("货品0"))) << pdf.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("货品%1").arg(Rows - 1))) << pdf.toStdString();
    }
    EXPECT_TRUE(first.contains(QStringLiteral("单据编号")));
    EXPECT_FALSE(last.isEmpty());
}

// Each export, stopped from its progress window at once, writes nothing and says so; one let
// run to its end is whole.
TEST_F(LongReport, ExportsShowProgressAndACancelledOneLeavesNoFile)
{
    const QString dir = m_dir.path() + QLatin1Char('/');
    const struct {
        TfrmPreview::Export kind;
        const char *file;
    } kinds[] = {{TfrmPreview::Export::Pdf, "c.pdf"},
                 {TfrmPreview::Export::Xlsx, "c.xlsx"},
                 {TfrmPreview::Export::Html, "c.html"},
                 {TfrmPreview::Export::Jpeg, "c.jpg"},
                 {TfrmPreview::Export::Csv, "c.csv"}};
    preview([&](TfrmPreview *p, const report::Document &doc) {
        dialogs->defaultAnswer = false;
        // Each kind writes by its own route, so each is stopped separately, with the prompts
        // cleared so that the message found belongs to this export.
        for (const auto &k : kinds) {
            const QString file = dir + QString::fromLatin1(k.file);
            dialogs->files = {file};
            dialogs->prompts.clear();
            bool seen = false;
            // Queued before `exportTo` blocks, and run when the export lets events through. The
            // window is looked up by name because it does not exist yet at this point.
            QTimer::singleShot(0, p, [&] {
                if (auto *w = p->findChild<QProgressDialog *>(QStringLiteral("dlgExportProgress"))) {
                    seen = w->isVisible() && w->labelText().contains(QString::fromLatin1(k.file));
                    w->cancel();
                }
            });
            p->exportTo(k.kind);
            // Without this check, an export that failed before showing its window could pass for a
            // cancelled one, as it leaves no file either.
            EXPECT_TRUE(seen) << k.file;
            // A picture export can write several files for one chosen name, so the whole list of
            // names is checked as well as the name itself.
            for (const QString &f : report::jpegFileNames(doc, file))
                EXPECT_FALSE(QFile::exists(f)) << f.toStdString();
            EXPECT_FALSE(QFile::exists(file)) << k.file;
            EXPECT_TRUE(dialogs->shown(QStringLiteral("导出已取消，没有写入文件。"))) << k.file;
            // The window must be deleted, not just hidden, by the time the export returns.
            EXPECT_EQ(p->findChild<QProgressDialog *>(QStringLiteral("dlgExportProgress")), nullptr) << k.file;
        }
        // Not stopped: the progress window comes and goes and the file is whole.
        dialogs->files = {dir + QStringLiteral("whole.csv")};
        // The cancel messages of the loop are removed, or the next check would find them.
        dialogs->prompts.clear();
        p->exportTo(TfrmPreview::Export::Csv);
        EXPECT_FALSE(dialogs->shown(QStringLiteral("导出已取消，没有写入文件。")));
    });
    QFile csv(dir + QStringLiteral("whole.csv"));
    ASSERT_TRUE(csv.open(QIODevice::ReadOnly));
    const QString c = QString::fromUtf8(csv.readAll());
    // The first and the last line are both there, the last as JH.2999,货品2999,1.5, so nothing was
    // cut off. Amounts are written as they are, without padding to two decimals.
    EXPECT_TRUE(c.contains(QStringLiteral("JH.0,货品0,1.5\r\n"))) << c.left(300).toStdString();
    EXPECT_TRUE(c.contains(QStringLiteral("JH.%1,货品%1,1.5\r\n").arg(Rows - 1)));
}

TEST(ReportKindsSets, EveryTemplateLoadsAndBillLinesAreOrdered)
{
    // `btCount_` bounds the loop, so a kind added before it is covered without a change here.
    for (int k = 0; k < btCount_; ++k) {
        const auto kind = TBillType(k);
        for (const QString &name : report::templateNames(kind)) {
            report::Template t;
            QString error;
            EXPECT_TRUE(t.load(binDir() + QStringLiteral("/Reports/") + name + report::TemplateExtension, &error))
                << name.toStdString() << ": " << error.toStdString();
        }
        const QString lines = report::linesStatement(kind);
        // Compared in both directions: bill kinds other than these two must have a statement, and
        // the remaining kinds must have none.
        EXPECT_EQ(!lines.isEmpty(), report::isBillKind(kind) && kind != btJHYF && kind != btSXYS)
            << report::billTypeName(kind).toStdString();
        if (!lines.isEmpty()) {
            // The ending carries the contract with the seam: the bill code is bound as `:sCode`,
            // and ordering by SH puts lines stored as 2, 1 back into 1, 2.
            EXPECT_TRUE(lines.endsWith(QStringLiteral("WHERE a.BillCode = :sCode ORDER BY a.SH")));
        }
    }
    // Every template shipped is some kind's.
    QStringList named;
    for (int k = 0; k < btCount_; ++k)
        named << report::templateNames(TBillType(k));
    // The reverse check reads the source folder: a template file that no kind names could not be
    // chosen for printing, and fails here.
    const QDir shipped(QStringLiteral(VARNEL_SOURCE_DIR "/resources/Reports"));
    ASSERT_TRUE(shipped.exists());
    for (const QString &file : shipped.entryList({QStringLiteral("*.vrep")}))
        EXPECT_TRUE(named.contains(QFileInfo(file).completeBaseName())) << file.toStdString();
    // These kinds have no form, so a caller must cope with an empty list.
    for (TBillType none : {btSpCos, btCusCos, btEmpCos, btSKCount, btFKCount})
        EXPECT_TRUE(report::templateNames(none).isEmpty());
}

// A type of its own, so the parameterised test below can be instantiated under this name.
class BillLinesBothEngines : public BothEngines {};

// Every lines statement runs on both engines over the declared tables.
TEST_P(BillLinesBothEngines, EveryLinesStatementRuns)
{
    for (int k = 0; k < btCount_; ++k) {
        const QString sql = report::linesStatement(TBillType(k));
        if (sql.isEmpty())
            continue;
        // Opening makes the engine resolve the tables, columns and functions of the statement. The
        // code X need not match a bill, since rows are not looked at; a wrong name or dialect
        // throws.
        db::DataSet ds(&con());
        ds.setCommandText(sql);
        ds.bind(QStringLiteral(":sCode"), QStringLiteral("X"));
        EXPECT_NO_THROW(ds.Open()) << report::billTypeName(TBillType(k)).toStdString();
    }
}
// Creates the runs for the two engines; without it the parameterised test would have no instances.
INSTANTIATE_BOTH_ENGINES(BillLinesBothEngines);

} // namespace
