#pragma once
// The steps the bill entry form tests share: the settings they start from, the modal form
// driven and closed, a grid cell typed into, a drop-down chosen, the save refusals.
#include "core/report/PrintSeam.h"
#include "tests/common/Fixtures.h"
#include "tests/common/MenuPages.h"
#include "tests/common/ScriptedPickers.h"
#include "tests/shell/ModalDriver.h"

#include <QString>
#include <QWidget>
#include <functional>
#include <utility>
#include <vector>

class DropDownCombo;
class QAbstractButton;
class StringGrid;

// One save refusal: what the test does to the form, then the message the save shows.
struct Refusal {
    std::function<void()> arrange;
    const char *text;
};

// A fresh account set with the bill form settings; pickers and clock reset afterwards.
class BillFormTest : public AccountSetTest {
protected:
    void SetUp() override;
    void TearDown() override;
    // Runs `steps` on the modal entry form once it shows, then closes it.
    template <class F>
    static void onForm(std::function<void(F *)> steps)
    {
        onNextModal<F>([steps](F *f) {
            steps(f);
            f->close();
        });
    }
    // Types into a grid cell through its editor, then the key: Tab leaves the cell, which
    // commits it.
    static void type(StringGrid *g, int col, int row, const QString &text, Qt::Key key = Qt::Key_Tab);
    // Picks an item of a drop-down as a user does: the list opened and closed first.
    static void choose(DropDownCombo *box, const QString &text);
    static void chooseFirst(DropDownCombo *box);
    // Each case arranged and saved: its message shown, nothing in `table`, saving still open.
    void expectRefusals(QAbstractButton *save, const QString &table, const std::vector<Refusal> &cases);
};

// The same on both engines: TEST_P cases, instantiated with INSTANTIATE_BOTH_ENGINES.
class BillFormBothEngines : public BillFormTest, public ::testing::WithParamInterface<db::Engine> {
protected:
    void SetUp() override;
};

// Closes an entry form however its test body ends, so no modal loop is left waiting.
struct Closer {
    QWidget *f;
    ~Closer() { f->close(); }
};

// Bill pages on both engines opened from the main window's menu, which shows neither the
// start tip nor the system tip.
class BillPagesBothEngines : public BillFormBothEngines {
protected:
    void SetUp() override;
    void TearDown() override;
    template <class Page>
    Page *open(const char *item)
    {
        return pages.open<Page>(item);
    }
    QVariant scalar(const QString &sql, const db::Binds &b = {}) { return con().scalar(sql, b); }
    // A new bill entered on the page of menu item `item` (its caption `caption`), once saved
    // and audited in two steps and once in one (SaveAndSh): `enter` fills the form, then it is
    // saved and the audit answered yes.
    template <class Page, class Form>
    void enterSavedAndAudited(const char *item, const char *caption, const std::function<void(Form *)> &enter)
    {
        for (int saveAndSh : {0, 1}) {
            G.SaveAndSh = saveAndSh;
            auto *page = open<Page>(item);
            ASSERT_TRUE(page);
            EXPECT_EQ(page->windowTitle(), QString::fromUtf8(caption));
            onNextModal<Form>([&](Form *f) {
                Closer closer{f};
                enter(f);
                dialogs->answers = {true};   // audit now
                f->btnSave->click();
            });
            page->btnAdd->click();
            expectAudited(saveAndSh);
            dialogs->clear();
        }
    }
    void expectAudited(int saveAndSh);

    MenuPages pages;
};

// The bills sent to print, by kind and code, instead of a printer.
struct RecordingPrinter : report::PrintHandler {
    bool printBill(TBillType kind, const QString &code) override;
    bool printBillData(TBillType kind, db::DataSet &header, db::DataSet &) override;
    bool printReport(TBillType, const QDate &, const QDate &, const DBGridEh &) override { return false; }
    std::vector<std::pair<TBillType, QString>> bills;
};
