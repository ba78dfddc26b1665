/*
 * Drives an entry dialog through adding, editing and viewing a record, using a small derived
 * dialog over a table made for each test. The derived dialog checks the code and writes the
 * fields, while the inherited save button brings these together and reports in a box. The
 * fixture's dataset is shared by dialog and test, so the boxes told, the rows stored and the rows
 * listed can be compared. Tests that start from a stored row insert it by SQL and requery the
 * dataset before using the dialog.
 */
#include "core/data/Dialect.h"
#include "core/forms/TfrmBaseBaseInfoInput.h"
#include "tests/common/Fixtures.h"
#include "tests/common/Printers.h"

#include <QLineEdit>
#include <QPushButton>

namespace {

// A dialog over the current row of a list's dataset, as the master-data dialogs are.
class SampleDialog : public TfrmBaseBaseInfoInput {
public:
    explicit SampleDialog(db::DataSet &ds) : m_ds(ds)
    {
        setObjectName(QStringLiteral("frmEditSample"));
        edtName = new QLineEdit(this);
        edtName->setObjectName(QStringLiteral("edtName"));
    }
    // Blanks alone count as empty, in line with fill, which stores the trimmed text. The name is
    // not checked, so a record with only a code passes.
    void CanSave() override
    {
        if (edtCode->text().trimmed().isEmpty())
            Refuse(edtCode, QStringLiteral("编码不能为空。"));
    }
    bool AddToSave() override
    {
        // Fails without a box of its own, so a test can tell a quiet failure from a refusal.
        if (refuseQuietly)
            return false;
        return SaveRow(m_ds, true, [this](db::DataSet &ds) { fill(ds); });
    }
    bool EditToSave() override { return SaveRow(m_ds, false, [this](db::DataSet &ds) { fill(ds); }); }
    void EditRecord(const QString &code) override
    {
        TfrmBaseBaseInfoInput::EditRecord(code);
        edtCode->setText(m_ds.AsString(QStringLiteral("Code")));
        edtName->setText(m_ds.AsString(QStringLiteral("Name")));
    }
    // Fills in the code only; edtName keeps its text, which the view test does not look at.
    void ViewRecord(const QString &code) override
    {
        TfrmBaseBaseInfoInput::ViewRecord(code);
        edtCode->setText(m_ds.AsString(QStringLiteral("Code")));
    }

    QLineEdit *edtName;
    bool refuseQuietly = false;

private:
    void fill(db::DataSet &ds)
    {
        ds.setFieldValue(QStringLiteral("Code"), edtCode->text().trimmed());
        ds.setFieldValue(QStringLiteral("Name"), edtName->text().trimmed());
    }
    // Held by reference, so the dataset must outlive the dialog: the tests keep it in the fixture
    // and the dialog on the stack.
    db::DataSet &m_ds;
};

class EntryDialogTest : public AccountSetTest {
protected:
    void SetUp() override
    {
        AccountSetTest::SetUp();
        const db::Engine e = con().engine();
        // Both %2 marks are replaced by one argument, so Code and Name get the same text type.
        // UNIQUE is what makes a second A1 fail to post.
        con().exec(QStringLiteral("CREATE TABLE TGoods (ID %1, Code %2 NOT NULL UNIQUE, Name %2)")
                       .arg(Dialect::autoIncPrimaryKey(e), Dialect::textType(e)));
        ds.setConnection(&con());
        ds.setCommandText(QStringLiteral("SELECT * FROM TGoods ORDER BY ID"));
        ds.setUpdateTable(QStringLiteral("TGoods"), QStringLiteral("ID"));
        ds.Open();
    }
    // Asks the database and not ds, so a row still pending in the dataset is not counted.
    int rows() { return con().scalar(QStringLiteral("SELECT COUNT(*) FROM TGoods")).toInt(); }
    db::DataSet ds;
};

TEST_F(EntryDialogTest, AddingSavesAndPreparesTheNextRecord)
{
    SampleDialog dlg(ds);
    dlg.AddRecord();
    dlg.edtCode->setText(QStringLiteral("A1"));
    dlg.edtName->setText(QStringLiteral("螺丝"));
    dlg.btnSaveClick();
    EXPECT_EQ(dialogs->texts(), QStringList{"保存成功，可继续录入下笔记录。"});
    EXPECT_EQ(rows(), 1);
    // The new row shows in the list with the key the database gave it.
    ASSERT_EQ(ds.RecordCount(), 1);
    EXPECT_GT(ds.AsInteger(QStringLiteral("ID")), 0);
    EXPECT_EQ(dlg.edtCode->text(), QString());
    EXPECT_EQ(dlg.edtName->text(), QString());
    EXPECT_TRUE(dlg.edtCode->isEnabled());
    EXPECT_EQ(dlg.FOpt, otAdd);
}

TEST_F(EntryDialogTest, RefusalsAndQuietFailuresSaveNothing)
{
    SampleDialog dlg(ds);
    dlg.AddRecord();
    dlg.btnSaveClick();
    EXPECT_EQ(dialogs->texts(), QStringList{"编码不能为空。"});

    dialogs->clear();
    dlg.edtCode->setText(QStringLiteral("A1"));
    dlg.refuseQuietly = true;
    dlg.btnSaveClick();
    EXPECT_TRUE(dialogs->prompts.empty());
    EXPECT_EQ(rows(), 0);
}

TEST_F(EntryDialogTest, FailedPostCancelsThePendingRowAndKeepsTheInputs)
{
    con().exec(QStringLiteral("INSERT INTO TGoods (Code, Name) VALUES ('A1', 'x')"));
    ds.Requery();
    SampleDialog dlg(ds);
    dlg.AddRecord();
    dlg.edtCode->setText(QStringLiteral("A1"));
    dlg.btnSaveClick();
    ASSERT_EQ(dialogs->prompts.size(), 1u);
    EXPECT_TRUE(dialogs->prompts[0].text.startsWith(QStringLiteral("提示：")));
    // A pending row left behind in the dataset would make this 2.
    EXPECT_EQ(ds.RecordCount(), 1);
    EXPECT_EQ(dlg.edtCode->text(), QStringLiteral("A1"));
}

TEST_F(EntryDialogTest, EditingSavesAndCloses)
{
    con().exec(QStringLiteral("INSERT INTO TGoods (Code, Name) VALUES ('A1', 'old')"));
    ds.Requery();
    SampleDialog dlg(ds);
    // Shown first, so that finding it hidden after the save proves the save closed it.
    dlg.show();
    dlg.EditRecord(QStringLiteral("A1"));
    EXPECT_FALSE(dlg.edtCode->isEnabled());
    EXPECT_FALSE(dlg.btnAdd->isEnabled());
    dlg.edtName->setText(QStringLiteral("new"));
    dlg.btnSaveClick();
    EXPECT_EQ(dialogs->texts(), QStringList{"保存成功，即将关闭该窗口。"});
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_EQ(con().scalar(QStringLiteral("SELECT Name FROM TGoods")).toString(), QStringLiteral("new"));
}

TEST_F(EntryDialogTest, ViewModeRefusesToSave)
{
    con().exec(QStringLiteral("INSERT INTO TGoods (Code, Name) VALUES ('A1', 'x')"));
    ds.Requery();
    SampleDialog dlg(ds);
    dlg.ViewRecord(QStringLiteral("A1"));
    EXPECT_FALSE(dlg.edtName->isEnabled());
    EXPECT_TRUE(dlg.btnClose->isEnabled());
    dlg.btnSaveClick();
    EXPECT_EQ(dialogs->texts(), QStringList{"保存失败，不是新增或修改状态。"});
}

} // namespace
