/*
 * Drives the BOM, assembly and disassembly pages through their own widgets and checks the grids,
 * the message texts and the rows and stock left in the database. A test registers a callback with
 * onNextModal before the click that opens the editor; the callback fills in the form and closes
 * it, so what follows the click sees the finished result. Message boxes go through the shared
 * dialogs object, which records their texts and takes scripted replies from answers. Because those
 * texts pile up, a test clears them before it compares an exact list. The fixture puts the goods
 * codes on file first, and the tests run once per database engine.
 */
#include "core/bill/EntryGrid.h"
#include "core/forms/Application.h"
#include "platform/db/Query.h"
#include "platform/ui/StringGrid.h"
#include "core/forms/Pickers.h"
#include "core/forms/TfrmBaseBaseInfoLeftManager.h"
#include "production/TfrmBom.h"
#include "production/TfrmEditBom.h"
#include "production/TfrmSPCX.h"
#include "production/TfrmSPCXBill.h"
#include "production/TfrmSPZZ.h"
#include "production/TfrmSPZZBill.h"
#include "production/TfrmSelectBOM.h"
#include "tests/common/ScriptedPickers.h"
#include "tests/production/ProductionFixture.h"
#include "tests/shell/ModalDriver.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTest>
#include <QToolButton>

namespace {

// A goods record in the shape fillGoods takes. The name is built from the code, so A is called
// 配件A, and the note is an empty string rather than a missing key.
QVariantMap goods(const QString &code, double price)
{
    return {{"SpCode", code}, {"SpName", QStringLiteral("配件") + code}, {"SpPrice", price}, {"SpNote", QString()}};
}

// Adds to the production fixture the settings and goods these pages need, a reader for stored line
// numbers, and helpers that fill in the product part of a form.
class ProductionPagesTest : public ProductionFixture {
protected:
    void SetUp() override
    {
        // A skip in the base SetUp only returns from that function, so IsSkipped is asked before
        // the connection is used.
        ProductionFixture::SetUp();
        if (IsSkipped())
            return;
        // With 0 a save stores a draft and asks whether to audit it; the assembly test sets 1,
        // where the save audits at once.
        G.SaveAndSh = 0;
        G.SavedPopPrint = 0;
        G.DefaultEmp = QStringLiteral("张三");
        // The goods the lines name are on file: a save refuses codes that name none.
        for (const char *code : {"P", "A", "B", "C", "D"})
            con().exec(QStringLiteral("INSERT INTO ZlSpInfo (SpCode, SpName, SpPrice) VALUES (:c, :n, 9)"),
                       {{":c", QString::fromLatin1(code)}, {":n", QStringLiteral("货品") + QString::fromLatin1(code)}});
    }
    void TearDown() override
    {
        // A scripted picker outlives the test body, so it is removed here or the next test would
        // still get its answers.
        Pickers::clear();
        ProductionFixture::TearDown();
    }
    // Returns the line numbers of one bill in ascending order, so a gap left by a deleted line
    // shows up, as in 1, 3, 4. The table name is pasted into the SQL because a name cannot be
    // bound; the bill code is bound.
    std::vector<int> storedLines(const QString &table, const QString &code)
    {
        std::vector<int> out;
        db::Query q(con(), QStringLiteral("SELECT SH FROM %1 WHERE BillCode = :c ORDER BY SH").arg(table));
        q.bind(":c", code).exec();
        while (q.next())
            out.push_back(q.value(0).toInt());
        return out;
    }
    // The product of a disassembly: P in warehouse 1, 2 at 9, typed.
    static void disassemble(TfrmProductBill *f)
    {
        // Both bill forms are filled through this helper, the assembly form too. findText gives -1
        // for a text that is not listed, which would leave no warehouse selected.
        f->cbbInStock->setCurrentIndex(f->cbbInStock->findText(QStringLiteral("1)仓库1")));
        f->edtSpCode->setText("P");
        f->edtSpName->setText(QStringLiteral("成品"));
        // Quantity and price are typed, not set, because QLineEdit emits textEdited for typing but
        // not for setText. Keys add to what the box holds, so a caller typing new figures later
        // clears the box first.
        QTest::keyClicks(f->edtSpQty, "2");
        QTest::keyClicks(f->edtSpPrice, "9");
    }
    // The quantity is passed as text so that a test can also enter 0 or leave the box in a state
    // the save must refuse.
    void setProduct(TfrmEditBom *f, const QString &qty)
    {
        f->edtSpCode->setText("P");
        f->edtSpName->setText(QStringLiteral("成品"));
        f->edtQty->setText(qty);
    }
};

// Takes BOMs through their whole life on one page: refused saves, a good save, a deleted line, an
// unchanged save, searches and deletion.
TEST_P(ProductionPagesTest, BomMadeEditedAndDeletedWithItsLines)
{
    TfrmBom page;
    page.resize(1400, 800);
    page.show();
    onNextModal<TfrmEditBom>([&](TfrmEditBom *f) {
        EXPECT_EQ(f->windowTitle(), QStringLiteral("新建BOM配料单"));
        setProduct(f, "0");
        // Grid calls take the column first and the row second. Column 0 shows the line number, 1
        // the code, 6 the quantity, 7 the unit price and 8 the amount; goods start at row 1.
        f->strGrid->setCurrent(1, 1);
        // The four goods fill rows 1 to 4 from the current row on. The quantity starts at 1, so
        // the first amount is 1 x 1.5 = 1.50.
        f->fillGoods({goods("A", 1.5), goods("B", 2), goods("C", 3), goods("D", 4)});
        EXPECT_EQ(f->strGrid->Cells(8, 1), QStringLiteral("1.50"));
        // The same component once more, into another line, is refused.
        f->strGrid->setCurrent(1, 5);
        f->fillGoods({goods("B", 2)});
        EXPECT_TRUE(dialogs->shown(QStringLiteral("表格中已存在相同编码的配料信息，请重新选择。编码：B")));
        struct Bad { const char *qty; const char *text; };
        // The texts are cleared in each round, so comparing the full list also proves that a
        // refused save shows one message and no second one.
        for (const Bad &b : {Bad{"-", "产品数量必须是数字,请重新输入"}, Bad{"", "产品数量不能为空,请输入"}}) {
            f->edtQty->setText(QString::fromLatin1(b.qty));
            dialogs->clear();
            f->btnSave->click();
            EXPECT_EQ(dialogs->texts(), QStringList{QString::fromUtf8(b.text)});
        }
        f->edtQty->setText("2");
        // A lone point is made of characters a number may contain and still is no number, so the
        // save itself has to catch it.
        f->strGrid->setCells(7, 2, ".");
        dialogs->clear();
        f->btnSave->click();
        EXPECT_EQ(dialogs->texts(), QStringList{QStringLiteral("第2行“成本单价”不是有效的数字，请重新输入。")});
        f->strGrid->setCells(7, 2, "2.5");
        f->btnSave->click();
        EXPECT_TRUE(dialogs->shown(QStringLiteral("单据保存成功。")));
        f->close();
    });
    page.btnAdd->click();
    ASSERT_EQ(countRows("BOM"), 1);
    // There is one BOM at this point, so the query needs no condition.
    const QString code = con().scalar("SELECT BillCode FROM BOM").toString();
    EXPECT_EQ(storedLines("BOM_2", code), (std::vector<int>{1, 2, 3, 4}));
    ASSERT_NE(page.DBGridDetail, nullptr);
    EXPECT_EQ(page.DBGridDetail->dataSet()->RecordCount(), 4);

    // Line 2 deleted and saved, then an unchanged save: lines 1, 3, 4 stay.
    for (int round = 0; round < 2; ++round) {
        onNextModal<TfrmEditBom>([&, round](TfrmEditBom *f) {
            EXPECT_EQ(f->edtQty->text(), QStringLiteral("2"));
            if (round == 0) {
                f->strGrid->setCurrent(1, 2);
                f->mmDelRow->trigger();
                EXPECT_EQ(f->strGrid->Cells(0, 2), QStringLiteral("3"));
            } else {
                // Row 4 is the first free row after the three stored lines. Numbering goes on
                // after the highest stored number, 4, so it shows 5 and the freed number 2 is not
                // used again.
                EXPECT_EQ(f->strGrid->Cells(0, 4), QStringLiteral("5"));
            }
            f->btnSave->click();
            f->close();
        });
        page.btnMod->click();
        EXPECT_EQ(storedLines("BOM_2", code), (std::vector<int>{1, 3, 4}));
    }
    // A search with % finds it literally or not at all.
    page.edtKey->setText("%");
    page.btnSearch->click();
    EXPECT_EQ(page.page().dataSet->RecordCount(), 0);
    page.edtKey->setText(QStringLiteral("成品"));
    page.btnSearch->click();
    EXPECT_EQ(page.page().dataSet->RecordCount(), 1);

    // The reply has to be in place before the click, because the question is asked while the click
    // is still running.
    dialogs->answers = {true};
    page.btnDel->click();
    EXPECT_TRUE(dialogs->shown(QStringLiteral("是否真的要删除当前选中的BOM配料单。")));
    EXPECT_EQ(countRows("BOM"), 0);
    EXPECT_EQ(countRows("BOM_2"), 0);

    // Two BOMs saved in one editor session while a search that leaves them out is shown are
    // both listed, and stay through the page's next edit and delete.
    page.edtKey->setText("%");
    page.btnSearch->click();
    ASSERT_EQ(page.page().dataSet->RecordCount(), 0);
    onNextModal<TfrmEditBom>([&](TfrmEditBom *f) {
        // The editor's own add button starts a fresh BOM after each save. After the second save it
        // starts a third, which is closed unsaved, so two are stored.
        for (int bom = 0; bom < 2; ++bom) {
            setProduct(f, "1");
            f->strGrid->setCurrent(1, 1);
            f->fillGoods({goods("A", 1.5)});
            f->btnSave->click();
            f->btnAdd->click();
        }
        f->close();
    });
    page.btnAdd->click();
    ASSERT_EQ(countRows("BOM"), 2);
    // Collects the codes the page lists now. They are sorted so that the comparison does not
    // depend on the order of the list.
    const auto listed = [&] {
        QStringList codes;
        for (int r = 0; r < page.page().dataSet->RecordCount(); ++r)
            codes << page.page().dataSet->Value(r, QStringLiteral("BillCode")).toString();
        codes.sort();
        return codes;
    };
    QStringList stored;
    db::Query all(con(), QStringLiteral("SELECT BillCode FROM BOM ORDER BY BillCode"));
    all.exec();
    while (all.next())
        stored << all.value(0).toString();
    EXPECT_EQ(listed(), stored);
    onNextModal<TfrmEditBom>([&](TfrmEditBom *f) {
        f->btnSave->click();
        f->close();
    });
    page.btnMod->click();
    EXPECT_EQ(listed(), stored);
    dialogs->answers = {true};
    // Moves the list to a known BOM, so the check can name the one that must remain.
    page.page().dataSet->Locate(QStringLiteral("BillCode"), stored.first());
    page.btnDel->click();
    EXPECT_EQ(listed(), QStringList{stored.last()});
    page.close();
}

// A product quantity of 0 is a number and saves; an amount follows each key typed in a cell;
// the handler picker closed without a choice leaves no handler.
TEST_P(ProductionPagesTest, BomOfNoneSavesAndAmountsFollowTheKeys)
{
    Pickers::setEmployeePicker([](QWidget *) { return std::optional<QString>(); });
    TfrmBom page;
    page.show();
    onNextModal<TfrmEditBom>([&](TfrmEditBom *f) {
        setProduct(f, "0");
        f->strGrid->setCurrent(1, 1);
        f->fillGoods({goods("A", 1.5)});
        f->strGrid->setCurrent(6, 1);
        f->strGrid->setFocus();
        f->strGrid->editCurrent();
        QLineEdit *editor = nullptr;
        // The grid can own several line edits; the visible one is the editor open on the cell.
        for (QLineEdit *e : f->strGrid->findChildren<QLineEdit *>())
            if (e->isVisible())
                editor = e;
        ASSERT_NE(editor, nullptr);
        // Selecting the text first makes the key replace the quantity of 1 instead of adding to
        // it.
        editor->selectAll();
        QTest::keyClicks(editor, QStringLiteral("4"));
        // 4 x 1.5 = 6.00. It is checked before Tab, while the editor is still open, so the amount
        // must have followed the key and not the end of the edit.
        EXPECT_EQ(f->strGrid->Cells(8, 1), QStringLiteral("6.00"));
        QTest::keyClick(editor, Qt::Key_Tab);
        f->btnEmp->click();
        EXPECT_TRUE(f->edtEmp->text().isEmpty());
        // The cancelled pick left the box empty, so a handler is entered again before the save.
        f->edtEmp->setText(QStringLiteral("张三"));
        dialogs->clear();
        f->btnSave->click();
        EXPECT_TRUE(dialogs->shown(QStringLiteral("单据保存成功。"))) << dialogs->texts().join('|').toStdString();
        f->close();
    });
    page.btnAdd->click();
    // Compared as Money, so it does not matter in which type an engine returns the column.
    EXPECT_EQ(db::Money::fromVariant(con().scalar("SELECT SpQty FROM BOM")), db::Money());
}

// Follows one assembly bill from the choice of a BOM through save, audit, un-audit and repeated
// audit to the read-only view, checking stock and cost on the way.
TEST_P(ProductionPagesTest, AssemblyFilledFromBomSavedAuditedAndUnaudited)
{
    QStringList chosen{QStringLiteral("P")};
    scriptGoodsPicker(chosen);
    // P starts with 10 at 3 in warehouse 1 and A with 20 at 1 in warehouse 2. B and C have no
    // stock, so using them takes them below zero.
    setStock(1, "P", 10, 3);
    setStock(2, "A", 20, 1);
    BomPosting bom(bomBill(), con());
    // Two BOMs are stored so that a form which simply took the first one, for X, would fail the
    // product check. Each makes 2 of its product from 3 of A and 1 of B.
    for (const QString &product : {QStringLiteral("X"), QStringLiteral("P")}) {
        BillData b;
        b.header = {{"dDate", QDateTime(QDate(2024, 3, 14), QTime(0, 0))}, {"Man", QStringLiteral("张三")},
                    {"SpCode", product}, {"SpName", QStringLiteral("成品") + product}, {"SpQty", m(2).toVariant()}};
        b.lines = {{{"SH", 1}, {"SpCode", "A"}, {"SpName", QStringLiteral("配件A")}, {"SpQty", m(3).toVariant()},
                    {"SpPrice", m(1).toVariant()}, {"SpMoney", m(3).toVariant()}},
                   {{"SH", 2}, {"SpCode", "B"}, {"SpName", QStringLiteral("配件B")}, {"SpQty", m(1).toVariant()},
                    {"SpPrice", m(2).toVariant()}, {"SpMoney", m(2).toVariant()}}};
        bom.save(b);
    }
    // The save audits at once, so the stock has already moved when the form closes.
    G.SaveAndSh = 1;
    TfrmSPZZ page;
    page.resize(1600, 900);
    page.show();
    // Two modal forms are nested here: the callback for the BOM picker is registered inside the
    // one for the bill, before the click on the label that opens the picker.
    onNextModal<TfrmSPZZBill>([&](TfrmSPZZBill *f) {
        // The second BOM, reached by keys, is the one the bill takes.
        onNextModal<TfrmSelectBOM>([&](TfrmSelectBOM *picker) {
            // A splitter between the list and its lines.
            auto *split = qobject_cast<QSplitter *>(picker->DBGridDetail->parentWidget());
            // The cast gives null if the parent is no splitter, so this holds only when both grids
            // sit directly in the same one.
            EXPECT_TRUE(split && split == picker->DBGrid->parentWidget());
            picker->DBGrid->setFocus();
            QTest::keyClick(picker->DBGrid, Qt::Key_Down);
            // Both BOMs have two lines, so a detail list that kept the lines of the first when the
            // selection moved would count four.
            EXPECT_EQ(picker->dsQryGridDetail.RecordCount(), 2);
            picker->BitBtn1->click();
        });
        f->cbbInStock->setCurrentIndex(f->cbbInStock->findText(QStringLiteral("1)仓库1")));
        // A QLabel has no click method, so a real mouse click is sent to it.
        QTest::mouseClick(f->Label6, Qt::LeftButton);
        EXPECT_EQ(f->edtSpCode->text(), QStringLiteral("P"));
        EXPECT_EQ(f->edtSpQty->text(), QStringLiteral("2"));
        EXPECT_EQ(f->strGrid->Cells(1, 2), QStringLiteral("B"));
        // The product picked again: its fields change, the BOM-filled parts stay.
        const QString parts[] = {f->strGrid->Cells(6, 1), f->strGrid->Cells(6, 2)};
        f->btnSpName->click();
        // The picked product brings its own quantity of 1 in place of the 2 from the BOM, yet the
        // part quantities must not be scaled by that.
        EXPECT_EQ(f->edtSpQty->text(), QStringLiteral("1"));
        EXPECT_EQ(f->strGrid->Cells(6, 1), parts[0]);
        EXPECT_EQ(f->strGrid->Cells(6, 2), parts[1]);
        // A line added by hand gets its cells one by one, the amount 4 x 1 = 4 included.
        f->strGrid->setCells(1, 3, "C");
        f->strGrid->setCells(2, 3, QStringLiteral("手加"));
        f->strGrid->setCells(6, 3, "4");
        f->strGrid->setCells(7, 3, "1");
        f->strGrid->setCells(8, 3, "4");
        f->edtSpQty->clear();
        QTest::keyClicks(f->edtSpQty, "5");
        // The ratio comes from the BOM, 3 of A and 1 of B for 2 of P: 3 / 2 x 5 = 7.5 and 1 / 2 x
        // 5 = 2.5. Scaling from the quantity of 1 shown just before would give 15 and 5.
        EXPECT_EQ(f->strGrid->Cells(6, 1), QStringLiteral("7.5"));
        EXPECT_EQ(f->strGrid->Cells(6, 2), QStringLiteral("2.5"));
        // The hand-added line has no ratio from a BOM and keeps its quantity.
        EXPECT_EQ(f->strGrid->Cells(6, 3), QStringLiteral("4"));
        f->edtSpPrice->clear();
        QTest::keyClicks(f->edtSpPrice, "5");
        // 5 x 5, shown with four decimals.
        EXPECT_EQ(f->edtFpCode->text(), QStringLiteral("25.0000"));
        // A line without a listed warehouse refuses the save.
        dialogs->clear();
        f->btnSave->click();
        EXPECT_EQ(dialogs->texts(), QStringList{ProductPosting::incompleteText(ProductPosting::Assemble)});
        for (int r : {1, 2, 3}) {
            // Making a cell in column 9 current brings up the warehouse box.
            f->strGrid->setCurrent(9, r);
            ASSERT_TRUE(f->cbbStock->isVisible());
            f->cbbStock->setCurrentIndex(f->cbbStock->findText(QStringLiteral("2)仓库2")));
            // QComboBox emits activated for a choice by the user but not for setCurrentIndex, so
            // the signal is sent by hand to have the choice written into the cell.
            emit f->cbbStock->activated(f->cbbStock->currentIndex());
        }
        EXPECT_EQ(f->strGrid->Cells(9, 3), QStringLiteral("2)仓库2"));
        f->btnSave->click();
        EXPECT_TRUE(dialogs->shown(QStringLiteral("单据信息已保存并审核入账成功。"))) << dialogs->texts().join("|").toStdString();
        // Saved, the product button changes nothing the bill shows.
        f->btnSpName->click();
        // Before the save the same button set the quantity to 1; now it must stay at 5.
        EXPECT_EQ(f->edtSpQty->text(), QStringLiteral("5"));
        f->close();
    });
    page.btnAdd->click();
    // The product gains 5 on top of 10. The parts lose what their lines say: A 20 - 7.5 = 12.5, B
    // 0 - 2.5 and C 0 - 4.
    EXPECT_DOUBLE_EQ(qty(1, "P"), 15);
    EXPECT_EQ(cost(1, "P"), m(3.6667));   // (30 + 25) / 15
    EXPECT_DOUBLE_EQ(qty(2, "A"), 12.5);
    EXPECT_DOUBLE_EQ(qty(2, "B"), -2.5);
    EXPECT_DOUBLE_EQ(qty(2, "C"), -4);

    // From the list: un-audit, audit again.
    ASSERT_EQ(page.bill().dataSet->RecordCount(), 1);
    page.btnNoSh->click();
    EXPECT_TRUE(dialogs->shown(QStringLiteral("单据去审核成功。")));
    // Un-auditing puts both sides back to their opening figures, and the audit after it must
    // arrive at 15 again, not 20.
    EXPECT_DOUBLE_EQ(qty(1, "P"), 10);
    EXPECT_DOUBLE_EQ(qty(2, "A"), 20);
    page.btnSh->click();
    EXPECT_TRUE(dialogs->shown(QStringLiteral("单据审核成功。")));
    EXPECT_DOUBLE_EQ(qty(1, "P"), 15);

    // Read-only, as the detail reports show it.
    const QString code = page.bill().dataSet->AsString("BillCode");
    // The viewer is a form made by the test, not by the page. The callback must be registered
    // before ViewRecord, which shows the form and goes on once it is closed.
    onNextModal<TfrmSPZZBill>([&](TfrmSPZZBill *f) {
        EXPECT_EQ(f->windowTitle(), QStringLiteral("查看商品组装单"));
        EXPECT_FALSE(f->btnSave->isVisible());
        EXPECT_EQ(f->edtSpQty->text(), QStringLiteral("5"));
        EXPECT_EQ(f->strGrid->Cells(9, 1), QStringLiteral("2)仓库2"));
        f->close();
    });
    TfrmSPZZBill viewer;
    viewer.ViewRecord(code);
    page.close();
}

// Quantity and price cells take number keys only; a pasted figure with a group separator is
// read as its value, a pasted text that is no number is refused naming its line.
TEST_P(ProductionPagesTest, BomAndAssemblyCellsTakeNumbersOnly)
{
    // Types keys into a cell of row 1 and returns what the editor accepted. If no editor opens it
    // returns an empty string, which then fails the caller's comparison.
    auto typeInto = [](StringGrid *g, int col, const QString &keys) {
        g->setFocus();
        g->setCurrent(col, 1);
        g->editCurrent();
        auto *editor = g->viewport()->findChild<QLineEdit *>();
        if (!editor)
            return QString();
        editor->selectAll();
        QTest::keyClicks(editor, keys);
        return editor->text();
    };
    TfrmBom page;
    page.resize(1400, 800);
    page.show();
    onNextModal<TfrmEditBom>([&](TfrmEditBom *f) {
        setProduct(f, "1");
        f->strGrid->setCurrent(1, 1);
        f->fillGoods({goods("A", 2)});
        // The letters and the comma are dropped and the digits 1 and 0 stay, giving 10. The comma
        // is refused as a key, although the same separator is read correctly in a pasted figure.
        EXPECT_EQ(typeInto(f->strGrid, 6, QStringLiteral("1a,0x")), QStringLiteral("10"));
        // typeInto leaves its editor open, so the focus goes back to the grid before the cell is
        // written directly.
        f->strGrid->setFocus();
        // setCells goes past the key filter, as a paste would.
        f->strGrid->setCells(6, 1, QStringLiteral("abc"));
        dialogs->clear();
        f->btnSave->click();
        EXPECT_EQ(dialogs->texts(), QStringList{QStringLiteral("第1行“所需数量”不是有效的数字，请重新输入。")});
        f->strGrid->setCells(6, 1, QStringLiteral("1,000"));
        f->btnSave->click();
        EXPECT_TRUE(dialogs->shown(QStringLiteral("单据保存成功。"))) << dialogs->texts().join("|").toStdString();
        // 1,000 x 2 = 2000.00. Reading only up to the separator would give 1 x 2 = 2.
        EXPECT_EQ(f->strGrid->Cells(8, 1), QStringLiteral("2000.00"));
        f->close();
    });
    page.btnAdd->click();
    EXPECT_EQ(db::Money::fromVariant(con().scalar("SELECT SpMoney FROM BOM_2")), m(2000));
    EXPECT_EQ(db::Money::fromVariant(con().scalar("SELECT SpQty FROM BOM_2")), m(1000));
    page.close();

    TfrmSPCX cx;
    cx.resize(1600, 900);
    cx.show();
    onNextModal<TfrmSPCXBill>([&](TfrmSPCXBill *f) {
        disassemble(f);
        f->strGrid->setCurrent(1, 1);
        f->fillGoods({goods("A", 5)}, f->bill().lineKind, -1);
        f->strGrid->setCells(9, 1, QStringLiteral("3)仓库3"));
        EXPECT_EQ(typeInto(f->strGrid, 6, QStringLiteral("x2y")), QStringLiteral("2"));
        f->strGrid->setFocus();
        f->strGrid->setCells(6, 1, QStringLiteral("一千"));
        dialogs->clear();
        f->btnSave->click();
        ASSERT_FALSE(dialogs->texts().isEmpty());
        // Only the line number and the ending are checked, so the column title between them may be
        // worded freely.
        EXPECT_TRUE(dialogs->texts().last().startsWith(QStringLiteral("第1行“"))) << dialogs->texts().join("|").toStdString();
        EXPECT_TRUE(dialogs->texts().last().endsWith(QStringLiteral("”不是有效的数字，请重新输入。")));
        f->close();
    });
    cx.btnAdd->click();
    EXPECT_EQ(countRows("SPCX"), 0);
    cx.close();
}

// A line's warning names the number the line shows after a line above it went; the BOM
// editor's "删除选择行" says the line goes at the save; a disassembly's 货品金额 that is blank
// or no number is named at its box.
TEST_P(ProductionPagesTest, ABadLineIsNamedByTheNumberItShows)
{
    const QString question = QStringLiteral("是否真的要删除选中的信息行？删除将在保存单据后生效。");
    {
        TfrmBom page;
        page.resize(1400, 800);
        page.show();
        onNextModal<TfrmEditBom>([&](TfrmEditBom *f) {
            setProduct(f, "1");
            f->strGrid->setCurrent(1, 1);
            f->fillGoods({goods("A", 1), goods("B", 2), goods("C", 3)});
            f->strGrid->setCurrent(1, 1);
            dialogs->clear();
            dialogs->answers = {false};
            f->mmDelRow->trigger();
            EXPECT_EQ(dialogs->texts(), QStringList{question});
            EXPECT_EQ(f->strGrid->Cells(1, 1), QStringLiteral("A"));
            dialogs->answers = {true};
            f->mmDelRow->trigger();
            ASSERT_EQ(f->strGrid->Cells(0, 2), QStringLiteral("3"));
            f->strGrid->setCells(7, 2, QStringLiteral("."));
            dialogs->clear();
            f->btnSave->click();
            EXPECT_EQ(dialogs->texts(), QStringList{QStringLiteral("第3行“成本单价”不是有效的数字，请重新输入。")});
            f->close();
        });
        page.btnAdd->click();
        EXPECT_EQ(countRows("BOM"), 0);
    }
    // Runs the same steps for a page and its bill form. amountBox adds the checks of the header
    // amount, which are made for the disassembly only.
    const auto walk = [&]<class Page, class Form>(bool amountBox) {
        Page page;
        page.resize(1600, 900);
        page.show();
        onNextModal<Form>([&](Form *f) {
            disassemble(f);
            f->strGrid->setCurrent(1, 1);
            f->fillGoods({goods("A", 1), goods("B", 2), goods("C", 3)}, f->bill().lineKind, -1);
            for (int r = 1; r <= 3; ++r)
                f->strGrid->setCells(9, r, QStringLiteral("1)仓库1"));
            f->strGrid->setCurrent(1, 1);
            dialogs->answers = {true};
            f->mmDel->trigger();
            ASSERT_EQ(f->strGrid->Cells(0, 2), QStringLiteral("3"));
            // The good price is kept and put back after the refused save. Otherwise the next saves
            // would stop at this line again and not reach the header amount.
            const QString price = f->strGrid->Cells(7, 2);
            f->strGrid->setCells(7, 2, QStringLiteral("1..2"));
            dialogs->clear();
            f->btnSave->click();
            ASSERT_FALSE(dialogs->texts().isEmpty());
            EXPECT_TRUE(dialogs->texts().last().startsWith(QStringLiteral("第3行“"))) << dialogs->texts().join('|').toStdString();
            f->strGrid->setCells(7, 2, price);
            if (amountBox) {
                const struct {
                    const char *typed, *text;
                } cases[] = {{"", "请输入货品金额。"}, {"1..2", "货品金额“1..2”不是有效的数字，请重新输入。"}};
                for (const auto &c : cases) {
                    f->edtFpCode->setText(QString::fromUtf8(c.typed));
                    dialogs->clear();
                    f->btnSave->click();
                    EXPECT_EQ(dialogs->texts(), QStringList{QString::fromUtf8(c.text)});
                    // Besides the message, the focus must land in the box that has to be
                    // corrected.
                    EXPECT_EQ(f->focusWidget(), f->edtFpCode);
                }
            }
            f->close();
        });
        page.btnAdd->click();
    };
    // Page and Form do not appear in the parameter list and cannot be deduced, so the call
    // operator is named to pass them.
    walk.template operator()<TfrmSPZZ, TfrmSPZZBill>(false);
    walk.template operator()<TfrmSPCX, TfrmSPCXBill>(true);
    // The saves in both forms were refused, so neither table may hold a bill.
    EXPECT_EQ(countRows("SPZZ"), 0);
    EXPECT_EQ(countRows("SPCX"), 0);
}

TEST_P(ProductionPagesTest, DisassemblySavedThenAuditedInTheForm)
{
    setStock(1, "P", 3, 9);
    G.SaveAndSh = 0;
    TfrmSPCX page;
    page.resize(1600, 900);
    page.show();
    onNextModal<TfrmSPCXBill>([&](TfrmSPCXBill *f) {
        // Row 0 holds no goods, which leaves 100 rows for lines.
        EXPECT_EQ(f->strGrid->RowCount(), 101);
        disassemble(f);
        f->strGrid->setCurrent(1, 1);
        f->fillGoods({goods("A", 5), goods("B", 2.5)}, f->bill().lineKind, -1);
        f->recomputeAmounts();
        EXPECT_EQ(f->strGrid->Cells(8, 1), QStringLiteral("5.00"));
        for (int r : {1, 2})
            f->strGrid->setCells(9, r, QStringLiteral("3)仓库3"));
        dialogs->answers = {false};   // not audited at the save
        f->btnSave->click();
        EXPECT_TRUE(dialogs->shown(QStringLiteral("单据信息已成功存入草稿，审核后单据正式生效，是否审核？")));
        // The draft is audited from the same open form, without going back to the list.
        f->btnSh->click();
        EXPECT_TRUE(dialogs->shown(QStringLiteral("单据审核成功,本单已生效！"))) << dialogs->texts().join("|").toStdString();
        f->close();
    });
    page.btnAdd->click();
    // Two of the 3 P are taken apart, which leaves 1 with its cost still 9.
    EXPECT_DOUBLE_EQ(qty(1, "P"), 1);
    EXPECT_EQ(cost(1, "P"), m(9));
    // The parts come in at their line prices, 5 and 2.5, not at shares of the header amount of 2 x
    // 9 = 18.
    EXPECT_DOUBLE_EQ(qty(3, "A"), 1);
    EXPECT_EQ(cost(3, "A"), m(5));
    EXPECT_EQ(cost(3, "B"), m(2.5));
    page.close();
}

// A header quantity times a price beyond the money range: each key shows the plain product,
// nothing throws, the save refuses the amount at its box, and a key back in range gives the
// amount again.
TEST_P(ProductionPagesTest, AHeaderAmountBeyondTheRangeIsRefusedAtTheSaveNotThrownAtTheKey)
{
    // 1,000,000 x 100,000, which is 0.0001 above the largest amount allowed.
    const QString amount = QStringLiteral("100000000000.0000");
    const auto enter = [&](auto *f) {
        // Exceptions caught by the application are counted. Comparing with the count at the start
        // shows that typing added none, whatever happened earlier.
        const int caught = TApplication::caughtCount();
        disassemble(f);   // 2 at 9
        f->edtSpQty->clear();
        QTest::keyClicks(f->edtSpQty, "1000000");
        f->edtSpPrice->clear();
        QTest::keyClicks(f->edtSpPrice, "100000");
        EXPECT_EQ(TApplication::caughtCount(), caught);
        EXPECT_EQ(f->edtFpCode->text(), amount);
        f->strGrid->setCurrent(1, 1);
        f->fillGoods({goods("A", 5)}, f->bill().lineKind, -1);
        f->strGrid->setCells(9, 1, QStringLiteral("3)仓库3"));
        dialogs->clear();
        f->btnSave->click();
        EXPECT_EQ(dialogs->texts(), QStringList{QStringLiteral("货品金额“%1”超出范围（±99,999,999,999.9999）。").arg(amount)});
        // Backspace turns 1000000 into 100000, and 100,000 x 100,000 = 10,000,000,000 is in range
        // again.
        QTest::keyClick(f->edtSpQty, Qt::Key_Backspace);
        EXPECT_EQ(TApplication::caughtCount(), caught);
        EXPECT_EQ(f->edtFpCode->text(), QStringLiteral("10000000000.0000"));
    };
    // Opens the page, runs the shared steps in its bill form and closes both. The form type is
    // spelled out because onNextModal needs it to match the window.
    const auto onForm = [&]<class Page, class Form>() {
        Page page;
        page.show();
        onNextModal<Form>([&](Form *f) {
            enter(f);
            f->close();
        });
        page.btnAdd->click();
        page.close();
    };
    onForm.template operator()<TfrmSPCX, TfrmSPCXBill>();
    onForm.template operator()<TfrmSPZZ, TfrmSPZZBill>();
    // Counts cannot be negative, so a sum of 0 means both tables are empty.
    EXPECT_EQ(countRows("SPCX") + countRows("SPZZ"), 0);
}

// TEST_P bodies run only through an instantiation, so without this line none of the tests above
// would execute.
INSTANTIATE_BOTH_ENGINES(ProductionPagesTest);

} // namespace
