#include "platform/compositorwindowsystem.h"

CompositorWindowSystem::CompositorWindowSystem(int titlelength, const QDBusConnection& bus,
                                               const QString& compositor,
                                               std::chrono::milliseconds nullgrace,
                                               const QString& name, const QString& channel)
    : reports_(bus, compositor, nullgrace), titlelength_(titlelength), name_(name),
      channel_(channel) {}

bool CompositorWindowSystem::live() const {
    return reports_.name() == WindowReports::Name::Owned && !reports_.owner().isEmpty() &&
           running();
}

ActiveWindow CompositorWindowSystem::sample() {
    if (live()) {
        const auto& w = reports_.focused();
        return w ? activewindow(*w, titlelength_) : ActiveWindow{};
    }
    // Xwayland's own window manager is the compositor: _NET_ACTIVE_WINDOW
    // names the X11 window with focus and is empty while a native one has it.
    if (!qEnvironmentVariableIsSet("DISPLAY")) return {};
    if (!x11_) x11_ = std::make_unique<X11WindowSystem>(titlelength_);
    return x11_->sample();
}

QString CompositorWindowSystem::status() const {
    if (live()) return name_ + ", through " + channel_ + ": every window is seen";
    QString why;
    if (reports_.name() == WindowReports::Name::Taken)
        why = QString("another program holds Zarn's name on the session bus (%1)")
                  .arg(WindowReports::service);
    else if (reports_.owner().isEmpty())
        why = name_ + " is not on the session bus";
    else
        why = whynot();
    return name_ + ": " + why +
           "; only programs that run through X11 (Xwayland) are seen, no "
           "native Wayland window";
}
