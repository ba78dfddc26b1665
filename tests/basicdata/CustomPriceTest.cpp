/*
 * Checks the prices kept per partner and per category: loading, saving, batch changes and the page
 * that edits them, on both database engines. CustomPrices and the page work on one shared data
 * set, dm->cdsCustomPrice, so a test can load or edit through either. gridPrice and setGridPrice
 * act on that data set, while stored reads the table itself, which keeps what is shown apart from
 * what was saved. Tests of concurrent changes write through a second connection.
 */
#include "basicdata/CustomPrices.h"
#include "basicdata/TfrmCustomPrice.h"
#include "tests/basicdata/MasterRows.h"
#include "tests/common/Fixtures.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>
#include <QTest>
#include "platform/ui/DBGridEh.h"
#include "core/system/Globals.h"

namespace {

using db::Money;

// Uses EXPECT because ASSERT cannot stand in a function that returns a value; a bad literal is
// reported and the test goes on.
Money money(const char *text)
{
    Money m;
    EXPECT_TRUE(Money::parse(QString::fromLatin1(text), &m)) << text;
    return m;
}

// Goods S1..S3; partners K1 and K2 in category A, K3 in A's sub-category B.
class CustomPriceTest : public BothEngines {
protected:
    void SetUp() override
    {
        BothEngines::SetUp();
        // A skip or fatal failure in the base does not stop this method by itself, so it must
        // return before using the connection.
        if (IsSkipped() || HasFatalFailure())
            return;
        // Code, name and preset sale price. Later expectations are computed from 12.35, 2 and 0.5.
        const char *const goods[][3] = {{"S1", "螺丝", "12.35"}, {"S2", "螺母", "2"}, {"S3", "垫片", "0.5"}};
        for (const auto &g : goods)
            con().exec(QStringLiteral("INSERT INTO ZlSpInfo (SpCode, SpName, SpPrice, SpOutPrice) VALUES (:c, :n, 1, :p)"),
                       {{QStringLiteral(":c"), QString::fromLatin1(g[0])}, {QStringLiteral(":n"), QString::fromUtf8(g[1])},
                        {QStringLiteral(":p"), money(g[2]).toVariant()}});
        con().exec(QStringLiteral("INSERT INTO ZlCustomClass (ParentID, ClassName) VALUES (0, 'A')"));
        // The insert names no MainID, so the key is read back by the class name.
        classA = con().scalar(QStringLiteral("SELECT MainID FROM ZlCustomClass WHERE ClassName = 'A'")).toInt();
        con().exec(QStringLiteral("INSERT INTO ZlCustomClass (ParentID, ClassName) VALUES (:p, 'B')"), {{QStringLiteral(":p"), classA}});
        classB = con().scalar(QStringLiteral("SELECT MainID FROM ZlCustomClass WHERE ClassName = 'B'")).toInt();
        const std::pair<const char *, int> partners[] = {{"K1", classA}, {"K2", classA}, {"K3", classB}};
        for (const auto &[code, cls] : partners)
            con().exec(QStringLiteral("INSERT INTO ZlCustom (CusCode, CusName, ClassID) VALUES (:c, :n, :k)"),
                       {{QStringLiteral(":c"), QString::fromLatin1(code)}, {QStringLiteral(":n"), QString::fromLatin1(code)},
                        {QStringLiteral(":k"), cls}});
    }
    // Reads the partner's price from the table, past any unsaved edit in the grid.
    Money stored(const QString &cus, const QString &sp)
    {
        return Money::fromVariant(con().scalar(QStringLiteral("SELECT SpCusPrice FROM CustomPrice WHERE CusCode = :c AND SpCode = :s"),
                                               {{QStringLiteral(":c"), cus}, {QStringLiteral(":s"), sp}}));
    }
    // Locate also moves the current record, which the page tests use when they take RecNo as the
    // grid row.
    Money gridPrice(const QString &sp)
    {
        db::DataSet &g = dm->cdsCustomPrice;
        EXPECT_TRUE(g.Locate(QStringLiteral("SpCode"), sp));
        return g.AsMoney(QStringLiteral("SpCusPrice"));
    }
    // Edits and posts the shared data set only; the price tables change when a save follows. A
    // failed ASSERT leaves this helper, not the calling test.
    void setGridPrice(const QString &sp, const char *price)
    {
        db::DataSet &g = dm->cdsCustomPrice;
        ASSERT_TRUE(g.Locate(QStringLiteral("SpCode"), sp));
        g.setFieldValue(QStringLiteral("SpCusPrice"), money(price).toDouble());
        g.Post();
    }
    int classA = 0, classB = 0;
};

TEST_P(CustomPriceTest, ACustomerSaveWritesEveryGoodsItemAndLoadsBack)
{
    CustomPrices::loadCustomer(con(), dm->cdsCustomPrice, QStringLiteral("K1"));
    // K1 has no stored price yet, so the grid offers the preset sale price.
    EXPECT_EQ(gridPrice(QStringLiteral("S1")), money("12.35"));
    setGridPrice(QStringLiteral("S2"), "1.8");
    CustomPrices::saveCustomer(con(), dm->cdsCustomPrice, QStringLiteral("K1"));
    // Only S2 was edited, yet the first save stores a row for each of the three goods.
    EXPECT_EQ(countOf(con(), QStringLiteral("CustomPrice"), QStringLiteral("CusCode = 'K1'")), 3);
    EXPECT_EQ(stored(QStringLiteral("K1"), QStringLiteral("S2")), money("1.8"));
    // Saving again updates, never a second row for a pair.
    setGridPrice(QStringLiteral("S2"), "1.7");
    CustomPrices::saveCustomer(con(), dm->cdsCustomPrice, QStringLiteral("K1"));
    // Counts the whole table, so a second row for any pair would show as 4 or more.
    EXPECT_EQ(countOf(con(), QStringLiteral("CustomPrice")), 3);

    // Goods added since show their preset sale price.
    con().exec(QStringLiteral("INSERT INTO ZlSpInfo (SpCode, SpName, SpOutPrice) VALUES ('S4', '新货', 9)"));
    CustomPrices::loadCustomer(con(), dm->cdsCustomPrice, QStringLiteral("K1"));
    EXPECT_EQ(gridPrice(QStringLiteral("S2")), money("1.7"));
    EXPECT_EQ(gridPrice(QStringLiteral("S4")), money("9"));
    // Three stored prices and the new S4 with its preset 9 make four rows.
    EXPECT_EQ(dm->cdsCustomPrice.RecordCount(), 4);
}

TEST_P(CustomPriceTest, ACategorySaveReachesPartnersDirectlyInItOnly)
{
    // K3 belongs to the sub-category and gets a price of its own first, so a category save that
    // went too deep would overwrite the 7.
    CustomPrices::loadCustomer(con(), dm->cdsCustomPrice, QStringLiteral("K3"));
    setGridPrice(QStringLiteral("S1"), "7");
    CustomPrices::saveCustomer(con(), dm->cdsCustomPrice, QStringLiteral("K3"));

    CustomPrices::loadClass(con(), dm->cdsCustomPrice, classA);
    setGridPrice(QStringLiteral("S1"), "11");
    CustomPrices::saveClass(con(), dm->cdsCustomPrice, classA);
    EXPECT_EQ(countOf(con(), QStringLiteral("ClassPrice"), QStringLiteral("ClassID = :k"), {{QStringLiteral(":k"), classA}}), 3);
    EXPECT_EQ(stored(QStringLiteral("K1"), QStringLiteral("S1")), money("11"));
    EXPECT_EQ(stored(QStringLiteral("K2"), QStringLiteral("S1")), money("11"));
    // S3 was not edited, but its 0.5 reaches the partner as well: the first category save hands on
    // all goods.
    EXPECT_EQ(stored(QStringLiteral("K2"), QStringLiteral("S3")), money("0.5"));
    EXPECT_EQ(stored(QStringLiteral("K3"), QStringLiteral("S1")), money("7"));
    CustomPrices::loadClass(con(), dm->cdsCustomPrice, classA);
    EXPECT_EQ(gridPrice(QStringLiteral("S1")), money("11"));

    // Deleting the category's prices also takes those of its direct partners K1 and K2.
    CustomPrices::deleteClass(con(), classA);
    EXPECT_EQ(countOf(con(), QStringLiteral("ClassPrice")), 0);
    EXPECT_EQ(countOf(con(), QStringLiteral("CustomPrice")), 3);   // K3's own
}

TEST_P(CustomPriceTest, AFailingSaveLeavesBothTablesUnchanged)
{
    // The first save puts 12.35 into both tables, giving the failed save a known state to fall
    // back to.
    CustomPrices::loadClass(con(), dm->cdsCustomPrice, classA);
    CustomPrices::saveClass(con(), dm->cdsCustomPrice, classA);
    setGridPrice(QStringLiteral("S1"), "99");
    // The partners' step fails after the category's prices were written.
    con().exec(QStringLiteral("ALTER TABLE ZlCustom RENAME TO ZlCustomGone"));
    // EXPECT lets the test continue if nothing is thrown, so the table gets its name back either
    // way.
    EXPECT_THROW(CustomPrices::saveClass(con(), dm->cdsCustomPrice, classA), db::DbError);
    con().exec(QStringLiteral("ALTER TABLE ZlCustomGone RENAME TO ZlCustom"));
    // Finding 12.35 and not 99 shows that the category's part, written before the failure, was
    // undone.
    EXPECT_EQ(Money::fromVariant(con().scalar(QStringLiteral("SELECT SpClassPrice FROM ClassPrice WHERE SpCode = 'S1'"))),
              money("12.35"));
    EXPECT_EQ(stored(QStringLiteral("K1"), QStringLiteral("S1")), money("12.35"));
}

// Another workstation changes prices of the partner or category shown: a save writes only
// what this grid changed, so the other's prices stay, and a price both changed is refused
// with nothing written. Saved, the grid reads the prices again, so the next save is not
// refused by its own.
TEST_P(CustomPriceTest, ASaveWritesOnlyWhatTheGridChangedAndRefusesAPriceChangedElsewhere)
{
    // Both kinds of owner go through the same steps. The key is a QVariant because a partner has a
    // text code and a category a number. The partner case must run first: the checks after the
    // loop expect K1's prices to have been changed before the category is saved.
    struct Case {
        const char *what;
        const char *table, *owner, *price;
        QVariant key;
        std::function<void()> load, save;
    } cases[] = {
        {"partner", "CustomPrice", "CusCode", "SpCusPrice", QStringLiteral("K1"),
         [&] { CustomPrices::loadCustomer(con(), dm->cdsCustomPrice, QStringLiteral("K1")); },
         [&] { CustomPrices::saveCustomer(con(), dm->cdsCustomPrice, QStringLiteral("K1")); }},
        {"category", "ClassPrice", "ClassID", "SpClassPrice", classA,
         [&] { CustomPrices::loadClass(con(), dm->cdsCustomPrice, classA); },
         [&] { CustomPrices::saveClass(con(), dm->cdsCustomPrice, classA); }},
    };
    // A second connection to the same database plays the other workstation, so its updates bypass
    // the grid.
    db::Connection other;
    other.open(con().params());
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Table and column names are put into the SQL text because only values can be bound as
        // parameters.
        auto price = [&](const char *sp) {
            return Money::fromVariant(con().scalar(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = :o AND SpCode = :sp")
                                                       .arg(QLatin1String(c.price), QLatin1String(c.table), QLatin1String(c.owner)),
                                                   {{QStringLiteral(":o"), c.key}, {QStringLiteral(":sp"), QString::fromLatin1(sp)}}));
        };
        auto theirs = [&](const char *sp, const char *p) {
            other.exec(QStringLiteral("UPDATE %1 SET %2 = :p WHERE %3 = :o AND SpCode = :sp")
                           .arg(QLatin1String(c.table), QLatin1String(c.price), QLatin1String(c.owner)),
                       {{QStringLiteral(":p"), money(p).toVariant()}, {QStringLiteral(":o"), c.key},
                        {QStringLiteral(":sp"), QString::fromLatin1(sp)}});
        };
        c.load();
        c.save();   // every goods item stored once
        // These come after the grid has read the prices, so it still holds 12.35 for S1 and 0.5
        // for S3.
        theirs("S1", "5");
        theirs("S3", "0.25");
        setGridPrice(QStringLiteral("S2"), "1.5");
        c.save();
        // Writing the grid's whole content would have put back 12.35 here and 0.5 for S3.
        EXPECT_EQ(price("S1"), money("5"));
        EXPECT_EQ(price("S2"), money("1.5"));
        EXPECT_EQ(price("S3"), money("0.25"));
        // Saved again with another change: the grid read what it stored.
        setGridPrice(QStringLiteral("S2"), "1.6");
        c.save();
        EXPECT_EQ(price("S2"), money("1.6"));

        // A price changed on both sides: refused whole, the other's stays.
        theirs("S2", "3");
        // Only S2 is in conflict: the grid read 1.6, the table now has 3. S1 is changed here
        // alone, from 5 to 6, and must still not be stored, since the save is refused as a whole.
        setGridPrice(QStringLiteral("S1"), "6");
        setGridPrice(QStringLiteral("S2"), "4");
        EXPECT_THROW(c.save(), db::RowChanged);
        EXPECT_EQ(price("S1"), money("5"));
        EXPECT_EQ(price("S2"), money("3"));
    }
    // The category's changed price reached its partners; K1's own price changed elsewhere
    // before was not put back by the category's proposals.
    EXPECT_EQ(stored(QStringLiteral("K2"), QStringLiteral("S2")), money("1.6"));
    // The category's first save proposed 0.5 for S3, yet K1 keeps the 0.25 written during the
    // partner case.
    EXPECT_EQ(stored(QStringLiteral("K1"), QStringLiteral("S3")), money("0.25"));

