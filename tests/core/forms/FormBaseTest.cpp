/*
 * Drives the base forms with key and focus events and checks how they treat Enter, the dimming
 * layer, a page's tab and the export of a grid. Small forms derived here supply the controls, and
 * FakePageHost plays the main window wherever a layer or a tab needs one. Tests that look at the
 * focus call showActive first, because Qt reports a focus widget only while one of the
 * application's windows is active. The export tests share a fixture whose scripted dialogs hand
 * out file names and answers and keep the prompts for checking.
 */
#include "core/bill/TfrmBaseBillInput.h"
#include "core/forms/TfrmBaseInput.h"
#include "core/forms/TfrmBaseManager.h"
#include "core/forms/TfrmLayer.h"
#include "core/forms/TfrmProcess.h"
#include "core/forms/PleaseWait.h"
#include "platform/db/DataSet.h"
#include "tests/common/Scripted.h"
#include "tests/core/forms/FakePageHost.h"

#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

namespace {

// An entry dialog as the master-data dialogs build theirs: code, name, memo.
class BareForm : public TfrmBaseInput {
public:
    BareForm()
    {
        edtName = new QLineEdit(this);
        edtName->setObjectName(QStringLiteral("edtName"));
        edtMemo = new QPlainTextEdit(this);
        edtMemo->setObjectName(QStringLiteral("edtMemo"));
        // Each call puts its second control right after its first, so the chain is built front to
        // back: edtCode, edtName, edtMemo, btnSave. The Enter test walks exactly this chain, and a
        // call out of turn would break it.
        setTabOrder(edtCode, edtName);
        setTabOrder(edtName, edtMemo);
        setTabOrder(edtMemo, btnSave);
    }
    QLineEdit *edtName;
    QPlainTextEdit *edtMemo;
};

// A bill entry form: its lines grid handles Enter, the form does not.
class SampleBill : public TfrmBaseBillInput {
public:
    // An empty definition is enough, since the test touches only the focus and the keys.
    SampleBill() : TfrmBaseBillInput(BillDef{})
    {
        edtName = new QLineEdit(this);
        setTabOrder(edtCode, edtName);
    }
    QLineEdit *edtName;
};

// A page with two edits in a known tab order. Placed in a host it serves the focus and closing
// tests; without a host it is just the object whose ToExcel is called.
class BareManager : public TfrmBaseManager {
public:
    BareManager()
    {
        edtA = new QLineEdit(this);
        edtB = new QLineEdit(this);
        edtA->move(10, 10);
        edtB->move(10, 40);
        setTabOrder(edtA, edtB);
    }
    QLineEdit *edtA;
    QLineEdit *edtB;
};

// ASSERT_TRUE returns from the function it stands in, so this helper has to return void. A failure
// ends only the helper: the calling test is marked failed but runs on.
void showActive(QWidget *w)
{
    w->show();
    w->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(w));
}

} // namespace

TEST(EnterAsTab, EnterMovesToTheNextControlAndTypesNothing)
{
    BareForm dlg;
    showActive(&dlg);
    dlg.edtCode->setFocus();
    QTest::keyClicks(dlg.edtCode, QStringLiteral("A01"));
    QTest::keyClick(dlg.edtCode, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), dlg.edtName);
    // Qt reports the main Return key and the keypad's Enter as two different keys, so both are
    // tried along the chain.
    QTest::keyClick(dlg.edtName, Qt::Key_Enter);
    EXPECT_EQ(QApplication::focusWidget(), dlg.edtMemo);
    // A memo would take Enter as a line break; the form takes it first.
    QTest::keyClick(dlg.edtMemo, Qt::Key_Return);
    EXPECT_EQ(dlg.edtMemo->toPlainText(), QString());
    EXPECT_EQ(QApplication::focusWidget(), dlg.btnSave);
    EXPECT_EQ(dlg.edtCode->text(), QStringLiteral("A01"));
    // Had one of the three presses been taken as accepting the dialog, it would be hidden by now.
    EXPECT_TRUE(dlg.isVisible());
}

