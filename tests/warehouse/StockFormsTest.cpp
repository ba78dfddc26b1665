/*
 * Drives the stock forms and their list pages as a user would, on both database engines, and
 * checks grid texts, messages and the rows and stock left behind. The fixture replaces the goods
 * picker, the lookup picker and the printer with scripted ones that record what they were asked. A
 * test sets chosen and the answers of dialogs first, then clicks, then compares. Answers must be
 * in place before the click, since the forms ask while the click is being handled.
 */
#include "core/forms/Pickers.h"
#include "core/report/BillKinds.h"
#include "core/report/PrintSeam.h"
#include "core/system/Clock.h"
#include "platform/db/DataSet.h"
#include "platform/ui/DBGridEh.h"
#include "platform/ui/StringGrid.h"
#include "shell/TfrmMain.h"
#include "tests/common/BillForms.h"
#include "tests/common/MenuPages.h"
#include "tests/common/ScriptedPickers.h"
#include "tests/shell/ModalDriver.h"
#include "tests/warehouse/StockRows.h"
#include "warehouse/TfrmCKDB.h"
#include "warehouse/TfrmCKDBBill.h"
#include "warehouse/TfrmKCPD.h"
#include "warehouse/TfrmKCPDBill.h"
#include "warehouse/TfrmSPCK.h"
#include "warehouse/TfrmSPCKBill.h"
#include "warehouse/TfrmSPRK.h"
#include "warehouse/TfrmSPRKBill.h"

#include <QCoreApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QApplication>
#include <QWheelEvent>

namespace {

using namespace Stock;

// Holds two warehouses, goods A and B, and the recorders that the scripted pickers and printer
// write to.
class StockFormsTest : public BillPagesBothEngines {
protected:
    void SetUp() override
    {
        BillPagesBothEngines::SetUp();
        // After a skip in the base SetUp there is no database to fill.
        if (IsSkipped())
            return;
        G.PriceSet = G.MoneySet = QStringLiteral("0.00");
        G.CountSet = QStringLiteral("0.00");
        for (const char *name : {"总仓", "分仓"})
            con().exec(QStringLiteral("INSERT INTO ZlCKInfo (CKName) VALUES (:n)"), {{":n", QString::fromUtf8(name)}});
        // The database assigns the IDs. 总仓 is inserted first and so has the lower one, which holds
        // as long as the table contains just these two rows.
        ck1 = con().scalar(QStringLiteral("SELECT MIN(ID) FROM ZlCKInfo")).toInt();
        ck2 = con().scalar(QStringLiteral("SELECT MAX(ID) FROM ZlCKInfo")).toInt();
        // The default is given by name; new bills therefore open with ck1 in their preset
        // warehouse box.
        G.DefaultCK = QStringLiteral("总仓");
        // Purchase price 2 and sale price 3 differ so that a test can see which one a form
        // presets. The barcodes are 69A and 69B.
        for (const char *sp : {"A", "B"})
            con().exec(QStringLiteral("INSERT INTO ZlSpInfo (SpCode, SpName, SpPrice, SpOutPrice, SpSN, SpState) "
                                      "VALUES (:c, :n, 2, 3, :sn, :st)"),
                       {{":c", QString::fromLatin1(sp)}, {":n", QStringLiteral("货品") + QString::fromLatin1(sp)},
                        {":sn", QStringLiteral("69") + QString::fromLatin1(sp)}, {":st", QStringLiteral("启用")}});
        // Tests assign chosen after this call and the picker has to see the new codes when a form
        // opens it.
        scriptGoodsPicker(chosen, &requests);
        // The blanks around the text are there on purpose: the form is expected to store it
        // trimmed, as 盘盈.
        Pickers::setLookupPicker([this](int kind, QWidget *) -> std::optional<QString> {
            lookupKinds.push_back(kind);
            return QStringLiteral(" 盘盈 ");
        });
        report::setPrintHandler(&printer);
    }
    void TearDown() override
    {
        // The handler points to a member of this fixture, so it is withdrawn before the fixture is
        // destroyed.
        report::setPrintHandler(nullptr);
        BillPagesBothEngines::TearDown();
    }
    int count(const QString &sql) { return scalar(sql).toInt(); }
    // Gives an empty string when no dialog has appeared, so a comparison fails instead of reading
    // past an empty list.
    QString last() const { return dialogs->texts().isEmpty() ? QString() : dialogs->texts().last(); }
    // A warehouse chosen from the box's list as a user does.
    static void pickWarehouse(DropDownCombo *box, const QString &text)
    {
        box->showPopup();
        box->hidePopup();
        box->setCurrentIndex(box->findText(text));
        // Setting the index in code doesn't emit activated, which Qt sends only for a user's
        // choice, so it is emitted by hand.
        emit box->activated(box->currentIndex());
    }
    // The text of a warehouse box, such as 1)总仓; an ID other than ck1 is shown as 分仓.
    QString wh(int id) const { return QStringLiteral("%1)%2").arg(id).arg(id == ck1 ? QStringLiteral("总仓") : QStringLiteral("分仓")); }
    RecordingPrinter printer;

