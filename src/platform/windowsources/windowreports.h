// Zarn's method on the session bus, through which the compositor's side of a
// window source (Zarn's GNOME Shell extension, Zarn's KWin script) reports
// the focused window whenever it changes. Only the compositor may call it:
// a call from any other connection is refused, so no program on the bus can
// make Zarn credit a window that never had focus.
#pragma once

#include "platform/bus/zarnbus.h"
#include "platform/windowsources/windowsystem.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusServiceWatcher>
#include <QObject>
#include <QString>
#include <QTimer>

#include <chrono>
#include <cstdint>
#include <optional>
#include <vector>

// The focused window as the compositor describes it.
struct ReportedWindow {
    QString title;
    int64_t pid = 0;
    // WM class, app id or desktop file name. The program file comes from the
    // process id, as on X11; where none is known it stays unknown as there.
    QString appid;
    bool hasparent = false; // transient for another window
    QString parenttitle;
    int64_t parentpid = 0;
};

// Turns a report into what a tick takes, with the program file of the
// owner if any, else of the window, read now, and its titles as a caller
// that keeps titlelength characters of one keeps them.
ActiveWindow activewindow(const ReportedWindow& w, int titlelength);

class WindowReports : public QObject {
    Q_OBJECT
  public:
    static constexpr auto interface = "org.zarn.ActiveWindow";
    static constexpr auto method = "Report";

    // compositor: the well-known name whose current owner alone may report.
    // A report of no window takes effect only when no window follows within
    // nullgrace: compositors pass through "nothing focused" on the way from
    // one window to the next, and a tick in between must not lose its time.
    // listen: the method is offered on Zarn's object; without, only the
    // compositor's owner is looked at, to say what a start would see.
    WindowReports(ZarnBus& zarn, const QString& compositor,
                  std::chrono::milliseconds nullgrace = std::chrono::milliseconds(250),
                  bool listen = true);
    ~WindowReports() override;
    WindowReports(const WindowReports&) = delete;
    WindowReports& operator=(const WindowReports&) = delete;

    using Name = ZarnBus::Name;
    // Whether Zarn holds its name, and who does while another holds it.
    Name name() const { return zarn_.name(); }
    QString holder() const { return zarn_.holder(); }
    // The compositor's unique connection name; empty while it is not on the bus.
    QString owner() const { return owner_; }
    // Whether the bus has said who the owner is, if anyone.
    bool ownerknown() const { return ownerknown_; }
    bool connected() const { return bus_.isConnected(); }
    // The focused window as last reported; nothing while none has focus.
    const std::optional<ReportedWindow>& focused() const { return focused_; }
    // Nothing is focused until the next report.
    void forget();

  signals:
    void ownerchanged(const QString& owner);
    void nameresolved(); // owned, or taken by another

  private:
    void resolveowner(const QString& owner);
    void setowner(const QString& owner);
    bool receive(const QDBusMessage& message);
    void take(const ReportedWindow& w);
    void takenothing();

    ZarnBus& zarn_;
    QDBusConnection bus_;
    QString compositor_;
    bool listen_;
    QDBusServiceWatcher watcher_;
    QTimer grace_;
    QString owner_;
    bool ownerknown_ = false;
    // Reports that came before the bus named the compositor's owner,
    // answered once it has.
    std::vector<QDBusMessage> early_;
    std::optional<ReportedWindow> focused_;
};