    // Through the page: the refusal is the stale-save message, pressed twice; nothing stored.
    QPointer<TfrmCustomPrice> page = new TfrmCustomPrice;
    page->show();
    // Tree nodes of partners read as code, bracket and name. Selecting K1 loads its prices into
    // the shared data set, so this has to precede the other side's update.
    page->TreeView1->setCurrentItem(page->TreeView1->findItems(QStringLiteral("K1)K1"), Qt::MatchRecursive).value(0));
    other.exec(QStringLiteral("UPDATE CustomPrice SET SpCusPrice = 8 WHERE CusCode = 'K1' AND SpCode = 'S3'"));
    setGridPrice(QStringLiteral("S3"), "9");
    // The second press must be refused like the first: a refusal may not make the grid accept the
    // other side's 8 as its own starting value.
    for (int press = 1; press <= 2; ++press) {
        dialogs->clear();
        // Answers the question that comes before the save, so the refusal is the second text, at
        // index 1.
        dialogs->answers = {true};
        page->BitBtn4->click();
        EXPECT_EQ(dialogs->texts().value(1), db::RowChanged().message()) << dialogs->texts().join('|').toStdString();
        EXPECT_EQ(stored(QStringLiteral("K1"), QStringLiteral("S3")), money("8"));
    }
    // The QPointer turns null if the page has already been deleted, and deleting null does
    // nothing.
    delete page.data();
}

