/*
 * Drives the goods list page, its edit dialog, the code change, the deletion, the search and the
 * Excel export against real databases, then reads the results back with SQL. Rows are mostly put
 * in by direct inserts, and the page or a dialog then loads them through the shared dataset
 * dm->dsQrySp, which is also what the tests inspect as the list. Message boxes go to a scripted
 * dialogs object that holds prepared answers and records the texts shown. Modal windows are
 * handled by a callback that has to be registered before the click that opens them, because that
 * click does not return until the window closes. The last test stands apart from the goods fixture
 * and checks the stock warning at program start.
 */
#include "basicdata/GoodsTables.h"
#include "basicdata/TfrmEditSp.h"
#include "basicdata/TfrmZlSp.h"
#include "core/data/CodeChange.h"
#include "core/data/Schema.h"
#include "core/system/IniFile.h"
#include "core/system/Settings.h"
#include "core/text/Pinyin.h"
#include "shell/TfrmMain.h"
#include "shell/TfrmUI.h"
#include "core/forms/TfrmBaseBaseInfoInput.h"
#include "tests/common/Fixtures.h"
#include "tests/shell/ModalDriver.h"
#include "warehouse/TfrmShowStockWarning.h"

#include <QCheckBox>
#include <QFile>
#include <QComboBox>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

namespace {

// Fixture for the goods tests. It keeps one category ready and creates the main window on demand,
// so tests that need just a dialog or plain SQL run without a window.
class Goods : public BothEngines {
protected:
    void SetUp() override
    {
        BothEngines::SetUp();
        // A fatal failure or skip in the base SetUp returns from that function alone, so it has to
        // be checked here before con() is used.
        if (HasFatalFailure() || IsSkipped())
            return;
        G.LoginUserName = QStringLiteral("管理员");
        // Automatic numbering is off by default, so tests type their own codes. A test that wants
        // it sets the flag before opening the page.
        G.AutoSpCode = 0;
        m_class = addClass("五金", 0);
    }
    void TearDown() override
    {
        // The window goes first, then the deletions still queued in Qt are carried out, so that
        // widgets are gone before the base class takes down what they work on.
        w.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        BothEngines::TearDown();
    }
    // Returns the new category's id by reading the largest MainID. That relies on ids growing and
    // on no other insert coming between the two statements.
    int addClass(const QString &name, int parent)
    {
        con().exec("INSERT INTO ZlSpClass (ParentID, ClassName) VALUES (:p, :n)", {{":p", parent}, {":n", name}});
        return con().scalar("SELECT MAX(MainID) FROM ZlSpClass").toInt();
    }
    // A negative cls means the fixture's own category. The single price is bound to SpPrice,
    // SpOutPrice and SpCount alike, so a price of 12.5 also gives a stock count of 12.5; the
    // search test depends on this.
    void addGoods(const QString &code, const QString &name, int cls = -1, const QString &state = "启用",
                  const QString &im = {}, double price = 0)
    {
        con().exec("INSERT INTO ZlSpInfo (SpCode, SpName, ClassID, SpState, IMCode, SpPrice, SpOutPrice, SpCount, SpDw) "
                   "VALUES (:c, :n, :k, :s, :im, :p, :p, :p, '个')",
                   {{":c", code}, {":n", name}, {":k", cls < 0 ? m_class : cls}, {":s", state}, {":im", im},
                    {":p", price}});
    }
    // The class field holds the id, a closing bracket and the name, for example "7)五金" for id 7.
    // The name must match the one SetUp inserts.
    QString classText() const { return QString::number(m_class) + ")五金"; }
    int count(const QString &sql) { return con().scalar(sql).toInt(); }

