/*
 * Drives the partner dialog and the partner and employee pages through their own buttons, then
 * compares the messages collected in `dialogs` and the rows left in the tables. The dialog tests
 * save through btnSaveClick, the rename tests go through btn1Click with a typed reply queued
 * beforehand, and the delete tests press btnDel on a freshly shown page. Dialogs and pages work on
 * lists in the shared data module dm, so a row written by plain SQL has to be read into the list
 * by a requery or refresh before it can be located. The rename and delete fixtures run as
 * parameterized tests over the database engines.
 */
#include "basicdata/TfrmEditCustom.h"
#include "basicdata/TfrmZlCustom.h"
#include "basicdata/TfrmZlEmployee.h"
#include "core/data/CodeChange.h"
#include "tests/basicdata/MasterRows.h"
#include "core/forms/TfrmBaseBaseInfoInput.h"
#include "tests/common/Fixtures.h"
#include "tests/shell/ModalDriver.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QToolButton>

namespace {

// Gives a test one partner category and one stored partner, K1, so ZlCustom holds one row before
// the test saves anything.
class PartnerDialogTest : public AccountSetTest {
protected:
    void SetUp() override
    {
        AccountSetTest::SetUp();
        // The tests type their partner codes themselves and expect an empty code to be refused, so
        // the flag is set here instead of relying on what G holds.
        G.AutoCusCode = 0;
        G.LoginUserName = QStringLiteral("管理员");
        con().exec(QStringLiteral("INSERT INTO ZlCustomClass (ParentID, ClassName) VALUES (0, '批发客户')"));
        // The class box takes text of the form "id)name", such as "1)批发客户" for id 1. The id is
        // read back because the database assigns it.
        category = con().scalar(QStringLiteral("SELECT MainID FROM ZlCustomClass")).toString() + QStringLiteral(")批发客户");
        // The list is opened before K1 is inserted, so the tests that look K1 up in it call
        // Requery first.
        dm->dsQryZlCustom.Open();
        con().exec(QStringLiteral("INSERT INTO ZlCustom (CusCode, CusName, CusState, ClassID) VALUES ('K1', '东方', '启用', 1)"));
    }
    QString category;
};

// Each refused case puts right what the case before was refused for, so the single expected
// message shows which check comes first. The first case has code, name, state and class all unset,
// yet only the code is reported.
TEST_F(PartnerDialogTest, SaveChecksComeInOrder)
{
    // The code " K1 " carries spaces and must still collide with the stored K1, so the duplicate
    // check cannot compare the typed text as it stands.
    const struct {
        const char *code, *name;
        // A false `state` empties the state box, whatever stateText says; a false `cls` leaves the
        // class box as a new dialog has it.
        bool state, cls;
        const char *discount, *stateText;
        // The reply given to the question that is asked before a partner is stored as 停用. With
        // false the save stops there and the table keeps its one row.
        bool answer;
        QStringList texts;
        int stored;   // rows of ZlCustom afterwards
    } cases[] = {
        {"", "", false, false, "", "启用", true, {"往来单位编码不能为空。"}, 1},
        {"K2", " ", false, false, "", "启用", true, {"往来单位名称不能为空。"}, 1},
        {"K2", "西方", false, false, "", "启用", true, {"使用状态不能为空。"}, 1},
        {"K2", "西方", true, false, "", "启用", true, {"所属分类不能为空。"}, 1},
        {" K1 ", "西方", true, true, "", "启用", true, {"系统已存在相同编码的往来单位，请重新录入一个。"}, 1},
        {"K2", "西方", true, true, "", "停用", false,
         {"是否要停用该往来单位信息？停用后在业务单据中将不能使用本信息，继续吗？"}, 1},
        {"K2", "西方", true, true, "0.95", "停用", true,
         {"是否要停用该往来单位信息？停用后在业务单据中将不能使用本信息，继续吗？", "保存成功，可继续录入下笔记录。"}, 2},
    };
    for (const auto &c : cases) {
        // Messages gather across dialogs, so they are cleared to leave just this case's texts for
        // the comparison.
        dialogs->clear();
        dialogs->answers = {c.answer};
        TfrmEditCustom dlg;
        dlg.FOpt = otAdd;
        dlg.edtCode->setText(QString::fromUtf8(c.code));
        dlg.edtName->setText(QString::fromUtf8(c.name));
        dlg.cbbState->setCurrentText(QString::fromUtf8(c.stateText));
        // This has to follow setCurrentText, which would otherwise select a state again.
        if (!c.state)
            dlg.cbbState->setCurrentIndex(-1);
        if (c.cls)
            dlg.edtClass->setText(category);
        dlg.edtJK->setText(QString::fromUtf8(c.discount));
        dlg.btnSaveClick();
        EXPECT_EQ(dialogs->texts(), c.texts) << c.code << "/" << c.name;
        EXPECT_EQ(countOf(con(), QStringLiteral("ZlCustom")), c.stored);
    }
    // The last case is the one that stores K2, so its row is read once, after the loop.
    db::Query q(con(), QStringLiteral("SELECT CusState, CusPrice, YsMoney, YfMoney, IMCode, OperMan FROM ZlCustom WHERE CusCode = 'K2'"));
    q.exec();
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.str(QStringLiteral("CusState")), QStringLiteral("停用"));
    // Money counts in ten-thousandths: 0.95 is the raw value 9500.
    EXPECT_EQ(q.money(QStringLiteral("CusPrice")), db::Money::fromRaw(9500));
    // The case types no balances, and a new partner must get zeros in both columns.
    EXPECT_TRUE(q.money(QStringLiteral("YsMoney")).isZero());
    EXPECT_TRUE(q.money(QStringLiteral("YfMoney")).isZero());
    // The operator comes from the login name that SetUp put into G.
    EXPECT_EQ(q.str(QStringLiteral("OperMan")), QStringLiteral("管理员"));
}