TEST(EnterAsTab, BillEntryFormKeepsTheFocusAndStaysOpen)
{
    SampleBill bill;
    showActive(&bill);
    bill.edtCode->setFocus();
    QTest::keyClick(bill.edtCode, Qt::Key_Return);
    // edtName is next in the tab order, so the focus staying on edtCode shows that this form does
    // not turn Enter into Tab.
    EXPECT_EQ(QApplication::focusWidget(), bill.edtCode);
    // Neither Enter nor Esc falls through to the dialog's default button or rejection.
    QTest::keyClick(bill.edtCode, Qt::Key_Escape);
    EXPECT_TRUE(bill.isVisible());
}

TEST(EnterAsTab, WorksOnAPageInsideTheMainWindow)
{
    FakePageHost host;
    auto *page = new BareManager;
    ASSERT_TRUE(page->showInHost());
    // The page is a child widget inside the host and no window of its own, so it is the host that
    // has to be activated.
    showActive(&host);
    page->edtA->setFocus();
    QTest::keyClick(page->edtA, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), page->edtB);
}

TEST(EnterAsTab, FormSeesEachKeyOnceWhileItTravelsUpTheParents)
{
    // Qt offers an ignored key event to the parent widget next, so one press here passes the edit,
    // the panel and the form. The counter adds one per FormKeyPress call and leaves the handling
    // to the base: two presses must give 2, not one count for each widget on the way.
    struct Counting : TfrmBase {
        int seen = 0;
        bool FormKeyPress(QKeyEvent *e) override
        {
            ++seen;
            return TfrmBase::FormKeyPress(e);
        }
    } form;
    auto *panel = new QWidget(&form);
    auto *edit = new QLineEdit(panel);
    showActive(&form);
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_F5);   // ignored by the edit and by the panel
    QTest::keyClick(edit, Qt::Key_F5);
    EXPECT_EQ(form.seen, 2);
}

TEST(EntryDialog, ControlsAndButtons)
{
    BareForm dlg;
    EXPECT_EQ(dlg.size(), QSize(419, 291));
    auto *add = dlg.findChild<QPushButton *>(QStringLiteral("btnAdd"));
    auto *save = dlg.findChild<QPushButton *>(QStringLiteral("btnSave"));
    auto *close = dlg.findChild<QPushButton *>(QStringLiteral("btnClose"));
    ASSERT_TRUE(add && save && close);
    EXPECT_EQ(add->text(), QStringLiteral("新增(&A)"));
    EXPECT_EQ(save->text(), QStringLiteral("保存(&S)"));
    EXPECT_EQ(close->text(), QStringLiteral("关闭(&C)"));
    EXPECT_FALSE(add->isEnabled());
    EXPECT_NE(dlg.findChild<QLineEdit *>(QStringLiteral("edtCode")), nullptr);
    // Buttons keep to the bottom right when a descendant resizes the dialog.
    dlg.resize(600, 400);
    // A hidden widget gets its resize event only when it is shown, so the button positions are
    // read after this call.
    dlg.show();
    // right() is the last pixel inside the button, x + width - 1. In a dialog 600 wide it has to
    // be 591.
    EXPECT_EQ(close->geometry().right(), 600 - 9);
    EXPECT_GT(close->y(), 350);

    bool finished = false;
    QObject::connect(&dlg, &QDialog::finished, [&] { finished = true; });
    // open() returns at once, unlike exec(), so the test itself can go on to click the button.
    dlg.open();
    QTest::mouseClick(close, Qt::LeftButton);
    EXPECT_TRUE(finished);
    EXPECT_FALSE(dlg.isVisible());
}

