// The goods filling, barcode, Enter route and failure reports of the bill frame, over the
// entry forms of each family, opened from the menu as a user does.
#include "core/bill/DropDownCombo.h"
#include "core/bill/TfrmBaseBillInput.h"
#include "core/bill/TfrmBaseSingleBillInput.h"
#include "core/bill/TfrmBaseSingleBillManager.h"
#include "core/bill/TfrmStockBillInput.h"
#include "core/bill/TfrmTradeBillInput.h"
#include "core/forms/SystemDialogs.h"
#include "core/system/Busy.h"
#include "core/system/Clock.h"
#include "platform/db/Query.h"
#include "platform/ui/StringGrid.h"
#include "production/ProductionBills.h"
#include "production/TfrmLRCH.h"
#include "production/TfrmLRCHBill.h"
#include "production/TfrmProductBill.h"
#include "production/TfrmSPZZ.h"
#include "purchasing/PurchaseBills.h"
#include "purchasing/TfrmCKJH.h"
#include "purchasing/TfrmCKJHD.h"
#include "purchasing/TfrmCKTH.h"
#include "sales/SalesBills.h"
#include "sales/TfrmSXCH.h"
#include "sales/TfrmSXCHD.h"
#include "sales/TfrmSXCHBill.h"
#include "sales/TfrmSXTH.h"
#include "tests/common/BillForms.h"
#include "tests/common/MenuPages.h"
#include "warehouse/StockBills.h"
#include "core/bill/EntryGrid.h"
#include "finance/TfrmSRDJ.h"
#include "finance/TfrmSRDJBill.h"
#include "finance/TfrmSXSK.h"
#include "finance/TfrmSXSKBill.h"
#include "finance/TfrmSelectBill.h"
#include "finance/TfrmSettleBillInput.h"
#include "finance/TfrmFeeBillInput.h"
#include "core/bill/BillTypes.h"
#include "core/forms/PageToolBar.h"
#include "tests/common/CommitRelay.h"
#include "core/data/Schema.h"
#include "production/TfrmBom.h"
#include "production/TfrmEditBom.h"
#include "tests/finance/FinanceRows.h"
#include "warehouse/TfrmCKDB.h"
#include "warehouse/TfrmKCPD.h"
#include "warehouse/TfrmKCPDBill.h"
#include "warehouse/TfrmSPRK.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <chrono>
#include <future>
#include <type_traits>
#include <thread>

namespace {

struct Family {
    const char *name;
    std::function<TfrmBaseDataLeftManager *(MenuPages &)> open;
    BillDef (*def)();
    int noteColumn;
    bool typedCodes;        // the code column takes typed codes
    bool scans = true;      // a barcode box is there
    bool priced = true;     // column 7 holds the goods' price
    const char *amount = "BillMoney";   // the header's amount of the lines; "": none
    int qtyColumn = 6;      // the line's quantity (counted, for a stocktaking)
    const char *qtyField = "SpQty";
};

class BillEntryFormsTest : public BillFormTest {
protected:
    void SetUp() override
    {
        BillFormTest::SetUp();
        quietMainWindow();
        G.StartWarningPending = 0;
        G.SXPrice = 1;
        G.JHPrice = 1;
        G.DefaultCK = QStringLiteral("总仓");
        seed();
        Pickers::setEmployeePicker([](QWidget *) { return std::optional<QString>(QStringLiteral("李四")); });
        Pickers::setFeePicker([](QWidget *) -> std::optional<QString> { return std::nullopt; });
        scriptGoodsPicker(chosen, &requests, &listed);
    }
    // The rows the forms work on; again on PostgreSQL after usePostgres().
    void seed()
    {
        con().exec(QStringLiteral("INSERT INTO ZlCKInfo (ID, CKName) VALUES (1, '总仓')"));
        con().exec(QStringLiteral("INSERT INTO ZlCKInfo (ID, CKName) VALUES (2, '车间仓')"));
        con().exec(QStringLiteral("INSERT INTO ZlEmployeeClass (MainID, ParentID, ClassName) VALUES (1, 0, '生产部')"));
        con().exec(QStringLiteral("INSERT INTO ZlCustom (CusCode, CusName, CusPrice) VALUES ('K1', '客户K1', 1)"));
        addGoods("A", "螺丝", "个", 2, "");
        addGoods("B", "螺母", "只", 5, "");
        addGoods("P", "成品", "台", 50, "");
        addGoods("X", "垫片", "片", 3, "777", "X的备注");
        addGoods("Y", "弹簧", "根", 4, "777", "Y的备注");
        // A stocktaking counts goods the warehouse has a row of.
        for (const char *code : {"A", "B", "X", "Y"})
            con().exec(QStringLiteral("INSERT INTO StockInfo (StockID, SpCode, SpCount, SpMoney) VALUES (1, :c, 10, 0)"),
                       {{":c", QString::fromLatin1(code)}});
        scriptPartner(QStringLiteral("K1"), QStringLiteral("客户K1"), 1);
    }
    void addGoods(const char *code, const char *name, const char *unit, double price, const char *sn,
                  const char *note = "")
    {
        con().exec(QStringLiteral("INSERT INTO ZlSpInfo (SpCode, SpName, SpDw, SpPrice, SpOutPrice, SpState, SpSn, SpNote) "
                                  "VALUES (:c, :n, :u, :p, :p, :s, :sn, :note)"),
                   {{":c", QString::fromUtf8(code)}, {":n", QString::fromUtf8(name)}, {":u", QString::fromUtf8(unit)},
                    {":p", db::Money::fromDouble(price).toVariant()}, {":s", QStringLiteral("启用")},
                    {":sn", QString::fromUtf8(sn)}, {":note", QString::fromUtf8(note)}});
    }

    static std::vector<Family> families()
    {
        return {
            {"purchase receipt", [](MenuPages &m) -> TfrmBaseDataLeftManager * { return m.open<TfrmCKJH>("mmCKJH"); },
             &PurchaseBills::receipt, 11, true},
            {"sales delivery", [](MenuPages &m) -> TfrmBaseDataLeftManager * { return m.open<TfrmSXCH>("mmSXCH"); },
             [] { return sxchBill(); }, 11, true},
            {"other stock-in", [](MenuPages &m) -> TfrmBaseDataLeftManager * { return m.open<TfrmSPRK>("mmRKDJ"); },
             &StockBills::stockIn, 9, true},
            {"transfer", [](MenuPages &m) -> TfrmBaseDataLeftManager * { return m.open<TfrmCKDB>("mmCKDB"); },
             &StockBills::transfer, 9, true},
            {"stocktaking", [](MenuPages &m) -> TfrmBaseDataLeftManager * { return m.open<TfrmKCPD>("mmKCPD"); },
             &StockBills::stocktaking, 9, true, false, false, "", 6, "SpPDQty"},
            {"assembly", [](MenuPages &m) -> TfrmBaseDataLeftManager * { return m.open<TfrmSPZZ>("mmZZ"); },
             &assemblyBill, 10, false, false, true, ""},
            {"material issue", [](MenuPages &m) -> TfrmBaseDataLeftManager * { return m.open<TfrmLRCH>("mmLRCH"); },
             &materialIssueBill, 9, true},
        };
    }

    // What a save needs besides the lines: partner, warehouses, type, people, product.
    void fillHeader(TfrmBaseBillInput *f)
    {
        if (auto *t = qobject_cast<TfrmTradeBillInput *>(f))
            t->btnCustom->click();
        if (auto *m = qobject_cast<TfrmSettleBillInput *>(f))
            m->btnCustom->click();
        if (auto *s = qobject_cast<TfrmStockBillInput *>(f)) {
            for (size_t i = 0; i < s->warehouseBoxes.size(); ++i)
                choose(s->warehouseBoxes[i], i == 0 ? QStringLiteral("1)总仓") : QStringLiteral("2)车间仓"));
            if (s->edtInOutType)
                s->edtInOutType->setText(QStringLiteral("其它"));
        }
        if (auto *m = qobject_cast<TfrmMaterialBill *>(f)) {
            m->btnLRMan->click();
            choose(m->cbbDepot, QStringLiteral("1)生产部"));
        }
        if (auto *p = qobject_cast<TfrmProductBill *>(f)) {
            chosen = {QStringLiteral("P")};
            p->btnSpName->click();
        }
    }
    // Goods picked onto a line as a user does: the goods button on the line; a stocktaking
    // line gets its count.
    void pick(TfrmBaseBillInput *f, const char *code, int row = 1)
    {
        chosen = {QString::fromLatin1(code)};
        f->strGrid->setCurrent(1, row);
        f->btnSelectSP->click();
        if (qobject_cast<TfrmProductBill *>(f))
            f->strGrid->setCells(9, row, QStringLiteral("1)总仓"));
        if (qobject_cast<TfrmKCPDBill *>(f))
            f->strGrid->setCells(6, row, QStringLiteral("8"));
    }
    // A text typed into a cell's editor, ended by Enter.
    static void typeAndEnter(StringGrid *g, int col, int row, const QString &text)
    {
        g->window()->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(g->window()));
        g->setFocus();
        type(g, col, row, text, Qt::Key_Return);
    }
    static bool editorOpen(StringGrid *g)
    {
        for (QLineEdit *e : g->findChildren<QLineEdit *>())
            if (e->isVisible())
                return true;
        return false;
    }
    // A sales delivery's header and one line of goods A at the quantity.
    void typeBill(TfrmBaseBillInput *f, const char *qty)
    {
        fillHeader(f);
        pick(f, "A");
        type(f->strGrid, 6, 1, QString::fromLatin1(qty));
    }
    // The form's bill saved as a draft, the question whether to audit it now answered no.
    void saveDraft(TfrmBaseBillInput *f)
    {
        dialogs->clear();
        dialogs->answers = {false};
        f->btnSave->click();
        EXPECT_TRUE(dialogs->shown(QStringLiteral("单据信息已成功存入草稿，审核后单据正式生效，是否审核？")))
            << dialogs->texts().join('|').toStdString();
    }
    // A new sales delivery of goods A at the quantity added on its page as a draft; `beforeSave`
    // runs once it is typed.
    void addDraft(TfrmBaseDataLeftManager *page, const char *qty, const std::function<void()> &beforeSave = {})
    {
        onNextModal<TfrmBaseBillInput>([&](TfrmBaseBillInput *f) {
            Closer closer{f};
            typeBill(f, qty);
            if (beforeSave)
                beforeSave();
            saveDraft(f);
        });
        page->btnAdd->click();
    }
    // Runs `steps` on the family's new bill form opened from its list page.
    void onNewBill(const Family &fam, const std::function<void(TfrmBaseBillInput *)> &steps)
    {
        MenuPages menu;
        TfrmBaseDataLeftManager *page = fam.open(menu);
        ASSERT_NE(page, nullptr) << fam.name;
        onNextModal<TfrmBaseBillInput>([&](TfrmBaseBillInput *f) {
            // Keys go where the user's would: the form is the active window.
            f->activateWindow();
            EXPECT_TRUE(QTest::qWaitForWindowActive(f));
            fillHeader(f);
            steps(f);
            f->close();
        });
        page->btnAdd->click();
    }
    // The same for a draft: the question whether to audit it now is answered no.
    void onNewDraft(const Family &fam, const std::function<void(TfrmBaseBillInput *)> &steps)
    {
        dialogs->clear();
        dialogs->answers = {false};
        onNewBill(fam, steps);
    }
    // The bills to settle picked onto the lines from row 1, all marked in the picker.
    static void pickAllToSettle(TfrmBaseBillInput *f)
    {
        onNextModal<TfrmSelectBill>([](TfrmSelectBill *p) {
            p->DBGrid->selectAll();
            p->btnSelectClick();
        });
        f->strGrid->setCurrent(1, 1);
        f->btnSelectSP->click();
    }
    // A valid bill on any entry form: its header (and the money account where it has one),
    // then one line as the form fills it (goods A, a fee item or the partner's bills to
    // settle), each figure the line must have and the pick left empty typed as 1.
    void fillValid(TfrmBaseBillInput *f)
    {
        fillHeader(f);
        if (auto *bank = f->findChild<AccountCombo *>(QStringLiteral("cbbBank")); bank && bank->currentText().isEmpty())
            chooseFirst(bank);
        if (qobject_cast<TfrmSettleBillInput *>(f))
            pickAllToSettle(f);
        else
            pick(f, "A");
        const BillDef &d = f->bill();
        for (size_t i = 0; i < d.lineColumns.size(); ++i) {
            const BillLineColumn &c = d.lineColumns[i];
            if (c.required && c.editable && f->strGrid->Cells(int(i) + 1, 1).trimmed().isEmpty())
                f->strGrid->setCells(int(i) + 1, 1, c.kind == BillLineColumn::Warehouse ? QStringLiteral("1)总仓") : QStringLiteral("1"));
        }
    }
    // The cell a user types a line's figure into: the first editable figure, else (a
    // settlement's amount now) the first editable column.
    static int figureColumn(const BillDef &d)
    {
        for (size_t i = 0; i < d.lineColumns.size(); ++i)
            if (d.lineColumns[i].editable && d.lineColumns[i].numeric())
                return int(i) + 1;
        for (size_t i = 0; i < d.lineColumns.size(); ++i)
            if (d.lineColumns[i].editable)
                return int(i) + 1;
        return 1;
    }
    // What the money forms move: an account with a balance, a fee item the fee picker gives,
    // and the partner's opening receivable and payable to settle.
    void moneyToMove()
    {
        FinanceRows::bankAccount(con(), QStringLiteral("A"), 100000);
        con().exec(QStringLiteral("INSERT INTO ZlFeeClass (FeeName) VALUES ('房租')"));
        Pickers::setFeePicker([](QWidget *) { return std::optional<QString>(QStringLiteral("房租")); });
        for (int kind : {1, 2})
            FinanceRows::settleable(con(), QStringLiteral("ZlInitMoney"), kind == 1 ? QStringLiteral("YS.1") : QStringLiteral("YF.1"),
                                    QStringLiteral("K1"), 1000, 0, 0, true, QDate(2024, 3, 1), kind);
    }
    // `walk` on each bill page of the kind Page the bill types give, opened from the menu in
    // turn (by default the list pages; those of single-row bills and of bills of materials list
    // none); how many it walked.
    template <class Page = TfrmBaseDataLeftManager>
    static int onEveryBillPage(const std::type_identity_t<std::function<void(const BillDef &, Page *)>> &walk)
    {
        int pages = 0;
        for (const BillDef &def : BillTypes::all()) {
            MenuPages menu;
            auto *page = qobject_cast<Page *>(menu.openItem(def.menuName));
            if (!page)
                continue;
            SCOPED_TRACE(def.menuName.toStdString());
            ++pages;
            walk(def, page);
        }
        return pages;
    }
    // `walk` on each engine in turn, on PostgreSQL in a book of its own seeded as the first.
    void onBothEngines(const std::function<void()> &walk)
    {
        for (db::Engine engine : {db::Engine::SQLite, db::Engine::PostgreSQL}) {
            if (engine == db::Engine::PostgreSQL) {
                REQUIRE_PG();
                usePostgres();
                seed();
            }
            SCOPED_TRACE(engine == db::Engine::SQLite ? "SQLite" : "PostgreSQL");
            walk();
            if (HasFatalFailure())
                return;
        }
    }
    QVariant line(const BillDef &def, const char *column)
    {
        return con().scalar(QStringLiteral("SELECT %1 FROM %2").arg(QLatin1String(column), def.linesTable()));
    }
    int count(const QString &table) { return con().scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(table)).toInt(); }
    void forget(const BillDef &def)
    {
        con().exec(QStringLiteral("DELETE FROM %1").arg(def.linesTable()));
        con().exec(QStringLiteral("DELETE FROM %1").arg(def.table));
    }

    QStringList chosen, listed;
    std::vector<Pickers::GoodsRequest> requests;
};

