#pragma once
#include "core/bill/DropDownCombo.h"

// "结算帐户": the money accounts as id-name-number texts, chosen from the list only and listed
// anew each time it drops down. A failed listing leaves the list empty, told as an error
// where `reportErrors`.
class AccountCombo : public DropDownCombo {
    Q_OBJECT
public:
    // What becomes of a choice the new list no longer holds.
    enum class Gone { Kept, Dropped };
    AccountCombo(QWidget *parent, Gone gone, bool reportErrors = true);
    // The chosen account's id; 0 when none is chosen.
    int accountId() const;
};
