/*
 * Checks how operators' rights are stored, who may change them and how they reach menus, forms and
 * the rights page. A right is a row of ZlUserModule, found by UserCode and MainKey, with CanPop 1
 * for a tick, and UpKey naming the row above it. Tests change these rows through OperatorStore,
 * through the page and its dialog, or by plain SQL to set a scene. The page and the checks of dm
 * answer for the operator in G.LoginUserCode, so that is set before they are used. Answers to
 * questions are queued before the click that asks them.
 */
#include "core/system/Crypto.h"
#include "core/system/Globals.h"
#include "core/data/Tdm.h"
#include "platform/db/Query.h"
#include "shell/OperatorStore.h"
#include "shell/RightsCatalog.h"
#include "shell/TfrmEditUser.h"
#include "shell/TfrmUserManager.h"
#include "core/forms/TfrmBaseBaseInfoInput.h"
#include "tests/common/Fixtures.h"
#include "tests/shell/ModalDriver.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

namespace {

// Operators are added through OperatorStore, which also creates their rights rows. Single rights
// are then set by SQL, which goes round the checks of saveRights() on who may grant what.
class OperatorRights : public AccountSetTest {
protected:
    // Other tests rely on these defaults: the password "pw" and the question are compared again
    // after a change that should have kept them.
    void addOperator(const QString &code, const QString &password = QStringLiteral("pw"), int state = 1)
    {
        OperatorStore::NewOperator op;
        op.code = code;
        op.name = QStringLiteral("员工") + code;
        op.password = password;
        op.useState = state;
        op.question = QStringLiteral("我的生日是多少");
        op.answer = QStringLiteral("0101");
        OperatorStore::addOperator(con(), op);
    }
    // Control names such as btnSave occur under several items, so a parent has to be given to pick
    // the right one. Without a parent the first entry of that name wins. An unknown name fails the
    // test and gives -1, which matches no row.
    int keyOf(const QString &name, const QString &parent = {})
    {
        for (const auto &e : RightsCatalog::entries()) {
            if (e.ModuleEnName.compare(name, Qt::CaseInsensitive) != 0)
                continue;
            // The parent is looked up by the same function without a parent of its own, so it is
            // the first entry with that name.
            if (parent.isEmpty() || e.UpKey == keyOf(parent))
                return e.MainKey;
        }
        ADD_FAILURE() << "no catalogue entry " << name.toStdString();
        return -1;
    }
    // An UPDATE changes nothing where there is no row, so the operator has to be added first.
    void setRight(const QString &code, int mainKey, int canPop)
    {
        con().exec(QStringLiteral("UPDATE ZlUserModule SET CanPop = :c WHERE UserCode = :u AND MainKey = :k"),
                   {{":c", canPop}, {":u", code}, {":k", mainKey}});
    }
    // Ticks the rows at the top of the tree, those with UpKey 0. Without this a cleared module
    // would deny every item under it, whatever the item's own row says.
    void tickModules(const QString &code)
    {
        con().exec(QStringLiteral("UPDATE ZlUserModule SET CanPop = 1 WHERE UserCode = :u AND UpKey = 0"), {{":u", code}});
    }
    // Gives the key of the row directly above an item. Entries with another IfForm are passed
    // over, so a control of the same name is not taken for the item. Unlike keyOf(), it reports no
    // failure when it returns -1.
    int moduleOf(const QString &item)
    {
        for (const auto &e : RightsCatalog::entries())
            if (e.IfForm == 1 && e.ModuleEnName.compare(item, Qt::CaseInsensitive) == 0)
                return e.UpKey;
        return -1;
    }
    // 0 stands for a refused right, but toInt() also makes 0 of a null value, so a check for 0
    // does not prove that the row exists.
    int canPop(const QString &code, int mainKey)
    {
        return con().scalar(QStringLiteral("SELECT CanPop FROM ZlUserModule WHERE UserCode = :u AND MainKey = :k"),
                            {{":u", code}, {":k", mainKey}}).toInt();
    }
    int count(const QString &sql, const db::Binds &b = {}) { return con().scalar(sql, b).toInt(); }
    // The body is shared by two tests, which run it on different databases.
    void twoWorkstations();
    // Column 0 holds the operator's code. The result is -1 when the code is not listed, which the
    // delete test uses to see that a row is gone.
    static int rowOfCode(TfrmUserManager &page, const QString &code)
    {
        for (int r = 0; r < page.DBGrid->rowCount(); ++r)
            if (page.DBGrid->item(r, 0)->text() == code)
                return r;
        return -1;
    }
};

TEST_F(OperatorRights, TemplateHoldsCatalogueAndAdministratorWithAllRights)
{
    // The catalogue in the code is the measure: the database must hold as many entries, and the
    // administrator as many ticked rows.
    const int entries = int(RightsCatalog::entries().size());
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM ZlFunModule")), entries);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM ZlUserModule WHERE UserCode = 'admin' AND CanPop = 1")), entries);
    EXPECT_GT(count(QStringLiteral("SELECT COUNT(*) FROM ZlFunModule WHERE IfForm = 1 AND ModuleEnName = 'mmOperMan'")), 0);
    // Parents come before children when listed by UpKey.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM ZlFunModule WHERE MainKey <= UpKey")), 0);
    // Each row below the top needs an existing parent. As a parent's key is also smaller than its
    // child's, the rows form a tree without loops.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM ZlFunModule f WHERE UpKey <> 0 AND NOT EXISTS "
                                   "(SELECT 1 FROM ZlFunModule p WHERE p.MainKey = f.UpKey)")), 0);
    const QString stored = con().scalar(QStringLiteral("SELECT UserPassWord FROM ZlUserInfo WHERE UserCode = 'admin'")).toString();
    // The administrator starts with an empty password, and even that is stored as a hash and not
    // as an empty text.
    EXPECT_TRUE(Crypto::isHashed(stored));
    EXPECT_TRUE(Crypto::verifyPassword(stored, QString()));
}

