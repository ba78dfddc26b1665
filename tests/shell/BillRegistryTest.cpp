#include "basicdata/TfrmZlCKInfo.h"
#include "basicdata/TfrmZlSp.h"
#include "core/bill/BillPosting.h"
#include "core/bill/BillTypes.h"
#include "core/bill/TfrmBaseBillInput.h"
#include "core/bill/StockMovement.h"
#include "core/bill/TfrmBaseDataLeftManager.h"
#include "core/forms/ReportPrinting.h"
#include "core/forms/TfrmPreview.h"
#include "core/forms/TfrmReport.h"
#include "core/report/ReportSets.h"
#include "core/system/Globals.h"
#include "platform/db/Query.h"
#include "platform/report/Output.h"
#include "shell/DataClearing.h"
#include "shell/OperatorStore.h"
#include "core/data/Schema.h"
#include "shell/MainMenuTable.h"
#include "shell/MenuPictures.h"
#include "shell/RightsCatalog.h"
#include "shell/TfrmMain.h"
#include "tests/basicdata/MasterRows.h"
#include "tests/common/Fixtures.h"
#include "tests/common/PostableBills.h"
#include "tests/common/Race.h"
#include "core/data/BillCodes.h"
#include "core/system/Clock.h"
#include <atomic>
#include <map>
#include <mutex>
#include <random>
#include "tests/common/PdfTools.h"
#include "tests/shell/ModalDriver.h"
#include "tests/shell/TestStockOut.h"
#include "warehouse/StockTools.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFrame>
#include <QLabel>
#include <QTest>
#include <QPointer>
#include <QPushButton>
#include <sqlite3.h>