TEST_F(BillEntryFormsTest, TypedCodeOverAFilledLineBringsItsOwnGoods)
{
    for (const Family &fam : families()) {
        if (!fam.typedCodes || !fam.priced)
            continue;
        SCOPED_TRACE(fam.name);
        const BillDef def = fam.def();
        onNewDraft(fam, [&](TfrmBaseBillInput *f) {
            pick(f, "A");
            ASSERT_EQ(f->strGrid->Cells(2, 1), QStringLiteral("螺丝"));
            chosen = {QStringLiteral("B")};
            typeAndEnter(f->strGrid, 1, 1, QStringLiteral("B"));
            EXPECT_EQ(listed, QStringList{QStringLiteral("B")});
            EXPECT_EQ(f->strGrid->Cells(1, 1), QStringLiteral("B"));
            EXPECT_EQ(f->strGrid->Cells(2, 1), QStringLiteral("螺母"));
            EXPECT_EQ(f->strGrid->Cells(5, 1), QStringLiteral("只"));
            EXPECT_EQ(f->strGrid->Cells(7, 1), QStringLiteral("5"));
            f->btnSave->click();
        });
        EXPECT_TRUE(dialogs->shown(QStringLiteral("单据信息已成功存入草稿，审核后单据正式生效，是否审核？")))
            << dialogs->texts().join('|').toStdString();
        EXPECT_EQ(line(def, "SpCode").toString(), QStringLiteral("B"));
        EXPECT_EQ(line(def, "SpName").toString(), QStringLiteral("螺母"));
        EXPECT_EQ(db::Money::fromVariant(line(def, "SpPrice")), db::Money::fromInt(5));
        con().exec(QStringLiteral("DELETE FROM %1").arg(def.linesTable()));
        con().exec(QStringLiteral("DELETE FROM %1").arg(def.table));
    }
}

// A typed code finds a deactivated item on the transfer and the stocktaking, which may still
// move or count its stock; the other bills find active goods only.
TEST_F(BillEntryFormsTest, ATypedCodeFindsDeactivatedGoodsWhereStockIsMovedOrCounted)
{
    con().exec(QStringLiteral("UPDATE ZlSpInfo SET SpState = '停用' WHERE SpCode = 'B'"));
    for (const Family &fam : families()) {
        if (!fam.typedCodes)
            continue;
        SCOPED_TRACE(fam.name);
        const std::string name = fam.name;
        const bool all = name == "transfer" || name == "stocktaking";
        onNewDraft(fam, [&](TfrmBaseBillInput *f) {
            Closer closer{f};
            listed.clear();
            chosen = {QStringLiteral("B")};
            typeAndEnter(f->strGrid, 1, 1, QStringLiteral("B"));
            EXPECT_EQ(listed, all ? QStringList{QStringLiteral("B")} : QStringList{});
            EXPECT_EQ(f->strGrid->Cells(2, 1), all ? QStringLiteral("螺母") : QString());
        });
    }
}

// A line whose code was typed over and never looked up, or whose goods are gone, is refused by
// the save naming its line; nothing is stored.
TEST_F(BillEntryFormsTest, SaveRefusesLinesNotNamingTheirGoods)
{
    for (const Family &fam : families()) {
        SCOPED_TRACE(fam.name);
        const BillDef def = fam.def();
        onNewBill(fam, [&](TfrmBaseBillInput *f) {
            if (fam.typedCodes) {
                pick(f, "A");
                type(f->strGrid, 1, 1, QStringLiteral("B'; DELETE FROM ZlSpInfo; --"));
                dialogs->clear();
                f->btnSave->click();
                EXPECT_EQ(dialogs->texts(), QStringList{QStringLiteral("第1行的货品编码已改动，请在编码栏按回车重新检索货品。")});
            }
            pick(f, "B");
            con().exec(QStringLiteral("UPDATE ZlSpInfo SET SpCode = 'B2' WHERE SpCode = 'B'"));
            dialogs->clear();
            f->btnSave->click();
            EXPECT_EQ(dialogs->texts(), QStringList{QStringLiteral("第1行的货品编码“B”不存在，请重新选择货品。")});
            con().exec(QStringLiteral("UPDATE ZlSpInfo SET SpCode = 'B' WHERE SpCode = 'B2'"));
            EXPECT_TRUE(f->btnSave->isEnabled());
        });
        EXPECT_EQ(con().scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(def.table)).toInt(), 0);
        EXPECT_EQ(con().scalar(QStringLiteral("SELECT COUNT(*) FROM ZlSpInfo")).toInt(), 5);
        // Nothing else either: no last price, no stock row.
        EXPECT_EQ(count(QStringLiteral("LastPrice")), 0);
        EXPECT_EQ(count(QStringLiteral("StockInfo")), 4);
    }
}

// A barcode several goods carry opens the picker on those goods alone; the scan leaves the
// note; the same barcode scanned again, typed as a scanner does, raises the quantity.
TEST_F(BillEntryFormsTest, BarcodeScansChooseAmongSharedGoodsAndLeaveTheNote)
{
    for (const Family &fam : families()) {
        if (!fam.scans)
            continue;
        SCOPED_TRACE(fam.name);
        onNewBill(fam, [&](TfrmBaseBillInput *f) {
            auto *sn = f->findChild<QLineEdit *>(QStringLiteral("edtSn"));
            ASSERT_NE(sn, nullptr);
            // The box stands in its panel at the bottom, from the lines' left edge.
            QWidget *panel = sn->parentWidget();
            EXPECT_EQ(panel->objectName(), QStringLiteral("pnlSn"));
            EXPECT_TRUE(panel->isVisible());
            EXPECT_EQ(panel->x(), f->strGrid->x());
            EXPECT_GT(panel->y(), f->strGrid->geometry().bottom());
            chosen = {QStringLiteral("Y")};
            sn->setFocus();
            for (int scan = 0; scan < 2; ++scan) {
                QTest::keyClicks(sn, QStringLiteral("777"));
                QTest::keyClick(sn, Qt::Key_Return);
                EXPECT_EQ(sn->selectedText(), QStringLiteral("777"));
                // The window's own focus: which window the offscreen platform holds active
                // after the picker closed is its own affair.
                EXPECT_EQ(sn->window()->focusWidget(), sn);
            }
            EXPECT_EQ(listed, (QStringList{QStringLiteral("X"), QStringLiteral("Y")}));
            ASSERT_FALSE(requests.empty());
            EXPECT_TRUE(requests.back().snScan);
            EXPECT_EQ(f->strGrid->Cells(1, 1), QStringLiteral("Y"));
            EXPECT_EQ(f->strGrid->Cells(6, 1), QStringLiteral("2"));
            EXPECT_EQ(f->strGrid->Cells(fam.noteColumn, 1), QString());
            EXPECT_EQ(f->strGrid->Cells(1, 2), QString());
            // A barcode no goods carries: the warning, and the text selected for the next scan.
            dialogs->clear();
            QTest::keyClicks(sn, QStringLiteral("000"));
            QTest::keyClick(sn, Qt::Key_Return);
            EXPECT_TRUE(dialogs->shown(QStringLiteral("系统找不到该商品条码，请确认商品资料管理中是否已录入该条码。")));
            EXPECT_EQ(sn->selectedText(), QStringLiteral("000"));
        });
    }
}

// An audit refused because the bill was audited meanwhile elsewhere says why.
TEST_F(BillEntryFormsTest, RefusedAuditShowsItsReason)
{
    // Orders and sales returns warn "提示：" + the reason, the purchase return shows the
    // error "错误：" + the reason; the others show the base's error box.
    struct Case {
        std::string name;
        std::function<TfrmBaseDataLeftManager *(MenuPages &)> open;
        BillDef (*def)();
        const char *lead = "单据（审核）失败！";
        Dialogs::Kind kind = Dialogs::Kind::Error;
    };
    std::vector<Case> cases;
    for (const Family &fam : families())
        cases.push_back({fam.name, fam.open, fam.def});
    cases.push_back({"purchase order", [](MenuPages &m) -> TfrmBaseDataLeftManager * { return m.open<TfrmCKJHD>("mmCKDH"); },
                     &PurchaseBills::order, "提示：", Dialogs::Kind::Warning});
    cases.push_back({"purchase return", [](MenuPages &m) -> TfrmBaseDataLeftManager * { return m.open<TfrmCKTH>("mmCKTH"); },
                     &PurchaseBills::returns, "错误：", Dialogs::Kind::Error});
    cases.push_back({"sales order", [](MenuPages &m) -> TfrmBaseDataLeftManager * { return m.open<TfrmSXCHD>("mmSXDH"); },
                     [] { return sxchdBill(); }, "提示：", Dialogs::Kind::Warning});
    cases.push_back({"sales return", [](MenuPages &m) -> TfrmBaseDataLeftManager * { return m.open<TfrmSXTH>("mmSXTH"); },
                     [] { return sxthBill(); }, "提示：", Dialogs::Kind::Warning});
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const BillDef def = c.def();
        onNewDraft({c.name.c_str(), c.open, c.def, 0, false}, [&](TfrmBaseBillInput *f) {
            pick(f, "A");
            f->btnSave->click();
            con().exec(QStringLiteral("UPDATE %1 SET IsSH = :t").arg(def.table), {{":t", true}});
            dialogs->clear();
            f->btnSh->click();
        });
        const QString reason = def.resolvedTexts().alreadyAudited;
        ASSERT_FALSE(dialogs->texts().isEmpty());
        bool told = false;
        for (const QString &t : dialogs->texts())
            told = told || t.contains(reason);
        EXPECT_TRUE(told) << dialogs->texts().join('|').toStdString();
        EXPECT_TRUE(dialogs->texts().last().startsWith(QString::fromUtf8(c.lead))) << dialogs->texts().join('|').toStdString();
        EXPECT_EQ(dialogs->prompts.back().kind, c.kind);
        forget(def);
    }
}

// Rights taken away while the entry form is open: the save of a new bill asks "新开单", the
// save of an edit "修改", the audit "审核", each as it runs; nothing is stored or posted.
TEST_F(BillEntryFormsTest, RightsTakenAwayWhileTheFormIsOpenRefuseItsWrites)
{
    G.LoginUserCode = QStringLiteral("U9");
    const QString refusedText = QStringLiteral("您没有此项操作的权限。");
    for (const Family &fam : families()) {
        SCOPED_TRACE(fam.name);
        const BillDef def = fam.def();
        const QString bills = QStringLiteral("SELECT COUNT(*) FROM %1").arg(def.table);
        onNewDraft(fam, [&](TfrmBaseBillInput *f) {
            pick(f, "A");
            takeRights(con(), def.menuName, {QStringLiteral("btnAdd")});
            f->btnSave->click();
            EXPECT_TRUE(dialogs->shown(refusedText));
            EXPECT_EQ(con().scalar(bills).toInt(), 0);
            giveBackRights(con());
            f->btnSave->click();   // given back: saved as a draft
            takeRights(con(), def.menuName, {QStringLiteral("btnSh")});
            dialogs->clear();
            f->btnSh->click();
            EXPECT_TRUE(dialogs->texts().join('|').contains(QStringLiteral("您没有审核该单据的权限。")))
                << dialogs->texts().join('|').toStdString();
            giveBackRights(con());
        });
        EXPECT_EQ(con().scalar(bills).toInt(), 1);
        EXPECT_FALSE(db::variantToBool(con().scalar(QStringLiteral("SELECT IsSH FROM %1").arg(def.table))));

        // The draft edited: its save asks "修改".
        MenuPages menu;
        TfrmBaseDataLeftManager *page = fam.open(menu);
        ASSERT_NE(page, nullptr);
        onNextModal<TfrmBaseBillInput>([&](TfrmBaseBillInput *f) {
            takeRights(con(), def.menuName, {QStringLiteral("btnMod")});
            dialogs->clear();
            f->btnSave->click();
            EXPECT_TRUE(dialogs->shown(refusedText));
            giveBackRights(con());
            f->close();
        });
        page->btnMod->click();
        con().exec(QStringLiteral("DELETE FROM %1").arg(def.linesTable()));
        con().exec(QStringLiteral("DELETE FROM %1").arg(def.table));
    }
}