// Guards against a discount being rounded on its way through the edit box. With two decimals shown
// and saved back, 0.875 would come back as 0.88 although nobody touched it.
TEST_F(PartnerDialogTest, OpenedAndSavedUnchangedTheDiscountStaysExactly)
{
    for (const char *v : {"1234567", "0.875", "12.3456", "-0.0001", "0"}) {
        con().exec(QStringLiteral("UPDATE ZlCustom SET CusPrice = :v WHERE CusCode = 'K1'"), {{":v", QString::fromLatin1(v)}});
        // The value is read back from the table instead of comparing with `v`, because the column
        // may hold the number in a form of its own.
        const QVariant before = con().scalar(QStringLiteral("SELECT CusPrice FROM ZlCustom WHERE CusCode = 'K1'"));
        // The update went past the dataset, so the list is read again before the dialog opens on
        // the row.
        dm->dsQryZlCustom.Requery();
        ASSERT_TRUE(dm->dsQryZlCustom.Locate(QStringLiteral("CusCode"), QStringLiteral("K1")));
        // Registered before EditRecord, which does not return until its modal dialog is closed.
        // The close() ends the dialog even when the save has left it open.
        onNextModal<TfrmEditCustom>([](TfrmEditCustom *d) {
            d->btnSaveClick();
            d->close();
        });
        TfrmEditCustom dlg;
        dlg.EditRecord(QStringLiteral("K1"));
        EXPECT_EQ(con().scalar(QStringLiteral("SELECT CusPrice FROM ZlCustom WHERE CusCode = 'K1'")), before) << v;
    }
}

