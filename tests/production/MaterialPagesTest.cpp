#include "core/forms/ClassTree.h"
#include "core/forms/Pickers.h"
#include "core/report/BillKinds.h"
#include "core/report/PrintSeam.h"
#include "core/system/Clock.h"
#include "platform/db/Query.h"
#include "platform/ui/DBGridEh.h"
#include "platform/ui/StringGrid.h"
#include "production/ProductionBills.h"
#include "production/TfrmLRCH.h"
#include "production/TfrmLRCHBill.h"
#include "production/TfrmTLRK.h"
#include "production/TfrmTLRKBill.h"
#include "core/bill/TfrmTradeBillInput.h"
#include "shell/TfrmMain.h"
#include "tests/common/BillForms.h"
#include "tests/common/MenuPages.h"
#include "tests/sales/SalesRows.h"

#include <QAction>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

using namespace SalesRows;

namespace {

class MaterialPagesTest : public BillFormTest {
protected:
    void SetUp() override
    {
        BillFormTest::SetUp();
        a = warehouse(con(), QStringLiteral("原料仓"));
        b = warehouse(con(), QStringLiteral("车间仓"));
        con().exec(QStringLiteral("INSERT INTO ZlEmployeeClass (ParentID, ClassName) VALUES (0, '生产部')"));
        depot = con().scalar(QStringLiteral("SELECT MainID FROM ZlEmployeeClass")).toInt();
        goods(con(), QStringLiteral("A"), 2.5);
        goods(con(), QStringLiteral("B"), 4, QStringLiteral("690123"));
        goods(con(), QStringLiteral("C"), 1);
        Pickers::setEmployeePicker([this](QWidget *) { return employee; });
        scriptGoodsPicker(chosen, &requests, &listed);
        report::setPrintHandler(&printer);
    }
    void TearDown() override
    {
        report::setPrintHandler(nullptr);
        BillFormTest::TearDown();
    }
    // Header, department and warehouses of a new issue from A into B.
    void fillIssueHeader(TfrmLRCHBill *f)
    {
        employee = QStringLiteral("李四");
        f->btnLRMan->click();
        choose(f->cbbDepot, QStringLiteral("%1)生产部").arg(depot));
        choose(f->cbbCK, QStringLiteral("%1)原料仓").arg(a));
        choose(f->cbbInCk, QStringLiteral("%1)车间仓").arg(b));
    }
    QVariant lrch(const char *column) { return con().scalar(QStringLiteral("SELECT %1 FROM LRCH").arg(QLatin1String(column))); }
    QString savedIssue(const std::vector<std::tuple<QString, double, double>> &lines)
    {
        BillData d;
        d.header = {{"dDate", QDateTime(QDate(2024, 3, 15), QTime(0, 0))}, {"Man", QStringLiteral("张三")},
                    {"LRMan", QStringLiteral("李四")}, {"CKid", a}, {"inCKID", b}, {"DepotID", depot}};
        int sh = 1;
        for (const auto &[code, q, p] : lines)
            d.lines.push_back({{"SH", sh++}, {"SpCode", code}, {"SpName", QStringLiteral("货品") + code}, {"SpQty", q},
                               {"SpPrice", db::Money::fromDouble(p).toVariant()},
                               {"SpMoney", db::Money::fromDouble(p).mul(q).toVariant()}});
        const BillDef def = materialIssueBill();
        return def.posting(def, con())->save(d);
    }