namespace {

// What every bill type gets from its description alone; the test build's own stock-out bill
// (TestStockOut) stands for a bill type added later.
class BillRegistry : public SignedInTest {
protected:
    void SetUp() override
    {
        SignedInTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        m_defs = BillTypes::all();
        QDir().mkpath(path(QStringLiteral("Reports")));
        for (const QString &folder : {binDir() + QStringLiteral("Reports"), TestStockOut::templateFolder()})
            for (const QString &f : QDir(folder).entryList({QStringLiteral("*.vrep")}))
                QFile::copy(folder + QLatin1Char('/') + f, path(QStringLiteral("Reports/")) + f);
        con().exec(QStringLiteral("INSERT INTO ZlCKInfo (ID, CKName) VALUES (1, '总仓')"));
        con().exec(QStringLiteral("INSERT INTO ZlCKInfo (ID, CKName) VALUES (2, '别的仓')"));
        for (const char *code : {"G1", "G2"})
            con().exec(QStringLiteral("INSERT INTO ZlSpInfo (SpCode, SpName, SpState) VALUES (:c, :n, '启用')"),
                       {{":c", QString::fromLatin1(code)}, {":n", QStringLiteral("货品") + QLatin1String(code)}});
    }
    void removeBills(const BillDef &d)
    {
        con().exec(QStringLiteral("DELETE FROM %1").arg(d.table));
        if (DataClearing::declared(d.linesTable()))
            con().exec(QStringLiteral("DELETE FROM %1").arg(d.linesTable()));
    }
    const BillDef *testBill()
    {
        for (const BillDef &d : m_defs)
            if (d.table == QLatin1String("QTCK"))
                return &d;
        return nullptr;
    }
    void writeUsing(const BillDef &d, const QString &code) { PostableBills::writeUsing(con(), d, code); }
    void addPostingRows() { PostableBills::addPostingRows(con()); }
    static std::unique_ptr<BillPosting> postingOf(const BillDef &d, db::Connection &c) { return PostableBills::postingOf(d, c); }
    BillData postableDraft(const BillDef &d, const QString &code) { return PostableBills::draft(con(), d, code); }
    // The local book with the posting rows and a short lock wait (each refusal waits it out);
    // its file.
    QString shortWaitBook()
    {
        sqlite3_busy_timeout(con().liteHandle(), 100);
        addPostingRows();
        return con().params().file;
    }
    std::vector<BillDef> m_defs;   // made once the data module stands: the list sets are its
};

TEST_P(BillRegistry, EveryBillTypeHasItsClearingEntryItsTemplatesAndItsLines)
{
    ASSERT_NE(testBill(), nullptr);
    EXPECT_EQ(report::undeclaredPrintColumns(), QStringList());
    const std::vector<DataClearing::Entry> clearing = DataClearing::entries();
    std::map<int, QString> kinds;   // each printing bill type's print kind is its own
    for (const BillDef &d : m_defs) {
        SCOPED_TRACE(d.table.toStdString());
        EXPECT_TRUE(std::any_of(clearing.begin(), clearing.end(), [&](const DataClearing::Entry &e) {
            return e.table == d.table && !e.description.isEmpty();
        }));
        EXPECT_TRUE(DataClearing::declared(d.table));
        for (const QString &name : d.print.templates) {
            report::Template t;
            QString error;
            EXPECT_TRUE(t.load(report::templatePath(name), &error)) << name.toStdString() << ": " << error.toStdString();
        }
        if (d.print.templates.isEmpty())
            continue;
        EXPECT_TRUE(kinds.emplace(int(d.reportKind), d.table).second) << "kind taken by " << kinds[d.reportKind].toStdString();
        EXPECT_TRUE(d.reportKind >= btCount_ || !report::billTypeName(d.reportKind).isEmpty());
        EXPECT_TRUE(report::isBillKind(d.reportKind));
        EXPECT_EQ(report::templateNames(d.reportKind), d.print.templates);
        const QString lines = report::linesStatement(d.reportKind);
        ASSERT_FALSE(lines.isEmpty());
        db::Query q(con(), lines);
        q.bind(QStringLiteral(":sCode"), QStringLiteral("none"));
        EXPECT_NO_THROW(q.exec());
    }
}

TEST_P(BillRegistry, ABillNamingGoodsWarehouseOrStockRowKeepsThemFromDeletion)
{
    const QString goodsInUse = QStringLiteral("该货品已经开始使用，不能删除，如不使用请修改为停用状态。");
    const QString warehouseInUse = QStringLiteral("该仓库已经开始在使用，不能删除，如不使用请修改为停用状态。");
    int checked = 0;
    bool testBillChecked = false;
    for (const BillDef &d : m_defs) {
        if (d.goodsTables().isEmpty() && d.warehouseColumns().empty())
            continue;
        SCOPED_TRACE(d.table.toStdString());
        writeUsing(d, d.prefix + QStringLiteral("1"));
        con().exec(QStringLiteral("INSERT INTO StockInfo (StockID, SpCode, SpCount) VALUES (1, 'G1', 0)"));
        if (!d.goodsTables().isEmpty()) {
            auto *goods = new TfrmZlSp;
            goods->show();
            ASSERT_TRUE(dm->dsQrySp.Locate(QStringLiteral("SpCode"), QStringLiteral("G1")));
            dialogs->clear();
            goods->DelRecord();
            EXPECT_EQ(dialogs->texts(), QStringList{goodsInUse});
            delete goods;
        }
        if (!d.warehouseColumns().empty()) {
            auto *stores = new TfrmZlCKInfo;
            stores->show();
            ASSERT_TRUE(dm->dsQryZlCKInfo.Locate(QStringLiteral("ID"), 1));
            dialogs->clear();
            stores->btnDel->click();
            EXPECT_EQ(dialogs->texts(), QStringList{warehouseInUse});
            delete stores;
        }
        const StockTools::Outcome row = StockTools::deleteRow(con(), {1, QStringLiteral("G1")});
        EXPECT_EQ(row, d.stockRowColumn().isEmpty() ? StockTools::Outcome::Done : StockTools::Outcome::InUse);
        con().exec(QStringLiteral("DELETE FROM StockInfo"));
        removeBills(d);
        ++checked;
        testBillChecked = testBillChecked || d.table == QLatin1String("QTCK");
    }
    EXPECT_GT(checked, 1);
    EXPECT_TRUE(testBillChecked);
    EXPECT_EQ(countOf(con(), QStringLiteral("ZlSpInfo"), QStringLiteral("SpCode = 'G1'")), 1);
    EXPECT_EQ(countOf(con(), QStringLiteral("ZlCKInfo"), QStringLiteral("ID = 1")), 1);
}

// A bill type the menu table does not list stands where its description puts it, opens its
// page from the main window, and has the rights controls of a bill page in the catalogue.
TEST_P(BillRegistry, ABillTypeAddedByItsDescriptionHasItsMenuItemAndRights)
{
    QStringList stock;
    for (const MainMenuTable::Entry &e : MainMenuTable::itemsOf(QStringLiteral("mmTopStock")))
        stock << e.name;
    const qsizetype at = stock.indexOf(QStringLiteral("mmQTCK"));
    ASSERT_GT(at, 0);
    EXPECT_EQ(stock[at - 1], QStringLiteral("mmKCPD"));
    EXPECT_FALSE(menuPicture(QStringLiteral("mmQTCK")).isEmpty());
    auto controls = [](const QString &item) {
        QStringList out;
        int key = 0;
        for (const RightsCatalog::Entry &e : RightsCatalog::entries()) {
            if (e.ModuleEnName == item)
                key = e.MainKey;
            else if (key && e.UpKey == key)
                out << e.ModuleEnName + QLatin1Char('=') + e.ModuleChName;
        }
        return out;
    };
    EXPECT_FALSE(controls(QStringLiteral("mmQTCK")).isEmpty());
    EXPECT_EQ(controls(QStringLiteral("mmQTCK")), controls(QStringLiteral("mmCKDJ")));

    TfrmMain w;
    w.resize(1400, 900);
    w.show();
    w.clickMenuItem(QStringLiteral("mmQTCK"));
    QApplication::processEvents();
    auto *page = w.findChild<TfrmBaseDataLeftManager *>(QStringLiteral("frmQTCK"));
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->bill().table, QStringLiteral("QTCK"));
    w.CloseAllPages();
}