TEST_F(OperatorRights, NewOperatorStartsWithEveryRightRefusedAndHashedSecrets)
{
    addOperator(QStringLiteral("u1"), QStringLiteral("abc"));
    // One row per catalogue entry is needed because later changes update rows; a missing row would
    // leave a right that a plain UPDATE cannot grant.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM ZlUserModule WHERE UserCode = 'u1'")),
              count(QStringLiteral("SELECT COUNT(*) FROM ZlFunModule")));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM ZlUserModule WHERE UserCode = 'u1' AND CanPop <> 0")), 0);
    db::Query q(con(), QStringLiteral("SELECT UserPassWord, UserDaan FROM ZlUserInfo WHERE UserCode = 'u1'"));
    q.exec();
    ASSERT_TRUE(q.next());
    EXPECT_TRUE(Crypto::isHashed(q.str("UserPassWord")));
    // The recovery answer is hashed just like the password.
    EXPECT_TRUE(Crypto::isHashed(q.str("UserDaan")));
}

TEST_F(OperatorRights, FailedRightsRowLeavesNeitherOperatorNorRows)
{
    // The trigger lets rows with keys up to 50000 in and fails on a higher one, so the operator
    // and part of the rights may already be written. ABORT undoes just the failing statement in
    // SQLite; the rest disappears only if the store rolls its transaction back.
    con().exec(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON ZlUserModule WHEN NEW.MainKey > 50000 "
                              "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    EXPECT_THROW(addOperator(QStringLiteral("u1")), db::DbError);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM ZlUserInfo WHERE UserCode = 'u1'")), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM ZlUserModule WHERE UserCode = 'u1'")), 0);
}

// Rights are tied to the operator by code alone, so rows left behind would belong to a later
// operator given the same code.
TEST_F(OperatorRights, DeleteRemovesOperatorAndRights)
{
    addOperator(QStringLiteral("u1"));
    OperatorStore::deleteOperator(con(), QStringLiteral("u1"));
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM ZlUserInfo WHERE UserCode = 'u1'")), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM ZlUserModule WHERE UserCode = 'u1'")), 0);
}

TEST_F(OperatorRights, ChangeWithEmptyPasswordKeepsItAndPlainValueIsReplacedOnChange)
{
    addOperator(QStringLiteral("u1"), QStringLiteral("abc"));
    // Only the code and the name are set. The empty password and question have to mean "leave as
    // it is", not "make empty".
    OperatorStore::OperatorChange ch;
    ch.code = QStringLiteral("u1");
    ch.name = QStringLiteral("新名字");
    // The last argument is the operator as it was read before the change. Dereferencing it needs
    // an operator that exists.
    EXPECT_EQ(OperatorStore::changeOperator(con(), ch, *OperatorStore::findByCode(con(), QStringLiteral("u1"))),
              OperatorStore::ChangeResult::Done);
    EXPECT_TRUE(OperatorStore::passwordMatches(con(), QStringLiteral("u1"), QStringLiteral("abc")));
    EXPECT_EQ(OperatorStore::findByCode(con(), QStringLiteral("u1"))->question, QStringLiteral("我的生日是多少"));

    // A row of an older account set: plain values are accepted, and hashed at the next save.
    con().exec(QStringLiteral("UPDATE ZlUserInfo SET UserPassWord = 'old ', UserDaan = 'ans' WHERE UserCode = 'u1'"));
    // The stored value is "old " with a trailing space, yet "old" matches.
    EXPECT_TRUE(OperatorStore::passwordMatches(con(), QStringLiteral("u1"), QStringLiteral("old")));
    // The name is the one given by the change above, and the answer is still compared with its
    // plain stored form.
    EXPECT_TRUE(OperatorStore::recoveryMatch(con(), QStringLiteral("新名字"), QStringLiteral("我的生日是多少"),
                                             QStringLiteral("ans")).has_value());
    // The spaces around the new password are dropped, so "new" matches below. The same save also
    // replaces the plain recovery answer by its hash.
    OperatorStore::setPassword(con(), QStringLiteral("u1"), QStringLiteral(" new "));
    db::Query q(con(), QStringLiteral("SELECT UserPassWord, UserDaan FROM ZlUserInfo WHERE UserCode = 'u1'"));
    q.exec();
    ASSERT_TRUE(q.next());
    EXPECT_TRUE(Crypto::isHashed(q.str("UserPassWord")));
    EXPECT_TRUE(Crypto::isHashed(q.str("UserDaan")));
    EXPECT_TRUE(OperatorStore::passwordMatches(con(), QStringLiteral("u1"), QStringLiteral("new")));
    EXPECT_FALSE(OperatorStore::passwordMatches(con(), QStringLiteral("u1"), QStringLiteral("old")));
}

TEST_F(OperatorRights, RightsSaveIsOneTransaction)
{
    addOperator(QStringLiteral("u1"));
    const int first = keyOf(QStringLiteral("mmSysSet"));
    const int second = keyOf(QStringLiteral("mmSXCH"));
    // Only the row of the second right is refused; the update of the first would succeed if it
    // stood alone.
    con().exec(QStringLiteral("CREATE TRIGGER refuse BEFORE UPDATE ON ZlUserModule WHEN NEW.MainKey = %1 "
                              "BEGIN SELECT RAISE(ABORT, 'refused'); END").arg(second));
    EXPECT_THROW(OperatorStore::saveRights(con(), QStringLiteral("admin"), QStringLiteral("u1"),
                                           {{first, true}, {second, true}}),
                 db::DbError);
    // The first right has to be back at 0 whichever of the two rows was written first.
    EXPECT_EQ(canPop(QStringLiteral("u1"), first), 0);
    // With the trigger gone the same call goes through. That shows the failure came from the
    // trigger and not from a rule on who may grant; an empty string means nothing was refused.
    con().exec(QStringLiteral("DROP TRIGGER refuse"));
    EXPECT_EQ(OperatorStore::saveRights(con(), QStringLiteral("admin"), QStringLiteral("u1"),
                                        {{first, true}, {second, true}}),
              QString());
    EXPECT_EQ(canPop(QStringLiteral("u1"), first), 1);
    EXPECT_EQ(canPop(QStringLiteral("u1"), second), 1);
}

