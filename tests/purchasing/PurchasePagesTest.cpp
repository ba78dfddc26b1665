/*
 * Drives the purchase receipt, return and order pages as a user would and compares the forms, the
 * messages and the stored bills, stock and prices. Pages are opened by their menu names; a
 * callback registered with onNextModal then fills in the entry form that the next button click
 * opens. Bills that are only a precondition are saved and audited directly through the posting
 * objects, without a form. Replies and typed inputs for message boxes are queued in dialogs before
 * the click that asks for them. The fixture creates the supplier, warehouse and goods that the
 * entered bills name.
 */
#include "core/forms/Pickers.h"
#include "core/system/Clock.h"
#include "platform/db/DataSet.h"
#include "platform/ui/StringGrid.h"
#include "purchasing/TfrmCKJH.h"
#include "purchasing/TfrmCKJHBill.h"
#include "purchasing/TfrmCKJHD.h"
#include "purchasing/TfrmCKTH.h"
#include "purchasing/TfrmCKTHBill.h"
#include "shell/TfrmMain.h"
#include "tests/common/BillForms.h"
#include "tests/common/MenuPages.h"
#include "tests/purchasing/PurchasePosting.h"
#include "tests/shell/ModalDriver.h"

#include <QAction>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

namespace {

using namespace Purchase;

// Sets up one supplier, one warehouse and one goods item for each test, and offers helpers to fill
// in a receipt line and count stored bills.
class PurchasePagesTest : public BillPagesBothEngines {
protected:
    void SetUp() override
    {
        // The base may skip the test, and its skip does not end this function, so the check comes
        // before the first use of the connection.
        BillPagesBothEngines::SetUp();
        if (IsSkipped())
            return;
        G.JHPrice = 1;
        con().exec(QStringLiteral("INSERT INTO ZlCKInfo (CKName) VALUES (:n)"), {{":n", QStringLiteral("总仓")}});
        // The database assigns the warehouse its number, so it is read back; the stock checks and
        // the text in the warehouse box need it.
        ck = con().scalar(QStringLiteral("SELECT MAX(ID) FROM ZlCKInfo")).toInt();
        // Makes the new warehouse the one a new bill starts with.
        G.DefaultCK = QStringLiteral("总仓");
        con().exec(QStringLiteral("INSERT INTO ZlCustom (CusCode, CusName, CusAddr, CusPrice) VALUES ('G001', '供应商甲', '东街1号', 1)"));
        // The goods the lines name are on file: a save refuses codes that name none.
        con().exec(QStringLiteral("INSERT INTO ZlSpInfo (SpCode, SpName) VALUES ('A', '货品A')"));
        // The scripted supplier choice repeats the data stored just above, so picked and filed
        // values agree.
        scriptPartner(QStringLiteral("G001"), QStringLiteral("供应商甲"), 1, QStringLiteral("东街1号"));
    }
    static QVariantMap goods(const QString &code, double price)
    {
        return {{"SpCode", code}, {"SpName", QStringLiteral("货品") + code}, {"SpPrice", price},
                {"SpOutPrice", price}, {"SpNote", QString()}};
    }
    // Supplier, warehouse and one line of goods typed into an open entry form.
    static void enter(TfrmTradeBillInput *f, const QString &sp, const QString &qty, const QString &price)
    {
        // The supplier is picked before the goods here. Quantity and price are written after
        // fillGoods, which puts in the goods' own price of 1. They are passed as text, so a caller
        // can enter something that is no number.
        f->btnCustom->click();
        f->strGrid->setCurrent(1, 1);
        f->fillGoods({goods(sp, 1)}, f->bill().lineKind, -1);
        f->strGrid->setCells(6, 1, qty);
        f->strGrid->setCells(7, 1, price);
    }
    // The table name is pasted into the SQL because a name cannot be bound; callers pass fixed
    // names.
    int bills(const char *table) { return scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(table))).toInt(); }

    int ck = 0;
};

