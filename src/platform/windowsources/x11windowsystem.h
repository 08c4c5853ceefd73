// The window system of an X11 desktop, over a connection to the X server
// that it may share with the away sources. It listens: the server tells it
// of every change to what a sample reads (the root's active window and
// manager, the active window's and its owner's titles, process ids and
// owner, the focus where no window manager names the active window), and a
// sample asks the server again only after such a change; a title that
// changes at every sample is read at each one instead of listened to. The
// connection stays open between samples; when it is lost, the next sample
// takes a new one, so a restarted server is found again. A write to a
// server gone expects SIGPIPE ignored (ignorebrokenpipes).
#pragma once

#include "platform/windowsources/windowsystem.h"
#include "platform/xconnection.h"

#include <QByteArray>

#include <cstdint>
#include <memory>

class X11WindowSystem : public WindowSystem {
  public:
    // titlelength: the characters the caller keeps of a title, and so all a
    // sample asks the server for, whatever the title's size. display names
    // the server as $DISPLAY would; empty means $DISPLAY.
    explicit X11WindowSystem(int titlelength, const QByteArray& display = {});
    // On the connections connector gives, a new one whenever the last is lost.
    X11WindowSystem(int titlelength, XConnector connector);
    ~X11WindowSystem() override;
    X11WindowSystem(const X11WindowSystem&) = delete;
    X11WindowSystem& operator=(const X11WindowSystem&) = delete;

    // What a fresh query would give, without a round trip while nothing
    // changed. An empty ActiveWindow whenever the server is gone, does not
    // answer within a second when asked, or refuses Xlib the connection it
    // decodes compound text on.
    ActiveWindow sample() override;
    void rest() override;
    // The same for a window named by its id (a compositor reports it focused
    // under Xwayland); empty when it is gone.
    ActiveWindow describe(uint32_t window);
    bool connected() const { return x_ != nullptr; }
    // Asks the server now, whatever the events said, and leaves what sample
    // keeps alone: for comparing the two.
    ActiveWindow query();
    // Round trips to the server that the last sample or query took, the
    // set-up of a new connection (and of Xlib's, for compound text) aside.
    int roundtrips() const { return roundtrips_; }
    // Bytes of the server's replies that the last sample or query took.
    int64_t replybytes() const { return replybytes_; }

  private:
    class Connection;
    template <class Query> ActiveWindow ask(Query query);
    XConnector connector_;
    int titlelength_;
    std::unique_ptr<Connection> x_;
    int roundtrips_ = 0;
    int64_t replybytes_ = 0;
};
