// Seeded random walks over every page and entry form of the main window, through the real
// widgets: keys, clicks on buttons, titles, tabs and list boxes, forms opened and closed, the
// program's questions answered at random. After each walk the program still runs, no
// exception reached the event loop and the book's invariants hold. A failing walk prints its
// seed and steps; EXPLORE_SEEDS=7,8 replays those walks, EXPLORE_STEPS sets their length
// (scripts/explore runs new seeds for as long as wanted); EXPLORE_LOG prints every walk's steps
// at its end, EXPLORE_TRACE each step as it is taken.
#include "core/bill/BillTypes.h"
#include "core/bill/TfrmBaseBillInput.h"
#include "platform/ui/StringGrid.h"
#include "core/forms/Application.h"
#include "core/system/Clock.h"
#include "core/system/Globals.h"
#include "shell/MainMenuTable.h"
#include "shell/TfrmMain.h"
#include "tests/common/BookInvariants.h"
#include "tests/common/Fixtures.h"
#include "tests/common/MenuPages.h"
#include "tests/common/Scripted.h"
#include "tests/common/ScriptedPickers.h"
#include "tests/finance/FinanceRows.h"
#include "tests/reports/ReportMix.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QEventLoop>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QRandomGenerator>
#include <QSet>
#include <QTabBar>
#include <QTableView>
#include <QTest>
#include <QTimer>

namespace {

// The seeds CI walks on each engine; a seed that found a fault stays here as a fixed case
// (175: a click whose press closed its page).
const QList<quint32> FixedSeeds = {1, 2, 3, 4, 5, 6, 175};
constexpr int FixedSteps = 300;

// The name a step has in the log: the object name, or the class name where there is none, with a
// button's caption added in quotes. A button btnSave with the caption Save reads btnSave"Save"; a
// null object reads as a dash, so callers need not check.
QString nameOf(const QObject *o)
{
    if (!o)
        return QStringLiteral("-");
    QString n = o->objectName().isEmpty() ? QString::fromLatin1(o->metaObject()->className()) : o->objectName();
    if (const auto *b = qobject_cast<const QAbstractButton *>(o); b && !b->text().trimmed().isEmpty())
        n += QLatin1Char('"') + b->text().trimmed() + QLatin1Char('"');
    return n;
}

// A press and a release, as a user gives them: the press may take the widget away (a page
// closed), and the release then goes nowhere.
void click(QWidget *w, QPoint at = {})
{
    // QPointer turns null when the press deletes the widget; a bare pointer would still look valid
    // and the release would go to freed memory. With the default point, QTest clicks the middle of
    // the widget.
    const QPointer<QWidget> alive = w;
    QTest::mousePress(w, Qt::LeftButton, {}, at);
    if (alive)
        QTest::mouseRelease(w, Qt::LeftButton, {}, at);
}

// The visible and enabled descendants of root, at whatever depth; root itself is not among them.
// The pointers are good only until a widget is deleted, so callers that go on after a click or a
// popup keep a QPointer to what they use.
template <class T>
QList<T *> usable(QWidget *root)
{
    QList<T *> out;
    for (T *w : root->findChildren<T *>())
        if (w->isVisible() && w->isEnabled())
            out << w;
    return out;
}

// One walk: each step is taken from the event loop, so a step that opens a modal form goes on
// inside that form's own loop, as a user's next key would.
class Walk : public QObject {
public:
    // The generator is seeded here and nowhere else, so the same seed gives the same row of draws.
    Walk(TfrmMain &w, ScriptedDialogs &dialogs, quint32 seed, int steps)
        : m_w(w), m_dialogs(dialogs), m_rng(seed), m_steps(steps)
    {
    }
    QStringList log;

    // Blocks until finish() quits the loop. The first step is queued and not called, because
    // quitting works only on a loop that already runs; log is complete when this returns.
    void run()
    {
        QTimer::singleShot(0, this, [this] { next(); });
        m_loop.exec();
    }

private:
    void note(const QString &s)
    {
        // The text goes in last, so a percent sign in a caption is not taken for a place to fill.
        log << QStringLiteral("%1 %2").arg(m_step).arg(s);
        // A walk that ends the program leaves its steps as it took them.
        if (m_trace)
            std::fprintf(stderr, "%s\n", qPrintable(log.back()));
    }
    // Gives 0 to n - 1, and for n of 0 or less gives 0 without drawing, so a caller indexing a
    // list must rule out an empty one first. Each draw moves the generator on: a draw added,
    // removed or moved changes what the fixed seeds walk, including the case kept for 175.
    int pick(int n) { return n > 0 ? int(m_rng.bounded(quint32(n))) : 0; }