// After "开单" the bill has no partner: a scanned line gets no price, not the last customer's.
TEST_F(BillEntryFormsTest, NewBillProposesNothingFromTheLastPartner)
{
    G.SXPrice = 3;
    con().exec(QStringLiteral("INSERT INTO LastPrice (CusCode, SpCode, LastSXPrice) VALUES ('K1', 'B', 9)"));
    dialogs->answers = {false};
    MenuPages menu;
    auto *page = menu.open<TfrmSXCH>("mmSXCH");
    ASSERT_NE(page, nullptr);
    onForm<TfrmSXCHBill>([&](TfrmSXCHBill *f) {
        f->btnCustom->click();
        con().exec(QStringLiteral("UPDATE ZlSpInfo SET SpSn = 'SN-B' WHERE SpCode = 'B'"));
        f->edtSn->setText(QStringLiteral("SN-B"));
        QTest::keyClick(f->edtSn, Qt::Key_Return);
        EXPECT_EQ(f->strGrid->Cells(7, 1), QStringLiteral("9"));
        f->btnSave->click();
        f->btnAdd->click();
        EXPECT_TRUE(f->edtCustomName->text().isEmpty());
        f->edtSn->setText(QStringLiteral("SN-B"));
        QTest::keyClick(f->edtSn, Qt::Key_Return);
        EXPECT_EQ(f->strGrid->Cells(7, 1), QStringLiteral("0"));
        EXPECT_TRUE(f->FCusCode.isEmpty());
    });
    page->btnAdd->click();
}

// A price policy proposes the price it finds and 0 where none is recorded, never the goods'
// preset price, on the purchase and sales bills and their orders alike; policy 1 keeps the
// preset price.
TEST_F(BillEntryFormsTest, APricePolicyFindingNoPriceProposesZero)
{
    con().exec(QStringLiteral("INSERT INTO LastPrice (CusCode, SpCode, LastJHPrice, LastSXPrice) VALUES ('K1', 'A', 7, 8)"));
    const struct {
        const char *name;
        std::function<TfrmBaseDataLeftManager *(MenuPages &)> open;
        int *policy;
        const char *recorded;   // goods A's price for K1
    } pages[] = {
        {"purchase receipt", [](MenuPages &m) -> TfrmBaseDataLeftManager * { return m.open<TfrmCKJH>("mmCKJH"); },
         &G.JHPrice, "7"},
        {"purchase order", [](MenuPages &m) -> TfrmBaseDataLeftManager * { return m.open<TfrmCKJHD>("mmCKDH"); },
         &G.JHPrice, "7"},
        {"sales delivery", [](MenuPages &m) -> TfrmBaseDataLeftManager * { return m.open<TfrmSXCH>("mmSXCH"); },
         &G.SXPrice, "8"},
        {"sales order", [](MenuPages &m) -> TfrmBaseDataLeftManager * { return m.open<TfrmSXCHD>("mmSXDH"); },
         &G.SXPrice, "8"},
    };
    for (const auto &p : pages) {
        SCOPED_TRACE(p.name);
        for (int policy : {1, 3}) {
            *p.policy = policy;
            MenuPages menu;
            TfrmBaseDataLeftManager *page = p.open(menu);
            ASSERT_NE(page, nullptr);
            onNextModal<TfrmBaseBillInput>([&](TfrmBaseBillInput *f) {
                Closer closer{f};
                fillHeader(f);
                pick(f, "A", 1);
                pick(f, "B", 2);
                EXPECT_EQ(f->strGrid->Cells(7, 1), policy == 1 ? QStringLiteral("2") : QString::fromLatin1(p.recorded));
                EXPECT_EQ(f->strGrid->Cells(7, 2), policy == 1 ? QStringLiteral("5") : QStringLiteral("0"));
            });
            page->btnAdd->click();
            *p.policy = 1;
        }
    }
}

// The sequences a user walks on every bill page the bill types give, its panel on another
// month than the bills' day: two bills stored by one form (开单 between) are both listed and
// summed, and one stored before a 开单 left empty; audited and un-audited from the list they
// stay listed; edited and saved, the row shows the new figures.
TEST_F(BillEntryFormsTest, EveryBillAFormStoredIsListedThroughAuditAndEdit)
{
    // On both engines: the lists read each engine's dates and searches.
    onBothEngines([&] {
        moneyToMove();
        int footers = 0;
        const int pages = onEveryBillPage([&](const BillDef &def, TfrmBaseDataLeftManager *page) {
            const int month = Clock::today().month() - 1;
            page->lsbMonth->setCurrentRow(month == 0 ? 1 : month - 1);
            emit page->lsbMonth->itemClicked(page->lsbMonth->currentItem());
            db::DataSet *ds = page->bill().dataSet;
            ASSERT_TRUE(ds && ds->Active());
            const auto listed = [&] {
                QStringList codes;
                for (int r = 0; r < ds->RecordCount(); ++r)
                    codes << ds->Value(r, ds->FieldIndex(QStringLiteral("BillCode"))).toString().trimmed();
                return codes;
            };
            // The list's summed columns the bill's header stores.
            std::vector<std::pair<int, QString>> summed;
            const auto &cols = page->DBGridMain->columns();
            for (int c = 0; c < int(cols.size()); ++c)
                if (cols[size_t(c)].FooterValueType == fvtSum
                    && Schema::tablesWithColumn(cols[size_t(c)].FieldName).contains(def.table, Qt::CaseInsensitive))
                    summed.emplace_back(c, cols[size_t(c)].FieldName);
            QStringList stored;
            // new, save, 开单, save, close; then new, save, 开单, close.
            for (int bills : {2, 1}) {
                onNextModal<TfrmBaseBillInput>([&](TfrmBaseBillInput *f) {
                    Closer closer{f};
                    f->activateWindow();
                    for (int i = 0; i < bills; ++i) {
                        fillValid(f);
                        saveDraft(f);
                        stored << f->billCode();
                        f->btnAdd->click();
                    }
                });
                page->btnAdd->click();
                EXPECT_EQ(listed(), stored);
                // The footer sums every bill stored.
                for (const auto &[c, field] : summed) {
                    ++footers;
                    EXPECT_EQ(EntryGrid::cellMoney(page->DBGridMain->footerText(c)),
                              db::Money::fromVariant(con().scalar(QStringLiteral("SELECT SUM(%1) FROM %2").arg(field, def.table))))
                        << field.toStdString();
                }
            }
            ASSERT_EQ(stored.size(), 3);
            EXPECT_EQ(count(def.table), 3);
            // Audited and un-audited from the list.
            const QString state = QStringLiteral("SELECT IsSH FROM %1 WHERE BillCode = :c").arg(def.table);
            ASSERT_TRUE(ds->Locate(QStringLiteral("BillCode"), stored[0]));
            dialogs->clear();
            dialogs->defaultAnswer = true;
            page->btnSh->click();
            EXPECT_TRUE(db::variantToBool(con().scalar(state, {{":c", stored[0]}}))) << dialogs->texts().join('|').toStdString();
            EXPECT_EQ(listed(), stored);
            ASSERT_TRUE(ds->Locate(QStringLiteral("BillCode"), stored[0]));
            page->btnNoSh->click();
            EXPECT_FALSE(db::variantToBool(con().scalar(state, {{":c", stored[0]}}))) << dialogs->texts().join('|').toStdString();
            EXPECT_EQ(listed(), stored);
            // Edited: the line's figure typed anew; the row shows what is stored.
            ASSERT_TRUE(ds->Locate(QStringLiteral("BillCode"), stored[1]));
            const int figure = figureColumn(def);
            dialogs->answers = {false};
            onNextModal<TfrmBaseBillInput>([&](TfrmBaseBillInput *f) {
                Closer closer{f};
                type(f->strGrid, figure, 1, QStringLiteral("3"));
                f->btnSave->click();
            });
            page->btnMod->click();
            EXPECT_EQ(listed(), stored);
            EXPECT_EQ(db::Money::fromVariant(con().scalar(QStringLiteral("SELECT %1 FROM %2 WHERE BillCode = :c")
                                                              .arg(def.lineColumns[size_t(figure - 1)].field, def.linesTable()),
                                                          {{":c", stored[1]}})),
                      db::Money::fromInt(3))
                << dialogs->texts().join('|').toStdString();
            ASSERT_TRUE(ds->Locate(QStringLiteral("BillCode"), stored[1]));
            for (const auto &[c, field] : summed)
                EXPECT_EQ(db::Money::fromVariant(ds->Value(ds->RecNo(), ds->FieldIndex(field))),
                          db::Money::fromVariant(con().scalar(QStringLiteral("SELECT %1 FROM %2 WHERE BillCode = :c").arg(field, def.table),
                                                              {{":c", stored[1]}})))
                    << field.toStdString();
            forget(def);
        });
        EXPECT_GE(pages, 18);
        EXPECT_GE(footers, 2 * 18);
    });
}

// On the production and material pages a bill audited from the list stays listed where the
// panel shows drafts only, and one edited stays too; a search drops it.
TEST_F(BillEntryFormsTest, ProductionAndMaterialPagesKeepAChangedBillListed)
{
    moneyToMove();
    int pages = 0;
    onEveryBillPage([&](const BillDef &def, TfrmBaseDataLeftManager *page) {
        if (!def.keepsChangedListed)
            return;
        ++pages;
        db::DataSet *ds = page->bill().dataSet;
        QString code;
        // Two drafts: the first audited while the panel lists drafts only.
        for (int n = 0; n < 2; ++n) {
            onNextModal<TfrmBaseBillInput>([&](TfrmBaseBillInput *f) {
                Closer closer{f};
                fillValid(f);
                saveDraft(f);
                if (n == 0)
                    code = f->billCode();
            });
            page->btnAdd->click();
        }
        page->btnNotSh->click();
        page->btnSearch->click();
        ASSERT_TRUE(ds->Active());
        ASSERT_TRUE(ds->Locate(QStringLiteral("BillCode"), code));
        const int at = ds->RecNo();
        dialogs->defaultAnswer = true;
        page->btnSh->click();
        ASSERT_TRUE(db::variantToBool(con().scalar(QStringLiteral("SELECT IsSH FROM %1 WHERE BillCode = :c").arg(def.table),
                                                   {{":c", code}})))
            << dialogs->texts().join('|').toStdString();
        ASSERT_TRUE(ds->Locate(QStringLiteral("BillCode"), code)) << "audited, still listed";
        EXPECT_EQ(ds->RecNo(), at) << "in its place";
        EXPECT_TRUE(ds->AsBoolean(QStringLiteral("IsSH"))) << "shown as it now stands";
        EXPECT_EQ(ds->RecordCount(), 2);
        page->btnNoSh->click();
        // Edited with its date moved out of the panel's period.
        page->btnSearch->click();
        ASSERT_TRUE(ds->Locate(QStringLiteral("BillCode"), code));
        con().exec(QStringLiteral("UPDATE %1 SET dDate = :d").arg(def.table),
                   {{":d", QDateTime(Clock::today().addYears(-3), QTime(0, 0))}});
        dialogs->answers = {false};
        onNextModal<TfrmBaseBillInput>([&](TfrmBaseBillInput *f) {
            Closer closer{f};
            f->btnSave->click();
        });
        page->btnMod->click();
        EXPECT_TRUE(ds->Locate(QStringLiteral("BillCode"), code)) << "edited, still listed";
        page->btnSearch->click();
        EXPECT_FALSE(ds->Locate(QStringLiteral("BillCode"), code)) << "a search shows what it finds";
        forget(def);
    });
    EXPECT_EQ(pages, 4);
}

// What an entry form shows: its boxes, choices and ticks, and the first two lines.
QStringList shownOn(TfrmBaseBillInput *f)
{
    QStringList out;
    for (QLineEdit *e : f->findChildren<QLineEdit *>())
        if (!f->strGrid->isAncestorOf(e) && !qobject_cast<QComboBox *>(e->parentWidget()))
            out << e->objectName() + u'=' + e->text();
    for (QComboBox *b : f->findChildren<QComboBox *>())
        if (!f->strGrid->isAncestorOf(b) && b != f->cbbStock)
            out << b->objectName() + u'=' + b->currentText();
    for (QCheckBox *b : f->findChildren<QCheckBox *>())
        out << b->objectName() + u'=' + (b->isChecked() ? u'1' : u'0');
    for (int r = 1; r <= 2; ++r)
        for (int c = 1; c < f->strGrid->ColCount(); ++c)
            out << QStringLiteral("%1,%2=").arg(c).arg(r) + f->strGrid->Cells(c, r);
    return out;
}