TEST_P(PurchasePagesTest, ReceiptEnteredFromTheMenuIsSavedAndAudited)
{
    // The helper runs the entry for two bills, which is why two headers and twice the quantity are
    // expected below.
    enterSavedAndAudited<TfrmCKJH, TfrmCKJHBill>("mmCKJH", "采购入库单管理", [&](TfrmCKJHBill *f) {
        EXPECT_EQ(f->windowTitle(), QStringLiteral("新建采购入库单"));
        EXPECT_EQ(f->cbbInStock->currentText(), QStringLiteral("%1)总仓").arg(ck));
        enter(f, "A", "100", "1.00");
        // Column 7 is the price, 8 the discount, 9 the discounted price and 10 the amount. 1.00 x
        // 0.333 is shown as 0.33, and 100 x 0.33 = 33.00; the unrounded price would give 33.30.
        f->strGrid->setCells(8, 1, QStringLiteral("0.333"));
        // The amount is the displayed discounted price times the quantity.
        EXPECT_EQ(f->strGrid->Cells(9, 1), QStringLiteral("0.33"));
        EXPECT_EQ(f->strGrid->Cells(10, 1), QStringLiteral("33.00"));
        EXPECT_EQ(f->edtMoney->text(), QStringLiteral("33.00"));
        // The blanks around the number must be gone in the stored bill, and a bill with an invoice
        // number is also stored with IsFp set.
        f->edtFpCode->setText(QStringLiteral(" FP-1 "));
    });
    db::Query q(con(), QStringLiteral("SELECT * FROM CKJH ORDER BY BillCode"));
    q.exec();
    int n = 0;
    while (q.next()) {
        ++n;
        EXPECT_TRUE(q.toBool(QStringLiteral("IsSH")));
        EXPECT_EQ(q.str(QStringLiteral("UnitCode")), QStringLiteral("G001"));
        EXPECT_EQ(q.str(QStringLiteral("UnitAddr")), QStringLiteral("东街1号"));
        EXPECT_EQ(q.toInt(QStringLiteral("CKid")), ck);
        EXPECT_EQ(q.str(QStringLiteral("FpCode")), QStringLiteral("FP-1"));
        EXPECT_TRUE(q.toBool(QStringLiteral("IsFp")));
        EXPECT_EQ(q.money(QStringLiteral("BillMoney")), m(33));
    }
    EXPECT_EQ(n, 2);
    EXPECT_EQ(db::Money::fromVariant(scalar(QStringLiteral("SELECT JKPrice FROM CKJH_2 WHERE SH = 1 LIMIT 1"))), m(0.33));
    const auto [qty, cost] = stockOf(con(), ck, "A");
    // Two receipts of 100 at the same price of 0.33 leave the average cost at 0.33.
    EXPECT_DOUBLE_EQ(qty, 200);
    EXPECT_EQ(cost, m(0.33));
    // The last prices were recorded with the save.
    EXPECT_EQ(db::Money::fromVariant(scalar(QStringLiteral("SELECT LastJHPrice FROM LastPrice WHERE CusCode = 'G001'"))), m(1));
}

