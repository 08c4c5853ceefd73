#include "platform/waylandconnection.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <wayland-client.h>

#include <poll.h>

#include <algorithm>
#include <cerrno>
#include <chrono>

namespace {

// A compositor that has not answered by then is taken as gone.
constexpr std::chrono::milliseconds replytimeout{1000};

} // namespace

struct WaylandConnection::Listeners {
    static void global(void* data, wl_registry*, uint32_t name, const char* interface,
                       uint32_t version) {
        static_cast<WaylandConnection*>(data)->globals_.push_back({name, interface, version});
    }
    static void globalremove(void* data, wl_registry*, uint32_t name) {
        auto* self = static_cast<WaylandConnection*>(data);
        std::erase_if(self->globals_, [name](const Global& g) { return g.name == name; });
        emit self->removed(name);
    }
    static constexpr wl_registry_listener registry = {.global = global,
                                                      .global_remove = globalremove};
};

std::shared_ptr<WaylandConnection> WaylandConnection::open(const QByteArray& display) {
    std::shared_ptr<WaylandConnection> w(new WaylandConnection);
    w->display_ = wl_display_connect(display.isEmpty() ? nullptr : display.constData());
    if (!w->display_) return nullptr;
    w->queue_ = wl_display_create_queue(w->display_);
    auto* wrapper = static_cast<wl_display*>(wl_proxy_create_wrapper(w->display_));
    wl_proxy_set_queue(reinterpret_cast<wl_proxy*>(wrapper), w->queue_);
    w->registry_ = wl_display_get_registry(wrapper);
    wl_proxy_wrapper_destroy(wrapper);
    wl_registry_add_listener(w->registry_, &Listeners::registry, w.get());
    if (!w->roundtrip(w->queue_)) return nullptr;
    if (QCoreApplication::instance()) {
        w->notifier_ = new QSocketNotifier(wl_display_get_fd(w->display_), QSocketNotifier::Read,
                                           w.get());
        connect(w->notifier_, &QSocketNotifier::activated, w.get(),
                &WaylandConnection::readdisplay);
    }
    return w;
}

WaylandConnection::~WaylandConnection() {
    delete notifier_;
    if (registry_) wl_registry_destroy(registry_);
    if (queue_) wl_event_queue_destroy(queue_);
    if (display_) wl_display_disconnect(display_);
}

bool WaylandConnection::broken() const {
    return failed_ || wl_display_get_error(display_) != 0;
}

std::optional<WaylandConnection::Global>
WaylandConnection::find(const char* interface) const {
    const auto it = std::find_if(globals_.begin(), globals_.end(),
                                 [&](const Global& g) { return g.interface == interface; });
    if (it == globals_.end()) return std::nullopt;
    return *it;
}

void* WaylandConnection::bind(const Global& global, const wl_interface& interface,
                              uint32_t version, wl_event_queue* queue) {
    // Moved to the user's queue before the request goes out: no event of it
    // can come on the registry's.
    void* object = wl_registry_bind(registry_, global.name, &interface,
                                    std::min(version, global.version));
    wl_proxy_set_queue(static_cast<wl_proxy*>(object), queue);
    return object;
}

bool WaylandConnection::roundtrip(wl_event_queue* queue) {
    static const wl_callback_listener synced = {
        .done = [](void* data, wl_callback*, uint32_t) { *static_cast<bool*>(data) = true; },
    };
    wl_display* d = display_;
    bool done = false;
    auto* wrapper = static_cast<wl_display*>(wl_proxy_create_wrapper(d));
    wl_proxy_set_queue(reinterpret_cast<wl_proxy*>(wrapper), queue);
    wl_callback* callback = wl_display_sync(wrapper);
    wl_proxy_wrapper_destroy(wrapper);
    wl_callback_add_listener(callback, &synced, &done);
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + replytimeout;
    while (!done) {
        if (wl_display_dispatch_queue_pending(d, queue) < 0) break;
        if (done) break;
        if (wl_display_flush(d) < 0 && errno != EAGAIN) break;
        if (wl_display_prepare_read_queue(d, queue) != 0) continue;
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
    // What was read for the other queues is theirs to dispatch, from the
    // event loop: the socket will not tell of it again.
    QMetaObject::invokeMethod(this, &WaylandConnection::dispatch, Qt::QueuedConnection);
    return done;
}

void WaylandConnection::readdisplay() {
    // Readable now, so reading does not wait. Nothing comes on the default
    // queue; should something, it is dispatched first, as the read demands.
    while (!failed_ && wl_display_prepare_read(display_) != 0)
        failed_ = wl_display_dispatch_pending(display_) < 0;
    failed_ = failed_ || wl_display_read_events(display_) < 0;
    dispatch();
}

void WaylandConnection::dispatch() {
    failed_ = failed_ || wl_display_dispatch_queue_pending(display_, queue_) < 0;
    emit read();
    // The requests the users made in their handlers go out at once.
    failed_ = failed_ || (wl_display_flush(display_) < 0 && errno != EAGAIN);
    // A closed socket stays readable.
    if (broken() && notifier_) notifier_->setEnabled(false);
}