    void next()
    {
        if (m_done)
            return;
        // No further step is queued here, so from now on finish() alone keeps the walk moving.
        if (m_step >= m_steps) {
            finish();
            return;
        }
        ++m_step;
        // Queued before the step is taken: step() may not return until a modal form it opened is
        // closed, and only a timer already set can fire inside that form's loop. Queued
        // afterwards, the walk would stand still at the first modal form.
        QTimer::singleShot(0, this, [this] { next(); });
        step();
    }

    // Every modal window closed, innermost first, then the walk ends.
    void finish()
    {
        // One window is closed per turn of the event loop. The code that opened it must get
        // control back and unwind before the window beneath can be closed, so the rest waits for
        // the next timer.
        if (QWidget *m = QApplication::activeModalWidget()) {
            // Counts the closings of the whole ending, not those of one window. From the 201st on
            // the window is also hidden, so a form that refuses to close is noted in the log and
            // does not hold the walk for ever.
            if (++m_closing > 200) {
                note(QStringLiteral("a modal window that does not close: ") + nameOf(m));
                m->hide();
            }
            closeModal(m);
            QTimer::singleShot(0, this, [this] { finish(); });
            return;
        }
        m_done = true;
        m_loop.quit();
    }

    void closeModal(QWidget *m)
    {
        note(QStringLiteral("close ") + nameOf(m));
        // reject() ends a dialog as its cancel would; a modal window that is no QDialog has only
        // close().
        if (auto *d = qobject_cast<QDialog *>(m))
            d->reject();
        else
            m->close();
    }

    // Where a user could act now: the innermost modal window, which blocks the others, else the
    // page of the current tab, else the main window when no page is open.
    QWidget *target()
    {
        if (QWidget *m = QApplication::activeModalWidget())
            return m;
        QWidget *page = m_w.pageAt(m_w.tabs()->currentIndex());
        return page ? page : &m_w;
    }

    void step()
    {
        // Set afresh on each step, so questions asked during it are answered one way or the other
        // with even chance. One step in eight also leaves a figure for the next box that asks for
        // input.
        m_dialogs.defaultAnswer = pick(2) == 0;
        if (pick(8) == 0)
            m_dialogs.inputs.push_back(figure());
        QWidget *t = target();
        const bool modal = QApplication::activeModalWidget() != nullptr;
        // One draw from 0 to 99 chooses the action, and the limits below are running totals:
        // clickButton below 26 and doWork below 40 gives doWork 26 to 39, or 14 in 100. With a
        // modal window open nothing opens a page, so 0 to 10 all close that window.
        const int r = pick(100);
        if (!modal && r < 8)
            return openPage();
        if (r < 11)
            return modal ? closeModal(t) : closePage();
        // Only r of 11 gets here with a bill form, as smaller values have returned. On other
        // targets 11 falls through to clickButton.
        if (auto *form = qobject_cast<TfrmBaseBillInput *>(t); form && r < 12)
            return fillBill(form);
        if (r < 26)
            return clickButton(t);
        if (r < 40)
            return doWork(t);
        if (r < 46)
            return again();
        if (r < 54)
            return clickTitle(t);
        if (r < 59)
            return clickTab(t);
        if (r < 66)
            return chooseInList(t);
        if (r < 86)
            return typeInto(t);
        // Keys go where the focus is, as a keyboard sends them; the target gets them only when
        // nothing has the focus.
        pressKey(QApplication::focusWidget() ? QApplication::focusWidget() : t);
    }

    void openPage()
    {
        // Read once for the whole run. The draw is an index into this list, so a change in its
        // order or length sends a seed to other pages.
        static const QStringList items = pageItems();
        const QString item = items[pick(int(items.size()))];
        note(QStringLiteral("menu ") + item);
        m_w.clickMenuItem(item);
    }