TEST_P(PurchasePagesTest, BadLinesAreRefusedAndNothingIsStored)
{
    auto *page = open<TfrmCKJH>("mmCKJH");
    ASSERT_TRUE(page);
    onNextModal<TfrmCKJHBill>([&](TfrmCKJHBill *f) {
        // The callback has no close call of its own, so the form is closed through this guard,
        // also when a failed ASSERT returns early.
        Closer closer{f};
        const QString incomplete = QStringLiteral("表格中的货品资料填写不完整。如，数量，单价等");
        f->btnCustom->click();
        f->btnSave->click();
        EXPECT_TRUE(dialogs->shown(incomplete)) << "no goods line";
        dialogs->clear();
        enter(f, "A", "2", "abc");
        f->btnSave->click();
        EXPECT_TRUE(dialogs->shown(incomplete)) << "a price that is no number";
        dialogs->clear();
        // The price is corrected so that the next save gets past the line check and reaches the
        // bad discount amount.
        f->strGrid->setCells(7, 1, QStringLiteral("3"));
        f->edtYhMoney->setText(QStringLiteral("1..2"));
        f->btnSave->click();
        EXPECT_TRUE(dialogs->shown(QStringLiteral("优惠金额不是有效的数字，请重新输入。")));
        // A Chinese character typed into the quantity is discarded.
        f->strGrid->setFocus();
        f->strGrid->setCurrent(6, 1);
        f->strGrid->editCurrent();
        auto *editor = f->strGrid->viewport()->findChild<QLineEdit *>();
        ASSERT_TRUE(editor);
        editor->selectAll();
        QTest::keyClicks(editor, QStringLiteral("5"));
        // The event is built by hand with the character as its text, since the character has no
        // key code to press.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QStringLiteral("个"));
        QApplication::sendEvent(editor, &press);
        EXPECT_EQ(editor->text(), QStringLiteral("5"));
    });
    page->btnAdd->click();
    // Header, lines and the page's list must all be empty, so a refused save leaves no half of a
    // bill behind.
    EXPECT_EQ(bills("CKJH"), 0);
    EXPECT_EQ(bills("CKJH_2"), 0);
    EXPECT_EQ(page->bill().dataSet->RecordCount(), 0);
}

TEST_P(PurchasePagesTest, FiguresBeyondTheMoneyRangeAreRefusedNamingTheLineAndTheLargestPostExactly)
{
    // The save stores a draft and asks about auditing; the reply of yes given below lets the one
    // valid case reach the stock.
    G.SaveAndSh = 0;
    putStock(con(), ck, QStringLiteral("A"), 10, 5);
    for (const char *code : {"B1", "B2"})
        con().exec(QStringLiteral("INSERT INTO ZlSpInfo (SpCode, SpName) VALUES (:c, :c)"), {{":c", QString::fromLatin1(code)}});
    const struct {
        std::vector<std::pair<const char *, const char *>> lines;   // quantity, price
        const char *message;                                        // empty: saved and audited
    } cases[] = {
        {{{"999999999999999", "1"}}, "第1行的金额超出范围。"},
        {{{"100000000", "100000000"}}, "第1行的金额超出范围。"},
        {{{"1", "2"}, {"1", "10000000000000000"}}, "第2行的"},
        {{{"-1000000000000000", "1"}}, "第1行的金额超出范围。"},
        {{{"922337203685478", "0"}}, "第1行的数量超出范围。"},
        {{{"50000000000", "1"}, {"1", "1"}, {"50000000000", "1"}}, "第3行的金额使单据金额超出范围。"},
        {{{"99999999989", "1"}}, ""},
    };
    auto *page = open<TfrmCKJH>("mmCKJH");
    ASSERT_TRUE(page);
    for (const auto &c : cases) {
        // Adds the expected message to a failure, so it is clear which case broke.
        SCOPED_TRACE(c.message);
        dialogs->clear();
        onNextModal<TfrmCKJHBill>([&](TfrmCKJHBill *f) {
            Closer closer{f};
            f->btnCustom->click();
            for (int i = 0; i < int(c.lines.size()); ++i) {
                f->strGrid->setCurrent(1, i + 1);
                // The first line uses A, which has stock, and further lines use B1 and B2, so no
                // goods code is repeated within a bill.
                f->fillGoods({goods(i == 0 ? QStringLiteral("A") : QStringLiteral("B%1").arg(i), 1)}, f->bill().lineKind, -1);
                f->strGrid->setCells(6, i + 1, QString::fromLatin1(c.lines[i].first));
                f->strGrid->setCells(7, i + 1, QString::fromLatin1(c.lines[i].second));
            }
            dialogs->answers = {true};
            f->btnSave->click();
        });
        page->btnAdd->click();
        const QStringList shown = dialogs->texts();
        // An empty message has the terminator as its first character, which selects the branch for
        // the valid case.
        if (*c.message) {
            ASSERT_FALSE(shown.isEmpty());
            // One case names only its line and not which figure is too large, so the beginning and
            // the end of the text are checked separately.
            EXPECT_TRUE(shown.last().startsWith(QStringLiteral("保存失败\n") + QString::fromUtf8(c.message))) << shown.join("|").toStdString();
            EXPECT_TRUE(shown.last().endsWith(QStringLiteral("超出范围。"))) << shown.join("|").toStdString();
            EXPECT_EQ(bills("CKJH"), 0);
            EXPECT_EQ(bills("CKJH_2"), 0);
            // The cases share one database, so each refusal must leave the stock at 10 @ 5 for the
            // next.
            EXPECT_EQ(stockOf(con(), ck, "A"), std::make_pair(10.0, m(5)));
        } else {
            EXPECT_TRUE(dialogs->shown(QStringLiteral("单据信息已审核入账成功。"))) << shown.join("|").toStdString();
            // Compared as text, so the digits must match exactly with no rounding through a
            // double.
            EXPECT_EQ(db::Money::fromVariant(scalar(QStringLiteral("SELECT BillMoney FROM CKJH"))).toString(),
                      QStringLiteral("99999999989.0000"));
            // 10 @ 5 and 99999999989 @ 1: (50 + 99999999989) / 99999999999 is 1.0000.
            EXPECT_EQ(stockOf(con(), ck, "A"), std::make_pair(99999999999.0, m(1)));
        }
    }
}