// Changed on another workstation since the list was read: the dialog's save is refused and
// writes nothing, the other change stays.
TEST_F(PartnerDialogTest, ASaveOfAPartnerChangedElsewhereIsRefused)
{
    // The list must be read before the other connection writes; reading it afterwards would leave
    // no conflict to detect.
    dm->dsQryZlCustom.Requery();
    ASSERT_TRUE(dm->dsQryZlCustom.Locate(QStringLiteral("CusCode"), QStringLiteral("K1")));
    // A second connection with the same parameters plays the other workstation.
    db::Connection other;
    other.open(con().params());
    other.exec(QStringLiteral("UPDATE ZlCustom SET CusPrice = :p WHERE CusCode = 'K1'"), {{":p", QStringLiteral("0.9")}});
    onNextModal<TfrmEditCustom>([&](TfrmEditCustom *d) {
        // The new name gives the save something to write, and shows below whether it was written.
        d->edtName->setText(QStringLiteral("南方"));
        dialogs->clear();
        d->btnSaveClick();
        EXPECT_EQ(dialogs->texts(), QStringList{TfrmBaseBaseInfoInput::changedShownText()});
        d->close();
    });
    TfrmEditCustom dlg;
    dlg.EditRecord(QStringLiteral("K1"));
    // The old name proves that the refused save wrote nothing. The price is the other
    // connection's: 0.9 is the raw value 9000.
    EXPECT_EQ(con().scalar(QStringLiteral("SELECT CusName FROM ZlCustom WHERE CusCode = 'K1'")).toString(), QStringLiteral("东方"));
    EXPECT_EQ(db::Money::fromVariant(con().scalar(QStringLiteral("SELECT CusPrice FROM ZlCustom WHERE CusCode = 'K1'"))),
              db::Money::fromRaw(9000));
}

// One dialog is used for all the attempts. Because the refused saves keep the inputs, emptying the
// discount box is enough to make the last save succeed. The state box is never set here, so the
// save relies on the state a new dialog starts with.
TEST_F(PartnerDialogTest, BlankDiscountIsStoredAsOneAndABadOneKeepsTheInputs)
{
    TfrmEditCustom dlg;
    dlg.FOpt = otAdd;
    dlg.edtCode->setText(QStringLiteral("K2"));
    dlg.edtName->setText(QStringLiteral("西方"));
    dlg.edtClass->setText(category);
    dlg.edtJK->setText(QStringLiteral("1..2"));
    dlg.btnSaveClick();
    // ASSERT, because the next lines call front(), which must not be called on an empty list.
    ASSERT_EQ(dialogs->texts().size(), 1);
    // The wording of the middle part is left open: the message must begin with the hint prefix and
    // quote the text that could not be read.
    EXPECT_TRUE(dialogs->texts().front().startsWith(QStringLiteral("提示：")));
    EXPECT_TRUE(dialogs->texts().front().contains(QStringLiteral("1..2")));
    EXPECT_EQ(countOf(con(), QStringLiteral("ZlCustom")), 1);
    EXPECT_EQ(dlg.edtName->text(), QStringLiteral("西方"));
    EXPECT_EQ(dlg.edtJK->text(), QStringLiteral("1..2"));

    // Beyond the range: named as the partner's discount, the box kept.
    for (const char *huge : {"922337203685478", "100000000000000000000"}) {
        dialogs->clear();
        // With four decimals 922337203685478 becomes 9223372036854780000, just above the signed
        // 64-bit limit of 9223372036854775807. The second text is too large for 64 bits even
        // before scaling.
        dlg.edtJK->setText(QString::fromLatin1(huge));
        dlg.btnSaveClick();
        EXPECT_EQ(dialogs->texts(), QStringList{QStringLiteral("商品折扣超出范围。")}) << huge;
        EXPECT_EQ(dlg.edtJK->text(), QString::fromLatin1(huge));
        EXPECT_EQ(countOf(con(), QStringLiteral("ZlCustom")), 1);
    }

    dlg.edtJK->clear();
    dlg.btnSaveClick();
    EXPECT_EQ(dlg.edtJK->text(), QStringLiteral(""));   // the dialog was cleared for the next entry
    // A blank discount means the full price, so the factor 1 is stored and not 0.
    EXPECT_EQ(db::Money::fromVariant(con().scalar(QStringLiteral("SELECT CusPrice FROM ZlCustom WHERE CusCode = 'K2'"))),
              db::Money::fromInt(1));
}

