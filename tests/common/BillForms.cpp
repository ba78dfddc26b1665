/*
 * Carries out the setup and the form steps that bill tests share. The fixtures build on one
 * another, each running its base's SetUp first: account set, form settings, the switch to
 * PostgreSQL if the parameter asks for it, then the main window. TearDown undoes its own part
 * before calling the base.
 */
#include "tests/common/BillForms.h"

#include "core/bill/DropDownCombo.h"
#include "core/forms/Pickers.h"
#include "core/system/Clock.h"
#include "platform/db/DataSet.h"
#include "platform/ui/StringGrid.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QTest>

void BillFormTest::SetUp()
{
    AccountSetTest::SetUp();
    setBillFormSettings();
}

void BillFormBothEngines::SetUp()
{
    BillFormTest::SetUp();
    if (GetParam() == db::Engine::PostgreSQL) {
        REQUIRE_PG();
        usePostgres();
    }
}

void BillPagesBothEngines::SetUp()
{
    BillFormBothEngines::SetUp();
    // A skip in the base, as when PostgreSQL is not available, does not stop this function by
    // itself.
    if (IsSkipped() || HasFatalFailure())
        return;
    quietMainWindow();
    G.StartWarningPending = 0;
}

void BillPagesBothEngines::TearDown()
{
    // Pages are closed while the account set they work on still exists.
    pages.close();
    BillFormBothEngines::TearDown();
}

void BillPagesBothEngines::expectAudited(int saveAndSh)
{
    EXPECT_TRUE(dialogs->shown(saveAndSh ? QStringLiteral("单据信息已保存并审核入账成功。")
                                         : QStringLiteral("单据信息已审核入账成功。")))
        << dialogs->texts().join("|").toStdString();
}

bool RecordingPrinter::printBill(TBillType kind, const QString &code)
{
    bills.emplace_back(kind, code);
    return true;
}

bool RecordingPrinter::printBillData(TBillType kind, db::DataSet &header, db::DataSet &)
{
    bills.emplace_back(kind, header.AsString(QStringLiteral("BillCode")));
    return true;
}

void BillFormTest::TearDown()
{
    Pickers::clear();
    Clock::reset();
    AccountSetTest::TearDown();
}

void BillFormTest::type(StringGrid *g, int col, int row, const QString &text, Qt::Key key)
{
    g->setCurrent(col, row);
    g->editCurrent();
    // The editor just opened (an earlier one may await its deletion).
    QLineEdit *editor = nullptr;
    for (QLineEdit *e : g->findChildren<QLineEdit *>())
        if (e->isVisible())
            editor = e;
    ASSERT_NE(editor, nullptr);
    // Selected so that the typed text replaces the cell's old content instead of joining it.
    editor->selectAll();
    QTest::keyClicks(editor, text);
    QTest::keyClick(editor, key);
}

void BillFormTest::choose(DropDownCombo *box, const QString &text)
{
    box->showPopup();
    box->hidePopup();
    // A text not in the list gives index -1, which leaves nothing chosen and raises no failure
    // here.
    box->setCurrentIndex(box->findText(text));
}

void BillFormTest::chooseFirst(DropDownCombo *box)
{
    box->showPopup();
    box->hidePopup();
    box->setCurrentIndex(0);
}

void BillFormTest::expectRefusals(QAbstractButton *save, const QString &table, const std::vector<Refusal> &cases)
{
    for (const Refusal &c : cases) {
        dialogs->clear();
        // The form is not reset between cases, so changes add up and each case starts from what
        // the earlier ones left. The table must be empty beforehand, as the count is compared with
        // 0.
        c.arrange();
        save->click();
        EXPECT_TRUE(dialogs->shown(QString::fromUtf8(c.text))) << c.text << dialogs->texts().join('|').toStdString();
        EXPECT_EQ(con().scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(table)).toInt(), 0) << c.text;
        EXPECT_TRUE(save->isEnabled()) << c.text;
    }
}
