#pragma once
#include <QIcon>
#include <QString>

// Pictures of buttons, toolbars and dialogs, from one installed icon theme by their standard
// names, so the program looks the same on any desktop and under CI.
namespace Pictures {

// The theme the program draws its pictures from.
inline constexpr const char *ThemeName = "breeze";

// Sets the theme and its search path; later calls do nothing.
void install();

// A picture of the theme by its standard name ("document-new"); a name the theme lacks gives
// a neutral picture, never an empty one.
QIcon themed(const QString &name);

// The picture name of a toolbar operation: by its caption where the caption names an operation
// of its own ("导入" on a button named btnPrint, "重算余额" on ToolButton1), else by the button's
// name (btnAdd, btnSh, ...): one picture per operation across every page; empty for a button
// without one.
QString operationPicture(const QString &buttonName, const QString &caption = {});

} // namespace Pictures
