// Idle time from a Wayland compositor, on a connection of its own: one
// notification object at the threshold, which says "idled" once the seat
// has had no input for that long and "resumed" at the next input.
#include "platform/away/absencesources.h"
#include "platform/clock.h"
#include "platform/waylandroundtrip.h"

#include <QSocketNotifier>

#include <wayland-client.h>

#include "ext-idle-notify-v1-client-protocol.h"
#include "idle-client-protocol.h"

#include <cstring>

// Holds the display, the registry and what was bound from it for one WaylandIdle, or briefly for
// the probe. The registry's listener keeps a pointer to this object, which is why it can't be
// copied.
class WaylandIdle::Connection {
  public:
    // bind: take the seat and the idle protocols into use; otherwise only
    // see which the compositor offers.
    Connection(const QByteArray& name, bool bind) : bind_(bind) {
        // A null name lets libwayland choose the display from the environment. When connecting
        // fails, every pointer stays null and every flag false, so ok() is false and the probe
        // finds nothing offered.
        display = wl_display_connect(name.isEmpty() ? nullptr : name.constData());
        if (!display) return;
        registry = wl_display_get_registry(display);
        static const wl_registry_listener listener{&Connection::global, &Connection::removed};
        wl_registry_add_listener(registry, &listener, this);
        // Nothing seen of a compositor that does not answer in time.
        if (!roundtrip(display)) hasext = haskde = haswlr = false;
    }
    // The notifier goes first, as it watches the descriptor that wl_display_disconnect closes. The
    // proxies follow, the notification before the manager it came from, and the display they all
    // belong to is last.
    ~Connection() {
        notifier.reset();
        if (!display) return;
        drop();
        if (ext) ext_idle_notifier_v1_destroy(ext);
        if (kde) org_kde_kwin_idle_destroy(kde);
        if (seat) wl_seat_destroy(seat);
        wl_registry_destroy(registry);
        wl_display_disconnect(display);
    }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // An error on a Wayland display is fatal and stays set, so once this turns false after
    // connecting it never becomes true again.
    bool ok() const { return display && wl_display_get_error(display) == 0; }
    // The notification object of the last threshold, if any.
    void drop() {
        if (extnote) ext_idle_notification_v1_destroy(extnote);
        if (kdenote) org_kde_kwin_idle_timeout_release(kdenote);
        // Cleared so that a second drop, from watch() or the destructor, does not destroy the same
        // proxy twice.
        extnote = nullptr;
        kdenote = nullptr;
    }

    wl_display* display = nullptr;
    wl_registry* registry = nullptr;
    wl_seat* seat = nullptr;
    ext_idle_notifier_v1* ext = nullptr;
    org_kde_kwin_idle* kde = nullptr;
    ext_idle_notification_v1* extnote = nullptr;
    org_kde_kwin_idle_timeout* kdenote = nullptr;
    // Set whether or not anything is bound: the probe reads these, while working() goes by the
    // bound pointers.
    bool hasext = false, haskde = false, haswlr = false;
    std::unique_ptr<QSocketNotifier> notifier;

  private:
    // Runs once for each global the compositor announces, first during the constructor's
    // roundtrip. The first seat announced is the one kept; later ones are passed over.
    static void global(void* data, wl_registry* registry, uint32_t name, const char* interface,
                       uint32_t) {
        auto* self = static_cast<Connection*>(data);
        const auto is = [interface](const wl_interface& i) {
            return std::strcmp(interface, i.name) == 0;
        };
        if (is(ext_idle_notifier_v1_interface)) {
            self->hasext = true;
            if (self->bind_ && !self->ext)
                self->ext = static_cast<ext_idle_notifier_v1*>(
                    wl_registry_bind(registry, name, &ext_idle_notifier_v1_interface, 1));
        } else if (is(org_kde_kwin_idle_interface)) {
            self->haskde = true;
            if (self->bind_ && !self->kde)
                self->kde = static_cast<org_kde_kwin_idle*>(
                    wl_registry_bind(registry, name, &org_kde_kwin_idle_interface, 1));
        } else if (std::strcmp(interface, "zwlr_foreign_toplevel_manager_v1") == 0) {
            self->haswlr = true;
        } else if (is(wl_seat_interface) && self->bind_ && !self->seat) {
            self->seat = static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, 1));
        }
    }
    // libwayland calls through the listener's entry for this event, so there has to be a function
    // even though it does nothing.
    static void removed(void*, wl_registry*, uint32_t) {}
    bool bind_;
};