    void closePage()
    {
        // With no page open the step is still logged, with a dash for the name, and closes
        // nothing.
        QWidget *page = m_w.pageAt(m_w.tabs()->currentIndex());
        note(QStringLiteral("close page ") + nameOf(page));
        if (page)
            page->close();
    }

    void clickButton(QWidget *t)
    {
        const auto buttons = usable<QAbstractButton>(t);
        if (buttons.isEmpty())
            return;
        QAbstractButton *b = buttons[pick(int(buttons.size()))];
        // Remembered before the click, since the click may open a form whose steps run before it
        // returns, and again() may be among them.
        m_last = b;
        note(QStringLiteral("click ") + nameOf(b));
        click(b);
    }

    // A button that does the work of the page or form: a new bill, its goods, handler and
    // figures, its save and audit.
    void doWork(QWidget *t)
    {
        static const QSet<QString> work = {
            QStringLiteral("btnAdd"),      QStringLiteral("btnSave"), QStringLiteral("btnSh"),
            QStringLiteral("btnSelectSP"), QStringLiteral("btnEmp"),  QStringLiteral("btnSpName"),
            QStringLiteral("btnMod"),      QStringLiteral("btnEdit"), QStringLiteral("btnDel"),
            QStringLiteral("btnUnSh"),     QStringLiteral("btnCount"), QStringLiteral("btnUnit")};
        QList<QAbstractButton *> buttons;
        for (QAbstractButton *b : usable<QAbstractButton>(t))
            if (work.contains(b->objectName()))
                buttons << b;
        // A page with none of these buttons in use gets a click on any button, so the step is not
        // lost.
        if (buttons.isEmpty())
            return clickButton(t);
        QAbstractButton *b = buttons[pick(int(buttons.size()))];
        m_last = b;
        note(QStringLiteral("work ") + nameOf(b));
        click(b);
    }

    // A bill entered as a user mostly does: its lists chosen, its handler and goods picked,
    // figures typed into its lines; the walk's next steps save it, audit it or spoil it.
    void fillBill(TfrmBaseBillInput *f)
    {
        note(QStringLiteral("fill ") + nameOf(f));
        // The lists and pickers below run the form's own code, which may close it, so alive is
        // asked again before the form is used.
        const QPointer<TfrmBaseBillInput> alive = f;
        // A list fills as it opens.
        for (const QPointer<QComboBox> box : usable<QComboBox>(f)) {
            // A list that already shows a choice keeps it; only those with nothing chosen are
            // filled.
            if (!alive || !box || box->currentIndex() >= 0)
                continue;
            box->showPopup();
            if (box && box->count() > 0)
                box->setCurrentIndex(pick(box->count()));
            if (box)
                box->hidePopup();
        }
        // Clicked in this order, so the goods come after the handler and the partner. The pickers
        // behind them are scripted in SetUp; a form without one of these buttons skips it.
        static const QStringList pickers = {QStringLiteral("btnEmp"), QStringLiteral("btnCustom"),
                                            QStringLiteral("btnSpName"), QStringLiteral("btnSelectSP")};
        for (const QString &name : pickers) {
            auto *b = alive ? f->findChild<QAbstractButton *>(name) : nullptr;
            if (b && b->isVisible() && b->isEnabled())
                click(b);
        }
        if (!alive || !f->strGrid)
            return;
        const std::vector<BillLineColumn> &columns = f->bill().lineColumns;
        // Fills the first two lines only. The columns are listed from 0 but the grid's cells are
        // addressed from 1, so the entry at 3 is written to grid column 4.
        for (int row = 1; row <= 2 && alive; ++row)
            for (size_t c = 0; c < columns.size() && alive; ++c) {
                // About a third of the cells are left as they are. The draw comes last in the
                // test, so columns that are not editable or not numeric use up no number.
                if (!columns[c].editable || !columns[c].numeric() || pick(3) == 0)
                    continue;
                static const QStringList figures = {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3.5"),
                                                    QStringLiteral("10"), QStringLiteral("0"), QStringLiteral("-1")};
                // Nine times in ten a plain figure, so that many bills can be saved; otherwise one
                // of the awkward texts of figure().
                const QString text = pick(10) == 0 ? figure() : figures[pick(int(figures.size()))];
                note(QStringLiteral("  cell %1,%2 %3").arg(int(c) + 1).arg(row).arg(text));
                f->strGrid->setCells(int(c) + 1, row, text);
            }
    }