    // The goods page opened through the main menu.
    TfrmZlSp *openPage()
    {
        // Created once per test: a second call after closePage reuses the same main window and
        // opens the page in it again.
        if (!w) {
            G.FirstRun = 1;   // the start tip has its own test
            w = std::make_unique<TfrmMain>();
            w->resize(1024, 720);
            w->ShowMPIForm<TfrmUI>();
            w->show();
        }
        w->clickMenuItem("mmSpInfo");
        // May be null if the page did not open, so callers assert on the result before using it.
        auto *page = w->openPage<TfrmZlSp>();
        if (page)
            QCoreApplication::processEvents();
        return page;
    }
    // Deletions queued by the close are run at once instead of in some later event loop pass, so
    // the next openPage starts after them.
    void closePage(TfrmZlSp *page)
    {
        page->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // Reads the codes from the dataset behind the page, in its row order. Comparisons with a
    // QStringList therefore check the sorting as well as the content.
    static QStringList listed()
    {
        QStringList codes;
        for (int r = 0; r < dm->dsQrySp.RecordCount(); ++r)
            codes << dm->dsQrySp.Value(r, "SpCode").toString();
        return codes;
    }
    // A dialog on the list's current row, prepared as the page would open it, not shown.
    std::unique_ptr<TfrmEditSp> dialog(TOpType mode)
    {
        // A dataset that is already open is used as it stands. A test that changes rows by SQL has
        // to close it first, or the dialog would load the old values.
        if (!dm->dsQrySp.Active()) {
            dm->dsQrySp.setUpdateTable("ZlSpInfo", "SpCode");
            dm->dsQrySp.Open();
        }
        auto d = std::make_unique<TfrmEditSp>();
        d->prepare(mode);
        return d;
    }
    // Enters the minimum a new record needs from the user. The state is left alone because the
    // dialog starts with one chosen.
    void fill(TfrmEditSp *d, const QString &code, const QString &name)
    {
        d->edtCode->setText(code);
        d->edtName->setText(name);
        d->edtClass->setText(classText());
    }

    int m_class = 0;
    // Null until openPage is first called, and released in TearDown ahead of the base class.
    std::unique_ptr<TfrmMain> w;
};

TEST_P(Goods, AddWithAutomaticCodesKeepsTheChoicesForTheNextItem)
{
    G.AutoSpCode = 1;
    TfrmZlSp *page = openPage();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->windowTitle(), "商品资料管理");
    // Expectations inside the callback count for nothing if no dialog appears, so this flag proves
    // that the callback ran to its end.
    bool checked = false;
    onNextModal<TfrmEditSp>([&](TfrmEditSp *d) {
        EXPECT_FALSE(d->edtCode->isEnabled());
        EXPECT_EQ(d->edtCode->text(), "S00001");
        d->edtName->setText("螺丝钉");
        d->edtKg->setText("M3");
        d->edtDW->setText("个");
        d->cbbColor->setEditText("黑");
        d->edtClass->setText(classText());
        d->edtPrices->setText("1.5");
        d->btnSaveClick();
        // After a save the dialog stays open for the next item: name and price are cleared, while
        // specification, unit, class, colour and state carry over and the code moves on from
        // S00001 to S00002.
        EXPECT_EQ(d->edtName->text(), "");
        EXPECT_EQ(d->edtPrices->text(), "");
        EXPECT_EQ(d->edtKg->text(), "M3");
        EXPECT_EQ(d->edtDW->text(), "个");
        EXPECT_EQ(d->edtClass->text(), classText());
        EXPECT_EQ(d->cbbColor->currentText(), "黑");
        EXPECT_EQ(d->cbbState->currentText(), "启用");
        EXPECT_EQ(d->edtCode->text(), "S00002");
        // The second item gets just a name. Its specification and colour in the database, checked
        // at the end, must come from the values carried over.
        d->edtName->setText("垫片");
        d->btnSaveClick();
        checked = true;
        d->close();
    });
    page->btnAdd->click();
    ASSERT_TRUE(checked);
    EXPECT_TRUE(dialogs->shown("保存成功，可继续录入下笔记录。"));
    EXPECT_EQ(listed(), QStringList({"S00001", "S00002"}));
    db::Query q(con(), "SELECT * FROM ZlSpInfo ORDER BY SpCode");
    q.exec();
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.str("SpName"), "螺丝钉");
    // Money counts in ten-thousandths, so the typed 1.5 is 15000 raw. The sale price left blank is
    // stored as zero.
    EXPECT_EQ(q.money("SpPrice"), db::Money::fromRaw(15000));
    EXPECT_EQ(q.money("SpOutPrice"), db::Money());
    EXPECT_EQ(q.toInt("ClassID"), m_class);
    // The pinyin code is made from the name while saving and cut to 20 characters.
    EXPECT_EQ(q.str("IMCode"), NameToIMCode("螺丝钉").left(20));
    EXPECT_EQ(q.str("OperMan"), "管理员");
    EXPECT_EQ(q.toDouble("SpCount"), 0.0);
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.str("SpKg"), "M3");
    EXPECT_EQ(q.str("SpColor"), "黑");
}

