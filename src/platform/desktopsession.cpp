/*
 * Finds out which display connections, buses and desktop services are there and keeps the findings
 * in offers_. The constructor reads the environment, probes Wayland or X11, then the buses, and
 * asks for the names on the session bus without waiting. Answers that come later, from a slow
 * compositor, the name list or a change of owner, update offers_ and raise generation_, by which a
 * chooser can tell that its choice is out of date. Display connections are opened on demand and
 * shared.
 */
#include "platform/desktopsession.h"

#include <QCoreApplication>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusServiceWatcher>
#include <QFile>
#include <QStringList>

#include <sys/stat.h>

namespace {

const QString gnomeshell = "org.gnome.Shell", kwin = "org.kde.KWin",
              mutter = "org.gnome.Mutter.IdleMonitor";

bool isset(const char* name) {
    // A variable set to nothing counts as not set.
    return !qEnvironmentVariableIsEmpty(name);
}

// Without its address or its socket a bus is not tried: a missing session
// bus would be started by the D-Bus library (autolaunch), a side effect.
bool busthere(const char* addressvariable, const QString& socket) {
    struct stat st {};
    return isset(addressvariable) ||
           (::stat(QFile::encodeName(socket).constData(), &st) == 0 && S_ISSOCK(st.st_mode));
}

std::optional<QDBusConnection> connected(const QDBusConnection& bus) {
    if (!bus.isConnected()) return std::nullopt;
    return bus;
}

QString usersocket() {
    return qEnvironmentVariable("XDG_RUNTIME_DIR") + "/bus";
}

std::optional<QDBusConnection> sessionbusthere() {
    if (!busthere("DBUS_SESSION_BUS_ADDRESS", usersocket())) return std::nullopt;
    return connected(QDBusConnection::sessionBus());
}

} // namespace

QString sessionbusaddress() {
    if (isset("DBUS_SESSION_BUS_ADDRESS")) return qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS");
    // With XDG_RUNTIME_DIR at /run/user/1000 and a socket there, this gives
    // unix:path=/run/user/1000/bus. Empty means no session bus, which askstatus relies on.
    return busthere("DBUS_SESSION_BUS_ADDRESS", usersocket()) ? "unix:path=" + usersocket()
                                                               : QString();
}

QString limited(const QString& text, const QString& limit, const char* context) {
    if (limit.isEmpty()) return text;
    // One arg call fills both places, so a %1 or %2 inside text stays as it is. limit is source
    // text, translated here in its context; text goes in as given.
    return QCoreApplication::translate("Desktop", "%1; but %2")
        .arg(text, QCoreApplication::translate(context, limit.toUtf8().constData()));
}

void Backoff::failed() {
    using namespace std::chrono_literals;
    // The waits run 1, 2, 4, 8, 16, 32 and then 60 seconds, as 64 is cut to the limit. The steady
    // clock keeps them right when the system time is set.
    wait_ = wait_ == decltype(wait_){} ? decltype(wait_)(1s) : std::min<decltype(wait_)>(wait_ * 2, 60s);
    next_ = std::chrono::steady_clock::now() + wait_;
}

Desktop::Desktop(const DesktopOffers& offers) : offers_(offers) {}

Desktop::Desktop(ZarnName name) : Desktop(sessionbusthere(), name) {}