// The reminder panel counts the bill type's drafts under the counters the program's own
// types declare, and the count opens its list page.
TEST_P(BillRegistry, ABillTypeAddedByItsDescriptionHasItsReminderCounter)
{
    const BillDef *d = testBill();
    ASSERT_NE(d, nullptr);
    writeUsing(*d, QStringLiteral("QC.1"));
    writeUsing(*d, QStringLiteral("QC.2"));
    con().exec(QStringLiteral("UPDATE QTCK SET IsSH = :sh WHERE BillCode = 'QC.2'"), {{":sh", true}});
    G.SysTip = 0;
    dm->GetSysTip();
    EXPECT_EQ(G.sysTip(QStringLiteral("SysTipQTCKNotSh")), 1);
    EXPECT_EQ(G.sysTip(QStringLiteral("SysTipSXCHNotSh")), 0);

    TfrmMain w;
    w.resize(1400, 900);
    w.show();
    w.ShowSysTip();
    QFrame *panel = w.reminderPanel();
    ASSERT_TRUE(panel->isVisible());
    auto *count = panel->findChild<QLabel *>(QStringLiteral("lblSysTipQTCKNotSh"));
    auto *orders = panel->findChild<QLabel *>(QStringLiteral("lblSysTipCKJHDNotSh"));
    auto *refresh = panel->findChild<QLabel *>(QStringLiteral("lblRefreshTip"));
    ASSERT_TRUE(count && orders && refresh);
    EXPECT_EQ(count->text(), QStringLiteral("1"));
    EXPECT_GT(count->y(), orders->y());   // a row of its own below the program's
    EXPECT_GT(refresh->y(), count->y());
    QTest::mouseClick(count, Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_NE(w.findChild<TfrmBaseDataLeftManager *>(QStringLiteral("frmQTCK")), nullptr);
    w.CloseAllPages();
    removeBills(*d);
}

// A book made before a page existed lacks its catalogue rows: the upgrade adds them with a
// row for every operator, allowed for the built-in one only, and the operators' rights store
// can then refuse or grant the page.
TEST_P(BillRegistry, AnUpgradeAddsThePageABookLacksWithARowPerOperator)
{
    OperatorStore::NewOperator op{QStringLiteral("u1"), QStringLiteral("张三"), QStringLiteral("pw"), {}, {}, {}, 1};
    OperatorStore::addOperator(con(), op);
    const QString rows = QStringLiteral("SELECT COUNT(*) FROM %1 WHERE MainKey >= 40300 AND MainKey < 40400");
    auto count = [this](const QString &sql, const db::Binds &b = {}) { return con().scalar(sql, b).toInt(); };
    const int page = count(rows.arg(QStringLiteral("ZlFunModule")));
    ASSERT_GT(page, 1);   // 其它出库单据管理 and its controls
    con().exec(QStringLiteral("DELETE FROM ZlFunModule WHERE MainKey >= 40300 AND MainKey < 40400"));
    con().exec(QStringLiteral("DELETE FROM ZlUserModule WHERE MainKey >= 40300 AND MainKey < 40400"));

    Schema::upgrade(con(), Schema::Scope::AccountSet);
    EXPECT_EQ(count(rows.arg(QStringLiteral("ZlFunModule"))), page);
    const QString user = rows.arg(QStringLiteral("ZlUserModule")) + QStringLiteral(" AND UserCode = :u AND CanPop = :p");
    EXPECT_EQ(count(user, {{":u", QStringLiteral("admin")}, {":p", 1}}), page);
    EXPECT_EQ(count(user, {{":u", QStringLiteral("u1")}, {":p", 0}}), page);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM ZlUserModule WHERE MainKey = 40300 AND ModuleEnName = 'mmCKDJ'")), 2);
    // Nothing more to add: a second upgrade changes nothing.
    Schema::upgrade(con(), Schema::Scope::AccountSet);
    EXPECT_EQ(count(rows.arg(QStringLiteral("ZlUserModule"))), 2 * page);

    EXPECT_EQ(OperatorStore::saveRights(con(), QStringLiteral("admin"), QStringLiteral("u1"), {{40300, true}}), QString());
    EXPECT_EQ(count(user, {{":u", QStringLiteral("u1")}, {":p", 1}}), 1);
    EXPECT_EQ(OperatorStore::saveRights(con(), QStringLiteral("admin"), QStringLiteral("u1"), {{40300, false}}), QString());
    EXPECT_EQ(count(user, {{":u", QStringLiteral("u1")}, {":p", 1}}), 0);
}

// An operator of a book from a build where an item held by its own tick keeps it: the upgrade
// ticks, once, every row above each item the operator holds, and nothing else; a row the
// administrator clears afterwards stays cleared through later upgrades.
TEST_P(BillRegistry, AnUpgradeKeepsWhatEachOperatorCouldDoOnce)
{
    OperatorStore::NewOperator op{QStringLiteral("u1"), QStringLiteral("张三"), QStringLiteral("pw"), {}, {}, {}, 1};
    OperatorStore::addOperator(con(), op);
    const int item = 40300;   // 其它出库单据管理
    const db::Binds u1{{":u", QStringLiteral("u1")}};
    con().exec(QStringLiteral("UPDATE ZlUserModule SET CanPop = 1 WHERE UserCode = :u AND MainKey = 40300"), u1);
    // The rows above the item.
    QList<int> above;
    for (int up = con().scalar(QStringLiteral("SELECT UpKey FROM ZlFunModule WHERE MainKey = :k"), {{":k", item}}).toInt(); up != 0;
         up = con().scalar(QStringLiteral("SELECT UpKey FROM ZlFunModule WHERE MainKey = :k"), {{":k", up}}).toInt())
        above << up;
    ASSERT_FALSE(above.isEmpty());
    G.LoginUserCode = QStringLiteral("u1");
    EXPECT_FALSE(dm->CanUse(QStringLiteral("mmCKDJ"), QString()));
    const auto ticked = [&] {
        QList<int> keys;
        db::Query q(con(), QStringLiteral("SELECT MainKey FROM ZlUserModule WHERE UserCode = :u AND CanPop = 1 ORDER BY MainKey"));
        q.binds(u1).exec();
        while (q.next())
            keys << q.value(0).toInt();
        return keys;
    };

    con().exec(QStringLiteral("UPDATE SchemaInfo SET Version = 3"));
    Schema::upgrade(con(), Schema::Scope::AccountSet);
    QList<int> want = above;
    want << item;
    std::sort(want.begin(), want.end());
    EXPECT_EQ(ticked(), want);
    EXPECT_TRUE(dm->CanUse(QStringLiteral("mmCKDJ"), QString()));
    EXPECT_EQ(Schema::storedVersion(con()), Schema::Version);

    // Cleared by the administrator since: the next upgrade leaves it so.
    con().exec(QStringLiteral("UPDATE ZlUserModule SET CanPop = 0 WHERE UserCode = :u AND MainKey = :k"),
               {{":u", QStringLiteral("u1")}, {":k", above.last()}});
    con().exec(QStringLiteral("DELETE FROM ZlFunModule WHERE MainKey = 40301"));   // something for it to do
    Schema::upgrade(con(), Schema::Scope::AccountSet);
    EXPECT_FALSE(dm->CanUse(QStringLiteral("mmCKDJ"), QString()));
    G.LoginUserCode.clear();
}

// The test build's bill type lists, audits (its stock leg moves the stock and the stock pages
// show it) and prints through the frame alone.
TEST_P(BillRegistry, ABillTypeAddedByItsDescriptionListsPostsShowsItsStockAndPrints)
{
    const BillDef *d = testBill();
    ASSERT_NE(d, nullptr);
    con().exec(QStringLiteral("INSERT INTO StockInfo (StockID, SpCode, SpCount) VALUES (1, 'G1', 10)"));
    std::unique_ptr<BillPosting> posting = d->posting(*d, con());
    BillData bill;
    bill.header = {{QStringLiteral("dDate"), QDateTime(QDate(2024, 3, 15), QTime())}, {QStringLiteral("CKid"), 1},
                   {QStringLiteral("CKMan"), QStringLiteral("张三")}};
    bill.lines = {{{QStringLiteral("SH"), 1}, {QStringLiteral("SpCode"), QStringLiteral("G1")}, {QStringLiteral("SpName"), QStringLiteral("货品G1")},
                   {QStringLiteral("SpQty"), 4}, {QStringLiteral("SpPrice"), 2.5}, {QStringLiteral("SpMoney"), 10}}};
    const QString code = posting->save(bill);
    ASSERT_TRUE(code.startsWith(QStringLiteral("QC."))) << code.toStdString();
    posting->audit(code);
    EXPECT_EQ(con().scalar(QStringLiteral("SELECT SpCount FROM StockInfo WHERE StockID = 1 AND SpCode = 'G1'")).toDouble(), 6);

    StockMovement::Filter f;
    f.first = QDate(2024, 3, 1);
    f.last = QDate(2024, 3, 31);
    db::Binds binds;
    db::Query q(con(), StockMovement::detailSql(f, binds));
    q.binds(binds).exec();
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(QStringLiteral("单据类型")).toString(), QStringLiteral("测试出库单"));
    EXPECT_EQ(q.value(QStringLiteral("库存变动")).toDouble(), -4);

    QPointer<QWidget> page = TestStockOut::listPage(nullptr);
    page->show();
    auto *list = qobject_cast<TfrmBaseDataLeftManager *>(page.data());
    ASSERT_NE(list, nullptr);
    list->btnRefresh->click();
    ASSERT_TRUE(d->dataSet && d->dataSet->Active());
    ASSERT_TRUE(d->dataSet->Locate(QStringLiteral("BillCode"), code));
    EXPECT_EQ(d->dataSet, &dm->namedSet(QStringLiteral("dsQryQTCK"), {}));

    report::PdfPrinters printers({QStringLiteral("P1")}, path(QString()));
    report::Printers::install(&printers);
    ReportPrinting::install();
    const QString pdf = path(QStringLiteral("qtck.pdf"));
    dialogs->files = {pdf};
    dialogs->answers = {false};
    onNextModal<TfrmReport>([](TfrmReport *r) {
        onNextModal<TfrmPreview>([](TfrmPreview *p) {
            p->exportTo(TfrmPreview::Export::Pdf);
            p->accept();
        });
        r->btnYes->click();
    });
    EXPECT_TRUE(report::printBill(d->reportKind, code));
    report::setPrintHandler(nullptr);
    report::Printers::install(nullptr);
    const QString text = PdfTools::text(pdf);
    EXPECT_TRUE(text.contains(QStringLiteral("测试出库单"))) << text.toStdString();
    EXPECT_TRUE(text.contains(code)) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("货品G1"))) << text.toStdString();
    delete page;
}