    int a = 0, b = 0, depot = 0;
    std::optional<QString> employee;
    QStringList chosen, listed;
    std::vector<Pickers::GoodsRequest> requests;
    RecordingPrinter printer;
};

TEST_F(MaterialPagesTest, MenuItemsOpenBothPages)
{
    const auto w = showMainWindow();
    expectMenuCaptions(*w, {{"mmLRCH", "领料出库单管理"}, {"mmTLRK", "退料入库单管理"}});
    EXPECT_NE(w->openPage<TfrmLRCH>(), nullptr);
    EXPECT_NE(w->openPage<TfrmTLRK>(), nullptr);
}

TEST_F(MaterialPagesTest, NewIssueByPickerCodeSearchAndBarcodeSavedAndAudited)
{
    setStock(con(), a, QStringLiteral("A"), 10, 3);
    TfrmLRCH page;
    page.resize(1400, 800);
    page.show();
    dialogs->answers = {true};   // audit now? yes
    onForm<TfrmLRCHBill>([this](TfrmLRCHBill *f) {
        EXPECT_EQ(f->windowTitle(), QStringLiteral("新建领料单"));
        EXPECT_EQ(f->edtEmp->text(), QStringLiteral("张三"));
        EXPECT_TRUE(f->cbbCK->currentText().isEmpty());
        EXPECT_TRUE(f->edtCode->text().startsWith(QStringLiteral("LR.20240315-")));
        // Goods need the issuing warehouse first.
        f->btnSelectSP->click();
        EXPECT_TRUE(dialogs->shown(QStringLiteral("请选择领料仓。")));
        EXPECT_TRUE(requests.empty());
        f->cbbCK->hidePopup();
        // Typed keys never choose a warehouse.
        QTest::keyClicks(f->cbbCK, QStringLiteral("1"));
        EXPECT_TRUE(f->cbbCK->currentText().isEmpty());
        fillIssueHeader(f);
        EXPECT_EQ(f->edtLRMan->text(), QStringLiteral("李四"));
        chosen = {QStringLiteral("A")};
        f->strGrid->setCurrent(1, 1);
        f->btnSelectSP->click();
        EXPECT_EQ(f->strGrid->Cells(1, 1), QStringLiteral("A"));
        EXPECT_EQ(f->strGrid->Cells(7, 1), QStringLiteral("2.5"));   // the preset sale price
        type(f->strGrid, 6, 1, QStringLiteral("3"));
        EXPECT_EQ(f->strGrid->Cells(8, 1), QStringLiteral("7.50"));
        // Code search: only active goods whose name holds the text.
        con().exec(QStringLiteral("UPDATE ZlSpInfo SET SpState = '停用' WHERE SpCode = 'C'"));
        chosen = {QStringLiteral("C"), QStringLiteral("B")};
        f->strGrid->setCurrent(1, 2);
        f->strGrid->setCells(1, 2, QStringLiteral("货品"));
        emit f->strGrid->enterPressed();
        EXPECT_EQ(listed, (QStringList{QStringLiteral("A"), QStringLiteral("B")}));
        EXPECT_EQ(f->strGrid->Cells(1, 2), QStringLiteral("B"));
        // The barcode adds one to B's line.
        f->edtSn->setText(QStringLiteral("690123"));
        QTest::keyClick(f->edtSn, Qt::Key_Return);
        EXPECT_EQ(f->strGrid->Cells(6, 2), QStringLiteral("2"));
        EXPECT_EQ(f->strGrid->Cells(8, 2), QStringLiteral("8.00"));
        EXPECT_EQ(f->edtMoney->text(), QStringLiteral("15.50"));
        EXPECT_EQ(f->edtQty->text(), QStringLiteral("5"));
        f->btnSave->click();
    });
    page.btnAdd->click();
    EXPECT_TRUE(dialogs->shown(QStringLiteral("单据信息已审核入账成功。"))) << dialogs->texts().join('|').toStdString();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].billType, QStringLiteral("SX"));
    EXPECT_EQ(requests[0].warehouseId, a);
    EXPECT_TRUE(requests[1].snScan);
    EXPECT_TRUE(db::variantToBool(lrch("IsSH")));
    EXPECT_EQ(lrch("LRMan").toString(), QStringLiteral("李四"));
    EXPECT_EQ(lrch("DepotID").toInt(), depot);
    EXPECT_EQ(db::Money::fromVariant(lrch("BillMoney")), db::Money::fromDouble(15.5));
    EXPECT_EQ(db::Money::fromVariant(lrch("BillQty")), db::Money::fromInt(5));
    EXPECT_DOUBLE_EQ(stock(con(), a, QStringLiteral("A")), 7);
    EXPECT_DOUBLE_EQ(stock(con(), b, QStringLiteral("B")), 2);
    // The list shows it at once, with the names of warehouse and department.
    db::DataSet *ds = materialIssueBill().dataSet;
    ASSERT_EQ(ds->RecordCount(), 1);
    EXPECT_EQ(ds->AsString(QStringLiteral("ckname")), QStringLiteral("原料仓"));
    EXPECT_EQ(ds->AsString(QStringLiteral("depotname")), QStringLiteral("生产部"));
    // The raw ids stand beside the names, under their column names.
    for (const char *id : {"ckid", "DepotID"}) {
        const int c = page.DBGridMain->columnIndex(QString::fromLatin1(id));
        ASSERT_GE(c, 0) << id;
        EXPECT_FALSE(page.DBGridMain->isColumnHidden(c)) << id;
        EXPECT_EQ(page.DBGridMain->columns()[std::size_t(c)].Title, QString::fromLatin1(id));
    }
}

