#include "platform/away/absence.h"

#include "platform/away/absencesources.h"
#include "platform/clock.h"

#include <QCoreApplication>

#include <memory>

namespace {

// Jumps smaller than this are the clocks' own unevenness or a step of the
// time service, not a sleep worth telling.
constexpr double clockjump = 2.0;

constexpr double minthreshold = 0.1;

// GNOME's idle monitor comes before the X server's screen saver query, and
// stands in wherever a bus runs and nothing else tells idle time.
bool gnomeidle(const DesktopOffers& o) {
    return o.sessionbus && (o.wayland() || o.mutter || !o.x11saver);
}

using BusPartMake =
    std::function<std::unique_ptr<AbsencePart>(const QDBusConnection&, Clock&, double)>;

// A part that listens on one of the session's buses; nothing without it.
AbsencePartMake onbus(std::optional<QDBusConnection> AbsenceSession::*bus, BusPartMake make) {
    return [bus, make](Clock& clock, const AbsenceSession& s,
                       double threshold) -> std::unique_ptr<AbsencePart> {
        if (!(s.*bus)) return nullptr;
        return make(*(s.*bus), clock, threshold);
    };
}

AbsencePartMake screensaver(const QString& service, const QString& path) {
    return onbus(&AbsenceSession::sessionbus, [service, path](const QDBusConnection& bus, Clock&,
                                                              double) {
        return std::make_unique<ScreenSaverLock>(bus, service, path);
    });
}

AbsencePartMake x11(IdleSource idle, bool saver) {
    return [idle, saver](Clock& clock, const AbsenceSession& s, double threshold) {
        return std::make_unique<X11Absence>(clock, s.x11(), idle, saver, threshold);
    };
}

AbsencePartMake wayland(IdleSource protocol) {
    return [protocol](Clock& clock, const AbsenceSession& s, double threshold) {
        return std::make_unique<WaylandIdle>(clock, s.wayland(), protocol, threshold);
    };
}

} // namespace

const AbsenceSourceTable& absencesourcetable() {
    const auto x11only = [](const DesktopOffers& o) { return !o.wayland(); };
    const auto sessionbus = [](const DesktopOffers& o) { return o.sessionbus; };
    static const AbsenceSourceTable table = {
        {{"x11-sync", [=](const DesktopOffers& o) { return x11only(o) && o.x11sync; },
          x11(IdleSource::x11alarms, false)},
         true},
        {{"ext-idle-notify", [](const DesktopOffers& o) { return o.wayland() && o.extidle; },
          wayland(IdleSource::extidle),
          QT_TRANSLATE_NOOP("AwaySources",
                            "no idle time while a program inhibits idleness (a video), as the "
                            "compositor holds it back")},
         true},
        {{"org-kde-kwin-idle", [](const DesktopOffers& o) { return o.wayland() && o.kdeidle; },
          wayland(IdleSource::kdeidle)},
         true},
        {{"org.gnome.Mutter.IdleMonitor", gnomeidle,
          onbus(&AbsenceSession::sessionbus,
                [](const QDBusConnection& bus, Clock& clock, double threshold) {
                    return std::make_unique<MutterIdle>(clock, bus, threshold);
                })},
         true},
        {{"x11-query", [=](const DesktopOffers& o) { return x11only(o) && o.x11saver; },
          x11(IdleSource::x11query, false),
          QT_TRANSLATE_NOOP("AwaySources",
                            "idle time is asked on a timer, so its start is seen up to a second "
                            "late")},
         true},
        {{"x11-screensaver", [=](const DesktopOffers& o) { return x11only(o) && o.x11saver; },
          x11(IdleSource::none, true)}},
        {{"org.freedesktop.ScreenSaver", sessionbus,
          screensaver("org.freedesktop.ScreenSaver", "/org/freedesktop/ScreenSaver")}},
        {{"org.gnome.ScreenSaver", sessionbus,
          screensaver("org.gnome.ScreenSaver", "/org/gnome/ScreenSaver")}},
        {{"org.gnome.SessionManager", sessionbus,
          onbus(&AbsenceSession::sessionbus,
                [](const QDBusConnection& bus, Clock&, double) {
                    return std::make_unique<SessionInhibit>(bus);
                }),
          QT_TRANSLATE_NOOP("AwaySources",
                            "that a program inhibits idleness is told, not which one")}},
        {{"logind", [](const DesktopOffers& o) { return o.systembus; },
          onbus(&AbsenceSession::systembus,
                [](const QDBusConnection& bus, Clock& clock, double) {
                    return std::make_unique<LogindWatch>(clock, bus);
                })}},
    };
    return table;
}