    // The same button again.
    void again()
    {
        // m_last is null once its button has been deleted. Only clickButton and doWork set it, so
        // the clicks of fillBill are not repeated here.
        if (!m_last || !m_last->isVisible() || !m_last->isEnabled())
            return;
        note(QStringLiteral("again ") + nameOf(m_last));
        click(m_last);
    }

    void clickTitle(QWidget *t)
    {
        const auto views = usable<QTableView>(t);
        if (views.isEmpty())
            return;
        QTableView *v = views[pick(int(views.size()))];
        QHeaderView *h = v->horizontalHeader();
        if (h->count() == 0)
            return;
        const int section = pick(h->count());
        if (h->isSectionHidden(section))
            return;
        note(QStringLiteral("title %1 of %2").arg(section).arg(nameOf(v)));
        // A header takes its mouse events on the viewport, so the click goes there and not to the
        // header itself. It lands in the middle of the section: one starting at 100 and 80 wide is
        // clicked at 140.
        click(h->viewport(), QPoint(h->sectionViewportPosition(section) + h->sectionSize(section) / 2, h->height() / 2));
    }

    void clickTab(QWidget *t)
    {
        const auto bars = usable<QTabBar>(t);
        if (bars.isEmpty())
            return;
        QTabBar *bar = bars[pick(int(bars.size()))];
        if (bar->count() == 0)
            return;
        const int tab = pick(bar->count());
        note(QStringLiteral("tab %1 of %2").arg(tab).arg(nameOf(bar)));
        click(bar, bar->tabRect(tab).center());
    }

    void chooseInList(QWidget *t)
    {
        const auto boxes = usable<QComboBox>(t);
        if (boxes.isEmpty())
            return;
        // Opening the popup runs code that may take the box away, hence the checks on it below.
        // The count is read only after showPopup, because the list may be filled just then.
        QPointer<QComboBox> box = boxes[pick(int(boxes.size()))];
        note(QStringLiteral("list ") + nameOf(box));
        box->showPopup();
        if (box && box->count() > 0) {
            const int i = pick(box->count());
            box->setCurrentIndex(i);
            // Qt sends activated only for a user's choice, not for setCurrentIndex, so a handler
            // connected to it would not run without this.
            emit box->activated(i);
        }
        if (box)
            box->hidePopup();
    }

    // Plain figures beside awkward ones: 0.00001 has one decimal place more than 0.0001, 1e308
    // overflows a double when multiplied by ten, and some texts are no numbers at all. It serves
    // typed fields, bill cells and input boxes alike.
    QString figure()
    {
        static const QStringList figures = {QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("-3"),
                                            QStringLiteral("12.5"), QStringLiteral("0.0001"), QStringLiteral("0.00001"),
                                            QStringLiteral("99999999999.9999"), QStringLiteral("100000000000"),
                                            QStringLiteral("1e308"), QStringLiteral("abc"), QStringLiteral("货品"),
                                            QStringLiteral("1,000"), QStringLiteral("-"), QStringLiteral(".")};
        return figures[pick(int(figures.size()))];
    }

