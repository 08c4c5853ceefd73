// Idle time and the screen saver of an X server. SYNC's IDLETIME counter
// (milliseconds since the last input) drives two alarms: one at the
// threshold, and once it has fired, one when the counter falls back, that
// is at the next input. MIT-SCREEN-SAVER notifies its state changes; where
// the server has no IDLETIME counter it also gives the idle time, asked on a
// timer of its own.
#include "platform/away/absencesources.h"
#include "platform/clock.h"

#include <QTimer>

#include <xcb/screensaver.h>
#include <xcb/sync.h>
#include <xcb/xcb.h>
#include <xcb/xcbext.h>

#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

template <class T>
using Reply = std::unique_ptr<T, decltype(&std::free)>;

template <class T>
Reply<T> reply(T* r) {
    return Reply<T>(r, &std::free);
}

xcb_sync_counter_t idlecounter(xcb_connection_t* c) {
    const xcb_query_extension_reply_t* ext = xcb_get_extension_data(c, &xcb_sync_id);
    if (!ext || !ext->present) return XCB_NONE;
    // The extension answers nothing before it has been initialised.
    if (!reply(xcb_sync_initialize_reply(c, xcb_sync_initialize(c, 3, 1), nullptr)))
        return XCB_NONE;
    const auto list = reply(
        xcb_sync_list_system_counters_reply(c, xcb_sync_list_system_counters(c), nullptr));
    if (!list) return XCB_NONE;
    // Walked by hand: libxcb's iterator misses the padding after each name.
    // An entry is the counter (4 bytes), its resolution (8), the name's
    // length (2) and the name, padded to four bytes.
    const auto* at = reinterpret_cast<const uint8_t*>(list.get() + 1);
    const auto* end = reinterpret_cast<const uint8_t*>(list.get()) + 32 + size_t(list->length) * 4;
    for (uint32_t i = 0; i < list->counters_len && at + 14 <= end; ++i) {
        uint16_t length = 0;
        std::memcpy(&length, at + 12, 2);
        if (at + 14 + length > end) break;
        if (QByteArray(reinterpret_cast<const char*>(at + 14), length) == "IDLETIME") {
            xcb_sync_counter_t counter = XCB_NONE;
            std::memcpy(&counter, at, 4);
            return counter;
        }
        at += (14 + length + 3) & ~size_t(3);
    }
    return XCB_NONE;
}

bool hassaver(xcb_connection_t* c) {
    const xcb_query_extension_reply_t* ext = xcb_get_extension_data(c, &xcb_screensaver_id);
    return ext && ext->present &&
           reply(xcb_screensaver_query_version_reply(c, xcb_screensaver_query_version(c, 1, 1),
                                                     nullptr));
}

int64_t value(const xcb_sync_int64_t& v) {
    return int64_t(uint64_t(uint32_t(v.hi)) << 32 | v.lo);
}

xcb_sync_int64_t value(int64_t v) {
    return {int32_t(v >> 32), uint32_t(uint64_t(v))};
}

bool saveron(uint8_t state) {
    return state == XCB_SCREENSAVER_STATE_ON || state == XCB_SCREENSAVER_STATE_CYCLE;
}

} // namespace