// A partner code in each column that holds one, and a name copied beside it.
class PartnerCodeChangeTest : public BothEngines {
protected:
    void SetUp() override
    {
        BothEngines::SetUp();
        // A skip or a fatal failure in the base SetUp returns from that function alone, so this
        // one has to stop by itself before it uses the connection.
        if (IsSkipped() || HasFatalFailure())
            return;
        con().exec(QStringLiteral("INSERT INTO ZlCustom (CusCode, CusName, CusState, ClassID) VALUES ('K1', '东方', '启用', 1)"));
        // K2 is the existing code that a rename of K1 must not take.
        con().exec(QStringLiteral("INSERT INTO ZlCustom (CusCode, CusName, CusState, ClassID) VALUES ('K2', '西方', '启用', 1)"));
        // Puts K1 once into each listed column. ZlCustom is left out because its K1 row was
        // inserted above.
        for (const auto &[table, column] : columns)
            if (QString::fromLatin1(table) != QLatin1String("ZlCustom"))
                insertNaming(con(), QString::fromLatin1(table), QString::fromLatin1(column), QStringLiteral("K1"));
        // The copied name is given the same text as the code, so a rename that also touched this
        // column would be noticed.
        con().exec(QStringLiteral("UPDATE SXCH SET TheUnit = 'K1'"));
        dm->dsQryZlCustom.Open();
        ASSERT_TRUE(dm->dsQryZlCustom.Locate(QStringLiteral("CusCode"), QStringLiteral("K1")));
    }
    // Runs the rename of K1 with `typed` as the reply. The result tells whether the dialog's code
    // box changed, not what the tables hold; callers check those with holding().
    bool change(const QString &typed)
    {
        TfrmEditCustom dlg;
        dlg.FOpt = otEdit;
        dlg.edtCode->setText(QStringLiteral("K1"));
        // Queued before the click, because btn1Click asks for the new code while it runs.
        dialogs->inputs.push_back(typed);
        dlg.btn1Click();
        return dlg.edtCode->text() != QStringLiteral("K1");
    }
    // Counts the rows with this code over the listed columns. With one row per column, 13 for K1
    // means nothing was renamed, and 0 means it is gone from them all.
    int holding(const QString &code)
    {
        int n = 0;
        for (const auto &[table, column] : columns)
            n += countOf(con(), QString::fromLatin1(table), QStringLiteral("%1 = :c").arg(QString::fromLatin1(column)),
                         {{QStringLiteral(":c"), code}});
        return n;
    }
    // Both SetUp and holding() walk this list, so a pair added here also changes the 13 that the
    // tests expect.
    static constexpr std::pair<const char *, const char *> columns[] = {
        {"CKJH", "UnitCode"},  {"CKTH", "UnitCode"},       {"CKJHD", "UnitCode"},   {"SXCH", "UnitCode"},
        {"SXTH", "UnitCode"},  {"SXCHD", "UnitCode"},      {"JHFK", "UnitCode"},    {"SXSK", "UnitCode"},
        {"YSYFMoney", "CusCode"}, {"ZlInitMoney", "UnitCode"}, {"ZlCustom", "CusCode"}, {"CustomPrice", "CusCode"},
        {"LastPrice", "CusCode"}};
};

TEST_P(PartnerCodeChangeTest, RenamesTheCodeInEveryColumnAndLeavesCopiedNames)
{
    ASSERT_EQ(holding(QStringLiteral("K1")), 13);
    // The spaces must be cut off before storing: holding("K9") below would not find " K9 ".
    EXPECT_TRUE(change(QStringLiteral(" K9 ")));
    EXPECT_EQ(dialogs->texts().back(), QStringLiteral("编码更新成功，将关闭该窗口。"));
    EXPECT_EQ(holding(QStringLiteral("K1")), 0);
    EXPECT_EQ(holding(QStringLiteral("K9")), 13);
    EXPECT_EQ(con().scalar(QStringLiteral("SELECT TheUnit FROM SXCH")).toString(), QStringLiteral("K1"));
}