TEST_P(CustomPriceTest, BatchRulesGiveWorkedNumbers)
{
    const struct {
        CustomPrices::Rule rule;
        const char *number, *s1, *s2, *s3;
    } cases[] = {
        {CustomPrices::Rule::AddPercent, "10", "13.59", "2.2", "0.55"},
        {CustomPrices::Rule::AddNumber, "10", "22.35", "12", "10.5"},
        {CustomPrices::Rule::AddNumber, "-0.5", "11.85", "1.5", "0"},
    };
    for (const auto &c : cases) {
        // Loaded anew for each case, so a batch starts from the preset prices and not from the
        // result of the one before.
        CustomPrices::loadGoods(con(), dm->cdsCustomPrice);
        CustomPrices::applyBatch(dm->cdsCustomPrice, c.rule, money(c.number), 2);
        EXPECT_EQ(gridPrice(QStringLiteral("S1")), money(c.s1)) << c.number;
        EXPECT_EQ(gridPrice(QStringLiteral("S2")), money(c.s2)) << c.number;
        EXPECT_EQ(gridPrice(QStringLiteral("S3")), money(c.s3)) << c.number;
    }
}

TEST_P(CustomPriceTest, PageRefusesABatchNumberThatIsNoNumber)
{
    QPointer<TfrmCustomPrice> page = new TfrmCustomPrice;
    page->show();
    // The page shows the goods at once, before any partner is selected.
    ASSERT_EQ(dm->cdsCustomPrice.RecordCount(), 3);
    for (const char *bad : {"", "abc", "1..2"}) {
        dialogs->clear();
        page->edtNum->setText(QString::fromLatin1(bad));
        page->BitBtn3->click();
        // Compares the whole list, so exactly one message may appear for each bad text.
        EXPECT_EQ(dialogs->texts(), QStringList{"请输入一个批量数字。"}) << bad;
    }
    EXPECT_EQ(gridPrice(QStringLiteral("S1")), money("12.35"));
    // Index 1 is the percentage rule: 12.35 becomes 13.59, where adding 10 would give 22.35.
    page->cbb->setCurrentIndex(1);
    page->edtNum->setText(QStringLiteral("10"));
    page->BitBtn3->click();
    EXPECT_EQ(gridPrice(QStringLiteral("S1")), money("13.59"));
    delete page.data();
}

