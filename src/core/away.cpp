#include "core/away.h"

#include "core/askaway.h"
#include "core/datefmt.h"
#include "core/sampling.h"
#include "core/services.h"
#include "core/state.h"
#include "core/taskdb.h"
#include "core/trackerstatus.h"
#include "core/view.h"
#include "persistence/history.h"
#include "platform/away/absence.h"
#include "platform/clock.h"
#include "settings/settings.h"

#include <QCoreApplication>
#include <QObject>

#include <algorithm>
#include <optional>

namespace {

// What a sample earns by the user's presence when it was taken.
enum class Earns {
    Nothing,     // away: a lock, the saver, sleep, or the stretch reached the away time
    Tick,        // the rule of idle time is off: credited for good
    Trial,       // credited, and taken back should the user turn out to have left
    TrialOrWait, // without input for a tick or more: credited on trial, a new entry waits
};

// Why the user is away, for the journal's away line: the reason of the
// absence seen first, else "idle".
QString absentreason;

QString reasonof(const Presence& p) {
    if (p.sleeping) return "asleep";
    if (p.locked) return "screen locked";
    if (p.saver) return "screen saver";
    return "idle";
}

// A held sample that will never be credited: the journal takes its held line back.
void drop(const windowsample& s) {
    drophistory(s.exename, s.pws, s.ws, s.taken);
}

// A stretch away ended now: the journal's line, and the question what it was.
void endaway(const QDateTime& start) {
    const QString reason = std::exchange(absentreason, QString());
    awayhistory(start, reason);
    askaboutaway(start, svc.clock->now(), reason);
}

double tickseconds() {
    return samplinginterval() / 1000.0;
}

// Seconds without input between two monotonic moments. The monotonic clock
// stands still while the machine sleeps: the time slept is added.
double withoutinput(double from, double to) {
    double slept = 0;
    for (const sleepnote& n : sleeps)
        if (n.at >= from && n.at <= to) slept += n.seconds;
    return std::max(0.0, to - from) + slept;
}

QDateTime timeofday(double moment) {
    const double now = svc.clock->monotonic();
    // Through the epoch: a change of the offset from UTC in between is minded.
    return QDateTime::fromMSecsSinceEpoch(svc.clock->epochms() -
                                          qint64(withoutinput(moment, now) * 1000));
}

// Neither a tick credited before floor nor a sleep noticed before it can
// belong to a stretch to come: those start at floor or later.
void forgetbefore(double floor) {
    // A tick with at least half of its time before the stretch stays credited.
    const double kept = floor + tickseconds() / 2;
    while (!trialcredits.empty() && trialcredits.front().at <= kept)
        trialcredits.pop_front();
    while (!sleeps.empty() && sleeps.front().at < floor)
        sleeps.pop_front();
}

// The stretch reached the away time: its ticks go back, from the newest, and
// what waited for the user is dropped.
void goaway() {
    awaynow = true;
    awaysince = timeofday(idlefrom);
    if (absentreason.isEmpty()) absentreason = reasonof(svc.absence->presence());
    forgetbefore(idlefrom);
    while (!trialcredits.empty()) {
        takeback(trialcredits.back());
        trialcredits.pop_back();
    }
    for (const windowsample& h : heldsamples) drop(h);
    heldsamples.clear();
}

// Input returned: a stretch that reached the away time by a sleep goes back
// now; otherwise the user was there, and what waited is credited in order.
// judgedto: the moment up to which the stretch is judged anew (the input's),
// or nothing where the samples did not see the input come.
void endstretch(std::optional<double> judgedto) {
    if (!awaynow && judgedto && withoutinput(idlefrom, *judgedto) >= awayseconds()) goaway();
    if (awaynow) endaway(awaysince);
    instretch = awaynow = false;
    awaysince = QDateTime();
    std::deque<windowsample> held;
    held.swap(heldsamples);
    for (const windowsample& h : held) {
        usesample(h);
        // Its held line was written when it was held; one not credited is taken back.
        if (!h.own && !recordsample(HistoryCredit::Written)) drop(h);
        if (quitting) return;
    }
}

Earns follow(const windowsample& s) {
    // A present program's window, or an inhibit, counts as input at its sample.
    const bool present = !s.absent && (s.inhibited || ispresentprogram(s.exename));
    if (present) presentat = s.at;
    const double away = awayseconds();
    if (away <= 0) {
        // The rule was turned off meanwhile: what waited for it is credited.
        if (instretch) endstretch(std::nullopt);
        return s.absent ? Earns::Nothing : Earns::Tick;
    }
    const bool idle = s.idle && !present;
    const double from = std::max(s.lastinput, presentat);
    if (instretch && (!idle || from > idlefrom)) {
        std::optional<double> judgedto;
        if (!idle) judgedto = present || s.lastinput <= idlefrom ? s.at : s.lastinput;
        endstretch(judgedto);
        if (quitting) return Earns::Nothing;
    }
    if (!idle) {
        // Input within a threshold, which is at most a tick.
        forgetbefore(present ? s.at : s.at - tickseconds());
        return s.absent ? Earns::Nothing : Earns::Trial;
    }
    if (!instretch) {
        instretch = true;
        idlefrom = from;
    }
    forgetbefore(idlefrom);
    const double without = withoutinput(idlefrom, s.at);
    if (without >= away) {
        if (!awaynow) goaway();
        return Earns::Nothing;
    }
    if (s.absent) return Earns::Nothing;
    return without >= tickseconds() ? Earns::TrialOrWait : Earns::Trial;
}

// A lock or the screen saver shows at once, and how long it lasts.
void presencechanged() {
    const Presence p = svc.absence->presence();
    const bool absent = p.absent();
    if (absent && !absentsince.isValid()) {
        absentsince = svc.clock->now();
        if (absentreason.isEmpty()) absentreason = reasonof(p);
    }
    // A lock within a stretch away is told by the stretch's line, at its end.
    if (!absent && absentsince.isValid() && !awaynow) endaway(absentsince);
    if (!absent) absentsince = QDateTime();
    publishstatus();
    if (!quitting) svc.view->updatestatus();
}

} // namespace