    int ck1 = 0, ck2 = 0;
    // Codes the goods picker returns next; left as they are until a test assigns others.
    QStringList chosen;
    std::vector<Pickers::GoodsRequest> requests;
    std::vector<int> lookupKinds;
};

TEST_P(StockFormsTest, StockInEnteredFromTheMenuIsSavedAndAudited)
{
    // The entry steps run once for each of two bills, which is why two lookups, two rows in SPRK
    // and twice the quantity are expected below.
    enterSavedAndAudited<TfrmSPRK, TfrmSPRKBill>("mmRKDJ", "其它入库单管理", [&](TfrmSPRKBill *f) {
        EXPECT_EQ(f->windowTitle(), QStringLiteral("新建其它入库单"));
        EXPECT_EQ(f->warehouseBoxes[0]->currentText(), wh(ck1));
        chosen = {QStringLiteral("A")};
        f->strGrid->setCurrent(1, 1);
        f->btnSelectSP->click();
        // Row 1 is the first goods row. In this form column 1 is the code, 2 the name, 6 the
        // quantity, 7 the price and 8 the amount.
        EXPECT_EQ(f->strGrid->Cells(2, 1), QStringLiteral("货品A"));
        EXPECT_EQ(f->strGrid->Cells(7, 1), QStringLiteral("2")) << "the preset purchase price";
        // The amount follows from the typed quantity: 3 at the preset price of 2 makes 6.00 in the
        // line and in the total.
        f->strGrid->setCells(6, 1, QStringLiteral("3"));
        EXPECT_EQ(f->strGrid->Cells(8, 1), QStringLiteral("6.00"));
        EXPECT_EQ(f->edtMoney->text(), QStringLiteral("6.00"));
        f->btnInOutType->click();
        EXPECT_EQ(f->edtInOutType->text(), QStringLiteral("盘盈"));
        f->edtNote->setText(QStringLiteral("摘要"));
        f->edtRemark->setText(QStringLiteral("入库说明"));
    });
    ASSERT_FALSE(requests.empty());
    EXPECT_EQ(requests[0].billType, QStringLiteral("JH"));
    EXPECT_EQ(requests[0].warehouseId, ck1);
    EXPECT_EQ(lookupKinds, (std::vector<int>{4, 4}));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM SPRK")), 2);
    db::Query q(con(), QStringLiteral("SELECT * FROM SPRK"));
    q.exec();
    while (q.next()) {
        EXPECT_TRUE(q.toBool(QStringLiteral("IsSH")));
        EXPECT_EQ(q.str(QStringLiteral("InOutType")), QStringLiteral("盘盈"));
        EXPECT_EQ(q.str(QStringLiteral("RKNote")), QStringLiteral("摘要"));
        EXPECT_EQ(q.str(QStringLiteral("RKRemark")), QStringLiteral("入库说明"));
        EXPECT_EQ(q.str(QStringLiteral("RKMan")), QStringLiteral("张三"));
        EXPECT_EQ(db::Money::fromVariant(q.value(QStringLiteral("BillMoney"))), m(6));
    }
    // Two bills of 3 make 6, and the cost is 2 because both came in at that price.
    EXPECT_EQ(stockOf(con(), ck1, "A"), std::make_pair(6.0, m(2)));
}

TEST_P(StockFormsTest, EnterLeadsFromTheSummaryThroughTheRemarkIntoTheGrid)
{
    TfrmSPRKBill f;
    f.NewBill();
    f.show();
    // Declared after the form, so it is destroyed first and closes a form that still exists.
    Closer closer{&f};
    f.activateWindow();
    // Focus is given only inside an active window; without this wait focusWidget() could return
    // something else or null.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
    f.edtNote->setFocus();
    QTest::keyClick(f.edtNote, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), f.edtRemark);
    QTest::keyClick(f.edtRemark, Qt::Key_Return);
    EXPECT_EQ(f.strGrid->Row(), 1);
    EXPECT_EQ(f.strGrid->Col(), 1);
    // Saves a picture only when the environment variable names a folder; the checks don't depend
    // on it.
    if (!qEnvironmentVariableIsEmpty("VARNEL_SHOTS"))
        f.grab().save(qEnvironmentVariable("VARNEL_SHOTS") + QStringLiteral("/SPRK.png"));
}