TEST_P(PartnerCodeChangeTest, OwnOrExistingCodeIsRefused)
{
    // The first code is the partner's own, the second belongs to another partner. Both get the
    // same refusal, after the prompt that asked for the code.
    for (const QString &typed : {QStringLiteral("K1"), QStringLiteral("K2")}) {
        dialogs->clear();
        EXPECT_FALSE(change(typed));
        EXPECT_EQ(dialogs->texts(), (QStringList{"请输入一个新的编码", "系统已存在该编码，请输入另一个。"}));
    }
    EXPECT_EQ(holding(QStringLiteral("K1")), 13);
}

TEST_P(PartnerCodeChangeTest, AFailurePartWayLeavesEveryTableAsItWas)
{
    // A price row already stored under the new code makes the rename of CustomPrice collide.
    insertNaming(con(), QStringLiteral("CustomPrice"), QStringLiteral("CusCode"), QStringLiteral("K9"));
    // Gives both price rows the same goods code. Renaming K1 would then make two rows for K9 and
    // S1.
    con().exec(QStringLiteral("UPDATE CustomPrice SET SpCode = 'S1'"));
    EXPECT_FALSE(change(QStringLiteral("K9")));
    ASSERT_FALSE(dialogs->texts().isEmpty());
    EXPECT_TRUE(dialogs->texts().back().startsWith(QStringLiteral("错误：")));
    // Tables renamed before the collision have to be back on K1 too, which takes one transaction
    // around the whole rename.
    EXPECT_EQ(holding(QStringLiteral("K1")), 13);
}

INSTANTIATE_BOTH_ENGINES(PartnerCodeChangeTest);

// The delete checks of the partner and employee pages, from the page's delete button.
class MasterDeleteTest : public BothEngines {
protected:
    void SetUp() override
    {
        BothEngines::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        G.LoginUserName = QStringLiteral("管理员");
    }
    // Deletes the row of `key` from the page; the texts shown.
    template <class Page>
    QStringList deleteFrom(db::DataSet &ds, const QString &keyField, const QString &key)
    {
        // The page is shown and refreshed so that the list holds rows the test has just inserted
        // by SQL.
        Page page;
        page.show();
        page.btnRefresh->click();
        // EXPECT and not ASSERT, since ASSERT can only be used in a function that returns void.
        EXPECT_TRUE(ds.Locate(keyField, key)) << key.toStdString();
        // Cleared after the refresh, so the returned texts come from the delete alone.
        dialogs->clear();
        page.btnDel->click();
        return dialogs->texts();
    }
};

