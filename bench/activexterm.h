// An xterm made the active window of a private X server, for the
// benchmarks that sample the real window system.
#pragma once

#include "support/xserver.h"

// Its window, or 0 where no xterm came up.
inline unsigned long activexterm(XServer& x, const QString& title) {
    x.spawn("xterm", {"-T", title, "-e", "sleep", "600"});
    const unsigned long id = x.ok() ? x.waitwindow(title) : 0;
    if (id != 0) x.activate(id);
    return id;
}