TEST_P(PurchasePagesTest, FiguresShownWithAGroupingMaskReadBackAsTheirValues)
{
    G.SaveAndSh = 0;
    // With this mask the cells themselves contain commas, so the form has to read back text that
    // it formatted itself.
    G.MoneySet = G.PriceSet = QStringLiteral("#,##0.00");
    auto *page = open<TfrmCKJH>("mmCKJH");
    ASSERT_TRUE(page);
    onNextModal<TfrmCKJHBill>([&](TfrmCKJHBill *f) {
        Closer closer{f};
        enter(f, "A", "2", "1234.5");
        EXPECT_EQ(f->strGrid->Cells(9, 1), QStringLiteral("1,234.50"));
        // 2 x 1,234.50 = 2,469.00, computed from a price that is already shown with a separator.
        EXPECT_EQ(f->strGrid->Cells(10, 1), QStringLiteral("2,469.00"));
        EXPECT_EQ(f->edtMoney->text(), QStringLiteral("2,469.00"));
        f->edtYhMoney->setText(QStringLiteral("1,000.25"));
        // Answering no leaves the bill unaudited, so it can be opened for editing again below.
        dialogs->answers = {false};   // a draft
        f->btnSave->click();
    });
    page->btnAdd->click();
    EXPECT_TRUE(dialogs->shown(QStringLiteral("单据信息已成功存入草稿，审核后单据正式生效，是否审核？")))
        << dialogs->texts().join("|").toStdString();
    const QString stored = QStringLiteral("SELECT BillMoney, NotGetMoney FROM CKJH");
    // Reads header and line in one query. The column names of a UNION come from its first SELECT,
    // so the line's JKPrice and SpMoney are fetched as BillMoney and NotGetMoney.
    auto figures = [&] {
        db::Query q(con(), stored + QStringLiteral(" UNION ALL SELECT JKPrice, SpMoney FROM CKJH_2"));
        q.exec();
        QStringList out;
        while (q.next())
            out << q.money(QStringLiteral("BillMoney")).toString(2) + u'/' + q.money(QStringLiteral("NotGetMoney")).toString(2);
        return out;
    };
    EXPECT_EQ(figures(), (QStringList{QStringLiteral("2469.00/1000.25"), QStringLiteral("1234.50/2469.00")}));
    // Opened and saved unchanged: the shown figures go back as the same values.
    page->btnRefresh->click();
    onNextModal<TfrmCKJHBill>([&](TfrmCKJHBill *f) {
        Closer closer{f};
        EXPECT_EQ(f->edtYhMoney->text(), QStringLiteral("1,000.25"));
        dialogs->answers = {false};
        f->btnSave->click();
    });
    page->btnMod->click();
    // Stopping at a comma when reading back would turn 1,234.50 into 1 and 1,000.25 into 1, so
    // equal figures show that the round trip holds.
    EXPECT_EQ(figures(), (QStringList{QStringLiteral("2469.00/1000.25"), QStringLiteral("1234.50/2469.00")}));
}