TEST_F(MaterialPagesTest, SaveAsksToAuditBySetting)
{
    for (const auto &[saveAndSh, answer, audited] : {std::tuple{0, false, false}, std::tuple{1, false, true}}) {
        con().exec(QStringLiteral("DELETE FROM LRCH"));
        con().exec(QStringLiteral("DELETE FROM LRCH_2"));
        G.SaveAndSh = saveAndSh;
        dialogs->clear();
        dialogs->answers = {answer};
        TfrmLRCHBill f;
        onNextModal<TfrmLRCHBill>([&](TfrmLRCHBill *form) {
            fillIssueHeader(form);
            chosen = {QStringLiteral("C")};
            form->strGrid->setCurrent(1, 1);
            form->btnSelectSP->click();
            form->btnSave->click();
            form->close();
        });
        f.AddRecord();
        EXPECT_EQ(dialogs->shown(QStringLiteral("单据信息已成功存入草稿，审核后单据正式生效，是否审核？")), saveAndSh == 0);
        EXPECT_EQ(db::variantToBool(lrch("IsSH")), audited);
    }
}

TEST_F(MaterialPagesTest, SaveRefusalsLeaveTheFormAndTheBooks)
{
    G.NoOutStock = 1;
    setStock(con(), a, QStringLiteral("A"), 4);
    TfrmLRCHBill f;
    f.NewBill();
    f.show();
    expectRefusals(f.btnSave, QStringLiteral("LRCH"), {
        {[&] { f.edtEmp->clear(); }, "请选择经手人。"},
        {[&] { f.edtEmp->setText(QStringLiteral("张三")); }, "请选择领料人。"},
        {[&] { employee = QStringLiteral("李四"); f.btnLRMan->click(); }, "请选择领料仓。"},
        {[&] { choose(f.cbbCK, QStringLiteral("%1)原料仓").arg(a)); }, "请选择收料仓。"},
        {[&] { choose(f.cbbInCk, QStringLiteral("%1)原料仓").arg(a)); }, "请选择领料部门。"},
        {[&] { choose(f.cbbDepot, QStringLiteral("%1)生产部").arg(depot)); }, "表格中的货品资料填写不完整。"},
        {[&] {
             for (const auto &[c, t] : {std::pair{1, "A"}, std::pair{2, "货品A"}, std::pair{6, "1.2.3"}, std::pair{7, "1"}})
                 f.strGrid->setCells(c, 1, QString::fromUtf8(t));
         },
         "第1行“数量”不是有效的数字，请重新输入。"},
        {[&] {
             f.strGrid->setCells(6, 1, QStringLiteral("10"));
             dialogs->answers = {false};
         },
         "货品【A】的当前出库数量大于该货品的库存数量，是否继续保存该单据？"},
    });
    // "是" goes on; one warehouse on both sides is no refusal; never audited by the form.
    dialogs->clear();
    dialogs->answers = {true, false};
    f.btnSave->click();
    EXPECT_EQ(rows(con(), QStringLiteral("LRCH")), 1);
    EXPECT_EQ(rows(con(), QStringLiteral("LRCH_2")), 1);
    f.close();
}

TEST_F(MaterialPagesTest, DraftEditedWithLinesRemovedAndBlanked)
{
    const QString code = savedIssue({{"A", 1, 2}, {"B", 2.5, 4}, {"C", 4, 1}});
    TfrmLRCH page;
    page.show();
    auto edit = [&](bool save) {
        onForm<TfrmLRCHBill>([&](TfrmLRCHBill *f) {
            EXPECT_EQ(f->windowTitle(), QStringLiteral("编辑领料单"));
            EXPECT_EQ(f->cbbInCk->currentText(), QStringLiteral("%1)车间仓").arg(b));
            // Loaded lines keep their stored figures, whatever CountSet shows.
            EXPECT_EQ(f->strGrid->Cells(6, 2), QStringLiteral("2.5"));
            f->strGrid->setCurrent(1, 1);
            dialogs->answers = {true, false};
            f->mmDel->trigger();
            EXPECT_EQ(f->strGrid->Cells(1, 1), QStringLiteral("B"));
            for (int c = 1; c < f->strGrid->ColCount(); ++c)
                f->strGrid->setCells(c, 2, QString());
            if (save)
                f->btnSave->click();
        });
        page.btnMod->click();
    };
    edit(false);
    EXPECT_EQ(rows(con(), QStringLiteral("LRCH_2")), 3);
    edit(true);
    const BillDef def = materialIssueBill();
    const BillData stored = def.posting(def, con())->load(code);
    ASSERT_EQ(stored.lines.size(), 1u);
    EXPECT_EQ(stored.lines[0].value("SpCode").toString(), QStringLiteral("B"));
    EXPECT_EQ(db::Money::fromVariant(stored.lines[0].value("SpQty")), db::Money::fromDouble(2.5));
    EXPECT_EQ(db::Money::fromVariant(stored.header.value("BillQty")), db::Money::fromDouble(2.5));
}

