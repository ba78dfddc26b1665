/*
 * Creates the captioned edits and lists of a form at fixed positions and attaches their shared
 * behaviour. edit and list both go through caption, so labels and inputs line up; list also
 * installs the key filter, and addClassPicker builds on rightButton. Created widgets belong to the
 * form, and helpers belong to their input, so callers delete nothing. storeDefault stands apart
 * and updates a global setting together with its file.
 */
#include "basicdata/EntryFields.h"
#include "core/forms/TfrmClassSelect.h"
#include "core/system/Globals.h"
#include "core/system/IniFile.h"

#include <QAction>
#include <QComboBox>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>

namespace EntryFields {

namespace {
// Width of the label and also the offset of the input from x, so an edit at x 10 starts at 82.
constexpr int CaptionWidth = 72;

// Discards typed characters (and the wheel) so that a value is only picked from the list;
// the keys that move on or open the list (Tab, Enter, Esc, F4, Alt+Down, arrows) still act.
class KeyEater : public QObject {
public:
    using QObject::QObject;
    // Returning true consumes the event; false passes it on to the combo box.
    bool eventFilter(QObject *, QEvent *e) override
    {
        if (e->type() == QEvent::Wheel)
            return true;
        if (e->type() != QEvent::KeyPress)
            return false;
        const auto *k = static_cast<QKeyEvent *>(e);
        switch (k->key()) {
        case Qt::Key_Tab:
        case Qt::Key_Backtab:
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Escape:
            return false;
        // These two produce control characters, which the printable test below would let through,
        // so they are named here.
        case Qt::Key_Backspace:
        case Qt::Key_Delete:
            return true;
        default:
            break;
        }
        // Arrows and function keys carry no text and pass; letters, digits and the space are
        // printable and are swallowed.
        const QString text = k->text();
        return !text.isEmpty() && text.at(0).isPrint();
    }
};
} // namespace

QLabel *caption(QWidget *form, const QString &text, int x, int y, bool required)
{
    auto *l = new QLabel(text, form);
    l->setGeometry(x, y, CaptionWidth, 21);
    if (required)
        l->setStyleSheet(QStringLiteral("color: red;"));
    return l;
}

QLineEdit *edit(QWidget *form, const char *name, const QString &text, int x, int y, bool required, int width)
{
    QLabel *l = caption(form, text, x, y, required);
    auto *e = new QLineEdit(form);
    e->setObjectName(QLatin1String(name));
    e->setGeometry(x + CaptionWidth, y, width, 21);
    l->setBuddy(e);
    return e;
}

QComboBox *list(QWidget *form, const char *name, const QString &text, const QStringList &items, int x, int y,
                bool required, int width)
{
    QLabel *l = caption(form, text, x, y, required);
    auto *b = new QComboBox(form);
    b->setObjectName(QLatin1String(name));
    b->addItems(items);
    b->setGeometry(x + CaptionWidth, y, width, 21);
    l->setBuddy(b);
    discardKeys(b);
    return b;
}

QAction *rightButton(QLineEdit *e)
{
    QAction *a = e->addAction(e->style()->standardIcon(QStyle::SP_FileDialogContentsView), QLineEdit::TrailingPosition);
    // The name is taken from the edit at this moment, so the edit must be named before this call.
    a->setObjectName(e->objectName() + QStringLiteral("Button"));
    a->setToolTip(QStringLiteral("..."));
    return a;
}

void addClassPicker(QLineEdit *box, const QString &classTable)
{
    // With box as the context object, the connection ends when the box is destroyed, so the
    // captured pointer can't outlive it.
    QObject::connect(rightButton(box), &QAction::triggered, box, [box, classTable] {
        TfrmClassSelect picker(box->window());
        picker.ShowMe(classTable);
        box->setText(picker.GetClass());
    });
}

// The filter is a child of the box and is deleted with it.
void discardKeys(QComboBox *box) { box->installEventFilter(new KeyEater(box)); }

void storeDefault(QString Globals::*value, const QString &key, const QString &text)
{
    // The pointer to member lets one function serve any text setting of Globals; the running
    // program sees the value before the file is written.
    G.*value = text;
    IniFile ini(G.settingsPath());
    ini.writeString(QStringLiteral("SysSet"), key, text);
    ini.save(G.settingsPath());
}

} // namespace EntryFields