// A batch whose prices would lie beyond the money range (a huge number added; a phone number
// pasted as the percentage) is refused with the range message, changes no price, and the
// page goes on; a number typed beyond the range is named so.
TEST_P(CustomPriceTest, ABatchBeyondTheMoneyRangeChangesNoPrice)
{
    // The price of 720 makes the percentage case overflow on one item only: 13912345678 percent of
    // it is about 100.17 billion, past the limit, while the same percentage of S1's 12.35 is about
    // 1.72 billion and would fit.
    con().exec(QStringLiteral("UPDATE ZlSpInfo SET SpOutPrice = 720 WHERE SpCode = 'S2'"));
    QPointer<TfrmCustomPrice> page = new TfrmCustomPrice;
    page->show();
    // In the first two cases the number itself is in range and only the computed prices are not;
    // the third number is already too large, which gives a different message.
    const struct {
        int rule;
        const char *number, *told;
    } cases[] = {
        {0, "99999999999", "按批量规则算出的价格超出范围（±99,999,999,999.9999），未修改任何价格。"},
        {1, "13912345678", "按批量规则算出的价格超出范围（±99,999,999,999.9999），未修改任何价格。"},
        {0, "999999999999", "批量数字超出范围（±99,999,999,999.9999）。"},
    };
    for (const auto &c : cases) {
        dialogs->clear();
        page->cbb->setCurrentIndex(c.rule);
        page->edtNum->setText(QString::fromLatin1(c.number));
        page->BitBtn3->click();
        // Only the last message is compared, as others may come before it.
        EXPECT_EQ(dialogs->texts().value(dialogs->texts().size() - 1), QString::fromUtf8(c.told)) << c.number;
        // S1 is checked along with S2 because a batch applied row by row would already have
        // changed it before failing.
        EXPECT_EQ(gridPrice(QStringLiteral("S1")), money("12.35")) << c.number;
        EXPECT_EQ(gridPrice(QStringLiteral("S2")), money("720")) << c.number;
    }
    page->cbb->setCurrentIndex(0);
    page->edtNum->setText(QStringLiteral("1"));
    page->BitBtn3->click();
    // A normal batch still works after the refusals, and it starts from the untouched 720.
    EXPECT_EQ(gridPrice(QStringLiteral("S2")), money("721"));

    // A figure typed into a price cell beyond the range: told so, the cell keeps its price.
    dialogs->clear();
    page->activateWindow();
    // The editor is found below through the focus widget, which Qt reports only while one of the
    // application's windows is active.
    ASSERT_TRUE(QTest::qWaitForWindowActive(page));
    ASSERT_TRUE(dm->cdsCustomPrice.Locate(QStringLiteral("SpCode"), QStringLiteral("S2")));
    // Locate has made S2 the current record, so RecNo is its grid row; column 5 is the price.
    const QModelIndex cell = page->DBGridEh1->model()->index(dm->cdsCustomPrice.RecNo(), 5);
    page->DBGridEh1->setFocus();
    page->DBGridEh1->setCurrentIndex(cell);
    // A text that is no number is told so too; the price kept each time.
    const struct {
        const char *typed, *told;
    } refused[] = {{"100000000000", "“100000000000”超出范围（±99,999,999,999.9999），单元格保持原值。"},
                   {"7x", "“7x”不是数字，单元格保持原值。"}};
    // 100000000000 lies just above the limit of 99,999,999,999.9999, so the first case tests the
    // edge of the range.
    for (const auto &r : refused) {
        dialogs->clear();
        page->DBGridEh1->edit(cell);
        auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
        ASSERT_NE(editor, nullptr);
        // The typed text must replace the old price, not be added to it.
        editor->selectAll();
        QTest::keyClicks(editor, QString::fromLatin1(r.typed));
        QTest::keyClick(editor, Qt::Key_Return);
        // Lets pending events run before the messages are read.
        QCoreApplication::processEvents();
        EXPECT_EQ(dialogs->texts(), QStringList{QString::fromUtf8(r.told)});
        EXPECT_EQ(gridPrice(QStringLiteral("S2")), money("721"));
    }
    delete page.data();
}

