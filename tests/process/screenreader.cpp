#include "screenreader.h"

#include <QDBusArgument>
#include <QDBusConnectionInterface>
#include <QDBusObjectPath>
#include <QDBusVariant>

namespace {

const QString accessible = "org.a11y.atspi.Accessible";
const QString root = "/org/a11y/atspi/accessible/root";

} // namespace

ScreenReader::ScreenReader() : reader_(bus_.connect()) {
    if (!ok()) return;
    launcher_ = std::make_unique<StandIn>(session_, "org.a11y.Bus");
    launcher_->answer("GetAddress", QVariantList{bus_.address()});
    // Its answer is not needed: the call names the program's connection.
    registry_ = std::make_unique<StandIn>(bus_, "org.a11y.atspi.Registry");
}

QStringList ScreenReader::environment() const {
    // Where a real screen reader runs, its setting turns this on; an address
    // of the caller's own must not take the program elsewhere.
    return {"DBUS_SESSION_BUS_ADDRESS=" + session_.address(), "QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1",
            "AT_SPI_BUS_ADDRESS="};
}

QString ScreenReader::joined(qint64 pid) {
    if (!registry_) return {};
    const std::vector<QDBusMessage> embeds = registry_->calls("Embed");
    // Newest first, so pid 0 takes the last that joined without asking the bus for a process id.
    for (auto it = embeds.rbegin(); it != embeds.rend(); ++it)
        if (pid == 0 || reader_.interface()->servicePid(it->service()).value() == pid)
            return it->service();
    return {};
}

QList<ScreenReader::Shown> ScreenReader::objects(qint64 pid) {
    QList<Shown> out;
    if (const QString program = joined(pid); !program.isEmpty()) walk(program, root, 0, out);
    return out;
}

ScreenReader::Shown ScreenReader::find(const QString& start, qint64 pid) {
    for (const Shown& s : objects(pid))
        if (s.name.startsWith(start)) return s;
    return {};
}

void ScreenReader::walk(const QString& program, const QString& path, int depth,
                        QList<Shown>& out) {
    const auto property = [&](const QString& name) {
        QDBusMessage get =
            QDBusMessage::createMethodCall(program, path, "org.freedesktop.DBus.Properties", "Get");
        get << accessible << name;
        const QDBusMessage reply = reader_.call(get, QDBus::Block, 5000);
        // A reply without arguments reads as an empty text, so one object that does not answer
        // leaves the walk going.
        return reply.arguments().isEmpty()
                   ? QString()
                   : qvariant_cast<QDBusVariant>(reply.arguments().first()).variant().toString();
    };
    // The root is the program itself, not an object of a window. Each object goes in before its
    // children, which gives the depth-first order.
    if (path != root) out.append({property("Name"), property("Description")});
    // Deeper than any window of the program goes: a cycle ends here.
    if (depth > 12) return;
    const QDBusMessage reply =
        reader_.call(QDBusMessage::createMethodCall(program, path, accessible, "GetChildren"),
                     QDBus::Block, 5000);
    if (reply.arguments().isEmpty()) return;
    QStringList children;
    const QDBusArgument list = qvariant_cast<QDBusArgument>(reply.arguments().first());
    list.beginArray();
    while (!list.atEnd()) {
        QString service;
        QDBusObjectPath child;
        list.beginStructure();
        // Each child comes as a pair of service and path. Only the path is kept: the walk stays on
        // the connection it started with.
        list >> service >> child;
        list.endStructure();
        children << child.path();
    }
    list.endArray();
    for (const QString& child : children)
        walk(program, child, depth + 1, out);
}