TEST_P(StockFormsTest, BadInputIsRefusedInOrderAndSavesNothing)
{
    TfrmSPRKBill f;
    f.NewBill();
    // Kept because the first step below puts the same code back.
    const QString code = f.edtCode->text();
    f.edtCode->clear();
    f.edtEmp->clear();
    f.showWarehouse(0, QString());
    // Each refusal, then what mends it.
    const std::vector<std::pair<const char *, std::function<void()>>> steps = {
        {"单据编号不能为空。", [&] { f.edtCode->setText(code); }},
        {"请选择经手人。", [&] { f.edtEmp->setText(QStringLiteral("张三")); }},
        {"请选择入库仓库。", [&] { f.showWarehouse(0, wh(ck1)); }},
        {"请选择入库类型。", [&] { f.edtInOutType->setText(QStringLiteral("盘盈")); }},
        {"表格中的货品资料填写不完整。", [&] {
             f.strGrid->setCurrent(1, 1);
             f.fillGoods({{{"SpCode", "A"}, {"SpName", QStringLiteral("货品A")}, {"SpPrice", 2}}}, QStringLiteral("RK"), -1);
             // The price is emptied again, so a line with goods but no price gets the same message
             // as an empty grid.
             f.strGrid->setCells(7, 1, QString());
         }},
        {"表格中的货品资料填写不完整。", [&] {
             f.strGrid->setCells(7, 1, QStringLiteral("2"));
             // Made of characters that occur in numbers yet not a number itself, like the single
             // point in the next step. The line is complete now, so the message changes to the one
             // naming row and column.
             f.strGrid->setCells(6, 1, QStringLiteral("1-2"));
         }},
        {"第1行“数量”不是有效的数字，请重新输入。", [&] { f.strGrid->setCells(6, 1, QStringLiteral(".")); }},
        {"第1行“数量”不是有效的数字，请重新输入。", [&] { f.strGrid->setCells(6, 1, QStringLiteral("2")); }},
    };
    // Several fields are wrong at the start, but each save must report only the first. The steps
    // therefore have to follow the form's own order of checks, and each repair uncovers the next
    // refusal.
    for (const auto &[text, mend] : steps) {
        dialogs->clear();
        f.btnSaveClick();
        EXPECT_EQ(last(), QString::fromUtf8(text));
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM SPRK")), 0) << text;
        // A refused save has to leave the button usable for another try.
        EXPECT_TRUE(f.btnSave->isEnabled());
        mend();
    }
    dialogs->clear();
    dialogs->answers = {false};   // no audit now
    f.btnSaveClick();
    // With everything repaired the same click saves, and the declined question leaves one stored
    // line in a draft.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM SPRK_2")), 1) << dialogs->texts().join("|").toStdString();
}

TEST_P(StockFormsTest, StockOutAsksAboutLinesAboveTheStockBothWays)
{
    G.NoOutStock = 1;
    putStock(con(), ck1, "A", 5, 1);
    // The refused pass comes first because the count covers the whole table: 0 after it, then 1
    // after the accepted one.
    for (bool answer : {false, true}) {
        TfrmSPCKBill f;
        f.NewBill();
        EXPECT_EQ(f.lbTitle->text(), QStringLiteral("其它出库单"));
        f.edtInOutType->setText(QStringLiteral("报损"));
        chosen = {QStringLiteral("A"), QStringLiteral("B")};
        f.strGrid->setCurrent(1, 1);
        f.btnSelectSPClick();
        EXPECT_EQ(f.strGrid->Cells(7, 1), QStringLiteral("3")) << "the preset sale price";
        // 8 is above the 5 in stock, so A is asked about.
        f.strGrid->setCells(6, 1, QStringLiteral("8"));
        f.strGrid->setCells(6, 2, QStringLiteral("9"));   // no stock row of B: not asked about
        dialogs->clear();
        // The first answer is for the stock question, the second declines the audit. When the
        // first is no, saving stops and the second isn't needed.
        dialogs->answers = {answer, false};
        f.btnSaveClick();
        EXPECT_EQ(dialogs->texts().first(),
                  QStringLiteral("货品【A】的当前出库数量大于该货品的库存数量，是否继续保存该单据？"));
        EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM SPCK")), answer ? 1 : 0);
        // The button stays enabled after a refusal and is disabled once the bill is saved.
        EXPECT_EQ(f.btnSave->isEnabled(), !answer);
    }
    EXPECT_EQ(requests.back().billType, QStringLiteral("SX"));
}

