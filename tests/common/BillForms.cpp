#include "tests/common/BillForms.h"

#include "core/bill/DropDownCombo.h"
#include "core/forms/Pickers.h"
#include "core/system/Clock.h"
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

void BillFormTest::TearDown()
{
    Pickers::clear();
    Clock::reset();
    AccountSetTest::TearDown();
}

void BillFormTest::type(StringGrid *g, int col, int row, const QString &text)
{
    g->setCurrent(col, row);
    g->editCurrent();
    // The editor just opened (an earlier one may await its deletion).
    QLineEdit *editor = nullptr;
    for (QLineEdit *e : g->findChildren<QLineEdit *>())
        if (e->isVisible())
            editor = e;
    ASSERT_NE(editor, nullptr);
    editor->selectAll();
    QTest::keyClicks(editor, text);
    QTest::keyClick(editor, Qt::Key_Tab);
}

void BillFormTest::choose(DropDownCombo *box, const QString &text)
{
    box->showPopup();
    box->hidePopup();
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
        c.arrange();
        save->click();
        EXPECT_TRUE(dialogs->shown(QString::fromUtf8(c.text))) << c.text << dialogs->texts().join('|').toStdString();
        EXPECT_EQ(con().scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(table)).toInt(), 0) << c.text;
        EXPECT_TRUE(save->isEnabled()) << c.text;
    }
}