// Another item of a drop-down chosen as a user does, from its opened list.
void chooseAnother(QComboBox *box)
{
    box->showPopup();
    const int other = box->currentIndex() == 0 ? 1 : 0;
    if (other >= box->count()) {
        box->hidePopup();
        return;
    }
    box->view()->setCurrentIndex(box->model()->index(other, box->modelColumn()));
    QTest::keyClick(box->view(), Qt::Key_Return);
}

// Whether a stored value is the one a form holds: figures as numbers, dates as days, texts
// trimmed (no value and an empty text alike).
bool sameValue(const QVariant &held, const QVariant &stored)
{
    bool a = false, b = false;
    const double x = held.toString().remove(u',').toDouble(&a), y = stored.toString().remove(u',').toDouble(&b);
    if (a && b)
        return qRound64(x * 10000) == qRound64(y * 10000);
    if (held.metaType().id() == QMetaType::QDateTime || held.metaType().id() == QMetaType::QDate)
        return held.toDate() == stored.toDate();
    if (held.metaType().id() == QMetaType::Bool)
        return held.toBool() == db::variantToBool(stored);
    return held.toString().trimmed() == stored.toString().trimmed();
}

// Every value of the bill a form holds, against the bill stored: "header KEY" or "line N KEY"
// where they differ.
QStringList differences(const BillData &held, const BillData &stored)
{
    const auto find = [](const QVariantMap &m, const QString &key) {
        for (auto it = m.cbegin(); it != m.cend(); ++it)
            if (it.key().compare(key, Qt::CaseInsensitive) == 0)
                return it.value();
        return QVariant();
    };
    QStringList out;
    for (auto it = held.header.cbegin(); it != held.header.cend(); ++it)
        if (!sameValue(it.value(), find(stored.header, it.key())))
            out << QStringLiteral("header ") + it.key();
    if (held.lines.size() != stored.lines.size())
        return out << QStringLiteral("%1 lines held, %2 stored").arg(held.lines.size()).arg(stored.lines.size());
    for (size_t i = 0; i < held.lines.size(); ++i)
        for (auto it = held.lines[i].cbegin(); it != held.lines[i].cend(); ++it)
            if (!sameValue(it.value(), find(stored.lines[i], it.key())))
                out << QStringLiteral("line %1 ").arg(i + 1) + it.key();
    return out;
}

// Once saved, and when viewed, every entry form's controls that edit change nothing it shows:
// header boxes, choices and ticks, the picker buttons (partner, price, order pick-up, product,
// people, type), goods (or fee, or bill to settle) and a line's figure; 审核 then posts the bill
// the form holds.
TEST_F(BillEntryFormsTest, ASavedOrViewedBillShowsWhatIsPosted)
{
    moneyToMove();
    FinanceRows::bankAccount(con(), QStringLiteral("B"), 100000);
    con().exec(QStringLiteral("INSERT INTO ZlFeeClass (FeeName) VALUES ('水电')"));
    Pickers::setPricePicker([](const Pickers::PriceRequest &, QWidget *) {
        return std::optional<Pickers::PriceChoice>(Pickers::PriceChoice{"99", "1", "99"});
    });
    Pickers::setOrderLinesPicker([](int, QWidget *) -> std::optional<Pickers::OrderChoice> {
        ADD_FAILURE() << "the order picker opened on a saved bill";
        return std::nullopt;
    });
    Pickers::setLookupPicker([](int, QWidget *) { return std::optional<QString>(QStringLiteral("别的")); });
    // Every control that edits, tried as a user would, each picker answering something else.
    const auto tryEach = [&](TfrmBaseBillInput *f) {
        scriptPartner(QStringLiteral("K2"), QStringLiteral("客户K2"), 1);
        Pickers::setFeePicker([](QWidget *) { return std::optional<QString>(QStringLiteral("水电")); });
        Pickers::setEmployeePicker([](QWidget *) { return std::optional<QString>(QStringLiteral("王五")); });
        chosen = {QStringLiteral("B")};
        const auto outside = [f](QWidget *w) { return w->isVisible() && !f->strGrid->isAncestorOf(w); };
        for (QLineEdit *e : f->findChildren<QLineEdit *>())
            if (outside(e) && e->isEnabled() && !e->isReadOnly() && e != f->edtSn) {
                e->setFocus();
                QTest::keyClicks(e, QStringLiteral("7"));
            }
        for (QComboBox *b : f->findChildren<QComboBox *>())
            if (outside(b) && b->isEnabled() && b != f->cbbStock)
                chooseAnother(b);
        for (QCheckBox *b : f->findChildren<QCheckBox *>())
            if (outside(b))
                b->click();
        for (QToolButton *b : f->findChildren<QToolButton *>())
            if (outside(b))
                b->click();
        f->strGrid->setCurrent(f->bill().entry.priceButton ? 7 : 1, 1);
        f->btnQueryPrice->click();
        // Goods, a fee item or bills to settle onto the second line: a bill picker that opens
        // fails the test.
        const auto picking = std::make_shared<bool>(true);
        onNextModal<TfrmSelectBill>([picking](TfrmSelectBill *p) {
            if (!*picking)
                return;
            ADD_FAILURE() << "the bill picker opened on a saved bill";
            p->close();
        }, 20);
        f->strGrid->setCurrent(1, 2);
        f->btnSelectSP->click();
        *picking = false;
        f->strGrid->setCurrent(figureColumn(f->bill()), 1);
        f->strGrid->setFocus();
        QTest::keyClicks(f->strGrid, QStringLiteral("7"));
        QTest::keyClick(f->strGrid, Qt::Key_Return);
        scriptPartner(QStringLiteral("K1"), QStringLiteral("客户K1"), 1);
        Pickers::setFeePicker([](QWidget *) { return std::optional<QString>(QStringLiteral("房租")); });
        Pickers::setEmployeePicker([](QWidget *) { return std::optional<QString>(QStringLiteral("李四")); });
    };
    const int forms = onEveryBillPage([&](const BillDef &def, TfrmBaseDataLeftManager *page) {
        QString code;
        BillData held;
        dialogs->answers = {false};
        onNextModal<TfrmBaseBillInput>([&](TfrmBaseBillInput *f) {
            Closer closer{f};
            f->activateWindow();
            fillValid(f);
            saveDraft(f);
            code = f->billCode();
            const QStringList afterSave = shownOn(f);
            tryEach(f);
            EXPECT_EQ(shownOn(f), afterSave);
            ASSERT_TRUE(f->gridToBill(held, false));
            dialogs->clear();
            dialogs->defaultAnswer = true;
            f->btnSh->click();
        });
        page->btnAdd->click();
        ASSERT_FALSE(code.isEmpty());
        EXPECT_TRUE(db::variantToBool(con().scalar(QStringLiteral("SELECT IsSH FROM %1 WHERE BillCode = :c").arg(def.table),
                                                   {{":c", code}})))
            << dialogs->texts().join('|').toStdString();
        // What was posted is the bill the form held when 审核 was clicked.
        const auto posting = def.posting ? def.posting(def, con()) : std::make_unique<BillPosting>(def, con());
        EXPECT_EQ(differences(held, posting->load(code)), QStringList());
        // Viewed, the bill takes no change either.
        ASSERT_TRUE(page->bill().dataSet->Locate(QStringLiteral("BillCode"), code));
        onNextModal<TfrmBaseBillInput>([&](TfrmBaseBillInput *f) {
            Closer closer{f};
            f->activateWindow();
            const QStringList viewed = shownOn(f);
            tryEach(f);
            EXPECT_EQ(shownOn(f), viewed);
        });
        page->btnView->click();
        forget(def);
    });
    EXPECT_GE(forms, 18);
}

// What a single-row bill dialog shows: code, date, boxes and choices.
QStringList shownOn(TfrmBaseSingleBillInput *f)
{
    QStringList out{f->edtCode->text(), f->dDate->date().toString(Qt::ISODate)};
    for (QLineEdit *e : f->findChildren<QLineEdit *>())
        if (e->parentWidget() == f)
            out << e->objectName() + u'=' + e->text();
    for (QComboBox *b : f->findChildren<QComboBox *>())
        out << b->objectName() + u'=' + b->currentText();
    return out;
}

// Every single-row bill dialog (deposit, withdrawal, transfer, advances, opening balances),
// opened from its page: a 10,000-character paste into each box the stored column limits is kept
// and refused at the save, naming the box and its limit, and nothing is stored; a text of the
// limit is stored whole. A draft once saved (new, or opened again with 修改) takes nothing from
// its boxes, lists, date or picker buttons, and 审核 posts the bill it shows: the stored bill,
// opened again, shows the same. Any stored bill viewed takes nothing either.
TEST_F(BillEntryFormsTest, ASavedSingleRowBillShowsWhatIsPostedAndLongTextsAreRefusedWhole)
{
    FinanceRows::bankAccount(con(), QStringLiteral("A"), 100000);
    FinanceRows::bankAccount(con(), QStringLiteral("B"), 100000);
    // The boxes whose stored column is shorter than a paste; a code is put back as it was.
    const struct {
        const char *table, *box, *caption, *column;
        int limit;
    } limited[] = {{"InBank", "edtCode", "单据编号", "BillCode", 50},   {"InBank", "edtNote", "摘要说明", "InNote", 255},
                   {"OutBank", "edtCode", "单据编号", "BillCode", 50},  {"OutBank", "edtNote", "摘要说明", "OutNote", 255},
                   {"TrunBank", "edtCode", "单据编号", "BillCode", 50}, {"TrunBank", "edtNote", "摘要说明", "TrunNote", 255},
                   {"YSYFMoney", "edtNote", "摘要说明", "yyNote", 50},   {"ZlInitMoney", "edtNote", "备注说明", "InNote", 50}};
    const QString pasted(10000, u'长');
    QStringList shown;
    // Every control that edits, tried as a user would, each picker answering something else:
    // the dialog shows what it showed.
    const auto tryEach = [&](TfrmBaseSingleBillInput *f) {
        scriptPartner(QStringLiteral("K2"), QStringLiteral("客户K2"), 1);
        Pickers::setEmployeePicker([](QWidget *) { return std::optional<QString>(QStringLiteral("王五")); });
        for (QLineEdit *e : f->findChildren<QLineEdit *>())
            if (e->isVisible() && e->isEnabled() && !e->isReadOnly()) {
                e->setFocus();
                QTest::keyClicks(e, QStringLiteral("7"));
            }
        for (QComboBox *b : f->findChildren<QComboBox *>())
            if (b->isEnabled())
                chooseAnother(b);
        for (QToolButton *b : f->findChildren<QToolButton *>())
            if (b->isVisible())
                b->click();
        f->dDate->setFocus();
        QTest::keyClick(f->dDate, Qt::Key_Down);
        EXPECT_EQ(shownOn(f), shown);
    };
    const auto triedThenAudited = [&](TfrmBaseSingleBillInput *f) {
        tryEach(f);
        dialogs->clear();
        f->btnSH->click();
        EXPECT_EQ(dialogs->texts(), QStringList{QStringLiteral("单据审核成功,本单已生效！")});
    };
    const int walked = onEveryBillPage<TfrmBaseSingleBillManager>([&](const BillDef &def, TfrmBaseSingleBillManager *page) {
        const auto stored = [&] { return count(def.table); };
        QString code;
        scriptPartner(QStringLiteral("K1"), QStringLiteral("客户K1"), 1);
        Pickers::setEmployeePicker([](QWidget *) { return std::optional<QString>(QStringLiteral("李四")); });
        onNextModal<TfrmBaseSingleBillInput>([&](TfrmBaseSingleBillInput *f) {
            Closer closer{f};
            int account = 0;
            for (QComboBox *b : f->findChildren<QComboBox *>()) {
                b->showPopup();
                b->hidePopup();
                b->setCurrentIndex(account++);
            }
            for (QToolButton *b : f->findChildren<QToolButton *>())
                if (b->isVisibleTo(f))
                    b->click();
            f->findChild<QLineEdit *>(QStringLiteral("edtMoney"))->setText(QStringLiteral("250"));
            code = f->edtCode->text();
            for (const auto &l : limited) {
                if (def.table != QLatin1String(l.table))
                    continue;
                auto *box = f->findChild<QLineEdit *>(QLatin1String(l.box));
                ASSERT_TRUE(box) << l.box;
                const QString before = box->text();
                box->setText(pasted);
                dialogs->clear();
                f->btnSave->click();
                EXPECT_EQ(dialogs->texts(), QStringList{QStringLiteral("%1不能超过%2个字符。").arg(QString::fromUtf8(l.caption)).arg(l.limit)});
                EXPECT_EQ(box->text(), pasted) << l.box;
                EXPECT_EQ(stored(), 0);
                box->setText(QString::fromUtf8(l.box) == QLatin1String("edtCode") ? before : QString(l.limit, u'长'));
            }
            dialogs->clear();
            f->btnSave->click();
            ASSERT_EQ(stored(), 1) << dialogs->texts().join('|').toStdString();
            if (def.savedAudited)
                return;   // stored audited; the dialog goes on to a new one
            shown = shownOn(f);
            triedThenAudited(f);
        });
        page->btnAdd->click();
        for (const auto &l : limited)
            if (def.table == QLatin1String(l.table))
                EXPECT_EQ(con().scalar(QStringLiteral("SELECT %1 FROM %2").arg(QLatin1String(l.column), def.table)).toString().trimmed(),
                          QLatin1String(l.box) == QLatin1String("edtCode") ? code : QString(l.limit, u'长'));
        if (!def.savedAudited) {
            EXPECT_TRUE(db::variantToBool(con().scalar(QStringLiteral("SELECT IsSH FROM %1").arg(def.table))));
            // Un-audited from the list and opened again, the stored bill shows what the dialog
            // showed when it was audited; saved again, it is locked as a new one is.
            ASSERT_TRUE(page->bill().dataSet->Locate(QStringLiteral("BillCode"), code));
            dialogs->defaultAnswer = true;
            page->CancelRecord();
            EXPECT_FALSE(db::variantToBool(con().scalar(QStringLiteral("SELECT IsSH FROM %1").arg(def.table))));
            onNextModal<TfrmBaseSingleBillInput>([&](TfrmBaseSingleBillInput *f) {
                Closer closer{f};
                EXPECT_EQ(shownOn(f), shown);
                scriptPartner(QStringLiteral("K1"), QStringLiteral("客户K1"), 1);
                f->btnSave->click();
                triedThenAudited(f);
            });
            page->btnMod->click();
            EXPECT_TRUE(db::variantToBool(con().scalar(QStringLiteral("SELECT IsSH FROM %1").arg(def.table))));
        }
        // Viewed (the pages offer no view button; the dialog has the mode), nothing changes.
        std::unique_ptr<TfrmBaseBaseInfoInput> view(page->page().dialog(page));
        onNextModal<TfrmBaseSingleBillInput>([&](TfrmBaseSingleBillInput *f) {
            Closer closer{f};
            if (def.savedAudited)
                shown = shownOn(f);
            EXPECT_EQ(shownOn(f), shown);
            EXPECT_EQ(f->edtCode->text(), code);
            tryEach(f);
            EXPECT_FALSE(f->btnSave->isEnabled());
            EXPECT_TRUE(!f->btnSH || !f->btnSH->isEnabled());
        });
        view->ViewRecord(code);
        con().exec(QStringLiteral("DELETE FROM %1").arg(def.table));
    });
    EXPECT_EQ(walked, 7);
}

