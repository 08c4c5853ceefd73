#include "platform/compositorwindowsystem.h"

CompositorWindowSystem::CompositorWindowSystem(const SourceSettings& settings,
                                               const QDBusConnection& bus,
                                               const QString& compositor,
                                               std::chrono::milliseconds nullgrace,
                                               const QString& name, const QString& channel)
    : reports_(bus, compositor, nullgrace, !settings.lookonly), settings_(settings), name_(name),
      channel_(channel) {}

bool CompositorWindowSystem::live() const {
    // A look only takes no name: the compositor's side decides alone.
    const bool named = lookonly() || reports_.name() == WindowReports::Name::Owned;
    return named && !reports_.owner().isEmpty() && running();
}

bool CompositorWindowSystem::settled() const {
    return reports_.ownerknown() && (reports_.owner().isEmpty() || answered());
}

ActiveWindow CompositorWindowSystem::sample() {
    if (live()) {
        const auto& w = reports_.focused();
        return w ? activewindow(*w, settings_.titlelength) : ActiveWindow{};
    }
    // Xwayland's own window manager is the compositor: _NET_ACTIVE_WINDOW
    // names the X11 window with focus and is empty while a native one has it.
    if (!qEnvironmentVariableIsSet("DISPLAY")) return {};
    if (!x11_) x11_ = std::make_unique<X11WindowSystem>(settings_.titlelength);
    return x11_->sample();
}

QString CompositorWindowSystem::status() const {
    if (live()) return name_ + ", through " + channel_ + ": every window is seen";
    QString why;
    if (reports_.name() == WindowReports::Name::Taken)
        why = QString("another program holds Zarn's name on the session bus (%1)")
                  .arg(WindowReports::service);
    else if (!reports_.ownerknown())
        why = "asking " + name_;
    else if (reports_.owner().isEmpty())
        why = name_ + " is not on the session bus";
    else
        why = whynot();
    return name_ + ": " + why +
           "; only programs that run through X11 (Xwayland) are seen, no "
           "native Wayland window";
}
