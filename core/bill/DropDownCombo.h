#pragma once
#include <QComboBox>
#include <functional>

// A combo box that refills its list just before it drops down.
class DropDownCombo : public QComboBox {
    Q_OBJECT
public:
    using QComboBox::QComboBox;
    std::function<void()> onDropDown;
    void showPopup() override;
};