// An assembly's header quantity or price that is no number is refused with the text of a blank
// one, the focus on the box that is wrong; nothing is stored.
TEST_F(BillEntryFormsTest, AnAssemblyHeaderFigureThatIsNoNumberIsNamedAtItsBox)
{
    for (const Family &fam : families()) {
        if (std::string(fam.name) != "assembly")
            continue;
        onNewBill(fam, [&](TfrmBaseBillInput *base) {
            auto *f = qobject_cast<TfrmProductBill *>(base);
            ASSERT_TRUE(f);
            pick(f, "A");
            const struct {
                QLineEdit *box;
                const char *text;
            } cases[] = {{f->edtSpQty, "请输入组装的数量。"}, {f->edtSpPrice, "请输入商品单价。"}};
            for (const auto &c : cases) {
                const QString before = c.box->text();
                c.box->setText(QStringLiteral("1..2"));
                dialogs->clear();
                f->btnSave->click();
                EXPECT_EQ(dialogs->texts(), QStringList{QString::fromUtf8(c.text)});
                EXPECT_EQ(f->focusWidget(), c.box) << c.text;
                c.box->setText(before.isEmpty() ? QStringLiteral("1") : before);
            }
        });
        EXPECT_EQ(count(fam.def().table), 0);
    }
}

// Two drafts picked up from one order before either is audited: the order's discount goes to
// the first only, so the two receivables add up to the order's net.
TEST_F(BillEntryFormsTest, TheOrderDiscountGoesToTheFirstBillPickedUpOnly)
{
    const struct {
        const char *name, *orderTable;
        int flag;
    } orders[] = {{"purchase receipt", "CKJHD", 1}, {"sales delivery", "SXCHD", 2}};
    double qty = 0;
    Pickers::setOrderLinesPicker([&qty](int, QWidget *) -> std::optional<Pickers::OrderChoice> {
        db::DataSet &lines = dm->dsQrySelectDBill2;
        lines.Close();
        const QStringList fields{"CheckedSp", "SpCode", "SpName", "SpColor", "SpKg", "SpDW", "SpQty",
                                 "SpDHQty", "SpPrice", "JK", "JKPrice", "SpMoney", "SpNote"};
        std::vector<QMetaType> types(std::size_t(fields.size()), QMetaType(QMetaType::Double));
        types[0] = QMetaType(QMetaType::Bool);
        for (int i : {1, 2, 3, 4, 5, 12})
            types[std::size_t(i)] = QMetaType(QMetaType::QString);
        lines.CreateDataSet(fields, types);
        lines.AppendRecord({true, "A", "螺丝", "", "", "个", qty, 0.0, 10.0, 1.0, 10.0, qty * 10, ""});
        Pickers::OrderChoice c;
        c.orderCode = QStringLiteral("DD1");
        c.orders = &dm->dsQrySelectDBill;
        c.lines = &lines;
        return c;
    });
    for (const Family &fam : families()) {
        const auto *o = std::find_if(std::begin(orders), std::end(orders),
                                     [&](const auto &x) { return QLatin1String(x.name) == QLatin1String(fam.name); });
        if (o == std::end(orders))
            continue;
        SCOPED_TRACE(fam.name);
        con().exec(QStringLiteral("INSERT INTO %1 (BillCode, dDate, UnitCode, TheUnit, CKid, BillMoney, NotGetMoney, "
                                  "BillQty, BillDHQty, IsSH) VALUES ('DD1', :d, 'K1', '客户K1', 1, 100, 20, 10, 0, :yes)")
                       .arg(QLatin1String(o->orderTable)),
                   {{":d", QDate::currentDate()}, {":yes", true}});
        onNewDraft(fam, [&](TfrmBaseBillInput *f) {
            auto *t = qobject_cast<TfrmTradeBillInput *>(f);
            ASSERT_TRUE(t);
            for (double part : {4.0, 6.0}) {
                qty = part;
                t->btnDBill->click();
                EXPECT_EQ(db::Money::fromVariant(t->edtYhMoney->text()), db::Money::fromInt(part == 4 ? 20 : 0));
                saveDraft(f);
                f->btnAdd->click();
            }
        });
        const BillDef def = fam.def();
        EXPECT_EQ(con().scalar(QStringLiteral("SELECT SUM(BillMoney - NotGetMoney) FROM %1 WHERE DBillCode = 'DD1'")
                                   .arg(def.table)).toDouble(), 80.0);
        forget(def);
        con().exec(QStringLiteral("DELETE FROM %1").arg(QLatin1String(o->orderTable)));
    }
}

// A line deleted just before the save is gone from the bill and from its amount: the totals
// follow the deletion, and what is stored is the sum of the lines stored.
TEST_F(BillEntryFormsTest, DeletedLineLeavesTheBillAndItsAmount)
{
    for (const Family &fam : families()) {
        SCOPED_TRACE(fam.name);
        const BillDef def = fam.def();
        onNewDraft(fam, [&](TfrmBaseBillInput *f) {
            pick(f, "A");
            pick(f, "B", 2);
            f->strGrid->setCurrent(1, 1);
            dialogs->answers = {true, false};   // delete the line? yes; audit now? no
            f->mmDel->trigger();
            if (*fam.amount) {
                auto *total = f->findChild<QLineEdit *>(QStringLiteral("edtMoney"));
                ASSERT_NE(total, nullptr);
                EXPECT_EQ(EntryGrid::cellMoney(total->text()), db::Money::fromInt(5));
            }
            f->btnSave->click();
        });
        ASSERT_EQ(count(def.linesTable()), 1) << dialogs->texts().join('|').toStdString();
        EXPECT_EQ(line(def, "SpCode").toString(), QStringLiteral("B"));
        if (*fam.amount) {
            const QVariant stored = con().scalar(QStringLiteral("SELECT %1 FROM %2").arg(QLatin1String(fam.amount), def.table));
            EXPECT_EQ(db::Money::fromVariant(stored), db::Money::fromInt(5));
            EXPECT_EQ(db::Money::fromVariant(stored), db::Money::fromVariant(line(def, "SpMoney")));
        }
        forget(def);
    }
}

// The same on the money forms: a receipt's total and an income bill's amount are the lines
// left after a deletion.
TEST_F(BillEntryFormsTest, DeletedLineLeavesTheMoneyFormsTotal)
{
    const int bank = FinanceRows::bankAccount(con(), QStringLiteral("A"));
    FinanceRows::settleable(con(), "SXCH", "SX.1", "K1", 100);
    FinanceRows::settleable(con(), "SXCH", "SX.2", "K1", 50);
    for (const char *fee : {"房租", "水电"})
        con().exec(QStringLiteral("INSERT INTO ZlFeeClass (FeeName) VALUES (:n)"), {{":n", QString::fromUtf8(fee)}});
    auto deleteFirstAndSave = [&](TfrmBaseBillInput *f, QLineEdit *total) {
        f->strGrid->setCurrent(1, 1);
        dialogs->answers = {true, false};   // delete the line? yes; audit now? no
        f->mmDel->trigger();
        EXPECT_EQ(EntryGrid::cellMoney(total->text()), db::Money::fromInt(50));
        f->btnSave->click();
    };
    MenuPages menu;
    auto *receipts = menu.open<TfrmSXSK>("mmSXSK");
    ASSERT_NE(receipts, nullptr);
    onForm<TfrmSXSKBill>([&](TfrmSXSKBill *f) {
        f->btnCustom->click();
        chooseFirst(f->cbbBank);
        pickAllToSettle(f);
        ASSERT_EQ(f->strGrid->Cells(1, 2), QStringLiteral("SX.2"));
        deleteFirstAndSave(f, f->edtMoney);
    });
    receipts->btnAdd->click();
    EXPECT_EQ(count(QStringLiteral("SXSK_2")), 1);
    EXPECT_EQ(db::Money::fromVariant(con().scalar(QStringLiteral("SELECT GetedMoney FROM SXSK"))), db::Money::fromInt(50));

    auto *income = menu.open<TfrmSRDJ>("mmSRDJ");
    ASSERT_NE(income, nullptr);
    onForm<TfrmSRDJBill>([&](TfrmSRDJBill *f) {
        chooseFirst(f->cbbBank);
        const std::pair<const char *, const char *> lines[] = {{"房租", "100"}, {"水电", "50"}};
        for (int r = 1; r <= 2; ++r) {
            f->strGrid->setCurrent(1, r);
            f->FillSpToGrid(QString::fromUtf8(lines[r - 1].first), {}, f->strGrid, 0);
            f->strGrid->setCells(2, r, QString::fromLatin1(lines[r - 1].second));
        }
        // A bad amount on the line left is named by the number it shows, not its grid row.
        f->strGrid->setCells(2, 2, QStringLiteral("5x"));
        f->strGrid->setCurrent(1, 1);
        dialogs->answers = {true};
        f->mmDel->trigger();
        dialogs->clear();
        f->btnSave->click();
        EXPECT_TRUE(dialogs->texts().value(0).startsWith(QStringLiteral("第2行"))) << dialogs->texts().join('|').toStdString();
        EXPECT_EQ(count(QStringLiteral("SRDJ")), 0);
        f->strGrid->setCells(2, 1, QStringLiteral("50"));
        dialogs->answers = {false};
        f->btnSave->click();
    });
    income->btnAdd->click();
    EXPECT_EQ(count(QStringLiteral("SRDJ_2")), 1);
    EXPECT_EQ(db::Money::fromVariant(con().scalar(QStringLiteral("SELECT BillMoney FROM SRDJ"))), db::Money::fromInt(50));
    EXPECT_EQ(con().scalar(QStringLiteral("SELECT BankID FROM SRDJ")).toInt(), bank);
}

// A receipt's line naming a bill deleted since is not shown, in the list's lines grid nor when
// the receipt is opened again: the form shows and saves the lines that still settle something.
TEST_F(BillEntryFormsTest, AReceiptLineNamingADeletedBillIsLeftOut)
{
    FinanceRows::bankAccount(con(), QStringLiteral("A"));
    FinanceRows::settleable(con(), "SXCH", "SX.1", "K1", 100);
    FinanceRows::settleable(con(), "SXCH", "SX.2", "K1", 50);
    MenuPages menu;
    auto *receipts = menu.open<TfrmSXSK>("mmSXSK");
    ASSERT_NE(receipts, nullptr);
    dialogs->answers = {false};
    onForm<TfrmSXSKBill>([&](TfrmSXSKBill *f) {
        f->btnCustom->click();
        chooseFirst(f->cbbBank);
        pickAllToSettle(f);
        f->btnSave->click();
    });
    receipts->btnAdd->click();
    ASSERT_EQ(count(QStringLiteral("SXSK_2")), 2);
    con().exec(QStringLiteral("DELETE FROM SXCH WHERE BillCode = 'SX.2'"));
    receipts->btnRefresh->click();
    ASSERT_TRUE(receipts->bill().dataSet->Locate(QStringLiteral("BillCode"),
                                                 con().scalar(QStringLiteral("SELECT BillCode FROM SXSK")).toString()));
    // The list's lines grid shows the bill as the form does.
    db::DataSet *lines = receipts->DBGridDetail->dataSet();
    ASSERT_TRUE(lines && lines->Active());
    ASSERT_EQ(lines->RecordCount(), 1);
    EXPECT_EQ(lines->Value(0, QStringLiteral("业务单据号")).toString().trimmed(), QStringLiteral("SX.1"));
    dialogs->clear();
    dialogs->answers = {false};
    onForm<TfrmSXSKBill>([&](TfrmSXSKBill *f) {
        EXPECT_EQ(f->strGrid->Cells(1, 1), QStringLiteral("SX.1"));
        EXPECT_TRUE(f->strGrid->Cells(1, 2).isEmpty());
        EXPECT_EQ(EntryGrid::cellMoney(f->edtMoney->text()), db::Money::fromInt(100));
        f->btnSave->click();
    });
    receipts->btnMod->click();
    EXPECT_TRUE(dialogs->shown(QStringLiteral("单据信息已成功存入草稿，审核后单据正式生效，是否审核？")))
        << dialogs->texts().join('|').toStdString();
    EXPECT_EQ(count(QStringLiteral("SXSK_2")), 1);
    EXPECT_EQ(db::Money::fromVariant(con().scalar(QStringLiteral("SELECT GetedMoney FROM SXSK"))), db::Money::fromInt(100));
}

