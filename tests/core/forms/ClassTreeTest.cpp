/*
 * Drives the category tree functions and the category picker on both database engines, with a real
 * tree widget and the table ZlSpClass behind it. The functions act on the item currently selected,
 * so a test loads the tree, selects an item, calls the function and then reads the table.
 * Questions and messages go through the fixture's dialogs: the answer is put into inputs before
 * the call, and shown() looks for a message after it. Rows written directly to the table appear in
 * the tree only after another LoadClassTree.
 */
#include "core/forms/ClassTree.h"
#include "core/forms/TfrmClassSelect.h"
#include "tests/common/Fixtures.h"
#include "tests/common/Printers.h"

#include <QTreeWidget>

namespace {

class ClassTreeTest : public BothEngines {
protected:
    void SetUp() override
    {
        BothEngines::SetUp();
        // The base set-up can skip or fail the test, and returning from it does not stop this
        // method. Without the check the statement below would run with no usable database.
        if (IsSkipped() || HasFatalFailure())
            return;
        // Plays the table whose records refer to categories; DelClassItem is given its name to
        // look for uses.
        con().exec(QStringLiteral("CREATE TABLE TUser (ClassID INTEGER)"));
    }
    int addClass(int parent, const QString &name)
    {
        con().exec(QStringLiteral("INSERT INTO ZlSpClass (ParentID, ClassName) VALUES (:p, :n)"),
                   {{":p", parent}, {":n", name}});
        // The highest MainID is the row just added, as long as the numbers grow and nobody else
        // inserts in between.
        return con().scalar(QStringLiteral("SELECT MAX(MainID) FROM ZlSpClass")).toInt();
    }
    // Takes the first match at any depth, so names should be unique within a test. If there is
    // none it returns null and leaves the selection as it was; callers that use the result
    // directly need a name that exists.
    QTreeWidgetItem *select(const QString &name)
    {
        const auto found = tree.findItems(name, Qt::MatchExactly | Qt::MatchRecursive);
        if (found.isEmpty())
            return nullptr;
        tree.setCurrentItem(found.first());
        return found.first();
    }
    int count() { return con().scalar(QStringLiteral("SELECT COUNT(*) FROM ZlSpClass")).toInt(); }
    int parentOf(const QString &name)
    {
        return con().scalar(QStringLiteral("SELECT ParentID FROM ZlSpClass WHERE ClassName = :n"), {{":n", name}}).toInt();
    }
    QTreeWidget tree;
};

TEST_P(ClassTreeTest, EmptyTableShowsOnlyTheSelectedRoot)
{
    // The root is not a row of the table, so it is there even when the table is empty. It is also
    // made current, which gives the functions a selection to work on.
    LoadClassTree(QStringLiteral("ZlSpClass"), &tree);
    ASSERT_EQ(tree.topLevelItemCount(), 1);
    EXPECT_EQ(tree.topLevelItem(0)->text(0), QStringLiteral("所有类别"));
    EXPECT_EQ(tree.topLevelItem(0)->childCount(), 0);
    EXPECT_EQ(tree.currentItem(), tree.topLevelItem(0));
}

TEST_P(ClassTreeTest, NewCategoriesGoBesideOrUnderTheSelectedOne)
{
    const int top = addClass(0, QStringLiteral("五金"));
    addClass(top, QStringLiteral("螺丝"));
    LoadClassTree(QStringLiteral("ZlSpClass"), &tree);
    ASSERT_EQ(select(QStringLiteral("螺丝"))->parent()->text(0), QStringLiteral("五金"));

    struct Case {
        const char *selected;   // nullptr: the root
        bool sub;
        const char *name;
        // The ParentID expected in the table. A sibling takes the parent of the selected item, a
        // child takes the selected item's own ID, and 0 stands for the root.
        int parent;
    };
    const Case cases[] = {
        {"五金", false, "电器", 0},       // sibling of a top-level category
        {"螺丝", false, "螺母", top},     // sibling of a second-level one
        {nullptr, true, "工具", 0},       // child of the root: a top-level category
        {"五金", true, "O'Neil垫片", top},  // stored as typed
    };
    for (const Case &c : cases) {
        if (c.selected)
            select(QString::fromUtf8(c.selected));
        else
            tree.setCurrentItem(tree.topLevelItem(0));
        // The answer must be waiting before the call, because the function asks for the name while
        // it runs.
        dialogs->inputs = {QString::fromUtf8(c.name)};
        if (c.sub)
            AddSubClassItem(QStringLiteral("ZlSpClass"), &tree);
        else
            AddSameClass(QStringLiteral("ZlSpClass"), &tree);
        EXPECT_EQ(parentOf(QString::fromUtf8(c.name)), c.parent) << c.name;
        // The next case selects from a tree that matches the table again.
        LoadClassTree(QStringLiteral("ZlSpClass"), &tree);
    }
    // Two categories from the start and four added by the cases.
    EXPECT_EQ(count(), 6);
    // The root has no parent to put a sibling under, so the request is refused and the count stays
    // at 6.
    tree.setCurrentItem(tree.topLevelItem(0));
    AddSameClass(QStringLiteral("ZlSpClass"), &tree);
    EXPECT_TRUE(dialogs->shown(QStringLiteral("当前选中的已是系统项级分类。。。请您新增下级分类")));
    EXPECT_EQ(count(), 6);
}

TEST_P(ClassTreeTest, RenameToTheSameNameOrBlanksChangesNothing)
{
    addClass(0, QStringLiteral("五金"));
    LoadClassTree(QStringLiteral("ZlSpClass"), &tree);
    // The first answer is the old name once its blank is trimmed, the second is empty once
    // trimmed. Neither may reach the table.
    for (const char *answer : {"五金 ", "   "}) {
        select(QStringLiteral("五金"));
        dialogs->inputs = {QString::fromUtf8(answer)};
        EditClassItem(QStringLiteral("ZlSpClass"), &tree);
        EXPECT_EQ(con().scalar(QStringLiteral("SELECT ClassName FROM ZlSpClass")).toString(), QStringLiteral("五金"));
    }
    select(QStringLiteral("五金"));
    // A really different name is stored, which shows that the two answers above were turned down
    // for their content.
    dialogs->inputs = {QStringLiteral("工具")};
    EditClassItem(QStringLiteral("ZlSpClass"), &tree);
    EXPECT_EQ(con().scalar(QStringLiteral("SELECT ClassName FROM ZlSpClass")).toString(), QStringLiteral("工具"));
}

TEST_P(ClassTreeTest, DeleteRefusesParentsAndUsedCategories)
{
    const int top = addClass(0, QStringLiteral("五金"));
    const int used = addClass(top, QStringLiteral("螺丝"));
    addClass(top, QStringLiteral("螺母"));
    con().exec(QStringLiteral("INSERT INTO TUser (ClassID) VALUES (:c)"), {{":c", used}});
    // The parent is also "used" by nobody, so the child check must come first.
    LoadClassTree(QStringLiteral("ZlSpClass"), &tree);

    select(QStringLiteral("五金"));
    DelClassItem(QStringLiteral("ZlSpClass"), QStringLiteral("TUser"), &tree);
    EXPECT_TRUE(dialogs->shown(QStringLiteral("该类别下有子类，请删除子类后再删除该类别。")));
    select(QStringLiteral("螺丝"));
    DelClassItem(QStringLiteral("ZlSpClass"), QStringLiteral("TUser"), &tree);
    EXPECT_TRUE(dialogs->shown(QStringLiteral("该类别已经被相关的资料表引用，请删除相关的资料后再删除该类目。")));
    // Both refusals left the table alone: the parent, the used category and the free one are still
    // there.
    EXPECT_EQ(count(), 3);

    // It has neither children nor records that use it, so it is the one that can go.
    select(QStringLiteral("螺母"));
    DelClassItem(QStringLiteral("ZlSpClass"), QStringLiteral("TUser"), &tree);
    EXPECT_EQ(count(), 2);
    tree.setCurrentItem(tree.topLevelItem(0));
    DelClassItem(QStringLiteral("ZlSpClass"), QStringLiteral("TUser"), &tree);
    EXPECT_TRUE(dialogs->shown(QStringLiteral("顶级分类不能删除。")));
}

// Two workstations: B deletes an empty category that A still shows; A's sub-category under it
// is refused with a message and stores nothing. A book that already holds such an orphan
// lists it under the root, where it can be deleted, and every category after it whole.
TEST_P(ClassTreeTest, ACategoryDeletedElsewhereTakesNoSubCategoryAndAnOrphanStandsUnderTheRoot)
{
    const int top = addClass(0, QStringLiteral("五金"));
    const int gone = addClass(top, QStringLiteral("旧类"));
    LoadClassTree(QStringLiteral("ZlSpClass"), &tree);
    // A second connection plays the other workstation. The tree here is not told of the deletion
    // and keeps the item.
    db::Connection other;
    other.open(con().params());
    other.exec(QStringLiteral("DELETE FROM ZlSpClass WHERE MainID = :id"), {{":id", gone}});
    ASSERT_NE(select(QStringLiteral("旧类")), nullptr);
    dialogs->inputs = {QStringLiteral("新子类")};
    // The item is still in the tree, so only a look into the table can show that the parent is
    // gone.
    AddSubClassItem(QStringLiteral("ZlSpClass"), &tree);
    EXPECT_TRUE(dialogs->shown(QStringLiteral("上级类别已不存在（可能已被其他用户删除），不能在其下增加分类。")));
    EXPECT_EQ(count(), 1);

    // Written directly, since AddSubClassItem has just refused to make such a row.
    con().exec(QStringLiteral("INSERT INTO ZlSpClass (ParentID, ClassName) VALUES (:p, '孤儿')"), {{":p", gone}});
    // Added after the orphan, so these get higher IDs. They show that loading goes on past the
    // orphan and still builds the levels below it.
    const int later = addClass(top, QStringLiteral("后来"));
    addClass(later, QStringLiteral("后来之子"));
    // Drops the refusal shown above, so the check after loading sees only what the load itself
    // brings up.
    dialogs->clear();
    LoadClassTree(QStringLiteral("ZlSpClass"), &tree);
    EXPECT_TRUE(dialogs->prompts.empty()) << dialogs->texts().join(u'|').toStdString();
    ASSERT_NE(select(QStringLiteral("孤儿")), nullptr);
    EXPECT_EQ(select(QStringLiteral("孤儿"))->parent(), tree.topLevelItem(0));
    ASSERT_NE(select(QStringLiteral("后来之子")), nullptr);
    EXPECT_EQ(select(QStringLiteral("后来之子"))->parent()->text(0), QStringLiteral("后来"));
    select(QStringLiteral("孤儿"));
    DelClassItem(QStringLiteral("ZlSpClass"), QStringLiteral("TUser"), &tree);
    // Four rows were there (五金, 孤儿, 后来, 后来之子); deleting the orphan leaves three.
    EXPECT_EQ(count(), 3);
}

TEST_P(ClassTreeTest, PickerReturnsIdAndNameOrNothing)
{
    // The ID is given explicitly, so the text expected from the picker, 12)五金, is known in
    // advance.
    con().exec(QStringLiteral("INSERT INTO ZlSpClass (MainID, ParentID, ClassName) VALUES (12, 0, :n)"),
               {{":n", QStringLiteral("五金")}});
    TfrmClassSelect picker;
    picker.LoadTree(QStringLiteral("ZlSpClass"));
    // Nothing has been picked since loading, so the root is still current and Yes is refused.
    picker.btnYesClick();
    EXPECT_TRUE(dialogs->shown(QStringLiteral("顶级分类不能选择。")));
    const auto found = picker.TreeView1->findItems(QStringLiteral("五金"), Qt::MatchExactly | Qt::MatchRecursive);
    ASSERT_EQ(found.size(), 1);
    picker.TreeView1->setCurrentItem(found.first());
    picker.btnYesClick();
    EXPECT_EQ(picker.GetClass(), QStringLiteral("12)五金"));
    // No also discards a choice that Yes had already accepted.
    picker.btnNo->click();
    EXPECT_EQ(picker.GetClass(), QString());
}

INSTANTIATE_BOTH_ENGINES(ClassTreeTest);

} // namespace
