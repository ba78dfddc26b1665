#pragma once
#include <QString>
#include <functional>

class QWidget;

// Query pages open the bill behind a row read-only by the first two letters of its code; the
// subsystem owning a bill type registers its viewer (the shell wires them at start).
namespace BillViewers {

using Viewer = std::function<void(const QString &code, QWidget *parent)>;

void set(const QString &prefix, Viewer viewer);
// Opens the bill; false when no viewer has the code's prefix.
bool view(const QString &code, QWidget *parent);

} // namespace BillViewers