// The bill-of-materials editor, opened from its page, keeps the bill forms' line rules: a code
// typed over a line and saved without Enter is refused naming the line, Enter looks it up, a
// deleted line leaves the BOM, and an unsaved BOM does not print.
TEST_F(BillEntryFormsTest, BomEditorKeepsTheLineRulesOfTheBillForms)
{
    MenuPages menu;
    auto *page = menu.open<TfrmBom>("mmBOM");
    ASSERT_NE(page, nullptr);
    onForm<TfrmEditBom>([&](TfrmEditBom *f) {
        chosen = {QStringLiteral("P")};
        f->btnSpCode->click();
        for (int r = 1; r <= 2; ++r) {
            chosen = {QString::fromLatin1(r == 1 ? "A" : "B")};
            f->strGrid->setCurrent(1, r);
            f->btnSelectSp->click();
        }
        ASSERT_EQ(f->strGrid->Cells(2, 2), QStringLiteral("螺母"));
        // Enter on a code that names its goods moves on to the quantity (keys go where the
        // user's would: the editor is the active window).
        f->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(f));
        f->strGrid->setFocus();
        f->strGrid->setCurrent(1, 1);
        QTest::keyClick(f->strGrid, Qt::Key_Return);
        EXPECT_EQ(f->strGrid->Col(), 6);
        if (QWidget *editor = QApplication::focusWidget(); editor && editor != f->strGrid)
            QTest::keyClick(editor, Qt::Key_Escape);
        type(f->strGrid, 1, 1, QStringLiteral("X"));
        dialogs->clear();
        f->btnSave->click();
        EXPECT_EQ(dialogs->texts(), QStringList{QStringLiteral("第1行的货品编码已改动，请在编码栏按回车重新检索货品。")});
        EXPECT_EQ(count(QStringLiteral("BOM")), 0);
        dialogs->clear();
        f->btnPrint->click();
        EXPECT_EQ(dialogs->texts(), QStringList{QStringLiteral("不能执行打印，系统找不到该单据，请保存本单据再执行打印。")});
        chosen = {QStringLiteral("X")};
        typeAndEnter(f->strGrid, 1, 1, QStringLiteral("X"));
        EXPECT_EQ(f->strGrid->Cells(2, 1), QStringLiteral("垫片"));
        f->strGrid->setCurrent(1, 2);
        f->mmDelRow->trigger();
        dialogs->clear();
        f->btnSave->click();
        EXPECT_TRUE(dialogs->shown(QStringLiteral("单据保存成功。"))) << dialogs->texts().join('|').toStdString();
    });
    page->btnAdd->click();
    EXPECT_EQ(count(QStringLiteral("BOM_2")), 1);
    EXPECT_EQ(con().scalar(QStringLiteral("SELECT SpCode FROM BOM_2")).toString(), QStringLiteral("X"));
    EXPECT_EQ(con().scalar(QStringLiteral("SELECT SpName FROM BOM_2")).toString(), QStringLiteral("垫片"));
    EXPECT_EQ(db::Money::fromVariant(con().scalar(QStringLiteral("SELECT SpPrice FROM BOM_2"))), db::Money::fromInt(3));
}

// An assembly's line amount follows each key typed into its quantity, before the cell is left.
// The line's figure (amount, or a stocktaking's difference) and the quantity total follow each
// key typed into the quantity, before the cell is left.
TEST_F(BillEntryFormsTest, AmountsAndTotalsFollowEachKey)
{
    const struct {
        const char *name;
        double afterFirst, afterSecond;   // the watched cell after "3" and after "35"
    } cases[] = {{"other stock-in", 6, 70}, {"transfer", 6, 70}, {"stocktaking", -7, 25}, {"assembly", 6, 70}};
    for (const Family &fam : families()) {
        const auto *c = std::find_if(std::begin(cases), std::end(cases),
                                     [&](const auto &x) { return std::string(x.name) == fam.name; });
        if (c == std::end(cases))
            continue;
        SCOPED_TRACE(fam.name);
        onNewBill(fam, [&](TfrmBaseBillInput *f) {
            pick(f, "A");
            f->strGrid->setFocus();
            f->strGrid->setCurrent(6, 1);
            f->strGrid->editCurrent();
            QLineEdit *editor = nullptr;
            for (QLineEdit *e : f->strGrid->viewport()->findChildren<QLineEdit *>())
                if (e->isVisible())
                    editor = e;
            ASSERT_NE(editor, nullptr);
            auto *stock = qobject_cast<TfrmStockBillInput *>(f);
            const bool totals = stock && stock->edtQty && stock->edtQty->isVisibleTo(stock);
            editor->selectAll();
            QTest::keyClicks(editor, QStringLiteral("3"));
            EXPECT_EQ(EntryGrid::cellMoney(f->strGrid->Cells(8, 1)), db::Money::fromDouble(c->afterFirst));
            if (totals)
                EXPECT_EQ(EntryGrid::cellMoney(stock->edtQty->text()), db::Money::fromInt(3));
            QTest::keyClicks(editor, QStringLiteral("5"));
            EXPECT_EQ(EntryGrid::cellMoney(f->strGrid->Cells(8, 1)), db::Money::fromDouble(c->afterSecond));
            if (totals)
                EXPECT_EQ(EntryGrid::cellMoney(stock->edtQty->text()), db::Money::fromInt(35));
            QTest::keyClick(editor, Qt::Key_Escape);
        });
    }
}

// Each warehouse box opens by F4 and takes no typed choice; a warehouse renamed while the form
// is open stays chosen under its new name, and the bill is saved on it.
TEST_F(BillEntryFormsTest, WarehouseBoxesOpenByKeyAndKeepARenamedChoice)
{
    int forms = 0;
    for (const Family &fam : families()) {
        SCOPED_TRACE(fam.name);
        const BillDef def = fam.def();
        bool withBoxes = false;
        onNewDraft(fam, [&](TfrmBaseBillInput *f) {
            std::vector<DropDownCombo *> boxes;
            if (auto *s = qobject_cast<TfrmStockBillInput *>(f))
                boxes = s->warehouseBoxes;
            else if (auto *t = qobject_cast<TfrmTradeBillInput *>(f))
                boxes = {t->cbbInStock};
            if (boxes.empty())
                return;
            withBoxes = true;
            ++forms;
            for (DropDownCombo *box : boxes)
                if (box->currentText().isEmpty())
                    choose(box, QStringLiteral("1)总仓"));
            pick(f, "A");
            con().exec(QStringLiteral("UPDATE ZlCKInfo SET CKName = '总仓（新）' WHERE ID = 1"));
            for (DropDownCombo *box : boxes) {
                const QString before = box->currentText();
                box->setFocus();
                if (!box->isEditable()) {
                    QTest::keyClicks(box, QStringLiteral("2"));
                    EXPECT_EQ(box->currentText(), before);
                }
                QTest::keyClick(box, Qt::Key_F4);
                EXPECT_TRUE(box->view()->isVisible()) << box->objectName().toStdString();
                box->hidePopup();
                EXPECT_EQ(box->currentText(), before.startsWith(QStringLiteral("1)")) ? QStringLiteral("1)总仓（新）") : before);
            }
            saveDraft(f);
        });
        con().exec(QStringLiteral("UPDATE ZlCKInfo SET CKName = '总仓' WHERE ID = 1"));
        if (withBoxes)
            EXPECT_EQ(count(def.table), 1);
        forget(def);
    }
    EXPECT_GE(forms, 5);
}

// Once saved, the grid takes no goods: a scan or the goods button changes nothing, and the
// scan says why.
TEST_F(BillEntryFormsTest, ScanAfterTheSaveWritesNothing)
{
    for (const Family &fam : families()) {
        if (!fam.scans)
            continue;
        SCOPED_TRACE(fam.name);
        const BillDef def = fam.def();
        onNewDraft(fam, [&](TfrmBaseBillInput *f) {
            pick(f, "A");
            f->btnSave->click();
            ASSERT_FALSE(f->btnSave->isEnabled());
            dialogs->clear();
            f->edtSn->setFocus();
            QTest::keyClicks(f->edtSn, QStringLiteral("777"));
            QTest::keyClick(f->edtSn, Qt::Key_Return);
            EXPECT_EQ(dialogs->texts(), QStringList{QStringLiteral("单据已保存，不能再扫描条码，请点击“开单”开始新的单据后再扫描。")});
            chosen = {QStringLiteral("B")};
            f->strGrid->setCurrent(1, 2);
            f->btnSelectSP->click();
            EXPECT_TRUE(f->strGrid->Cells(1, 2).isEmpty());
        });
        EXPECT_EQ(count(def.linesTable()), 1);
        EXPECT_EQ(line(def, "SpCode").toString(), QStringLiteral("A"));
        forget(def);
    }
}

// A 10,000-character remark and a 16-digit figure on every bill form: the figure is refused
// as out of range, naming its line, and nothing is stored; the figure put right, the bill is stored with the
// remark whole, or refused with a message while the form keeps it: never cut unsaid.
TEST_F(BillEntryFormsTest, LongRemarkAndHugeFigureAreRefusedOrStoredWhole)
{
    moneyToMove();
    const QString remark(10000, QChar(u'注'));
    const int forms = onEveryBillPage([&](const BillDef &def, TfrmBaseDataLeftManager *page) {
        const int figure = figureColumn(def);
        QString kept = remark;
        onNextModal<TfrmBaseBillInput>([&](TfrmBaseBillInput *f) {
            Closer closer{f};
            fillValid(f);
            f->edtRemark->setText(remark);
            EXPECT_EQ(f->edtRemark->text(), remark);
            type(f->strGrid, figure, 1, QStringLiteral("1234567890123456"));
            const int prices = count(QStringLiteral("LastPrice")), rows = count(QStringLiteral("StockInfo"));
            dialogs->clear();
            f->btnSave->click();
            EXPECT_TRUE(dialogs->texts().join('|').contains(QStringLiteral("第1行的"))
                        && dialogs->texts().join('|').contains(QStringLiteral("超出范围")))
                << dialogs->texts().join('|').toStdString();
            EXPECT_EQ(count(def.table), 0);
            EXPECT_EQ(count(QStringLiteral("LastPrice")), prices);
            EXPECT_EQ(count(QStringLiteral("StockInfo")), rows);
            EXPECT_EQ(f->edtRemark->text(), remark);
            type(f->strGrid, figure, 1, QStringLiteral("2"));
            dialogs->clear();
            dialogs->answers = {false};
            f->btnSave->click();
            if (count(def.table) == 0) {
                // A bill type keeping shorter remarks says so, and the form keeps the remark.
                EXPECT_FALSE(dialogs->texts().isEmpty());
                EXPECT_EQ(f->edtRemark->text(), remark);
                kept = remark.left(255);
                f->edtRemark->setText(kept);
                saveDraft(f);
            }
        });
        page->btnAdd->click();
        ASSERT_EQ(count(def.table), 1) << dialogs->texts().join('|').toStdString();
        EXPECT_EQ(con().scalar(QStringLiteral("SELECT %1 FROM %2").arg(def.remarkColumn, def.table)).toString(), kept);
        EXPECT_EQ(db::Money::fromVariant(line(def, def.lineColumns[size_t(figure - 1)].field.toLatin1().constData())),
                  db::Money::fromInt(2));
        forget(def);
    });
    EXPECT_GE(forms, 18);
}

// A line's text longer than its stored column, on every trade, stock and fee form: the save
// is refused naming line and column, the cell keeps the text and holds the cursor; at the
// column's length the bill is stored with it whole.
TEST_F(BillEntryFormsTest, ALineTextLongerThanItsColumnIsRefusedAndKept)
{
    moneyToMove();
    int forms = 0;
    onEveryBillPage([&](const BillDef &def, TfrmBaseDataLeftManager *page) {
        int column = 0;   // the first text a line types, beside its goods or fee item
        for (size_t i = 0; i < def.lineColumns.size() && !column; ++i) {
            const BillLineColumn &c = def.lineColumns[i];
            if (c.kind == BillLineColumn::Text && c.editable && !c.required && !c.field.isEmpty())
                column = int(i) + 1;
        }
        const QString field = column ? def.lineColumns[size_t(column - 1)].field : QString();
        const int limit = column ? Schema::textLength(def.linesTable(), field) : 0;
        if (limit <= 0)
            return;
        const QString tooLong(limit + 1, QChar(u'注'));
        bool checked = false;
        onNextModal<TfrmBaseBillInput>([&](TfrmBaseBillInput *f) {
            Closer closer{f};
            if (!qobject_cast<TfrmTradeBillInput *>(f) && !qobject_cast<TfrmStockBillInput *>(f)
                && !qobject_cast<TfrmFeeBillInput *>(f))
                return;
            checked = true;
            fillValid(f);
            f->strGrid->setCells(column, 1, tooLong);
            dialogs->clear();
            dialogs->answers = {false};
            f->btnSave->click();
            EXPECT_TRUE(dialogs->shown(QStringLiteral("第1行%1不能超过%2个字符。")
                                           .arg(def.lineColumns[size_t(column - 1)].title)
                                           .arg(limit)))
                << dialogs->texts().join('|').toStdString();
            EXPECT_EQ(count(def.table), 0);
            EXPECT_EQ(f->strGrid->Cells(column, 1), tooLong);
            EXPECT_EQ(f->strGrid->Col(), column);
            f->strGrid->setCells(column, 1, tooLong.left(limit));
            saveDraft(f);
        });
        page->btnAdd->click();
        if (!checked)
            return;
        ++forms;
        ASSERT_EQ(count(def.table), 1) << dialogs->texts().join('|').toStdString();
        EXPECT_EQ(line(def, field.toLatin1().constData()).toString(), tooLong.left(limit));
        forget(def);
    });
    EXPECT_GE(forms, 14);
}

