/*
 * Keeps the status last set and serves it on the bus. setstatus stores it and signals what differs
 * from the last one signalled; answer handles the calls ZarnBus hands over. Two statuses are kept
 * for this: status_ is what Get and GetAll read, signalled_ is what listeners have been told, so a
 * change held back is found again by the next setstatus. Both become maps through
 * trackerproperties, which thus sets names and types for signals and answers alike.
 */
#include "platform/bus/tracker.h"

#include <QDBusConnection>
#include <QDBusVariant>
#include <QFile>

namespace {

// The interface as the introspection file installed with the program has
// it, so the two never differ.
QString introspection() {
    QFile f(":/zarn/dbus/org.zarn.Tracker1.xml");
    if (!f.open(QIODevice::ReadOnly)) return {};
    const QString xml = QString::fromUtf8(f.readAll());
    const qsizetype from = xml.indexOf("<interface");
    const QString end = "</interface>";
    const qsizetype to = xml.indexOf(end);
    // The closing tag is kept: with from 10 and to 50, mid takes 50 + 12 - 10 = 52 characters.
    // Where either tag is missing the result is empty.
    return from < 0 || to < 0 ? QString() : xml.mid(from, to + end.size() - from);
}

// The properties whose value differs between two statuses.
QVariantMap changed(const QVariantMap& was, const QVariantMap& now) {
    QVariantMap out;
    for (auto i = now.begin(); i != now.end(); ++i)
        if (was.value(i.key()) != i.value()) out.insert(i.key(), i.value());
    return out;
}

} // namespace

QVariantMap trackerproperties(const TrackerStatus& s) {
    return {{"Program", s.program},
            {"MainTitle", s.maintitle},
            {"ChildTitle", s.childtitle},
            {"Project", s.project},
            {"Away", s.away},
            {"AwaySince", qlonglong(s.awaysince)},
            {"Suspended", s.suspended},
            {"TodaySeconds", qlonglong(s.todayseconds)}};
}

// The callback attached here holds this until the destructor detaches it, so the ZarnBus must
// outlive the tracker. The timer starts now, hence a change of TodaySeconds alone waits in the
// first minute too.
Tracker::Tracker(ZarnBus& zarn) : zarn_(zarn) {
    todaysignalled_.start();
    zarn_.attach(interface, introspection(),
                 [this](const QDBusMessage& message) { return answer(message); });
}

Tracker::~Tracker() {
    zarn_.detach(interface);
}

// A change of TodaySeconds alone waits for the minute; any other change
// takes the fresh one along.
void Tracker::setstatus(const TrackerStatus& s) {
    status_ = s;
    QVariantMap delta = changed(trackerproperties(signalled_), trackerproperties(s));
    if (delta.isEmpty()) return;
    // signalled_ stays untouched on this return, so nothing is lost: calls 20 s and 40 s after the
    // last signal send nothing, and one at 60 s sends the whole difference.
    if (delta.size() == 1 && delta.contains("TodaySeconds") &&
        todaysignalled_.elapsed() < todayintervalms)
        return;
    if (delta.contains("TodaySeconds")) todaysignalled_.restart();
    delta.insert("TodaySeconds", qlonglong(s.todayseconds));
    signalled_ = s;
    QDBusMessage signal =
        QDBusMessage::createSignal(ZarnBus::path, ZarnBus::properties, "PropertiesChanged");
    signal.setArguments({QString(interface), delta, QStringList()});
    zarn_.connection().send(signal);
}

bool Tracker::answer(const QDBusMessage& message) {
    if (message.interface() == ZarnBus::properties) {
        answerproperties(message);
        return true;
    }
    const QString member = message.member();
    const QDBusConnection bus = zarn_.connection();
    if ((member == "Suspend" || member == "Resume") && message.signature().isEmpty()) {
        // The reply goes out after act has run, and also where none is attached.
        if (const auto& act = member == "Suspend" ? suspend : resume) act();
        reply(message);
    } else if (member == "Report" && message.signature() == "s") {
        const TrackerReport r = report ? report(message.arguments().value(0).toString())
                                       : TrackerReport{{}, "no report can be made"};
        if (r.refusal.isEmpty())
            reply(message, {QString::fromUtf8(r.json)});
        else
            bus.send(message.createErrorReply(QDBusError::InvalidArgs, r.refusal));
    } else if (!message.interface().isEmpty()) {
        bus.send(message.createErrorReply(QDBusError::UnknownMethod,
                                          "org.zarn.Tracker1 has no method " + member +
                                              " taking (" + message.signature() + ")"));
    } else {
        // A call that names no interface may be meant for another attached one: false lets
        // ZarnBus::dispatch try the next.
        return false;
    }
    return true;
}

void Tracker::answerproperties(const QDBusMessage& message) {
    const QVariantMap all = trackerproperties(status_);
    const QString member = message.member();
    // The first argument is the interface, by which dispatch chose this tracker; the property's
    // name comes second. GetAll has no second argument, which gives an empty name.
    const QString name = message.arguments().value(1).toString();
    if (member == "GetAll")
        reply(message, {all});
    else if (member == "Get" && all.contains(name))
        reply(message, {QVariant::fromValue(QDBusVariant(all.value(name)))});
    else if (member == "Set" && all.contains(name))
        zarn_.connection().send(
            message.createErrorReply(QDBusError::PropertyReadOnly, name + " is read-only"));
    else
        zarn_.connection().send(
            message.createErrorReply(QDBusError::UnknownProperty, "no property " + name));
}

void Tracker::reply(const QDBusMessage& message, const QVariantList& args) {
    zarn_.connection().send(message.createReply(args));
}
