#include "platform/windowsources/x11windowsystem.h"

#include "platform/fileio.h"

#include <QString>

#include <xcb/res.h>
#include <xcb/xcb.h>
#include <xcb/xcbext.h>

#include <poll.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <utility>
#include <vector>

// Last: its macros (None, Bool, Status) would reach into the headers above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

struct FreeReply {
    void operator()(void* p) const { std::free(p); }
};
template <class T> using Reply = std::unique_ptr<T, FreeReply>;

using SteadyClock = std::chrono::steady_clock;

// A server that has not answered by then is taken as stalled for this sample.
constexpr std::chrono::milliseconds replytimeout{1000};
// Guards the walk up from the focus window against a broken tree.
constexpr int maxdepth = 64;
// Xlib decodes a run of one two-byte character set of compound text right
// only up to its 4095th character; 8 KiB, in 4-byte units, hold no longer run.
constexpr uint32_t xlibrun = 2048;

std::optional<uint32_t> value32(const xcb_get_property_reply_t* r, xcb_atom_t type) {
    if (!r || r->type != type || r->format != 32 || xcb_get_property_value_length(r) < 4)
        return std::nullopt;
    uint32_t v;
    std::memcpy(&v, xcb_get_property_value(r), sizeof v);
    return v;
}

QByteArray bytes(const xcb_get_property_reply_t* r) {
    if (!r || r->format != 8) return {};
    return QByteArray(static_cast<const char*>(xcb_get_property_value(r)),
                      xcb_get_property_value_length(r));
}

bool cutoff(const xcb_get_property_reply_t* r) {
    return r && r->bytes_after > 0;
}

// Compound text cut off by the bound ends before a control sequence it
// leaves incomplete: Xlib would show its bytes, or drop the characters of
// the segment before it. Only the sequences are read here; Xlib reads the
// characters, and drops half of one by itself.
QByteArray wholecompound(QByteArray text) {
    const qsizetype n = text.size();
    const auto within = [&](qsizetype i, uchar low, uchar high) {
        return i < n && uchar(text[i]) >= low && uchar(text[i]) <= high;
    };
    bool utf8 = false; // between ESC % G and ESC % @, where 0x9b is part of a character
    qsizetype i = 0;
    while (i < n) {
        const auto c = uchar(text[i]);
        if (c != 0x1b && (c != 0x9b || utf8)) {
            ++i;
            continue;
        }
        // ESC: intermediate bytes, then a final byte; CSI: parameter bytes first.
        const qsizetype start = i;
        qsizetype j = i + 1;
        while (c == 0x9b && within(j, 0x30, 0x3f))
            ++j;
        while (within(j, 0x20, 0x2f))
            ++j;
        if (j >= n) return text.left(start);
        const QByteArray sequence = c == 0x1b ? text.mid(i + 1, j - i) : QByteArray();
        i = j + 1;
        if (sequence == "%G") {
            utf8 = true;
        } else if (sequence == "%@") {
            utf8 = false;
        } else if (sequence.startsWith("%/")) {
            // An extended segment: two length bytes, then as many of data.
            if (i + 2 > n) return text.left(start);
            i += 2 + (uchar(text[i]) & 0x7f) * 128 + (uchar(text[i + 1]) & 0x7f);
            if (i > n) return text.left(start);
        }
    }
    return text;
}

// Xlib ends the program when a connection of its own breaks, unless both its
// handlers return. They are ours only while this file calls Xlib, so the
// handlers that Qt or anyone else set stay in force for their own displays.
class XlibGuard {
  public:
    XlibGuard() : old_(XSetIOErrorHandler([](Display*) { return 0; })) {}
    ~XlibGuard() { XSetIOErrorHandler(old_); }
    XlibGuard(const XlibGuard&) = delete;
    XlibGuard& operator=(const XlibGuard&) = delete;

  private:
    XIOErrorHandler old_;
};