TEST_P(StockFormsTest, StocktakingTakesBookQuantitiesOfTheCountedWarehouse)
{
    // Different book quantities show which warehouse a line was filled from.
    putStock(con(), ck1, "A", 2.5, 1);
    putStock(con(), ck2, "A", 7, 1);
    TfrmKCPDBill f;
    f.NewBill();
    f.show();
    Closer closer{&f};
    // Goods without a row in the counted warehouse are refused, the others filled.
    chosen = {QStringLiteral("A"), QStringLiteral("B")};
    f.strGrid->setCurrent(1, 1);
    // The preset warehouse ck1 has a row for A but none for B, so only A reaches the grid. Column
    // 7 holds the book quantity here and column 8 the difference.
    f.btnSelectSPClick();
    EXPECT_EQ(dialogs->texts(), QStringList{QStringLiteral("该仓库下没有此货品存在。")});
    EXPECT_EQ(f.strGrid->Cells(1, 1), QStringLiteral("A"));
    EXPECT_EQ(f.strGrid->Cells(7, 1), QStringLiteral("2.5"));
    EXPECT_TRUE(f.strGrid->Cells(1, 2).isEmpty());
    // The difference follows the counted quantity.
    f.strGrid->setCells(6, 1, QStringLiteral("0"));
    EXPECT_EQ(f.strGrid->Cells(8, 1), QStringLiteral("-2.50"));
    f.strGrid->setCells(6, 1, QStringLiteral("3.3333"));
    // 3.3333 - 2.5 is 0.8333, shown with two decimals.
    EXPECT_EQ(f.strGrid->Cells(8, 1), QStringLiteral("0.83"));
    // A duplicate is refused whatever SameRec says.
    G.SameRec = 1;
    // Old messages are cleared so that last() can only find one from this attempt.
    dialogs->clear();
    chosen = {QStringLiteral("A")};
    f.strGrid->setCurrent(1, 2);
    f.btnSelectSPClick();
    EXPECT_EQ(last(), QStringLiteral("表格中已存在相同编码的货品信息，请重新选择。编码：A"));
    EXPECT_TRUE(f.strGrid->Cells(1, 2).isEmpty());
    // The box reacts to a choice only: the same warehouse again or a wheel turned over the
    // box re-reads nothing, though the stock moved meanwhile.
    con().exec(QStringLiteral("UPDATE StockInfo SET SpCount = 4 WHERE StockID = :s"), {{":s", ck1}});
    DropDownCombo *box = f.warehouseBoxes[0];
    pickWarehouse(box, wh(ck1));
    // One notch downwards, which would move an ordinary combo box on to the next entry.
    QWheelEvent wheel(QPointF(5, 5), box->mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, -120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(box, &wheel);
    EXPECT_EQ(box->currentText(), wh(ck1));
    EXPECT_EQ(f.strGrid->Cells(7, 1), QStringLiteral("2.5"));
    // Another warehouse for counted lines asks first; declined, nothing changes.
    dialogs->clear();
    dialogs->answers = {false};
    pickWarehouse(box, wh(ck2));
    EXPECT_EQ(dialogs->texts().size(), 1);
    // The box has to go back to ck1 along with the unchanged lines, or the bill would name a
    // warehouse its book quantities don't come from.
    EXPECT_EQ(box->currentText(), wh(ck1));
    EXPECT_EQ(f.strGrid->Cells(7, 1), QStringLiteral("2.5"));
    // Accepted: the book re-read there, the difference recomputed.
    dialogs->answers = {true};
    pickWarehouse(box, wh(ck2));
    EXPECT_EQ(f.strGrid->Cells(7, 1), QStringLiteral("7"));
    // The typed count is kept and only the book changes: 3.3333 - 7 = -3.6667.
    EXPECT_EQ(f.strGrid->Cells(8, 1), QStringLiteral("-3.67"));
    dialogs->clear();
    dialogs->answers = {false};   // a draft
    f.btnSaveClick();
    const QString draft = scalar(QStringLiteral("SELECT BillCode FROM KCPD")).toString();
    // The draft reopened after the stock moved keeps its counts with its own warehouse.
    con().exec(QStringLiteral("UPDATE StockInfo SET SpCount = 12 WHERE StockID = :s"), {{":s", ck2}});
    // Registered before EditRecord, which opens the form and gives control back only when it is
    // finished.
    onForm<TfrmKCPDBill>([&](TfrmKCPDBill *e) {
        pickWarehouse(e->warehouseBoxes[0], wh(ck2));
        // The stock is 12 by now, but choosing the draft's own warehouse again must not replace
        // the stored book of 7.
        EXPECT_EQ(e->strGrid->Cells(7, 1), QStringLiteral("7"));
        dialogs->answers = {true};   // audit now
        e->btnSaveClick();
    });
    {
        TfrmKCPDBill e;
        e.EditRecord(draft);
    }
    // The stored difference keeps four decimals although the grid shows -3.67.
    EXPECT_EQ(db::Money::fromVariant(scalar(QStringLiteral("SELECT SpQty FROM KCPD_2"))), m(-3.6667));
    // The audit adds the difference to the present stock: 12 - 3.6667 = 8.3333. It doesn't set the
    // stock to the counted 3.3333.
    EXPECT_EQ(stockOf(con(), ck2, "A").first, 8.3333) << dialogs->texts().join("|").toStdString();
    // A warehouse holding none of the goods clears the line.
    TfrmKCPDBill g;
    g.NewBill();
    g.strGrid->setCurrent(1, 1);
    g.fillCounted({QStringLiteral("A")});
    // Taken away only after the line was filled from ck1, so the change of warehouse finds no row
    // to read.
    con().exec(QStringLiteral("DELETE FROM StockInfo WHERE StockID = :s"), {{":s", ck2}});
    dialogs->clear();
    pickWarehouse(g.warehouseBoxes[0], wh(ck2));
    EXPECT_TRUE(g.strGrid->Cells(1, 1).isEmpty());
    EXPECT_EQ(last(), QStringLiteral("该仓库下没有此货品存在。编码：A"));
}

TEST_P(StockFormsTest, TransferRefusesOneWarehouseAndCountsABarcodeTwice)
{
    TfrmCKDBBill f;
    f.NewBill();
    EXPECT_EQ(f.cbbOutCK->currentText(), wh(ck1));
    EXPECT_TRUE(f.cbbInCK->currentText().isEmpty());
    // The second scan raises the quantity of the existing line instead of adding another: 2 pieces
    // at 2 make 4.00.
    for (int i = 0; i < 2; ++i) {
        f.edtSn->setText(QStringLiteral("69A"));
        f.edtSnKeyPress();
    }
    EXPECT_EQ(f.strGrid->Cells(6, 1), QStringLiteral("2"));
    EXPECT_EQ(f.edtMoney->text(), QStringLiteral("4.00"));
    dialogs->clear();
    f.btnSaveClick();
    EXPECT_EQ(last(), QStringLiteral("请选择调入的仓库。"));
    // Index 0 is the receiving box in this form. Giving it the issuing warehouse gets past the
    // first refusal and into the next.
    f.showWarehouse(0, wh(ck1));
    dialogs->clear();
    f.btnSaveClick();
    EXPECT_EQ(last(), QStringLiteral("调出与调入仓库相同，不能执行操作，请重新选择。"));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM CKDB")), 0);
    f.showWarehouse(0, wh(ck2));
    dialogs->clear();
    // Yes to the audit question, so the stock has moved by the time it is compared below.
    dialogs->answers = {true};
    f.btnSaveClick();
    db::Query q(con(), QStringLiteral("SELECT * FROM CKDB"));
    q.exec();
    ASSERT_TRUE(q.next()) << dialogs->texts().join("|").toStdString();
    EXPECT_EQ(q.str(QStringLiteral("InCKName")), QStringLiteral("分仓"));
    EXPECT_EQ(q.str(QStringLiteral("OutCKName")), QStringLiteral("总仓"));
    // Neither warehouse had a row of A. The receiving one gets 2 at the line's price, and the
    // issuing one goes down to -2.
    EXPECT_EQ(stockOf(con(), ck2, "A"), std::make_pair(2.0, m(2)));
    EXPECT_EQ(stockOf(con(), ck1, "A").first, -2);
}

TEST_P(StockFormsTest, PagesAuditUnauditRefuseDeleteViewAndPrint)
{
    putStock(con(), ck1, "A", 10, 5);
    auto *page = open<TfrmSPCK>("mmCKDJ");
    ASSERT_TRUE(page);
    EXPECT_EQ(page->windowTitle(), QStringLiteral("其它出库单管理"));
    dialogs->clear();
    // With no bill in the list the command must answer with a message and do nothing else.
    page->ConfirRecord();
    EXPECT_EQ(last(), QStringLiteral("当前没有其它出库单据。"));
    const QString code = save('C', con(), bill('C', {{"A", 4, 1, 4}, {"A", 1, 1, 1}}, ck1));
    // The bill was saved behind the page's back, so the list has to be read again before a command
    // can find it.
    page->RefreshRecord();
    page->ConfirRecord();
    EXPECT_EQ(last(), QStringLiteral("单据审核成功。"));
    // Two lines of the same goods are both counted: 10 - 4 - 1 = 5, and issuing leaves the cost at
    // 5.
    EXPECT_EQ(stockOf(con(), ck1, "A"), std::make_pair(5.0, m(5)));
    // From here the bill is audited: a second audit, editing and deleting are refused, while
    // printing still works.
    page->ConfirRecord();
    EXPECT_EQ(last(), QStringLiteral("单据已经处于审核状态。。。不需要执行此操作。"));
    page->EditRecord();
    EXPECT_EQ(last(), QStringLiteral("已审核的单据不能修改，请去审后再修改。"));
    page->DelRecord();
    EXPECT_EQ(last(), QStringLiteral("单据已审核不能删除，请去审后再删除。"));
    page->PrintRecord();
    ASSERT_FALSE(printer.bills.empty());
    EXPECT_EQ(printer.bills.back(), std::make_pair(btSPCK, code));
    page->CancelRecord();
    EXPECT_EQ(last(), QStringLiteral("单据去审成功。"));
    // Taking the audit back restores quantity and cost, and makes the bill deletable again further
    // down.
    EXPECT_EQ(stockOf(con(), ck1, "A"), std::make_pair(10.0, m(5)));
    page->CancelRecord();
    EXPECT_EQ(last(), QStringLiteral("单据已经处于未审核状态。不需执行此操作。。。"));

    // The detail reports' view: read-only, the stored lines.
    onNextModal<TfrmSPCKBill>([&](TfrmSPCKBill *f) {
        // Closes the form when the callback ends; the modal ViewRecord below would otherwise not
        // return.
        Closer closer{f};
        EXPECT_EQ(f->windowTitle(), QStringLiteral("浏览货品出库单"));
        EXPECT_FALSE(f->btnSave->isVisible());
        EXPECT_EQ(f->strGrid->Cells(6, 2), QStringLiteral("1"));
        f->PrintBill();
    });
    // The callback has to be registered by now, as ViewRecord blocks while its form is open.
    TfrmSPCKBill viewer;
    viewer.ViewRecord(code);
    EXPECT_EQ(printer.bills.back(), std::make_pair(btSPCK, code));

    // Deleting asks first; the yes removes the header and its lines together.
    dialogs->answers = {true};
    page->DelRecord();
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM SPCK")), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM SPCK_2")), 0);

    // The other three pages open from the menu with their captions.
    EXPECT_EQ(open<TfrmSPRK>("mmRKDJ")->windowTitle(), QStringLiteral("其它入库单管理"));
    EXPECT_EQ(open<TfrmKCPD>("mmKCPD")->windowTitle(), QStringLiteral("商品库存盘点单管理"));
    EXPECT_EQ(open<TfrmCKDB>("mmCKDB")->windowTitle(), QStringLiteral("仓库调拨单据管理"));
}

// Supplies the engines as parameters; without it the tests above would have nothing to run with.
INSTANTIATE_BOTH_ENGINES(StockFormsTest);

} // namespace
