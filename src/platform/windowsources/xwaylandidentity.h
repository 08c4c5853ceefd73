// Whether the window a Wayland compositor reports focused is an X11 program
// under Xwayland, and then its X11 identity: the program file of the X
// client's process as the X server knows it (X-Resource), also for programs
// that name no process of their own, and a dialog's owner with its title.
// Every source that hears of the focus from its compositor asks here, so an
// X11 program is credited alike under each.
#pragma once

#include "platform/windowsources/x11windowsystem.h"

#include <QByteArray>

#include <cstdint>
#include <memory>
#include <optional>
#include <utility>

// What a compositor tells of its focused window.
struct CompositorFocus {
    QByteArray title;       // UTF-8, as the compositor reports it
    int64_t pid = 0;        // its process as the compositor names it; 0 when it names none
    uint32_t x11window = 0; // its X11 id where the compositor names one
};

class XwaylandIdentity {
  public:
    // titlelength: the characters the caller keeps of a title; x11: the
    // desktop's X connection, asked for at the first window described (none:
    // no X11 program is known).
    XwaylandIdentity(int titlelength, XConnector x11)
        : titlelength_(titlelength), connector_(std::move(x11)) {}

    // The focused window as X11 describes it when it is an Xwayland one;
    // nothing when it is native, or no X server ($DISPLAY) answers.
    std::optional<ActiveWindow> describe(const CompositorFocus& focus);
    // The X11 window that has the focus, for a compositor that reports
    // nothing itself.
    ActiveWindow active();

  private:
    X11WindowSystem* x11();

    int titlelength_;
    XConnector connector_;
    std::unique_ptr<X11WindowSystem> x11_;
};