// Compound text decoded by Xlib, which knows every character set it may
// switch to. Xlib asks for the names of the encodings on a Display of its
// own; they are asked for once when it opens, so decoding is no request.
class XlibText {
  public:
    static std::unique_ptr<XlibText> open(const QByteArray& display) {
        XlibGuard guard;
        Display* d = XOpenDisplay(display.isEmpty() ? nullptr : display.constData());
        if (!d) return nullptr;
        XSetIOErrorExitHandler(
            d, [](Display*, void*) {}, nullptr);
        std::unique_ptr<XlibText> t(new XlibText(d));
        char utf8[] = "UTF8_STRING", compound[] = "COMPOUND_TEXT";
        char* names[] = {utf8, compound};
        Atom atoms[2] = {};
        if (!XInternAtoms(d, names, 2, False, atoms) || atoms[1] == None) return nullptr;
        t->compoundtext_ = atoms[1];
        return t;
    }
    ~XlibText() {
        XlibGuard guard;
        XCloseDisplay(d_);
    }
    XlibText(const XlibText&) = delete;
    XlibText& operator=(const XlibText&) = delete;

    // UTF-8 up to the first NUL; nothing where Xlib cannot decode it.
    std::optional<QByteArray> toutf8(const QByteArray& text) const {
        XlibGuard guard;
        const qsizetype nul = text.indexOf('\0');
        const QByteArray first = nul < 0 ? text : text.left(nul);
        XTextProperty p{reinterpret_cast<unsigned char*>(const_cast<char*>(first.constData())),
                        compoundtext_, 8, static_cast<unsigned long>(first.size())};
        char** list = nullptr;
        int count = 0;
        const int status = Xutf8TextPropertyToTextList(d_, &p, &list, &count);
        QByteArray out = count > 0 && list ? QByteArray(list[0]) : QByteArray();
        if (list) XFreeStringList(list);
        if (status < 0) return std::nullopt;
        return out;
    }

  private:
    explicit XlibText(Display* d) : d_(d) {}
    Display* d_;
    Atom compoundtext_ = None;
};

} // namespace

class X11WindowSystem::Connection {
  public:
    static std::unique_ptr<Connection> open(std::shared_ptr<XConnection> x, int titlelength);
    ~Connection() { QObject::disconnect(listening_); }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // Lost for good: a new connection is needed.
    bool broken() const { return x_->broken(); }
    ActiveWindow sample();
    void rest();
    ActiveWindow window(xcb_window_t w);
    ActiveWindow query();
    int roundtrips() const { return roundtrips_; }
    int64_t replybytes() const { return replybytes_; }

  private:
    class Batch;
    class WindowQuery;
    struct WindowInfo {
        bool exists = false;
        QByteArray title;
        int64_t pid = 0;
        bool pidclaimed = false;
        xcb_window_t transientfor = XCB_NONE;
    };
    struct ProgramFile {
        xcb_window_t window = XCB_NONE;
        int64_t pid = 0;
        std::optional<QString> exe;
    };
    // What a window that matters to the sample tells of its changes: its
    // properties, its end, and the focus leaving it (a window unmapped or
    // moved into another loses the focus it holds).
    static constexpr uint32_t watchedevents = XCB_EVENT_MASK_PROPERTY_CHANGE |
                                              XCB_EVENT_MASK_STRUCTURE_NOTIFY |
                                              XCB_EVENT_MASK_FOCUS_CHANGE;