TEST_P(Goods, BadInputShowsItsMessageAndSavesNothing)
{
    // The one existing record supplies both clashes used below: the code S1 and the barcode 690.
    addGoods("S1", "旧货", -1, "启用", {}, 0);
    con().exec("UPDATE ZlSpInfo SET SpSN = '690'");
    // Each case starts from a valid new record and spoils one field, so the message can be put
    // down to that field. Blanks count as missing (a name of two spaces) and are trimmed before
    // the duplicate check (" S1 "). The 256-character note is one over its limit of 255.
    struct Case {
        const char *what;
        std::function<void(TfrmEditSp *)> change;
        const char *message;
    } cases[] = {
        {"no code", [](TfrmEditSp *d) { d->edtCode->clear(); }, "商品编码不能为空。"},
        {"no name", [](TfrmEditSp *d) { d->edtName->setText("  "); }, "货品名称不能为空。"},
        {"no class", [](TfrmEditSp *d) { d->edtClass->clear(); }, "该货品所属分类不能为空，请检查是否添加了货品分类信息。"},
        {"no state", [](TfrmEditSp *d) { d->cbbState->setEditText(""); }, "使用状态不能为空。"},
        {"taken code", [](TfrmEditSp *d) { d->edtCode->setText(" S1 "); },
         "注：货品编码具有唯一性，不能重复。系统已存在了相同的货品资料编码，重新录入。"},
        {"barcode no", [](TfrmEditSp *d) { d->edtSN->setText("690"); }, "条形码已经有重复，是否继续录入？"},
        {"inactive no", [](TfrmEditSp *d) { d->cbbState->setEditText("停用"); },
         "是否真的要停用该货品资料？停用后将不能在业务单据中使用本货品资料，继续吗？"},
        {"price", [](TfrmEditSp *d) { d->edtPrices->setText("1.2.3"); }, "提示：预设进价“1.2.3”不是有效的数字。"},
        {"limit", [](TfrmEditSp *d) { d->edtLow->setText("5-"); }, "提示：库存下限“5-”不是有效的数字。"},
        {"price beyond the range", [](TfrmEditSp *d) { d->edtOutPrice->setText("10000000000000000"); },
         "提示：预设售价“10000000000000000”超出范围。"},
        {"limit beyond the range", [](TfrmEditSp *d) { d->edtHi->setText("-1e15"); }, "提示：库存上限“-1e15”超出范围。"},
        {"name beyond its column", [](TfrmEditSp *d) { d->edtName->setText(QString(10000, QChar(u'货'))); },
         "货品名称不能超过50个字符。"},
        {"note beyond its column", [](TfrmEditSp *d) { d->edtRemark->setText(QString(256, u'x')); },
         "货品备注不能超过255个字符。"},
    };
    for (const Case &c : cases) {
        dialogs->clear();
        // Answers no to the two cases that ask a question, the repeated barcode and the inactive
        // state; refusing must stop the save just as an error does.
        dialogs->answers = {false};
        auto d = dialog(otAdd);
        fill(d.get(), "S2", "新货");
        c.change(d.get());
        // Taken after the change, since some cases alter the name themselves. The comparison after
        // the save shows that a refused save leaves the input in place for correction.
        const QString name = d->edtName->text();
        d->btnSaveClick();
        // The whole list of texts is compared, so a second message after the first would fail the
        // case too.
        EXPECT_EQ(dialogs->texts(), QStringList({c.message})) << c.what;
        EXPECT_EQ(count("SELECT COUNT(*) FROM ZlSpInfo"), 1) << c.what;
        EXPECT_EQ(d->edtName->text(), name) << c.what;
        EXPECT_EQ(d->FOpt, otAdd) << c.what;
    }
    // The shared dataset must not keep a half-added row from the refused saves either.
    EXPECT_EQ(dm->dsQrySp.RecordCount(), 1);
}

TEST_P(Goods, BlankNumbersBecomeZeroAndTheQuestionsLetASaveThrough)
{
    // One yes for the repeated barcode and one for the inactive state, used in the order in which
    // the questions come.
    dialogs->answers = {true, true};
    addGoods("S1", "旧货");
    con().exec("UPDATE ZlSpInfo SET SpSN = '690'");
    auto d = dialog(otAdd);
    fill(d.get(), "S2", "新货");
    d->edtSN->setText("690");
    d->cbbState->setEditText("停用");
    d->btnSaveClick();
    EXPECT_EQ(dialogs->texts(), QStringList({"条形码已经有重复，是否继续录入？",
                                             "是否真的要停用该货品资料？停用后将不能在业务单据中使用本货品资料，继续吗？",
                                             "保存成功，可继续录入下笔记录。"}));
    // The prices and limits were never typed, so the row is counted only if the blanks were stored
    // as 0 and not as NULL.
    EXPECT_EQ(count("SELECT COUNT(*) FROM ZlSpInfo WHERE SpCode = 'S2' AND SpState = '停用' AND SpPrice = 0 AND SpHi = 0"), 1);
}

TEST_P(Goods, OpenedAndSavedUnchangedEveryFigureStaysExactly)
{
    addGoods("S1", "螺丝");
    const QString figures = QStringLiteral("SELECT SpPrice, SpOutPrice, SpLow, SpHi FROM ZlSpInfo WHERE SpCode = 'S1'");
    // Returns the four figures as the database hands them over, without going through the dialog's
    // formatting, so that a change made by rounding or reformatting shows up.
    auto stored = [&] {
        db::Query q(con(), figures);
        q.exec();
        return q.next() ? QVariantList{q.value(0), q.value(1), q.value(2), q.value(3)} : QVariantList();
    };
    // The values cover a large whole number, up to four decimals, the smallest negative step and
    // zero. Prices are bound as text and limits as doubles.
    for (const char *v : {"1234567", "0.875", "12.3456", "-0.0001", "0"}) {
        con().exec("UPDATE ZlSpInfo SET SpPrice = :v, SpOutPrice = :v2, SpLow = :v3, SpHi = :v4",
                   {{":v", QString::fromLatin1(v)}, {":v2", QString::fromLatin1(v)}, {":v3", QString::fromLatin1(v).toDouble()},
                    {":v4", QString::fromLatin1(v).toDouble()}});
        const QVariantList before = stored();
        // The row was changed by SQL, so the list is closed here to make dialog() open it again
        // and load the new figures.
        dm->dsQrySp.Close();
        auto d = dialog(otEdit);
        // The field must show the plain number: 1234567 without an exponent or grouping, 0.875
        // without padding zeros, -0.0001 without scientific notation.
        EXPECT_EQ(d->edtHi->text(), QString::fromLatin1(v));
        d->btnSaveClick();
        EXPECT_EQ(stored(), before) << v;
    }
}

