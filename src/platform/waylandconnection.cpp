/*
 * Opens a Wayland connection, keeps the list of globals current and shares the socket's reading
 * among several event queues. The registry and its first sync live on a private queue, and the
 * sync's answer marks the list as complete. Reading sorts events into their queues, either from
 * the socket notifier through readdisplay or in the bounded wait of waitready. Then dispatch
 * handles the registry's queue, emits read for the users to handle theirs, and flushes the
 * requests they made. A failure sets failed_, which is never cleared, so a broken connection has
 * to be replaced.
 */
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
        // Dropped before the signal, so a handler that calls find no longer gets the withdrawn
        // global.
        std::erase_if(self->globals_, [name](const Global& g) { return g.name == name; });
        emit self->removed(name);
    }
    static constexpr wl_registry_listener registry = {.global = global,
                                                      .global_remove = globalremove};
    static void synced(void* data, wl_callback* callback, uint32_t) {
        auto* self = static_cast<WaylandConnection*>(data);
        wl_callback_destroy(callback);
        // Cleared because the destructor would otherwise destroy the callback a second time.
        self->registrysync_ = nullptr;
        self->ready_ = true;
    }
    static constexpr wl_callback_listener registrysynced = {.done = synced};
};

std::shared_ptr<WaylandConnection> WaylandConnection::open(const QByteArray& display) {
    std::shared_ptr<WaylandConnection> w(new WaylandConnection);
    w->display_ = wl_display_connect(display.isEmpty() ? nullptr : display.constData());
    if (!w->display_) return nullptr;
    w->queue_ = wl_display_create_queue(w->display_);
    // An object made through the wrapper starts on the wrapper's queue. Made on the display
    // itself, the registry would start on the default queue, which is not the one dispatched for
    // it.
    auto* wrapper = static_cast<wl_display*>(wl_proxy_create_wrapper(w->display_));
    wl_proxy_set_queue(reinterpret_cast<wl_proxy*>(wrapper), w->queue_);
    w->registry_ = wl_display_get_registry(wrapper);
    wl_proxy_wrapper_destroy(wrapper);
    wl_registry_add_listener(w->registry_, &Listeners::registry, w.get());
    // Its globals come before the answer.
    w->registrysync_ = w->sync(w->queue_);
    wl_callback_add_listener(w->registrysync_, &Listeners::registrysynced, w.get());
    // EAGAIN means the socket is full for now; the rest goes out with a later flush. On a real
    // failure the destructor frees what was made so far.
    if (wl_display_flush(w->display_) < 0 && errno != EAGAIN) return nullptr;
    // A notifier needs Qt's event loop; without an application the socket is read only by
    // waitready.
    if (QCoreApplication::instance()) {
        w->notifier_ = new QSocketNotifier(wl_display_get_fd(w->display_), QSocketNotifier::Read,
                                           w.get());
        connect(w->notifier_, &QSocketNotifier::activated, w.get(),
                &WaylandConnection::readdisplay);
    }
    return w;
}

WaylandConnection::~WaylandConnection() {
    // The notifier goes before its socket is closed, and proxies before their queue, with the
    // display last. Users' own proxies and queues must be gone by then too.
    delete notifier_;
    if (registrysync_) wl_callback_destroy(registrysync_);
    if (registry_) wl_registry_destroy(registry_);
    if (queue_) wl_event_queue_destroy(queue_);
    if (display_) wl_display_disconnect(display_);
}

bool WaylandConnection::broken() const {
    // The display's own error also covers failures met in users' calls, which failed_ has not
    // seen.
    return failed_ || wl_display_get_error(display_) != 0;
}

std::optional<WaylandConnection::Global>
WaylandConnection::find(const char* interface) const {
    const auto it = std::find_if(globals_.begin(), globals_.end(),
                                 [&](const Global& g) { return g.interface == interface; });
    if (it == globals_.end()) return std::nullopt;
    // A copy, so it stays valid when globals_ changes.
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

// The caller owns the callback and must add its listener before queue is next dispatched. The
// request waits in the buffer until a flush.
wl_callback* WaylandConnection::sync(wl_event_queue* queue) {
    auto* wrapper = static_cast<wl_display*>(wl_proxy_create_wrapper(display_));
    wl_proxy_set_queue(reinterpret_cast<wl_proxy*>(wrapper), queue);
    wl_callback* callback = wl_display_sync(wrapper);
    wl_proxy_wrapper_destroy(wrapper);
    return callback;
}

bool WaylandConnection::waitready() {
    wl_display* d = display_;
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + replytimeout;
    while (!ready_ && !failed_) {
        failed_ = wl_display_dispatch_queue_pending(d, queue_) < 0;
        if (ready_ || failed_) break;
        // Refused while the queue still holds events, so they are dispatched first. Once it
        // succeeds, it must be matched by a read or a cancel, or other readers of the display
        // would wait.
        if (wl_display_prepare_read_queue(d, queue_) != 0) continue;
        // Rounded up, so 0.4 ms left waits 1 ms instead of counting as run out.
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
        pollfd p{wl_display_get_fd(d), POLLIN, 0};
        const int ready = left.count() > 0 ? ::poll(&p, 1, int(left.count())) : 0;
        if (ready <= 0) {
            wl_display_cancel_read(d);
            if (ready < 0 && errno == EINTR) continue;
            // Running out of time does not set failed_: a late answer can still make the
            // connection ready through the notifier.
            break;
        }
        failed_ = wl_display_read_events(d) < 0;
    }
    // What was read for the other queues is theirs to dispatch, from the
    // event loop: the socket will not tell of it again.
    QMetaObject::invokeMethod(this, &WaylandConnection::dispatch, Qt::QueuedConnection);
    return ready_;
}

void WaylandConnection::readdisplay() {
    // Readable now, so reading does not wait. Nothing comes on the default
    // queue; should something, it is dispatched first, as the read demands.
    while (!failed_ && wl_display_prepare_read(display_) != 0)
        failed_ = wl_display_dispatch_pending(display_) < 0;
    // Skipped after a failure, as no read is then prepared.
    failed_ = failed_ || wl_display_read_events(display_) < 0;
    dispatch();
}

void WaylandConnection::dispatch() {
    // The registry's queue comes first, so users handling read find the globals already current.
    failed_ = failed_ || wl_display_dispatch_queue_pending(display_, queue_) < 0;
    emit read();
    // The requests the users made in their handlers go out at once.
    failed_ = failed_ || (wl_display_flush(display_) < 0 && errno != EAGAIN);
    // A closed socket stays readable.
    if (broken() && notifier_) notifier_->setEnabled(false);
}