    Connection(std::shared_ptr<XConnection> x, int titlelength)
        : x_(std::move(x)), c_(x_->get()), titlelength_(titlelength),
          netnamelength_(uint32_t(titlelength)),
          namelength_(std::min(uint32_t(titlelength), xlibrun)) {}
    void begin() {
        deadline_ = SteadyClock::now() + replytimeout;
        lapsed_ = false;
        roundtrips_ = 0;
        replybytes_ = 0;
    }
    bool intern();
    void note(const xcb_generic_event_t* e);
    bool watches(xcb_window_t w) const;
    void watch(xcb_window_t w);
    void select(xcb_window_t w, uint32_t events);
    ActiveWindow refresh();
    ActiveWindow reread();
    ActiveWindow keep(const ActiveWindow& a);
    uint32_t watchmask() const;
    void await();
    void* wait(unsigned sequence);
    QByteArray title(const xcb_get_property_reply_t* netname, const xcb_get_property_reply_t* name);
    QByteArray kept(const QByteArray& utf8) const;
    std::optional<QByteArray> fromcompoundtext(const QByteArray& text);
    std::optional<ActiveWindow> fromwindowmanager(xcb_window_t check, xcb_window_t active);
    xcb_window_t toplevel(xcb_window_t focus);
    ActiveWindow describe(xcb_window_t window, WindowQuery& query);
    std::optional<QString> programfile(xcb_window_t window, int64_t pid);

    std::shared_ptr<XConnection> x_;
    xcb_connection_t* c_;
    int titlelength_;
    // What of a title is asked for, in 4-byte units as a request counts:
    // _NET_WM_NAME up to 4 bytes a kept character, the most one takes in
    // UTF-8; WM_NAME, often compound text, up to what Xlib decodes.
    uint32_t netnamelength_, namelength_;
    std::unique_ptr<XlibText> xlib_; // opened for the first compound text
    xcb_window_t root_ = XCB_NONE;
    bool res_ = false;
    struct {
        xcb_atom_t activewindow, wmcheck, wmname, wmpid, wmstate, compoundtext;
    } atom_{};
    SteadyClock::time_point deadline_;
    bool lapsed_ = false;
    int roundtrips_ = 0;
    int64_t replybytes_ = 0;

    // The sample as the last refresh found it, kept until an event tells of
    // a change; changed_ also while the last refresh could not be sure of
    // its answer (see settled_).
    ActiveWindow kept_;
    bool changed_ = true;
    // While a refresh runs: every window it reads is watched before it is read,
    // and settled_ falls where its answer could change without an event.
    bool refreshing_ = false;
    bool settled_ = true;
    bool focusdecides_ = false; // no window manager's word: focus events count
    bool focuspath_ = false;    // the last query went by the focus
    // Samples in a row that found a new title of the same window. Past one,
    // the title changes at the tick's pace (a download's percentage, a
    // clock in seconds): the window would tell of each change between the
    // ticks, waking the program, so its properties are read at every sample
    // instead, not listened to, until a sample finds the title as it was.
    // The root is still listened to: while it tells of no change the window
    // is still the active one, and only it is asked again.
    int retitles_ = 0;
    bool rereading_ = false;
    std::vector<xcb_window_t> watched_, seen_;
    ProgramFile programfile_;
    QMetaObject::Connection listening_;
};

// Requests that do not depend on each other, sent together and answered
// together: one round trip however many they are. Replies left untaken are
// discarded, so a sample cut short leaves nothing behind on the connection.
class X11WindowSystem::Connection::Batch {
  public:
    explicit Batch(Connection& x) : x_(x) {}
    ~Batch() {
        for (unsigned s : pending_)
            xcb_discard_reply(x_.c_, s);
    }
    Batch(const Batch&) = delete;
    Batch& operator=(const Batch&) = delete;

    template <class Cookie> unsigned add(Cookie cookie) {
        pending_.push_back(cookie.sequence);
        return cookie.sequence;
    }
    unsigned property(xcb_window_t w, xcb_atom_t name, xcb_atom_t type, uint32_t length) {
        return add(xcb_get_property(x_.c_, 0, w, name, type, 0, length));
    }
    // Nothing when the request failed (a window gone, an extension missing)
    // or the connection did.
    template <class T> Reply<T> take(unsigned sequence) {
        if (!flushed_) {
            flushed_ = true;
            ++x_.roundtrips_;
            xcb_flush(x_.c_);
            // Nothing of the answer can be there yet: reading at once would fail.
            x_.await();
        }
        std::erase(pending_, sequence);
        return Reply<T>(static_cast<T*>(x_.wait(sequence)));
    }