std::vector<const AbsenceSourceRow*> chooseabsence(const AbsenceSourceTable& table,
                                                   const DesktopOffers& offers) {
    std::vector<const AbsenceSourceRow*> rows;
    bool idle = false;
    for (const AbsenceSourceRow& row : table) {
        if ((row.idle && idle) || !row.offered(offers)) continue;
        idle = idle || row.idle;
        rows.push_back(&row);
    }
    return rows;
}

std::vector<const AbsenceSourceRow*> absencerows(const QStringList& names) {
    std::vector<const AbsenceSourceRow*> rows;
    for (const AbsenceSourceRow& row : absencesourcetable())
        if (names.contains(row.name)) rows.push_back(&row);
    return rows;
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
                               double threshold, Choose choose, std::function<bool()> newoffers)
    : clock_(clock), threshold_(std::max(threshold, minthreshold)), jumps_(clock),
      choose_(std::move(choose)), newoffers_(std::move(newoffers)) {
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
    if (!choose_) return;
    const bool better = newoffers_ && newoffers_();
    if (!better && (!lostany() || !retry_.due())) return;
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

QStringList AbsenceMonitor::limits() const {
    QStringList words;
    for (const auto& part : parts_)
        if (part->working() && !part->cannotsee.isEmpty())
            words << part->name() + ": " +
                         QCoreApplication::translate("AwaySources",
                                                     part->cannotsee.toUtf8().constData());
    return words;
}

QString absencesummary(const Absence& absence) {
    if (!absence.detects())
        return QCoreApplication::translate(
            "AwaySources",
            "Away time cannot be detected on this desktop (only sleep, by the clock).");
    const QStringList limits = absence.limits();
    const QString from = QCoreApplication::translate("AwaySources", "Away time from: %1")
                             .arg(absence.sources().join(", "));
    return limits.isEmpty()
               ? from
               : QCoreApplication::translate("Desktop", "%1; but %2").arg(from, limits.join("; "));
}

std::vector<std::unique_ptr<AbsencePart>> makeparts(Clock& clock,
                                                    const std::vector<const AbsenceSourceRow*>& rows,
                                                    const AbsenceSession& session,
                                                    double threshold) {
    std::vector<std::unique_ptr<AbsencePart>> parts;
    for (const AbsenceSourceRow* row : rows)
        if (auto part = row->make(clock, session, threshold)) {
            part->cannotsee = row->cannotsee;
            parts.push_back(std::move(part));
        }
    return parts;
}

namespace {

// The rows of the last choice and the desktop's count of changes then: a
// change that offers other rows is a reason to choose again.
struct AbsenceChoice {
    std::vector<const AbsenceSourceRow*> rows;
    int generation = 0;
};

} // namespace

std::unique_ptr<Absence> makeabsence(Desktop& desktop, Clock& clock,
                                     const AbsenceSourceTable& table) {
    const auto last = std::make_shared<AbsenceChoice>();
    const auto choose = [&desktop, &clock, &table, last](double threshold) {
        AbsenceSession session;
        session.sessionbus = desktop.sessionbus();
        session.systembus = desktop.systembus();
        session.x11 = [&desktop] { return desktop.x11(); };
        session.wayland = [&desktop] { return desktop.wayland(); };
        last->rows = chooseabsence(table, desktop.offers());
        last->generation = desktop.generation();
        return makeparts(clock, last->rows, session, threshold);
    };
    const auto newoffers = [&desktop, &table, last] {
        if (desktop.generation() == last->generation) return false;
        last->generation = desktop.generation();
        return chooseabsence(table, desktop.offers()) != last->rows;
    };
    const double threshold = 30;
    return std::make_unique<AbsenceMonitor>(clock, choose(threshold), threshold, choose, newoffers);
}

std::unique_ptr<Absence> makeabsence(Desktop& desktop, Clock& clock) {
    return makeabsence(desktop, clock, absencesourcetable());
}
