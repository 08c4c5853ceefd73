// The signals of absence on D-Bus: screen savers, GNOME's idle monitor and
// its session manager's inhibits on the session bus, logind on the system
// bus. Signals are taken from any sender and kept only where the sender is
// the current owner of the service's name; the owner is asked by its unique
// name, so no call starts a service. No call waits, and a reply or signal of
// the wrong shape is dropped.
#include "platform/away/absencesources.h"
#include "platform/clock.h"

#include <QDBusArgument>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusServiceWatcher>
#include <QDBusVariant>

#include <unistd.h>

#include <functional>

namespace {

const QString login1 = "org.freedesktop.login1";
const QString sessioninterface = "org.freedesktop.login1.Session";
const QString propertiesinterface = "org.freedesktop.DBus.Properties";
const QString mutter = "org.gnome.Mutter.IdleMonitor";
const QString mutterpath = "/org/gnome/Mutter/IdleMonitor/Core";

using Done = std::function<void(const QVariantList&)>;

// Calls without waiting. done runs with the reply's arguments when they have
// the signature and generation still holds what it held at the call (the
// owner asked is still the owner); failed runs on an error reply then.
void ask(QObject* context, const QDBusConnection& bus, const QDBusMessage& call,
         const QString& signature, const int& generation, const Done& done,
         const std::function<void()>& failed = {}) {
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call), context);
    QObject::connect(
        watcher, &QDBusPendingCallWatcher::finished, context,
        [&generation, asked = generation, signature, done, failed](QDBusPendingCallWatcher* w) {
            w->deleteLater();
            if (generation != asked) return;
            const QDBusMessage reply = w->reply();
            if (reply.type() == QDBusMessage::ReplyMessage && reply.signature() == signature)
                done(reply.arguments());
            else if (reply.type() == QDBusMessage::ErrorMessage && failed)
                failed();
        });
}

// A bool inside a variant, as properties come.
std::optional<bool> variantbool(const QVariant& v) {
    const QVariant inner = v.canConvert<QDBusVariant>() ? v.value<QDBusVariant>().variant() : v;
    if (inner.typeId() != QMetaType::Bool) return std::nullopt;
    return inner.toBool();
}

} // namespace

BusName::BusName(const QDBusConnection& bus, const QString& name) : bus_(bus), name_(name) {
    // Watched before it is asked, so no change falls in between.
    auto* watcher =
        new QDBusServiceWatcher(name, bus, QDBusServiceWatcher::WatchForOwnerChange, this);
    connect(watcher, &QDBusServiceWatcher::serviceOwnerChanged, this,
            [this](const QString&, const QString&, const QString& owner) {
                owner_ = owner;
                emit ownerchanged();
            });
    // The bus itself answers this, at once.
    if (bus_.isConnected()) owner_ = bus_.interface()->serviceOwner(name).value();
}

QString BusName::owner() const {
    return bus_.isConnected() ? owner_ : QString();
}

bool BusName::from(const QDBusMessage& message) const {
    const QString o = owner();
    return !o.isEmpty() && message.service() == o;
}

ScreenSaverLock::ScreenSaverLock(const QDBusConnection& bus, const QString& service,
                                 const QString& path)
    : bus_(bus), name_(bus, service), path_(path) {
    // From any sender, on any path (KDE's screen saver has two): name_
    // tells its owner's signals from the others'.
    bus_.connect("", "", service, "ActiveChanged", this, SLOT(activechanged(QDBusMessage)));
    connect(&name_, &BusName::ownerchanged, this, &ScreenSaverLock::ownerchanged);
    ownerchanged();
}

void ScreenSaverLock::ownerchanged() {
    ++generation_;
    update(Presence{});
    const QString owner = name_.owner();
    if (owner.isEmpty()) return;
    ask(this, bus_, QDBusMessage::createMethodCall(owner, path_, name_.name(), "GetActive"), "b",
        generation_, [this](const QVariantList& a) { update(Presence{.locked = a[0].toBool()}); });
}

void ScreenSaverLock::activechanged(const QDBusMessage& message) {
    if (!name_.from(message) || message.signature() != "b") return;
    update(Presence{.locked = message.arguments()[0].toBool()});
}

namespace {

const QString sessionmanager = "org.gnome.SessionManager";
const QString sessionmanagerpath = "/org/gnome/SessionManager";
// GNOME's inhibitor flag "the session is not to be marked idle".
const uint inhibitidle = 8;

} // namespace

