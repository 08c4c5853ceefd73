// The choice of the session's signals of absence, how they combine into
// one state, and sleep seen by the clocks.
#include "platform/away/absencesources.h"
#include "support/fakes.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <cctype>
#include <string>

namespace {

// A case's test name: the letters and digits of its description.
std::string casename(const char* what) {
    std::string name;
    for (const char* c = what; *c; ++c)
        if (std::isalnum(static_cast<unsigned char>(*c))) name += *c;
    return name;
}

struct ChoiceCase {
    const char* session;
    DesktopOffers probe;
    std::string rows; // the names of the rows chosen, in order
};

void PrintTo(const ChoiceCase& c, std::ostream* os) {
    *os << c.session;
}

std::string names(const std::vector<const AbsenceSourceRow*>& rows) {
    std::string out;
    for (const AbsenceSourceRow* row : rows)
        out += (out.empty() ? "" : " ") + row->name.toStdString();
    return out;
}

class AbsenceChoose : public ::testing::TestWithParam<ChoiceCase> {};

TEST_P(AbsenceChoose, Table) {
    EXPECT_EQ(names(chooseabsence(absencesourcetable(), GetParam().probe)), GetParam().rows)
        << GetParam().session;
}

const DesktopOffers x11all{.x11sync = true, .x11saver = true, .sessionbus = true,
                           .systembus = true};
// The session bus's screen savers and the inhibits of idleness.
const std::string savers =
    "org.freedesktop.ScreenSaver org.gnome.ScreenSaver org.gnome.SessionManager";

INSTANTIATE_TEST_SUITE_P(
    Sessions, AbsenceChoose,
    ::testing::Values(
        ChoiceCase{"X11 desktop", x11all, "x11-sync x11-screensaver " + savers + " logind"},
        ChoiceCase{"GNOME on X11: the X server's alarms do",
                   {.mutter = true, .x11sync = true, .x11saver = true, .sessionbus = true},
                   "x11-sync x11-screensaver " + savers},
        ChoiceCase{"X11 without SYNC, GNOME there",
                   {.mutter = true, .x11saver = true, .sessionbus = true},
                   "org.gnome.Mutter.IdleMonitor x11-screensaver " + savers},
        ChoiceCase{"X11 without SYNC", {.x11saver = true, .sessionbus = true},
                   "x11-query x11-screensaver " + savers},
        ChoiceCase{"X11 with neither: GNOME may come", {.sessionbus = true},
                   "org.gnome.Mutter.IdleMonitor " + savers},
        ChoiceCase{"nothing at all", {}, ""},
        ChoiceCase{"logind only", {.systembus = true}, "logind"},
        ChoiceCase{"KWin: both protocols, Xwayland's X11 ignored",
                   {.sessiontype = "wayland", .extidle = true, .kdeidle = true, .x11sync = true,
                    .x11saver = true, .sessionbus = true},
                   "ext-idle-notify " + savers},
        ChoiceCase{"sway 1.7", {.sessiontype = "wayland", .kdeidle = true}, "org-kde-kwin-idle"},
        ChoiceCase{"GNOME on Wayland",
                   {.sessiontype = "wayland", .mutter = true, .sessionbus = true, .systembus = true},
                   "org.gnome.Mutter.IdleMonitor " + savers + " logind"},
        ChoiceCase{"Wayland without idle protocol or bus", {.sessiontype = "wayland"}, ""}),
    [](const auto& info) { return casename(info.param.session); });

// A source whose state the test sets.
class FakePart : public AbsencePart {
  public:
    FakePart(const QString& name, bool idle) : name_(name), idle_(idle) {}
    QString name() const override { return name_; }
    bool working() const override { return works; }
    bool lost() const override { return gone; }
    bool idlesource() const override { return idle_; }
    void setthreshold(double s) override { threshold = s; }
    void set(const Presence& p) { update(p); }
    void sleep(const Slept& s) { emit slept(s); }
    bool works = true, gone = false;
    double threshold = 0;

