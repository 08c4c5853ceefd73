#include "platform/bus/statusquery.h"

#include "platform/bus/tracker.h"
#include "platform/bus/zarnbus.h"
#include "platform/desktopsession.h"
#include "platform/windowsources/dbuscalls.h"

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>

namespace {

// A program that is busy for longer is said not to answer.
constexpr int answerms = 2000;

} // namespace

StatusAnswer askstatus() {
    const QString address = sessionbusaddress();
    if (address.isEmpty())
        return {std::nullopt, false,
                QCoreApplication::translate("StatusQuery", "Zarn is not running (no session bus)")};
    // Qt ends its bus thread in an exit handler, which may still be reading a
    // message when the table of registered types, made later and so ended
    // first, is gone. Touching that table now makes it outlive the thread.
    QMetaType::fromType<QDBusVariant>().id();
    QDBusConnection bus = QDBusConnection::connectToBus(address, "zarn-status");
    StatusAnswer out;
    if (!bus.isConnected()) {
        out.why = QCoreApplication::translate(
                      "StatusQuery", "Zarn is not running (the session bus cannot be reached: %1)")
                      .arg(bus.lastError().message());
    } else {
        const QDBusMessage reply =
            bus.call(methodcall(ZarnBus::service, ZarnBus::path, ZarnBus::properties, "GetAll",
                                {QString(Tracker::interface)}),
                     QDBus::Block, answerms);
        const QString error = reply.errorName();
        if (reply.type() == QDBusMessage::ReplyMessage) {
            out.running = true;
            out.properties = qdbus_cast<QVariantMap>(reply.arguments().value(0));
        } else if (error == "org.freedesktop.DBus.Error.ServiceUnknown" ||
                   error == "org.freedesktop.DBus.Error.NameHasNoOwner") {
            out.why = QCoreApplication::translate("StatusQuery", "Zarn is not running");
        } else {
            out.running = true;
            out.why = QCoreApplication::translate("StatusQuery",
                                                  "Zarn does not answer on the session bus: %1")
                          .arg(reply.errorMessage());
        }
    }
    QDBusConnection::disconnectFromBus("zarn-status");
    return out;
}