TEST_F(MaterialPagesTest, ListAuditUnauditRefusalsDeleteAndPrint)
{
    TfrmLRCH page;
    page.show();
    // An empty list.
    page.ConfirRecord();
    page.btnMod->click();
    EXPECT_EQ(dialogs->texts(), (QStringList{QStringLiteral("当前没有领料出库单。"), QStringLiteral("当前没有领料出库单记录。")}));
    const QString code = savedIssue({{"A", 10, 2}});
    page.RefreshRecord();
    const struct {
        std::function<void()> op;
        const char *text;
    } steps[] = {
        {[&] { page.CancelRecord(); }, "单据已经处于未审核状态。不需执行此操作。。。"},
        {[&] { page.ConfirRecord(); }, "单据审核成功。"},
        {[&] { page.ConfirRecord(); }, "单据已经处于审核状态。。。不需要执行此操作。"},
        {[&] { page.btnMod->click(); }, "已审核的单据不能修改，请去审后再修改。"},
        {[&] { page.btnDel->click(); }, "单据已审核不能删除，请去审后再删除。"},
        {[&] { page.CancelRecord(); }, "单据去审成功。"},
    };
    for (const auto &s : steps) {
        dialogs->clear();
        s.op();
        EXPECT_EQ(dialogs->texts(), QStringList{QString::fromUtf8(s.text)});
    }
    EXPECT_DOUBLE_EQ(stock(con(), a, QStringLiteral("A")), 0);
    EXPECT_DOUBLE_EQ(stock(con(), b, QStringLiteral("A")), 0);
    EXPECT_EQ(con().scalar(QStringLiteral("SELECT SHMan FROM LRCH")).toString(), QStringLiteral("操作员甲"));
    page.PrintRecord();
    ASSERT_EQ(printer.bills.size(), 1u);
    EXPECT_EQ(printer.bills[0], std::make_pair(btLRCH, code));
    dialogs->clear();
    dialogs->answers = {true};
    page.btnDel->click();
    EXPECT_EQ(dialogs->texts().value(0), QStringLiteral("是否真的要删除当前选中的领料单？"));
    EXPECT_EQ(rows(con(), QStringLiteral("LRCH")), 0);
    EXPECT_EQ(rows(con(), QStringLiteral("LRCH_2")), 0);
}

TEST_F(MaterialPagesTest, SearchFindsQuotesAndWildcardsLiterally)
{
    const QString code = savedIssue({{"A", 1, 1}});
    con().exec(QStringLiteral("UPDATE LRCH SET LRMan = :m"), {{":m", QStringLiteral("O'Neil_%")}});
    savedIssue({{"A", 1, 1}});
    con().exec(QStringLiteral("UPDATE LRCH SET LRMan = 'OXNeilab' WHERE BillCode <> :c"), {{":c", code}});
    TfrmLRCH page;
    page.show();
    for (const auto &[key, like, found] : {std::tuple{"'Neil_%", true, 1}, std::tuple{"O'Neil_%", false, 1},
                                           std::tuple{"Neil", true, 2}, std::tuple{"_", false, 0}}) {
        page.SearchRecord(QStringLiteral("2024-03-01"), QStringLiteral("2024-03-31"), QStringLiteral("LRMan"),
                          QString::fromUtf8(key), like, bsAll);
        EXPECT_EQ(materialIssueBill().dataSet->RecordCount(), found) << key;
    }
    // A column outside the page's list is ignored.
    page.SearchRecord(QStringLiteral("2024-03-01"), QStringLiteral("2024-03-31"), QStringLiteral("1=1 OR LRMan"),
                      QStringLiteral("x"), true, bsAll);
    EXPECT_EQ(materialIssueBill().dataSet->RecordCount(), 2);
}