TEST_P(PurchasePagesTest, ALongRemarkIsSavedAuditedListedAndReopenedWhole)
{
    G.SaveAndSh = 0;
    // Mixes Chinese and Latin text with a running number, so a piece lost or moved in the middle
    // would show in the comparison.
    QString remark;
    for (int i = 0; remark.size() < 10000; ++i)
        remark += i % 3 ? QStringLiteral("备注") : QStringLiteral("note-%1 ").arg(i);
    // The last piece added may go past 10000, so the text is cut to exactly that length.
    remark.truncate(10000);
    for (int pass = 0; pass < 2; ++pass) {   // the page reopened on the same books
        auto *page = open<TfrmCKJH>("mmCKJH");
        ASSERT_TRUE(page);
        // The first pass creates the bill; the second only reads it, through a newly opened page.
        if (pass == 0) {
            onNextModal<TfrmCKJHBill>([&](TfrmCKJHBill *f) {
                Closer closer{f};
                enter(f, "A", "2", "3");
                f->edtRemark->setText(remark);
                dialogs->answers = {true};
                f->btnSave->click();
            });
            page->btnAdd->click();
            EXPECT_TRUE(dialogs->shown(QStringLiteral("单据信息已审核入账成功。"))) << dialogs->texts().join("|").toStdString();
            page->btnRefresh->click();
        }
        db::DataSet &list = *page->bill().dataSet;
        ASSERT_EQ(list.RecordCount(), 1);
        list.First();
        EXPECT_EQ(list.AsString(QStringLiteral("JhNote")), remark);
        QString reopened;
        onNextModal<TfrmCKJHBill>([&](TfrmCKJHBill *f) {
            reopened = f->edtRemark->text();
            f->close();
        });
        page->btnView->click();
        // The remark is copied out while the form is open and compared after it has closed.
        EXPECT_EQ(reopened, remark);
        // Closes the page so that the next pass has to open and load it again.
        pages.close();
    }
    EXPECT_EQ(scalar(QStringLiteral("SELECT JhNote FROM CKJH")).toString(), remark);
}