TEST_F(OperatorRights, WhoMayStoreWhichRights)
{
    addOperator(QStringLiteral("u1"));
    addOperator(QStringLiteral("u2"));
    const int held = keyOf(QStringLiteral("mmSXCH"));
    const int notHeld = keyOf(QStringLiteral("mmCKJH"));
    setRight(QStringLiteral("u1"), held, 1);
    // u1 is given the rights page and its Save button, and is still refused below: holding the
    // button does not make an operator an administrator.
    setRight(QStringLiteral("u1"), keyOf(QStringLiteral("mmOperMan")), 1);
    setRight(QStringLiteral("u1"), keyOf(QStringLiteral("btnSave"), QStringLiteral("mmOperMan")), 1);

    // The two names are compared differently. As a target, "ADMIN" counts as the built-in
    // operator, so even admin is refused; as the signed-in operator, "Admin" does not count as the
    // administrator. Both ways lead to a refusal.
    struct Case {
        const char *signedIn, *target;
        // Maps the MainKey of a right to the tick wanted for it.
        QMap<int, bool> checked;
        QString refusal;
    } cases[] = {
        {"u1", "admin", {{held, true}}, OperatorStore::Text::SaveBuiltIn},
        {"admin", "ADMIN", {{held, false}}, OperatorStore::Text::SaveBuiltIn},
        {"u1", "u2", {{held, true}}, OperatorStore::Text::SaveOther},
        // "Admin" is not the administrator: the code must be exactly "admin".
        {"Admin", "u2", {{held, true}}, OperatorStore::Text::SaveOther},
        {"u1", "u1", {{held, true}, {notHeld, true}}, OperatorStore::Text::GrantNotHeld},
    };
    for (const Case &c : cases) {
        const QString r = OperatorStore::saveRights(con(), QString::fromLatin1(c.signedIn), QString::fromLatin1(c.target), c.checked);
        // Only the start is compared, so a refusal may go on with details after its fixed text.
        EXPECT_TRUE(r.startsWith(c.refusal)) << c.signedIn << " -> " << c.target << ": " << r.toStdString();
    }
    // No refused call may have written anything. The second case asked to clear a right of the
    // administrator, and it is still 1.
    EXPECT_EQ(canPop(QStringLiteral("u1"), notHeld), 0);
    EXPECT_EQ(canPop(QStringLiteral("u2"), held), 0);
    EXPECT_EQ(canPop(QStringLiteral("admin"), held), 1);

    // Lowering one's own rights is allowed; so is keeping what one holds.
    EXPECT_EQ(OperatorStore::saveRights(con(), QStringLiteral("u1"), QStringLiteral("u1"), {{held, false}, {notHeld, false}}),
              QString());
    EXPECT_EQ(canPop(QStringLiteral("u1"), held), 0);
    // Once lowered, it cannot be raised back by oneself.
    EXPECT_FALSE(OperatorStore::saveRights(con(), QStringLiteral("u1"), QStringLiteral("u1"), {{held, true}}).isEmpty());
    // The refusal rests on the stored rights of this moment, not on those u1 had at the start of
    // the test.
    EXPECT_EQ(canPop(QStringLiteral("u1"), held), 0);
}

TEST_F(OperatorRights, PageRefusesRaisingOwnRights)
{
    addOperator(QStringLiteral("u1"));
    // Eight ticks in all: the module, the item mmOperMan and six buttons under it. The number is
    // compared with the tree and with the database below.
    setRight(QStringLiteral("u1"), moduleOf(QStringLiteral("mmOperMan")), 1);
    setRight(QStringLiteral("u1"), keyOf(QStringLiteral("mmOperMan")), 1);
    for (const char *b : {"btnSave", "btnSelectAll", "btnAdd", "btnMod", "btnDel", "btnClean"})
        setRight(QStringLiteral("u1"), keyOf(QString::fromLatin1(b), QStringLiteral("mmOperMan")), 1);
    addOperator(QStringLiteral("u2"));
    // Set before the page is built, so the page works for u1 from its first load.
    G.LoginUserCode = QStringLiteral("u1");

    TfrmUserManager page;
    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
    // The built-in administrator, u1 and u2.
    ASSERT_EQ(page.DBGrid->rowCount(), 3);
    auto rowOf = [&page](const QString &code) { return rowOfCode(page, code); };
    page.selectRow(rowOf(QStringLiteral("u1")));
    page.LoadUserRights(QStringLiteral("u1"));
    int checked = 0;
    // The iterator walks the nodes of all levels, not just the top ones, and each ticked node adds
    // 1.
    for (QTreeWidgetItemIterator it(page.TVQX); *it; ++it)
        checked += (*it)->checkState(0) == Qt::Checked;
    EXPECT_EQ(checked, 8);

    // Ticks every node, including rights u1 does not hold, which makes the save an attempt to
    // raise its own rights.
    QTest::mouseClick(page.btnSelectAll, Qt::LeftButton);
    dialogs->answers = {true};
    QTest::mouseClick(page.btnSave, Qt::LeftButton);
    ASSERT_FALSE(dialogs->prompts.empty());
    // The last message counts, because the question answered with yes may have come before the
    // refusal.
    EXPECT_TRUE(dialogs->prompts.back().text.startsWith(OperatorStore::Text::GrantNotHeld));
    // Still 8: the save is refused as a whole and does not store the part u1 would be entitled to.
    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM ZlUserModule WHERE UserCode = 'u1' AND CanPop = 1")), 8);

    // Another operator's rows: refused before any question.
    dialogs->clear();
    page.selectRow(rowOf(QStringLiteral("u2")));
    QTest::mouseClick(page.btnSave, Qt::LeftButton);
    EXPECT_TRUE(dialogs->shown(OperatorStore::Text::SaveOther));
    // u1 holds the right to btnDel, yet deleting an operator is left to the administrator.
    QTest::mouseClick(page.btnDel, Qt::LeftButton);
    EXPECT_TRUE(dialogs->shown(QStringLiteral("不是系统管理员，不能删除操作员，请用系统管理员登陆再操作。")));
}