TEST_F(MaterialPagesTest, ReturnSavedAndAuditedFromItsForm)
{
    setStock(con(), b, QStringLiteral("A"), 3, 9);
    setStock(con(), a, QStringLiteral("A"), 10, 8);
    G.NoOutStock = 1;
    TfrmTLRK page;
    page.show();
    page.ViewRecord();
    EXPECT_TRUE(dialogs->shown(QStringLiteral("当前没有退料单记录。")));
    dialogs->answers = {true};
    onForm<TfrmTLRKBill>([this](TfrmTLRKBill *f) {
        EXPECT_EQ(f->windowTitle(), QStringLiteral("新建退料单"));
        f->btnSelectSP->click();
        EXPECT_TRUE(dialogs->shown(QStringLiteral("请选择收料仓。")));
        f->cbbCK->hidePopup();
        employee = QStringLiteral("王五");
        f->btnLRMan->click();
        choose(f->cbbCK, QStringLiteral("%1)原料仓").arg(a));
        choose(f->cbboutck, QStringLiteral("%1)车间仓").arg(b));
        chosen = {QStringLiteral("A")};
        f->strGrid->setCurrent(1, 1);
        f->btnSelectSP->click();
        EXPECT_EQ(f->strGrid->Cells(7, 1), QStringLiteral("1.25"));   // the preset purchase price
        type(f->strGrid, 6, 1, QStringLiteral("5"));
        // No department: refused by name; no stock question for a return.
        f->btnSave->click();
        EXPECT_TRUE(dialogs->shown(QStringLiteral("请选择退料部门。")));
        choose(f->cbbDepot, QStringLiteral("%1)生产部").arg(depot));
        dialogs->clear();
        f->btnSave->click();
        EXPECT_FALSE(dialogs->texts().join(QString()).contains(QStringLiteral("库存数量")));
    });
    page.btnAdd->click();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].billType, QStringLiteral("JH"));
    EXPECT_TRUE(db::variantToBool(con().scalar(QStringLiteral("SELECT IsSH FROM TLRK"))));
    EXPECT_EQ(con().scalar(QStringLiteral("SELECT TLMan FROM TLRK")).toString(), QStringLiteral("王五"));
    EXPECT_DOUBLE_EQ(stock(con(), a, QStringLiteral("A")), 15);
    EXPECT_DOUBLE_EQ(stock(con(), b, QStringLiteral("A")), -2);
    EXPECT_EQ(db::Money::fromVariant(con().scalar(QStringLiteral("SELECT SpMoney FROM StockInfo WHERE StockID = :s"), {{":s", a}})),
              db::Money::fromInt(8));
}

TEST_F(MaterialPagesTest, FormAuditFailureLeavesFlagAndStock)
{
    const QString code = savedIssue({{"A", 1, 1}, {"B", 2, 1}});
    con().exec(QStringLiteral("CREATE TRIGGER no_b BEFORE UPDATE ON StockInfo WHEN NEW.SpCode = 'B' AND NEW.StockID = %1 "
                              "BEGIN SELECT RAISE(ABORT, 'refused'); END").arg(b));
    for (const bool issue : {true, false}) {
        dialogs->clear();
        std::unique_ptr<TfrmMaterialBill> f(issue ? static_cast<TfrmMaterialBill *>(new TfrmLRCHBill)
                                                  : static_cast<TfrmMaterialBill *>(new TfrmTLRKBill));
        f->NewBill();
        EXPECT_FALSE(f->ShBill());
        EXPECT_EQ(dialogs->texts().value(0), issue ? QStringLiteral("本单据尚未保存，不能执行审核操作。")
                                                   : QStringLiteral("单据尚未保存，不能执行审核操作。"));
    }
    TfrmLRCHBill f;
    onNextModal<TfrmLRCHBill>([&](TfrmLRCHBill *form) {
        dialogs->clear();
        EXPECT_FALSE(form->ShBill());
        ASSERT_FALSE(dialogs->prompts.empty());
        EXPECT_EQ(dialogs->prompts[0].title, QStringLiteral("错误提示"));
        EXPECT_TRUE(dialogs->prompts[0].text.startsWith(QStringLiteral("审核失败。")));
        form->close();
    });
    f.EditRecord(code);
    EXPECT_FALSE(db::variantToBool(lrch("IsSH")));
    EXPECT_EQ(rows(con(), QStringLiteral("StockInfo"), QStringLiteral("SpCount <> 0")), 0);
}

TEST_F(MaterialPagesTest, DepartmentNamedByAMaterialBillIsNotDeleted)
{
    savedIssue({{"A", 1, 1}});
    QTreeWidget tree;
    LoadClassTree(QStringLiteral("ZlEmployeeClass"), &tree);
    const auto found = tree.findItems(QStringLiteral("生产部"), Qt::MatchRecursive);
    ASSERT_EQ(found.size(), 1);
    tree.setCurrentItem(found[0]);
    DelClassItem(QStringLiteral("ZlEmployeeClass"), QStringLiteral("ZlEmployee"), &tree);
    EXPECT_TRUE(dialogs->shown(QStringLiteral("该类别已经被相关的资料表引用，请删除相关的资料后再删除该类目。")));
    EXPECT_EQ(rows(con(), QStringLiteral("ZlEmployeeClass")), 1);
}

} // namespace