    // Types into one field as a user would, then moves about in the text and changes it. Line
    // edits and editable grids stand in one list, so a page with many fields seldom gets its grid
    // drawn.
    void typeInto(QWidget *t)
    {
        QList<QWidget *> fields;
        for (QLineEdit *e : usable<QLineEdit>(t))
            if (!e->isReadOnly())
                fields << e;
        // A grid's cell: its editor opened on a random cell.
        for (QTableView *v : usable<QTableView>(t))
            if (v->editTriggers() != QAbstractItemView::NoEditTriggers && v->model() && v->model()->rowCount() > 0)
                fields << v;
        if (fields.isEmpty())
            return;
        QWidget *f = fields[pick(int(fields.size()))];
        if (auto *v = qobject_cast<QTableView *>(f)) {
            // Only the first five rows are drawn from: a list of 200 rows still gives rows 0 to 4,
            // so walks return to the same lines.
            const QModelIndex at = v->model()->index(pick(std::min(v->model()->rowCount(), 5)), pick(v->model()->columnCount()));
            note(QStringLiteral("edit %1,%2 of %3").arg(at.row()).arg(at.column()).arg(nameOf(v)));
            v->setFocus();
            v->setCurrentIndex(at);
            v->edit(at);
            // An editor that opened has taken the focus, so the keys go to it; otherwise they go
            // to whatever has the focus.
            f = QApplication::focusWidget();
            if (!f)
                return;
        } else {
            note(QStringLiteral("type in ") + nameOf(f));
            f->setFocus();
        }
        // A key may close the editor or the whole form, so each further key first asks whether the
        // widget is still there.
        QPointer<QWidget> into = f;
        const QString text = figure();
        note(QStringLiteral("  keys ") + text);
        for (const QChar c : text) {
            if (!into)
                break;
            // keyClick takes a single char, which holds ASCII but not a Chinese character. Such a
            // character goes as a key press with key 0 that carries the text.
            if (c.unicode() < 0x80) {
                QTest::keyClick(into, c.toLatin1());
            } else {   // as an input method gives it
                QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
                QApplication::sendEvent(into, &press);
            }
        }
        // None to three moves. With Shift, one time in four, a move such as Left selects text, and
        // a digit typed after it replaces the selection.
        for (int n = pick(4); n > 0 && into; --n) {
            static const Qt::Key moves[] = {Qt::Key_Backspace, Qt::Key_Left, Qt::Key_Right, Qt::Key_Home, Qt::Key_End,
                                            Qt::Key_Delete};
            // The 6 is the number of entries in moves; a key added there is drawn only when this
            // grows with it.
            const Qt::Key k = moves[pick(6)];
            note(QStringLiteral("  key %1").arg(QKeySequence(k).toString()));
            QTest::keyClick(into, k, pick(4) == 0 ? Qt::ShiftModifier : Qt::NoModifier);
            if (into && pick(2) == 0)
                QTest::keyClicks(into, QString::number(pick(10)));
        }
        // One time in three the entry ends with a key such as Return, Tab or Escape, which may
        // accept it, leave it or drop it.
        if (into && pick(3) == 0)
            pressKey(into);
    }

    void pressKey(QWidget *w)
    {
        static const QKeyCombination keys[] = {
            Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape, Qt::Key_Tab, Qt::Key_Down, Qt::Key_Up, Qt::Key_PageDown,
            Qt::Key_F1, Qt::Key_F2, Qt::Key_F3, Qt::Key_F4, Qt::Key_F5, Qt::Key_F6, Qt::Key_F7, Qt::Key_F8, Qt::Key_F9,
            Qt::Key_F10, Qt::Key_F11, Qt::Key_F12, Qt::Key_Delete, Qt::Key_Insert,
            QKeyCombination(Qt::ControlModifier, Qt::Key_S), QKeyCombination(Qt::ControlModifier, Qt::Key_N),
            QKeyCombination(Qt::ControlModifier, Qt::Key_P), QKeyCombination(Qt::ControlModifier, Qt::Key_F),
            QKeyCombination(Qt::ControlModifier, Qt::Key_C), QKeyCombination(Qt::ControlModifier, Qt::Key_V),
            QKeyCombination(Qt::AltModifier, Qt::Key_X)};
        const QKeyCombination k = keys[pick(int(std::size(keys)))];
        note(QStringLiteral("key %1 to %2").arg(QKeySequence(k).toString(), nameOf(w)));
        QTest::keyClick(w, k.key(), k.keyboardModifiers());
    }

