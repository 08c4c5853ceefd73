// Whether the user is at the machine: signals of absence from the desktop
// (time without input, a locked screen, the screen saver, sleep), combined
// into one state.
//
// For the rule that takes back away time:
// - Set the threshold to the finest idle time the rule asks about (the tick
//   interval when it must know "more than one tick without input"; never
//   more than the away time). Below it a source says nothing finer than
//   "input less than a threshold ago"; from it on, the moment of the last
//   input is known (Presence::lastinput) and stays put until input returns.
// - Every tick first calls checkclocks(), then reads presence(): both are
//   cheap (a few clock readings and flags), no round trip to any server.
//   The sources keep their state from the events the desktop pushes (X11
//   alarms, Wayland notifications, D-Bus signals); a source that can only
//   be asked is asked on a timer of its own.
// - changed() is emitted whenever presence() would answer differently, for
//   a status line that follows at once; a tick needs no signal.
// - slept() is emitted once for each sleep of the machine, whether logind
//   said so or the clocks show it; the monotonic clock stands still while
//   the machine sleeps, so no interval measured on it grows by the sleep.
// - sources() and absencesummary() name what is in use, for About and
//   `zarn --version`; with no idle and no lock source, away time cannot be
//   detected and the program counts as it always did.
// - makeabsence() builds the real one at start-up from the desktop; the tests have a
//   fake of their own, and a fake clock that can sleep.
#pragma once

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <memory>

class Clock;
class Desktop;

struct Presence {
    // Without input for at least the threshold.
    bool idle = false;
    // Monotonic seconds (Clock::monotonic) of the last input; while idle, when
    // the idle time began. Outside idle it is the last moment input was seen,
    // which may lie up to a threshold before the real last input; 0 where no
    // source tells idle time.
    double lastinput = 0;
    bool locked = false;   // a screen locker or logind says the session is locked
    bool saver = false;    // the X screen saver is on
    bool sleeping = false; // logind said the machine goes to sleep and not yet that it woke
    // A program holds an inhibit of idleness (a video, a presentation): the
    // user watches, though no key is pressed. Not a sign of absence.
    bool inhibited = false;

    // How long without input at the monotonic moment now; 0 while below the threshold.
    double idlefor(double now) const { return idle ? std::max(0.0, now - lastinput) : 0.0; }
    // Away at once, whatever the time without input.
    bool absent() const { return locked || saver || sleeping; }
    bool operator==(const Presence&) const = default;
};

// One sleep of the machine.
struct Slept {
    double at = 0;      // monotonic seconds when it was noticed, right after waking
    double seconds = 0; // how long it slept
    QDateTime from, to; // local time of day, for display
    QString source;     // "logind" or "clock"
};

class Absence : public QObject {
    Q_OBJECT
  public:
    using QObject::QObject;
    // Seconds without input from which a source reports idle; at least 0.1.
    virtual void setthreshold(double seconds) = 0;
    virtual double threshold() const = 0;
    virtual Presence presence() const = 0;
    // Compares the clocks with their readings at the last call; a jump of
    // the boot clock or the time of day against the monotonic clock is time
    // slept (unless logind reported that sleep already) and emits slept().
    virtual void checkclocks() = 0;
    // The sources in use now, by name ("x11-idle", "logind", ...); a D-Bus
    // source counts while its name has an owner.
    virtual QStringList sources() const = 0;
    // What the sources in use cannot see, in the words of their rows.
    virtual QStringList limits() const { return {}; }
    // Whether any source of idle time or of a locked screen is in use.
    virtual bool detects() const = 0;

  signals:
    void changed();
    void slept(const Slept& sleep);
};

// For About and `zarn --version`: the sources in use and what they cannot
// see, or that away time cannot be detected.
QString absencesummary(const Absence& absence);

// The real sources of the desktop, chosen by what it offers, and chosen again
// when one loses its connection; the clock reads the moments the sources
// report and the jumps checkclocks looks for.
// The sources come from the table, absencesourcetable() but for the tests.
std::unique_ptr<Absence> makeabsence(Desktop& desktop, Clock& clock,
                                     const std::vector<struct AbsenceSourceRow>& table);
std::unique_ptr<Absence> makeabsence(Desktop& desktop, Clock& clock);