Desktop::Desktop(const std::optional<QDBusConnection>& bus, ZarnName name)
    : probed_(true), sessionbus_(bus) {
    offers_.sessiontype = qgetenv("XDG_SESSION_TYPE");
    offers_.forced = qgetenv("ZARN_WINDOW_SOURCE");
    offers_.waylanddisplay = isset("WAYLAND_DISPLAY");
    offers_.x11display = isset("DISPLAY");
    offers_.swaysock = isset("SWAYSOCK");
    // X11 is probed only where Wayland is not offered; a Wayland connection that fails to open
    // does not fall back to it here.
    if (offers_.wayland()) {
        if (const auto w = wayland()) probelater(*w);
    } else if (const auto x = offers_.x11display ? x11() : nullptr)
        probex11(x->get(), offers_);
    offers_.systembus = systembus().has_value();
    offers_.sessionbus = bus.has_value();
    if (!bus) return;
    zarnbus_ = std::make_unique<ZarnBus>(*bus, name == ZarnName::Take);
    // Followed from the signals from now on, and asked once without waiting,
    // so that a stalled bus holds nothing up: the choosers choose with what
    // is known and again when the names come.
    namesknown_ = false;
    // Watching starts before the list is asked for, so a name that changes hands after the list
    // was made is still noticed.
    watchnames();
    QDBusMessage ask = QDBusMessage::createMethodCall(
        "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "ListNames");
    auto* answer = new QDBusPendingCallWatcher(bus->asyncCall(ask, 1000), this);
    connect(answer, &QDBusPendingCallWatcher::finished, this, [this, answer] {
        answer->deleteLater();
        // The signals that came before the answer are in it already.
        const QStringList names = answer->reply().arguments().value(0).toStringList();
        // An error or the timeout of 1000 ms gives an empty list, while a real one names at least
        // the bus itself. What the signals have told then stands, and the names still count as
        // known.
        if (!names.isEmpty()) {
            offers_.gnomeshell = names.contains(gnomeshell);
            offers_.kwin = names.contains(kwin);
            offers_.mutter = names.contains(mutter);
        }
        namesknown_ = true;
        ++generation_;
    });
}

Desktop::~Desktop() = default;

void Desktop::probelater(WaylandConnection& w) {
    if (w.waitready()) {
        probewayland(w, offers_);
        return;
    }
    // A compositor stalled at the start may answer later: the choosers
    // choose again then.
    auto* answered = new QObject(this);
    // read may come several times before the compositor is ready. The object answered carries the
    // connection: deleting it ends the handler after the first success, and as a child of this it
    // goes with the Desktop.
    connect(&w, &WaylandConnection::read, answered, [this, &w, answered] {
        if (!w.ready()) return;
        probewayland(w, offers_);
        ++generation_;
        answered->deleteLater();
    });
}

void Desktop::watchnames() {
    // Needs a session bus, as the optional is dereferenced. The one name given here is replaced by
    // all three on the next line.
    names_ = new QDBusServiceWatcher(gnomeshell, *sessionbus(),
                                     QDBusServiceWatcher::WatchForOwnerChange, this);
    names_->setWatchedServices({gnomeshell, kwin, mutter});
    connect(names_, &QDBusServiceWatcher::serviceOwnerChanged, this,
            [this](const QString& name, const QString&, const QString& owner) {
                // An empty new owner means the name was given up; a handover between two owners
                // leaves the flag true but still raises generation_.
                const bool owned = !owner.isEmpty();
                if (name == gnomeshell) offers_.gnomeshell = owned;
                if (name == kwin) offers_.kwin = owned;
                if (name == mutter) offers_.mutter = owned;
                ++generation_;
            });
}

std::optional<QDBusConnection> Desktop::sessionbus() const {
    return sessionbus_;
}

std::shared_ptr<XConnection> Desktop::x11() {
    // A broken connection is replaced at the next call, and a failed opening is tried again then.
    // Callers must test for null; those who hold the old pointer keep the broken one.
    if (!x11_ || x11_->broken()) x11_ = XConnection::open({});
    return x11_;
}

std::shared_ptr<WaylandConnection> Desktop::wayland() {
    if (!wayland_ || wayland_->broken()) wayland_ = WaylandConnection::open({});
    return wayland_;
}

std::optional<QDBusConnection> Desktop::systembus() const {
    // Where probed_ is false the machine's own bus is not touched, so the constructor sets it
    // before it asks here.
    if (!probed_ || !busthere("DBUS_SYSTEM_BUS_ADDRESS", "/run/dbus/system_bus_socket")) return std::nullopt;
    return connected(QDBusConnection::systemBus());
}