// Another program reading the local book: a connection of its own inside a read transaction,
// a step of its statement in progress, which keeps every commit out until it leaves.
class HeldBook {
public:
    explicit HeldBook(const QString &file)
    {
        m_c.open({db::Engine::SQLite, file});
        m_c.run("BEGIN");
        m_read = std::make_unique<db::Query>(m_c, QStringLiteral("SELECT SpCode FROM ZlSpInfo"));
        m_read->exec();
        m_read->next();
    }
    ~HeldBook()
    {
        m_read.reset();
        m_c.run("COMMIT");
    }

private:
    db::Connection m_c;
    std::unique_ptr<db::Query> m_read;
};

// What a refusal on a book another program holds begins with.
const QString locked = QStringLiteral("账套正被其他程序使用，请稍后再试。");

// Whether another program can write the book now.
bool anotherCanWrite(const QString &file)
{
    db::Connection other;
    other.open({db::Engine::SQLite, file});
    try {
        other.run("BEGIN IMMEDIATE");
        other.run("ROLLBACK");
        return true;
    } catch (const db::DbError &) {
        return false;
    }
}

// Every bill type's save (new and stored), audit and un-audit, called on its posting as the
// forms, the tools and the benchmarks call it: with another program reading the local book
// past the lock wait, each is refused with the reason and leaves nothing behind; once the
// reader has left, the same operation goes through and another program can write the book.
TEST_P(BillRegistry, EveryPostingRefusedWhileAReaderHoldsTheBookGoesThroughOnceItLeaves)
{
    if (!con().isSQLite())
        GTEST_SKIP() << "a local book only";
    const QString file = shortWaitBook();
    for (const BillDef &d : m_defs) {
        SCOPED_TRACE(d.table.toStdString());
        const QString code = d.prefix + QStringLiteral("HELD");
        const BillData fresh = postableDraft(d, code);
        ASSERT_FALSE(fresh.header.isEmpty());
        std::unique_ptr<BillPosting> posting = postingOf(d, con());
        const struct {
            const char *name;
            std::function<void()> run;
        } operations[] = {
            {"save of a new bill", [&] { BillData b = fresh; posting->save(b); }},
            {"save of the stored bill", [&] {
                 BillData b = posting->load(code);
                 b.asLoaded = std::make_shared<const BillData>(b);
                 posting->save(b);
             }},
            {"audit", [&] { posting->audit(code); }},
            {"un-audit", [&] { posting->unaudit(code); }},
        };
        for (const auto &op : operations) {
            if (d.savedAudited && QLatin1String(op.name).contains(QLatin1String("audit")))
                continue;
            SCOPED_TRACE(op.name);
            auto state = [&] {
                return con().scalar(QStringLiteral("SELECT IsSH FROM %1 WHERE BillCode = :c").arg(d.table), {{":c", code}}).toString();
            };
            const int bills = countOf(con(), d.table);
            const QString was = state();
            {
                HeldBook reader(file);
                QString error;
                EXPECT_FALSE(tryPosting(op.run, error));
                EXPECT_TRUE(error.startsWith(locked)) << error.toStdString();
                EXPECT_FALSE(con().inTransaction());
            }
            EXPECT_EQ(countOf(con(), d.table), bills);
            EXPECT_EQ(state(), was);
            QString error;
            EXPECT_TRUE(tryPosting(op.run, error)) << error.toStdString();
            EXPECT_TRUE(anotherCanWrite(file));
        }
    }
}

