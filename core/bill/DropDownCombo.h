#pragma once
#include <QComboBox>
#include <functional>

// A combo box that refills its list just before it drops down.
class DropDownCombo : public QComboBox {
    Q_OBJECT
public:
    using QComboBox::QComboBox;
    std::function<void()> onDropDown;
    bool listDrops = true;   // false: onDropDown is the whole answer (a picker), no list follows
    void showPopup() override;
    // The list becomes `items`, the choice kept; a choice the list no longer holds as it was
    // shown (an account renamed since) stays chosen above them. With `sameOf`, the choice is
    // the item whose key equals the one shown (an id: a warehouse renamed meanwhile shows its
    // new name).
    void refill(const QStringList &items, const std::function<QString(const QString &)> &sameOf = {});
};

// The box's choice comes from its list only: a typed character, an arrow or the wheel chooses
// nothing; F4, Alt+Down, Alt+Up and Space open the list, Tab moves on.
void choiceFromListOnly(QComboBox *box);
