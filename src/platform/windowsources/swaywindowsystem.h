// The active window as sway tells it over its IPC socket: subscribed to its
// window and workspace events, the source keeps the focused window's
// identity current, and a sample reads it without asking.
#pragma once

#include "platform/windowsources/swayipc.h"
#include "platform/windowsources/windowsources.h"
#include "platform/windowsources/xwaylandidentity.h"

#include <QByteArray>
#include <QJsonObject>

#include <cstdint>

class SwayWindowSystem : public WindowSource {
  public:
    // socket: the IPC socket's path, as $SWAYSOCK names it; titlelength:
    // the characters the caller keeps of a title. The focused window is
    // known when the constructor returns, or the source is not working.
    SwayWindowSystem(const QByteArray& socket, int titlelength);
    SwayWindowSystem(const SwayWindowSystem&) = delete;
    SwayWindowSystem& operator=(const SwayWindowSystem&) = delete;

    ActiveWindow sample() override { return active_; }
    bool working() const override { return ipc_.connected(); }
    QString status() const override;

  private:
    void handle(uint32_t type, const QJsonObject& message);
    // The X11 window that the focused one is a dialog of.
    bool isowner(const QJsonObject& window) const;
    void update();

    int titlelength_;
    SwayIpc ipc_;
    bool hastree_ = false;
    QJsonObject focused_; // the focused window as sway last reported it; empty when none
    ActiveWindow active_;
    XwaylandIdentity xwayland_;
};
