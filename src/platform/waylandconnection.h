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
    // $WAYLAND_DISPLAY. The globals are known when it returns; nothing when
    // the compositor refuses or does not answer.
    static std::shared_ptr<WaylandConnection> open(const QByteArray& display);
    ~WaylandConnection() override;
    WaylandConnection(const WaylandConnection&) = delete;
    WaylandConnection& operator=(const WaylandConnection&) = delete;

    wl_display* get() const { return display_; }
    // Lost for good: its users are to be made anew on a new connection.
    bool broken() const;
    std::optional<Global> find(const char* interface) const;
    // A global bound for a user whose events come on queue.
    void* bind(const Global& global, const wl_interface& interface, uint32_t version,
               wl_event_queue* queue);
    // wl_display_roundtrip for queue with a deadline: a stalled compositor
    // cannot hold the program up. False when the answer did not come.
    bool roundtrip(wl_event_queue* queue);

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
    std::vector<Global> globals_;
    bool failed_ = false;
    QSocketNotifier* notifier_ = nullptr;
};
