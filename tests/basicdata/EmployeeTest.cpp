/*
 * Fills the employee edit dialog's widgets directly, calls its button handlers, and checks the
 * outcome in the recorded prompts, the ZlEmployee table and the global settings. Prompts and typed
 * answers go through the shared dialogs object, so a test clears it before the action it measures
 * and queues an answer before the handler that asks for it. The fixture leaves one employee class
 * and no employees, with automatic codes off; a test adds the rows it needs by SQL.
 */
#include "basicdata/TfrmEditEmployee.h"
#include "core/system/IniFile.h"
#include "core/text/Common.h"
#include "platform/db/Query.h"
#include "tests/basicdata/MasterRows.h"
#include "tests/common/Fixtures.h"
#include "tests/shell/ModalDriver.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>

namespace {

class EmployeeTest : public AccountSetTest {
protected:
    void SetUp() override
    {
        AccountSetTest::SetUp();
        // Codes are typed by hand unless a test sets this to 1 before it creates the dialog.
        G.AutoEmpCode = 0;
        G.LoginUserName = QStringLiteral("管理员");
        con().exec(QStringLiteral("INSERT INTO ZlEmployeeClass (ParentID, ClassName) VALUES (0, '销售部')"));
        // Builds the "id)name" text the class box holds, for example "1)销售部" when MainID is 1.
        // GetIDFromText gets the number back out of it.
        dept = con().scalar(QStringLiteral("SELECT MainID FROM ZlEmployeeClass")).toString() + QStringLiteral(")销售部");
        dm->dsQryZlEmployee.Open();
    }
    // Inserts by SQL, so none of the dialog's checks run and sex and class are left unset.
    void addEmployee(const QString &code, const QString &name)
    {
        con().exec(QStringLiteral("INSERT INTO ZlEmployee (EmpCode, EmpName, EmpState) VALUES (:c, :n, '在职')"),
                   {{QStringLiteral(":c"), code}, {QStringLiteral(":n"), name}});
    }
    QString dept;
};

TEST_F(EmployeeTest, SaveChecksComeInOrderAndADuplicateCodeIsRefusedOnAdd)
{
    addEmployee(QStringLiteral("E00001"), QStringLiteral("张三"));
    // Each case supplies what the one before was refused for, so its message can only appear once
    // the earlier checks pass. The sixth types " E00001 " with blanks, which shows the code is
    // trimmed before it is compared with the stored one.
    const struct {
        const char *code, *name;
        bool sex, dept, state;
        const char *message;
    } cases[] = {
        {" ", "", false, false, false, "职员工号不能为空。"},
        {"E00002", " ", false, false, false, "姓名不能为空。"},
        {"E00002", "李四", false, false, false, "请选择性别。"},
        {"E00002", "李四", true, false, false, "请选择所属分类。"},
        {"E00002", "李四", true, true, false, "请选择职员状态。"},
        {" E00001 ", "李四", true, true, true, "系统已存在相同的工号。"},
        {"E00002", "李四", true, true, true, "保存成功，可继续录入下笔记录。"},
    };
    for (const auto &c : cases) {
        dialogs->clear();
        TfrmEditEmployee dlg;
        dlg.FOpt = otAdd;
        dlg.edtCode->setText(QString::fromUtf8(c.code));
        dlg.edtName->setText(QString::fromUtf8(c.name));
        // Sex and state start with a choice already made, so a case must clear them to be refused.
        // The class starts empty and must be filled instead.
        if (!c.sex)
            dlg.cbbSex->setCurrentIndex(-1);
        if (c.dept)
            dlg.edtClass->setText(dept);
        if (!c.state)
            dlg.cbbState->setCurrentIndex(-1);
        dlg.btnSaveClick();
        // Stops here when no prompt came, because front() must not be called on an empty list.
        ASSERT_FALSE(dialogs->texts().isEmpty()) << c.message;
        EXPECT_EQ(dialogs->texts().front(), QString::fromUtf8(c.message));
    }
    db::Query q(con(), QStringLiteral("SELECT EmpName, EmpSex, EmpState, ClassID, IMCode FROM ZlEmployee WHERE EmpCode = 'E00002'"));
    q.exec();
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.str(QStringLiteral("EmpName")), QStringLiteral("李四"));
    // No case chose a sex or state by hand, so these two values are the dialog's own presets.
    EXPECT_EQ(q.str(QStringLiteral("EmpSex")), QStringLiteral("男性"));
    EXPECT_EQ(q.str(QStringLiteral("EmpState")), QStringLiteral("在职"));
    EXPECT_EQ(q.toInt(QStringLiteral("ClassID")), GetIDFromText(dept));
}

// The note's column holds 50 letters: a longer note is refused and kept, 50 are stored.
TEST_F(EmployeeTest, ANoteLongerThanItsColumnIsRefusedAndKept)
{
    TfrmEditEmployee dlg;
    dlg.FOpt = otAdd;
    dlg.edtCode->setText(QStringLiteral("E00009"));
    dlg.edtName->setText(QStringLiteral("王五"));
    dlg.edtClass->setText(dept);
    const QString longest(50, u'备');
    // 51 characters, one more than the column takes.
    dlg.mmNote->setPlainText(longest + QStringLiteral("注"));
    dialogs->clear();
    dlg.btnSaveClick();
    EXPECT_EQ(dialogs->texts(), QStringList{QStringLiteral("其它备注不能超过50个字符。")});
    EXPECT_EQ(dlg.mmNote->toPlainText(), longest + QStringLiteral("注"));
    EXPECT_EQ(countOf(con(), QStringLiteral("ZlEmployee")), 0);
    // The same dialog saves after the refusal, so a refused save must leave it usable.
    dlg.mmNote->setPlainText(longest);
    dialogs->clear();
    dlg.btnSaveClick();
    EXPECT_EQ(con().scalar(QStringLiteral("SELECT EmpNote FROM ZlEmployee WHERE EmpCode = 'E00009'")).toString(), longest);
}

