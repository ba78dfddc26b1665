/*
 * Drives the bill list page, the bill entry form and the report page as a user would, and checks
 * what the widgets show against what the tables hold. SampleList is the page under test and opens
 * SampleForm for adding and editing; both are built on SampleBill::def. Bills a test needs
 * beforehand are stored through BillPosting before the page is shown. Modal forms are handled by a
 * callback registered before the click that opens them, and message boxes are read back from the
 * fixture's dialogs. The clock stands on 15 March 2024, and the expected periods are counted from
 * that day.
 */
#include "core/bill/TfrmBaseBillInput.h"
#include "core/bill/TfrmBaseDataLeftManager.h"
#include "core/forms/TfrmBaseBaseInfoLeftManager.h"
#include "core/forms/TfrmBaseQueryLeftManager.h"
#include "core/system/Clock.h"
#include "platform/db/Query.h"
#include "platform/ui/StringGrid.h"
#include "tests/common/Fixtures.h"
#include "tests/common/SampleBill.h"
#include "tests/shell/ModalDriver.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSplitter>
#include <QTabWidget>
#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTest>
#include <QToolButton>

namespace {

class SampleForm : public TfrmBaseBillInput {
public:
    explicit SampleForm(QWidget *parent = nullptr) : TfrmBaseBillInput(SampleBill::def(), parent) {}

protected:
    QVariantMap headerValues() const override
    {
        // The base class goes first because insert overwrites: CKid ends up 1 whatever the base
        // returned. In the other order the base's value would win.
        QVariantMap h = TfrmBaseBillInput::headerValues();
        h.insert(QStringLiteral("CKid"), 1);
        return h;
    }
};

// The list dataset is the fixture's, as the data module's shared ones outlive their pages.
class SampleList : public TfrmBaseDataLeftManager {
public:
    // Keeps a reference to ds, so the dataset must outlive the page. The tests hand in the
    // fixture's listSet, which is reset in TearDown, after the page, a local of the test body, is
    // gone.
    explicit SampleList(db::DataSet &ds) : m_ds(ds)
    {
        setObjectName(QStringLiteral("frmTSBILL"));
        BillDef d = SampleBill::def(&m_ds);
        // Replaces the form factory of the definition, so btnAdd and btnMod open a SampleForm with
        // its fixed CKid. The new form is a child of p, which makes Qt's parent its owner.
        d.form = [](QWidget *p) -> TfrmBaseBillInput * { return new SampleForm(p); };
        setBill(d);
    }
    db::DataSet &m_ds;
};

// Makes one row for fillGoods. SpOutPrice is twice SpPrice so that a grid filled from the wrong
// one shows it: goods("B", 2) carries 2 and 4, and the price cell is expected to read 2.
QVariantMap goods(const QString &code, double price)
{
    return {{"SpCode", code}, {"SpName", QStringLiteral("货品") + code}, {"SpPrice", price},
            {"SpOutPrice", price * 2}, {"SpNote", QString()}};
}

class BillPagesTest : public BothEngines {
protected:
    void SetUp() override
    {
        BothEngines::SetUp();
        // A skip in the base SetUp returns from that function alone, so it is asked for again here
        // before the connection is used.
        if (IsSkipped())
            return;
        SampleBill::install(con());
        // The goods the lines name are on file: a save refuses codes that name none.
        for (const char *code : {"A", "B", "C"})
            con().exec(QStringLiteral("INSERT INTO ZlSpInfo (SpCode, SpName) VALUES (:c, :n)"),
                       {{":c", QString::fromLatin1(code)}, {":n", QStringLiteral("货品") + QString::fromLatin1(code)}});
        G.LoginUserName = QStringLiteral("操作员甲");
        // With 0 a save asks whether to audit instead of auditing at once. G outlives a single
        // test and SaveFlowBySettingAndAuditRight changes this value, so it is set anew each time.
        G.SaveAndSh = 0;
        G.SavedPopPrint = 0;
        Clock::set(QDateTime(QDate(2024, 3, 15), QTime(9, 0)));
        listSet = std::make_unique<db::DataSet>(&con());
        listSet->setDesignText(QStringLiteral("SELECT * FROM TSBILL"));
    }
    void TearDown() override
    {
        // The dataset was built on con(), so it goes before the base fixture is torn down.
        listSet.reset();
        Clock::reset();
        BothEngines::TearDown();
    }
    std::unique_ptr<db::DataSet> listSet;
    // Saves a bill with one line, 1 of A at 2, under the given day and note, and returns its code.
    // The day goes into the header, so bills of other months need no change of the clock. With
    // audit set, the stock of A rises by 1.
    QString store(const QDate &day, const QString &note, bool audit = false)
    {
        BillPosting p(SampleBill::def(), con());
        BillData b = SampleBill::bill(1, {{"A", 1, 2}});
        b.header["dDate"] = QDateTime(day, QTime(0, 0));
        b.header["TSNote"] = note;
        const QString code = p.save(b);
        if (audit)
            p.audit(code);
        return code;
    }
    // Reads the codes from the dataset behind the grid, in row order, so comparing with a list
    // checks the order as well as the content.
    QStringList codes(SampleList &page)
    {
        QStringList out;
        for (const auto &row : page.m_ds.Rows())
            out << row[page.m_ds.FieldIndex("BillCode")].toString();
        return out;
    }
    // Counts the lines of every bill in the table, so 0 also shows that no line was left without
    // its header.
    int lines() { return con().scalar(QStringLiteral("SELECT COUNT(*) FROM TSBILL_2")).toInt(); }
};

// Three bills lie in 2024 and one in 2023, and just the first is audited, so the period, state and
// note filters each pick a different set. The steps build on each other: a filter stays in force
// until a later click changes it.
TEST_P(BillPagesTest, OpensOnThisMonthAndSearchesByYearMonthStateAndField)
{
    // The two March notes differ in the one character where "%" stands. Taken as a wildcard, the
    // key 50% would find both bills.
    const QString march = store(QDate(2024, 3, 10), QStringLiteral("50%off"), true);
    // The last day of the month, which the period must still include.
    const QString march2 = store(QDate(2024, 3, 31), QStringLiteral("50xoff"));
    const QString feb = store(QDate(2024, 2, 29), QStringLiteral("二月"));
    const QString lastYear = store(QDate(2023, 7, 1), QStringLiteral("去年"));
    SampleList page(*listSet);
    page.resize(1600, 900);   // every toolbar button in sight, none in the overflow menu
    page.show();
    EXPECT_EQ(page.lsbYear->currentItem()->text(), QStringLiteral("今年"));
    EXPECT_EQ(page.lsbMonth->currentItem()->text(), QStringLiteral("3月份"));
    EXPECT_EQ(page.dt1->date(), QDate(2024, 3, 1));
    EXPECT_EQ(page.dt2->date(), QDate(2024, 3, 31));
    EXPECT_EQ(codes(page), (QStringList{march, march2}));
    EXPECT_EQ(page.btnFirst->toolTip(), QStringLiteral("定位到第一条记录"));
    EXPECT_EQ(page.btnSh->toolTip(), QStringLiteral("过帐(审核)当前记录"));

    // The draft is red, the audited bill is not.
    auto *model = page.DBGridMain->model();
    // Row 0 is the audited bill and row 1 the draft, in the order codes() gave above.
    EXPECT_NE(model->data(model->index(0, 0), Qt::ForegroundRole).value<QColor>(), QColor(Qt::red));
    EXPECT_EQ(model->data(model->index(1, 0), Qt::ForegroundRole).value<QColor>(), QColor(Qt::red));

    // Rows count from 0, so row 1 is February. setCurrentRow emits no itemClicked, hence the
    // signal sent by hand.
    page.lsbMonth->setCurrentRow(1);
    emit page.lsbMonth->itemClicked(page.lsbMonth->currentItem());
    EXPECT_EQ(page.dt2->date(), QDate(2024, 2, 29));
    EXPECT_EQ(codes(page), QStringList{feb});
    // A click on a year searches the whole of it and drops the month: the July bill is found
    // although February was chosen before, and 今年 then gives the three bills of 2024.
    page.lsbYear->setCurrentRow(3);   // 去年
    emit page.lsbYear->itemClicked(page.lsbYear->currentItem());
    EXPECT_EQ(codes(page), QStringList{lastYear});
    page.lsbYear->setCurrentRow(4);   // 今年
    emit page.lsbYear->itemClicked(page.lsbYear->currentItem());
    EXPECT_EQ(codes(page).size(), 3);

    // The state filter works within the year chosen above: one audited bill, then two drafts.
    // btnAll lifts it again, as the audited bill must be found by its note below.
    page.btnShed->click();
    EXPECT_EQ(codes(page), QStringList{march});
    page.btnNotSh->click();
    EXPECT_EQ(codes(page).size(), 2);
    page.btnAll->click();

    // "%" is found literally; the exact box finds whole values only.
    page.cbbField->showPopup();
    page.cbbField->hidePopup();
    page.cbbField->setCurrentIndex(2);   // 摘要说明
    page.edtKey->setText(QStringLiteral("50%"));
    page.btnSearch->click();
    EXPECT_EQ(codes(page), QStringList{march}) << dialogs->texts().join("|").toStdString()
                                               << page.m_ds.commandText().toStdString();
    // The quote has to be searched for as a plain character. No note holds 50', so the list is
    // empty.
    page.edtKey->setText(QStringLiteral("50'"));
    page.btnSearch->click();
    EXPECT_TRUE(codes(page).isEmpty());
    page.cbxLike->setChecked(true);
    page.edtKey->setText(QStringLiteral("50xoff"));
    page.btnSearch->click();
    EXPECT_EQ(codes(page), QStringList{march2});
}

// Takes one bill through audit, a refused second audit, a refused delete, unaudit and delete. The
// stock of A tells whether each step posted: 1 after the audit, still 1 after the refused one, 0
// after the unaudit.
TEST_P(BillPagesTest, AuditUnauditAndDeleteFromTheList)
{
    const QString code = store(QDate(2024, 3, 10), QStringLiteral("x"));
    SampleList page(*listSet);
    page.resize(1600, 900);   // every toolbar button in sight, none in the overflow menu
    page.show();
    // The buttons act on the current record, so the rest makes sense only if this one bill is in
    // the list.
    ASSERT_EQ(codes(page), QStringList{code});
    EXPECT_EQ(page.ado.RecordCount(), 1);   // the lines of the current bill
    page.btnSh->click();
    EXPECT_TRUE(dialogs->shown(QStringLiteral("单据审核成功。"))) << dialogs->texts().join("|").toStdString();
    EXPECT_DOUBLE_EQ(SampleBill::stock(con(), 1, "A"), 1);
    page.btnSh->click();
    EXPECT_TRUE(dialogs->shown(QStringLiteral("单据已经处于审核状态，不需再执行此操作。")));
    EXPECT_DOUBLE_EQ(SampleBill::stock(con(), 1, "A"), 1);
    page.btnDel->click();
    EXPECT_TRUE(dialogs->shown(QStringLiteral("已审核的单据不能删除，请去审后再删除。")));
    page.btnNoSh->click();
    EXPECT_TRUE(dialogs->shown(QStringLiteral("单据去审成功。")));
    EXPECT_DOUBLE_EQ(SampleBill::stock(con(), 1, "A"), 0);
    // The page asks before deleting. No answer is queued in this test and the bill is gone
    // afterwards, so the fixture answers such a question with yes by default.
    page.btnDel->click();
    EXPECT_TRUE(dialogs->shown(QStringLiteral("是否真的要删除当前选中的试验单？")));
    EXPECT_TRUE(codes(page).isEmpty());
    EXPECT_EQ(lines(), 0);
    page.btnPrint->click();
    EXPECT_TRUE(dialogs->shown(QStringLiteral("没有数据可打印。")));
}

// Enters three lines, reprices the first, deletes the second and gives the third a quantity, then
// follows these edits into the tables and back into the reopened form.
TEST_P(BillPagesTest, EnteredLinesAreStoredAsTheGridShowsThem)
{
    SampleList page(*listSet);
    page.resize(1600, 900);   // every toolbar button in sight, none in the overflow menu
    page.show();
    // Registered before btnAdd is clicked, as the click returns only when the modal form has
    // closed. The callback therefore does all the typing itself and must end by closing the form.
    onNextModal<TfrmBaseBillInput>([&](TfrmBaseBillInput *f) {
        // The grid calls take the column first, then the row, and lines begin at row 1: Cells(1,
        // 3) is the code of the third line. Column 0 holds the line number, 6 the quantity and 7
        // the price.
        f->strGrid->setCurrent(1, 1);
        f->fillGoods({goods("A", 1.5), goods("B", 2), goods("C", 3)}, QStringLiteral("RK"), -1);
        EXPECT_EQ(f->strGrid->Cells(1, 3), QStringLiteral("C"));
        EXPECT_EQ(f->strGrid->Cells(7, 2), QStringLiteral("2"));
        f->strGrid->setCells(7, 1, QStringLiteral("1.25"));
        f->strGrid->setCurrent(1, 2);
        f->DeleteDetailInfo(f->bill().linesTable(), f->billCode(), 2);
        // A quantity that is no number is refused, naming column and the line by the number it
        // shows (line 3, moved up into the second row).
        f->strGrid->setCells(6, 2, QStringLiteral("abc"));
        f->btnSave->click();
        EXPECT_TRUE(dialogs->shown(QStringLiteral("第3行“数量”不是有效的数字，请重新输入。")));
        // A refused save must leave no header either, so the number has to be checked before
        // anything stays stored.
        EXPECT_EQ(con().scalar(QStringLiteral("SELECT COUNT(*) FROM TSBILL")).toInt(), 0);
        f->strGrid->setCells(6, 2, QStringLiteral("4"));
        // Answers the question about auditing with no, so the bill stays a draft.
        dialogs->answers = {false};   // not audited now
        f->btnSave->click();
        EXPECT_TRUE(dialogs->shown(QStringLiteral("单据信息已成功存入草稿，审核后单据正式生效，是否审核？")));
        f->close();
    });
    page.btnAdd->click();
    // Nothing here reloads the page, so the list has to pick up the new bill by itself once the
    // form closes.
    ASSERT_EQ(codes(page).size(), 1);
    BillPosting p(SampleBill::def(), con());
    const BillData stored = p.load(codes(page)[0]);
    ASSERT_EQ(stored.lines.size(), 2u);
    EXPECT_EQ(stored.lines[0].value("SpCode").toString(), QStringLiteral("A"));
    // Both sides are turned into Money, so amounts are compared and not the type in which the
    // engine returns them.
    EXPECT_EQ(db::Money::fromVariant(stored.lines[0].value("SpPrice")), db::Money::fromDouble(1.25));
    EXPECT_EQ(stored.lines[1].value("SpCode").toString(), QStringLiteral("C"));
    EXPECT_EQ(stored.lines[1].value("SH").toInt(), 3);
    EXPECT_DOUBLE_EQ(stored.lines[1].value("SpQty").toDouble(), 4);

    // Reopened for editing, the grid shows the stored lines with their numbers.
    onNextModal<TfrmBaseBillInput>([&](TfrmBaseBillInput *f) {
        EXPECT_EQ(f->strGrid->Cells(1, 1), QStringLiteral("A"));
        EXPECT_EQ(f->strGrid->Cells(0, 2), QStringLiteral("3"));
        EXPECT_EQ(f->strGrid->Cells(1, 2), QStringLiteral("C"));
        EXPECT_EQ(f->strGrid->Cells(7, 1), QStringLiteral("1.25"));
        // The row after the two stored lines gets 4, one past the highest number in use. Counting
        // the lines instead would give 3, which C already has.
        EXPECT_EQ(f->strGrid->Cells(0, 3), QStringLiteral("4"));
        f->close();
    });
    page.btnMod->click();
}

// One run of the save flow: saveAndSh, mayAudit and answer go in, while text must be among the
// messages shown and audited is the state stored afterwards. Where no question comes up, answer
// has no effect.
struct SaveCase {
    int saveAndSh;
    bool mayAudit;
    bool answer;
    const char *text;
    bool audited;
};

TEST_P(BillPagesTest, SaveFlowBySettingAndAuditRight)
{
    // Without the audit right a save ends as a draft under either setting. With it, 1 audits at
    // once and 0 asks first: {0, true, false} shows the question, gets a no and leaves IsSH false.
    const SaveCase cases[] = {
        {1, true, true, "单据信息已保存并审核入账成功。", true},
        {1, false, true, "单据已成功存入草稿。", false},
        {0, true, true, "单据信息已审核入账成功。", true},
        {0, true, false, "单据信息已成功存入草稿，审核后单据正式生效，是否审核？", false},
        {0, false, true, "单据已成功存入草稿。", false},
    };
    for (const SaveCase &c : cases) {
        SCOPED_TRACE(c.text);
        G.SaveAndSh = c.saveAndSh;
        // Messages of the case before would otherwise still count as shown.
        dialogs->clear();
        dialogs->answers = {c.answer};
        SampleForm f;
        f.NewBill();
        // The audit right is played through the button's enabled state. It is set after NewBill so
        // that it holds when the save runs.
        f.btnSh->setEnabled(c.mayAudit);
        f.fillGoods({goods("A", 1)}, QStringLiteral("RK"), -1);
        f.btnSave->click();
        EXPECT_TRUE(dialogs->shown(QString::fromUtf8(c.text))) << dialogs->texts().join("|").toStdString();
        ASSERT_FALSE(f.billCode().isEmpty());
        db::Query q(con(), QStringLiteral("SELECT IsSH FROM TSBILL WHERE BillCode = :c"));
        q.bind(":c", f.billCode()).exec();
        ASSERT_TRUE(q.next());
        EXPECT_EQ(q.toBool("IsSH"), c.audited);
        // Holds for drafts too: once stored, the form offers no second save.
        EXPECT_FALSE(f.btnSave->isEnabled());
    }
}

// The first form is destroyed at the end of its block, so the next one can get 900 by 600 and the
// column width 123 only from what SaveFormInfo stored.
TEST_P(BillPagesTest, AuditButtonBeforeSavingWarnsAndLayoutIsKept)
{
    {
        SampleForm f;
        f.NewBill();
        // Called directly, as a click on a disabled button would never reach the check inside the
        // handler.
        f.btnShClick();
        EXPECT_TRUE(dialogs->shown(QStringLiteral("单据未保存或已执行审核过程，不能执行此操作。")));
        f.resize(900, 600);
        f.strGrid->setColWidth(6, 123);
        f.SaveFormInfo();
    }
    SampleForm g;
    g.GetFormInfo();
    EXPECT_EQ(g.width(), 900);
    EXPECT_EQ(g.height(), 600);
    EXPECT_EQ(g.strGrid->ColWidth(6), 123);
    // A width that is no number gives 80.
    writeFile(QStringLiteral("GridDB/frmTSBILLBill.ini"), "[FormGrid]\n数量=abc\n");
    // Widths are kept under the column's title: 数量 in the file is column 6 of the grid.
    SampleForm h;
    h.GetFormInfo();
    EXPECT_EQ(h.strGrid->ColWidth(6), 80);
    // The file written above has no form size, so the form opens at its own width and not at the
    // 900 saved earlier.
    EXPECT_EQ(h.width(), 862);
}

// Drags a splitter's handle by dx, dy as a user does.
void drag(QSplitter *s, int dx, int dy)
{
    // QSplitter hides handle 0; handle 1 is the one between the first two panes.
    QSplitterHandle *h = s->handle(1);
    const QPoint from(h->width() / 2, h->height() / 2);
    QMouseEvent press(QEvent::MouseButtonPress, from, h->mapToGlobal(from), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(h, &press);
    const QPoint to = from + QPoint(dx, dy);
    // A move names no button of its own but reports the left one as held. Without the held button
    // the handle would take it for hovering and stay put.
    QMouseEvent move(QEvent::MouseMove, to, h->mapToGlobal(to), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(h, &move);
    QMouseEvent release(QEvent::MouseButtonRelease, to, h->mapToGlobal(to), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(h, &release);
}

// The search panel of the bill and report pages and the bill pages' lines grid move with
// their splitters and stay where the user left them when the page grows or reloads.
TEST_P(BillPagesTest, PanelAndLinesSplittersMoveAndStayWhereLeft)
{
    store(QDate(2024, 3, 10), QStringLiteral("x"));
    SampleList bills(*listSet);
    TfrmBaseQueryLeftManager report;
    // panel is the width the search panel opens with. reload is what might put that width back;
    // the report page is given nothing to do there.
    struct Page {
        QWidget *page;
        int panel;
        std::function<void()> reload;
    } pages[] = {{&bills, 237, [&] { bills.RefreshRecord(); }}, {&report, 269, [] {}}};
    for (const Page &p : pages) {
        SCOPED_TRACE(p.page->metaObject()->className());
        p.page->resize(1200, 800);
        p.page->show();
        // Layout changes arrive as events, so they are processed before any width is read.
        QApplication::processEvents();
        auto *left = p.page->findChild<QSplitter *>(QStringLiteral("splLeft"));
        ASSERT_NE(left, nullptr);
        QWidget *panel = p.page->findChild<QTabWidget *>(QStringLiteral("pgLeft"));
        EXPECT_EQ(panel->width(), p.panel);
        drag(left, 90, 0);
        // 237 becomes 327 on the bill page and 269 becomes 359 on the report page. The same width
        // is expected after the page grows by 300, so the gain must go to the other pane.
        EXPECT_EQ(panel->width(), p.panel + 90);
        p.page->resize(1500, 900);
        QApplication::processEvents();
        p.reload();
        EXPECT_EQ(panel->width(), p.panel + 90);
    }
    // The lines grid, 156 high at first, takes a long bill's lines when its splitter is moved up.
    auto *lines = bills.findChild<QSplitter *>(QStringLiteral("splDetail"));
    ASSERT_NE(lines, nullptr);
    bills.resize(1200, 800);
    QApplication::processEvents();
    // Measured after the page is back at 800 high, since the loop left it at 900. The lines grid
    // is the lower pane, so moving the handle up by 200 adds 200 to it.
    const int first = bills.DBGridDetail->height();
    drag(lines, 0, -200);
    EXPECT_EQ(bills.DBGridDetail->height(), first + 200);
    bills.resize(1200, 1000);
    QApplication::processEvents();
    bills.RefreshRecord();
    EXPECT_EQ(bills.DBGridDetail->height(), first + 200);
}

// The field box is chosen from only; the period lists follow the arrow keys as clicks.
TEST_P(BillPagesTest, FieldBoxTakesNoTypingAndPeriodListsFollowTheKeys)
{
    // The 2023 bill lies in February, the month chosen just before the year changes. Finding it
    // would not prove that the month was dropped, which is why dt1 is also checked for 1 January.
    const QString march = store(QDate(2024, 3, 10), QStringLiteral("x"));
    const QString feb = store(QDate(2024, 2, 10), QStringLiteral("y"));
    const QString lastYear = store(QDate(2023, 2, 10), QStringLiteral("z"));
    SampleList page(*listSet);
    page.resize(1200, 800);
    page.show();
    page.cbbField->showPopup();
    page.cbbField->hidePopup();
    page.cbbField->setCurrentIndex(0);
    const QString chosen = page.cbbField->currentText();
    page.cbbField->setFocus();
    // The last text is the first character of the second entry, to which an ordinary combo box
    // would jump by its keyboard search.
    for (const QString &typed : {QStringLiteral("摘"), QStringLiteral("b"), page.cbbField->itemText(1).left(1)}) {
        QKeyEvent key(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, typed);
        QCoreApplication::sendEvent(page.cbbField, &key);
    }
    EXPECT_EQ(page.cbbField->currentText(), chosen);
    // The arrow keys must still work, so refusing text may not swallow every key.
    QTest::keyClick(page.cbbField, Qt::Key_Down);
    EXPECT_EQ(page.cbbField->currentIndex(), 1);

    page.lsbMonth->setFocus();
    QTest::keyClick(page.lsbMonth, Qt::Key_Up);   // 2月份
    EXPECT_EQ(page.dt1->date(), QDate(2024, 2, 1));
    EXPECT_EQ(codes(page), QStringList{feb});
    page.lsbYear->setFocus();
    QTest::keyClick(page.lsbYear, Qt::Key_Up);   // 去年
    EXPECT_EQ(page.lsbYear->currentItem()->text(), QStringLiteral("去年"));
    EXPECT_EQ(page.dt1->date(), QDate(2023, 1, 1));
    EXPECT_EQ(codes(page), QStringList{lastYear});
    QTest::keyClick(page.lsbYear, Qt::Key_Up);   // at 前年, then Up at the top changes nothing
    QTest::keyClick(page.lsbYear, Qt::Key_Home);
    // The top entry begins one year before 前年, so in 2021 with the clock in 2024. Up has no row to
    // go to from here, and the period must not slip back another year.
    EXPECT_EQ(page.lsbYear->currentItem()->text(), QStringLiteral("上一年"));
    EXPECT_EQ(page.dt1->date(), QDate(2021, 1, 1));
    QTest::keyClick(page.lsbYear, Qt::Key_Up);
    EXPECT_EQ(page.dt1->date(), QDate(2021, 1, 1));
    // End goes to 今年, the last entry, and the whole year brings both bills of 2024.
    QTest::keyClick(page.lsbYear, Qt::Key_End);
    EXPECT_EQ(codes(page), (QStringList{march, feb}));
}

// The page is given no query and so has no rows. Comparing the full list of messages also shows
// that each button raised exactly one and that no other dialog appeared.
TEST_P(BillPagesTest, QueryPageRefusesAnEmptyResult)
{
    TfrmBaseQueryLeftManager page;
    page.show();
    page.btnPrint->click();
    page.btnView->click();
    page.btnExcel->click();
    EXPECT_EQ(dialogs->texts(), (QStringList{QStringLiteral("没有数据可打印。"), QStringLiteral("没有数据可查看。"),
                                              QStringLiteral("没有数据可导出。")}));
}

// The TEST_P bodies above run only through this instantiation, once for each engine.
INSTANTIATE_BOTH_ENGINES(BillPagesTest);

} // namespace
