#include "platform/windowsources/compositorwindowsystem.h"

#include <QCoreApplication>

CompositorWindowSystem::CompositorWindowSystem(const SourceSettings& settings,
                                               ZarnBus& zarn,
                                               const QString& compositor,
                                               std::chrono::milliseconds nullgrace,
                                               const QString& name, const QString& channel)
    : reports_(zarn, compositor, nullgrace, !settings.lookonly), settings_(settings), name_(name),
      channel_(channel), xwayland_(settings.titlelength, settings.x11) {}

bool CompositorWindowSystem::nametaken() const {
    return reports_.name() == WindowReports::Name::Taken;
}

bool CompositorWindowSystem::live() const {
    return reports_.name() == WindowReports::Name::Owned && !reports_.owner().isEmpty() &&
           running();
}

bool CompositorWindowSystem::settled() const {
    return reports_.ownerknown() &&
           (reports_.owner().isEmpty() ||
            (reports_.name() != WindowReports::Name::Pending && answered()));
}

QString CompositorWindowSystem::shortfall() const {
    return nametaken()
               ? QCoreApplication::translate("WindowSources", "Bus name taken: no native windows")
               : QString();
}

ActiveWindow CompositorWindowSystem::sample() {
    if (!live()) return xwayland_.active();
    const auto& w = reports_.focused();
    if (!w) return {};
    // An X11 program may name no process to the compositor (Tk, Motif):
    // the X server knows its client's.
    if (auto x = xwayland_.describe({w->title.toUtf8(), w->pid})) return *x;
    return activewindow(*w, settings_.titlelength);
}

QString CompositorWindowSystem::status() const {
    if (live())
        return QCoreApplication::translate("WindowSources", "%1, through %2: every window is seen")
            .arg(name_, channel_);
    QString why;
    if (nametaken())
        why = QCoreApplication::translate(
                  "WindowSources", "%1, so %2 reports no window to Zarn until it lets the name go")
                  .arg(nametakentext(reports_.holder()), channel_);
    else if (!reports_.ownerknown())
        why = QCoreApplication::translate("WindowSources", "asking %1").arg(name_);
    else if (reports_.owner().isEmpty())
        why =
            QCoreApplication::translate("WindowSources", "%1 is not on the session bus").arg(name_);
    else
        why = whynot();
    return QCoreApplication::translate("WindowSources",
                                       "%1: %2; only programs that run through X11 (Xwayland) "
                                       "are seen, no native Wayland window")
        .arg(name_, why);
}
