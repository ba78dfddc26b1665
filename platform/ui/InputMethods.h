#pragma once
#include <QString>
#include <QStringList>

class QDBusConnection;

// The input methods of the running input-method framework, listed and switched over D-Bus:
// fcitx5 on the session bus, else IBus on its own bus. Without a framework the list is empty
// and nothing switches.
namespace InputMethods {

// The methods the user has set up, by the names the framework shows, in its order.
QStringList installed();
// Switches to the method of that shown (or inner) name, without waiting for the answer;
// false when no framework runs or it has no such method.
bool activate(const QString &name);
// The bus to look for fcitx5 on in place of the session bus (tests give one of their own; IBus
// is then not asked); null: the session bus again.
void useSessionBus(const QDBusConnection *bus);

} // namespace InputMethods
