/*
 * Asks the D-Bus daemon which names are on the bus and which it can start, then looks for a known
 * credential store among them. The stores themselves are neither called nor started.
 */
#include "credential_store.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QStringList>

namespace {

const QStringList storeNames = {
    QStringLiteral("org.freedesktop.secrets"),
    QStringLiteral("org.kde.kwalletd6"),
    QStringLiteral("org.kde.kwalletd5"),
};

// Short: the bus daemon answers at once, and a hung bus must not hold the waiting screen.
constexpr int busTimeoutMs = 1000;

} // namespace

bool credentialStoreReachable(const QDBusConnection &bus)
{
    if (!bus.isConnected())
        return false;
    // An error reply, a time-out or an answer without arguments gives an empty list, so a failed
    // question counts as no store found.
    const auto call = [&bus](const QString &method) {
        const QDBusMessage request = QDBusMessage::createMethodCall(
            QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
            QStringLiteral("org.freedesktop.DBus"), method);
        const QDBusMessage reply = bus.call(request, QDBus::Block, busTimeoutMs);
        return reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty()
                   ? reply.arguments().constFirst().toStringList()
                   : QStringList();
    };
    // A store that is not running yet shows up only among the activatable names.
    const QStringList present =
        call(QStringLiteral("ListNames")) + call(QStringLiteral("ListActivatableNames"));
    for (const QString &name : storeNames) {
        if (present.contains(name))
            return true;
    }
    return false;
}