TEST_P(Goods, EditViewAndCodeChangeFromThePage)
{
    addGoods("S1", "旧名", -1, "启用", {}, 2.5);
    TfrmZlSp *page = openPage();
    ASSERT_NE(page, nullptr);
    ASSERT_EQ(listed(), QStringList({"S1"}));

    // Viewing uses the same dialog as editing, but with the fields disabled and the code change
    // button hidden.
    onNextModal<TfrmEditSp>([](TfrmEditSp *d) {
        EXPECT_FALSE(d->btn1->isVisible());
        EXPECT_FALSE(d->edtName->isEnabled());
        EXPECT_EQ(d->edtPrices->text(), "2.5");
        d->close();
    });
    page->btnView->click();

    // While editing, the code stays locked because other tables refer to it; it is changed through
    // btn1 instead.
    onNextModal<TfrmEditSp>([this](TfrmEditSp *d) {
        EXPECT_TRUE(d->btn1->isVisible());
        EXPECT_FALSE(d->edtCode->isEnabled());
        EXPECT_EQ(d->edtClass->text(), classText());
        EXPECT_EQ(d->edtOutPrice->text(), "2.5");
        d->edtName->setText("新名");
        d->btnSaveClick();
    });
    page->btnMod->click();
    EXPECT_TRUE(dialogs->shown("保存成功，即将关闭该窗口。"));
    EXPECT_EQ(con().scalar("SELECT SpName FROM ZlSpInfo WHERE SpCode = 'S1'").toString(), "新名");

    // S2 exists so that the new code can clash with it, and S1 gets a bill line and a stock row
    // that have to follow the code change.
    addGoods("S2", "别的");
    con().exec("INSERT INTO SXCH_2 (BillCode, SH, SpCode) VALUES ('SX1', 1, 'S1')");
    con().exec("INSERT INTO StockInfo (StockID, SpCode, SpName, SpCount) VALUES (1, 'S1', '旧名', 3)");
    dm->dsQrySp.Locate("SpCode", "S1");
    dialogs->clear();
    // The inputs are used up one per click: S2 is taken, the blank one does nothing, and " S9 " is
    // stored without its spaces as S9.
    dialogs->inputs = {QString("S2"), QString("  "), QString(" S9 ")};
    dialogs->answers = {true};
    onNextModal<TfrmEditSp>([](TfrmEditSp *d) {
        d->btn1Click();   // taken
        d->btn1Click();   // blank: nothing
        d->btn1Click();   // closes the dialog
    });
    page->btnMod->click();
    EXPECT_EQ(dialogs->texts()[1], "系统已存在该编码，请输入另一个。");
    EXPECT_TRUE(dialogs->shown("编码更新成功。将关闭该窗口"));
    EXPECT_EQ(count("SELECT COUNT(*) FROM SXCH_2 WHERE SpCode = 'S9'"), 1);
    // The code change touches the code and nothing else: the stock row keeps its own copy of the
    // name, although the goods record was renamed above.
    EXPECT_EQ(con().scalar("SELECT SpName FROM StockInfo WHERE SpCode = 'S9'").toString(), "旧名");
    EXPECT_TRUE(listed().contains("S9"));
}

// A row for every schema table holding a goods code, its required columns filled.
void insertEverywhere(db::Connection &c, const QString &code)
{
    // One counter runs through all tables, so no two filled columns get the same number. A
    // required text column may get "X1" and a number column after it 2, which keeps key values
    // from colliding.
    int n = 0;
    for (const QString &name : Schema::tablesWithColumn("SpCode")) {
        const Schema::Table *t = Schema::catalog().find(Schema::Scope::AccountSet, name);
        QStringList cols{"SpCode"}, params{":sp"};
        db::Binds binds{{":sp", code}};
        for (const Schema::Column &col : t->columns) {
            // Optional columns are left to the database, the goods code is already in the list,
            // and automatic ids are assigned by the database itself.
            if (!col.notNull || col.name.compare("SpCode", Qt::CaseInsensitive) == 0 || col.type == Schema::Type::AutoId)
                continue;
            cols << col.name;
            params << ":" + col.name;
            binds.emplace_back(":" + col.name, col.type == Schema::Type::Text ? QVariant(QString("X%1").arg(++n))
                                                                                : QVariant(++n));
        }
        c.exec(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(name, cols.join(","), params.join(",")), binds);
    }
}

