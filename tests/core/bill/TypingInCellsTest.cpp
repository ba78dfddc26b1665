/*
 * The test opens each listed form, puts a cell of its first figure column into editing and plays
 * key sequences into the editor. After each sequence both the editor and the grid's cell must hold
 * the same text, which shows that the cell follows typing without the editor being closed and that
 * the caret is not moved by the update. Following describes how to build a form and reach its
 * grid, and Keys describes a sequence and its result.
 */
#include "core/bill/TfrmBaseBillInput.h"
#include "platform/ui/StringGrid.h"
#include "production/TfrmEditBom.h"
#include "production/TfrmSPCXBill.h"
#include "production/TfrmSPZZBill.h"
#include "tests/common/BillForms.h"
#include "warehouse/TfrmCKDBBill.h"
#include "warehouse/TfrmKCPDBill.h"
#include "warehouse/TfrmSPCKBill.h"
#include "warehouse/TfrmSPRKBill.h"

#include <QLineEdit>
#include <QTest>
#include <functional>
#include <memory>

namespace {

// A form whose amounts follow each key typed in a figure's cell, with the grid and the column
// of its first figure.
struct Following {
    const char *name;
    std::function<std::unique_ptr<QWidget>()> make;
    std::function<StringGrid *(QWidget *)> grid;
    // Zero means that the column is looked up with firstFigure once the form exists.
    int column;
};

template <class F>
Following billForm(const char *name)
{
    // The cast back to F holds because make and grid come from the same template argument.
    return {name, [] { return std::unique_ptr<QWidget>(new F); },
            [](QWidget *w) { return static_cast<F *>(w)->strGrid; }, 0};
}

// A bill form's first figure column; the bill of materials' is its quantity.
int firstFigure(QWidget *w)
{
    // lineColumns counts from 0 while the grid's columns start one higher, so an editable numeric
    // entry at index 3 is grid column 4.
    if (auto *f = qobject_cast<TfrmBaseBillInput *>(w))
        for (size_t i = 0; i < f->bill().lineColumns.size(); ++i)
            if (f->bill().lineColumns[i].editable && f->bill().lineColumns[i].numeric())
                return int(i) + 1;
    return 6;
}

struct Keys {
    const char *name;
    std::function<void(QLineEdit *)> type;
    const char *shown;
};

using TypingInCells = BillFormTest;

} // namespace

// In every form that follows typing, a key in the middle of a figure or over a selection goes
// where the caret stands, and the cell takes the figure typed.
TEST_F(TypingInCells, KeysGoWhereTheCaretStandsInEveryFormThatFollowsThem)
{
    const Following forms[] = {billForm<TfrmSPRKBill>("stock in"),   billForm<TfrmSPCKBill>("stock out"),
                               billForm<TfrmKCPDBill>("stocktaking"), billForm<TfrmCKDBBill>("transfer"),
                               billForm<TfrmSPZZBill>("assembly"),    billForm<TfrmSPCXBill>("disassembly"),
                               {"bill of materials", [] { return std::unique_ptr<QWidget>(new TfrmEditBom); },
                                [](QWidget *w) { return static_cast<TfrmEditBom *>(w)->strGrid; }, 6}};
    // With Shift held the same steps extend a selection instead of only moving the caret.
    const auto left = [](QLineEdit *e, int n, Qt::KeyboardModifiers mods = {}) {
        for (int i = 0; i < n; ++i)
            QTest::keyClick(e, Qt::Key_Left, mods);
    };
    const Keys keys[] = {
        {"Backspace in the middle",
         [&](QLineEdit *e) {
             QTest::keyClicks(e, "125");
             left(e, 1);
             // The caret stands between 2 and 5, so Backspace leaves 15 and the 0 goes in after
             // the 1. An editor that jumped to the end would give a different figure.
             QTest::keyClick(e, Qt::Key_Backspace);
             QTest::keyClicks(e, "0");
         },
         "105"},
        {"over a selection",
         [&](QLineEdit *e) {
             QTest::keyClicks(e, "125");
             // The selection covers 25 with the caret at its left end; the 9 replaces both digits.
             left(e, 2, Qt::ShiftModifier);
             QTest::keyClicks(e, "9");
         },
         "19"},
        {"over a selection made forwards",
         [&](QLineEdit *e) {
             QTest::keyClicks(e, "1250");
             left(e, 3);
             // From just after the 1, the two steps select 25 with the caret at the right end.
             // Typing 3. gives 13.0, and the minus typed at Home gives -13.0.
             QTest::keyClick(e, Qt::Key_Right, Qt::ShiftModifier);
             QTest::keyClick(e, Qt::Key_Right, Qt::ShiftModifier);
             QTest::keyClicks(e, "3.");
             QTest::keyClick(e, Qt::Key_Home);
             QTest::keyClicks(e, "-");
         },
         "-13.0"},
    };
    for (const Following &form : forms) {
        const std::unique_ptr<QWidget> w = form.make();
        w->show();
        StringGrid *g = form.grid(w.get());
        const int column = form.column ? form.column : firstFigure(w.get());
        g->setCells(1, 1, QStringLiteral("A1"));
        g->setCells(2, 1, QStringLiteral("货品A1"));
        for (const Keys &k : keys) {
            SCOPED_TRACE(std::string(form.name) + ", " + k.name);
            // The cell is emptied before each sequence, as the form and its grid are shared by all
            // of them.
            g->setCells(column, 1, QString());
            g->setFocus();
            g->setCurrent(column, 1);
            g->editCurrent();
            QLineEdit *editor = nullptr;
            // The viewport may hold hidden editors too, so the visible one is taken.
            for (QLineEdit *e : g->viewport()->findChildren<QLineEdit *>())
                if (e->isVisible())
                    editor = e;
            ASSERT_NE(editor, nullptr);
            // Whatever the editor opened with is selected, so the first key replaces it.
            editor->selectAll();
            k.type(editor);
            EXPECT_EQ(editor->text(), QString::fromLatin1(k.shown));
            // Read before Escape is sent, while the editor is still open.
            EXPECT_EQ(g->Cells(column, 1), QString::fromLatin1(k.shown));
            QTest::keyClick(editor, Qt::Key_Escape);
        }
        w->close();
    }
}
