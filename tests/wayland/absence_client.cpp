// A client inside a compositor's session for the Wayland tests of absence:
//   zarnabsenceclient watch MS   the sources the program would choose in this
//                                session, at a threshold of MS milliseconds: a
//                                line at the start and one at every change;
//                                ends when its standard input closes
//   zarnabsenceclient poke       user activity, as org_kde_kwin_idle's
//                                simulate_user_activity gives it
#include "platform/away/absence.h"
#include "platform/clock.h"
#include "platform/desktopsession.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <wayland-client.h>

#include "idle-client-protocol.h"

#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace {

void print(Absence& absence, Clock& clock) {
    const Presence p = absence.presence();
    // lastinput is on the same monotonic clock, in seconds: input at 12.4 seen at 13.0 prints "ago
    // 0.600".
    std::printf("idle %d ago %.3f locked %d\n", p.idle, clock.monotonic() - p.lastinput,
                p.locked);
    // Output to a pipe is buffered in blocks, so without the flush a reader waiting for a line
    // would not get it in time.
    std::fflush(stdout);
}

int watch(QCoreApplication& app, double threshold) {
    SystemClock clock;
    Desktop desktop;
    // The clock and the desktop are declared before this object, so they are destroyed after it.
    const auto absence = makeabsence(desktop, clock);
    absence->setthreshold(threshold);
    std::printf("sources %s\n", qPrintable(absence->sources().join(",")));
    print(*absence, clock);
    QObject::connect(absence.get(), &Absence::changed, [&] { print(*absence, clock); });
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, [&] {
        char buffer[64];
        // What arrives is discarded. A result of 0 is the end of input, and an error ends the loop
        // as well.
        if (read(STDIN_FILENO, buffer, sizeof buffer) <= 0) app.quit();
    });
    return app.exec();
}

struct Globals {
    wl_seat* seat = nullptr;
    org_kde_kwin_idle* idle = nullptr;
};

// Called for each global the compositor announces. It keeps the first seat, and binds version 1,
// which is enough for the requests used here.
void global(void* data, wl_registry* registry, uint32_t name, const char* interface, uint32_t) {
    auto* g = static_cast<Globals*>(data);
    if (std::strcmp(interface, wl_seat_interface.name) == 0 && !g->seat)
        g->seat = static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, 1));
    if (std::strcmp(interface, org_kde_kwin_idle_interface.name) == 0)
        g->idle = static_cast<org_kde_kwin_idle*>(
            wl_registry_bind(registry, name, &org_kde_kwin_idle_interface, 1));
}

int poke() {
    wl_display* display = wl_display_connect(nullptr);
    if (!display) return 1;
    Globals g;
    // libwayland keeps the pointer to the listener, hence static. The removal handler does nothing
    // but must be present, because a null entry aborts when its event arrives.
    static const wl_registry_listener listener{&global, [](void*, wl_registry*, uint32_t) {}};
    wl_registry* registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &listener, &g);
    // Waits until the compositor has announced its globals; before that g is still empty.
    wl_display_roundtrip(display);
    // Stays negative when the seat or the idle protocol is missing, which makes the exit code 1.
    int done = -1;
    if (g.seat && g.idle) {
        // The simulated activity is a request on a timeout object, so one is created just to carry
        // it.
        org_kde_kwin_idle_timeout* timeout =
            org_kde_kwin_idle_get_idle_timeout(g.idle, g.seat, 1000);
        org_kde_kwin_idle_timeout_simulate_user_activity(timeout);
        org_kde_kwin_idle_timeout_release(timeout);
        // Requests are only queued until now. The round trip sends them and waits until the
        // compositor has handled them, so the activity has taken effect before the process ends.
        done = wl_display_roundtrip(display);
    }
    if (g.idle) org_kde_kwin_idle_destroy(g.idle);
    if (g.seat) wl_seat_destroy(g.seat);
    wl_registry_destroy(registry);
    wl_display_disconnect(display);
    return done < 0 ? 1 : 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 2 && std::strcmp(argv[1], "poke") == 0) return poke();
    if (argc != 3 || std::strcmp(argv[1], "watch") != 0) {
        std::fprintf(stderr, "usage: zarnabsenceclient watch MS | poke\n");
        return 2;
    }
    QCoreApplication app(argc, argv);
    // Milliseconds become seconds: 600 gives a threshold of 0.6. atof yields 0 for text that is no
    // number.
    return watch(app, std::atof(argv[2]) / 1000.0);
}
