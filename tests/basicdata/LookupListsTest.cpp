/*
 * Drives the modal list dialog TfrmGroup against a test account set, first once for every lookup
 * kind and then through the goods dialog that opens it. The fixture seeds rows with SQL, queues an
 * action for the next modal, opens the dialog and hands back the name chosen in it. The action
 * must be queued before the dialog opens, because it has to run while the dialog is up. Typed
 * names come from the scripted queue dialogs->inputs, and most results are read back from the
 * table and not from the dialog.
 */
#include <algorithm>
#include "basicdata/LookupTables.h"
#include "basicdata/TfrmGroup.h"
#include "platform/ui/DBGridEh.h"
#include "tests/common/Fixtures.h"
#include "tests/shell/ModalDriver.h"

#include <QPushButton>

namespace {

// Every kind behaves alike: the cases run over all six.
class LookupLists : public AccountSetTest, public ::testing::WithParamInterface<int> {
protected:
    // The pointer is dereferenced directly, which relies on the suite being instantiated with kind
    // numbers from 1 to LookupKindCount only.
    const LookupKind &kind() const { return *lookupKind(GetParam()); }
    QString table() const { return QString::fromLatin1(kind().table); }
    QString column() const { return QString::fromLatin1(kind().nameColumn); }
    void add(const QString &name)
    {
        // Table and column names cannot be bound as parameters, so they go into the text; the name
        // itself is bound and keeps its blanks.
        con().exec(QStringLiteral("INSERT INTO %1 (%2) VALUES (:n)").arg(table(), column()), {{":n", name}});
    }
    QStringList names()
    {
        QStringList out;
        // Ordering by ID gives the order of insertion, which the expected lists depend on.
        db::Query q(con(), QStringLiteral("SELECT %1 FROM %2 ORDER BY ID").arg(column(), table()));
        q.exec();
        while (q.next())
            out << q.value(0).toString();
        return out;
    }
    // Runs the dialog of the kind; the action works in it and leaves it open or closes it.
    QString run(const std::function<void(TfrmGroup *)> &action)
    {
        TfrmGroup dlg;
        // Queued before ShowME, since the dialog is modal. The visibility check lets an action
        // either choose and so close the dialog, or leave it open to be closed here.
        onNextModal<TfrmGroup>([action](TfrmGroup *d) {
            action(d);
            if (d->isVisible())
                d->close();
        });
        dlg.ShowME(GetParam());
        // Read after the dialog has gone; an empty string means that nothing was chosen.
        return dlg.FClassName;
    }
};

TEST_P(LookupLists, CaptionAndTheOneNamedColumn)
{
    run([&](TfrmGroup *d) {
        EXPECT_EQ(d->windowTitle(), QString::fromUtf8(kind().caption));
        const auto &cols = d->DBGrid->columns();
        // Hidden columns are allowed, so only the visible ones are counted and checked.
        int shown = 0;
        for (int c = 0; c < int(cols.size()); ++c)
            if (d->DBGrid->columnVisible(c)) {
                ++shown;
                EXPECT_EQ(cols[c].Title, QStringLiteral("名称"));
                EXPECT_EQ(d->DBGrid->columnWidth(c), 225);
            }
        EXPECT_EQ(shown, 1);
    });
}

TEST_P(LookupLists, DuplicateWithBlanksIsRefusedWithItsRowSelected)
{
    add(QStringLiteral("红"));
    add(QStringLiteral("蓝"));
    // One input for each press of the add button: a duplicate once trimmed, a new name inside
    // blanks, and blanks only.
    dialogs->inputs = {QStringLiteral("  蓝 "), QStringLiteral(" 绿 "), QStringLiteral("   ")};
    run([&](TfrmGroup *d) {
        d->btnAddClick();
        EXPECT_TRUE(dialogs->shown(QStringLiteral("已存在该名称，请重新输入。")));
        // After the refusal the cursor stands on the row that already has the name, so the user
        // sees what the entry clashed with.
        EXPECT_EQ(d->dsQry.AsString(column()), QStringLiteral("蓝"));
        d->btnAddClick();
        EXPECT_EQ(d->dsQry.AsString(column()), QStringLiteral("绿"));
        d->btnAddClick();   // blank: nothing
    });
    EXPECT_EQ(names(), (QStringList{QStringLiteral("红"), QStringLiteral("蓝"), QStringLiteral("绿")}));
    // Question prompts are skipped, so the title checked below is that of the first other message.
    const auto refusal = std::find_if(dialogs->prompts.begin(), dialogs->prompts.end(),
                                      [](const Dialogs::Prompt &p) { return p.kind != Dialogs::Kind::Question; });
    ASSERT_NE(refusal, dialogs->prompts.end());
    EXPECT_EQ(refusal->title, QStringLiteral("错误提示"));
}

TEST_P(LookupLists, ChangeToAnExistingNameThenDeleteTouchesTheSelectedRowOnly)
{
    add(QStringLiteral("红"));
    add(QStringLiteral("蓝"));
    dialogs->inputs = {QStringLiteral("红"), QStringLiteral(" ")};
    run([&](TfrmGroup *d) {
        // The change applies to the current row, so 蓝 is selected first. Its new name 红 already
        // belongs to the other row, and is accepted: a change does not refuse duplicates as adding
        // does.
        ASSERT_TRUE(d->dsQry.Locate(column(), QStringLiteral("蓝")));
        d->btnModClick();
        d->btnModClick();   // blank: nothing
        // The name no longer tells the two rows apart, so the row to delete is picked by position.
        d->dsQry.Last();
        d->btnDelClick();
    });
    // Both rows were named "红": the delete took the selected one only.
    EXPECT_EQ(names(), (QStringList{QStringLiteral("红")}));
    EXPECT_TRUE(dialogs->shown(QStringLiteral("确定要删除吗？")));
}

TEST_P(LookupLists, ChoosingTakesTheTrimmedNameButNotAnEmptyOne)
{
    // The empty name goes in first and the padded one last, so that First() and Last() reach them.
    add(QString());
    add(QStringLiteral(" 大号 "));
    EXPECT_EQ(run([&](TfrmGroup *d) {
                  d->dsQry.First();
                  d->BitBtn1->click();
                  // Choosing an empty name leaves the dialog open, which lets the same run go on
                  // to the second row.
                  EXPECT_TRUE(d->isVisible());
                  d->dsQry.Last();
                  d->BitBtn1->click();
              }),
              QStringLiteral("大号"));
    EXPECT_EQ(run([](TfrmGroup *d) { d->btnClose->click(); }), QString());
}

// Range leaves out its end, hence the + 1: with six kinds, Range(1, 7) yields 1 to 6.
INSTANTIATE_TEST_SUITE_P(Kinds, LookupLists, ::testing::Range(1, LookupKindCount + 1));

} // namespace

