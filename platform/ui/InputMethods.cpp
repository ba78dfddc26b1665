/*
 * Lists the input methods of the running framework, fcitx5 or IBus, over D-Bus and switches to one
 * by name. Both public calls go through framework(), which finds the bus, tells which framework
 * answers there and fetches its methods. installed() returns their shown names; activate() looks a
 * name up in a freshly fetched list and sends the inner name to the same bus. The list is not kept
 * between calls, but a bus set by useSessionBus() stays in force for later ones.
 */
#include "platform/ui/InputMethods.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusReply>
#include <QDBusVariant>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QVariantMap>
#include <optional>
#include <utility>
#include <vector>

namespace {

const QString Fcitx = QStringLiteral("org.fcitx.Fcitx5");
const QString FcitxPath = QStringLiteral("/controller");
const QString FcitxController = QStringLiteral("org.fcitx.Fcitx.Controller1");
const QString IBus = QStringLiteral("org.freedesktop.IBus");
const QString IBusPath = QStringLiteral("/org/freedesktop/IBus");

// A method: its inner name (what the framework switches by) and the name it shows.
struct Method {
    QString id, shown;
};

// Set only by useSessionBus(). While it holds a bus, framework() looks nowhere else, so IBus's own
// bus is not tried.
std::optional<QDBusConnection> g_session;

QDBusConnection session() { return g_session ? *g_session : QDBusConnection::sessionBus(); }

bool running(const QDBusConnection &bus, const QString &service)
{
    // The order matters: interface() is null on a bus that is not connected. A failed query yields
    // false, the same as a service that is absent.
    return bus.isConnected() && bus.interface() && bus.interface()->isServiceRegistered(service).value();
}

// fcitx5's AvailableInputMethods: a(ssssssb), unique name first, then the shown name.
std::vector<Method> fcitxMethods(const QDBusConnection &bus)
{
    std::vector<Method> out;
    QDBusMessage call = QDBusMessage::createMethodCall(Fcitx, FcitxPath, FcitxController, QStringLiteral("AvailableInputMethods"));
    // Blocks the caller for at most 2000 ms; a timeout or error comes back as a message of another
    // type and gives an empty list.
    const QDBusMessage reply = bus.call(call, QDBus::Block, 2000);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return out;
    const QDBusArgument list = reply.arguments().at(0).value<QDBusArgument>();
    list.beginArray();
    while (!list.atEnd()) {
        QString unique, name, nativeName, icon, label, language;
        bool configurable = false;
        list.beginStructure();
        // Reads must follow the order and types of the signature, so fields nobody uses are read
        // too.
        list >> unique >> name >> nativeName >> icon >> label >> language >> configurable;
        list.endStructure();
        out.push_back({unique, name.isEmpty() ? unique : name});
    }
    list.endArray();
    return out;
}

// IBus keeps a bus of its own; its address is in the environment or in the file it writes
// for the desktop session.
std::optional<QDBusConnection> ibusBus()
{
    QString address = qEnvironmentVariable("IBUS_ADDRESS");
    if (address.isEmpty()) {
        const QString config = qEnvironmentVariable("XDG_CONFIG_HOME", QDir::homePath() + QStringLiteral("/.config"));
        // Newest first, so the most recently written file that holds an address wins.
        const QFileInfoList files = QDir(config + QStringLiteral("/ibus/bus")).entryInfoList(QDir::Files, QDir::Time);
        for (const QFileInfo &f : files) {
            QFile file(f.filePath());
            if (!file.open(QIODevice::ReadOnly))
                continue;
            for (const QByteArray &line : file.readAll().split('\n'))
                if (line.startsWith("IBUS_ADDRESS="))
                    address = QString::fromUtf8(line.mid(13)).trimmed();
            if (!address.isEmpty())
                break;
        }
    }
    if (address.isEmpty())
        return std::nullopt;
    QDBusConnection bus = QDBusConnection::connectToBus(address, QStringLiteral("varnel-ibus"));
    if (!bus.isConnected())
        return std::nullopt;
    return bus;
}

// IBus's engines the user set up (ActiveEngines, else every engine): variants of
// IBusEngineDesc, (s a{sv} s name s longname ...).
std::vector<Method> ibusMethods(const QDBusConnection &bus)
{
    std::vector<Method> out;
    for (const char *property : {"ActiveEngines", "Engines"}) {
        QDBusMessage get = QDBusMessage::createMethodCall(IBus, IBusPath, QStringLiteral("org.freedesktop.DBus.Properties"),
                                                          QStringLiteral("Get"));
        get << IBus << QString::fromLatin1(property);
        const QDBusMessage reply = bus.call(get, QDBus::Block, 2000);
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
            continue;
        // Properties.Get wraps its result in a variant, so that is opened first to reach the
        // array; each engine inside is a variant again.
        const QDBusArgument list = reply.arguments().at(0).value<QDBusVariant>().variant().value<QDBusArgument>();
        list.beginArray();
        while (!list.atEnd()) {
            QDBusVariant item;
            list >> item;
            const QDBusArgument desc = item.variant().value<QDBusArgument>();
            QString kind, name, longName;
            QVariantMap attachments;
            desc.beginStructure();
            // attachments is read just to get past it to name and longName; the fields after these
            // are not needed.
            desc >> kind >> attachments >> name >> longName;
            desc.endStructure();
            if (!name.isEmpty())
                out.push_back({name, longName.isEmpty() ? name : longName});
        }
        list.endArray();
        // A failed call or an empty ActiveEngines leaves out empty, and the loop goes on to
        // Engines.
        if (!out.empty())
            break;
    }
    return out;
}

// The running framework's methods and the bus and call that switch them.
struct Framework {
    // Empty when no framework was found; methods is then empty too, which activate() relies on.
    std::optional<QDBusConnection> bus;
    bool fcitx = false;
    std::vector<Method> methods;
};

// A session bus is there to ask: named, or at its usual place; never one started for the asking.
bool sessionBusThere()
{
    if (g_session || !qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
        return true;
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    return !runtime.isEmpty() && QFileInfo::exists(runtime + QStringLiteral("/bus"));
}

Framework framework()
{
    Framework f;
    if (sessionBusThere()) {
        const QDBusConnection bus = session();
        // A running fcitx5 settles the choice even if its list comes back empty; IBus is then not
        // asked.
        if (running(bus, Fcitx)) {
            f.bus = bus;
            f.fcitx = true;
            f.methods = fcitxMethods(bus);
            return f;
        }
    }
    if (g_session)
        return f;
    if (std::optional<QDBusConnection> ibus = ibusBus(); ibus && running(*ibus, IBus)) {
        f.bus = ibus;
        f.methods = ibusMethods(*ibus);
    }
    return f;
}

} // namespace

namespace InputMethods {

QStringList installed()
{
    QStringList names;
    for (const Method &m : framework().methods)
        names << m.shown;
    return names;
}

// Takes a shown name or an inner one, matched exactly after trimming; the first match in list
// order wins. With id "pinyin" shown as "拼音", either text sends "pinyin".
bool activate(const QString &name)
{
    const QString wanted = name.trimmed();
    if (wanted.isEmpty())
        return false;
    const Framework f = framework();
    for (const Method &m : f.methods) {
        if (m.shown != wanted && m.id != wanted)
            continue;
        QDBusMessage call = f.fcitx ? QDBusMessage::createMethodCall(Fcitx, FcitxPath, FcitxController, QStringLiteral("SetCurrentIM"))
                                    : QDBusMessage::createMethodCall(IBus, IBusPath, IBus, QStringLiteral("SetGlobalEngine"));
        call << m.id;
        // send() does not wait for an answer: true means the message was queued, not that the
        // framework switched.
        return f.bus->send(call);
    }
    return false;
}

// Keeps its own copy of the connection handle, so the caller's object need not outlive the call;
// null goes back to the default session bus.
void useSessionBus(const QDBusConnection *bus)
{
    if (bus)
        g_session = *bus;
    else
        g_session.reset();
}

} // namespace InputMethods
