#include "core/bill/DropDownCombo.h"

void DropDownCombo::showPopup()
{
    if (onDropDown)
        onDropDown();
    QComboBox::showPopup();
}
