/*
 * Runs a dbus-daemon per PrivateBus and lets tests play services on it. The constructor writes a
 * config, starts the daemon and reads its address, which connect() then needs for each client. A
 * StandIn takes one such connection, records incoming calls and replies from its table of answers.
 * barrier() sends a marker signal behind a StandIn's earlier ones, so a test can tell that those
 * have been delivered.
 */
#include "privatebus.h"

#include "support/processes.h"
#include "support/xserver.h"

#include <QDBusConnectionInterface>
#include <QFile>

PrivateBus::PrivateBus() {
    if (!dir_.isValid()) return;
    // Anyone on the machine's own account may own and call anything; no
    // service is started on demand.
    const QString config = dir_.filePath("bus.conf");
    QFile f(config);
    if (!f.open(QIODevice::WriteOnly)) return;
    f.write(QString("<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
                    " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                    "<busconfig>\n"
                    "  <listen>unix:dir=%1</listen>\n"
                    "  <auth>EXTERNAL</auth>\n"
                    "  <policy context=\"default\">\n"
                    "    <allow send_destination=\"*\" eavesdrop=\"true\"/>\n"
                    "    <allow eavesdrop=\"true\"/>\n"
                    "    <allow own=\"*\"/>\n"
                    "  </policy>\n"
                    "</busconfig>\n")
                .arg(dir_.path())
                .toUtf8());
    // Closing flushes the config to disk before the daemon reads it.
    f.close();
    endswithtest(daemon_);
    daemon_.start("dbus-daemon",
                  {"--config-file=" + config, "--nofork", "--nopidfile", "--print-address=1"});
    // A failed start or ten seconds of silence leaves address_ empty, which ok() reports as false.
    if (!daemon_.waitForStarted() || !daemon_.waitForReadyRead(10000)) return;
    address_ = QString::fromUtf8(daemon_.readLine()).trimmed();
}

PrivateBus::~PrivateBus() {
    for (const QString& name : names_)
        QDBusConnection::disconnectFromBus(name);
    stop();
}

QDBusConnection PrivateBus::connect() {
    static int n = 0;
    // connectToBus() hands back the existing connection for a name already in use, so the counter
    // is shared by all buses: privatebus-1, privatebus-2 and so on.
    const QString name = QString("privatebus-%1").arg(++n);
    names_ << name;
    return QDBusConnection::connectToBus(address_, name);
}

void PrivateBus::stop() {
    // Makes a second call harmless, as when a test stops the bus and the destructor follows.
    if (daemon_.state() == QProcess::NotRunning) return;
    daemon_.terminate();
    if (!daemon_.waitForFinished(5000)) {
        daemon_.kill();
        daemon_.waitForFinished();
    }
}

StandIn::StandIn(PrivateBus& bus, const QString& name) : bus_(bus.connect()) {
    // SubPath at the root brings calls for every object path to handleMessage().
    bus_.registerVirtualObject("/", this, QDBusConnection::SubPath);
    if (!name.isEmpty()) own(name);
}

StandIn::~StandIn() {
    bus_.unregisterObject("/", QDBusConnection::UnregisterTree);
}

bool StandIn::own(const QString& name) {
    return bus_.registerService(name);
}

void StandIn::release(const QString& name) {
    bus_.unregisterService(name);
}

void StandIn::emitsignal(const QString& path, const QString& interface, const QString& name,
                         const QVariantList& args) {
    QDBusMessage m = QDBusMessage::createSignal(path, interface, name);
    m.setArguments(args);
    bus_.send(m);
}

std::vector<QDBusMessage> StandIn::calls(const QString& member) const {
    std::vector<QDBusMessage> found;
    for (const QDBusMessage& m : calls_)
        if (m.member() == member) found.push_back(m);
    return found;
}

// The call is recorded before its answer runs. A member without an answer, or one giving nullopt,
// gets an error reply; an empty list is still a successful reply without arguments.
bool StandIn::handleMessage(const QDBusMessage& message, const QDBusConnection& connection) {
    calls_.push_back(message);
    const auto it = answers_.find(message.member());
    const std::optional<QVariantList> args =
        it == answers_.end() ? std::nullopt : it->second(message);
    connection.send(args ? message.createReply(*args)
                         : message.createErrorReply("org.freedesktop.DBus.Error.Failed",
                                                    "not answered"));
    return true;
}

bool barrier(StandIn& from, const QDBusConnection& on) {
    BarrierSeen r;
    QDBusConnection bus = on;
    const QString interface = "org.zarn.Test";
    bus.connect(from.unique(), "/", interface, "Barrier", &r, SLOT(ping()));
    // A call the bus answers after it has taken the match rule above.
    bus.interface()->serviceOwner("org.freedesktop.DBus");
    from.emitsignal("/", interface, "Barrier");
    const bool seen = waitfor([&] { return r.seen; });
    // r lives on this stack frame, so the match is dropped before returning, also when the wait
    // failed.
    bus.disconnect(from.unique(), "/", interface, "Barrier", &r, SLOT(ping()));
    return seen;
}