TEST(DimmingLayer, OneLayerForNestedEntryDialogsRemovedByItsMaker)
{
    FakePageHost host;
    // layerCount walks the widgets of the whole application, so a layer left by an earlier test
    // would spoil the counts below.
    ASSERT_EQ(layerCount(), 0);
    // Both dialogs sit in a unique_ptr so the test decides when each one dies. The count runs 1
    // with the outer dialog, 1 with both, 1 after the inner one is gone and 0 after the outer one.
    auto outer = std::make_unique<BareForm>();
    ASSERT_EQ(layerCount(), 1);
    ASSERT_NE(outer->frmLayer(), nullptr);
    // The layer covers the client area, 1000 x 640, and not the whole host of 1000 x 700.
    EXPECT_EQ(outer->frmLayer()->size(), host.clientArea()->size());
    EXPECT_TRUE(outer->frmLayer()->isVisible());

    // A partner dialog opened from a picker over the bill form: no second layer.
    auto inner = std::make_unique<BareForm>();
    EXPECT_EQ(layerCount(), 1);
    EXPECT_EQ(inner->frmLayer(), nullptr);
    inner.reset();
    EXPECT_EQ(layerCount(), 1);
    outer.reset();
    EXPECT_EQ(layerCount(), 0);
}

// FakePageHost clears the registered host in its destructor, so this dialog finds none, makes no
// layer and frmLayer() gives null.
TEST(DimmingLayer, NoneWithoutAMainWindow)
{
    BareForm dlg;
    EXPECT_EQ(layerCount(), 0);
    EXPECT_EQ(dlg.frmLayer(), nullptr);
}

TEST(Page, ClosingRemovesTheTabAndFreesThePageEvenWhenThatFails)
{
    for (bool fail : {false, true}) {
        // The host notes the tag before it throws, so closedTags holds one entry in both runs, and
        // close() must return true in both.
        FakePageHost host;
        host.failClose = fail;
        // A QPointer turns null when its object is destroyed; a plain pointer could not show that
        // the page is gone.
        QPointer<BareManager> page = new BareManager;
        ASSERT_TRUE(page->showInHost());
        // Read now, because the page no longer exists when the tags are compared.
        const int tag = page->tag();
        EXPECT_TRUE(page->close());
        // A deferred deletion waits for an event loop, and none runs here, so it is delivered by
        // hand. This has to happen while the host lives: the host would free the page as its child
        // and hide that the page had not deleted itself.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(page.isNull()) << "fail=" << fail;
        ASSERT_EQ(host.closedTags.size(), 1u);
        EXPECT_EQ(host.closedTags[0], tag);
    }
}

// Exports from a page that is in no host, with a temporary folder and scripted dialogs. The grid
// stays without rows until addRow is called, so each test decides whether there is anything to
// export.
class ToExcel : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        page = new BareManager;
        grid.setModel(&model);
    }
    // TearDown runs even when SetUp stopped at its assertion; page is still null then, and delete
    // does nothing. The page has no parent that would free it.
    void TearDown() override { delete page; }
    void addRow()
    {
        model.setColumnCount(2);
        model.setHorizontalHeaderLabels({QStringLiteral("编码"), QStringLiteral("名称")});
        // The model takes ownership of the items.
        model.appendRow({new QStandardItem(QStringLiteral("A01")), new QStandardItem(QStringLiteral("螺丝"))});
    }
    QString path(const QString &name) const { return dir.path() + QLatin1Char('/') + name; }

    ScriptedDialogs dialogs;
    QTemporaryDir dir;
    QStandardItemModel model;
    // Declared after model, so it is destroyed before the model it shows.
    QTableView grid;
    BareManager *page = nullptr;
};

TEST_F(ToExcel, NothingToExportOpensNoFileDialog)
{
    db::DataSet closed;
    // Two names are queued although neither may be taken: both still being there at the end shows
    // that no file dialog was opened.
    dialogs.files = {path(QStringLiteral("a.xlsx")), path(QStringLiteral("b.xlsx"))};
    page->ToExcel(&grid, &closed, QStringLiteral("商品"));   // closed dataset
    page->ToExcel(&grid, nullptr, QStringLiteral("商品"));   // grid without rows
    ASSERT_EQ(dialogs.prompts.size(), 2u);
    for (const auto &p : dialogs.prompts) {
        EXPECT_EQ(p.kind, Dialogs::Kind::Warning);
        EXPECT_EQ(p.title, QStringLiteral("系统警告"));
        EXPECT_EQ(p.text, QStringLiteral("没有数据可导出。"));
    }
    EXPECT_EQ(dialogs.files.size(), 2u);
}

