#include "core/bill/DropDownCombo.h"

void DropDownCombo::showPopup()
{
    if (onDropDown)
        onDropDown();
    if (listDrops)
        QComboBox::showPopup();
}

void DropDownCombo::refill(const QStringList &items)
{
    const QString keep = currentText();
    clear();
    addItems(items);
    if (!keep.isEmpty() && findText(keep) < 0)
        insertItem(0, keep);
    setCurrentIndex(findText(keep));
}