  private:
    Connection& x_;
    std::vector<unsigned> pending_;
    bool flushed_ = false;
};

// What identifies one window: its title, process id and, for the active
// window, the window it is transient for.
class X11WindowSystem::Connection::WindowQuery {
  public:
    WindowQuery(Batch& b, Connection& x, xcb_window_t w, bool withowner) : b_(b), x_(x) {
        x.watch(w);
        netname_ = b.property(w, x.atom_.wmname, XCB_GET_PROPERTY_TYPE_ANY, x.netnamelength_);
        name_ = b.property(w, XCB_ATOM_WM_NAME, XCB_GET_PROPERTY_TYPE_ANY, x.namelength_);
        netpid_ = b.property(w, x.atom_.wmpid, XCB_ATOM_CARDINAL, 1);
        if (withowner) transient_ = b.property(w, XCB_ATOM_WM_TRANSIENT_FOR, XCB_ATOM_WINDOW, 1);
        if (x.res_) {
            xcb_res_client_id_spec_t which{w, XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID};
            clientids_ = b.add(xcb_res_query_client_ids(x.c_, 1, &which));
        }
    }

    WindowInfo collect() {
        WindowInfo info;
        auto netname = b_.take<xcb_get_property_reply_t>(netname_);
        auto name = b_.take<xcb_get_property_reply_t>(name_);
        auto netpid = b_.take<xcb_get_property_reply_t>(netpid_);
        Reply<xcb_get_property_reply_t> transient;
        if (transient_) transient = b_.take<xcb_get_property_reply_t>(*transient_);
        Reply<xcb_res_query_client_ids_reply_t> ids;
        if (clientids_) ids = b_.take<xcb_res_query_client_ids_reply_t>(*clientids_);
        // Every property request on a window that is gone fails alike.
        info.exists = netname != nullptr;
        if (!info.exists) return info;

        info.title = x_.title(netname.get(), name.get());
        if (ids) {
            for (auto it = xcb_res_query_client_ids_ids_iterator(ids.get()); it.rem;
                 xcb_res_client_id_value_next(&it)) {
                if ((it.data->spec.mask & XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID) &&
                    xcb_res_client_id_value_value_length(it.data) >= 1) {
                    info.pid = *xcb_res_client_id_value_value(it.data);
                    break;
                }
            }
        }
        if (info.pid == 0) {
            info.pid = value32(netpid.get(), XCB_ATOM_CARDINAL).value_or(0);
            info.pidclaimed = info.pid != 0;
        }
        info.transientfor = value32(transient.get(), XCB_ATOM_WINDOW).value_or(XCB_NONE);
        return info;
    }

  private:
    Batch& b_;
    Connection& x_;
    unsigned netname_ = 0, name_ = 0, netpid_ = 0;
    std::optional<unsigned> transient_, clientids_;
};

std::unique_ptr<X11WindowSystem::Connection>
X11WindowSystem::Connection::open(std::shared_ptr<XConnection> connection, int titlelength) {
    if (!connection || connection->broken()) return nullptr;
    std::unique_ptr<Connection> x(new Connection(std::move(connection), titlelength));
    x->root_ = x->x_->root();
    x->begin();
    // The root is watched from the start, so no change on it falls between
    // reading it and watching it.
    x->select(x->root_, XCB_EVENT_MASK_PROPERTY_CHANGE | XCB_EVENT_MASK_FOCUS_CHANGE);
    if (!x->intern()) return nullptr;
    Connection* self = x.get();
    x->listening_ = QObject::connect(x->x_.get(), &XConnection::event,
                                     [self](const xcb_generic_event_t* e) { self->note(e); });
    return x;
}

