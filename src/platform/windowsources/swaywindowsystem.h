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
    // socket: the IPC socket's path, as $SWAYSOCK names it. The focused
    // window is asked for without waiting: it is known once settled(), and
    // the source stops working when sway does not tell it within a second.
    SwayWindowSystem(const QByteArray& socket, const SourceSettings& settings);
    SwayWindowSystem(const SwayWindowSystem&) = delete;
    SwayWindowSystem& operator=(const SwayWindowSystem&) = delete;

    ActiveWindow sample() override { return active_; }
    bool working() const override { return ipc_.connected() && !tree_.overdue(); }
    bool settled() const override { return !tree_.waiting(); }
    QString status() const override;

  private:
    void handle(uint32_t type, const QJsonObject& message);
    // The X11 window that the focused one is a dialog of.
    bool isowner(const QJsonObject& window) const;
    void update();

    int titlelength_;
    SwayIpc ipc_;
    AwaitedAnswer tree_;
    QJsonObject focused_; // the focused window as sway last reported it; empty when none
    ActiveWindow active_;
    XwaylandIdentity xwayland_;
};