// "打印" on a new bill reads no bill by the code it shows, which another workstation may have
// stored meanwhile.
TEST_F(BillEntryFormsTest, PrintingAnUnsavedBillWarns)
{
    RecordingPrinter printer;
    report::setPrintHandler(&printer);
    for (const Family &fam : families()) {
        SCOPED_TRACE(fam.name);
        const BillDef def = fam.def();
        onNewBill(fam, [&](TfrmBaseBillInput *f) {
            con().exec(QStringLiteral("INSERT INTO %1 (BillCode, dDate, IsSH) VALUES (:c, :d, :f)").arg(def.table),
                       {{":c", f->edtCode->text()}, {":d", QDateTime(QDate(2024, 3, 15), QTime(0, 0))}, {":f", false}});
            dialogs->clear();
            f->btnPrint->click();
            EXPECT_EQ(dialogs->texts(), QStringList{QStringLiteral("不能执行打印，系统找不到该单据，请保存本单据再执行打印。")});
        });
        EXPECT_TRUE(printer.bills.empty());
        forget(def);
    }
    report::setPrintHandler(nullptr);
}

// Enter alone, in the cell editor, walks a line through its form's route and on to the next
// line; the last line's last column saves.
TEST_F(BillEntryFormsTest, EnterInTheCellEditorFollowsTheRoute)
{
    // The fields in the order Enter walks them.
    const std::vector<const char *> trade = {"SpQty", "SpPrice", "JK", "SpNote"}, stock = {"SpQty", "SpPrice"},
                                    assembly = {"SpQty", "SpPrice", "SpNote"};
    const struct {
        BillDef (*def)();
        std::vector<const char *> route;
    } forms[] = {
        {&PurchaseBills::receipt, trade},   {&PurchaseBills::returns, trade},
        {&PurchaseBills::order, trade},     {[] { return sxchBill(); }, trade},
        {[] { return sxthBill(); }, trade}, {[] { return sxchdBill(); }, trade},
        {&StockBills::stockIn, stock},      {&StockBills::stockOut, stock},
        {&StockBills::transfer, stock},     {&StockBills::stocktaking, {"SpPDQty", "SpNote"}},
        {&assemblyBill, assembly},          {&disassemblyBill, assembly},
        {&materialIssueBill, stock},        {&materialReturnBill, stock},
    };
    for (const auto &c : forms) {
        const BillDef def = c.def();
        SCOPED_TRACE(def.formName.toStdString());
        std::vector<int> route;
        for (const char *field : c.route) {
            route.push_back(def.entryColumnOf(QString::fromLatin1(field)));
            ASSERT_GT(route.back(), 0) << field;
        }
        std::unique_ptr<TfrmBaseBillInput> f(def.form(nullptr));
        f->show();
        f->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(f.get()));
        for (size_t i = 0; i < route.size(); ++i) {
            typeAndEnter(f->strGrid, route[i], 1, QStringLiteral("1"));
            if (i + 1 < route.size()) {
                EXPECT_EQ(f->strGrid->Col(), route[i + 1]);
                EXPECT_TRUE(editorOpen(f->strGrid));
            }
        }
        EXPECT_EQ(f->strGrid->Row(), 2);
        EXPECT_EQ(f->strGrid->Col(), 1);
        EXPECT_EQ(f->strGrid->Cells(route.back(), 1), QStringLiteral("1"));
        // On the last line the route ends in the save.
        dialogs->clear();
        typeAndEnter(f->strGrid, route.back(), f->strGrid->RowCount() - 1, QStringLiteral("1"));
        EXPECT_FALSE(dialogs->texts().isEmpty());
        f->close();
    }
}

// A picked goods item brings its note into the note column wherever the layout has it: on
// the order forms 到货数量 stands before the note and stays empty.
TEST_F(BillEntryFormsTest, PickedGoodsBringTheirNoteToTheNoteColumn)
{
    const std::vector<Family> forms = {
        {"purchase order", [](MenuPages &m) -> TfrmBaseDataLeftManager * { return m.open<TfrmCKJHD>("mmCKDH"); },
         &PurchaseBills::order, 12, true},
        {"sales order", [](MenuPages &m) -> TfrmBaseDataLeftManager * { return m.open<TfrmSXCHD>("mmSXDH"); },
         [] { return sxchdBill(); }, 12, true},
        families()[0],
        families()[2],
    };
    for (const Family &fam : forms)
        onNewBill(fam, [&](TfrmBaseBillInput *f) {
            pick(f, "X");
            EXPECT_EQ(f->strGrid->Cells(1, 1), QStringLiteral("X")) << fam.name;
            EXPECT_EQ(f->strGrid->Cells(fam.noteColumn, 1), QStringLiteral("X的备注")) << fam.name;
            if (const int received = f->bill().lineColumnOf(QStringLiteral("SpDHQty")))
                EXPECT_EQ(f->strGrid->Cells(received, 1), QString()) << fam.name;
        });
}

// The first warehouse box of a form: the trade forms' one, or the stock forms' first.
QComboBox *warehouseBox(TfrmBaseBillInput *f)
{
    if (auto *t = qobject_cast<TfrmTradeBillInput *>(f))
        return t->cbbInStock;
    if (auto *s = qobject_cast<TfrmStockBillInput *>(f))
        return s->warehouseBoxes.front();
    return nullptr;
}

// A bill gone since it was saved is refused by the audit with the form's own text; a new bill
// without its warehouse drops the list down at the save; a bill deleted meanwhile opens no
// form at all.
TEST_F(BillEntryFormsTest, GoneBillsAndMissingWarehouses)
{
    const struct {
        const char *name;
        std::function<TfrmBaseDataLeftManager *(MenuPages &)> open;
        BillDef (*def)();
        const char *notSaved;
    } cases[] = {
        {"purchase receipt", [](MenuPages &m) -> TfrmBaseDataLeftManager * { return m.open<TfrmCKJH>("mmCKJH"); },
         &PurchaseBills::receipt, "单据尚未保存，不能执行审核操作。"},
        {"sales delivery", [](MenuPages &m) -> TfrmBaseDataLeftManager * { return m.open<TfrmSXCH>("mmSXCH"); },
         [] { return sxchBill(); }, "单据尚未保存，不能执行审核操作。"},
        {"sales return", [](MenuPages &m) -> TfrmBaseDataLeftManager * { return m.open<TfrmSXTH>("mmSXTH"); },
         [] { return sxthBill(); }, "本单据尚未保存，不能执行审核操作。"},
        {"other stock-in", [](MenuPages &m) -> TfrmBaseDataLeftManager * { return m.open<TfrmSPRK>("mmRKDJ"); },
         &StockBills::stockIn, "单据尚未保存，不能执行审核操作。"},
        {"transfer", [](MenuPages &m) -> TfrmBaseDataLeftManager * { return m.open<TfrmCKDB>("mmCKDB"); },
         &StockBills::transfer, "单据尚未保存，不能执行审核操作。"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const BillDef def = c.def();
        MenuPages menu;
        TfrmBaseDataLeftManager *page = c.open(menu);
        ASSERT_NE(page, nullptr);
        dialogs->clear();
        dialogs->answers = {false};   // audit now? no
        onNextModal<TfrmBaseBillInput>([&](TfrmBaseBillInput *f) {
            fillHeader(f);
            pick(f, "A");
            f->btnSave->click();
            con().exec(QStringLiteral("DELETE FROM %1").arg(def.linesTable()));
            con().exec(QStringLiteral("DELETE FROM %1").arg(def.table));
            dialogs->clear();
            f->btnSh->click();
            EXPECT_EQ(dialogs->texts().value(0), QString::fromUtf8(c.notSaved)) << dialogs->texts().join('|').toStdString();

            f->btnAdd->click();
            fillHeader(f);
            pick(f, "A");
            QComboBox *box = warehouseBox(f);
            ASSERT_NE(box, nullptr);
            box->setCurrentIndex(-1);
            dialogs->clear();
            f->btnSave->click();
            EXPECT_EQ(dialogs->texts().size(), 1);
            EXPECT_TRUE(box->view()->isVisible());
            box->hidePopup();
            f->close();
        });
        page->btnAdd->click();
        // The watcher may still poll after this case: it owns what it touches and stands
        // down once the case is over, so it cannot close the next case's form.
        struct Watch { bool active = true; bool opened = false; };
        const auto watch = std::make_shared<Watch>();
        std::unique_ptr<TfrmBaseBillInput> f(def.form(nullptr));
        onNextModal<TfrmBaseBillInput>([watch](TfrmBaseBillInput *shown) {
            if (!watch->active)
                return;
            watch->opened = true;
            shown->close();
        }, 30);
        f->ViewRecord(QStringLiteral("XX.gone"));
        f->EditRecord(QStringLiteral("XX.gone"));
        QTest::qWait(400);
        watch->active = false;
        EXPECT_FALSE(watch->opened);
    }
}

// "查看" on a bill whose code is blank says so.
TEST_F(BillEntryFormsTest, ViewingABillWithoutCodeWarns)
{
    const struct {
        std::function<TfrmBaseDataLeftManager *(MenuPages &)> open;
        const char *table;
    } cases[] = {
        {[](MenuPages &m) -> TfrmBaseDataLeftManager * { return m.open<TfrmCKTH>("mmCKTH"); }, "CKTH"},
        {[](MenuPages &m) -> TfrmBaseDataLeftManager * { return m.open<TfrmSXCH>("mmSXCH"); }, "SXCH"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.table);
        con().exec(QStringLiteral("INSERT INTO %1 (BillCode, dDate, IsSH) VALUES (' ', :d, :f)").arg(QLatin1String(c.table)),
                   {{":d", QDateTime(QDate(2024, 3, 15), QTime(0, 0))}, {":f", false}});
        MenuPages menu;
        TfrmBaseDataLeftManager *page = c.open(menu);
        ASSERT_NE(page, nullptr);
        page->btnRefresh->click();
        dialogs->clear();
        page->btnView->click();
        EXPECT_EQ(dialogs->texts(), QStringList{QStringLiteral("单据编号不能为空。")});
    }
}

} // namespace

namespace {
// Another program reading the local book: a second connection holding a read transaction,
// which keeps any commit out until it lets go (after `holdFor`, from a thread of its own, when
// given).
class Reader {
public:
    explicit Reader(const QString &file, int holdForMs = -1)
    {
        if (holdForMs < 0) {
            hold(file);
            return;
        }
        std::promise<void> holding;
        auto held = holding.get_future();
        m_thread = std::thread([this, file, holdForMs, p = std::move(holding)]() mutable {
            hold(file);
            p.set_value();
            std::this_thread::sleep_for(std::chrono::milliseconds(holdForMs));
            letGo();
        });
        held.wait();
    }
    ~Reader()
    {
        if (m_thread.joinable())
            m_thread.join();
        else
            letGo();
    }

private:
    void hold(const QString &file)
    {
        m_c.open({db::Engine::SQLite, file});
        m_c.run("BEGIN");
        m_c.scalar(QStringLiteral("SELECT COUNT(*) FROM SXCH"));
    }
    void letGo()
    {
        if (m_c.isOpen()) {
            m_c.run("COMMIT");
            m_c.close();
        }
    }
    db::Connection m_c;
    std::thread m_thread;
};
} // namespace