TEST_F(EmployeeTest, AutomaticCodeIsTakenAgainAtSave)
{
    G.AutoEmpCode = 1;
    // Registered before AddRecord, which blocks in its modal loop while this handler runs. The
    // handler has to close the dialog or AddRecord would not return.
    onNextModal<TfrmEditEmployee>([this](TfrmEditEmployee *dlg) {
        EXPECT_FALSE(dlg->edtCode->isEnabled());
        EXPECT_EQ(dlg->edtCode->text(), QStringLiteral("E00001"));
        // Another workstation takes the code shown.
        addEmployee(QStringLiteral("E00001"), QStringLiteral("王五"));
        dlg->edtName->setText(QStringLiteral("李四"));
        dlg->edtClass->setText(dept);
        dlg->btnSaveClick();
        dlg->close();
    });
    TfrmEditEmployee dlg;
    dlg.AddRecord();
    // E00001 was shown but is taken by the time of saving, so the save moves on to E00002.
    EXPECT_EQ(con().scalar(QStringLiteral("SELECT EmpCode FROM ZlEmployee WHERE EmpName = '李四'")).toString(),
              QStringLiteral("E00002"));
}

TEST_F(EmployeeTest, DefaultHandlerFollowsTheBoxAtOnceAndUncheckingKeepsIt)
{
    // Uses a new dialog for each save, so the state of the default box cannot carry over from the
    // one before.
    auto save = [this](const QString &code, const QString &name, bool asDefault) {
        TfrmEditEmployee dlg;
        dlg.FOpt = otAdd;
        dlg.edtCode->setText(code);
        dlg.edtName->setText(name);
        dlg.edtClass->setText(dept);
        dlg.btnDefault->setChecked(asDefault);
        dlg.btnSaveClick();
    };
    save(QStringLiteral("E1"), QStringLiteral(" 张三 "), true);
    EXPECT_EQ(G.DefaultEmp, QStringLiteral("张三"));
    // Reads the file through a separate IniFile, which proves the name is already on disk and not
    // just in G. The blanks typed around it are gone.
    EXPECT_EQ(IniFile(G.settingsPath()).readString(QStringLiteral("SysSet"), QStringLiteral("DefaultEmp")),
              QStringLiteral("张三"));
    EXPECT_TRUE(con().scalar(QStringLiteral("SELECT IfDefault FROM ZlEmployee WHERE EmpCode = 'E1'")).toBool());
    save(QStringLiteral("E2"), QStringLiteral("李四"), false);
    EXPECT_EQ(G.DefaultEmp, QStringLiteral("张三"));
}

TEST_F(EmployeeTest, CodeChangeTouchesTheEmployeeAloneAndRefusesCodesInUse)
{
    addEmployee(QStringLiteral("E1"), QStringLiteral("张三"));
    addEmployee(QStringLiteral("E2"), QStringLiteral("李四"));
    // A document row that refers to the employee by name; changing the code must leave it as it
    // is.
    insertNaming(con(), QStringLiteral("SXCH"), QStringLiteral("SXMan"), QStringLiteral("张三"));
    dm->dsQryZlEmployee.Open();
    ASSERT_TRUE(dm->dsQryZlEmployee.Locate(QStringLiteral("EmpCode"), QStringLiteral("E1")));
    const QString asked = QStringLiteral("请输入一个新的编码");
    // No answer and a blank answer end quietly after the question. The employee's own code E1
    // counts as in use, and " E2 " is trimmed before the lookup.
    const struct {
        std::optional<QString> typed;
        QStringList texts;
    } refusals[] = {
        {std::nullopt, {asked}},
        {QStringLiteral("  "), {asked}},
        {QStringLiteral("E1"), {asked, QStringLiteral("系统已存在该编码，请输入另一个。")}},
        {QStringLiteral(" E2 "), {asked, QStringLiteral("系统已存在该编码，请输入另一个。")}},
    };
    for (const auto &r : refusals) {
        dialogs->clear();
        TfrmEditEmployee dlg;
        dlg.FOpt = otEdit;
        dlg.edtCode->setText(QStringLiteral("E1"));
        // The answer has to be queued before btn1Click, which asks for it at once.
        dialogs->inputs.push_back(r.typed);
        dlg.btn1Click();
        EXPECT_EQ(dialogs->texts(), r.texts);
        EXPECT_EQ(dlg.edtCode->text(), QStringLiteral("E1"));
    }
    dialogs->clear();
    TfrmEditEmployee dlg;
    dlg.FOpt = otEdit;
    dlg.edtCode->setText(QStringLiteral("E1"));
    dialogs->inputs.push_back(QStringLiteral(" E9 "));
    dlg.btn1Click();
    // The extra parentheses keep the macro from splitting the braced list at its comma.
    EXPECT_EQ(dialogs->texts(), (QStringList{asked, QStringLiteral("更新成功。将关闭该窗口。")}));
    EXPECT_EQ(con().scalar(QStringLiteral("SELECT EmpName FROM ZlEmployee WHERE EmpCode = 'E9'")).toString(),
              QStringLiteral("张三"));
    EXPECT_EQ(countOf(con(), QStringLiteral("SXCH"), QStringLiteral("SXMan = '张三'")), 1);
}

} // namespace
