// Idle time from a Wayland compositor, on the desktop's connection: one
// notification object at the threshold, which says "idled" once the seat
// has had no input for that long and "resumed" at the next input.
#include "platform/away/absencesources.h"
#include "platform/clock.h"

#include <wayland-client.h>

#include "ext-idle-notify-v1-client-protocol.h"
#include "idle-client-protocol.h"


class WaylandIdle::Connection {
  public:
    // The seat and the protocol's global bound on a queue of their own.
    Connection(std::shared_ptr<WaylandConnection> connection, IdleSource protocol)
        : wayland(std::move(connection)) {
        if (!wayland || wayland->broken()) return;
        queue = wl_display_create_queue(wayland->get());
        if (const auto g = wayland->find(wl_seat_interface.name))
            seat = static_cast<wl_seat*>(wayland->bind(*g, wl_seat_interface, 1, queue));
        const wl_interface& idle = protocol == IdleSource::extidle ? ext_idle_notifier_v1_interface
                                                                   : org_kde_kwin_idle_interface;
        if (const auto g = wayland->find(idle.name)) {
            void* bound = wayland->bind(*g, idle, 1, queue);
            if (protocol == IdleSource::extidle)
                ext = static_cast<ext_idle_notifier_v1*>(bound);
            else
                kde = static_cast<org_kde_kwin_idle*>(bound);
        }
    }
    // The connection stays for its other users: what was made of it goes.
    ~Connection() {
        if (!queue) return;
        drop();
        if (ext) ext_idle_notifier_v1_destroy(ext);
        if (kde) org_kde_kwin_idle_destroy(kde);
        if (seat) wl_seat_destroy(seat);
        wl_event_queue_destroy(queue);
        if (ok()) wl_display_flush(wayland->get());
    }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    bool ok() const { return queue && !wayland->broken(); }
    // The notification object of the last threshold, if any.
    void drop() {
        if (extnote) ext_idle_notification_v1_destroy(extnote);
        if (kdenote) org_kde_kwin_idle_timeout_release(kdenote);
        extnote = nullptr;
        kdenote = nullptr;
    }

    std::shared_ptr<WaylandConnection> wayland;
    wl_event_queue* queue = nullptr;
    wl_seat* seat = nullptr;
    ext_idle_notifier_v1* ext = nullptr;
    org_kde_kwin_idle* kde = nullptr;
    ext_idle_notification_v1* extnote = nullptr;
    org_kde_kwin_idle_timeout* kdenote = nullptr;
};

// What of the idle protocols and the wlr manager the registry offers.
void probewayland(const WaylandConnection& wayland, DesktopOffers& offers) {
    offers.extidle = wayland.find(ext_idle_notifier_v1_interface.name).has_value();
    offers.kdeidle = wayland.find(org_kde_kwin_idle_interface.name).has_value();
    offers.wlrmanager = wayland.find("zwlr_foreign_toplevel_manager_v1").has_value();
}

WaylandIdle::WaylandIdle(Clock& clock, std::shared_ptr<WaylandConnection> wayland,
                         IdleSource protocol, double threshold)
    : clock_(clock), protocol_(protocol), threshold_(threshold),
      w_(std::make_unique<Connection>(std::move(wayland), protocol)) {
    state_.lastinput = clock_.monotonic();
    if (!working()) return;
    watch();
    connect(w_->wayland.get(), &WaylandConnection::read, this, &WaylandIdle::readevents);
}

WaylandIdle::~WaylandIdle() = default;

QString WaylandIdle::name() const {
    return protocol_ == IdleSource::extidle ? "ext-idle-notify" : "org-kde-kwin-idle";
}

bool WaylandIdle::working() const {
    const bool bound = protocol_ == IdleSource::extidle ? w_->ext != nullptr : w_->kde != nullptr;
    return w_->ok() && w_->seat && bound;
}

void WaylandIdle::setthreshold(double seconds) {
    if (seconds == threshold_) return;
    threshold_ = seconds;
    if (!working()) return;
    // A new notification counts from its making: not idle before it says so.
    update(Presence{.lastinput = state_.lastinput});
    watch();
}

void WaylandIdle::idled() {
    update(Presence{.idle = true, .lastinput = clock_.monotonic() - threshold_});
}

void WaylandIdle::resumed() {
    update(Presence{.lastinput = clock_.monotonic()});
}

void WaylandIdle::watch() {
    w_->drop();
    const auto ms = uint32_t(threshold_ * 1000);
    if (protocol_ == IdleSource::extidle) {
        static const ext_idle_notification_v1_listener listener{
            [](void* self, ext_idle_notification_v1*) { static_cast<WaylandIdle*>(self)->idled(); },
            [](void* self, ext_idle_notification_v1*) {
                static_cast<WaylandIdle*>(self)->resumed();
            }};
        w_->extnote = ext_idle_notifier_v1_get_idle_notification(w_->ext, ms, w_->seat);
        ext_idle_notification_v1_add_listener(w_->extnote, &listener, this);
    } else {
        static const org_kde_kwin_idle_timeout_listener listener{
            [](void* self, org_kde_kwin_idle_timeout*) { static_cast<WaylandIdle*>(self)->idled(); },
            [](void* self, org_kde_kwin_idle_timeout*) {
                static_cast<WaylandIdle*>(self)->resumed();
            }};
        w_->kdenote = org_kde_kwin_idle_get_idle_timeout(w_->kde, w_->seat, ms);
        org_kde_kwin_idle_timeout_add_listener(w_->kdenote, &listener, this);
    }
    wl_display_flush(w_->wayland->get());
}

void WaylandIdle::readevents() {
    const bool failed = wl_display_dispatch_queue_pending(w_->wayland->get(), w_->queue) < 0;
    if (failed || !w_->ok()) {
        // The compositor is gone, and what it said with it.
        disconnect(w_->wayland.get(), &WaylandConnection::read, this, &WaylandIdle::readevents);
        update(Presence{.lastinput = clock_.monotonic()});
    }
}