bool X11WindowSystem::Connection::intern() {
    // The extension query goes out first, so its answer is in by the time
    // the atoms are, and asking for it below does not wait.
    xcb_prefetch_extension_data(c_, &xcb_res_id);
    Batch b(*this);
    const std::pair<xcb_atom_t*, const char*> names[] = {
        {&atom_.activewindow, "_NET_ACTIVE_WINDOW"},
        {&atom_.wmcheck, "_NET_SUPPORTING_WM_CHECK"},
        {&atom_.wmname, "_NET_WM_NAME"},
        {&atom_.wmpid, "_NET_WM_PID"},
        {&atom_.wmstate, "WM_STATE"},
        {&atom_.compoundtext, "COMPOUND_TEXT"},
    };
    std::vector<unsigned> cookies;
    for (const auto& [atom, name] : names)
        cookies.push_back(b.add(xcb_intern_atom(c_, 0, uint16_t(std::strlen(name)), name)));
    for (size_t i = 0; i < cookies.size(); ++i) {
        auto r = b.take<xcb_intern_atom_reply_t>(cookies[i]);
        if (!r) return false;
        *names[i].first = r->atom;
    }
    const xcb_query_extension_reply_t* ext = xcb_get_extension_data(c_, &xcb_res_id);
    res_ = ext && ext->present;
    return !broken();
}

void X11WindowSystem::Connection::note(const xcb_generic_event_t* e) {
    if (!e) return;
    xcb_window_t w = XCB_NONE;
    switch (e->response_type & 0x7f) {
    case XCB_PROPERTY_NOTIFY: {
        const auto* p = reinterpret_cast<const xcb_property_notify_event_t*>(e);
        const xcb_atom_t asked[] = {atom_.activewindow, atom_.wmcheck, atom_.wmname,
                                    XCB_ATOM_WM_NAME,   atom_.wmpid,   XCB_ATOM_WM_TRANSIENT_FOR,
                                    atom_.wmstate};
        if (std::find(std::begin(asked), std::end(asked), p->atom) != std::end(asked))
            w = p->window;
        break;
    }
    case XCB_DESTROY_NOTIFY:
        w = reinterpret_cast<const xcb_destroy_notify_event_t*>(e)->window;
        break;
    case XCB_FOCUS_IN:
    case XCB_FOCUS_OUT:
        if (focusdecides_) changed_ = true;
        return;
    default:
        // The rest, the errors of selecting events on a window already gone
        // among them, change nothing a sample reads.
        return;
    }
    if (w != XCB_NONE && watches(w)) changed_ = true;
}

bool X11WindowSystem::Connection::watches(xcb_window_t w) const {
    return w == root_ || std::find(watched_.begin(), watched_.end(), w) != watched_.end();
}

// Sent before the window's requests in the same batch: a change the replies
// miss comes as an event. Sent again on every refresh: the window may be a
// new one under the id of one gone.
void X11WindowSystem::Connection::watch(xcb_window_t w) {
    if (!refreshing_) return;
    if (std::find(seen_.begin(), seen_.end(), w) == seen_.end()) seen_.push_back(w);
    select(w, watchmask());
}

uint32_t X11WindowSystem::Connection::watchmask() const {
    return rereading_ ? watchedevents & ~uint32_t(XCB_EVENT_MASK_PROPERTY_CHANGE) : watchedevents;
}

// The events this connection gets of a window; other clients' choices stay.
void X11WindowSystem::Connection::select(xcb_window_t w, uint32_t events) {
    xcb_change_window_attributes(c_, w, XCB_CW_EVENT_MASK, &events);
}

// The sample as the events leave it: asked for afresh only after a change.
ActiveWindow X11WindowSystem::Connection::sample() {
    x_->readevents();
    begin();
    if (broken()) return {};
    if (changed_) return refresh();
    if (rereading_) return reread();
    retitles_ = 0;
    return kept_;
}

