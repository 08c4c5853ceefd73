// One connection to the Wayland compositor that every protocol object of
// the window and away sources shares, besides Qt's: one reader on the event
// loop, the registry's globals kept current, and an event queue for each
// user, so that each dispatches only its own objects' events.
#pragma once

#include <QByteArray>
#include <QObject>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

class QSocketNotifier;
struct wl_callback;
struct wl_display;
struct wl_event_queue;
struct wl_interface;
struct wl_registry;

class WaylandConnection : public QObject {
    Q_OBJECT
  public:
    struct Global {
        uint32_t name;
        QByteArray interface;
        uint32_t version;
    };
    // display names the compositor as $WAYLAND_DISPLAY would; empty means
    // $WAYLAND_DISPLAY. Nothing when the compositor refuses the connection.
    // The globals are asked for without waiting: they are known once ready(),
    // when the compositor answers, on the event loop.
    static std::shared_ptr<WaylandConnection> open(const QByteArray& display);
    ~WaylandConnection() override;
    WaylandConnection(const WaylandConnection&) = delete;
    WaylandConnection& operator=(const WaylandConnection&) = delete;

    wl_display* get() const { return display_; }
    // Lost for good: its users are to be made anew on a new connection.
    bool broken() const;
    // The compositor has told its globals.
    bool ready() const { return ready_; }
    // Waits up to a second for the globals, for a probe at the start: a
    // stalled compositor cannot hold the program up longer. Whether they came.
    bool waitready();
    std::optional<Global> find(const char* interface) const;
    // A global bound for a user whose events come on queue.
    void* bind(const Global& global, const wl_interface& interface, uint32_t version,
               wl_event_queue* queue);
    // A callback on queue, done once the compositor has handled every
    // request sent before it.
    wl_callback* sync(wl_event_queue* queue);

  signals:
    // Events were read: each user dispatches its own queue.
    void read();
    // A global was withdrawn.
    void removed(uint32_t name);

  private:
    struct Listeners;
    WaylandConnection() = default;
    void readdisplay();
    // Every queue dispatched, the requests they made sent.
    void dispatch();
    wl_display* display_ = nullptr;
    wl_event_queue* queue_ = nullptr; // the registry's
    wl_registry* registry_ = nullptr;
    wl_callback* registrysync_ = nullptr;
    bool ready_ = false;
    std::vector<Global> globals_;
    bool failed_ = false;
    QSocketNotifier* notifier_ = nullptr;
};