// Two administrators on two workstations: the rights page and the operator dialog write only
// what their user changed; a change of the other is never undone, and a tick both changed is
// refused and shown as it now stands.
void OperatorRights::twoWorkstations()
{
    addOperator(QStringLiteral("u1"));
    G.LoginUserCode = QStringLiteral("admin");
    const QString u1 = QStringLiteral("u1");
    // Four rights with different fates: the other workstation clears "taken" and grants "given",
    // this page ticks "mine", and "later" is first part of a refused save and then stored alone.
    const int taken = keyOf(QStringLiteral("mmSXCH")), given = keyOf(QStringLiteral("mmSXTH")),
              mine = keyOf(QStringLiteral("mmCKJH")), later = keyOf(QStringLiteral("mmCKTH"));
    setRight(u1, taken, 1);
    // A connection of its own plays the other workstation, so its writes reach the database
    // without the page hearing of them.
    db::Connection other;
    other.open(con().params());
    auto theirs = [&](int key, int canPop) {
        other.exec(QStringLiteral("UPDATE ZlUserModule SET CanPop = :c WHERE UserCode = 'u1' AND MainKey = :k"),
                   {{":c", canPop}, {":k", key}});
    };

    TfrmUserManager page;
    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
    page.selectRow(rowOfCode(page, u1));
    // Finds a node by the MainKey kept in its user data. It is searched for at each use, since the
    // page may have rebuilt the tree and an old pointer would then be stale.
    auto node = [&](int key) -> QTreeWidgetItem * {
        for (QTreeWidgetItemIterator it(page.TVQX); *it; ++it)
            if ((*it)->data(0, Qt::UserRole).toInt() == key)
                return *it;
        ADD_FAILURE() << "no node " << key;
        return nullptr;
    };
    // Clears the recorder first, so a later check sees the messages of this press alone.
    auto save = [&] {
        dialogs->clear();
        dialogs->answers = {true};
        QTest::mouseClick(page.btnSave, Qt::LeftButton);
    };
    // Both changes come after the page has loaded, so its tree still shows "taken" ticked and
    // "given" clear. A save of the whole tree would put both back.
    theirs(taken, 0);
    theirs(given, 1);
    node(mine)->setCheckState(0, Qt::Checked);
    save();
    // Only the tick set here was written; the two changes of the other workstation stand.
    EXPECT_EQ(canPop(u1, taken), 0);
    EXPECT_EQ(canPop(u1, given), 1);
    EXPECT_EQ(canPop(u1, mine), 1);
    // Pressed again with nothing changed since: nothing refused, nothing written.
    save();
    EXPECT_FALSE(dialogs->shown(TfrmBaseBaseInfoInput::changedShownText()));
    EXPECT_EQ(canPop(u1, taken), 0);

    // The page still shows the right the other took away; clearing it as well is a change of
    // a tick changed elsewhere: refused whole, then shown as stored.
    node(taken)->setCheckState(0, Qt::Unchecked);
    // This tick conflicts with nothing, but it is part of the same save. It shows that one
    // conflict stops the others too.
    node(later)->setCheckState(0, Qt::Checked);
    save();
    EXPECT_TRUE(dialogs->shown(TfrmBaseBaseInfoInput::changedShownText()));
    EXPECT_EQ(canPop(u1, later), 0);
    // After the refusal the tree is loaded again: "given" now appears ticked, and the unsaved tick
    // on "later" is gone.
    EXPECT_EQ(node(taken)->checkState(0), Qt::Unchecked);
    EXPECT_EQ(node(given)->checkState(0), Qt::Checked);
    EXPECT_EQ(node(later)->checkState(0), Qt::Unchecked);
    // The page now compares with the fresh values, so the same tick is stored without a conflict.
    node(later)->setCheckState(0, Qt::Checked);
    save();
    EXPECT_EQ(canPop(u1, later), 1);
    EXPECT_EQ(canPop(u1, given), 1);

    // The operator dialog: disabled and described elsewhere while it is open, renamed here.
    TfrmEditUser dlg;
    ASSERT_TRUE(dlg.prepareEdit(u1));
    // The dialog has already read the operator, so its state and note fields are out of date when
    // it saves.
    other.exec(QStringLiteral("UPDATE ZlUserInfo SET UseState = 0, UserNote = '已离职' WHERE UserCode = 'u1'"));
    dlg.edtName->setText(QStringLiteral("新名字"));
    dialogs->clear();
    dlg.save();
    EXPECT_TRUE(dlg.saved());
    const auto op = OperatorStore::findByCode(con(), u1);
    ASSERT_TRUE(op);
    EXPECT_EQ(op->name, QStringLiteral("新名字"));
    // The state and the note keep the other workstation's values, since just the name was changed
    // in this dialog.
    EXPECT_EQ(op->useState, 0);
    EXPECT_EQ(op->note, QStringLiteral("已离职"));
    // The password fields were left empty, so the password from addOperator() still holds.
    EXPECT_TRUE(OperatorStore::passwordMatches(con(), u1, QStringLiteral("pw")));
}