SessionInhibit::SessionInhibit(const QDBusConnection& bus) : bus_(bus), name_(bus, sessionmanager) {
    for (const char* signal : {"InhibitorAdded", "InhibitorRemoved"})
        bus_.connect("", sessionmanagerpath, sessionmanager, signal, this,
                     SLOT(inhibitorschanged(QDBusMessage)));
    connect(&name_, &BusName::ownerchanged, this, &SessionInhibit::ownerchanged);
    ownerchanged();
}

void SessionInhibit::ownerchanged() {
    ++generation_;
    update(Presence{});
    if (!name_.owner().isEmpty()) askinhibited();
}

void SessionInhibit::askinhibited() {
    QDBusMessage call = QDBusMessage::createMethodCall(name_.owner(), sessionmanagerpath,
                                                       sessionmanager, "IsInhibited");
    call << inhibitidle;
    ask(this, bus_, call, "b", generation_,
        [this](const QVariantList& a) { update(Presence{.inhibited = a[0].toBool()}); });
}

void SessionInhibit::inhibitorschanged(const QDBusMessage& message) {
    if (name_.from(message) && message.signature() == "o") askinhibited();
}

LogindWatch::LogindWatch(Clock& clock, const QDBusConnection& bus)
    : clock_(clock), bus_(bus), name_(bus, login1) {
    bus_.connect("", "/org/freedesktop/login1", "org.freedesktop.login1.Manager", "PrepareForSleep",
                 this, SLOT(prepareforsleep(QDBusMessage)));
    connect(&name_, &BusName::ownerchanged, this, &LogindWatch::ownerchanged);
    ownerchanged();
}

void LogindWatch::ownerchanged() {
    ++generation_;
    usesession({});
    update(Presence{});
    if (!name_.owner().isEmpty()) findsession(true);
}

// This process's own session first; where it has none (started outside of
// one), the session the environment names, else logind's choice for the user.
void LogindWatch::findsession(bool bypid) {
    const QString owner = name_.owner();
    QDBusMessage call = QDBusMessage::createMethodCall(owner, "/org/freedesktop/login1",
                                                       "org.freedesktop.login1.Manager",
                                                       bypid ? "GetSessionByPID" : "GetSession");
    if (bypid) {
        call << uint(getpid());
    } else {
        const QString id = qEnvironmentVariable("XDG_SESSION_ID");
        call << (id.isEmpty() ? QString("auto") : id);
    }
    const auto found = [this](const QVariantList& a) {
        usesession(a[0].value<QDBusObjectPath>().path());
    };
    if (bypid)
        ask(this, bus_, call, "o", generation_, found, [this] { findsession(false); });
    else
        ask(this, bus_, call, "o", generation_, found);
}

void LogindWatch::usesession(const QString& path) {
    const auto hook = [this](const QString& p, bool on) {
        const auto link = [&](const QString& interface, const QString& signal, const char* slot) {
            if (on)
                bus_.connect("", p, interface, signal, this, slot);
            else
                bus_.disconnect("", p, interface, signal, this, slot);
        };
        link(sessioninterface, "Lock", SLOT(lock(QDBusMessage)));
        link(sessioninterface, "Unlock", SLOT(unlock(QDBusMessage)));
        link(propertiesinterface, "PropertiesChanged", SLOT(propertieschanged(QDBusMessage)));
    };
    if (!session_.isEmpty()) hook(session_, false);
    session_ = path;
    if (session_.isEmpty()) return;
    hook(session_, true);
    asklockedhint();
}

void LogindWatch::asklockedhint() {
    QDBusMessage call =
        QDBusMessage::createMethodCall(name_.owner(), session_, propertiesinterface, "Get");
    call << sessioninterface << QString("LockedHint");
    ask(this, bus_, call, "v", generation_, [this](const QVariantList& a) {
        if (const auto locked = variantbool(a[0])) setlocked(*locked);
    });
}

void LogindWatch::setlocked(bool locked) {
    Presence p = state_;
    p.locked = locked;
    update(p);
}

void LogindWatch::prepareforsleep(const QDBusMessage& message) {
    if (!name_.from(message) || message.signature() != "b") return;
    Presence p = state_;
    if (message.arguments()[0].toBool()) {
        if (!p.sleeping) {
            sleepboot_ = clock_.boottime();
            sleepwall_ = clock_.now();
        }
        p.sleeping = true;
    } else if (p.sleeping) {
        p.sleeping = false;
        emit slept(Slept{clock_.monotonic(), clock_.boottime() - sleepboot_, sleepwall_,
                         clock_.now(), "logind"});
    }
    update(p);
}