// The same through every bill type's entry form: with the reader holding the book, 保存 and
// then 审核 are refused with the reason and the form stays as it was; once the reader has
// left, the same button goes through, and another program can write the book.
TEST_P(BillRegistry, EveryEntryFormRefusedWhileAReaderHoldsTheBookGoesThroughOnceItLeaves)
{
    if (!con().isSQLite())
        GTEST_SKIP() << "a local book only";
    const QString file = shortWaitBook();
    for (const BillDef &d : m_defs) {
        // A receipt's or payment's form asks for the bills its lines settle, which these
        // drafts have none of; their postings are held above.
        if (!d.form || d.table == QLatin1String("SXSK") || d.table == QLatin1String("JHFK"))
            continue;
        SCOPED_TRACE(d.table.toStdString());
        const QString code = d.prefix + QStringLiteral("FORM");
        ASSERT_FALSE(postableDraft(d, code).header.isEmpty());
        auto audited = [&] {
            return db::variantToBool(con().scalar(QStringLiteral("SELECT IsSH FROM %1 WHERE BillCode = :c").arg(d.table), {{":c", code}}));
        };
        std::unique_ptr<TfrmBaseBillInput> form(d.form(nullptr));
        onNextModal<TfrmBaseBillInput>([&](TfrmBaseBillInput *f) {
            struct Close {
                TfrmBaseBillInput *f;
                ~Close() { f->close(); }
            } close{f};
            for (QAbstractButton *button : {static_cast<QAbstractButton *>(f->btnSave), static_cast<QAbstractButton *>(f->btnSh)}) {
                SCOPED_TRACE(button->objectName().toStdString());
                {
                    HeldBook reader(file);
                    dialogs->clear();
                    dialogs->answers = {false, false};
                    button->click();
                    EXPECT_TRUE(dialogs->texts().join('|').contains(locked)) << dialogs->texts().join('|').toStdString();
                    EXPECT_TRUE(button->isEnabled());
                    EXPECT_FALSE(audited());
                    EXPECT_FALSE(con().inTransaction());
                }
                dialogs->clear();
                dialogs->answers = {false, false};
                button->click();
                EXPECT_FALSE(dialogs->texts().join('|').contains(locked)) << dialogs->texts().join('|').toStdString();
                EXPECT_TRUE(anotherCanWrite(file));
            }
            EXPECT_TRUE(audited()) << dialogs->texts().join('|').toStdString();
        });
        form->EditRecord(code);
    }
}