// The export read back by a spreadsheet reader of its own (openpyxl), not by ours: each
// cell's type and value as a line "title<TAB>type<TAB>value" of the first data row.
TEST_P(Goods, TheExportKeepsEachColumnsTypeCodesStayText)
{
    // Both codes consist of digits alone, which is what tempts an export to write numbers: 0012
    // would then lose its zeros and become 12.
    addGoods("0012", "螺丝", -1, "启用", {}, 12.5);
    con().exec("UPDATE ZlSpInfo SET SpSN = '6901234567890', SpKg = '100'");
    TfrmZlSp *page = openPage();
    ASSERT_TRUE(page);
    const QString file = path("goods.xlsx");
    dialogs->files = {file};
    dialogs->answers = {false};   // not opened afterwards
    page->btnExcel->click();
    ASSERT_TRUE(QFile::exists(file)) << dialogs->texts().join("|").toStdString();
    // Needs a Python 3 with openpyxl on the machine. The script pairs the header row with the
    // first data row and prints the Python type name of each value.
    QProcess py;
    py.start(QStringLiteral("/usr/bin/python3"),
             {QStringLiteral("-c"),
              QStringLiteral("import sys, openpyxl\n"
                             "ws = openpyxl.load_workbook(sys.argv[1]).active\n"
                             "for t, v in zip(ws[1], ws[2]):\n"
                             "    print(f'{t.value}\\t{type(v.value).__name__}\\t{v.value}')\n"),
              file});
    ASSERT_TRUE(py.waitForFinished(30000));
    // A script that fails, for instance because the module is missing, ends with a non-zero code,
    // and its error output becomes the test message.
    ASSERT_EQ(py.exitCode(), 0) << py.readAllStandardError().toStdString();
    QMap<QString, QString> cells;
    for (const QString &line : QString::fromUtf8(py.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts)) {
        const QStringList f = line.split(u'\t');
        // Stored by column title, so the checks do not depend on the order of the columns.
        cells.insert(f.value(0), f.value(1) + u' ' + f.value(2));
    }
    EXPECT_EQ(cells.value("条形码"), "str 6901234567890");
    EXPECT_EQ(cells.value("货品编码"), "str 0012");
    EXPECT_EQ(cells.value("规格型号"), "str 100");
    EXPECT_EQ(cells.value("预设进价"), "float 12.5");
    closePage(page);
}

TEST_P(Goods, CodeChangeMovesEveryTableOrNone)
{
    insertEverywhere(con(), "S1");
    const QStringList tables = Schema::tablesWithColumn("SpCode");
    // A lower bound on the table count, so that the loops below cannot pass by running over an
    // empty or shortened list.
    ASSERT_GE(tables.size(), 23);
    // The return value equals the number of tables because insertEverywhere put exactly one row
    // with S1 into each of them.
    EXPECT_EQ(CodeChange::renameEverywhere(con(), {"SpCode"}, "S1", "S2"), tables.size());
    for (const QString &t : tables)
        EXPECT_EQ(count(QString("SELECT COUNT(*) FROM %1 WHERE SpCode = 'S2'").arg(t)), 1) << t.toStdString();

    // A stock row already under the new code makes a later table fail: every earlier one
    // stays as it was.
    con().exec("INSERT INTO StockInfo (StockID, SpCode) VALUES ((SELECT StockID FROM StockInfo WHERE SpCode = 'S2'), 'S3')");
    // The row just added has the same StockID as the S2 row, so renaming S2 to S3 would give that
    // store the same goods twice. The error must reach the caller, and the loop after it shows
    // that the tables renamed before the failure were rolled back.
    EXPECT_THROW(CodeChange::renameEverywhere(con(), {"SpCode"}, "S2", "S3"), db::DbError);
    for (const QString &t : tables)
        EXPECT_EQ(count(QString("SELECT COUNT(*) FROM %1 WHERE SpCode = 'S2'").arg(t)), 1) << t.toStdString();
}

// Answers the delete question "是" after a bill line with the goods was saved meanwhile.
class SaveMeanwhile : public ScriptedDialogs {
public:
    // Connection for the extra insert, not owned. While it is null the class behaves like its
    // base.
    db::Connection *c = nullptr;
    // The bill line is written after the question has appeared and before its answer is returned.
    // A check for use made just before asking would miss it, so the deletion has to check again
    // afterwards.
    bool box(const Dialogs::Prompt &p) override
    {
        if (p.text == "是否真的要删除当前选中的货品资料。" && c)
            c->exec("INSERT INTO CKJH_2 (BillCode, SH, SpCode) VALUES ('JH9', 1, 'S3')");
        return ScriptedDialogs::box(p);
    }
};