TEST_P(MasterDeleteTest, APartnerNamedByAnyBillIsKeptAndAnUnusedOneGoesWithItsPrices)
{
    con().exec(QStringLiteral("INSERT INTO ZlCustom (CusCode, CusName, CusState, ClassID, YsMoney, YfMoney) "
                              "VALUES ('K1', '东方', '启用', 1, 50, 20)"));
    // Each pair is a table and its partner column, and a row in any one of them is enough to block
    // the delete.
    const char *const uses[][2] = {{"CKJH", "UnitCode"},  {"CKTH", "UnitCode"},  {"SXCH", "UnitCode"},
                                   {"SXTH", "UnitCode"},  {"JHFK", "UnitCode"},  {"SXSK", "UnitCode"},
                                   {"CKJHD", "UnitCode"}, {"SXCHD", "UnitCode"}, {"ZlInitMoney", "UnitCode"},
                                   {"YSYFMoney", "CusCode"}};
    const QString used = QStringLiteral("该往来单位已经开始使用，不能删除，如不使用请修改为停用状态。");
    for (const auto &u : uses) {
        const QString table = QString::fromLatin1(u[0]);
        insertNaming(con(), table, QString::fromLatin1(u[1]), QStringLiteral("K1"));
        EXPECT_EQ(deleteFrom<TfrmZlCustom>(dm->dsQryZlCustom, QStringLiteral("CusCode"), QStringLiteral("K1")),
                  QStringList{used})
            << u[0];
        // The table is emptied again so that the next pass tests its own table alone. A partner
        // deleted by mistake would also show there, as a failed Locate.
        con().exec(QStringLiteral("DELETE FROM %1").arg(table));
    }
    // Advance balances alone keep nothing; its prices go with it.
    insertNaming(con(), QStringLiteral("LastPrice"), QStringLiteral("CusCode"), QStringLiteral("K1"));
    insertNaming(con(), QStringLiteral("CustomPrice"), QStringLiteral("CusCode"), QStringLiteral("K1"));
    // No answer is queued for this question. The zero counts below therefore depend on the
    // driver's default reply being a yes.
    EXPECT_EQ(deleteFrom<TfrmZlCustom>(dm->dsQryZlCustom, QStringLiteral("CusCode"), QStringLiteral("K1")),
              QStringList{"是否真的要删除当前选中的往来单位信息。"});
    EXPECT_EQ(countOf(con(), QStringLiteral("ZlCustom")), 0);
    EXPECT_EQ(countOf(con(), QStringLiteral("LastPrice")), 0);
    EXPECT_EQ(countOf(con(), QStringLiteral("CustomPrice")), 0);

    // A code stored with spaces after it (an older book's fixed-width column): its prices,
    // stored trimmed, go with it too.
    con().exec(QStringLiteral("INSERT INTO ZlCustom (CusCode, CusName, CusState, ClassID) VALUES ('K2  ', '西方', '启用', 1)"));
    insertNaming(con(), QStringLiteral("LastPrice"), QStringLiteral("CusCode"), QStringLiteral("K2"));
    insertNaming(con(), QStringLiteral("CustomPrice"), QStringLiteral("CusCode"), QStringLiteral("K2"));
    // The row is located by its code with the spaces. The texts are ignored here, as the tables
    // are what matters.
    deleteFrom<TfrmZlCustom>(dm->dsQryZlCustom, QStringLiteral("CusCode"), QStringLiteral("K2  "));
    EXPECT_EQ(countOf(con(), QStringLiteral("ZlCustom")), 0);
    EXPECT_EQ(countOf(con(), QStringLiteral("LastPrice")), 0);
    EXPECT_EQ(countOf(con(), QStringLiteral("CustomPrice")), 0);
}

TEST_P(MasterDeleteTest, AnEmployeeIsKeptByBillsNamingHimOrANamesake)
{
    // Two employees with different codes share one name. The bills store the name, so a bill
    // cannot tell which of them it means.
    for (const char *code : {"E1", "E2"})
        con().exec(QStringLiteral("INSERT INTO ZlEmployee (EmpCode, EmpName, EmpState) VALUES (:c, '张三', '在职')"),
                   {{QStringLiteral(":c"), QString::fromLatin1(code)}});
    const char *const handlers[][2] = {{"CKJH", "JHMan"}, {"CKTH", "THMan"}, {"SXCH", "SXMan"},
                                       {"SXTH", "SXMan"}, {"JHFK", "FKMan"}, {"SXSK", "SKMan"}};
    const QString used = QStringLiteral("该人事资料已经开始使用，不能删除，如不使用请修改为离职状态。");
    for (const auto &h : handlers) {
        const QString table = QString::fromLatin1(h[0]);
        insertNaming(con(), table, QString::fromLatin1(h[1]), QStringLiteral("张三"));
        // The bill names the name both employees share: neither may go.
        for (const char *code : {"E1", "E2"})
            EXPECT_EQ(deleteFrom<TfrmZlEmployee>(dm->dsQryZlEmployee, QStringLiteral("EmpCode"), QString::fromLatin1(code)),
                      QStringList{used})
                << table.toStdString() << " " << code;
        con().exec(QStringLiteral("DELETE FROM %1").arg(table));
    }
    // With no bills left E2 can go. One row must remain: the delete goes by code and leaves the
    // namesake E1.
    EXPECT_EQ(deleteFrom<TfrmZlEmployee>(dm->dsQryZlEmployee, QStringLiteral("EmpCode"), QStringLiteral("E2")),
              QStringList{"是否真的要删除该人事资料。"});
    EXPECT_EQ(countOf(con(), QStringLiteral("ZlEmployee")), 1);
}

INSTANTIATE_BOTH_ENGINES(MasterDeleteTest);


} // namespace
