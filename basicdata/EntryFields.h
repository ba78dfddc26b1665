#pragma once
#include <QString>

class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QWidget;
struct Globals;

// Placing the captioned inputs of the master-data dialogs, and the small rules they share.
namespace EntryFields {

// A caption at (x, y) and its edit to the right; required captions are red.
QLineEdit *edit(QWidget *form, const char *name, const QString &caption, int x, int y, bool required = false,
                int width = 150);
QComboBox *list(QWidget *form, const char *name, const QString &caption, const QStringList &items, int x, int y,
                bool required = false, int width = 150);
// The caption label a form gave an input.
QLabel *caption(QWidget *form, const QString &text, int x, int y, bool required);
// The "..." button inside an edit's right end; its action is named "<edit>Button".
QAction *rightButton(QLineEdit *edit);
// The "..." button of a class box: the class picker over classTable, its choice shown in the
// box (a cancel empties it).
void addClassPicker(QLineEdit *box, const QString &classTable);
// Values are only picked from the list: every key press is discarded.
void discardKeys(QComboBox *box);

// A default the bills propose (DefaultEmp, DefaultCK): the program-wide value and SysSet.ini.
void storeDefault(QString Globals::*value, const QString &key, const QString &text);

} // namespace EntryFields