TEST_P(Goods, DeleteRefusesUsedGoodsAndTakesDependentRowsInOneTransaction)
{
    addGoods("S1", "已用");
    addGoods("S2", "未用");
    addGoods("S3", "将用");
    // This one row is what makes S1 count as used. The stock and price rows added next belong to
    // S2 as well, which can still be deleted, so they do not count as use.
    con().exec("INSERT INTO SPZZ (BillCode, SpCode) VALUES ('ZZ1', 'S1')");
    for (const char *code : {"S1", "S2", "S3"}) {
        con().exec("INSERT INTO StockInfo (StockID, SpCode) VALUES (1, :c)", {{":c", code}});
        con().exec("INSERT INTO LastPrice (CusCode, SpCode) VALUES ('K1', :c)", {{":c", code}});
        con().exec("INSERT INTO ClassPrice (ClassID, SpCode) VALUES (1, :c)", {{":c", code}});
        con().exec("INSERT INTO CustomPrice (CusCode, SpCode) VALUES ('K1', :c)", {{":c", code}});
    }
    TfrmZlSp *page = openPage();
    ASSERT_NE(page, nullptr);
    // Adds up the rows left in the goods table and its four dependent tables: 5 means untouched
    // and 0 fully deleted.
    auto remaining = [this](const char *code) {
        int n = 0;
        for (const char *t : {"ZlSpInfo", "StockInfo", "LastPrice", "ClassPrice", "CustomPrice"})
            n += count(QString("SELECT COUNT(*) FROM %1 WHERE SpCode = '%2'").arg(t, code));
        return n;
    };

    dm->dsQrySp.Locate("SpCode", "S1");
    page->DelRecord();
    // The refusal is the sole text, so goods already in use are turned down before the user is
    // asked to confirm.
    EXPECT_EQ(dialogs->texts(), QStringList({"该货品已经开始使用，不能删除，如不使用请修改为停用状态。"}));
    EXPECT_EQ(remaining("S1"), 5);

    // A failing step deletes nothing.
    con().exec("DROP TABLE CustomPrice");
    dialogs->clear();
    dm->dsQrySp.Locate("SpCode", "S2");
    page->DelRecord();
    // Created again so that remaining() can query it. The new table is empty, which is why S2 and
    // later S3 are complete with 4 rows instead of 5.
    con().exec("CREATE TABLE CustomPrice (CusCode TEXT, SpCode TEXT, SpCusPrice NUMERIC)");
    ASSERT_EQ(dialogs->texts().size(), 2u);
    EXPECT_TRUE(dialogs->texts()[1].startsWith("删除失败。错误信息："));
    EXPECT_EQ(remaining("S2"), 4);
    EXPECT_TRUE(listed().contains("S2"));

    dialogs->clear();
    dm->dsQrySp.Locate("SpCode", "S2");
    // With the table back, the same deletion goes through, so the failed attempt left nothing
    // behind that blocks a second one.
    page->DelRecord();
    EXPECT_EQ(remaining("S2"), 0);
    EXPECT_EQ(listed(), QStringList({"S1", "S3"}));

    // From here the prompts go to this object, so its texts are read and not those of the
    // fixture's dialogs.
    SaveMeanwhile meanwhile;
    meanwhile.c = &con();
    dm->dsQrySp.Locate("SpCode", "S3");
    page->DelRecord();
    // Only the last text is compared, since the delete question comes before the refusal.
    EXPECT_EQ(meanwhile.texts().last(), "该货品已经开始使用，不能删除，如不使用请修改为停用状态。");
    EXPECT_EQ(remaining("S3"), 4);
}

TEST_P(Goods, EachSearchFieldFindsItsRows)
{
    addGoods("A01", "张国荣唱片", -1, "启用", "ZGRCP", 12.5);
    addGoods("A02", "赵刚", -1, "停用", "ZG", 3);
    addGoods("B03", "100%纯棉", -1, "启用", "CM", 0);
    con().exec("UPDATE ZlSpInfo SET SpKg = 'M3', SpDw = '盒' WHERE SpCode = 'A01'");
    TfrmZlSp *page = openPage();
    ASSERT_NE(page, nullptr);
    // With exact unset, part of the value is enough: "12" finds a stock count of 12.5. Letter case
    // is ignored ("zg", "a0"), a typed % is matched literally and not as a wildcard, and an empty
    // key lists everything. Text that is no number finds nothing in a price column.
    struct Case {
        const char *caption, *text;
        bool exact;
        QStringList expected;
    } cases[] = {
        {"拼音简码", "Z", false, {"A01", "A02"}},    {"拼音简码", "zg", false, {"A01", "A02"}},
        {"拼音简码", "ZGR", false, {"A01"}},         {"拼音简码", "ZG", true, {"A02"}},
        {"编码", "a0", false, {"A01", "A02"}},       {"货品名称", "100%", false, {"B03"}},
        {"货品名称", "%", false, {"B03"}},           {"规格型号", "M3", true, {"A01"}},
        {"计量单位", "盒", false, {"A01"}},          {"预设进价", "12.5", false, {"A01"}},
        {"预设进价", "12.5", true, {"A01"}},         {"预设售价", "3", true, {"A02"}},
        {"预设售价", "abc", true, {}},               {"库存数量", "12", false, {"A01"}},
        {"状态", "停用", true, {"A02"}},              {"编码", "", false, {"A01", "A02", "B03"}},
    };
    for (const Case &c : cases) {
        page->cbbField->showPopup();
        page->cbbField->hidePopup();
        page->cbbField->setCurrentIndex(page->cbbField->findText(c.caption));
        // findText gives -1 for an unknown caption, so a renamed field stops the test here instead
        // of searching with no field chosen.
        ASSERT_GE(page->cbbField->currentIndex(), 0) << c.caption;
        page->edtKey->setText(c.text);
        page->cbxLike->setChecked(c.exact);
        page->btnSearch->click();
        EXPECT_EQ(listed(), c.expected) << c.caption << " " << c.text;
    }
    // None of the searches may bring up a message, including the one for "abc" in a price column.
    EXPECT_TRUE(dialogs->prompts.empty());
}

