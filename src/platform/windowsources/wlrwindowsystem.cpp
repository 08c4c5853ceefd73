#include "platform/windowsources/wlrwindowsystem.h"

#include "platform/desktopentry.h"
#include "platform/fileio.h"

#include "wlr-foreign-toplevel-management-unstable-v1-client-protocol.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QGuiApplication>

#include <wayland-client.h>

#include <algorithm>

namespace {

// The newest version this code knows: the one that names a toplevel's parent.
constexpr uint32_t managerversion = 3;

// The app id Qt gives this program's own Wayland windows.
QByteArray ownappid() {
    const QString name = QGuiApplication::desktopFileName();
    return (name.isEmpty() ? QFileInfo(QCoreApplication::applicationFilePath()).baseName() : name)
        .toUtf8();
}

} // namespace

struct WlrWindowSystem::Toplevel {
    WlrWindowSystem* source;
    zwlr_foreign_toplevel_handle_v1* handle;
    uint32_t id;
    struct State {
        QByteArray title, appid;
        bool activated = false;
        Toplevel* parent = nullptr;
    };
    // Events change the pending state; the compositor's "done" applies it whole.
    State current, pending;
};

struct WlrWindowSystem::Listeners {
    static void toplevel(void* data, zwlr_foreign_toplevel_manager_v1*,
                         zwlr_foreign_toplevel_handle_v1* handle) {
        auto* self = static_cast<WlrWindowSystem*>(data);
        self->toplevels_.push_back(
            std::make_unique<Toplevel>(Toplevel{self, handle, self->nextid_++, {}, {}}));
        zwlr_foreign_toplevel_handle_v1_add_listener(handle, &handlelistener,
                                                     self->toplevels_.back().get());
    }
    static void finished(void* data, zwlr_foreign_toplevel_manager_v1*) {
        static_cast<WlrWindowSystem*>(data)->finished_ = true;
    }
    static constexpr zwlr_foreign_toplevel_manager_v1_listener managerlistener = {
        .toplevel = toplevel, .finished = finished};

    static Toplevel* of(void* data) { return static_cast<Toplevel*>(data); }
    static void title(void* data, zwlr_foreign_toplevel_handle_v1*, const char* text) {
        of(data)->pending.title = keptitle(text, of(data)->source->titlelength_);
    }
    static void appid(void* data, zwlr_foreign_toplevel_handle_v1*, const char* text) {
        of(data)->pending.appid = text;
    }
    static void output(void*, zwlr_foreign_toplevel_handle_v1*, wl_output*) {}
    static void state(void* data, zwlr_foreign_toplevel_handle_v1*, wl_array* states) {
        const auto* begin = static_cast<const uint32_t*>(states->data);
        const auto* end = begin + states->size / sizeof(uint32_t);
        of(data)->pending.activated =
            std::find(begin, end, uint32_t(ZWLR_FOREIGN_TOPLEVEL_HANDLE_V1_STATE_ACTIVATED)) != end;
    }
    static void done(void* data, zwlr_foreign_toplevel_handle_v1*) {
        of(data)->source->done(of(data));
    }
    static void closed(void* data, zwlr_foreign_toplevel_handle_v1*) {
        of(data)->source->closed(of(data));
    }
    static void parent(void* data, zwlr_foreign_toplevel_handle_v1*,
                       zwlr_foreign_toplevel_handle_v1* handle) {
        of(data)->pending.parent =
            handle ? of(zwlr_foreign_toplevel_handle_v1_get_user_data(handle)) : nullptr;
    }
    static constexpr zwlr_foreign_toplevel_handle_v1_listener handlelistener = {
        .title = title,
        .app_id = appid,
        .output_enter = output,
        .output_leave = output,
        .state = state,
        .done = done,
        .closed = closed,
        .parent = parent,
    };
};

WlrWindowSystem::WlrWindowSystem(const SourceSettings& settings,
                                 std::shared_ptr<WaylandConnection> wayland)
    : titlelength_(settings.titlelength), wayland_(std::move(wayland)),
      xwayland_(settings.titlelength, settings.x11) {
    if (!wayland_ || wayland_->broken()) {
        lose();
        return;
    }
    queue_ = wl_display_create_queue(wayland_->get());
    reading_ = QObject::connect(wayland_.get(), &WaylandConnection::read, [this] { readdisplay(); });
    removing_ = QObject::connect(wayland_.get(), &WaylandConnection::removed, [this](uint32_t name) {
        if (name == managername_) finished_ = true;
    });
    answer_.asked();
    if (wayland_->ready()) bindmanager();
}