TEST_F(OperatorRights, TwoWorkstationsUndoNoChangeOfTheOther) { twoWorkstations(); }

TEST_F(OperatorRights, TwoWorkstationsUndoNoChangeOfTheOtherOnPostgres)
{
    REQUIRE_PG();
    // The switch comes first, because twoWorkstations() adds its operator through con() and opens
    // the second connection with the same parameters.
    usePostgres();
    twoWorkstations();
}

TEST_F(OperatorRights, MenuPopAppliesItemRowsToSecondLevelOnly)
{
    addOperator(QStringLiteral("u1"));
    G.LoginUserCode = QStringLiteral("u1");
    // The modules are ticked so that each result below comes from the item's own row.
    tickModules(QStringLiteral("u1"));
    setRight(QStringLiteral("u1"), keyOf(QStringLiteral("mmSXCH")), 1);
    // For a menu item only 1 grants, so 2 leaves it disabled. For a control inside a form 2 does
    // not refuse; btnView in the next test shows that.
    setRight(QStringLiteral("u1"), keyOf(QStringLiteral("mmSXTH")), 2);

    QMenuBar bar;
    // The object names, not the captions, link the actions to the rights rows.
    QMenu *top = bar.addMenu(QStringLiteral("进销管理"));
    top->setObjectName(QStringLiteral("mmJXGL"));
    auto add = [](QMenu *m, const char *name) {
        QAction *a = m->addAction(QString::fromLatin1(name));
        a->setObjectName(QString::fromLatin1(name));
        return a;
    };
    QAction *allowed = add(top, "MMSXCH");   // differs in letter case only
    QAction *two = add(top, "mmSXTH");
    QAction *refused = add(top, "mmCKJH");
    QAction *noRow = add(top, "mmNoSuchItem");
    // Disabled beforehand, so the check can tell an untouched item from one that was enabled for
    // having no row.
    noRow->setEnabled(false);
    QMenu *sub = top->addMenu(QStringLiteral("更多"));
    // Its row is 0, so it would be disabled if the submenu were searched as well.
    QAction *deep = add(sub, "mmCKTH");
    // Starts disabled, so MenuPop() has to enable it actively and not merely leave it alone.
    allowed->setEnabled(false);

    dm->MenuPop(&bar);
    EXPECT_TRUE(allowed->isEnabled());
    EXPECT_FALSE(two->isEnabled());
    EXPECT_FALSE(refused->isEnabled());
    EXPECT_FALSE(noRow->isEnabled());   // designed state kept
    EXPECT_TRUE(deep->isEnabled());     // third level untouched
    EXPECT_TRUE(dm->CanUse(QStringLiteral("mmsxch")));
    EXPECT_FALSE(dm->CanUse(QStringLiteral("mmCKJH")));
    // An item without a row is not refused.
    EXPECT_TRUE(dm->CanUse(QStringLiteral("mmNoSuchItem")));

    // An operator without rows keeps every item as designed.
    G.LoginUserCode = QStringLiteral("nobody");
    // The first MenuPop() disabled this item. It is enabled by hand, so a second refusal would
    // show.
    refused->setEnabled(true);
    dm->MenuPop(&bar);
    EXPECT_TRUE(refused->isEnabled());
}

TEST_F(OperatorRights, ModuleIfTrueDisablesRefusedControlsOfTheItemOnly)
{
    addOperator(QStringLiteral("u1"));
    G.LoginUserCode = QStringLiteral("u1");
    tickModules(QStringLiteral("u1"));
    // Both items are allowed themselves, so the differences below come from the rows of their
    // controls.
    setRight(QStringLiteral("u1"), keyOf(QStringLiteral("mmCKJH")), 1);
    setRight(QStringLiteral("u1"), keyOf(QStringLiteral("mmSXCH")), 1);
    setRight(QStringLiteral("u1"), keyOf(QStringLiteral("btnAdd"), QStringLiteral("mmCKJH")), 1);
    setRight(QStringLiteral("u1"), keyOf(QStringLiteral("btnView"), QStringLiteral("mmCKJH")), 2);
    // Everything else under mmCKJH is 0; under mmSXCH allow btnSh so the parent must matter.
    setRight(QStringLiteral("u1"), keyOf(QStringLiteral("btnSh"), QStringLiteral("mmSXCH")), 1);

    QWidget form;
    // The buttons belong to the form, which deletes them.
    auto button = [&form](const char *name) {
        auto *b = new QPushButton(QString::fromLatin1(name), &form);
        b->setObjectName(QString::fromLatin1(name));
        return b;
    };
    // The four buttons cover the cases: row 1, row 2, row 0 with a name in other letter case, and
    // no row at all.
    QPushButton *add = button("btnAdd");
    QPushButton *view = button("btnView");
    QPushButton *sh = button("BTNSH");
    QPushButton *own = button("btnOwn");
    auto *bar = new QToolBar(&form);
    QAction *del = bar->addAction(QStringLiteral("删除"));
    del->setObjectName(QStringLiteral("btnDel"));
    // The menu has the form as parent but lives on the stack. Being declared after the form it is
    // destroyed first, and so is not deleted twice.
    QMenu popup(&form);
    QAction *popDel = popup.addAction(QStringLiteral("删除记录"));
    popDel->setObjectName(QStringLiteral("btnDel"));

    dm->ModuleIfTrue(QStringLiteral("MMCKJH"), &form);
    EXPECT_TRUE(add->isEnabled());
    EXPECT_TRUE(view->isEnabled());
    // btnSh is ticked under mmSXCH but not under mmCKJH. Looking the control up by name alone
    // could find the wrong row.
    EXPECT_FALSE(sh->isEnabled());
    EXPECT_TRUE(own->isEnabled());
    EXPECT_FALSE(del->isEnabled());
    // It has the same name as the refused toolbar action, but actions of a popup menu are not
    // touched.
    EXPECT_TRUE(popDel->isEnabled());

    // CanUse() has to give the same answers as the controls show, as callers can ask it without
    // having a form.
    EXPECT_TRUE(dm->CanUse(QStringLiteral("mmCKJH"), QStringLiteral("btnAdd")));
    EXPECT_TRUE(dm->CanUse(QStringLiteral("mmCKJH"), QStringLiteral("btnView")));
    EXPECT_FALSE(dm->CanUse(QStringLiteral("mmCKJH"), QStringLiteral("btnSh")));
    EXPECT_TRUE(dm->CanUse(QStringLiteral("mmSXCH"), QStringLiteral("btnSh")));
    EXPECT_TRUE(dm->CanUse(QStringLiteral("mmCKJH"), QStringLiteral("btnOwn")));
}

