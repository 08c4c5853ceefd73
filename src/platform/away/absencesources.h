// The sources behind Absence, each a small listener of one desktop service,
// how one session's sources are chosen, and the monitor that combines them.
#pragma once

#include "platform/away/absence.h"
#include "platform/desktopsession.h"
#include "platform/xconnection.h"

#include <QDBusConnection>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class Clock;

// One signal of absence. It keeps its own part of the state current from the
// events of its service; presence() of the monitor reads it.
class AbsencePart : public QObject {
    Q_OBJECT
  public:
    using QObject::QObject;
    virtual QString name() const = 0;
    // Connected, and the service it listens to is there; what a part that
    // does not work says is not counted.
    virtual bool working() const = 0;
    // Its connection to the desktop is gone for good: it is to be made anew.
    virtual bool lost() const { return false; }
    // Only a source of idle time has one.
    virtual bool idlesource() const { return false; }
    // Tells idle time, a lock or the screen saver; an inhibit does not.
    virtual bool tellsabsence() const { return true; }
    virtual void setthreshold(double) {}
    const Presence& state() const { return state_; }
    // What its row of the table says it cannot see; empty: nothing.
    QString cannotsee;

  signals:
    void changed();
    void slept(const Slept& sleep);

  protected:
    void update(const Presence& p) {
        if (p == state_) return;
        state_ = p;
        emit changed();
    }
    Presence state_;
};

enum class IdleSource { none, x11alarms, x11query, extidle, kdeidle, mutter };

// The session's connections to its desktop services; an absent bus is not used.
struct AbsenceSession {
    // The desktop's connections, made at the first part that asks, so a
    // session connects only to what its chosen sources use; none: no X
    // server, no compositor.
    std::function<std::shared_ptr<XConnection>()> x11 = [] { return nullptr; };
    std::function<std::shared_ptr<WaylandConnection>()> wayland = [] { return nullptr; };
    std::optional<QDBusConnection> sessionbus, systembus;
};

// How a row of the table makes its part, connected; nothing where its bus is absent.
using AbsencePartMake = std::function<std::unique_ptr<AbsencePart>(
    Clock& clock, const AbsenceSession& session, double threshold)>;
struct AbsenceSourceRow : SourceRow<AbsencePartMake> {
    // A source of time without input: of these only the first offered is used.
    bool idle = false;
};
using AbsenceSourceTable = std::vector<AbsenceSourceRow>;

// Every away source, event-driven ones first; a new one is a file of its own
// and a row here.
const AbsenceSourceTable& absencesourcetable();

// The rows a session uses: the first source of idle time it offers and
// every other source it offers. Where no Wayland or X11 idle source is
// there, GNOME's idle monitor is listened for, as its name may appear later.
std::vector<const AbsenceSourceRow*> chooseabsence(const AbsenceSourceTable& table,
                                                   const DesktopOffers& offers);
// The rows of these names in the table's order: a choice made by hand.
std::vector<const AbsenceSourceRow*> absencerows(const QStringList& names);

std::vector<std::unique_ptr<AbsencePart>> makeparts(Clock& clock,
                                                    const std::vector<const AbsenceSourceRow*>& rows,
                                                    const AbsenceSession& session,
                                                    double threshold);

// A clock whose time of day and boot clock jumped ahead of its monotonic
// clock since the last look: the time the machine slept.
class ClockJumps {
  public:
    explicit ClockJumps(Clock& clock);
    std::optional<Slept> check();
    // Looks again from now on: a sleep reported otherwise is not seen twice.
    void rebase();

  private:
    Clock& clock_;
    double mono_, boot_;
    qint64 wall_;
};

class AbsenceMonitor : public Absence {
    Q_OBJECT
  public:
    // The parts for a threshold, as the desktop offers them now.
    using Choose = std::function<std::vector<std::unique_ptr<AbsencePart>>(double threshold)>;
    // choose: how the parts are chosen again when one has lost its
    // connection, with a back-off, and at the tick after newoffers says the
    // desktop offers other rows than at the last choice (the bus's names
    // came after the start); none keeps the parts given.
    AbsenceMonitor(Clock& clock, std::vector<std::unique_ptr<AbsencePart>> parts,
                   double threshold = 30, Choose choose = {}, std::function<bool()> newoffers = {});
    void setthreshold(double seconds) override;
    double threshold() const override { return threshold_; }
    Presence presence() const override;
    void checkclocks() override;
    QStringList sources() const override;
    QStringList limits() const override;
    bool detects() const override;

  private:
    // A sleep seen by both logind and the clocks is reported once.
    void report(const Slept& sleep);
    void partchanged();
    void use(std::vector<std::unique_ptr<AbsencePart>> parts);
    bool lostany() const;
    void chooseagain();
    Clock& clock_;
    std::vector<std::unique_ptr<AbsencePart>> parts_;
    double threshold_;
    ClockJumps jumps_;
    double lastsleepend_ = -1; // boot clock at the end of the last sleep reported
    Presence last_;
    Choose choose_;
    std::function<bool()> newoffers_;
    Backoff retry_;
};

