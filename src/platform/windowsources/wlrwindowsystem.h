// The active window as wlroots compositors tell it through the
// wlr-foreign-toplevel-management protocol: title and app id of the
// activated toplevel, on a Wayland connection of its own. The protocol
// names no process: the program file of a native window comes from the app
// id's desktop entry; programs under Xwayland are known as on X11.
#pragma once

#include "platform/windowsources/windowsources.h"
#include "platform/windowsources/xwaylandidentity.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

class QSocketNotifier;
struct wl_display;
struct wl_registry;
struct zwlr_foreign_toplevel_manager_v1;

class WlrWindowSystem : public WindowSource {
  public:
    // Connects to $WAYLAND_DISPLAY; the toplevels are known when it returns,
    // or the source is not working. titlelength: the characters the caller
    // keeps of a title.
    explicit WlrWindowSystem(int titlelength);
    ~WlrWindowSystem() override;
    WlrWindowSystem(const WlrWindowSystem&) = delete;
    WlrWindowSystem& operator=(const WlrWindowSystem&) = delete;

    ActiveWindow sample() override;
    bool working() const override { return manager_ && !finished_; }
    QString status() const override;

  private:
    struct Toplevel;
    struct Listeners;
    void readdisplay();
    void done(Toplevel* t);
    void closed(Toplevel* t);
    void update();
    QString program(const QByteArray& appid);
    // Everything goes: the connection, the manager and the toplevels.
    void lose();

    int titlelength_;
    wl_display* display_ = nullptr;
    wl_registry* registry_ = nullptr;
    zwlr_foreign_toplevel_manager_v1* manager_ = nullptr;
    uint32_t managername_ = 0;
    bool finished_ = false; // the manager finished or was withdrawn
    std::unique_ptr<QSocketNotifier> notifier_;
    std::vector<std::unique_ptr<Toplevel>> toplevels_;
    Toplevel* activated_ = nullptr;
    uint32_t nextid_ = 1;
    ActiveWindow active_;
    // The last desktop entry looked up: a title change asks no file again.
    QByteArray lastappid_;
    QString lastprogram_;
    XwaylandIdentity xwayland_;
};