// A fresh answer that also watches what it read and lets go of what it no
// longer reads.
ActiveWindow X11WindowSystem::Connection::refresh() {
    refreshing_ = true;
    settled_ = true;
    seen_.clear();
    const ActiveWindow a = query();
    refreshing_ = false;
    focusdecides_ = focuspath_;
    bool dropped = false;
    for (xcb_window_t w : watched_) {
        if (std::find(seen_.begin(), seen_.end(), w) != seen_.end()) continue;
        select(w, 0);
        dropped = true;
    }
    if (dropped) xcb_flush(c_);
    watched_.swap(seen_);
    return keep(a);
}

// The window the root still names, asked again with its owner: one round
// trip where a fresh answer takes two. What it watches stays watched.
ActiveWindow X11WindowSystem::Connection::reread() {
    refreshing_ = true;
    settled_ = true;
    seen_ = watched_;
    const ActiveWindow a = window(kept_.window);
    refreshing_ = false;
    watched_.swap(seen_);
    return keep(a);
}

// An answer kept for the samples after it. Rereading begins or ends here,
// the windows' properties heard of accordingly; where it ends the next
// sample, heard of them again, asks once more, for a change in between.
ActiveWindow X11WindowSystem::Connection::keep(const ActiveWindow& a) {
    const bool retitled = a.window != 0 && a.window == kept_.window && a.title != kept_.title;
    retitles_ = retitled ? retitles_ + 1 : 0;
    const bool wasrereading = rereading_;
    rereading_ = retitles_ > 1;
    if (rereading_ != wasrereading) {
        for (xcb_window_t w : watched_)
            if (w != root_) select(w, watchmask());
        xcb_flush(c_);
    }
    changed_ = (wasrereading && !rereading_) || !settled_ || lapsed_ || broken();
    kept_ = a;
    return a;
}

// The root aside, which tells of a new active window.
void X11WindowSystem::Connection::rest() {
    for (xcb_window_t w : watched_)
        if (w != root_) select(w, 0);
    if (!watched_.empty()) xcb_flush(c_);
    watched_.clear();
    changed_ = true;
}

void X11WindowSystem::Connection::await() {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline_ - SteadyClock::now());
    if (left.count() <= 0) {
        lapsed_ = true;
        return;
    }
    pollfd p{xcb_get_file_descriptor(c_), POLLIN, 0};
    ::poll(&p, 1, int(left.count()));
}

void* X11WindowSystem::Connection::wait(unsigned sequence) {
    while (!lapsed_) {
        void* reply = nullptr;
        xcb_generic_error_t* error = nullptr;
        if (xcb_poll_for_reply(c_, sequence, &reply, &error)) {
            std::free(error);
            if (reply)
                replybytes_ += 32 + 4 * int64_t(static_cast<xcb_generic_reply_t*>(reply)->length);
            return reply;
        }
        if (broken()) return nullptr;
        await();
    }
    return nullptr;
}

// The title as UTF-8: _NET_WM_NAME, else WM_NAME in the encoding its type
// names. A title that cannot be decoded gives the sample up, as a server
// that does not answer would.
QByteArray X11WindowSystem::Connection::title(const xcb_get_property_reply_t* netname,
                                              const xcb_get_property_reply_t* name) {
    const QByteArray utf8 = bytes(netname);
    if (!utf8.isEmpty()) return kept(utf8);
    const QByteArray text = bytes(name);
    if (!name || name->type == XCB_ATOM_STRING) return kept(QString::fromLatin1(text).toUtf8());
    if (name->type != atom_.compoundtext) return kept(text);
    if (auto decoded = fromcompoundtext(cutoff(name) ? wholecompound(text) : text))
        return kept(*decoded);
    lapsed_ = true;
    return {};
}

// Of a long title what the caller keeps, its first titlelength characters
// (a pair of surrogates whole or not at all), so that a tick decodes and
// cleans no more. Where the request's bound cut the title, it left more
// than that, so a character it cut into is not kept. Invalid bytes kept
// read back as they would have.
QByteArray X11WindowSystem::Connection::kept(const QByteArray& utf8) const {
    // No more bytes than kept characters: no more characters either.
    if (utf8.size() <= titlelength_) return utf8;
    const QString text = QString::fromUtf8(utf8);
    if (text.size() <= titlelength_) return utf8;
    qsizetype n = titlelength_;
    if (n > 0 && text.at(n - 1).isHighSurrogate()) --n;
    return text.left(n).toUtf8();
}

