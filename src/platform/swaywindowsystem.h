// The active window as sway tells it over its IPC socket: subscribed to its
// window and workspace events, the source keeps the focused window's
// identity current, and a sample reads it without asking.
#pragma once

#include "platform/windowsources.h"
#include "platform/x11windowsystem.h"

#include <QByteArray>
#include <QJsonObject>

#include <cstdint>
#include <memory>

class QSocketNotifier;

class SwayWindowSystem : public WindowSource {
  public:
    // socket: the IPC socket's path, as $SWAYSOCK names it; titlelength:
    // the characters the caller keeps of a title. The focused window is
    // known when the constructor returns, or the source is not working.
    SwayWindowSystem(const QByteArray& socket, int titlelength);
    ~SwayWindowSystem() override;
    SwayWindowSystem(const SwayWindowSystem&) = delete;
    SwayWindowSystem& operator=(const SwayWindowSystem&) = delete;

    ActiveWindow sample() override { return active_; }
    bool working() const override { return fd_ >= 0; }
    QString status() const override;

  private:
    bool send(uint32_t type, const QByteArray& payload);
    // Reads what the socket holds and handles every whole message in it;
    // false when it is closed or failed.
    bool readsocket();
    void handle(uint32_t type, const QJsonObject& message);
    // The X11 window that the focused one is a dialog of.
    bool isowner(const QJsonObject& window) const;
    void update();
    void disconnect();

    int titlelength_;
    int fd_ = -1;
    std::unique_ptr<QSocketNotifier> notifier_;
    QByteArray buffer_;
    bool hastree_ = false;
    QJsonObject focused_; // the focused window as sway last reported it; empty when none
    ActiveWindow active_;
    // Programs under Xwayland keep their X11 identity: dialog owner and the
    // X server's own account of the process.
    std::unique_ptr<X11WindowSystem> x11_;
};
