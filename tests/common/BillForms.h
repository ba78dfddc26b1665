#pragma once
// The steps the bill entry form tests share: the settings they start from, the modal form
// driven and closed, a grid cell typed into, a drop-down chosen, the save refusals.
#include "tests/common/Fixtures.h"
#include "tests/common/ScriptedPickers.h"
#include "tests/shell/ModalDriver.h"

#include <QString>
#include <functional>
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
    // Types into a grid cell through its editor, then leaves the cell, which commits it.
    static void type(StringGrid *g, int col, int row, const QString &text);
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