    // Both are references: the window must outlive the walk, which is why the test declares it
    // first in the same block.
    TfrmMain &m_w;
    ScriptedDialogs &m_dialogs;
    QRandomGenerator m_rng;
    int m_steps;
    int m_step = 0;
    int m_closing = 0;
    // Being set is enough, even to an empty value; it is read once for each walk.
    const bool m_trace = qEnvironmentVariableIsSet("EXPLORE_TRACE");
    bool m_done = false;
    QPointer<QAbstractButton> m_last;
    QEventLoop m_loop;
};

// Blanks around a number are allowed, so "7, 8" gives 7 and 8. A part that is not a number becomes
// seed 0.
QList<quint32> seeds()
{
    const QString given = qEnvironmentVariable("EXPLORE_SEEDS");
    if (given.isEmpty())
        return FixedSeeds;
    QList<quint32> out;
    for (const QString &s : given.split(u',', Qt::SkipEmptyParts))
        out << s.trimmed().toUInt();
    return out;
}

// Only a whole number above zero counts; unset, 0, -5 or a word gives the 300 of FixedSteps.
int steps()
{
    bool ok = false;
    const int n = qEnvironmentVariableIntValue("EXPLORE_STEPS", &ok);
    return ok && n > 0 ? n : FixedSteps;
}

class Explore : public QuietMainWindowBothEngines {
protected:
    void SetUp() override
    {
        QuietMainWindowBothEngines::SetUp();
        // A skip or a fatal failure in the base class returns only from its own SetUp, so it is
        // asked for here before the connection is used.
        if (IsSkipped() || HasFatalFailure())
            return;
        // Basic data to pick and bills to list, all as the program would leave them.
        con().exec(QStringLiteral("INSERT INTO ZlCKInfo (CKName) VALUES ('总仓')"));
        ReportMix::goods(con(), QStringLiteral("A1"), 1);
        ReportMix::goods(con(), QStringLiteral("A2"), 1);
        FinanceRows::partner(con(), QStringLiteral("K1"));
        FinanceRows::bankAccount(con(), QStringLiteral("现金"));
        // The pickers answer as a user who takes what is on file.
        setBillFormSettings();
        static const QStringList goods = {QStringLiteral("A1"), QStringLiteral("A2")};
        scriptGoodsPicker(goods);
        scriptPartner(QStringLiteral("K1"), QStringLiteral("单位K1"), 1);
        Pickers::setEmployeePicker([](QWidget *) { return std::optional<QString>(QStringLiteral("张三")); });
    }
    void TearDown() override
    {
        Clock::reset();
        QuietMainWindowBothEngines::TearDown();
    }
};

} // namespace

TEST_P(Explore, RandomWalksLeaveTheProgramRunningAndTheBookSound)
{
    // The book must be sound before the first walk, or a fault found later could not be laid to a
    // walk.
    ASSERT_TRUE(BookInvariants::check(con()).isEmpty()) << BookInvariants::check(con()).join('\n').toStdString();
    for (const quint32 seed : seeds()) {
        std::fprintf(stderr, "walk of seed %u on %s\n", seed, con().isSQLite() ? "SQLite" : "PostgreSQL");
        // The counter is compared with its value before the walk, since it is not set back between
        // walks.
        const int caught = TApplication::caughtCount();
        QStringList log, faults;
        {
            TfrmMain w;
            w.resize(1400, 900);
            w.show();
            QApplication::processEvents();
            Walk walk(w, *dialogs, seed, steps());
            walk.run();
            log = walk.log;
            if (qEnvironmentVariableIsSet("EXPLORE_LOG"))
                std::printf("seed %u:\n%s\n", seed, qPrintable(log.join(u'\n')));
            if (TApplication::caughtCount() != caught)
                faults << QStringLiteral("%1 exceptions reached the event loop").arg(TApplication::caughtCount() - caught);
            // Still running: a page opens and closes.
            w.CloseAllPages();
            QApplication::processEvents();
            // Taken after the pages are closed, so the check asks for one tab more and assumes no
            // fixed number.
            const int tabs = w.tabs()->count();
            w.clickMenuItem(QStringLiteral("mmSpInfo"));
            QApplication::processEvents();
            if (w.tabs()->count() != tabs + 1)
                faults << QStringLiteral("the goods page no longer opens");
            w.CloseAllPages();
            QApplication::processEvents();
        }
        // processEvents does not carry out deletions asked for with deleteLater, so they are
        // forced here. What the walk left waiting is then gone before the book is checked and the
        // next window opens.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        faults << BookInvariants::check(con());
        if (qEnvironmentVariableIsSet("EXPLORE_LOG")) {
            QStringList stored;
            QSet<QString> seen;
            // Several kinds of bill may share a table; seen keeps such a table from being counted
            // twice, whatever the case of its name.
            for (const BillDef &d : BillTypes::all())
                if (!seen.contains(d.table.toUpper())) {
                    seen.insert(d.table.toUpper());
                    const int n = con().scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(d.table)).toInt();
                    const int audited = con().scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE IsSH = :t").arg(d.table),
                                                     {{":t", true}}).toInt();
                    if (n)
                        stored << QStringLiteral("%1 %2 (%3 audited)").arg(d.table).arg(n).arg(audited);
                }
            std::printf("bills after the walks so far: %s\nboxes:\n%s\n", qPrintable(stored.join(QStringLiteral(", "))),
                        qPrintable(dialogs->texts().join(u'\n')));
        }
        // An EXPECT and not an ASSERT, so the remaining seeds are still walked after a failure.
        EXPECT_TRUE(faults.isEmpty()) << "walk of seed " << seed << " (EXPLORE_SEEDS=" << seed << " EXPLORE_STEPS=" << steps()
                                      << " replays it):\n"
                                      << faults.join('\n').toStdString() << "\nsteps:\n"
                                      << log.join('\n').toStdString() << "\nboxes:\n"
                                      << dialogs->texts().join('\n').toStdString();
        // Cleared so that the boxes printed for the next seed are its own. The book is not
        // cleared: the next walk starts from what this one stored.
        dialogs->clear();
    }
}

