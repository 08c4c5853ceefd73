#include "platform/waylandroundtrip.h"

#include <wayland-client.h>

#include <poll.h>

#include <cerrno>

bool roundtrip(wl_display* d, std::chrono::milliseconds limit) {
    static const wl_callback_listener synced = {
        .done = [](void* data, wl_callback*, uint32_t) { *static_cast<bool*>(data) = true; },
    };
    bool done = false;
    wl_callback* callback = wl_display_sync(d);
    wl_callback_add_listener(callback, &synced, &done);
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + limit;
    while (!done) {
        if (wl_display_dispatch_pending(d) < 0) break;
        if (done) break;
        if (wl_display_flush(d) < 0 && errno != EAGAIN) break;
        if (wl_display_prepare_read(d) != 0) continue;
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
        pollfd p{wl_display_get_fd(d), POLLIN, 0};
        const int ready = left.count() > 0 ? ::poll(&p, 1, int(left.count())) : 0;
        if (ready <= 0) {
            wl_display_cancel_read(d);
            if (ready < 0 && errno == EINTR) continue;
            break;
        }
        if (wl_display_read_events(d) < 0) break;
    }
    wl_callback_destroy(callback);
    return done;
}