// Receives part of an order first, then enters a receipt from that order through the form and
// checks that it takes only what is still open.
TEST_P(PurchasePagesTest, ReceiptTakesTheOpenLinesOfAnOrder)
{
    const QString order = auditedOrder(con(), {{"A", 10}});
    auto r = posting(PurchaseBills::receipt(), con());
    // 4 of the ordered 10 are received at 2 each, 8 in total, which leaves 6 open.
    BillData first = bill({{"A", 4, 8, 2}}, order, ck);
    r->audit(r->save(first));
    // The picker as the user leaves it: the order chosen, its open lines ticked.
    Pickers::setOrderLinesPicker([](int flag, QWidget *) -> std::optional<Pickers::OrderChoice> {
        EXPECT_EQ(flag, 1);
        db::DataSet &lines = dm->dsQrySelectDBill2;
        // Closed before it is built anew, so that rows from an earlier choice cannot remain.
        lines.Close();
        // Names, types and the values appended below belong together by position, 13 of each; a
        // column added to one has to be added to the others.
        lines.CreateDataSet({"CheckedSp", "SpCode", "SpName", "SpKg", "SpDW", "SpColor", "SpPrice", "SpQty", "JK",
                             "JKPrice", "SpMoney", "SpDHQty", "SpNote"},
                            {QMetaType(QMetaType::Bool), QMetaType(QMetaType::QString), QMetaType(QMetaType::QString),
                             QMetaType(QMetaType::QString), QMetaType(QMetaType::QString), QMetaType(QMetaType::QString),
                             QMetaType(QMetaType::Double), QMetaType(QMetaType::Double), QMetaType(QMetaType::Double),
                             QMetaType(QMetaType::Double), QMetaType(QMetaType::Double), QMetaType(QMetaType::Double),
                             QMetaType(QMetaType::QString)});
        // The order lines are passed on as stored, with the full quantity of 10 and the 4 already
        // received; working out the rest is left to the form.
        db::Query q(dm->ADOCon, QStringLiteral("SELECT * FROM CKJHD_2"));
        q.exec();
        while (q.next())
            lines.AppendRecord({true, q.str("SpCode"), q.str("SpName"), QString(), QString(), QString(),
                                q.toDouble("SpPrice"), q.toDouble("SpQty"), q.toDouble("JK"), q.toDouble("JKPrice"),
                                q.toDouble("SpMoney"), q.toDouble("SpDHQty"), QString()});
        Pickers::OrderChoice c;
        // The test does not fill this dataset itself, so the orders must already be loaded when
        // the picker is called.
        c.orderCode = dm->dsQrySelectDBill.AsString(QStringLiteral("订货单号")).trimmed();
        c.orders = &dm->dsQrySelectDBill;
        // The choice carries pointers to datasets that belong to dm, so they stay valid after this
        // function returns.
        c.lines = &lines;
        return c;
    });
    auto *page = open<TfrmCKJH>("mmCKJH");
    ASSERT_TRUE(page);
    onNextModal<TfrmCKJHBill>([&](TfrmCKJHBill *f) {
        Closer closer{f};
        f->btnDBill->click();
        EXPECT_EQ(f->edtDBillCode->text(), order);
        EXPECT_EQ(f->edtCustomName->text(), QStringLiteral("G001)供应商甲"));
        EXPECT_EQ(f->strGrid->Cells(1, 1), QStringLiteral("A"));
        // 10 ordered less 4 received is 6, and 6 x 2 gives the amount of 12.00.
        EXPECT_EQ(f->strGrid->Cells(6, 1), QStringLiteral("6"));
        EXPECT_EQ(f->strGrid->Cells(10, 1), QStringLiteral("12.00"));
        dialogs->answers = {true};
        f->btnSave->click();
    });
    page->btnAdd->click();
    EXPECT_TRUE(dialogs->shown(QStringLiteral("单据信息已审核入账成功。"))) << dialogs->texts().join("|").toStdString();
    // 4 + 6 reaches the 10 ordered, so the order counts as fully received.
    EXPECT_EQ(scalar(QStringLiteral("SELECT DHState FROM CKJHD")).toString(), QStringLiteral("全部到货"));
    // A fully received order is offered no more.
    EXPECT_FALSE(dm->ShowDBill(QString(), 1));
    // Closed so that the next click cannot work with the orders loaded for the first bill.
    dm->dsQrySelectDBill.Close();
    dialogs->clear();
    onNextModal<TfrmCKJHBill>([&](TfrmCKJHBill *f) {
        Closer closer{f};
        f->btnDBill->click();
    });
    page->btnAdd->click();
    EXPECT_TRUE(dialogs->shown(QStringLiteral("目前还没有该供应货的采购订单。")));
}