// Idle time and the screen saver of an X server, over the connection shared
// with the X11 window source: SYNC's IDLETIME alarms at the threshold and at the next input, or
// MIT-SCREEN-SAVER asked on a timer of its own where the server has no SYNC;
// the screen saver's notifications for its state.
class X11Absence : public AbsencePart {
    Q_OBJECT
  public:
    X11Absence(Clock& clock, std::shared_ptr<XConnection> x, IdleSource idle, bool saver,
               double threshold);
    ~X11Absence() override;
    QString name() const override;
    bool working() const override;
    bool lost() const override;
    bool idlesource() const override { return idle_ != IdleSource::none; }
    void setthreshold(double seconds) override;

  private:
    class Connection;
    void note(const xcb_generic_event_t* e);
    void readreply();
    void ask();
    Clock& clock_;
    IdleSource idle_;
    double threshold_;
    std::unique_ptr<Connection> x_;
};

// Idle time from a Wayland compositor: ext_idle_notifier_v1 or
// org_kde_kwin_idle, on the desktop's Wayland connection.
class WaylandIdle : public AbsencePart {
    Q_OBJECT
  public:
    WaylandIdle(Clock& clock, std::shared_ptr<WaylandConnection> wayland, IdleSource protocol,
                double threshold);
    ~WaylandIdle() override;
    QString name() const override;
    bool working() const override;
    bool lost() const override { return !working(); }
    bool idlesource() const override { return true; }
    void setthreshold(double seconds) override;

    // The protocol's callbacks.
    void idled();
    void resumed();

  private:
    class Connection;
    void readevents();
    void watch();
    Clock& clock_;
    IdleSource protocol_;
    double threshold_;
    std::unique_ptr<Connection> w_;
};

// The current owner of a well-known D-Bus name, followed as it changes, so
// that only its signals count.
class BusName : public QObject {
    Q_OBJECT
  public:
    BusName(const QDBusConnection& bus, const QString& name);
    // Its unique name; empty while the name has none or the bus is gone.
    QString owner() const;
    bool from(const class QDBusMessage& message) const;
    const QString& name() const { return name_; }

  signals:
    void ownerchanged();

  private:
    QDBusConnection bus_;
    QString name_, owner_;
};

// A screen saver's ActiveChanged and GetActive: org.freedesktop.ScreenSaver
// (KDE and others) or org.gnome.ScreenSaver.
class ScreenSaverLock : public AbsencePart {
    Q_OBJECT
  public:
    ScreenSaverLock(const QDBusConnection& bus, const QString& service, const QString& path);
    QString name() const override { return name_.name(); }
    bool working() const override { return !name_.owner().isEmpty(); }

  private slots:
    void activechanged(const QDBusMessage& message);

  private:
    void ownerchanged();
    QDBusConnection bus_;
    BusName name_;
    QString path_;
    int generation_ = 0; // replies asked of an owner that has gone are dropped
};

// GNOME's session manager: whether a program holds an inhibit of idleness
// (org.freedesktop.ScreenSaver's Inhibit reaches it through GNOME's proxy).
// It tells that someone inhibits, not who: asked at the start and whenever
// an inhibitor comes or goes.
class SessionInhibit : public AbsencePart {
    Q_OBJECT
  public:
    explicit SessionInhibit(const QDBusConnection& bus);
    QString name() const override { return name_.name(); }
    bool working() const override { return !name_.owner().isEmpty(); }
    bool tellsabsence() const override { return false; }

  private slots:
    void inhibitorschanged(const QDBusMessage& message);

  private:
    void ownerchanged();
    void askinhibited();
    QDBusConnection bus_;
    BusName name_;
    int generation_ = 0;
};

// logind on the system bus: the LockedHint and the Lock and Unlock signals of
// this process's session, and PrepareForSleep.
class LogindWatch : public AbsencePart {
    Q_OBJECT
  public:
    LogindWatch(Clock& clock, const QDBusConnection& bus);
    QString name() const override { return "logind"; }
    bool working() const override { return !name_.owner().isEmpty(); }

  private slots:
    void prepareforsleep(const QDBusMessage& message);
    void propertieschanged(const QDBusMessage& message);
    void lock(const QDBusMessage& message);
    void unlock(const QDBusMessage& message);

  private:
    void ownerchanged();
    void findsession(bool bypid);
    void usesession(const QString& path);
    void asklockedhint();
    void setlocked(bool locked);
    Clock& clock_;
    QDBusConnection bus_;
    BusName name_;
    QString session_;
    int generation_ = 0;
    double sleepboot_ = 0;
    QDateTime sleepwall_;
};

// GNOME's idle monitor on the session bus: an idle watch at the threshold
// and, once idle, a watch for the next input.
class MutterIdle : public AbsencePart {
    Q_OBJECT
  public:
    MutterIdle(Clock& clock, const QDBusConnection& bus, double threshold);
    QString name() const override { return "org.gnome.Mutter.IdleMonitor"; }
    bool working() const override { return !name_.owner().isEmpty(); }
    bool idlesource() const override { return true; }
    void setthreshold(double seconds) override;

  private slots:
    void watchfired(const QDBusMessage& message);

  private:
    void ownerchanged();
    void addidlewatch();
    void askidletime();
    void becameidle(double lastinput);
    void becameactive(double lastinput);
    QDBusMessage call(const QString& method) const;
    Clock& clock_;
    QDBusConnection bus_;
    BusName name_;
    double threshold_;
    int generation_ = 0;
    uint idlewatch_ = 0, activewatch_ = 0;
    bool askedactive_ = false;
};