// The one look at the registry that the desktop's probe takes.
void probewayland(const QByteArray& display, DesktopOffers& offers) {
    const WaylandIdle::Connection w(display, false);
    offers.extidle = w.hasext;
    offers.kdeidle = w.haskde;
    offers.wlrmanager = w.haswlr;
}

WaylandIdle::WaylandIdle(Clock& clock, const QByteArray& display, IdleSource protocol,
                         double threshold)
    : clock_(clock), protocol_(protocol), threshold_(threshold),
      w_(std::make_unique<Connection>(display, true)) {
    // Input before this moment is unknown, so counting starts now, even when the source turns out
    // not to work.
    state_.lastinput = clock_.monotonic();
    if (!working()) return;
    watch();
    w_->notifier = std::make_unique<QSocketNotifier>(wl_display_get_fd(w_->display),
                                                     QSocketNotifier::Read);
    connect(w_->notifier.get(), &QSocketNotifier::activated, this, &WaylandIdle::readevents);
}

WaylandIdle::~WaylandIdle() = default;

QString WaylandIdle::name() const {
    return protocol_ == IdleSource::extidle ? "ext-idle-notify" : "org-kde-kwin-idle";
}

bool WaylandIdle::working() const {
    // A compositor may offer both protocols and both are then bound, but just the one chosen for
    // this source counts.
    const bool bound = protocol_ == IdleSource::extidle ? w_->ext != nullptr : w_->kde != nullptr;
    return w_->ok() && w_->seat && bound;
}

void WaylandIdle::setthreshold(double seconds) {
    // Making the notification anew would restart its count and forget that the seat is idle, so an
    // unchanged threshold leaves it alone.
    if (seconds == threshold_) return;
    threshold_ = seconds;
    if (!working()) return;
    // A new notification counts from its making: not idle before it says so.
    update(Presence{.lastinput = state_.lastinput});
    watch();
}

void WaylandIdle::idled() {
    // The event comes a whole threshold after the count began, so that much is taken off: with a
    // threshold of 300 s and the clock at 1000, the last input is put at 700.
    update(Presence{.idle = true, .lastinput = clock_.monotonic() - threshold_});
}

void WaylandIdle::resumed() {
    update(Presence{.lastinput = clock_.monotonic()});
}

void WaylandIdle::watch() {
    w_->drop();
    // The protocols count in whole milliseconds: 2.5 s becomes 2500, and any fraction of a
    // millisecond is cut off.
    const auto ms = uint32_t(threshold_ * 1000);
    if (protocol_ == IdleSource::extidle) {
        // Static because libwayland keeps the pointer and does not copy the listener. The entries
        // are in the protocol's order, idled before resumed.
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
    // Requests are only buffered until flushed; without this the compositor might not hear of the
    // notification, and would not start counting.
    wl_display_flush(w_->display);
}

void WaylandIdle::readevents() {
    wl_display* d = w_->display;
    bool failed = false;
    // Preparing to read fails while events are still queued, so these are dispatched until it
    // succeeds. If dispatching fails, no read has been prepared and none may follow.
    while (!failed && wl_display_prepare_read(d) != 0)
        failed = wl_display_dispatch_pending(d) < 0;
    if (!failed) {
        failed = wl_display_read_events(d) < 0;
        // Reading only queues the events; this runs idled() and resumed(). The call stands left of
        // the || so that it is made even when the read failed.
        failed = wl_display_dispatch_pending(d) < 0 || failed;
        wl_display_flush(d);
    }
    // A closed socket stays readable, so the notifier would keep firing if left enabled. Setting
    // the last input to now keeps an idle state from outliving the connection that reported it.
    if (failed || !w_->ok()) {
        // The compositor is gone, and what it said with it.
        w_->notifier->setEnabled(false);
        update(Presence{.lastinput = clock_.monotonic()});
    }
}
