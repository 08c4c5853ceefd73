// The desktop the program runs on, probed once at the start: what it offers
// the window sources and the signals of absence, and the buses they share.
// The names on the session bus are asked without waiting and then kept
// current from the bus's signals, so neither the start nor a source chosen
// again later waits on a stalled bus.
// Both choosers are made from tables of sources whose rows say what the
// desktop must offer (SourceRow).
#pragma once

#include <QByteArray>
#include <QDBusConnection>
#include <QObject>
#include <QString>

#include "platform/bus/zarnbus.h"
#include "platform/waylandconnection.h"
#include "platform/xconnection.h"

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class QDBusServiceWatcher;

struct DesktopOffers {
    QByteArray sessiontype = {}; // $XDG_SESSION_TYPE
    QByteArray forced = {};      // $ZARN_WINDOW_SOURCE
    bool waylanddisplay = false; // $WAYLAND_DISPLAY set
    bool x11display = false;     // $DISPLAY set
    bool swaysock = false;       // $SWAYSOCK set
    // Owned on the session bus.
    bool gnomeshell = false, kwin = false, mutter = false;
    // In the Wayland registry.
    bool wlrmanager = false, extidle = false, kdeidle = false;
    bool x11sync = false;  // SYNC with an IDLETIME counter
    bool x11saver = false; // MIT-SCREEN-SAVER
    bool sessionbus = false, systembus = false;

    // A Wayland session by its type, or by a Wayland display where the type
    // names no graphical session (a compositor started from a console login).
    bool wayland() const {
        return sessiontype == "wayland" || (sessiontype != "x11" && waylanddisplay);
    }
};

// One source in a chooser's table, best first: its name (as
// ZARN_WINDOW_SOURCE and --version say it), whether the desktop offers it,
// how it is made, and what it cannot see there (empty: nothing), in the
// English words About and --version show translated (limited).
template <class Make> struct SourceRow {
    QString name;
    std::function<bool(const DesktopOffers&)> offered;
    Make make;
    QString cannotsee = {};
};

// A source's words followed by what it cannot see, if anything: limit is
// translated in context.
QString limited(const QString& text, const QString& limit, const char* context);

// When a source that is lost is looked for again: at once, then after a
// second, doubling up to a minute, so a desktop without one costs nearly
// nothing per tick.
class Backoff {
  public:
    bool due() const { return std::chrono::steady_clock::now() >= next_; }
    void failed();
    void succeeded() { wait_ = {}, next_ = {}; }

  private:
    std::chrono::steady_clock::duration wait_{};
    std::chrono::steady_clock::time_point next_{};
};

// What a desktop does with Zarn's name on the session bus: the program takes
// it; a look (zarn --version, the tests) only asks who holds it.
enum class ZarnName { Look, Take };

class Desktop : public QObject {
    Q_OBJECT
  public:
    // Probes the session: its variables, the Wayland registry (waiting up
    // to a second for it, and taking it when it comes after) and the X
    // server's extensions; the names on the session bus come later, on the
    // event loop.
    explicit Desktop(ZarnName name = ZarnName::Look);
    // Probed the same on the session bus given (none: no bus): for the
    // benchmarks, whose application took the process's session bus first.
    explicit Desktop(const std::optional<QDBusConnection>& bus, ZarnName name = ZarnName::Look);
    // A desktop that offers what it is told, with no bus: for the tests.
    explicit Desktop(const DesktopOffers& offers);
    ~Desktop() override;

    const DesktopOffers& offers() const { return offers_; }
    // Whether the bus's answer with its names is in (or none is to come).
    bool namesknown() const { return namesknown_; }
    // Counts the changes of offers() since the start: a chooser that chose
    // at another count may find a better source now.
    int generation() const { return generation_; }
    // The buses, where they run; an absent one is never started.
    std::optional<QDBusConnection> sessionbus() const;
    std::optional<QDBusConnection> systembus() const;
    // Zarn's name and object on the session bus; none without the bus.
    ZarnBus* zarnbus() const { return zarnbus_.get(); }
    // The X connection the window and away sources share, besides Qt's:
    // made at the first ask, and again once the last is lost; none without
    // an X server.
    std::shared_ptr<XConnection> x11();
    // The same for the one Wayland connection besides Qt's that every
    // protocol object of the sources is made on.
    std::shared_ptr<WaylandConnection> wayland();

  private:
    void watchnames();
    // The registry's globals into offers(), at once where the compositor
    // answers within a second, or when it does.
    void probelater(WaylandConnection& w);
    bool probed_ = false; // a real desktop, with its buses
    DesktopOffers offers_;
    std::optional<QDBusConnection> sessionbus_;
    bool namesknown_ = true;
    int generation_ = 0;
    QDBusServiceWatcher* names_ = nullptr;
    std::unique_ptr<ZarnBus> zarnbus_;
    std::shared_ptr<XConnection> x11_;
    std::shared_ptr<WaylandConnection> wayland_;
};

// The session bus's address: $DBUS_SESSION_BUS_ADDRESS, else the user's
// socket where it is there; empty where none is (nothing is started then).
QString sessionbusaddress();

// The probes of one window system, into offers.
void probex11(xcb_connection_t* c, DesktopOffers& offers);
void probewayland(const WaylandConnection& wayland, DesktopOffers& offers);
