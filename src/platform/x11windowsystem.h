// The window system of an X11 desktop, asked over one connection to the X
// server. The connection stays open between samples; when it is lost, the
// next sample makes a new one, so a restarted server is found again. A
// write to a server gone expects SIGPIPE ignored (ignorebrokenpipes).
#pragma once

#include "platform/windowsystem.h"

#include <QByteArray>

#include <cstdint>
#include <memory>

class X11WindowSystem : public WindowSystem {
  public:
    // titlelength: the characters the caller keeps of a title, and so all a
    // sample asks the server for, whatever the title's size. display names
    // the server as $DISPLAY would; empty means $DISPLAY.
    explicit X11WindowSystem(int titlelength, const QByteArray& display = {});
    ~X11WindowSystem() override;
    X11WindowSystem(const X11WindowSystem&) = delete;
    X11WindowSystem& operator=(const X11WindowSystem&) = delete;

    // An empty ActiveWindow whenever the server cannot be reached, does not
    // answer within a second, or refuses Xlib the connection it decodes
    // compound text on.
    ActiveWindow sample() override;
    // Round trips to the server that the last sample took, the set-up of a
    // new connection (and of Xlib's, for compound text) aside.
    int roundtrips() const { return roundtrips_; }
    // Bytes of the server's replies that the last sample took.
    int64_t replybytes() const { return replybytes_; }

  private:
    class Connection;
    QByteArray display_;
    int titlelength_;
    std::unique_ptr<Connection> x_;
    int roundtrips_ = 0;
    int64_t replybytes_ = 0;
};