std::optional<QByteArray> X11WindowSystem::Connection::fromcompoundtext(const QByteArray& text) {
    // Another try on the next such title, where the server refused a connection.
    if (!xlib_) xlib_ = XlibText::open(x_->display());
    if (!xlib_) return std::nullopt;
    return xlib_->toutf8(text);
}

ActiveWindow X11WindowSystem::Connection::query() {
    begin();
    focuspath_ = false;
    Batch b(*this);
    const unsigned check = b.property(root_, atom_.wmcheck, XCB_ATOM_WINDOW, 1);
    const unsigned active = b.property(root_, atom_.activewindow, XCB_ATOM_WINDOW, 1);
    const unsigned focus = b.add(xcb_get_input_focus(c_));
    const auto checkreply = b.take<xcb_get_property_reply_t>(check);
    const auto activereply = b.take<xcb_get_property_reply_t>(active);
    const auto focusreply = b.take<xcb_get_input_focus_reply_t>(focus);
    const auto wm = value32(checkreply.get(), XCB_ATOM_WINDOW);
    const auto w = value32(activereply.get(), XCB_ATOM_WINDOW);
    if (wm && *wm != XCB_NONE && w) {
        if (auto a = fromwindowmanager(*wm, *w)) return *a;
    }
    focuspath_ = true;
    if (!focusreply) return {};
    const xcb_window_t top = toplevel(focusreply->focus);
    // A window manager parks the focus on a window of its own while no
    // window has it.
    if (top == XCB_NONE || top == wm) return {};
    Batch t(*this);
    WindowQuery q(t, *this, top, true);
    return describe(top, q);
}

ActiveWindow X11WindowSystem::Connection::window(xcb_window_t w) {
    begin();
    Batch b(*this);
    WindowQuery q(b, *this, w, true);
    return describe(w, q);
}

// The window manager's answer, or nothing when the window that claims to be
// the manager is gone (it died and left its properties on the root window).
std::optional<ActiveWindow> X11WindowSystem::Connection::fromwindowmanager(xcb_window_t check,
                                                                           xcb_window_t active) {
    Batch b(*this);
    watch(check);
    const unsigned self = b.property(check, atom_.wmcheck, XCB_ATOM_WINDOW, 1);
    std::optional<WindowQuery> q;
    if (active != XCB_NONE) q.emplace(b, *this, active, true);
    const auto selfreply = b.take<xcb_get_property_reply_t>(self);
    if (value32(selfreply.get(), XCB_ATOM_WINDOW) != check) {
        if (lapsed_ || broken()) return ActiveWindow{};
        // A window of that id made later would not be told of.
        if (!selfreply) settled_ = false;
        return std::nullopt;
    }
    if (!q) return ActiveWindow{};
    return describe(active, *q);
}

