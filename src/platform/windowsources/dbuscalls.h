// D-Bus calls of the window sources, all asynchronous: the program never
// waits for a compositor, so a tick never does either.
#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QVariantList>

inline QDBusMessage methodcall(const QString& service, const QString& path,
                               const QString& interface, const QString& member,
                               const QVariantList& args = {}) {
    QDBusMessage m = QDBusMessage::createMethodCall(service, path, interface, member);
    m.setArguments(args);
    return m;
}

// A call of the bus itself (org.freedesktop.DBus).
inline QDBusMessage buscall(const QString& member, const QVariantList& args) {
    return methodcall("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                      member, args);
}

// Sends the call; done gets its answer on the event loop while context lives.
template <class Done>
void callasync(const QDBusConnection& bus, const QDBusMessage& call, QObject* context, Done done) {
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call), context);
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, context, [watcher, done] {
        watcher->deleteLater();
        done(static_cast<const QDBusPendingCall&>(*watcher));
    });
}
