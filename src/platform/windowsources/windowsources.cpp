#include "platform/windowsources/windowsources.h"

#include "platform/windowsources/gnomewindowsystem.h"
#include "platform/windowsources/kwinwindowsystem.h"
#include "platform/windowsources/swaywindowsystem.h"
#include "platform/windowsources/wlrwindowsystem.h"
#include "platform/windowsources/x11windowsystem.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QFileInfo>

namespace {

const std::pair<WindowSourceKind, const char*> kindnames[] = {
    {WindowSourceKind::x11, "x11"},   {WindowSourceKind::gnome, "gnome"},
    {WindowSourceKind::kwin, "kwin"}, {WindowSourceKind::sway, "sway"},
    {WindowSourceKind::wlr, "wlr"},
};

bool isset(const char* name) {
    return !qEnvironmentVariableIsEmpty(name);
}

// Whether the session has a bus running already: connecting to an absent one
// would have D-Bus start one for an X display.
bool sessionbusrunning() {
    return isset("DBUS_SESSION_BUS_ADDRESS") ||
           QFileInfo::exists(qEnvironmentVariable("XDG_RUNTIME_DIR") + "/bus");
}

// Whether a name has an owner on the session bus.
bool onsessionbus(const QString& name) {
    if (!sessionbusrunning()) return false;
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) return false;
    QDBusMessage ask = QDBusMessage::createMethodCall(
        "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "NameHasOwner");
    ask << name;
    const QDBusMessage reply = bus.call(ask, QDBus::Block, 1000);
    return reply.type() == QDBusMessage::ReplyMessage && reply.arguments().value(0).toBool();
}

// The X11 source; in a Wayland session it sees the programs that run
// through Xwayland only.
class X11Source : public WindowSource {
  public:
    X11Source(int titlelength, bool wayland) : x_(titlelength), wayland_(wayland) {}
    ActiveWindow sample() override { return x_.sample(); }
    bool working() const override { return x_.connected(); }
    QString status() const override {
        return wayland_ ? "X11 through Xwayland: only programs that run through X11 are seen, no "
                          "native Wayland window"
                        : "X11: every window is seen";
    }

  private:
    X11WindowSystem x_;
    bool wayland_;
};

} // namespace

QString windowsourcename(WindowSourceKind kind) {
    for (const auto& [k, name] : kindnames)
        if (k == kind) return name;
    return {};
}

std::optional<WindowSourceKind> windowsourcenamed(const QByteArray& name) {
    for (const auto& [k, n] : kindnames)
        if (name.compare(n, Qt::CaseInsensitive) == 0) return k;
    return std::nullopt;
}

SessionOffers probesession() {
    SessionOffers s;
    s.sessiontype = qgetenv("XDG_SESSION_TYPE");
    s.waylanddisplay = isset("WAYLAND_DISPLAY");
    s.x11display = isset("DISPLAY");
    s.swaysock = isset("SWAYSOCK");
    s.forced = qgetenv("ZARN_WINDOW_SOURCE");
    // The compositors' own channels count in Wayland sessions alone.
    if (waylandsession(s) && !windowsourcenamed(s.forced)) {
        s.gnomeshell = onsessionbus("org.gnome.Shell");
        s.kwin = onsessionbus("org.kde.KWin");
        s.wlrmanager = s.waylanddisplay && offerswlrmanager();
    }
    return s;
}

bool waylandsession(const SessionOffers& s) {
    if (s.sessiontype == "wayland") return true;
    return s.sessiontype != "x11" && s.waylanddisplay;
}

std::vector<WindowSourceKind> windowsourceorder(const SessionOffers& s) {
    if (const auto forced = windowsourcenamed(s.forced)) return {*forced};
    std::vector<WindowSourceKind> order;
    if (waylandsession(s)) {
        if (s.gnomeshell) order.push_back(WindowSourceKind::gnome);
        if (s.kwin) order.push_back(WindowSourceKind::kwin);
        if (s.swaysock) order.push_back(WindowSourceKind::sway);
        if (s.wlrmanager) order.push_back(WindowSourceKind::wlr);
    }
    if (s.x11display) order.push_back(WindowSourceKind::x11);
    return order;
}

std::unique_ptr<WindowSource> openwindowsource(WindowSourceKind kind, const SessionOffers& s,
                                               const SourceSettings& settings) {
    const int titlelength = settings.titlelength;
    switch (kind) {
    case WindowSourceKind::x11: return std::make_unique<X11Source>(titlelength, waylandsession(s));
    case WindowSourceKind::sway:
        return std::make_unique<SwayWindowSystem>(qgetenv("SWAYSOCK"), titlelength);
    case WindowSourceKind::wlr: return std::make_unique<WlrWindowSystem>(titlelength);
    case WindowSourceKind::gnome:
        if (sessionbusrunning()) return std::make_unique<GnomeWindowSystem>(settings);
        break;
    case WindowSourceKind::kwin:
        if (sessionbusrunning()) return std::make_unique<KWinWindowSystem>(settings);
        break;
    }
    return nullptr;
}

ChosenWindowSystem::ChosenWindowSystem(const SourceSettings& settings) : settings_(settings) {
    choose();
}

void ChosenWindowSystem::choose() {
    source_.reset();
    const SessionOffers s = probesession();
    for (const WindowSourceKind kind : windowsourceorder(s)) {
        std::unique_ptr<WindowSource> source = openwindowsource(kind, s, settings_);
        if (source && source->working()) {
            // What the source tells the user reaches whoever listens now.
            source->tell = [this](const QString& text) {
                if (tell) tell(text);
            };
            source_ = std::move(source);
            kind_ = kind;
            return;
        }
    }
}

ActiveWindow ChosenWindowSystem::sample() {
    if (!source_ || !source_->working()) choose();
    return source_ ? source_->sample() : ActiveWindow{};
}

QString ChosenWindowSystem::status() const {
    if (!source_ || !source_->working())
        return "No window can be seen in this session, so nothing is recorded";
    return source_->status();
}

QString ChosenWindowSystem::shortfall() const {
    return source_ && source_->working() ? source_->shortfall() : QString();
}

bool ChosenWindowSystem::settled() const {
    return !source_ || source_->settled();
}

QString ChosenWindowSystem::sourcename() const {
    return source_ && source_->working() ? windowsourcename(kind_) : QString("none");
}