// The client window that holds the focus: the focus window or the first of
// its ancestors that a window manager marked with WM_STATE, else the child
// of the root window it lies in.
xcb_window_t X11WindowSystem::Connection::toplevel(xcb_window_t focus) {
    if (focus == XCB_INPUT_FOCUS_POINTER_ROOT) {
        // The pointer's moves are not told of: every sample asks.
        settled_ = false;
        Batch b(*this);
        const unsigned pointer = b.add(xcb_query_pointer(c_, root_));
        const auto r = b.take<xcb_query_pointer_reply_t>(pointer);
        focus = r ? r->child : XCB_NONE;
    }
    const xcb_window_t start = focus;
    for (int depth = 0; depth < maxdepth && focus != XCB_NONE && focus != root_; ++depth) {
        Batch b(*this);
        watch(focus);
        const unsigned tree = b.add(xcb_query_tree(c_, focus));
        const unsigned state = b.property(focus, atom_.wmstate, XCB_GET_PROPERTY_TYPE_ANY, 0);
        // The focus may have left the window before it was watched.
        std::optional<unsigned> again;
        if (depth == 0 && refreshing_) again = b.add(xcb_get_input_focus(c_));
        const auto t = b.take<xcb_query_tree_reply_t>(tree);
        const auto s = b.take<xcb_get_property_reply_t>(state);
        if (again) {
            const auto f = b.take<xcb_get_input_focus_reply_t>(*again);
            if (!f || f->focus != start) settled_ = false;
        }
        if (!t) {
            settled_ = false;
            return XCB_NONE;
        }
        if ((s && s->type != XCB_NONE) || t->parent == t->root || t->parent == XCB_NONE)
            return focus;
        focus = t->parent;
    }
    if (focus != XCB_NONE && focus != root_) settled_ = false;
    return XCB_NONE;
}

ActiveWindow X11WindowSystem::Connection::describe(xcb_window_t window, WindowQuery& query) {
    const WindowInfo info = query.collect();
    if (!info.exists) {
        settled_ = false;
        return {};
    }
    ActiveWindow a;
    a.window = window;
    a.title = info.title;
    a.pid = info.pid;
    a.pidclaimed = info.pidclaimed;
    // Transient for nothing, the root window or itself: for its group, which
    // names no owner.
    const xcb_window_t owner = info.transientfor;
    if (owner != XCB_NONE && owner != root_ && owner != window) {
        Batch b(*this);
        WindowQuery oq(b, *this, owner, false);
        const WindowInfo o = oq.collect();
        // An owner already gone leaves the window to stand for itself.
        if (o.exists) {
            a.owner = owner;
            a.ownertitle = o.title;
            a.ownerpid = o.pid;
            a.ownerpidclaimed = o.pidclaimed;
        } else {
            settled_ = false;
        }
    }
    if (lapsed_ || broken()) return {};
    a.exe = a.owner != XCB_NONE ? programfile(a.owner, a.ownerpid) : programfile(window, a.pid);
    return a;
}

// A window's process runs one program file for the window's life: a refresh
// for a new title of the same window reads it no more.
std::optional<QString> X11WindowSystem::Connection::programfile(xcb_window_t window, int64_t pid) {
    if (refreshing_ && programfile_.window == window && programfile_.pid == pid)
        return programfile_.exe;
    const std::optional<QString> exe = processexe(pid);
    if (refreshing_) programfile_ = {window, pid, exe};
    return exe;
}

X11WindowSystem::X11WindowSystem(int titlelength, const QByteArray& display)
    : X11WindowSystem(titlelength, [display] { return XConnection::open(display); }) {}

X11WindowSystem::X11WindowSystem(int titlelength, XConnector connector)
    : connector_(std::move(connector)), titlelength_(titlelength),
      x_(Connection::open(connector_(), titlelength_)) {}

X11WindowSystem::~X11WindowSystem() = default;

template <class Query> ActiveWindow X11WindowSystem::ask(Query query) {
    roundtrips_ = 0;
    replybytes_ = 0;
    if (!x_) x_ = Connection::open(connector_(), titlelength_);
    if (!x_) return {};
    const ActiveWindow a = query(*x_);
    roundtrips_ = x_->roundtrips();
    replybytes_ = x_->replybytes();
    if (x_->broken()) {
        x_.reset();
        return {};
    }
    return a;
}

ActiveWindow X11WindowSystem::sample() {
    return ask([](Connection& x) { return x.sample(); });
}

void X11WindowSystem::rest() {
    if (x_) x_->rest();
}

ActiveWindow X11WindowSystem::query() {
    return ask([](Connection& x) { return x.query(); });
}

ActiveWindow X11WindowSystem::describe(uint32_t window) {
    return ask([window](Connection& x) { return x.window(window); });
}