void WlrWindowSystem::bindmanager() {
    const auto global = wayland_->find(zwlr_foreign_toplevel_manager_v1_interface.name);
    if (!global) {
        finished_ = true;
        return;
    }
    managername_ = global->name;
    manager_ = static_cast<zwlr_foreign_toplevel_manager_v1*>(wayland_->bind(
        *global, zwlr_foreign_toplevel_manager_v1_interface, managerversion, queue_));
    zwlr_foreign_toplevel_manager_v1_add_listener(manager_, &Listeners::managerlistener, this);
    // The compositor tells the toplevels it has before it answers.
    static const wl_callback_listener synced = {
        .done =
            [](void* data, wl_callback* callback, uint32_t) {
                auto* self = static_cast<WlrWindowSystem*>(data);
                wl_callback_destroy(callback);
                self->sync_ = nullptr;
                self->answer_.came();
            },
    };
    sync_ = wayland_->sync(queue_);
    wl_callback_add_listener(sync_, &synced, this);
    wl_display_flush(wayland_->get());
}

WlrWindowSystem::~WlrWindowSystem() {
    lose();
}

QString WlrWindowSystem::status() const {
    return QCoreApplication::translate(
        "WindowSources", "wlroots, through the foreign-toplevel protocol: every window is seen");
}

void WlrWindowSystem::readdisplay() {
    if (!manager_ && !finished_ && wayland_->ready()) bindmanager();
    const bool failed = wl_display_dispatch_queue_pending(wayland_->get(), queue_) < 0;
    // Torn down only now: not while libwayland is inside a handler.
    if (failed || finished_ || wayland_->broken()) lose();
}

void WlrWindowSystem::done(Toplevel* t) {
    const bool was = t->current.activated;
    t->current = t->pending;
    if (t->current.activated && !was) activated_ = t;
    if (!t->current.activated && activated_ == t) activated_ = nullptr;
    // Other toplevels' changes leave the active window as it is.
    if (t == activated_ || was || (activated_ && activated_->current.parent == t)) update();
}

void WlrWindowSystem::closed(Toplevel* t) {
    if (activated_ == t) activated_ = nullptr;
    for (const auto& other : toplevels_) {
        if (other->current.parent == t) other->current.parent = nullptr;
        if (other->pending.parent == t) other->pending.parent = nullptr;
    }
    zwlr_foreign_toplevel_handle_v1_destroy(t->handle);
    std::erase_if(toplevels_, [t](const auto& p) { return p.get() == t; });
    update();
}

// The protocol names no process nor X11 id: an X11 program is known by the
// X server's word at the sample, which may come after the compositor's.
ActiveWindow WlrWindowSystem::sample() {
    if (activated_) {
        if (auto a = xwayland_.describe({activated_->current.title})) return *a;
    }
    return active_;
}

void WlrWindowSystem::update() {
    active_ = {};
    const Toplevel* t = activated_;
    if (!t) return;
    active_.window = t->id;
    active_.title = t->current.title;
    // Compositors that name a parent make the toplevel a dialog of it.
    const Toplevel* owner = t->current.parent;
    if (owner) {
        active_.owner = owner->id;
        active_.ownertitle = owner->current.title;
    }
    active_.exe = program((owner ? owner : t)->current.appid);
}

QString WlrWindowSystem::program(const QByteArray& appid) {
    // The program's own windows are known without an entry, so they are never
    // credited also where it is not installed.
    static const QByteArray own = ownappid();
    if (appid == own) return ownexepath();
    if (appid != lastappid_) {
        lastappid_ = appid;
        lastprogram_ = desktopentryprogram(QString::fromUtf8(appid));
    }
    return lastprogram_;
}

void WlrWindowSystem::lose() {
    QObject::disconnect(reading_);
    QObject::disconnect(removing_);
    for (const auto& t : toplevels_)
        zwlr_foreign_toplevel_handle_v1_destroy(t->handle);
    toplevels_.clear();
    activated_ = nullptr;
    if (sync_) wl_callback_destroy(sync_);
    sync_ = nullptr;
    answer_.came();
    if (manager_) zwlr_foreign_toplevel_manager_v1_destroy(manager_);
    manager_ = nullptr;
    if (queue_) wl_event_queue_destroy(queue_);
    queue_ = nullptr;
    // The connection stays for its other users: what this source made of
    // it goes now. It is let go of only with the source: this may run
    // while the connection hands on what it read.
    if (wayland_ && !wayland_->broken()) wl_display_flush(wayland_->get());
    active_ = {};
}