// Two workstations making a new bill of one type at the same moment: both take the same next
// code, the later one's save finds it taken by the other and takes the next, so both are
// stored, each under its own code, on every bill type.
TEST_P(BillRegistry, TwoWorkstationsSavingANewBillOfOneTypeAtOnceBothStoreIt)
{
    if (con().isSQLite())
        GTEST_SKIP() << "a local book has one writer at a time";
    addPostingRows();
    for (const BillDef &d : m_defs) {
        SCOPED_TRACE(d.table.toStdString());
        const BillData fresh = postableDraft(d, d.prefix + QStringLiteral("DRAFT"));
        ASSERT_FALSE(fresh.header.isEmpty());
        const int before = countOf(con(), d.table);
        QStringList codes;
        std::mutex m;
        std::atomic<int> partner{2};
        auto save = [&](db::Connection &c) {
            BillData b = fresh;
            // Partners of their own: an opening balance is one per partner.
            for (auto it = b.header.begin(); it != b.header.end(); ++it)
                if (it.key() == QLatin1String("UnitCode") || it.key() == QLatin1String("CusCode"))
                    *it = QStringLiteral("C%1").arg(partner++);
            if (d.lineless) {
                // A single-row bill keeps the code its dialog showed: both showed the next one.
                b.header.insert(QStringLiteral("BillCode"), BillCodes::nextBillCode(c, d.table, QStringLiteral("BillCode"),
                                                                                     d.prefix, Clock::today()));
                b.insertAs = true;
            }
            const QString code = postingOf(d, c)->save(b);
            std::lock_guard<std::mutex> hold(m);
            codes << code;
        };
        EXPECT_EQ(Race::together(con().params(), save, save), 0);
        ASSERT_EQ(codes.size(), 2);
        EXPECT_NE(codes[0], codes[1]);
        EXPECT_EQ(countOf(con(), d.table), before + 2);
    }
}