// A right holds only when its row and every row above it are ticked.
TEST_F(OperatorRights, AClearedRowDeniesEverythingUnderIt)
{
    addOperator(QStringLiteral("u1"));
    // Everything is ticked first, so that just the two rows cleared below can deny anything.
    con().exec(QStringLiteral("UPDATE ZlUserModule SET CanPop = 1 WHERE UserCode = 'u1'"));
    G.LoginUserCode = QStringLiteral("u1");
    const int sales = moduleOf(QStringLiteral("mmSXCH"));
    // The two items need different modules. Under one module, clearing it would deny both, and the
    // case of a cleared item would not be tested.
    ASSERT_NE(sales, moduleOf(QStringLiteral("mmLRCH")));
    setRight(QStringLiteral("u1"), sales, 0);
    setRight(QStringLiteral("u1"), keyOf(QStringLiteral("mmLRCH")), 0);   // an item cleared, its controls ticked

    QMenuBar bar;
    QMenu *top = bar.addMenu(QStringLiteral("进销管理"));
    QAction *sxch = top->addAction(QStringLiteral("销售出货"));
    sxch->setObjectName(QStringLiteral("mmSXCH"));
    QAction *other = top->addAction(QStringLiteral("生产领料"));
    other->setObjectName(QStringLiteral("mmZZ"));
    dm->MenuPop(&bar);
    // The item's own row is still 1; the cleared module above it denies it.
    EXPECT_FALSE(sxch->isEnabled());
    EXPECT_TRUE(other->isEnabled());

    QWidget form;
    auto *add = new QPushButton(&form);
    add->setObjectName(QStringLiteral("btnAdd"));
    dm->ModuleIfTrue(QStringLiteral("mmSXCH"), &form);
    EXPECT_FALSE(add->isEnabled());
    // An empty control asks for the item itself. btnOwn has no row and would be allowed under a
    // permitted item, but here the cleared module denies it as well.
    struct Case {
        const char *item, *control;
        bool allowed;
    } cases[] = {
        {"mmSXCH", "", false}, {"mmSXCH", "btnAdd", false}, {"mmSXCH", "btnOwn", false},
        {"mmLRCH", "", false}, {"mmLRCH", "btnAdd", false},
        {"mmZZ", "", true},  {"mmZZ", "btnAdd", true},
    };
    for (const Case &c : cases)
        EXPECT_EQ(dm->CanUse(QString::fromLatin1(c.item), QString::fromLatin1(c.control)), c.allowed) << c.item << " " << c.control;

    // The rights page greys what the cleared rows deny, and its save says so.
    G.LoginUserCode = QStringLiteral("admin");
    // The page is opened by the administrator, who may change u1's rights.
    TfrmUserManager page;
    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
    page.selectRow(rowOfCode(page, QStringLiteral("u1")));
    auto node = [&page](int key) -> QTreeWidgetItem * {
        for (QTreeWidgetItemIterator it(page.TVQX); *it; ++it)
            if ((*it)->data(0, Qt::UserRole).toInt() == key)
                return *it;
        return nullptr;
    };
    QTreeWidgetItem *item = node(keyOf(QStringLiteral("mmSXCH")));
    QTreeWidgetItem *module = node(sales);
    ASSERT_TRUE(item && module);
    // A tooltip marks a row that is denied from above. mmZZ lies under a ticked module and so has
    // none.
    EXPECT_FALSE(item->toolTip(0).isEmpty());
    EXPECT_TRUE(node(keyOf(QStringLiteral("mmZZ")))->toolTip(0).isEmpty());
    dialogs->clear();
    dialogs->answers = {true};
    // No tick was changed, yet the message still has to point out that some ticked rights have no
    // effect.
    QTest::mouseClick(page.btnSave, Qt::LeftButton);
    ASSERT_FALSE(dialogs->prompts.empty());
    EXPECT_TRUE(dialogs->prompts.back().text.contains(QStringLiteral("其上级模块未勾选，仍不可用")))
        << dialogs->prompts.back().text.toStdString();
    // Ticking the module removes the mark at once, before anything is saved.
    module->setCheckState(0, Qt::Checked);
    EXPECT_TRUE(item->toolTip(0).isEmpty());
}

