/*
 * Keeps one program-wide table from upper-cased prefix to viewer: set fills it, a later call
 * replacing the earlier, and view looks up the first two letters of a code.
 */
#include "core/bill/BillViewers.h"

#include <map>

namespace BillViewers {

namespace {
std::map<QString, Viewer> &viewers()
{
    static std::map<QString, Viewer> v;
    return v;
}
} // namespace

void set(const QString &prefix, Viewer viewer) { viewers()[prefix.toUpper()] = std::move(viewer); }

bool view(const QString &code, QWidget *parent)
{
    const QString c = code.trimmed();
    const auto it = viewers().find(c.left(2).toUpper());
    if (c.isEmpty() || it == viewers().end() || !it->second)
        return false;
    it->second(c, parent);
    return true;
}

} // namespace BillViewers