// Presses the list buttons in states where they must refuse as well as where they must work, and
// checks that a refusal leaves the stock alone.
TEST_P(PurchasePagesTest, ListAuditsUnauditsRefusesAndStoresInvoices)
{
    const QString code = save(PurchaseBills::receipt(), con(), bill({{"A", 5, 40, 8}}, {}, ck));
    auto *page = open<TfrmCKJH>("mmCKJH");
    ASSERT_TRUE(page);
    ASSERT_EQ(page->bill().dataSet->RecordCount(), 1);
    // The bill was saved but not audited, so there is nothing to undo yet.
    page->btnNoSh->click();
    EXPECT_TRUE(dialogs->shown(QStringLiteral("单据已经处于未审核状态，不需再执行此操作。")));
    page->btnSh->click();
    EXPECT_TRUE(dialogs->shown(QStringLiteral("单据审核成功。")));
    page->btnSh->click();
    EXPECT_TRUE(dialogs->shown(QStringLiteral("单据已经处于审核状态，不需再执行此操作。")));
    page->btnMod->click();
    EXPECT_TRUE(dialogs->shown(QStringLiteral("已审核单据不能修改，请去审后再修改。")));
    page->btnDel->click();
    EXPECT_TRUE(dialogs->shown(QStringLiteral("已审核的单据不能删除，请去审后再删除。")));
    // The audit button was pressed twice, but the 5 were added once.
    EXPECT_DOUBLE_EQ(stockOf(con(), ck, "A").first, 5);

    // The invoice number, also of an audited bill; cancelling changes and says nothing.
    ASSERT_TRUE(page->N19);
    // The surrounding blanks are removed, while the leading zeros must survive, so the number has
    // to be kept as text.
    dialogs->inputs = {QStringLiteral(" 00123 ")};
    page->N19->trigger();
    EXPECT_TRUE(dialogs->shown(QStringLiteral("更新发票号码成功。")));
    dialogs->clear();
    page->N19->trigger();   // no scripted input: cancelled
    EXPECT_EQ(dialogs->prompts.size(), 1u) << "the input box alone: " << dialogs->texts().join("|").toStdString();
    // Still the first number, so the cancelled input did not blank it.
    EXPECT_EQ(scalar(QStringLiteral("SELECT FpCode FROM CKJH")).toString(), QStringLiteral("00123"));
    EXPECT_TRUE(db::variantToBool(scalar(QStringLiteral("SELECT IsFp FROM CKJH"))));

    // A payment line that names the receipt is inserted directly, which is enough to block the
    // un-audit. Once it is removed the same button succeeds.
    con().exec(QStringLiteral("INSERT INTO JHFK_2 (BillCode, SH, BusBillCode) VALUES ('FK.1', 1, :c)"), {{":c", code}});
    page->btnNoSh->click();
    EXPECT_TRUE(dialogs->shown(QStringLiteral("单据去审失败，已发生付款记录，此单据不能去审。")));
    EXPECT_DOUBLE_EQ(stockOf(con(), ck, "A").first, 5);
    con().exec(QStringLiteral("DELETE FROM JHFK_2"));
    page->btnNoSh->click();
    EXPECT_TRUE(dialogs->shown(QStringLiteral("单据去审成功。")));
    // The un-audit takes the 5 out again, and only then may the bill be deleted.
    EXPECT_DOUBLE_EQ(stockOf(con(), ck, "A").first, 0);
    page->btnDel->click();
    EXPECT_EQ(bills("CKJH_2"), 0) << "lines go with their header";
}