TEST_F(OperatorRights, EditDialogFiltersCodeAndRefusesBuiltIn)
{
    TfrmEditUser dlg;
    dlg.prepareAdd();
    dlg.show();
    QTest::keyClicks(dlg.edtCode, QStringLiteral("a1"));
    // QTest types only ASCII: the Chinese character arrives as a key with text, and again
    // through the input method.
    QKeyEvent key(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QStringLiteral("中"));
    // sendEvent() delivers the key at once and takes the same way into the field as real typing.
    // The input method below is a separate way in, so it needs a check of its own.
    QApplication::sendEvent(dlg.edtCode, &key);
    QInputMethodEvent ime;
    ime.setCommitString(QStringLiteral("国"));
    QApplication::sendEvent(dlg.edtCode, &ime);
    QTest::keyClicks(dlg.edtCode, QStringLiteral("b"));
    // Both Chinese characters are dropped, and typing goes on normally after them.
    EXPECT_EQ(dlg.edtCode->text(), QStringLiteral("a1b"));
    EXPECT_TRUE(dialogs->shown(QStringLiteral("非法的用户编号。")));
    dialogs->clear();
    // "!" is allowed in a password and "#" is not, so "x!y" remains.
    QTest::keyClicks(dlg.edtPwd1, QStringLiteral("x!y#"));
    EXPECT_EQ(dlg.edtPwd1->text(), QStringLiteral("x!y"));
    EXPECT_TRUE(dialogs->shown(QStringLiteral("非法的密码字符。")));

    // Set directly, past the filter on typed keys. The name is refused in other letter case too,
    // so no second account can pass for the built-in one.
    dlg.edtCode->setText(QStringLiteral("Admin"));
    dlg.edtName->setText(QStringLiteral("某人"));
    dlg.edtPwd1->clear();
    dlg.cbbWen->setEditText(QStringLiteral("我的生日是多少"));
    dlg.edtTi->setText(QStringLiteral("1"));
    dialogs->clear();
    QTest::mouseClick(dlg.btnSave, Qt::LeftButton);
    EXPECT_TRUE(dialogs->shown(QStringLiteral("该用户为系统内置帐户，不能添加，请重新输入。")));
    EXPECT_FALSE(dlg.saved());

    // A note of 256 letters is refused and kept; 255, beyond the first plane counted as one
    // each and spaces around it trimmed, are stored.
    dlg.edtCode->setText(QStringLiteral("u9"));
    // One character outside the basic plane, which takes two units in a QString.
    const QString wide = QString::fromUcs4(U"𠀀");
    // 255 letters and the wide one make 256 characters, one more than allowed.
    dlg.mmNote->setPlainText(QString(255, u'注') + wide);
    dialogs->clear();
    QTest::mouseClick(dlg.btnSave, Qt::LeftButton);
    EXPECT_EQ(dialogs->texts(), QStringList{QStringLiteral("用户描述不能超过255个字符。")});
    EXPECT_FALSE(dlg.saved());
    EXPECT_EQ(dlg.mmNote->toPlainText(), QString(255, u'注') + wide);
    // Focus can be confirmed only when the dialog's window is active, so an inactive window passes
    // this check.
    EXPECT_TRUE(dlg.mmNote->hasFocus() || !dlg.isActiveWindow());
    // 254 letters and the wide one are 255 characters but 256 units of the QString, so a limit
    // based on size() would refuse this note.
    const QString note = QString(254, u'注') + wide;
    // With its three outer spaces the text has 258 characters, so it has to be trimmed before it
    // is counted.
    dlg.mmNote->setPlainText(QStringLiteral("  ") + note + QStringLiteral(" "));
    dialogs->clear();
    QTest::mouseClick(dlg.btnSave, Qt::LeftButton);
    EXPECT_TRUE(dlg.saved());
    EXPECT_EQ(con().scalar(QStringLiteral("SELECT UserNote FROM ZlUserInfo WHERE UserCode = 'u9'")).toString(), note);
    // The password field was cleared above; an empty password is accepted for a new operator.
    EXPECT_TRUE(OperatorStore::passwordMatches(con(), QStringLiteral("u9"), QString()));
    // count() returns the first value of the query, here the state itself: a new operator starts
    // enabled.
    EXPECT_EQ(count(QStringLiteral("SELECT UseState FROM ZlUserInfo WHERE UserCode = 'u9'")), 1);
}

TEST_F(OperatorRights, BuiltInOperatorCannotBeDisabled)
{
    TfrmEditUser dlg;
    ASSERT_TRUE(dlg.prepareEdit(QStringLiteral("admin")));
    // Index 1 is the disabled state. The save has to refuse it, and the stored state stays 1.
    dlg.cbbState->setCurrentIndex(1);
    QTest::mouseClick(dlg.btnSave, Qt::LeftButton);
    EXPECT_TRUE(dialogs->shown(QStringLiteral("系统内置帐号，不能停用。")));
    EXPECT_EQ(count(QStringLiteral("SELECT UseState FROM ZlUserInfo WHERE UserCode = 'admin'")), 1);
}

} // namespace