double settingseconds(const char* variable, int minutes) {
    bool set = false;
    const int ms = qEnvironmentVariableIntValue(variable, &set);
    if (set && ms >= 0) return ms / 1000.0;
    return std::max(0, minutes) * 60.0;
}

double awayseconds() {
    return settingseconds("ZARN_AWAY_MS", awayminutes);
}

void awaysettingschanged() {
    const double away = awayseconds();
    svc.absence->setthreshold(away > 0 ? std::min(tickseconds(), away) : tickseconds());
}

void watchabsence() {
    QObject::connect(svc.absence, &Absence::changed, svc.absence, [] { presencechanged(); });
    QObject::connect(svc.absence, &Absence::slept, svc.absence, [](const Slept& s) {
        sleeps.push_back({s.at, s.seconds});
    });
    presencechanged();
}

void notepresence(windowsample& s) {
    svc.absence->checkclocks();
    const Presence p = svc.absence->presence();
    s.at = svc.clock->monotonic();
    s.idle = p.idle;
    s.lastinput = p.lastinput;
    s.absent = p.absent();
    s.inhibited = p.inhibited;
}

void creditsample(const windowsample& s) {
    const Earns earns = follow(s);
    if (quitting) return;
    usesample(s);
    if (s.own || s.ignored || earns == Earns::Nothing) return;
    // A new entry waits until the user's presence is known: an idle tick
    // never pushes the oldest entry out of a full database.
    if (earns == Earns::TrialOrWait && !pws.isEmpty() && findentry() == 0 && !isexcluded(exename)) {
        if (heldsamples.size() >= maxwaitingsamples) {
            drop(heldsamples.front());
            heldsamples.pop_front();
        }
        heldsamples.push_back(s);
        holdhistory(s);
        return;
    }
    const HistoryCredit how = earns == Earns::Tick ? HistoryCredit::Tick : HistoryCredit::Held;
    if (recordsample(how) && earns != Earns::Tick)
        trialcredits.push_back({pws, ws, s.at, s.taken, tasks[findentry()].taskexe});
}

void endstretchatquit() {
    if (!instretch) return;
    windowsample now;
    notepresence(now);
    // Judged to the input that ended it since the last tick (a key of the
    // Quit command), else to now; with the rule off, what waited is credited.
    std::optional<double> judgedto;
    if (awayseconds() > 0) judgedto = now.lastinput > idlefrom ? now.lastinput : now.at;
    endstretch(judgedto);
}

bool ispresentprogram(const QString& path) {
    for (int k = 1; k <= presentcount; ++k)
        if (!presentprograms[k].isEmpty() && path == presentprograms[k]) return true;
    return false;
}

QDateTime awaystart() {
    const Presence p = svc.absence->presence();
    QDateTime since = awaynow && p.idle ? awaysince : QDateTime();
    if (p.absent() && absentsince.isValid() && (!since.isValid() || absentsince < since))
        since = absentsince;
    return since;
}

QString awaytext() {
    const QDateTime since = awaystart();
    return since.isValid() ? QCoreApplication::translate("Away", "Away since %1")
                                 .arg(formattime(since.time(), timesep))
                           : QString();
}
