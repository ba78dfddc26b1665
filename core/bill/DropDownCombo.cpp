/*
 * Gives combo boxes a list made fresh at the moment it drops down, and a filter that keeps keys
 * and the wheel from changing the choice.
 */
#include "core/bill/DropDownCombo.h"

#include <QEvent>
#include <QKeyEvent>

namespace {
class ListChoiceOnly : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject *watched, QEvent *e) override
    {
        if (e->type() == QEvent::Wheel)
            return true;
        if (e->type() == QEvent::KeyPress) {
            const auto *k = static_cast<QKeyEvent *>(e);
            const int key = k->key();
            const bool opens = key == Qt::Key_F4 || key == Qt::Key_Space
                               || ((key == Qt::Key_Down || key == Qt::Key_Up) && (k->modifiers() & Qt::AltModifier));
            // True swallows the key, so letters, plain arrows, Enter and Escape never reach the
            // closed box; the dropped list is a widget of its own and keeps its keys.
            return !opens && key != Qt::Key_Tab && key != Qt::Key_Backtab;
        }
        return QObject::eventFilter(watched, e);
    }
};
} // namespace

void choiceFromListOnly(QComboBox *box)
{
    box->setEditable(false);
    box->installEventFilter(new ListChoiceOnly(box));
}

void DropDownCombo::showPopup()
{
    if (onDropDown)
        onDropDown();
    if (listDrops)
        QComboBox::showPopup();
}

void DropDownCombo::refill(const QStringList &items, const std::function<QString(const QString &)> &sameOf)
{
    // Read before clear(), which would lose the choice.
    const QString keep = currentText();
    clear();
    addItems(items);
    int at = findText(keep);
    if (sameOf && !keep.isEmpty() && !sameOf(keep).isEmpty())
        for (int i = 0; i < count() && at < 0; ++i)
            if (sameOf(itemText(i)) == sameOf(keep))
                at = i;
    // With nothing chosen before, no line is added and an index of -1 leaves the box without a
    // choice.
    if (!keep.isEmpty() && at < 0)
        insertItem(at = 0, keep);
    setCurrentIndex(at);
}