void LogindWatch::propertieschanged(const QDBusMessage& message) {
    if (!name_.from(message) || message.path() != session_ || message.signature() != "sa{sv}as")
        return;
    const QVariantList a = message.arguments();
    if (a[0].toString() != sessioninterface) return;
    const QVariantMap changed = qdbus_cast<QVariantMap>(a[1]);
    if (const auto it = changed.find("LockedHint"); it != changed.end()) {
        if (const auto locked = variantbool(*it)) setlocked(*locked);
    } else if (qdbus_cast<QStringList>(a[2]).contains("LockedHint")) {
        asklockedhint();
    }
}

// logind asks the session's screen locker to lock (loginctl lock-session):
// the user has left, whether a locker answers or not.
void LogindWatch::lock(const QDBusMessage& message) {
    if (name_.from(message) && message.path() == session_ && message.signature().isEmpty())
        setlocked(true);
}

void LogindWatch::unlock(const QDBusMessage& message) {
    if (name_.from(message) && message.path() == session_ && message.signature().isEmpty())
        setlocked(false);
}

MutterIdle::MutterIdle(Clock& clock, const QDBusConnection& bus, double threshold)
    : clock_(clock), bus_(bus), name_(bus, mutter), threshold_(threshold) {
    state_.lastinput = clock_.monotonic();
    bus_.connect("", mutterpath, mutter, "WatchFired", this, SLOT(watchfired(QDBusMessage)));
    connect(&name_, &BusName::ownerchanged, this, &MutterIdle::ownerchanged);
    ownerchanged();
}

QDBusMessage MutterIdle::call(const QString& method) const {
    return QDBusMessage::createMethodCall(name_.owner(), mutterpath, mutter, method);
}

// A new shell knows nothing of the old one's watches.
void MutterIdle::ownerchanged() {
    ++generation_;
    idlewatch_ = activewatch_ = 0;
    askedactive_ = false;
    update(Presence{.lastinput = clock_.monotonic()});
    if (name_.owner().isEmpty()) return;
    addidlewatch();
    askidletime();
}

void MutterIdle::setthreshold(double seconds) {
    if (seconds == threshold_) return;
    threshold_ = seconds;
    if (name_.owner().isEmpty()) return;
    ++generation_;
    if (idlewatch_) bus_.send(call("RemoveWatch") << idlewatch_);
    idlewatch_ = activewatch_ = 0;
    askedactive_ = false;
    addidlewatch();
    askidletime();
}

void MutterIdle::addidlewatch() {
    ask(this, bus_, call("AddIdleWatch") << quint64(threshold_ * 1000), "u", generation_,
        [this](const QVariantList& a) { idlewatch_ = a[0].toUInt(); });
}

// A watch fires when the idle time passes its interval, not when it starts
// past it: where the user is idle already, only the idle time tells.
void MutterIdle::askidletime() {
    ask(this, bus_, call("GetIdletime"), "t", generation_, [this](const QVariantList& a) {
        const double idle = double(a[0].toULongLong()) / 1000.0;
        const double lastinput = clock_.monotonic() - idle;
        if (idle >= threshold_)
            becameidle(lastinput);
        else
            update(Presence{.lastinput = lastinput});
    });
}

void MutterIdle::becameidle(double lastinput) {
    update(Presence{.idle = true, .lastinput = lastinput});
    if (askedactive_) return;
    askedactive_ = true;
    ask(this, bus_, call("AddUserActiveWatch"), "u", generation_,
        [this](const QVariantList& a) { activewatch_ = a[0].toUInt(); });
}

void MutterIdle::becameactive(double lastinput) {
    activewatch_ = 0;
    askedactive_ = false;
    update(Presence{.lastinput = lastinput});
}

void MutterIdle::watchfired(const QDBusMessage& message) {
    if (!name_.from(message) || message.signature() != "u") return;
    const uint id = message.arguments()[0].toUInt();
    if (id == 0) return;
    const double now = clock_.monotonic();
    if (id == idlewatch_)
        becameidle(now - threshold_);
    else if (id == activewatch_)
        becameactive(now);
}