class X11Absence::Connection {
  public:
    explicit Connection(std::shared_ptr<XConnection> connection) : x(std::move(connection)) {
        if (!x) return;
        c = x->get();
        root = x->root();
        xcb_prefetch_extension_data(c, &xcb_sync_id);
        xcb_prefetch_extension_data(c, &xcb_screensaver_id);
    }
    // The connection stays for its other users: what was asked of the
    // server goes with this source. The screen saver's notifications stay
    // selected: the connection's, they may be another source's too.
    ~Connection() {
        if (!ok()) return;
        if (idlealarm != XCB_NONE) xcb_sync_destroy_alarm(c, idlealarm);
        if (resetalarm != XCB_NONE) xcb_sync_destroy_alarm(c, resetalarm);
        if (asked) xcb_discard_reply(c, asked->sequence);
        xcb_flush(c);
    }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    bool ok() const { return x && !x->broken(); }
    uint8_t firstevent(xcb_extension_t* ext) const {
        return xcb_get_extension_data(c, ext)->first_event;
    }
    // An alarm on the idle counter that fires once, when the counter
    // compares to value by test.
    void setalarm(xcb_sync_alarm_t alarm, bool create, xcb_sync_testtype_t test, int64_t at) {
        const uint32_t mask = XCB_SYNC_CA_COUNTER | XCB_SYNC_CA_VALUE_TYPE | XCB_SYNC_CA_VALUE |
                              XCB_SYNC_CA_TEST_TYPE | XCB_SYNC_CA_DELTA | XCB_SYNC_CA_EVENTS;
        // With a comparison and no delta, an alarm goes inactive once it fired.
        const xcb_sync_create_alarm_value_list_t v{idle, XCB_SYNC_VALUETYPE_ABSOLUTE, value(at),
                                                   uint32_t(test), value(0), 1};
        if (create) {
            xcb_sync_create_alarm_aux(c, alarm, mask, &v);
        } else {
            const xcb_sync_change_alarm_value_list_t w{v.counter, v.valueType, v.value,
                                                       v.testType, v.delta, v.events};
            xcb_sync_change_alarm_aux(c, alarm, mask, &w);
        }
    }

    std::shared_ptr<XConnection> x;
    xcb_connection_t* c = nullptr;
    xcb_window_t root = XCB_NONE;
    xcb_sync_counter_t idle = XCB_NONE;
    xcb_sync_alarm_t idlealarm = XCB_NONE, resetalarm = XCB_NONE;
    bool saverevents = false;
    // The idle time asked of MIT-SCREEN-SAVER and not yet answered.
    std::optional<xcb_screensaver_query_info_cookie_t> asked;
    QTimer timer;
};

void probex11(xcb_connection_t* c, DesktopOffers& probe) {
    probe.x11sync = idlecounter(c) != XCB_NONE;
    probe.x11saver = hassaver(c);
}

X11Absence::X11Absence(Clock& clock, std::shared_ptr<XConnection> x, IdleSource idle, bool saver,
                       double threshold)
    : clock_(clock), idle_(idle), threshold_(threshold),
      x_(std::make_unique<Connection>(std::move(x))) {
    state_.lastinput = clock_.monotonic();
    if (!x_->ok()) return;
    xcb_connection_t* c = x_->c;
    if (idle_ == IdleSource::x11alarms) {
        x_->idle = idlecounter(c);
        if (x_->idle == XCB_NONE) idle_ = IdleSource::none;
    }
    const bool saverthere = (saver || idle_ == IdleSource::x11query) && hassaver(c);
    if (idle_ == IdleSource::x11query && !saverthere) idle_ = IdleSource::none;
    if (idle_ == IdleSource::x11alarms) {
        x_->idlealarm = xcb_generate_id(c);
        x_->resetalarm = xcb_generate_id(c);
        // Fires at once when the counter is past the threshold already.
        x_->setalarm(x_->idlealarm, true, XCB_SYNC_TESTTYPE_POSITIVE_COMPARISON,
                     int64_t(threshold_ * 1000));
        // Nothing is below -1: idle until the idle alarm arms it.
        x_->setalarm(x_->resetalarm, true, XCB_SYNC_TESTTYPE_NEGATIVE_COMPARISON, -1);
    }
    if (saver && saverthere) {
        x_->saverevents = true;
        xcb_screensaver_select_input(c, x_->root, XCB_SCREENSAVER_EVENT_NOTIFY_MASK);
        if (const auto info = reply(xcb_screensaver_query_info_reply(
                c, xcb_screensaver_query_info(c, x_->root), nullptr)))
            state_.saver = saveron(info->state);
    }
    if (idle_ == IdleSource::x11query) {
        connect(&x_->timer, &QTimer::timeout, this, &X11Absence::ask);
        setthreshold(threshold_);
        ask();
    }
    connect(x_->x.get(), &XConnection::event, this, &X11Absence::note);
    connect(x_->x.get(), &XConnection::read, this, &X11Absence::readreply);
    // An alarm may have come in with the answers above, before there was a
    // reader to tell of it.
    x_->x->readevents();
}

X11Absence::~X11Absence() = default;

