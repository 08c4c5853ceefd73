#include "platform/away/absence.h"

#include "platform/away/absencesources.h"
#include "platform/clock.h"



namespace {

// Jumps smaller than this are the clocks' own unevenness or a step of the
// time service, not a sleep worth telling.
constexpr double clockjump = 2.0;

constexpr double minthreshold = 0.1;

IdleSource chooseidle(const DesktopOffers& p) {
    if (p.wayland()) {
        if (p.extidle) return IdleSource::extidle;
        if (p.kdeidle) return IdleSource::kdeidle;
        return p.sessionbus ? IdleSource::mutter : IdleSource::none;
    }
    if (p.x11sync) return IdleSource::x11alarms;
    if (p.mutter) return IdleSource::mutter;
    if (p.x11saver) return IdleSource::x11query;
    return p.sessionbus ? IdleSource::mutter : IdleSource::none;
}

} // namespace

AbsenceChoice chooseabsence(const DesktopOffers& offers) {
    AbsenceChoice c;
    c.idle = chooseidle(offers);
    c.x11saver = !offers.wayland() && offers.x11saver;
    c.screensavers = offers.sessionbus;
    c.logind = offers.systembus;
    return c;
}

ClockJumps::ClockJumps(Clock& clock) : clock_(clock) {
    rebase();
}

void ClockJumps::rebase() {
    mono_ = clock_.monotonic();
    boot_ = clock_.boottime();
    wall_ = clock_.epochms();
}

std::optional<Slept> ClockJumps::check() {
    const double mono = clock_.monotonic(), boot = clock_.boottime();
    const qint64 wall = clock_.epochms();
    const double elapsed = mono - mono_;
    // The boot clock runs on while asleep; the time of day also shows a
    // pause that the boot clock does not count (a virtual machine stopped).
    const double jump =
        std::max(boot - boot_ - elapsed, double(wall - wall_) / 1000.0 - elapsed);
    mono_ = mono;
    boot_ = boot;
    wall_ = wall;
    if (jump < clockjump) return std::nullopt;
    const QDateTime woke = clock_.now();
    return Slept{mono, jump, woke.addMSecs(-qint64(jump * 1000)), woke, "clock"};
}

AbsenceMonitor::AbsenceMonitor(Clock& clock, std::vector<std::unique_ptr<AbsencePart>> parts,
                               double threshold, Choose choose)
    : clock_(clock), threshold_(std::max(threshold, minthreshold)), jumps_(clock),
      choose_(std::move(choose)) {
    use(std::move(parts));
    last_ = presence();
}

void AbsenceMonitor::use(std::vector<std::unique_ptr<AbsencePart>> parts) {
    parts_ = std::move(parts);
    for (const auto& part : parts_) {
        part->setthreshold(threshold_);
        connect(part.get(), &AbsencePart::changed, this, &AbsenceMonitor::partchanged);
        connect(part.get(), &AbsencePart::slept, this, &AbsenceMonitor::report);
    }
}

bool AbsenceMonitor::lostany() const {
    return std::any_of(parts_.begin(), parts_.end(), [](const auto& p) { return p->lost(); });
}

void AbsenceMonitor::chooseagain() {
    if (!choose_ || !lostany() || !retry_.due()) return;
    use(choose_(threshold_));
    if (lostany())
        retry_.failed();
    else
        retry_.succeeded();
}

void AbsenceMonitor::setthreshold(double seconds) {
    seconds = std::max(seconds, minthreshold);
    if (seconds == threshold_) return;
    threshold_ = seconds;
    for (const auto& part : parts_)
        part->setthreshold(seconds);
}

Presence AbsenceMonitor::presence() const {
    Presence p;
    bool idleknown = false;
    for (const auto& part : parts_) {
        if (!part->working()) continue;
        const Presence& s = part->state();
        if (part->idlesource() && !idleknown) {
            p.idle = s.idle;
            p.lastinput = s.lastinput;
            idleknown = true;
        }
        p.locked = p.locked || s.locked;
        p.saver = p.saver || s.saver;
        p.sleeping = p.sleeping || s.sleeping;
        p.inhibited = p.inhibited || s.inhibited;
    }
    return p;
}