// A price cell entered and left with Enter keeps its stored figure, not the mask's; each mode
// and "刷新" show the grid of what the tree shows, nothing of the customer before.
TEST_P(CustomPriceTest, PriceEditKeepsItsFigureAndModesShowTheirOwnGrid)
{
    // With this mask 12.3456 is displayed as 12.35, so an editor that wrote its displayed text
    // back would lose two decimals.
    G.PriceSet = QStringLiteral("0.00");
    QPointer<TfrmCustomPrice> page = new TfrmCustomPrice;
    page->show();
    const QList<QTreeWidgetItem *> k1 = page->TreeView1->findItems(QStringLiteral("K1)K1"), Qt::MatchRecursive);
    // The first hit is used below, so the search must find K1 exactly once.
    ASSERT_EQ(k1.size(), 1);
    page->TreeView1->setCurrentItem(k1.first());
    setGridPrice(QStringLiteral("S1"), "12.3456");
    ASSERT_TRUE(dm->cdsCustomPrice.Locate(QStringLiteral("SpCode"), QStringLiteral("S1")));
    const QModelIndex cell = page->DBGridEh1->model()->index(dm->cdsCustomPrice.RecNo(), 5);
    page->DBGridEh1->setFocus();
    page->DBGridEh1->setCurrentIndex(cell);
    page->DBGridEh1->edit(cell);
    QLineEdit *editor = nullptr;
    // Looks for the visible editor among the grid's children, which needs no active window.
    for (QLineEdit *e : page->DBGridEh1->viewport()->findChildren<QLineEdit *>())
        if (e->isVisible())
            editor = e;
    ASSERT_NE(editor, nullptr);
    // Leaves the cell without typing, so the stored figure must survive.
    QTest::keyClick(editor, Qt::Key_Return);
    EXPECT_EQ(gridPrice(QStringLiteral("S1")), money("12.3456"));
    dialogs->answers = {true};
    page->BitBtn4->click();
    EXPECT_EQ(stored(QStringLiteral("K1"), QStringLiteral("S1")), money("12.3456"));
    // An unsaved edit of K1, then the category mode and "刷新": the plain grid each time.
    for (QAbstractButton *b : {static_cast<QAbstractButton *>(page->btnClass), static_cast<QAbstractButton *>(page->BitBtn2)}) {
        // Returns to partner mode in each round, since the button pressed in the round before left
        // it in another state.
        page->btnCustom->click();
        page->TreeView1->setCurrentItem(page->TreeView1->findItems(QStringLiteral("K1)K1"), Qt::MatchRecursive).first());
        setGridPrice(QStringLiteral("S2"), "7");
        b->click();
        // The preset 12.35 must appear, not K1's saved 12.3456; likewise S2 shows 2 and not the
        // unsaved 7.
        EXPECT_EQ(gridPrice(QStringLiteral("S1")), money("12.35")) << b->objectName().toStdString();
        EXPECT_EQ(gridPrice(QStringLiteral("S2")), money("2")) << b->objectName().toStdString();
    }
    delete page.data();
}

// Runs each TEST_P above once per engine; without an instantiation, parameterised tests do not
// run.
INSTANTIATE_BOTH_ENGINES(CustomPriceTest);

} // namespace
