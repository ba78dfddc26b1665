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
    // shown (an account renamed since) stays chosen above them.
    void refill(const QStringList &items);
};
