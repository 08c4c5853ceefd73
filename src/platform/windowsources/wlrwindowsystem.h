// The active window as wlroots compositors tell it through the
// wlr-foreign-toplevel-management protocol: title and app id of the
// activated toplevel, on the desktop's Wayland connection. The protocol
// names no process: the program file of a native window comes from the app
// id's desktop entry; programs under Xwayland are known as on X11.
#pragma once

#include "platform/windowsources/windowsources.h"
#include "platform/waylandconnection.h"
#include "platform/windowsources/xwaylandidentity.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

struct wl_callback;
struct wl_event_queue;
struct zwlr_foreign_toplevel_manager_v1;

class WlrWindowSystem : public WindowSource {
  public:
    // On wayland's connection (none: not working). The toplevels are asked
    // for without waiting, once the connection knows the compositor's
    // globals: they are known once settled(), and the source stops working
    // when the compositor does not tell them within a second.
    WlrWindowSystem(const SourceSettings& settings, std::shared_ptr<WaylandConnection> wayland);
    ~WlrWindowSystem() override;
    WlrWindowSystem(const WlrWindowSystem&) = delete;
    WlrWindowSystem& operator=(const WlrWindowSystem&) = delete;

    ActiveWindow sample() override;
    bool working() const override {
        return wayland_ && !finished_ && (manager_ || answer_.waiting()) && !answer_.overdue();
    }
    bool settled() const override { return !answer_.waiting(); }
    QString status() const override;

  private:
    struct Toplevel;
    struct Listeners;
    void readdisplay();
    // The manager bound once the connection knows the globals, and the
    // compositor asked to answer once it has told every toplevel.
    void bindmanager();
    void done(Toplevel* t);
    void closed(Toplevel* t);
    void update();
    QString program(const QByteArray& appid);
    // Everything goes: the manager, the toplevels and its queue.
    void lose();

    int titlelength_;
    std::shared_ptr<WaylandConnection> wayland_;
    wl_event_queue* queue_ = nullptr;
    QMetaObject::Connection reading_, removing_;
    zwlr_foreign_toplevel_manager_v1* manager_ = nullptr;
    uint32_t managername_ = 0;
    bool finished_ = false; // the manager finished or was withdrawn
    AwaitedAnswer answer_;
    wl_callback* sync_ = nullptr;
    std::vector<std::unique_ptr<Toplevel>> toplevels_;
    Toplevel* activated_ = nullptr;
    uint32_t nextid_ = 1;
    ActiveWindow active_;
    // The last desktop entry looked up: a title change asks no file again.
    QByteArray lastappid_;
    QString lastprogram_;
    XwaylandIdentity xwayland_;
};