QString X11Absence::name() const {
    QString n = "x11";
    if (idle_ == IdleSource::x11alarms) n += "-sync";
    if (idle_ == IdleSource::x11query) n += "-query";
    if (x_->saverevents) n += idle_ == IdleSource::none ? "-screensaver" : "+screensaver";
    return n;
}

bool X11Absence::lost() const {
    return !x_->ok();
}

bool X11Absence::working() const {
    return x_->ok() && (idle_ != IdleSource::none || x_->saverevents);
}

void X11Absence::setthreshold(double seconds) {
    const bool same = seconds == threshold_;
    threshold_ = seconds;
    if (!x_->ok()) return;
    if (idle_ == IdleSource::x11query) {
        // Asked often enough that the answer is never older than half a
        // threshold, and no more than once in 50 ms.
        x_->timer.start(std::clamp(int(threshold_ * 500), 50, 1000));
    } else if (idle_ == IdleSource::x11alarms && !same) {
        // Not idle by the new threshold until its alarm says so; the reset
        // alarm sleeps again.
        update(Presence{.lastinput = state_.lastinput, .saver = state_.saver});
        x_->setalarm(x_->resetalarm, false, XCB_SYNC_TESTTYPE_NEGATIVE_COMPARISON, -1);
        x_->setalarm(x_->idlealarm, false, XCB_SYNC_TESTTYPE_POSITIVE_COMPARISON,
                     int64_t(threshold_ * 1000));
        xcb_flush(x_->c);
    }
}

void X11Absence::ask() {
    if (!x_->ok() || x_->asked) return;
    x_->asked = xcb_screensaver_query_info(x_->c, x_->root);
    xcb_flush(x_->c);
}

void X11Absence::note(const xcb_generic_event_t* e) {
    const uint8_t alarmnotify =
        idle_ == IdleSource::x11alarms ? x_->firstevent(&xcb_sync_id) + XCB_SYNC_ALARM_NOTIFY : 0;
    const uint8_t savernotify =
        x_->saverevents ? x_->firstevent(&xcb_screensaver_id) + XCB_SCREENSAVER_NOTIFY : 0;
    const uint8_t type = e->response_type & 0x7f;
    Presence p = state_;
    if (alarmnotify && type == alarmnotify) {
        const auto* a = reinterpret_cast<const xcb_sync_alarm_notify_event_t*>(e);
        const double idle = double(value(a->counter_value)) / 1000.0;
        const double now = clock_.monotonic();
        if (a->alarm == x_->idlealarm) {
            p.idle = true;
            p.lastinput = now - idle;
            x_->setalarm(x_->resetalarm, false, XCB_SYNC_TESTTYPE_NEGATIVE_COMPARISON,
                         value(a->counter_value) - 1);
        } else if (a->alarm == x_->resetalarm) {
            p.idle = false;
            p.lastinput = now - idle;
            x_->setalarm(x_->idlealarm, false, XCB_SYNC_TESTTYPE_POSITIVE_COMPARISON,
                         int64_t(threshold_ * 1000));
        }
    } else if (savernotify && type == savernotify) {
        p.saver = saveron(reinterpret_cast<const xcb_screensaver_notify_event_t*>(e)->state);
    }
    update(p);
}

void X11Absence::readreply() {
    xcb_connection_t* c = x_->c;
    Presence p = state_;
    if (x_->asked) {
        xcb_screensaver_query_info_reply_t* r = nullptr;
        xcb_generic_error_t* error = nullptr;
        if (xcb_poll_for_reply(c, x_->asked->sequence, reinterpret_cast<void**>(&r), &error)) {
            x_->asked.reset();
            std::free(error);
            // The moment of the last input is taken where idle begins or
            // ends only, so that a question changes nothing in between.
            if (const auto info = reply(r); info && p.idle != (info->ms_since_user_input >= threshold_ * 1000)) {
                p.idle = !p.idle;
                p.lastinput = clock_.monotonic() - double(info->ms_since_user_input) / 1000.0;
            }
        }
    }
    if (!x_->ok()) {
        // The server is gone, and its state with it.
        x_->timer.stop();
        p = Presence{.lastinput = clock_.monotonic()};
    }
    xcb_flush(c);
    update(p);
}