  private:
    QString name_;
    bool idle_;
};

class AbsenceMonitorTest : public ::testing::Test {
  protected:
    // Sources in the order of the list; the monitor keeps them.
    AbsenceMonitor& make(std::initializer_list<std::pair<const char*, bool>> sources) {
        std::vector<std::unique_ptr<AbsencePart>> list;
        for (const auto& [name, idle] : sources) {
            auto p = std::make_unique<FakePart>(name, idle);
            parts.push_back(p.get());
            list.push_back(std::move(p));
        }
        monitor = std::make_unique<AbsenceMonitor>(clock, std::move(list), 20);
        changes = std::make_unique<QSignalSpy>(monitor.get(), &Absence::changed);
        sleeps = std::make_unique<QSignalSpy>(monitor.get(), &Absence::slept);
        return *monitor;
    }
    Slept slept(int i) const { return (*sleeps)[i][0].value<Slept>(); }
    FakeClock clock;
    std::vector<FakePart*> parts;
    std::unique_ptr<AbsenceMonitor> monitor;
    std::unique_ptr<QSignalSpy> changes, sleeps;
};

TEST_F(AbsenceMonitorTest, IdleFromTheFirstWorkingSourceLockFromAny) {
    AbsenceMonitor& m = make({{"x11", true}, {"mutter", true}, {"saver", false}, {"logind", false}});
    EXPECT_EQ(parts[0]->threshold, 20);
    parts[1]->set({.idle = true, .lastinput = 900});
    EXPECT_FALSE(m.presence().idle) << "the first idle source speaks";
    EXPECT_EQ(changes->count(), 0);
    parts[0]->set({.idle = true, .lastinput = 950});
    EXPECT_EQ(m.presence().idlefor(clock.monotonic()), 50);
    EXPECT_EQ(changes->count(), 1);
    parts[0]->works = false;
    EXPECT_EQ(m.presence().lastinput, 900);

    parts[3]->set({.locked = true});
    EXPECT_TRUE(m.presence().locked);
    EXPECT_TRUE(m.presence().absent());
    parts[2]->set({.saver = true});
    parts[3]->set({});
    EXPECT_FALSE(m.presence().locked);
    EXPECT_TRUE(m.presence().saver);
    EXPECT_TRUE(m.presence().absent());
    // A source that stops working takes its word with it; the next tick's
    // look at the clocks tells.
    const int before = changes->count();
    parts[2]->works = false;
    EXPECT_FALSE(m.presence().absent());
    m.checkclocks();
    EXPECT_EQ(changes->count(), before + 1);

    m.setthreshold(0);
    EXPECT_EQ(m.threshold(), 0.1);
    EXPECT_EQ(parts[1]->threshold, 0.1);
}

TEST_F(AbsenceMonitorTest, SourcesAndSummary) {
    AbsenceMonitor& m = make({{"x11-sync", true}, {"logind", false}});
    EXPECT_TRUE(m.detects());
    EXPECT_EQ(m.sources(), QStringList({"x11-sync", "logind", "clock"}));
    EXPECT_EQ(absencesummary(m), "Away time from: x11-sync, logind, clock");
    parts[0]->works = false;
    EXPECT_EQ(m.sources(), QStringList({"logind", "clock"}));
    parts[1]->works = false;
    EXPECT_FALSE(m.detects());
    EXPECT_EQ(absencesummary(m),
              "Away time cannot be detected on this desktop (only sleep, by the clock).");
    EXPECT_EQ(absencesummary(AbsenceMonitor(clock, {})), absencesummary(m));
}

struct JumpCase {
    const char* what;
    double sleep = 0;   // the machine sleeps: time of day and boot clock go on
    double paused = 0;  // only the time of day jumps (a virtual machine held)
    double set = 0;     // the time of day is set
    double slept = 0;   // what is reported; 0 for nothing
};

void PrintTo(const JumpCase& c, std::ostream* os) {
    *os << c.what;
}

class AbsenceClockJumps : public ::testing::TestWithParam<JumpCase> {};

TEST_P(AbsenceClockJumps, Table) {
    const JumpCase& c = GetParam();
    FakeClock clock;
    ClockJumps jumps(clock);
    clock.advance(30);
    EXPECT_FALSE(jumps.check());
    clock.advance(10);
    clock.sleep(c.sleep);
    clock.current = clock.current.addMSecs(qint64((c.paused + c.set) * 1000));
    clock.advance(5);
    const auto s = jumps.check();
    ASSERT_EQ(s.has_value(), c.slept > 0) << c.what;
    if (s) {
        EXPECT_EQ(s->seconds, c.slept) << c.what;
        EXPECT_EQ(s->at, clock.monotonic());
        EXPECT_EQ(s->to, clock.current);
        EXPECT_EQ(s->from.secsTo(s->to), qint64(c.slept));
        EXPECT_EQ(s->source, "clock");
    }
    // Reported once.
    clock.advance(30);
    EXPECT_FALSE(jumps.check()) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Jumps, AbsenceClockJumps,
    ::testing::Values(JumpCase{"awake"}, JumpCase{"asleep", 600, 0, 0, 600},
                      JumpCase{"a nap shorter than the clocks' unevenness", 1.5},
                      JumpCase{"a held virtual machine", 0, 120, 0, 120},
                      JumpCase{"the time of day set back", 0, 0, -3600},
                      JumpCase{"the time of day set ahead", 0, 0, 3600, 3600}),
    [](const auto& info) { return casename(info.param.what); });

// logind's word and the clocks tell of the same sleep once, in either order.
// A part that lost its connection is chosen again at a tick, as the desktop
// offers it then; while none comes, the next try waits.
TEST(AbsenceChooseAgain, ALostPartIsReplacedAtATick) {
    FakeClock clock;
    std::vector<FakePart*> made;
    bool desktopgone = false; // what the chooser finds is lost as well
    const auto lose = [&] { made.back()->gone = true, made.back()->works = false; };
    const auto choose = [&](double) {
        std::vector<std::unique_ptr<AbsencePart>> parts;
        parts.push_back(std::make_unique<FakePart>("idle" + QString::number(made.size()), true));
        made.push_back(static_cast<FakePart*>(parts.back().get()));
        if (desktopgone) lose();
        return parts;
    };
    AbsenceMonitor monitor(clock, choose(20), 20, choose);
    monitor.checkclocks();
    EXPECT_EQ(made.size(), 1u);
    lose();
    monitor.checkclocks();
    EXPECT_EQ(monitor.sources(), QStringList({"idle1", "clock"}));
    lose();
    monitor.checkclocks();
    EXPECT_EQ(made.size(), 3u);
    desktopgone = true;
    lose();
    monitor.checkclocks();
    monitor.checkclocks();
    EXPECT_EQ(made.size(), 4u) << "tried again only after a back-off";
    EXPECT_EQ(monitor.sources(), QStringList({"clock"}));
}

// A new source is one row: offered first, it stands in for the idle rows
// after it, its limit is said with it, and when it stops it is made anew.
TEST(AbsenceSourceTable, ARowAddedIsChosenAndAPartThatStopsIsReplaced) {
    AbsenceSourceTable table = absencesourcetable();
    FakePart* made = nullptr;
    int tries = 0;
    table.insert(table.begin(),
                 {{"mir-idle", [](const DesktopOffers& o) { return o.wayland(); },
                   [&](Clock&, const AbsenceSession&, double) -> std::unique_ptr<AbsencePart> {
                       ++tries;
                       auto part = std::make_unique<FakePart>("mir-idle", true);
                       made = part.get();
                       return part;
                   },
                   "a locked screen"},
                  true});
    Desktop desktop(DesktopOffers{.sessiontype = "wayland", .extidle = true});
    FakeClock clock;
    const auto absence = makeabsence(desktop, clock, table);
    EXPECT_EQ(absence->sources(), QStringList({"mir-idle", "clock"}));
    EXPECT_EQ(absencesummary(*absence), "Away time from: mir-idle, clock; but mir-idle: a "
                                        "locked screen");
    EXPECT_EQ(made->threshold, absence->threshold());

    made->gone = true, made->works = false;
    absence->checkclocks();
    EXPECT_EQ(tries, 2);
    EXPECT_EQ(absence->sources(), QStringList({"mir-idle", "clock"}));
}

TEST_F(AbsenceMonitorTest, OneSleepReportedOnce) {
    AbsenceMonitor& m = make({{"logind", false}});
    const auto logind = [&](double seconds) {
        parts[0]->sleep(Slept{clock.monotonic(), seconds, {}, clock.now(), "logind"});
    };
    clock.sleep(600);
    logind(600.5);
    m.checkclocks();
    ASSERT_EQ(sleeps->count(), 1);
    EXPECT_EQ(slept(0).source, "logind");

    clock.advance(60);
    m.checkclocks();
    clock.sleep(300);
    clock.advance(20); // the next tick comes before logind's word
    m.checkclocks();
    logind(300.5);
    ASSERT_EQ(sleeps->count(), 2);
    EXPECT_EQ(slept(1).source, "clock");
    EXPECT_EQ(slept(1).seconds, 300);

    // A later sleep is a new one.
    clock.advance(60);
    m.checkclocks();
    clock.sleep(100);
    logind(100.5);
    EXPECT_EQ(sleeps->count(), 3);
}

} // namespace