// The checker sees each kind of damage a fault of the program could leave.
TEST_P(Explore, TheInvariantsSeeEachKindOfDamage)
{
    using namespace ReportMix;
    const QDateTime day(QDate(2025, 3, 3), QTime(0, 0));
    // A line of 2 at 5, which is the 10 set as BillMoney below.
    store(con(), {QStringLiteral("SXCH"), QStringLiteral("SX.1"), day, QStringLiteral("K1"), QStringLiteral("张三"), 1, true,
                  {{QStringLiteral("A1"), 2, 5}}});
    cost(con(), 1, QStringLiteral("A2"), 1);
    storeStock(con(), {QStringLiteral("SPRK"), QStringLiteral("RK.1"), day, {}, QStringLiteral("张三"), 1, true,
                       {{QStringLiteral("A2"), 2, 1}}});
    con().exec(QStringLiteral("UPDATE SXCH SET BillMoney = 10"));   // as its line sums
    con().exec(QStringLiteral("UPDATE StockInfo SET SpCount = 2"));   // as its audited legs
    // Starts from a sound book, so each fault seen below comes from the damage done there.
    ASSERT_EQ(BookInvariants::check(con()), QStringList());
    const struct {
        const char *damage, *seen;
    } cases[] = {
        {"UPDATE SXCH SET BillMoney = 11", "amounts of SXCH not the sums of their lines: SX.1"},
        {"INSERT INTO SXCH_2 (BillCode, SH, SpCode, SpQty, SpPrice, SpMoney) VALUES ('SX.9', 1, 'A1', 1, 1, 1)",
         "lines without their bill in SXCH_2: SX.9"},
        {"UPDATE StockInfo SET SpCount = 3", "the recount changed 1 stock rows"},
        {"UPDATE ZlBank SET BankMoney = 5", "the recalculation changed the balances"},
        {"UPDATE SXCH SET GetedMoney = 3", "settled amounts not those of the receipts and payments: 销售出货单SX.1"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.damage);
        con().exec(QString::fromUtf8(c.damage));
        const QStringList faults = BookInvariants::check(con());
        // Asks only that the expected fault is among those found, as one damage may show in more
        // than one check.
        EXPECT_TRUE(faults.join(u'|').contains(QString::fromUtf8(c.seen))) << faults.join(u'|').toStdString();
        // Puts back the bill's amounts and takes out the stray line after each case, whichever it
        // was. Stock and bank balances are not set back here, yet the last check expects a sound
        // book; the messages of those two cases tell of a recount and a recalculation that changed
        // the rows.
        con().exec(QStringLiteral("UPDATE SXCH SET BillMoney = 10, GetedMoney = 0"));
        con().exec(QStringLiteral("DELETE FROM SXCH_2 WHERE BillCode = 'SX.9'"));
    }
    EXPECT_EQ(BookInvariants::check(con()), QStringList());
}

INSTANTIATE_BOTH_ENGINES(Explore);