TEST_P(Goods, TreeListsSubCategoriesAndTheListStopsAtFifty)
{
    const int child = addClass("螺丝", m_class);
    const int other = addClass("电器", 0);
    addGoods("C01", "子类货品", child);
    addGoods("D01", "电器货品", other);
    // The number is padded to three digits, giving E000 to E059, so that sorting by text and by
    // number agree.
    for (int i = 0; i < 60; ++i)
        addGoods(QString("E%1").arg(i, 3, 10, QLatin1Char('0')), "批量", m_class);
    TfrmZlSp *page = openPage();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(dm->dsQrySp.commandText().contains("LIMIT 50"), true);
    QStringList all = listed();
    ASSERT_EQ(all.size(), 50);
    EXPECT_EQ(all.first(), "C01");
    // Of the 62 goods the first 50 by code are shown: C01, D01 and then 48 of the E codes, E000 to
    // E047.
    EXPECT_EQ(all.last(), "E047");

    QTreeWidgetItem *root = page->tvClass->topLevelItem(0);
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->text(0), "所有类别");
    QTreeWidgetItem *hardware = nullptr, *screws = nullptr;
    // The iterator walks through the nested levels too, which is needed because 螺丝 sits below 五金.
    for (QTreeWidgetItemIterator it(page->tvClass); *it; ++it) {
        if ((*it)->text(0) == "五金") hardware = *it;
        if ((*it)->text(0) == "螺丝") screws = *it;
    }
    ASSERT_TRUE(hardware && screws);
    page->tvClass->setCurrentItem(screws);
    EXPECT_EQ(listed(), QStringList({"C01"}));
    // The parent category covers its own 60 goods and C01 from the subcategory, 61 in all, again
    // cut at 50. D01 belongs to another category and must not appear.
    page->tvClass->setCurrentItem(hardware);
    EXPECT_EQ(listed().size(), 50);
    EXPECT_EQ(listed().first(), "C01");
    EXPECT_FALSE(listed().contains("D01"));
    page->tvClass->setCurrentItem(root);
    EXPECT_TRUE(listed().contains("D01"));
}

TEST_P(Goods, HideBoxLimitsListingsAndOutlivesThePage)
{
    addGoods("S1", "在用");
    addGoods("S2", "停用的", -1, "停用");
    TfrmZlSp *page = openPage();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(listed(), QStringList({"S1", "S2"}));
    // Checking the box filters the list at once and also writes the setting to the ini file,
    // without waiting for the page or the program to close.
    page->btnState->setChecked(true);
    EXPECT_EQ(listed(), QStringList({"S1"}));
    EXPECT_EQ(IniFile(G.settingsPath()).readInteger("SysSet", "SpState", 0), 1);
    closePage(page);

    // The next run reads the setting again.
    Globals fresh;
    // Read into a separate Globals object, because G could hold the value in memory even if the
    // file were wrong.
    readSettings(IniFile(G.settingsPath()), fresh);
    EXPECT_EQ(fresh.SpState, 1);
    page = openPage();
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(page->btnState->isChecked());
    EXPECT_EQ(listed(), QStringList({"S1"}));
}

TEST_P(Goods, RebuildWritesThePinyinCodesOfTheListedRows)
{
    TfrmZlSp *page = openPage();
    ASSERT_NE(page, nullptr);
    // With no goods listed the button just reports that, and writes nothing.
    page->BitBtn1->click();
    EXPECT_EQ(dialogs->texts(), QStringList({"当前没有货品记录。"}));

    // Long enough that its pinyin code exceeds 20 characters and has to be cut, while the code of
    // "ab12" fits whole.
    const QString longName = "ABCDEFGHIJKLMNOPQRSTUVWXYZ 长名";
    addGoods("S1", longName);
    addGoods("S2", "ab12");
    // The rows were inserted behind the page's back, and the rebuild works on the listed rows, so
    // the list has to be read again first.
    page->btnRefresh->click();
    dialogs->clear();
    page->BitBtn1->click();
    EXPECT_EQ(dialogs->texts(), QStringList({"生成拼音简码成功。"}));
    EXPECT_EQ(con().scalar("SELECT IMCode FROM ZlSpInfo WHERE SpCode = 'S1'").toString(), NameToIMCode(longName).left(20));
    EXPECT_EQ(con().scalar("SELECT IMCode FROM ZlSpInfo WHERE SpCode = 'S2'").toString(), NameToIMCode("ab12"));

    // Renamed on another workstation since the list was read: its code is not made from the
    // old name.
    db::Connection other;
    // A second connection to the same database plays the other workstation.
    other.open(con().params());
    other.exec("UPDATE ZlSpInfo SET SpName = 'xyz', IMCode = 'XYZ' WHERE SpCode = 'S2'");
    con().exec("UPDATE ZlSpInfo SET IMCode = '' WHERE SpCode = 'S1'");
    // No refresh beforehand, on purpose: the list still holds "ab12" for S2 while the database has
    // "xyz". S1 is unchanged in name and gets its code back; S2 is skipped and keeps XYZ.
    page->BitBtn1->click();
    EXPECT_EQ(con().scalar("SELECT IMCode FROM ZlSpInfo WHERE SpCode = 'S1'").toString(), NameToIMCode(longName).left(20));
    EXPECT_EQ(con().scalar("SELECT IMCode FROM ZlSpInfo WHERE SpCode = 'S2'").toString(), "XYZ");
}

