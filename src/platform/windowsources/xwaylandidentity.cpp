#include "platform/windowsources/xwaylandidentity.h"

#include <QString>

namespace {

// Each side cuts a long title its own way: compared as far as both keep it.
bool sametitle(const QByteArray& a, const QByteArray& b, int titlelength) {
    return QString::fromUtf8(a).left(titlelength) == QString::fromUtf8(b).left(titlelength);
}

} // namespace

X11WindowSystem* XwaylandIdentity::x11() {
    if (!x11_ && connector_ && !qEnvironmentVariableIsEmpty("DISPLAY"))
        x11_ = std::make_unique<X11WindowSystem>(titlelength_, connector_);
    return x11_.get();
}

ActiveWindow XwaylandIdentity::active() {
    X11WindowSystem* x = x11();
    return x ? x->sample() : ActiveWindow{};
}

std::optional<ActiveWindow> XwaylandIdentity::describe(const CompositorFocus& focus) {
    X11WindowSystem* x = x11();
    if (!x) return std::nullopt;
    if (focus.x11window != 0) {
        const ActiveWindow a = x->describe(focus.x11window);
        if (a.window == focus.x11window) return a;
        return std::nullopt;
    }
    // The compositor is Xwayland's window manager: _NET_ACTIVE_WINDOW names
    // the X11 window it focused and is empty while a native one has the
    // focus. The two words come apart for a moment at a change, so the X
    // server's stands only where the report agrees with it, in the title
    // and in the process where the compositor names one; of two windows of
    // one title it is the X server that says which.
    const ActiveWindow a = x->sample();
    if (a.window == 0 || !sametitle(a.title, focus.title, titlelength_)) return std::nullopt;
    if (focus.pid != 0 && focus.pid != a.pid) return std::nullopt;
    return a;
}
