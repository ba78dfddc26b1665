/*
 * Drives the main window's basic-data menu by triggering its actions against a test account set.
 * The fixture builds and shows a fresh window for each test, and the tests then read tab captions,
 * modal dialogs, tree widgets and message texts to see what the user would see. Database rows and
 * rights are written before the page under test is opened, and scripted dialog input is queued
 * before the click that asks for it.
 */
#include "basicdata/TfrmGroup.h"
#include "basicdata/TfrmZlCustomClass.h"
#include "basicdata/TfrmZlEmployeeClass.h"
#include "basicdata/TfrmZlSpInfoClass.h"
#include "shell/RightsCatalog.h"
#include "shell/TfrmMain.h"
#include "shell/TfrmUI.h"
#include "tests/common/Fixtures.h"
#include "tests/shell/ModalDriver.h"

#include <QAction>
#include <QCoreApplication>
#include <QTabBar>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

namespace {

class BasicDataMenu : public AccountSetTest {
protected:
    // The globals are set after the base setup and before TfrmMain is constructed, so the window
    // starts with the tip settings already in place.
    void SetUp() override
    {
        AccountSetTest::SetUp();
        G.SysTip = 0;
        G.FirstRun = 1;   // the start tip has its own test
        w = std::make_unique<TfrmMain>();
        w->resize(1024, 720);
        w->ShowMPIForm<TfrmUI>();
        w->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
    }
    void TearDown() override
    {
        // The window goes first, while the account set it was built on still exists.
        w.reset();
        AccountSetTest::TearDown();
    }
    // Relies on a newly opened page being the rightmost tab. With no tabs the index is -1, for
    // which Qt returns an empty string.
    QString lastTab() const { return w->tabs()->tabText(w->tabs()->count() - 1); }
    template <class T>
    T *open(const char *item)
    {
        w->menuItem(QString::fromLatin1(item))->trigger();
        return w->openPage<T>();
    }
    QTreeWidgetItem *node(QTreeWidget *tree, const QString &text)
    {
        // Without the recursive flag only top-level items would be searched. If several items
        // share the text, the first match is returned.
        const auto found = tree->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
        return found.isEmpty() ? nullptr : found.front();
    }
    std::unique_ptr<TfrmMain> w;
};

TEST_F(BasicDataMenu, EachItemOpensItsPageOrList)
{
    const struct {
        const char *item, *caption;
    } pages[] = {{"mmBank", "资金帐户管理"},          {"mmFeeClass", "费用项目(名称)管理"},
                 {"mmSpClass", "商品资料分类管理"},   {"mmCustomClass", "客户,供应商分类管理"},
                 {"mmEmpClass", "部门分类管理"}};
    for (const auto &p : pages) {
        w->menuItem(QString::fromLatin1(p.item))->trigger();
        EXPECT_EQ(lastTab(), QString::fromUtf8(p.caption)) << p.item;
    }
    const struct {
        const char *item;
        int kind;
        const char *caption;
    } lists[] = {{"mmColor", 1, "商品颜色管理"},     {"mmPinPai", 2, "商品品牌管理"},
                 {"mmkg", 3, "商品规格管理"},        {"mmInOutType", 4, "出入库类型管理"},
                 {"mmMoneyType", 5, "结算方式管理"}, {"mmDW", 6, "计量单位管理"}};
    for (const auto &l : lists) {
        // Reset on each pass to 0, a kind no row uses, so a dialog that never appears fails the
        // check instead of passing on the previous row's value.
        int kind = 0;
        QString caption;
        // Registered before the trigger, because the values are compared as soon as trigger()
        // returns. The handler copies what it needs and then closes the dialog.
        onNextModal<TfrmGroup>([&](TfrmGroup *d) {
            kind = d->FTableType;
            caption = d->windowTitle();
            d->close();
        });
        w->menuItem(QString::fromLatin1(l.item))->trigger();
        EXPECT_EQ(kind, l.kind) << l.item;
        EXPECT_EQ(caption, QString::fromUtf8(l.caption));
    }
}

TEST_F(BasicDataMenu, CategoryDeleteRefusals)
{
    con().exec(QStringLiteral("INSERT INTO ZlEmployeeClass (ParentID, ClassName) VALUES (0, :n)"), {{":n", QStringLiteral("销售部")}});
    // ClassID 1 points at the department inserted just above, which assumes that row received ID
    // 1. This reference is what blocks the delete.
    con().exec(QStringLiteral("INSERT INTO ZlEmployee (EmpCode, EmpName, ClassID) VALUES ('E1', '张三', 1)"));
    con().exec(QStringLiteral("INSERT INTO ZlSpClass (ParentID, ClassName) VALUES (0, :n)"), {{":n", QStringLiteral("五金")}});
    // ParentID 1 makes this a child of the row above, while ParentID 0 marks a top-level category.
    con().exec(QStringLiteral("INSERT INTO ZlSpClass (ParentID, ClassName) VALUES (1, :n)"), {{":n", QStringLiteral("螺丝")}});

    auto *dept = open<TfrmZlEmployeeClass>("mmEmpClass");
    ASSERT_NE(dept, nullptr);
    dept->tvClass->setCurrentItem(node(dept->tvClass, QStringLiteral("销售部")));
    dept->btnDel->click();
    EXPECT_TRUE(dialogs->shown(QStringLiteral("该类别已经被相关的资料表引用，请删除相关的资料后再删除该类目。")));

    auto *goods = open<TfrmZlSpInfoClass>("mmSpClass");
    ASSERT_NE(goods, nullptr);
    goods->tvClass->setCurrentItem(node(goods->tvClass, QStringLiteral("五金")));
    goods->btnDel->click();
    EXPECT_TRUE(dialogs->shown(QStringLiteral("该类别下有子类，请删除子类后再删除该类别。")));
    // Both seeded rows must remain: a count of 1 or 0 would mean the refusal message appeared but
    // something was deleted anyway.
    EXPECT_EQ(con().scalar(QStringLiteral("SELECT COUNT(*) FROM ZlSpClass")).toInt(), 2);
}

TEST_F(BasicDataMenu, AddRebuildsTheTreeWithTheRootSelected)
{
    auto *page = open<TfrmZlCustomClass>("mmCustomClass");
    ASSERT_NE(page, nullptr);
    page->tvClass->setCurrentItem(page->tvClass->topLevelItem(0));
    dialogs->inputs = {QStringLiteral("批发客户")};
    page->btnAddSub->click();
    // Looked up again after the click, since items from before a rebuild may no longer exist.
    ASSERT_NE(node(page->tvClass, QStringLiteral("批发客户")), nullptr);
    EXPECT_EQ(page->tvClass->currentItem(), page->tvClass->topLevelItem(0));
    EXPECT_EQ(page->tvClass->topLevelItem(0)->text(0), QStringLiteral("所有类别"));
}

// A category page applies no rights of its own: a denied button right leaves its button.
TEST_F(BasicDataMenu, CategoryPageAppliesNoButtonRights)
{
    int key = -1;
    const int parent = [] {
        for (const auto &e : RightsCatalog::entries())
            if (e.ModuleEnName.compare(QStringLiteral("mmEmpClass"), Qt::CaseInsensitive) == 0)
                return e.MainKey;
        return -1;
    }();
    // The button name alone is not enough, so the entry must also sit under the mmEmpClass module
    // through UpKey. If nothing matches, key stays -1 and the assertion below stops the test.
    for (const auto &e : RightsCatalog::entries())
        if (e.UpKey == parent && e.ModuleEnName.compare(QStringLiteral("btnDel"), Qt::CaseInsensitive) == 0)
            key = e.MainKey;
    ASSERT_GE(key, 0);
    G.LoginUserCode = QStringLiteral("admin");
    con().exec(QStringLiteral("UPDATE ZlUserModule SET CanPop = 0 WHERE UserCode = :u AND MainKey = :k"),
               {{":u", G.LoginUserCode}, {":k", key}});
    auto *page = open<TfrmZlEmployeeClass>("mmEmpClass");
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(page->btnDel->isEnabled());
    EXPECT_TRUE(page->btnAdd->isEnabled());
}

} // namespace