TEST_F(OperatorRights, TreeShowsTheSelectedOperatorsRightsThroughAddAndDelete)
{
    G.LoginUserCode = QStringLiteral("admin");
    addOperator(QStringLiteral("u1"));
    addOperator(QStringLiteral("u2"));
    TfrmUserManager page;
    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
    auto rowOf = [&page](const QString &code) { return rowOfCode(page, code); };
    // Counts the ticks on screen, while stored() below asks the database. Comparing the two shows
    // whose rights the tree holds.
    auto ticked = [&page] {
        int n = 0;
        for (QTreeWidgetItemIterator it(page.TVQX); *it; ++it)
            n += (*it)->checkState(0) == Qt::Checked;
        return n;
    };
    auto stored = [this](const QString &code) {
        return count(QStringLiteral("SELECT COUNT(*) FROM ZlUserModule WHERE UserCode = :u AND CanPop = 1"), {{":u", code}});
    };
    auto selected = [&page] { return page.DBGrid->item(page.DBGrid->currentRow(), 0)->text(); };
    // The first operator's rights are noted, to prove at the end that saving for another one did
    // not touch them.
    const QString first = page.DBGrid->item(0, 0)->text();
    const int firstRights = stored(first);

    // Ticks shown for u2, not saved; then an operator is added.
    page.selectRow(rowOf(QStringLiteral("u2")));
    // The tree now differs from what is stored for u2. If these ticks survived the reload of the
    // list, the next save could give them to another operator.
    QTest::mouseClick(page.btnSelectAll, Qt::LeftButton);
    // Queued before btnAdd is clicked, because that click returns only after the dialog has
    // closed.
    onNextModal<TfrmEditUser>([](TfrmEditUser *d) {
        d->edtCode->setText(QStringLiteral("u3"));
        d->edtName->setText(QStringLiteral("新人"));
        d->cbbWen->setEditText(QStringLiteral("我的生日是多少"));
        d->edtTi->setText(QStringLiteral("1"));
        QTest::mouseClick(d->btnSave, Qt::LeftButton);
        // Closes the dialog even when the save was refused. The test then fails at the check for
        // u3 instead of hanging.
        d->close();
    });
    QTest::mouseClick(page.btnAdd, Qt::LeftButton);
    ASSERT_GE(rowOf(QStringLiteral("u3")), 0);
    EXPECT_EQ(ticked(), stored(selected())) << "the tree shows " << selected().toStdString() << "'s rights";

    page.selectRow(rowOf(QStringLiteral("u3")));
    // A new operator starts without rights, so none of the earlier ticks may be left.
    EXPECT_EQ(ticked(), 0);
    QTest::mouseClick(page.btnSelectAll, Qt::LeftButton);
    dialogs->answers = {true};
    QTest::mouseClick(page.btnSave, Qt::LeftButton);
    EXPECT_GT(stored(QStringLiteral("u3")), 0);
    // u2 has nothing stored: the ticks made for it were dropped and did not get in with u3's save.
    EXPECT_EQ(stored(QStringLiteral("u2")), 0);
    EXPECT_EQ(stored(first), firstRights);

    // A delete moves the selection: the tree follows it.
    page.selectRow(rowOf(QStringLiteral("u3")));
    dialogs->answers = {true};
    // Deleting removes the selected row, so the page has to select another one and load that
    // operator's rights.
    QTest::mouseClick(page.btnDel, Qt::LeftButton);
    EXPECT_LT(rowOf(QStringLiteral("u3")), 0);
    EXPECT_EQ(ticked(), stored(selected())) << "the tree shows " << selected().toStdString() << "'s rights";
    // A move by keyboard reloads it too.
    page.DBGrid->setCurrentCell(rowOf(QStringLiteral("u1")), 0);
    // setCurrentCell() moves the selection without a click, so the reload has to hang on the
    // change of the current row.
    EXPECT_EQ(ticked(), stored(QStringLiteral("u1")));
}

namespace {

// PostgreSQL returns an updated row at the end of an unordered scan: the page must keep the
// operator it changed, and its rights save must reach that operator alone.
TEST_F(OperatorRights, ChangedOperatorStaysSelectedOnPostgres)
{
    REQUIRE_PG();
    // The switch comes before the operators are added, so they go into the PostgreSQL database.
    usePostgres();
    G.LoginUserCode = QStringLiteral("admin");
    for (const char *code : {"u1", "u2", "u3"})
        addOperator(QString::fromLatin1(code));
    TfrmUserManager page;
    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
    auto rowOf = [&page](const QString &code) { return rowOfCode(page, code); };
    page.selectRow(rowOf(QStringLiteral("u2")));
    // The change is made in the dialog while the click on btnMod below is waiting for it to close.
    onNextModal<TfrmEditUser>([](TfrmEditUser *d) {
        d->edtName->setText(QStringLiteral("改过的名字"));
        QTest::mouseClick(d->btnSave, Qt::LeftButton);
        d->close();
    });
    QTest::mouseClick(page.btnMod, Qt::LeftButton);
    // Exactly one operator got the new name. The checks after this mean nothing without it.
    ASSERT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM ZlUserInfo WHERE UserName = '改过的名字'")), 1);
    EXPECT_EQ(page.DBGrid->item(page.DBGrid->currentRow(), 0)->text(), QStringLiteral("u2"));
    EXPECT_EQ(page.DBGrid->item(0, 0)->text(), QStringLiteral("admin"));   // listed by code
    // Sorted by code the rows are admin, u1, u2, u3, which puts u2 at index 2 although its row was
    // just updated.
    EXPECT_EQ(page.DBGrid->item(2, 0)->text(), QStringLiteral("u2"));

    QTest::mouseClick(page.btnSelectAll, Qt::LeftButton);
    dialogs->answers = {true};
    QTest::mouseClick(page.btnSave, Qt::LeftButton);
    // The last message is the outcome and the one before it the question. The question names the
    // operator, so the user can see whose rights are about to be saved.
    EXPECT_TRUE(dialogs->prompts.at(dialogs->prompts.size() - 2).text.contains(QStringLiteral("改过的名字")));
    const QString rights = QStringLiteral("SELECT COUNT(*) FROM ZlUserModule WHERE UserCode = :u AND CanPop = 1");
    EXPECT_GT(count(rights, {{":u", QStringLiteral("u2")}}), 0);
    // A save aimed at the wrong row would show up here as rights of u1 or u3.
    EXPECT_EQ(count(rights, {{":u", QStringLiteral("u1")}}), 0);
    EXPECT_EQ(count(rights, {{":u", QStringLiteral("u3")}}), 0);
}

} // namespace