// Two workstations edit one goods record: the one that saves second had loaded what the
// first changed since, and is refused with nothing written; the first's figures stay. Opened
// again, the dialog shows the record as it stands and saves it.
TEST_P(Goods, ASaveOfARecordChangedElsewhereIsRefusedAndTheOtherChangeStays)
{
    addGoods("S1", "旧名", -1, "启用", {}, 2.5);
    TfrmZlSp *page = openPage();
    ASSERT_NE(page, nullptr);
    // The other workstation's list, whose dialog writes its row the same way.
    db::Connection other;
    other.open(con().params());
    db::DataSet list(&other);
    list.setCommandText("SELECT * FROM ZlSpInfo");
    list.setUpdateTable("ZlSpInfo", "SpCode");
    list.Open();
    auto stored = [&](const char *field) {
        return con().scalar(QStringLiteral("SELECT %1 FROM ZlSpInfo WHERE SpCode = 'S1'").arg(QLatin1String(field)));
    };

    // The callback runs once the dialog has loaded its row, so this Post falls between the loading
    // and the saving, which is the situation under test.
    onNextModal<TfrmEditSp>([&](TfrmEditSp *d) {
        list.Edit();
        list.setFieldValue("SpOutPrice", QStringLiteral("3.5"));
        list.Post();
        d->edtName->setText("新名");
        dialogs->clear();
        d->btnSaveClick();
        EXPECT_TRUE(dialogs->shown(TfrmBaseBaseInfoInput::changedShownText())) << dialogs->texts().join('|').toStdString();
        d->close();
    });
    page->btnMod->click();
    EXPECT_EQ(stored("SpName").toString(), "旧名");
    // Compared as Money, so it does not matter in which type the engine returns the figure.
    EXPECT_EQ(db::Money::fromVariant(stored("SpOutPrice")), db::Money::fromDouble(3.5));

    // Opening the dialog again must load the current row. If it took the old one from the list,
    // the sale price would read 2.5 and the save would be refused again.
    onNextModal<TfrmEditSp>([&](TfrmEditSp *d) {
        EXPECT_EQ(d->edtOutPrice->text(), "3.5");
        d->edtName->setText("新名");
        d->btnSaveClick();
    });
    page->btnMod->click();
    EXPECT_TRUE(dialogs->shown("保存成功，即将关闭该窗口。"));
    EXPECT_EQ(stored("SpName").toString(), "新名");
    EXPECT_EQ(db::Money::fromVariant(stored("SpOutPrice")), db::Money::fromDouble(3.5));

    // The other workstation's row is stale now in turn.
    list.Edit();
    list.setFieldValue("SpName", QStringLiteral("别名"));
    // This dataset last knew the old name, and the dialog has since saved a new one, so its Post
    // is refused by the same rule. Cancel then drops the pending edit.
    EXPECT_THROW(list.Post(), db::RowChanged);
    list.Cancel();
    EXPECT_EQ(stored("SpName").toString(), "新名");
}

// Tests written with TEST_P run only once they are instantiated, so the Goods tests above depend
// on this line.
INSTANTIATE_BOTH_ENGINES(Goods);

// The stock-warning list at the main window's first paint.
class StockWarningAtStart : public AccountSetTest {};

TEST_F(StockWarningAtStart, ShownOnceWhenSwitchedOnAndSomethingIsOutside)
{
    // The stock of 5 lies below the lower limit of 10, which makes exactly one row for the warning
    // list.
    con().exec("INSERT INTO ZlSpInfo (SpCode, SpName, SpLow, SpHi) VALUES ('S1', '螺丝', 10, 0)");
    con().exec("INSERT INTO StockInfo (StockID, SpCode, SpCount) VALUES (1, 'S1', 5)");
    G.StartWarning = 0;
    G.StartWarningPending = 0;
    G.FirstRun = 1;   // the start tip has its own test
    int shown = 0, rows = 0;
    // Arms a handler for one warning window. It counts the appearance, notes the number of rows,
    // checks that the last column and its heading are red, and closes the window so that the test
    // can go on.
    auto watch = [&] {
        onNextModal<TfrmShowStockWarning>([&](TfrmShowStockWarning *d) {
            ++shown;
            rows = d->DBGrid->model()->rowCount();
            const int last = d->DBGrid->model()->columnCount() - 1;
            EXPECT_EQ(d->DBGrid->model()->headerData(last, Qt::Horizontal).toString(), QStringLiteral("库存数量"));
            EXPECT_EQ(d->DBGrid->model()->headerData(last, Qt::Horizontal, Qt::ForegroundRole).value<QColor>(),
                      QColor(Qt::red));
            EXPECT_EQ(d->DBGrid->model()->index(0, last).data(Qt::ForegroundRole).value<QColor>(), QColor(Qt::red));
            d->btnYes->click();
        }, 30);
    };
    {
        // The first window lives in its own block and is destroyed before the second one is made.
        // With the switch off, nothing may appear while the event loop runs.
        TfrmMain w;
        w.show();
        watch();
        QTest::qWait(400);
        EXPECT_EQ(shown, 0);
    }
    G.StartWarning = G.StartWarningPending = 1;
    TfrmMain w;
    w.resize(800, 600);
    // Armed before show(), because the first paint is what brings up the warning.
    watch();
    w.show();
    QTest::qWait(400);
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(rows, 1);
    // Showing the warning clears the pending flag. The handler is then armed once more, and a
    // repaint must leave the count at 1.
    EXPECT_EQ(G.StartWarningPending, 0);
    watch();
    w.repaint();
    QTest::qWait(400);
    EXPECT_EQ(shown, 1);
}

} // namespace