// The server ends the session at a moment of its own during every bill type's save, audit and
// un-audit: whatever was cut is told in the program's words first, the stock still agrees with
// the audited bills (nothing half-posted), and no bill is stored more often than its saves
// said so, beyond those whose commit the server could not tell about.
TEST_P(BillRegistry, SessionsEndedAtRandomMomentsLeaveEveryBillWholeAndOnce)
{
    if (con().isSQLite())
        GTEST_SKIP() << "a server's sessions";
    addPostingRows();
    QuietBusyNotices quiet;
    db::Connection admin;
    admin.open(con().params());
    std::mt19937 random(67);
    auto chinese = [](const QString &text) {
        const QString first = text.section(QLatin1Char('\n'), 0, 0);
        return !first.isEmpty() && first[0].unicode() >= 0x4e00 && first[0].unicode() <= 0x9fff;
    };
    // Runs `op`, the session ended after a moment; false when it was refused (said in Chinese),
    // *unknown when the server could not tell whether it was done.
    auto cutWhile = [&](const std::function<void()> &op, bool *unknown) {
        const int pid = con().scalar(QStringLiteral("SELECT pg_backend_pid()")).toInt();
        const int afterMs = int(random() % 25);
        std::thread killer([&admin, pid, afterMs] {
            std::this_thread::sleep_for(std::chrono::milliseconds(afterMs));
            admin.scalar(QStringLiteral("SELECT pg_terminate_backend(:p)"), {{":p", pid}});
        });
        QString error;
        const bool done = tryPosting(op, error);
        killer.join();
        con().scalar(QStringLiteral("SELECT 1"));   // a read makes an ended session again
        EXPECT_TRUE(done || chinese(error)) << error.toStdString();
        *unknown = !done && db::Connection::fateUnknown(error);
        return done;
    };
    int partner = 1;
    for (const BillDef &d : m_defs) {
        SCOPED_TRACE(d.table.toStdString());
        const BillData fresh = postableDraft(d, d.prefix + QStringLiteral("DRAFT"));
        ASSERT_FALSE(fresh.header.isEmpty());
        const int before = countOf(con(), d.table);
        int saved = 0, unknown = 0;
        for (int round = 0; round < 4; ++round) {
            std::unique_ptr<BillPosting> posting = postingOf(d, con());
            BillData b = fresh;
            // Partners of their own: an opening balance is one per partner.
            const QString own = QStringLiteral("R%1").arg(++partner);
            con().exec(QStringLiteral("INSERT INTO ZlCustom (CusCode, CusName) VALUES (:c, :c)"), {{":c", own}});
            for (auto it = b.header.begin(); it != b.header.end(); ++it)
                if (it.key() == QLatin1String("UnitCode") || it.key() == QLatin1String("CusCode"))
                    *it = own;
            QString code;
            bool fateUnknown = false;
            if (cutWhile([&] { code = posting->save(b); }, &fateUnknown))
                ++saved;
            unknown += fateUnknown;
            if (code.isEmpty() || d.savedAudited)
                continue;
            cutWhile([&] { posting->audit(code); }, &fateUnknown);
            cutWhile([&] { posting->unaudit(code); }, &fateUnknown);
        }
        const int stored = countOf(con(), d.table) - before;
        EXPECT_GE(stored, saved);
        EXPECT_LE(stored, saved + unknown);
        if (!d.lineless)
            EXPECT_EQ(con().scalar(QStringLiteral("SELECT COUNT(*) FROM %1 h WHERE (SELECT COUNT(*) FROM %2 l "
                                                  "WHERE l.BillCode = h.BillCode) <> :n")
                                       .arg(d.table, d.linesTable()),
                                   {{":n", int(fresh.lines.size())}})
                          .toInt(),
                      0);
        EXPECT_EQ(StockTools::recount(con()), 0);
    }
}

} // namespace

INSTANTIATE_BOTH_ENGINES(BillRegistry);
