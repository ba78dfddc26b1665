/*
 * Checks a trimmed copy of the name against one rule after another; the first broken rule ends the
 * check and supplies the reason.
 */
#include "core/data/AccountSetName.h"

bool isValidAccountSetName(const QString &name, QString *why)
{
    auto refuse = [&](const QString &text) {
        if (why) *why = text;
        return false;
    };
    // Outer blanks are neither counted nor refused, and the caller's string keeps them.
    const QString n = name.trimmed();
    if (n.isEmpty())
        return refuse(QStringLiteral("账套名称不能为空。"));
    if (n.size() > 60)
        return refuse(QStringLiteral("账套名称不能超过60个字符。"));
    if (n == QLatin1String(".") || n.contains(QLatin1String("..")))
        return refuse(QStringLiteral("账套名称不能包含“..”。"));
    static const QString forbidden = QStringLiteral("/\\:*?\"'<>|%;`");
    for (const QChar c : n) {
        if (forbidden.contains(c))
            return refuse(QStringLiteral("账套名称不能包含字符“%1”。").arg(c));
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            return refuse(QStringLiteral("账套名称不能包含控制字符。"));
    }
    return true;
}