#include "basicdata/TfrmEditSp.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>

namespace {

using GoodsDialogLookups = AccountSetTest;

// The goods dialog's four lists: a choice fills the box, closing without one leaves it.
TEST_F(GoodsDialogLookups, ChoiceFillsTheBoxAndNoChoiceLeavesIt)
{
    con().exec(QStringLiteral("INSERT INTO ZlSpKg (SpKg) VALUES ('M8')"));
    con().exec(QStringLiteral("INSERT INTO ZlDW (DWName) VALUES ('个')"));
    con().exec(QStringLiteral("INSERT INTO ZlSpColor (SpColor) VALUES ('红')"));
    con().exec(QStringLiteral("INSERT INTO ZlSpPinPai (SpPinPai) VALUES ('牌子')"));
    TfrmEditSp dlg;
    // The text is read through a function because two boxes are line edits and two are combo
    // boxes, and because it must be read after each click, not when the table is built.
    const struct {
        void (TfrmEditSp::*click)();
        std::function<QString()> text;
        const char *chosen;
    } boxes[] = {{&TfrmEditSp::edtKgRightButtonClick, [&] { return dlg.edtKg->text(); }, "M8"},
                 {&TfrmEditSp::edtDWRightButtonClick, [&] { return dlg.edtDW->text(); }, "个"},
                 {&TfrmEditSp::cbbColorRightButtonClick, [&] { return dlg.cbbColor->currentText(); }, "红"},
                 {&TfrmEditSp::cbbPinpaiRightButtonClick, [&] { return dlg.cbbPinpai->currentText(); }, "牌子"}};
    // An old text in each box tells a box left alone from one that was cleared.
    dlg.edtKg->setText(QStringLiteral("旧"));
    dlg.edtDW->setText(QStringLiteral("旧"));
    dlg.cbbColor->setEditText(QStringLiteral("旧"));
    dlg.cbbPinpai->setEditText(QStringLiteral("旧"));
    // Closing comes first, while the old text is still there to be kept; the choice then replaces
    // it with the only row of the list.
    for (const auto &b : boxes) {
        onNextModal<TfrmGroup>([](TfrmGroup *d) { d->btnClose->click(); });
        (dlg.*b.click)();
        EXPECT_EQ(b.text(), QStringLiteral("旧"));
        onNextModal<TfrmGroup>([](TfrmGroup *d) {
            d->dsQry.First();
            d->BitBtn1->click();
        });
        (dlg.*b.click)();
        EXPECT_EQ(b.text(), QString::fromUtf8(b.chosen));
    }
    // Each box, and the category's, shows its right button: an action with an icon.
    for (QLineEdit *box : {dlg.edtKg, dlg.edtDW, dlg.cbbColor->lineEdit(), dlg.cbbPinpai->lineEdit(), dlg.edtClass}) {
        // This has to stop the test, since constLast() on an empty list is not allowed.
        ASSERT_FALSE(box->actions().isEmpty()) << box->objectName().toStdString();
        EXPECT_FALSE(box->actions().constLast()->icon().isNull()) << box->objectName().toStdString();
    }
}

} // namespace