TEST_P(PurchasePagesTest, ReturnAsksAboutStockWhenTheSettingSaysSo)
{
    // This setting turns on the question about stock. With SaveAndSh at 1 the confirmed save also
    // audits, so the return reaches the stock at once.
    G.NoOutStock = 1;
    G.SaveAndSh = 1;
    putStock(con(), ck, "A", 3, 4);
    auto *page = open<TfrmCKTH>("mmCKTH");
    ASSERT_TRUE(page);
    onNextModal<TfrmCKTHBill>([&](TfrmCKTHBill *f) {
        Closer closer{f};
        // Goods come before a supplier on a return, at their preset price.
        f->strGrid->setCurrent(1, 1);
        f->fillGoods({goods("A", 4)}, QStringLiteral("TH"), -1);
        // 5 are returned while only 3 are in stock, which triggers the question.
        f->strGrid->setCells(6, 1, QStringLiteral("5"));
        f->btnCustom->click();
        const QString question = QStringLiteral("货品【A】的当前出库数量大于该货品的库存数量，是否继续保存该单据？");
        dialogs->answers = {false};
        f->btnSave->click();
        EXPECT_TRUE(dialogs->shown(question));
        // Answering no must leave nothing stored, not even a draft.
        EXPECT_EQ(bills("CKTH"), 0);
        dialogs->answers = {true};
        f->btnSave->click();
    });
    page->btnAdd->click();
    EXPECT_EQ(bills("CKTH"), 1);
    const auto [qty, cost] = stockOf(con(), ck, "A");
    // 3 - 5 = -2: a confirmed return may take the stock below zero, and the cost stays at 4.
    EXPECT_DOUBLE_EQ(qty, -2);
    EXPECT_EQ(cost, m(4));
}

// Checks that an order with audited receipts is locked, and that undoing the receipt releases it.
TEST_P(PurchasePagesTest, OrderWithGoodsReceivedRefusesUnaudit)
{
    const QString order = auditedOrder(con(), {{"A", 10}});
    auto r = posting(PurchaseBills::receipt(), con());
    BillData b = bill({{"A", 4, 8, 2}}, order, ck);
    const QString receipt = r->save(b);
    r->audit(receipt);
    // The order page opens from the menu entry mmCKDH, which differs from the name of its table
    // and class.
    auto *page = open<TfrmCKJHD>("mmCKDH");
    ASSERT_TRUE(page);
    EXPECT_EQ(page->windowTitle(), QStringLiteral("采购订货单据管理"));
    page->btnNoSh->click();
    EXPECT_TRUE(dialogs->shown(QStringLiteral("该订货单据已经入库生效，不能去审。")));
    EXPECT_TRUE(db::variantToBool(scalar(QStringLiteral("SELECT IsSH FROM CKJHD"))));
    // Un-auditing the receipt takes back the 4 received, so the order no longer has goods against
    // it and the same button now works.
    r->unaudit(receipt);
    page->btnNoSh->click();
    EXPECT_TRUE(dialogs->shown(QStringLiteral("单据去审成功。")));
}

TEST_P(PurchasePagesTest, AbandonedEditAfterDeletingALineChangesNothing)
{
    // Two lines are needed, so that deleting the first visibly moves the second up.
    save(PurchaseBills::receipt(), con(), bill({{"A", 1, 8, 8}, {"B", 2, 4, 2}}, {}, ck));
    auto *page = open<TfrmCKJH>("mmCKJH");
    ASSERT_TRUE(page);
    onNextModal<TfrmCKJHBill>([&](TfrmCKJHBill *f) {
        Closer closer{f};
        EXPECT_EQ(f->windowTitle(), QStringLiteral("编辑采购入库单"));
        EXPECT_EQ(f->strGrid->Cells(1, 2), QStringLiteral("B"));
        f->strGrid->setCurrent(1, 1);
        dialogs->answers = {true};
        f->mmDel->trigger();
        // The deletion shows in the grid at once, with B now in row 1, but it touches only the
        // form.
        EXPECT_EQ(f->strGrid->Cells(1, 1), QStringLiteral("B"));
    });
    page->btnMod->click();
    EXPECT_TRUE(dialogs->shown(QStringLiteral("是否真的要删除选中的信息行？删除将在保存单据后生效。")));
    // The form was closed without a save, so both lines are still in the table.
    EXPECT_EQ(bills("CKJH_2"), 2);
}

// Needed for the tests above to run; it supplies them with the two engines.
INSTANTIATE_BOTH_ENGINES(PurchasePagesTest);

} // namespace
