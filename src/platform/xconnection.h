// One connection to an X server that the window and away sources share,
// besides Qt's own: one reader on the event loop hands every event to each
// of them, and each takes the events it asked for.
#pragma once

#include <QByteArray>
#include <QObject>

#include <xcb/xcb.h>

#include <functional>
#include <memory>

class QSocketNotifier;

class XConnection : public QObject {
    Q_OBJECT
  public:
    // display names the server as $DISPLAY would; empty means $DISPLAY.
    // Nothing when the server refuses the connection.
    static std::shared_ptr<XConnection> open(const QByteArray& display);
    ~XConnection() override;
    XConnection(const XConnection&) = delete;
    XConnection& operator=(const XConnection&) = delete;

    xcb_connection_t* get() const { return c_; }
    const QByteArray& display() const { return display_; }
    // The root window of the screen the display names.
    xcb_window_t root() const { return root_; }
    // Lost for good: its users are to be made anew on a new connection.
    bool broken() const { return xcb_connection_has_error(c_) != 0; }
    // Hands on every event the server has sent so far, also those read
    // with the replies of a round trip.
    void readevents();

  signals:
    void event(const xcb_generic_event_t* e);
    // After each reading: a reply asked for may have come with it.
    void read();

  private:
    XConnection(xcb_connection_t* c, const QByteArray& display);
    xcb_connection_t* c_;
    QByteArray display_;
    xcb_window_t root_ = XCB_NONE;
    QSocketNotifier* notifier_ = nullptr;
};

// Where a source gets its connection: the desktop's, or one of its own.
using XConnector = std::function<std::shared_ptr<XConnection>()>;