// A book another program reads: the save waits, then is refused with the reason and writes
// nothing, the form keeps the bill; once the reader lets go (also while the save waits) the
// same save stores it, and the list page audits, un-audits and deletes it. The same after the
// menu's backup and restore, which keep the wait.
TEST_F(BillEntryFormsTest, ABookHeldByAnotherProgramRefusesTheSaveUntilItLetsGo)
{
    const Family fam = families()[1];
    ASSERT_STREQ(fam.name, "sales delivery");
    const BillDef def = fam.def();
    const QString file = con().params().file;
    dm->localTimeoutSec = 2;
    dm->SetDBTimeOut();
    for (bool afterBackupAndRestore : {false, true}) {
        SCOPED_TRACE(afterBackupAndRestore ? "after backup and restore" : "as opened");
        if (afterBackupAndRestore) {
            TfrmMain w;
            dialogs->clear();
            dialogs->files = {path(QStringLiteral("Backup/held"))};
            w.clickMenuItem(QStringLiteral("mmBackup"));
            dialogs->files = {path(QStringLiteral("Backup/held.mdb"))};
            w.clickMenuItem(QStringLiteral("mmRest"));
            ASSERT_EQ(dialogs->texts().last(), QStringLiteral("数据恢复成功，请重新启动本软件。"));
        }
        MenuPages menu;
        TfrmBaseDataLeftManager *page = fam.open(menu);
        ASSERT_NE(page, nullptr);
        onNextModal<TfrmBaseBillInput>([&](TfrmBaseBillInput *f) {
            Closer closer{f};
            typeBill(f, "3");
            {
                Reader reader(file);
                dialogs->clear();
                f->btnSave->click();
            }
            EXPECT_TRUE(dialogs->texts().join('|').contains(QStringLiteral("账套正被其他程序使用，请稍后再试。")))
                << dialogs->texts().join('|').toStdString();
            EXPECT_EQ(count(def.table), 0);
            EXPECT_EQ(count(def.linesTable()), 0);
            EXPECT_TRUE(f->btnSave->isEnabled());
            EXPECT_EQ(f->strGrid->Cells(1, 1), QStringLiteral("A"));
            EXPECT_EQ(f->strGrid->Cells(6, 1), QStringLiteral("3"));
            EXPECT_FALSE(con().inTransaction());

            // Let go while the save waits for it.
            Reader leaving(file, 100);
            saveDraft(f);
        });
        page->btnAdd->click();
        ASSERT_EQ(count(def.table), 1);
        EXPECT_EQ(db::Money::fromVariant(line(def, "SpQty")), db::Money::fromDouble(3));

        dialogs->clear();
        page->btnSh->click();
        EXPECT_TRUE(db::variantToBool(con().scalar(QStringLiteral("SELECT IsSH FROM %1").arg(def.table))))
            << dialogs->texts().join('|').toStdString();
        page->btnNoSh->click();
        EXPECT_FALSE(db::variantToBool(con().scalar(QStringLiteral("SELECT IsSH FROM %1").arg(def.table))))
            << dialogs->texts().join('|').toStdString();
        dialogs->answers = {true};
        page->btnDel->click();
        EXPECT_EQ(count(def.table), 0) << dialogs->texts().join('|').toStdString();
        EXPECT_EQ(count(def.linesTable()), 0);
    }
}

namespace {
// The server ends the account set's other sessions (as a restart does) and they are gone.
void endSessions(const QString &database)
{
    db::Connection admin;
    admin.open(TestPg::server(database));
    const QString others = QStringLiteral("FROM pg_stat_activity WHERE datname = current_database() AND pid <> pg_backend_pid()");
    admin.scalar(QStringLiteral("SELECT COUNT(pg_terminate_backend(pid)) ") + others);
    for (int i = 0; i < 500 && admin.scalar(QStringLiteral("SELECT COUNT(*) ") + others).toInt() > 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

// A session of another workstation holds the bill's lines; once `victim` waits for them
// (its save's transaction has written the header), the server ends the victim's session,
// then the holder lets go.
class CutOff {
public:
    CutOff(const QString &database, const QString &table, const QString &code, int victim)
    {
        std::promise<void> holding;
        auto held = holding.get_future();
        m_thread = std::thread([=, p = std::move(holding)]() mutable {
            db::Connection c;
            c.open(TestPg::server(database));
            c.run("BEGIN");
            c.exec(QStringLiteral("SELECT BillCode FROM %1 WHERE BillCode = :c FOR UPDATE").arg(table), {{":c", code}});
            p.set_value();
            for (int i = 0; i < 1000; ++i) {
                if (c.scalar(QStringLiteral("SELECT wait_event_type FROM pg_stat_activity WHERE pid = :p"), {{":p", victim}})
                        .toString() == QLatin1String("Lock"))
                    break;
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
            c.scalar(QStringLiteral("SELECT pg_terminate_backend(:p)"), {{":p", victim}});
            c.run("ROLLBACK");
        });
        held.wait();
    }
    ~CutOff() { m_thread.join(); }

private:
    std::thread m_thread;
};
} // namespace

// The server drops the sessions while an entry form is open: its save makes the session again
// and stores the bill once, and the page's 刷新 works. A save cut off inside its transaction
// is reported as not done, changes nothing, and the same save works after.
TEST_F(BillEntryFormsTest, ALostServerSessionIsMadeAgainAndACutOffSaveChangesNothing)
{
    REQUIRE_PG();
    usePostgres();
    seed();
    const Family fam = families()[1];
    const BillDef def = fam.def();
    MenuPages menu;
    TfrmBaseDataLeftManager *page = fam.open(menu);
    ASSERT_NE(page, nullptr);
    // The please-wait windows shown, instead of showing them.
    QStringList notices;
    QuietBusyNotices quiet(&notices);
    addDraft(page, "5", [&] { endSessions(m_pgDatabase); });
    EXPECT_TRUE(notices.contains(QStringLiteral("与数据库服务器的连接已中断，正在重新连接，请稍候..."))) << notices.join('|').toStdString();
    ASSERT_EQ(count(def.table), 1);
    EXPECT_EQ(count(def.linesTable()), 1);
    const QString code = con().scalar(QStringLiteral("SELECT BillCode FROM %1").arg(def.table)).toString();

    endSessions(m_pgDatabase);
    dialogs->clear();
    page->btnRefresh->click();
    EXPECT_TRUE(dialogs->texts().isEmpty()) << dialogs->texts().join('|').toStdString();
    EXPECT_EQ(page->DBGridMain->model()->rowCount(), 1);

    onNextModal<TfrmBaseBillInput>([&](TfrmBaseBillInput *f) {
        Closer closer{f};
        type(f->strGrid, 6, 1, QStringLiteral("7"));
        {
            CutOff cut(m_pgDatabase, def.linesTable(), code, con().scalar(QStringLiteral("SELECT pg_backend_pid()")).toInt());
            dialogs->clear();
            f->btnSave->click();
        }
        EXPECT_TRUE(dialogs->texts().join('|').contains(QStringLiteral("与数据库服务器的连接已中断，本次操作没有完成，请重试。")))
            << dialogs->texts().join('|').toStdString();
        EXPECT_EQ(db::Money::fromVariant(line(def, "SpQty")), db::Money::fromDouble(5));
        EXPECT_EQ(f->strGrid->Cells(6, 1), QStringLiteral("7"));
        saveDraft(f);
    });
    page->btnMod->click();
    EXPECT_EQ(count(def.table), 1);
    EXPECT_EQ(count(def.linesTable()), 1);
    EXPECT_EQ(db::Money::fromVariant(line(def, "SpQty")), db::Money::fromDouble(7));
}

// The session cut at the commit of a save and of an audit, through the real form. The COMMIT
// never sent: the save is told as not done, the form keeps the bill, and 保存 again stores it
// once. The answer to COMMIT lost after the server kept the bill: the server is asked what
// became of the transaction, and the form shows the bill stored (a second 保存 has nothing to
// do) and the audit posted, once. With the server out of reach afterwards, the form says the
// outcome is unknown.
TEST_F(BillEntryFormsTest, ACommitWhoseAnswerIsLostIsToldAsItEndedAndNothingPostsTwice)
{
    REQUIRE_PG();
    usePostgres();
    db::ConnectParams params = con().params();
    CommitRelay relay(params.host, params.port);
    params.port = relay.port();
    con().open(params);
    seed();
    QuietBusyNotices quiet;
    const Family fam = families()[1];
    const BillDef def = fam.def();
    auto stock = [&] { return con().scalar(QStringLiteral("SELECT SpCount FROM StockInfo WHERE StockID = 1 AND SpCode = 'A'")).toDouble(); };
    MenuPages menu;
    TfrmBaseDataLeftManager *page = fam.open(menu);
    ASSERT_NE(page, nullptr);
    onNextModal<TfrmBaseBillInput>([&](TfrmBaseBillInput *f) {
        Closer closer{f};
        typeBill(f, "3");
        relay.cutNextCommit(CommitRelay::Cut::NeverSent);
        dialogs->clear();
        f->btnSave->click();
        EXPECT_TRUE(relay.cut());
        EXPECT_TRUE(dialogs->texts().join('|').contains(QStringLiteral("与数据库服务器的连接已中断，本次操作没有完成，请重试。")))
            << dialogs->texts().join('|').toStdString();
        EXPECT_EQ(count(def.table), 0);
        EXPECT_TRUE(f->btnSave->isEnabled());
        EXPECT_EQ(f->strGrid->Cells(6, 1), QStringLiteral("3"));

        relay.cutNextCommit(CommitRelay::Cut::AnswerLost);
        saveDraft(f);
        EXPECT_TRUE(relay.cut());
        EXPECT_EQ(count(def.table), 1);
        EXPECT_EQ(count(def.linesTable()), 1);
        EXPECT_FALSE(f->btnSave->isEnabled());
        f->btnSave->click();
        EXPECT_EQ(count(def.table), 1);

        relay.cutNextCommit(CommitRelay::Cut::AnswerLost);
        dialogs->clear();
        f->btnSh->click();
        EXPECT_TRUE(relay.cut());
        EXPECT_TRUE(dialogs->shown(QStringLiteral("单据审核成功,本单已生效！"))) << dialogs->texts().join('|').toStdString();
        EXPECT_TRUE(db::variantToBool(con().scalar(QStringLiteral("SELECT IsSH FROM %1").arg(def.table))));
        EXPECT_EQ(stock(), 7);
        f->btnSh->click();
        EXPECT_EQ(stock(), 7);

        // The next bill's answer lost and the server out of reach: nobody can tell, so the
        // form says to look before saving again, and calls nothing failed.
        f->btnAdd->click();
        typeBill(f, "2");
        relay.cutNextCommit(CommitRelay::Cut::AnswerLostServerGone);
        dialogs->clear();
        dialogs->answers = {false};
        f->btnSave->click();
        EXPECT_TRUE(relay.cut());
        ASSERT_EQ(dialogs->texts().size(), 1) << dialogs->texts().join('|').toStdString();
        EXPECT_TRUE(db::Connection::fateUnknown(dialogs->texts()[0])) << dialogs->texts()[0].toStdString();
        relay.letThrough();
        EXPECT_EQ(count(def.table), 2);
    });
    page->btnAdd->click();
    EXPECT_EQ(count(def.table), 2);
}

// The rights check before an operation, with the server session ended and not to be made
// again: the refusal reads as the reconnect's own words, the engine's after them.
TEST_F(BillEntryFormsTest, TheRightsCheckWithoutAServerSpeaksTheReconnectsWords)
{
    REQUIRE_PG();
    usePostgres();
    seed();
    QuietBusyNotices quiet;
    TestPg::drop(m_pgDatabase);
    dialogs->clear();
    EXPECT_FALSE(allowedNow(QStringLiteral("mmSXCH"), QStringLiteral("btnAdd")));
    ASSERT_EQ(dialogs->texts().size(), 1);
    EXPECT_TRUE(dialogs->texts()[0].startsWith(QStringLiteral("与数据库服务器的连接已中断，重新连接没有成功，请检查服务器和网络后重试。\n")))
        << dialogs->texts()[0].toStdString();
}

// Two workstations open one draft: the one that saves second had loaded what the first changed
// since, and is refused with nothing written; the first's figures stay. Either way round, on
// both engines.
TEST_F(BillEntryFormsTest, ASaveOfADraftChangedElsewhereIsRefusedAndTheOtherChangeStays)
{
    const Family fam = families()[1];
    const BillDef def = fam.def();
    onBothEngines([&] {
        MenuPages menu;
        TfrmBaseDataLeftManager *page = fam.open(menu);
        ASSERT_NE(page, nullptr);
        addDraft(page, "5");
        const QString code = con().scalar(QStringLiteral("SELECT BillCode FROM %1").arg(def.table)).toString();
        auto stored = [&] { return db::Money::fromVariant(line(def, "SpQty")); };

        // The other workstation's copy of the draft, saved with this quantity.
        db::Connection other;
        other.open(con().params());
        BillPosting elsewhere(def, other);
        auto otherCopy = [&] {
            BillData d = elsewhere.load(code);
            d.asLoaded = std::make_shared<const BillData>(d);
            return d;
        };
        auto withQty = [](BillData d, double qty) {
            d.lines.at(0)[QStringLiteral("SpQty")] = qty;
            return d;
        };

        onNextModal<TfrmBaseBillInput>([&](TfrmBaseBillInput *f) {
            Closer closer{f};
            BillData changed = withQty(otherCopy(), 7);
            elsewhere.save(changed);
            type(f->strGrid, 6, 1, QStringLiteral("6"));
            dialogs->clear();
            f->btnSave->click();
            EXPECT_TRUE(dialogs->texts().join('|').contains(BillChangedElsewhere)) << dialogs->texts().join('|').toStdString();
            EXPECT_TRUE(f->btnSave->isEnabled());
        });
        page->btnMod->click();
        EXPECT_EQ(stored(), db::Money::fromDouble(7));

        // The other way round: this form saves first, the other's stale copy is refused.
        BillData stale = otherCopy();
        onNextModal<TfrmBaseBillInput>([&](TfrmBaseBillInput *f) {
            Closer closer{f};
            EXPECT_EQ(f->strGrid->Cells(6, 1), QStringLiteral("7"));
            type(f->strGrid, 6, 1, QStringLiteral("8"));
            saveDraft(f);
        });
        page->btnMod->click();
        BillData late = withQty(stale, 9);
        try {
            elsewhere.save(late);
            ADD_FAILURE() << "the stale copy was saved";
        } catch (const BillRefused &e) {
            EXPECT_EQ(e.message(), BillChangedElsewhere);
        }
        EXPECT_EQ(stored(), db::Money::fromDouble(8));
        EXPECT_EQ(count(def.linesTable()), 1);
        forget(def);
    });
}