TEST_F(ToExcel, ExistingFileIsRefusedAndKept)
{
    addRow();
    QFile f(path(QStringLiteral("old.xlsx")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("keep");
    f.close();
    // With and without the extension typed: the check covers the name actually written.
    dialogs.files = {path(QStringLiteral("old.xlsx")), path(QStringLiteral("old"))};
    page->ToExcel(&grid, nullptr, QStringLiteral("商品"));
    page->ToExcel(&grid, nullptr, QStringLiteral("商品"));
    EXPECT_EQ(dialogs.texts(), QStringList(2, QStringLiteral("文件已经存在，请输入其它的文件名。")));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("keep"));
}

TEST_F(ToExcel, WritesTheWorkbookUnderTheChosenNameWithOneExtension)
{
    addRow();
    // One answer for each export, as each success ends with the question whether to open the file.
    dialogs.answers = {false, false, false};   // do not open the files
    // A name typed with .xls keeps its name, the extension made .xlsx.
    dialogs.files = {path(QStringLiteral("plain")), path(QStringLiteral("named.XLSX")), path(QStringLiteral("月报.xls"))};
    for (int i = 0; i < 3; ++i)
        page->ToExcel(&grid, nullptr, QStringLiteral("商品"));
    EXPECT_TRUE(QFile::exists(path(QStringLiteral("plain.xlsx"))));
    // An extension in capitals counts as present, so this name stays as typed and gets no second
    // one.
    EXPECT_TRUE(QFile::exists(path(QStringLiteral("named.XLSX"))));
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("named.XLSX.xlsx"))));
    EXPECT_TRUE(QFile::exists(path(QStringLiteral("月报.xlsx"))));
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("月报.xls.xlsx"))));
    EXPECT_EQ(dialogs.texts(), QStringList(3, QStringLiteral("文件已经成功导出，是否现在打开该文件？")));
    EXPECT_EQ(dialogs.prompts[0].kind, Dialogs::Kind::Question);
}

TEST_F(ToExcel, FailedWriteIsReported)
{
    addRow();
    // These folders do not exist and the export does not create them, which makes the write fail.
    dialogs.files = {path(QStringLiteral("no/such/folder/x.xlsx"))};
    page->ToExcel(&grid, nullptr, QStringLiteral("商品"));
    ASSERT_EQ(dialogs.prompts.size(), 1u);
    EXPECT_EQ(dialogs.prompts[0].kind, Dialogs::Kind::Error);
    EXPECT_EQ(dialogs.prompts[0].title, QStringLiteral("错误提示"));
    EXPECT_EQ(dialogs.prompts[0].text, QStringLiteral("导出文件失败，请您重新试一下次。"));
}

TEST(PleaseWaitWindow, ShowsTheCallersTextWhileItLives)
{
    // Looks for a visible window only, since a hidden one would not count as shown. The cast in
    // the last return is needed because all returns of a lambda without a stated type must agree,
    // and a bare nullptr has a type of its own.
    auto find = [] {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *p = qobject_cast<TfrmProcess *>(w); p && p->isVisible())
                return p;
        return static_cast<TfrmProcess *>(nullptr);
    };
    {
        // The enclosing block sets the life of wait: the window is there until the closing brace,
        // and find() must give null right after it.
        PleaseWait wait(QStringLiteral("正在存入数据，请稍后..."));
        TfrmProcess *p = find();
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->size(), QSize(522, 44));
        EXPECT_EQ(p->Label1->objectName(), QStringLiteral("Label1"));
        EXPECT_EQ(p->Label1->text(), QStringLiteral("正在存入数据，请稍后..."));
        wait.setText(QStringLiteral("正在连接到指定账套..."));
        EXPECT_EQ(p->Label1->text(), QStringLiteral("正在连接到指定账套..."));
    }
    EXPECT_EQ(find(), nullptr);
}