void AbsenceMonitor::partchanged() {
    const Presence now = presence();
    if (now == last_) return;
    last_ = now;
    emit changed();
}

void AbsenceMonitor::checkclocks() {
    if (const auto sleep = jumps_.check()) {
        lastsleepend_ = clock_.boottime();
        emit slept(*sleep);
    }
    // A connection lost is looked for again, the sources chosen afresh.
    chooseagain();
    // A bus that went away took its part's state with it, without a signal.
    partchanged();
}

void AbsenceMonitor::report(const Slept& sleep) {
    const double end = clock_.boottime();
    if (end - sleep.seconds < lastsleepend_) return;
    lastsleepend_ = end;
    jumps_.rebase();
    emit slept(sleep);
}

QStringList AbsenceMonitor::sources() const {
    QStringList names;
    for (const auto& part : parts_)
        if (part->working()) names << part->name();
    return names << "clock";
}

bool AbsenceMonitor::detects() const {
    return std::any_of(parts_.begin(), parts_.end(),
                       [](const auto& p) { return p->working() && p->tellsabsence(); });
}

QString absencesummary(const Absence& absence) {
    if (!absence.detects())
        return "Away time cannot be detected on this desktop (only sleep, by the clock).";
    return "Away time from: " + absence.sources().join(", ");
}

std::vector<std::unique_ptr<AbsencePart>> makeparts(Clock& clock, const AbsenceChoice& choice,
                                                    const AbsenceSession& session,
                                                    double threshold) {
    std::vector<std::unique_ptr<AbsencePart>> parts;
    switch (choice.idle) {
    case IdleSource::x11alarms:
    case IdleSource::x11query:
        parts.push_back(std::make_unique<X11Absence>(clock, session.x11, choice.idle,
                                                     choice.x11saver, threshold));
        break;
    case IdleSource::extidle:
    case IdleSource::kdeidle:
        parts.push_back(
            std::make_unique<WaylandIdle>(clock, session.wayland, choice.idle, threshold));
        break;
    case IdleSource::mutter:
        if (session.sessionbus)
            parts.push_back(std::make_unique<MutterIdle>(clock, *session.sessionbus, threshold));
        break;
    case IdleSource::none: break;
    }
    const bool x11idle =
        choice.idle == IdleSource::x11alarms || choice.idle == IdleSource::x11query;
    if (choice.x11saver && !x11idle)
        parts.push_back(std::make_unique<X11Absence>(clock, session.x11, IdleSource::none,
                                                     true, threshold));
    if (choice.screensavers && session.sessionbus) {
        parts.push_back(std::make_unique<ScreenSaverLock>(
            *session.sessionbus, "org.freedesktop.ScreenSaver", "/org/freedesktop/ScreenSaver"));
        parts.push_back(std::make_unique<ScreenSaverLock>(
            *session.sessionbus, "org.gnome.ScreenSaver", "/org/gnome/ScreenSaver"));
        parts.push_back(std::make_unique<SessionInhibit>(*session.sessionbus));
    }
    if (choice.logind && session.systembus)
        parts.push_back(std::make_unique<LogindWatch>(clock, *session.systembus));
    return parts;
}

std::unique_ptr<Absence> makeabsence(Desktop& desktop, Clock& clock) {
    const auto choose = [&desktop, &clock](double threshold) {
        const AbsenceChoice choice = chooseabsence(desktop.offers());
        AbsenceSession session;
        if (choice.screensavers || choice.idle == IdleSource::mutter)
            session.sessionbus = desktop.sessionbus();
        if (choice.logind) session.systembus = desktop.systembus();
        if (choice.idle == IdleSource::x11alarms || choice.idle == IdleSource::x11query ||
            choice.x11saver)
            session.x11 = desktop.x11();
        if (choice.idle == IdleSource::extidle || choice.idle == IdleSource::kdeidle)
            session.wayland = desktop.wayland();
        return makeparts(clock, choice, session, threshold);
    };
    const double threshold = 30;
    return std::make_unique<AbsenceMonitor>(clock, choose(threshold), threshold, choose);
}
