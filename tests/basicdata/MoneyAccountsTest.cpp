/*
 * Tests the bank account page and the fee item page, each shown on its own without the main
 * window. A test queues a script that fills the edit dialog, saves and closes it, then clicks the
 * page button that opens that dialog. Stored rows are mostly checked with SQL, so a refusal is
 * known to have written nothing. Rows written directly with SQL are not in the page's list until
 * it is refreshed, and only then can Locate select them for the edit and delete buttons.
 */
#include "basicdata/TfrmEditBank.h"
#include "basicdata/TfrmEditFeeClass.h"
#include "basicdata/TfrmZlBank.h"
#include "basicdata/TfrmZlFeeClass.h"
#include "platform/db/Money.h"
#include "tests/common/Fixtures.h"
#include "tests/shell/ModalDriver.h"

#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

namespace {

// Holds the page under test and adds accounts either straight into the table or through the
// dialog, depending on whether the dialog's own checks matter to the case.
class MoneyAccounts : public AccountSetTest {
protected:
    void SetUp() override
    {
        AccountSetTest::SetUp();
        G.LoginUserName = QStringLiteral("管理员");
        page = new TfrmZlBank;
        page->show();
    }
    void TearDown() override
    {
        // The QPointer turns null if the page has already been destroyed, and deleting null does
        // nothing.
        delete page.data();
        AccountSetTest::TearDown();
    }
    // Bypasses the dialog and its checks. The balance given is the opening one, while the running
    // balance starts at zero. The page is refreshed, so the caller can locate the row at once.
    int addAccount(const QString &name, const QString &code, const QString &balance = QStringLiteral("0"))
    {
        con().exec(QStringLiteral("INSERT INTO ZlBank (BankName, BankCode, BankMoney, BankInitMoney) VALUES (:n, :c, :m, :i)"),
                   {{":n", name}, {":c", code}, {":m", db::Money::fromInt(0).toVariant()}, {":i", balance}});
        page->btnRefresh->click();
        // The id is looked up by account number, so a test has to give each account it adds a
        // number of its own.
        return con().scalar(QStringLiteral("SELECT iID FROM ZlBank WHERE BankCode = :c"), {{":c", code}}).toInt();
    }
    // Opens the dialog from a page button, types into it and saves; the dialog is then closed.
    void runDialog(QToolButton *opener, const std::function<void(TfrmEditBank *)> &type)
    {
        onNextModal<TfrmEditBank>([type](TfrmEditBank *d) {
            type(d);
            d->btnSaveClick();
            // A refused save leaves the dialog open, and the click that opened it returns only
            // when it is closed.
            d->close();
        });
        opener->click();
    }
    int accounts() { return con().scalar(QStringLiteral("SELECT COUNT(*) FROM ZlBank")).toInt(); }
    QPointer<TfrmZlBank> page;
};

TEST_F(MoneyAccounts, ChecksComeInOrderAndEachStopsTheSave)
{
    addAccount(QStringLiteral("工行"), QStringLiteral("6222"));
    // The first case has both boxes blank, so its message shows that the name is checked before
    // the number. In the last one " 6222 " matches the stored 6222 only after trimming.
    const struct {
        const char *name, *code, *message;
    } cases[] = {
        {" ", "", "帐户名称不能为空。"},
        {"农行", " ", "银行帐号不能为空。"},
        {"农行", " 6222 ", "系统已存在了相同的银行帐户，请输入另外一个。"},
    };
    for (const auto &c : cases) {
        // Clearing the record makes front() the first message of this case and not of an earlier
        // one.
        dialogs->clear();
        runDialog(page->btnAdd, [&](TfrmEditBank *d) {
            d->edtName->setText(QString::fromUtf8(c.name));
            d->edtCode->setText(QString::fromUtf8(c.code));
        });
        ASSERT_FALSE(dialogs->prompts.empty()) << c.message;
        EXPECT_EQ(dialogs->prompts.front().text, QString::fromUtf8(c.message));
        EXPECT_EQ(dialogs->prompts.front().title, QStringLiteral("系统警告"));
        // Only the account added at the start is there, so none of the refused saves stored a row.
        EXPECT_EQ(accounts(), 1);
    }
}

TEST_F(MoneyAccounts, EmptyOpeningBalanceIsStoredAsZeroAndShownAsZero)
{
    // The opening balance is left untouched; the add must turn the empty box into a zero.
    runDialog(page->btnAdd, [](TfrmEditBank *d) {
        d->edtName->setText(QStringLiteral("现金"));
        d->edtCode->setText(QStringLiteral("XJ"));
    });
    ASSERT_EQ(accounts(), 1);
    EXPECT_EQ(db::Money::fromVariant(con().scalar(QStringLiteral("SELECT BankInitMoney FROM ZlBank"))), db::Money());
    EXPECT_EQ(db::Money::fromVariant(con().scalar(QStringLiteral("SELECT BankMoney FROM ZlBank"))), db::Money());
    QString shown;
    onNextModal<TfrmEditBank>([&](TfrmEditBank *d) {
        shown = d->edtInitMoney->text();
        d->close();
    });
    page->btnMod->click();
    // A plain "0", neither blank nor padded with decimals.
    EXPECT_EQ(shown, QStringLiteral("0"));
}

TEST_F(MoneyAccounts, MalformedOpeningBalanceStoresNothing)
{
    // A malformed figure, and one beyond the range named so.
    for (const auto &[typed, told] : {std::pair{"1-2", "不是有效的金额"}, std::pair{"100000000000", "超出范围"}}) {
        dialogs->clear();
        runDialog(page->btnAdd, [typed](TfrmEditBank *d) {
            d->edtName->setText(QStringLiteral("现金"));
            d->edtCode->setText(QStringLiteral("XJ"));
            // "1-2" consists only of characters the box lets through, so it has to be caught when
            // saving.
            d->edtInitMoney->setText(QString::fromLatin1(typed));
        });
        EXPECT_EQ(accounts(), 0);
        ASSERT_FALSE(dialogs->prompts.empty());
        const QString text = dialogs->prompts.back().text;
        EXPECT_TRUE(text.startsWith(QStringLiteral("提示："))) << text.toStdString();
        EXPECT_TRUE(text.contains(QString::fromUtf8(told))) << text.toStdString();
        // The page's list is checked as well as the table, since a half-finished add could leave a
        // row in the list only.
        EXPECT_EQ(page->page().dataSet->RecordCount(), 0);
    }
}

TEST_F(MoneyAccounts, OpeningBalanceKeysAreFiltered)
{
    QString typed, edited;
    onNextModal<TfrmEditBank>([&](TfrmEditBank *d) {
        d->edtInitMoney->setFocus();
        // The two letters and the comma are dropped and the digits, point and minus stay, which
        // gives "12.5-". The filter looks at single characters, not at whether the whole is a
        // number.
        QTest::keyClicks(d->edtInitMoney, QStringLiteral("1a2.5-x,"));
        typed = d->edtInitMoney->text();
        // The keys that move in and edit the text act: Backspace, Home, End, the arrows, Delete.
        QTest::keyClick(d->edtInitMoney, Qt::Key_Backspace);
        // Backspace has left "12.5". Home and 9 give "912.5"; End and two steps left put the
        // cursor before the point, and Delete takes it out: "9125". One step right reaches the
        // end, where the 0 makes "91250".
        QTest::keyClick(d->edtInitMoney, Qt::Key_Home);
        QTest::keyClicks(d->edtInitMoney, QStringLiteral("9"));
        QTest::keyClick(d->edtInitMoney, Qt::Key_End);
        QTest::keyClick(d->edtInitMoney, Qt::Key_Left);
        QTest::keyClick(d->edtInitMoney, Qt::Key_Left);
        QTest::keyClick(d->edtInitMoney, Qt::Key_Delete);
        QTest::keyClick(d->edtInitMoney, Qt::Key_Right);
        QTest::keyClicks(d->edtInitMoney, QStringLiteral("0"));
        edited = d->edtInitMoney->text();
        d->close();
    });
    page->btnAdd->click();
    EXPECT_EQ(typed, QStringLiteral("12.5-"));
    EXPECT_EQ(edited, QStringLiteral("91250"));
}

TEST_F(MoneyAccounts, EditAcceptsAnotherAccountsNumberAndLeavesTheRunningBalance)
{
    addAccount(QStringLiteral("工行"), QStringLiteral("6222"));
    const int id = addAccount(QStringLiteral("农行"), QStringLiteral("6228"), QStringLiteral("100"));
    // 40 differs from both the old opening balance of 100 and the new one of 150, so it would show
    // if the edit overwrote the running balance or moved it by the difference of 50.
    con().exec(QStringLiteral("UPDATE ZlBank SET BankMoney = 40 WHERE iID = :id"), {{":id", id}});
    page->btnRefresh->click();
    ASSERT_TRUE(page->page().dataSet->Locate(QStringLiteral("iID"), id));
    runDialog(page->btnMod, [](TfrmEditBank *d) {
        EXPECT_TRUE(d->edtCode->isEnabled());
        // This number belongs to the first account. Adding refuses such a duplicate, but an edit
        // accepts it.
        d->edtCode->setText(QStringLiteral("6222"));
        d->edtInitMoney->setText(QStringLiteral("150"));
    });
    EXPECT_EQ(con().scalar(QStringLiteral("SELECT BankCode FROM ZlBank WHERE iID = :id"), {{":id", id}}).toString(),
              QStringLiteral("6222"));
    EXPECT_EQ(db::Money::fromVariant(con().scalar(QStringLiteral("SELECT BankInitMoney FROM ZlBank WHERE iID = :id"), {{":id", id}})),
              db::Money::fromInt(150));
    EXPECT_EQ(db::Money::fromVariant(con().scalar(QStringLiteral("SELECT BankMoney FROM ZlBank WHERE iID = :id"), {{":id", id}})),
              db::Money::fromInt(40));
}

TEST_F(MoneyAccounts, OpenedAndSavedUnchangedTheStoredFiguresStayExactly)
{
    const int id = addAccount(QStringLiteral("农行"), QStringLiteral("6228"));
    // Figures that a careless trip through the box's text would spoil: seven whole digits, four
    // decimals, a tiny negative amount and zero.
    for (const char *v : {"1234567", "0.875", "12.3456", "-0.0001", "0"}) {
        con().exec(QStringLiteral("UPDATE ZlBank SET BankInitMoney = :v WHERE iID = :id"),
                   {{":v", QString::fromLatin1(v)}, {":id", id}});
        // Read back after the update, so the comparison is with the value as the database holds
        // it.
        const QVariant before = con().scalar(QStringLiteral("SELECT BankInitMoney FROM ZlBank WHERE iID = :id"), {{":id", id}});
        page->btnRefresh->click();
        ASSERT_TRUE(page->page().dataSet->Locate(QStringLiteral("iID"), id));
        // Nothing is typed: the dialog is loaded, saved and closed, so any difference comes from
        // showing and reading back the figure.
        runDialog(page->btnMod, [](TfrmEditBank *) {});
        EXPECT_EQ(con().scalar(QStringLiteral("SELECT BankInitMoney FROM ZlBank WHERE iID = :id"), {{":id", id}}), before) << v;
    }
}

TEST_F(MoneyAccounts, DeleteIsRefusedWhileABillNamesTheAccountOrItHasABalance)
{
    const QString inUse = QStringLiteral("该银行帐户已经开始在使用，不能删除，如不使用本帐户请修改为停止状态。");
    // Each entry is a table and the column in which it names an account. TrunBank appears twice
    // because either side of a transfer counts as use. The null entry at the end stands for an
    // account without bills but with a balance.
    const struct {
        const char *table, *column;
    } uses[] = {{"SRDJ", "BankID"}, {"ZCDJ", "BankID"}, {"JHFK", "BankID"}, {"SXSK", "BankID"}, {"InBank", "BankID"},
                {"OutBank", "BankID"}, {"TrunBank", "BankInID"}, {"TrunBank", "BankOutID"}, {"YSYFMoney", "BankID"},
                {nullptr, nullptr}};
    int n = 0;
    for (const auto &u : uses) {
        // Every pass has a new account, so an earlier pass's bill cannot be the reason for the
        // refusal. The counter moves on before the bill is written: the first pass has account N0
        // and bill B1.
        const int id = addAccount(QStringLiteral("帐户%1").arg(n), QStringLiteral("N%1").arg(n));
        ++n;
        if (u.table)
            con().exec(QStringLiteral("INSERT INTO %1 (BillCode, %2) VALUES (:b, :id)").arg(u.table, u.column),
                       {{":b", QStringLiteral("B%1").arg(n)}, {":id", id}});
        else
            con().exec(QStringLiteral("UPDATE ZlBank SET BankMoney = 0.5 WHERE iID = :id"), {{":id", id}});
        // Needed for the last entry, whose balance was changed after addAccount had refreshed the
        // list.
        page->btnRefresh->click();
        ASSERT_TRUE(page->page().dataSet->Locate(QStringLiteral("iID"), id));
        dialogs->clear();
        page->btnDel->click();
        EXPECT_TRUE(dialogs->shown(inUse)) << (u.table ? u.table : "balance");
        EXPECT_EQ(con().scalar(QStringLiteral("SELECT COUNT(*) FROM ZlBank WHERE iID = :id"), {{":id", id}}).toInt(), 1);
    }
    // An account nothing names goes after the question.
    const int free = addAccount(QStringLiteral("空帐户"), QStringLiteral("FREE"));
    ASSERT_TRUE(page->page().dataSet->Locate(QStringLiteral("iID"), free));
    dialogs->clear();
    page->btnDel->click();
    EXPECT_TRUE(dialogs->shown(QStringLiteral("是否真的要删除当前选中的银行帐户信息。")));
    EXPECT_EQ(con().scalar(QStringLiteral("SELECT COUNT(*) FROM ZlBank WHERE iID = :id"), {{":id", free}}).toInt(), 0);
}

// Follows the pattern of MoneyAccounts for the fee item page, whose dialog needs only a name.
class FeeItems : public AccountSetTest {
protected:
    void SetUp() override
    {
        AccountSetTest::SetUp();
        page = new TfrmZlFeeClass;
        page->show();
    }
    void TearDown() override
    {
        delete page.data();
        AccountSetTest::TearDown();
    }
    void runDialog(QToolButton *opener, const QString &name)
    {
        onNextModal<TfrmEditFeeClass>([name](TfrmEditFeeClass *d) {
            // In this dialog edtCode takes the item's name, which is stored in FeeName.
            d->edtCode->setText(name);
            d->btnSaveClick();
            d->close();
        });
        opener->click();
    }
    QStringList names()
    {
        QStringList out;
        db::Query q(con(), QStringLiteral("SELECT FeeName FROM ZlFeeClass ORDER BY ID"));
        q.exec();
        while (q.next())
            out << q.value(0).toString();
        return out;
    }
    QPointer<TfrmZlFeeClass> page;
};

TEST_F(FeeItems, DuplicateRefusedOnAddAcceptedOnEditAndDeleteSaysSo)
{
    // Blanks around the name are trimmed before it is stored, which is why the entry with only a
    // leading blank below counts as a duplicate.
    runDialog(page->btnAdd, QStringLiteral(" 房租 "));
    runDialog(page->btnAdd, QStringLiteral("水电"));
    dialogs->clear();
    runDialog(page->btnAdd, QStringLiteral(" 房租"));
    EXPECT_TRUE(dialogs->shown(QStringLiteral("系统已存在相同的费用类别名称。")));
    runDialog(page->btnAdd, QStringLiteral("  "));
    EXPECT_TRUE(dialogs->shown(QStringLiteral("类别名称不能为空。")));
    EXPECT_EQ(names(), (QStringList{QStringLiteral("房租"), QStringLiteral("水电")}));

    ASSERT_TRUE(page->page().dataSet->Locate(QStringLiteral("FeeName"), QStringLiteral("水电")));
    // Renaming to a name already in use is accepted, so two items may end up alike.
    runDialog(page->btnMod, QStringLiteral("房租"));
    EXPECT_EQ(names(), (QStringList{QStringLiteral("房租"), QStringLiteral("房租")}));

    dialogs->clear();
    page->btnDel->click();
    EXPECT_TRUE(dialogs->shown(QStringLiteral("删除成功。")));
    // Both items had the same name, so one remaining shows that the delete took a single row and
    // did not go by name.
    EXPECT_EQ(names().size(), 1);
}

TEST_F(FeeItems, EmptyListGivesItsTexts)
{
    page->btnMod->click();
    page->btnDel->click();
    // Each button has its own wording. Comparing the whole record also shows that no question or
    // second message came up.
    EXPECT_EQ(dialogs->texts(), (QStringList{QStringLiteral("当前没有费用项目记录。"), QStringLiteral("当前没有费用项目类别记录。")}));
}

} // namespace
