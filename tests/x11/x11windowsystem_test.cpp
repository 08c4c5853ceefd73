// The X11 window system against a real X server: xterm and wish windows,
// windows of the test's own whose properties each case sets by hand, and
// desktops changed at random, where every sample must be what a fresh query
// gives.
#include "core/sampling.h"
#include "core/state.h"
#include "platform/fileio.h"
#include "platform/windowsources/x11windowsystem.h"
#include "support/fixture.h"
#include "support/xserver.h"

#include <QFileInfo>

#include <xcb/xcb.h>

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <iostream>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

// An X client of the test's own, for windows with exactly the properties a
// case needs; the server credits them to this process.
class Client {
  public:
    explicit Client(const QString& display) : display_(display) {
        c_ = xcb_connect(display.toUtf8().constData(), nullptr);
        if (!xcb_connection_has_error(c_))
            root_ = xcb_setup_roots_iterator(xcb_get_setup(c_)).data->root;
    }
    ~Client() { xcb_disconnect(c_); }
    Client(const Client&) = delete;
    Client& operator=(const Client&) = delete;

    bool ok() const { return root_ != XCB_NONE && !xcb_connection_has_error(c_); }
    xcb_window_t root() const { return root_; }
    QString display() const { return display_; }

    xcb_atom_t atom(const char* name) {
        auto r = xcb_intern_atom_reply(c_, xcb_intern_atom(c_, 0, uint16_t(strlen(name)), name),
                                       nullptr);
        const xcb_atom_t a = r ? r->atom : XCB_NONE;
        free(r);
        return a;
    }
    // A window, mapped unless told; with a parent other than the root, a child inside it.
    xcb_window_t window(xcb_window_t parent = XCB_NONE, bool mapped = true) {
        const xcb_window_t w = xcb_generate_id(c_);
        xcb_create_window(c_, XCB_COPY_FROM_PARENT, w, parent ? parent : root_, 0, 0, 200, 100, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, 0, nullptr);
        if (mapped) xcb_map_window(c_, w);
        sync();
        return w;
    }
    void map(xcb_window_t w, bool mapped) {
        if (mapped)
            xcb_map_window(c_, w);
        else
            xcb_unmap_window(c_, w);
        sync();
    }
    void move(xcb_window_t w, int x, int y) {
        const uint32_t at[] = {uint32_t(x), uint32_t(y)};
        xcb_configure_window(c_, w, XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y, at);
        sync();
    }
    void reparent(xcb_window_t w, xcb_window_t parent) {
        xcb_reparent_window(c_, w, parent, 10, 10);
        sync();
    }
    // What a pager asks of the window manager, as xdotool does.
    void activate(xcb_window_t w) {
        message(w, "_NET_ACTIVE_WINDOW", 2);
        sync();
    }
    void warp(int16_t x, int16_t y) {
        xcb_warp_pointer(c_, XCB_NONE, root_, 0, 0, 0, 0, x, y);
        sync();
    }
    // What the root names as active and as its manager, and the focus.
    std::array<uint32_t, 3> rootstate() {
        std::array<uint32_t, 3> out{};
        const char* const names[] = {"_NET_ACTIVE_WINDOW", "_NET_SUPPORTING_WM_CHECK"};
        for (int i = 0; i < 2; ++i) {
            auto r = xcb_get_property_reply(
                c_, xcb_get_property(c_, 0, root_, atom(names[i]), XCB_ATOM_ANY, 0, 1), nullptr);
            out[size_t(i)] = r && xcb_get_property_value_length(r) >= 4
                                 ? *static_cast<uint32_t*>(xcb_get_property_value(r))
                                 : UINT32_MAX;
            free(r);
        }
        auto f = xcb_get_input_focus_reply(c_, xcb_get_input_focus(c_), nullptr);
        out[2] = f ? f->focus : UINT32_MAX;
        free(f);
        return out;
    }
    // Waits until the window manager has handled all that came before: it
    // answers a request for a window's frame extents in its turn.
    bool settle(xcb_window_t probe) {
        remove(probe, "_NET_FRAME_EXTENTS");
        message(probe, "_NET_REQUEST_FRAME_EXTENTS", 0);
        sync();
        const xcb_atom_t extents = atom("_NET_FRAME_EXTENTS");
        for (int i = 0; i < 5000; ++i) {
            auto r = xcb_get_property_reply(
                c_, xcb_get_property(c_, 0, probe, extents, XCB_ATOM_ANY, 0, 0), nullptr);
            const bool there = r && r->type != XCB_NONE;
            free(r);
            if (there) return true;
            usleep(1000);
        }
        return false;
    }
    // In parts, so that a value of any size fits the server's longest request.
    void set(xcb_window_t w, const char* property, const char* type, const QByteArray& bytes) {
        const xcb_atom_t name = atom(property), kind = atom(type);
        const qsizetype part = qsizetype(xcb_get_maximum_request_length(c_)) * 4 - 64;
        qsizetype at = 0;
        do {
            const qsizetype n = std::min(part, bytes.size() - at);
            xcb_change_property(c_, at == 0 ? XCB_PROP_MODE_REPLACE : XCB_PROP_MODE_APPEND, w, name,
                                kind, 8, uint32_t(n), bytes.constData() + at);
            at += n;
        } while (at < bytes.size());
        sync();
    }
    void set(xcb_window_t w, const char* property, const char* type, uint32_t value) {
        xcb_change_property(c_, XCB_PROP_MODE_REPLACE, w, atom(property), atom(type), 32, 1,
                            &value);
        sync();
    }
    void remove(xcb_window_t w, const char* property) {
        xcb_delete_property(c_, w, atom(property));
        sync();
    }
    void destroy(xcb_window_t w) {
        xcb_destroy_window(c_, w);
        sync();
    }
    bool exists(xcb_window_t w) {
        auto r = xcb_get_window_attributes_reply(c_, xcb_get_window_attributes(c_, w), nullptr);
        free(r);
        return r != nullptr;
    }
    void focus(xcb_window_t w) {
        xcb_set_input_focus(c_, XCB_INPUT_FOCUS_NONE, w, XCB_CURRENT_TIME);
        sync();
    }
    // Waits until the server has carried out every request sent so far.
    void sync() { free(xcb_get_input_focus_reply(c_, xcb_get_input_focus(c_), nullptr)); }

  private:
    void message(xcb_window_t w, const char* type, uint32_t first) {
        xcb_client_message_event_t e{};
        e.response_type = XCB_CLIENT_MESSAGE;
        e.format = 32;
        e.window = w;
        e.type = atom(type);
        e.data.data32[0] = first;
        xcb_send_event(c_, 0, root_,
                       XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                       reinterpret_cast<const char*>(&e));
    }

    QString display_;
    xcb_connection_t* c_;
    xcb_window_t root_ = XCB_NONE;
};

QString canonical(const QString& program) {
    return QFileInfo(program).canonicalFilePath();
}

class X11Sample : public ZarnTest {
  protected:
    // An xterm whose shell cannot retitle it, once it is on the screen.
    QProcess* xterm(XServer& x, const QString& title, unsigned long* id) {
        QProcess* p = x.spawn("xterm", {"-T", title, "-e", "sleep", "600"});
        *id = x.waitwindow(title);
        if (*id != 0 && !x.waitshown(*id)) *id = 0;
        return p;
    }
};

TEST_F(X11Sample, WindowOfAProgramNamesItsTaskAndProgramFile) {
    XServer x;
    ASSERT_TRUE(x.ok());
    unsigned long id = 0;
    QProcess* p = xterm(x, "zarn plain", &id);
    ASSERT_NE(id, 0u);
    x.activate(id);

    X11WindowSystem real(maxtextlength, x.display().toUtf8());
    const ActiveWindow a = real.sample();
    EXPECT_EQ(a.window, id);
    EXPECT_EQ(a.title, "zarn plain");
    EXPECT_EQ(a.pid, p->processId());
    EXPECT_FALSE(a.pidclaimed);
    EXPECT_EQ(a.owner, 0u);
    EXPECT_EQ(real.roundtrips(), 2);

    svc.windows = &real;
    takesample();
    EXPECT_EQ(pws, "zarn plain");
    EXPECT_EQ(ws, "");
    EXPECT_EQ(exename, canonical("/usr/bin/xterm"));
    EXPECT_EQ(wtask, p->processId());
    ASSERT_EQ(lastused, 1);
    EXPECT_EQ(tasks[1].tasktitle, "zarn plain");
    EXPECT_EQ(tasks[1].taskexe, canonical("/usr/bin/xterm"));
}

TEST_F(X11Sample, DialogIsNamedWithinItsOwnersTask) {
    XServer x;
    ASSERT_TRUE(x.ok());
    QProcess* wish = x.spawndialog("zarn main", "zarn dialog");
    const unsigned long main = x.waitwindow("zarn main");
    const unsigned long dialog = x.waitwindow("zarn dialog");
    ASSERT_NE(main, 0u);
    ASSERT_NE(dialog, 0u);
    x.activate(dialog);

    X11WindowSystem real(maxtextlength, x.display().toUtf8());
    const ActiveWindow a = real.sample();
    EXPECT_EQ(a.window, dialog);
    EXPECT_EQ(a.owner, main);
    EXPECT_EQ(a.ownertitle, "zarn main");
    EXPECT_EQ(a.ownerpid, wish->processId());
    EXPECT_FALSE(a.ownerpidclaimed);
    EXPECT_EQ(real.roundtrips(), 3);

    svc.windows = &real;
    takesample();
    EXPECT_EQ(pws, "zarn main");
    EXPECT_EQ(ws, "zarn dialog");
    EXPECT_EQ(exename, canonical("/usr/bin/wish"));
    ASSERT_EQ(lastused, 1);
    EXPECT_EQ(tasks[1].taskchild, "zarn dialog");

    x.activate(main);
    takesample();
    EXPECT_EQ(pws, "zarn main");
    EXPECT_EQ(ws, "");
    EXPECT_EQ(lastused, 2);
}

// A compositor names the focused X11 window itself (sway under Xwayland).
TEST_F(X11Sample, AWindowNamedByItsIdIsDescribedAsIfActiveAndAGoneOneNotAtAll) {
    XServer x;
    ASSERT_TRUE(x.ok());
    QProcess* wish = x.spawndialog("zarn main", "zarn dialog");
    const unsigned long main = x.waitwindow("zarn main");
    const unsigned long dialog = x.waitwindow("zarn dialog");
    ASSERT_NE(main, 0u);
    ASSERT_NE(dialog, 0u);
    x.activate(main);

    X11WindowSystem real(maxtextlength, x.display().toUtf8());
    const ActiveWindow a = real.describe(uint32_t(dialog));
    EXPECT_EQ(a.window, dialog);
    EXPECT_EQ(a.title, "zarn dialog");
    EXPECT_EQ(a.pid, wish->processId());
    EXPECT_EQ(a.owner, main);
    EXPECT_EQ(a.ownertitle, "zarn main");
    EXPECT_EQ(a.exe, canonical("/usr/bin/wish"));

    Client c(x.display());
    ASSERT_TRUE(c.ok());
    const xcb_window_t gone = c.window();
    c.destroy(gone);
    EXPECT_EQ(real.describe(gone).window, 0u);
    EXPECT_TRUE(real.connected());
    EXPECT_EQ(real.sample().window, main);
}

TEST_F(X11Sample, ProgramFileIsTheOwnersAndTheOwnWindowIsNotCredited) {
    XServer x;
    ASSERT_TRUE(x.ok());
    unsigned long owner = 0;
    QProcess* p = xterm(x, "zarn owner", &owner);
    ASSERT_NE(owner, 0u);
    Client me(x.display());
    ASSERT_TRUE(me.ok());
    const xcb_window_t dialog = me.window();
    me.set(dialog, "_NET_WM_NAME", "UTF8_STRING", QByteArray("zarn helper"));
    me.set(dialog, "WM_TRANSIENT_FOR", "WINDOW", uint32_t(owner));
    // The server's word on the process wins over what the window claims.
    me.set(dialog, "_NET_WM_PID", "CARDINAL", uint32_t(p->processId()));
    x.activate(dialog);

    X11WindowSystem real(maxtextlength, x.display().toUtf8());
    const ActiveWindow a = real.sample();
    EXPECT_EQ(a.window, dialog);
    EXPECT_EQ(a.title, "zarn helper");
    EXPECT_EQ(a.pid, ownpid());
    EXPECT_EQ(a.owner, owner);
    EXPECT_EQ(a.ownerpid, p->processId());
    EXPECT_EQ(a.exe, canonical("/usr/bin/xterm"));

    svc.windows = &real;
    takesample();
    EXPECT_EQ(pws, "zarn owner");
    EXPECT_EQ(ws, "zarn helper");
    EXPECT_EQ(lastused, 0);
}

// Without the X-Resource extension a process id is only what a window
// claims: the program knows its own windows by their ids, and a window of
// another program that claims the program's process earns time.
TEST_F(X11Sample, WithoutXResourceTheOwnWindowsAreKnownByTheirIds) {
    XServer x(true, false, {"-extension", "X-Resource"});
    ASSERT_TRUE(x.ok());
    unsigned long foreign = 0;
    xterm(x, "zarn foreign", &foreign);
    ASSERT_NE(foreign, 0u);
    Client me(x.display());
    ASSERT_TRUE(me.ok());
    me.set(foreign, "_NET_WM_PID", "CARDINAL", uint32_t(ownpid()));
    const xcb_window_t own = me.window();
    me.set(own, "_NET_WM_NAME", "UTF8_STRING", QByteArray("zarn own"));
    me.set(own, "_NET_WM_PID", "CARDINAL", uint32_t(ownpid()));
    view.ownwindows << own;
    X11WindowSystem real(maxtextlength, x.display().toUtf8());
    svc.windows = &real;

    // The window manager gives a new window the focus once it manages it,
    // which may come late: the own window has it first, so it takes it
    // from no other later.
    x.activate(own);
    x.activate(foreign);
    ActiveWindow a = real.sample();
    EXPECT_EQ(a.pid, ownpid());
    EXPECT_TRUE(a.pidclaimed);
    takesample();
    ASSERT_EQ(lastused, 1);
    EXPECT_EQ(tasks[1].tasktitle, "zarn foreign");
    const taskrecord credited = tasks[1];

    x.activate(own);
    takesample();
    // Another program's window as a dialog of the program's own.
    me.set(foreign, "WM_TRANSIENT_FOR", "WINDOW", uint32_t(own));
    x.activate(foreign);
    a = real.sample();
    EXPECT_EQ(a.owner, own);
    EXPECT_TRUE(a.ownerpidclaimed);
    takesample();
    EXPECT_EQ(lastused, 1);
    EXPECT_EQ(tasks[1], credited);
}

TEST_F(X11Sample, TitlesAreDecodedAndCleaned) {
    XServer x;
    ASSERT_TRUE(x.ok());
    unsigned long id = 0;
    xterm(x, "zarn café ✓", &id);
    ASSERT_NE(id, 0u);
    x.activate(id);
    Client me(x.display());
    ASSERT_TRUE(me.ok());
    X11WindowSystem real(maxtextlength, x.display().toUtf8());
    svc.windows = &real;

    QByteArray big;
    while (big.size() < 65536)
        big += "0123456789abcdef";
    const struct {
        const char* name;
        QByteArray netwmname; // empty: _NET_WM_NAME removed
        QByteArray wmname;    // empty: WM_NAME left as xterm set it
        QString expected;
    } cases[] = {
        {"as xterm sets it: compound text", {}, {}, "zarn café ✓"},
        {"quotes", "say \"hi\" now", {}, "say /hi/ now"},
        {"embedded NUL", QByteArray("before\0after", 12), {}, "before"},
        {"invalid UTF-8", "caf\xe9 \xff!", {}, "caf\uFFFD \uFFFD!"},
        {"64 KiB", big, {}, QString::fromLatin1(big).left(maxtextlength)},
        {"WM_NAME alone, Latin-1", {}, "caf\xe9", "café"},
        {"compound text in Latin-2", {}, "a\x1b-B\xb1\x1b-A\xe9", "aąé"},
        {"compound text ends at a NUL", {}, QByteArray("\x1b-L\xb4z\0b", 7), "Дz"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.netwmname.isEmpty())
            me.remove(id, "_NET_WM_NAME");
        else
            me.set(id, "_NET_WM_NAME", "UTF8_STRING", c.netwmname);
        if (!c.wmname.isEmpty())
            me.set(id, "WM_NAME", c.wmname.contains('\x1b') ? "COMPOUND_TEXT" : "STRING", c.wmname);
        takesample();
        EXPECT_EQ(pws, c.expected);
        EXPECT_EQ(ws, "");
        EXPECT_EQ(exename, canonical("/usr/bin/xterm"));
    }
}

// xterm sets its title as compound text alone, in the character set of each
// script: each reads back letter for letter, and each is a task of its own.
TEST_F(X11Sample, XtermTitlesInAnyScriptReadBackLetterForLetter) {
    XServer x;
    ASSERT_TRUE(x.ok());
    X11WindowSystem real(maxtextlength, x.display().toUtf8());
    svc.windows = &real;
    const QString titles[] = {"日本語の文書", "Документ", "Ελληνικά"};
    for (const QString& title : titles) {
        SCOPED_TRACE(title.toStdString());
        unsigned long id = 0;
        xterm(x, title, &id);
        ASSERT_NE(id, 0u);
        x.activate(id);
        takesample();
        EXPECT_EQ(pws, title);
        EXPECT_EQ(exename, canonical("/usr/bin/xterm"));
    }
    ASSERT_EQ(lastused, 3);
    for (int k = 1; k <= 3; ++k)
        EXPECT_EQ(tasks[k].tasktitle, titles[k - 1]);
}

// A private X server with one window of the test's own, active, that the
// tick samples: for titles each case sets by hand.
struct OwnWindow {
    OwnWindow() {
        x.activate(window);
        svc.windows = &real;
    }
    bool ok() const { return x.ok() && me.ok(); }

    XServer x;
    Client me{x.display()};
    const xcb_window_t window = me.window();
    X11WindowSystem real{maxtextlength, x.display().toUtf8()};
};

// The kanji 亜 in JIS X 0208, as compound text switched to that set holds it.
QByteArray kanji(int n) {
    return QByteArray("0!").repeated(n);
}

// Where two long texts part, for a failure message that does not print them.
qsizetype parting(const QString& a, const QString& b) {
    qsizetype i = 0;
    while (i < a.size() && i < b.size() && a[i] == b[i])
        ++i;
    return i;
}

// What the bound cuts off a title ends at a whole character, never inside a
// control sequence of compound text, where Xlib would show the sequence's
// bytes or drop the segment before it. _NET_WM_NAME is asked for up to 16 KiB,
// WM_NAME up to 8 KiB; the sample keeps of it what the program keeps.
TEST_F(X11Sample, TitlesCutOffByTheBoundEndAtAWholeCharacter) {
    OwnWindow own;
    ASSERT_TRUE(own.ok());

    const QByteArray jis = "\x1b$(B";
    const QString a = "a", ab = "ab", aki = QString(QChar(0x4E9C)), cross = "✛";
    const struct {
        const char* name;
        QByteArray netwmname, wmname; // one of them
        QString title;                // as the sample reads it
    } cases[] = {
        {"UTF-8 cut inside a character",
         QByteArray(4 * maxtextlength - 1, 'a') + "✓ and more",
         {},
         QString(maxtextlength, 'a')},
        {"a pair of surrogates across the kept length",
         QByteArray(maxtextlength - 1, 'a') + "😀 and more",
         {},
         QString(maxtextlength - 1, 'a')},
        {"invalid bytes beyond the kept length",
         QByteArray(5000, '\xff'),
         {},
         QString(maxtextlength, QChar(0xFFFD))},
        {"compound text cut after an escape",
         {},
         "a" + jis + kanji(4093) + "\x1b%G✓\x1b%@",
         a + aki.repeated(4093)},
        {"cut inside an escape",
         {},
         "ab" + jis + kanji(4092) + "\x1b%G✓\x1b%@",
         ab + aki.repeated(4092)},
        {"cut inside a control sequence",
         {},
         "ab" + jis + kanji(4092) + QByteArray("\x9b") + "1]c",
         ab + aki.repeated(4092)},
        {"cut inside the name of an extended segment's encoding",
         {},
         "a" + jis + kanji(4088) + "\x1b%/1\x80\x8ciso8859-15\x02\xa4",
         a + aki.repeated(4088)},
        {"0x9b within UTF-8 is part of a character",
         {},
         "ab\x1b%G" + QByteArray("✛").repeated(3000) + "\x1b%@",
         ab + cross.repeated(2729)},
        {"a run of two-byte characters longer than Xlib decodes",
         {},
         "a" + jis + kanji(5000),
         a + aki.repeated(4093)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.netwmname.isEmpty())
            own.me.remove(own.window, "_NET_WM_NAME");
        else
            own.me.set(own.window, "_NET_WM_NAME", "UTF8_STRING", c.netwmname);
        if (!c.wmname.isEmpty()) own.me.set(own.window, "WM_NAME", "COMPOUND_TEXT", c.wmname);
        const QString title = QString::fromUtf8(own.real.sample().title);
        EXPECT_TRUE(title == c.title) << "they part at " << parting(title, c.title) << " of "
                                      << title.size() << " and " << c.title.size();
        takesample();
        EXPECT_TRUE(pws == c.title.left(maxtextlength)) << "they part at " << parting(pws, c.title);
    }
}

// However long a title, a sample takes as much of it as of any beyond the bound.
TEST_F(X11Sample, AHugeTitleCostsWhatTheKeptLengthDoes) {
    OwnWindow own;
    ASSERT_TRUE(own.ok());

    const QByteArray text = "0123456789abcdef";
    const QByteArray long64k = text.repeated(4 << 10), huge = text.repeated(4 << 20); // 64 MiB
    for (const auto& [property, type] :
         {std::pair{"_NET_WM_NAME", "UTF8_STRING"}, std::pair{"WM_NAME", "COMPOUND_TEXT"}}) {
        SCOPED_TRACE(property);
        own.me.remove(own.window, "_NET_WM_NAME");
        own.me.set(own.window, property, type, long64k);
        own.real.sample();
        const int64_t bounded = own.real.replybytes();
        EXPECT_LT(bounded, 2 * 4 * maxtextlength);

        own.me.set(own.window, property, type, huge);
        const ActiveWindow a = own.real.sample();
        EXPECT_EQ(own.real.replybytes(), bounded);
        EXPECT_TRUE(huge.startsWith(a.title));
        takesample();
        EXPECT_EQ(pws, QString::fromLatin1(huge.left(maxtextlength)));
    }
}

TEST_F(X11Sample, WindowWithoutProcessOrTitle) {
    // The server knows the process of local clients alone.
    XServer x(true, true);
    ASSERT_TRUE(x.ok());
    Client remote("127.0.0.1" + x.display());
    ASSERT_TRUE(remote.ok());
    const xcb_window_t w = remote.window();
    x.activate(w);

    X11WindowSystem real(maxtextlength, x.display().toUtf8());
    const ActiveWindow a = real.sample();
    EXPECT_EQ(a.window, w);
    EXPECT_EQ(a.title, "");
    EXPECT_EQ(a.pid, 0);
    EXPECT_FALSE(a.pidclaimed);
    EXPECT_EQ(a.exe, std::nullopt);

    svc.windows = &real;
    takesample();
    EXPECT_EQ(pws, "");
    EXPECT_EQ(exename, QString(255, ' '));
    EXPECT_EQ(lastused, 0);
}

TEST_F(X11Sample, WithoutWindowManagerTheFocusWindowIsActive) {
    XServer x(false);
    ASSERT_TRUE(x.ok());
    unsigned long term = 0;
    QProcess* p = xterm(x, "zarn bare", &term);
    ASSERT_NE(term, 0u);
    Client me(x.display());
    ASSERT_TRUE(me.ok());
    const xcb_window_t top = me.window();
    me.set(top, "WM_NAME", "STRING", QByteArray("zarn top"));
    const xcb_window_t inner = me.window(top);
    X11WindowSystem real(maxtextlength, x.display().toUtf8());

    me.focus(term);
    ActiveWindow a = real.sample();
    EXPECT_EQ(a.window, term);
    EXPECT_EQ(a.title, "zarn bare");
    EXPECT_EQ(a.pid, p->processId());
    EXPECT_EQ(a.exe, canonical("/usr/bin/xterm"));

    // Focus inside a window stands for the top-level window it lies in.
    me.focus(inner);
    a = real.sample();
    EXPECT_EQ(a.window, top);
    EXPECT_EQ(a.title, "zarn top");
    // Unless a window manager marked the inner one as a client window of its own.
    me.set(inner, "WM_STATE", "WM_STATE", uint32_t(1));
    EXPECT_EQ(real.sample().window, inner);
    me.remove(inner, "WM_STATE");
    EXPECT_EQ(real.sample().window, top);

    // Focus that follows the pointer: the window under the pointer.
    me.destroy(top);
    x.run("xdotool", {"mousemove", "--window", QString::number(term), "10", "10"});
    me.focus(XCB_INPUT_FOCUS_POINTER_ROOT);
    a = real.sample();
    EXPECT_EQ(a.window, term);

    me.focus(XCB_NONE);
    a = real.sample();
    EXPECT_EQ(a.window, 0u);
    EXPECT_EQ(a.title, "");
}

// A window manager simulated by hand, for the states a real one passes
// through only for an instant.
TEST_F(X11Sample, WindowsThatAreGoneGiveClearOutcomes) {
    XServer x(false);
    ASSERT_TRUE(x.ok());
    Client me(x.display());
    ASSERT_TRUE(me.ok());
    const xcb_window_t gone = me.window();
    me.destroy(gone);
    const xcb_window_t focused = me.window();
    me.set(focused, "WM_NAME", "STRING", QByteArray("zarn focused"));
    me.focus(focused);
    const xcb_window_t other = me.window();
    me.set(other, "WM_NAME", "STRING", QByteArray("zarn other"));
    X11WindowSystem real(maxtextlength, x.display().toUtf8());

    // A manager that died and left its properties behind: the focus decides.
    me.set(me.root(), "_NET_SUPPORTING_WM_CHECK", "WINDOW", gone);
    me.set(me.root(), "_NET_ACTIVE_WINDOW", "WINDOW", other);
    EXPECT_EQ(real.sample().window, focused);

    const xcb_window_t wm = me.window();
    me.set(wm, "_NET_SUPPORTING_WM_CHECK", "WINDOW", wm);
    me.set(me.root(), "_NET_SUPPORTING_WM_CHECK", "WINDOW", wm);
    EXPECT_EQ(real.sample().window, other);

    // The active window is gone.
    me.set(me.root(), "_NET_ACTIVE_WINDOW", "WINDOW", gone);
    ActiveWindow a = real.sample();
    EXPECT_EQ(a.window, 0u);
    EXPECT_EQ(a.title, "");

    // Its owner is gone: the window stands for itself.
    me.set(other, "WM_TRANSIENT_FOR", "WINDOW", gone);
    me.set(me.root(), "_NET_ACTIVE_WINDOW", "WINDOW", other);
    a = real.sample();
    EXPECT_EQ(a.window, other);
    EXPECT_EQ(a.title, "zarn other");
    EXPECT_EQ(a.owner, 0u);
    EXPECT_EQ(a.pid, ownpid());
    EXPECT_EQ(a.exe, ownexepath());

    // No window active.
    me.set(me.root(), "_NET_ACTIVE_WINDOW", "WINDOW", uint32_t(XCB_NONE));
    EXPECT_EQ(real.sample().window, 0u);
}

TEST_F(X11Sample, LostServerGivesEmptySamplesUntilItIsBack) {
    XServer x;
    ASSERT_TRUE(x.ok());
    unsigned long id = 0;
    xterm(x, "zarn before ✓", &id);
    ASSERT_NE(id, 0u);
    x.activate(id);
    X11WindowSystem real(maxtextlength, x.display().toUtf8());
    auto other = std::make_unique<X11WindowSystem>(maxtextlength, x.display().toUtf8());
    // Compound text beyond Latin-1: Xlib's display is open too when the server goes.
    ASSERT_EQ(real.sample().title, "zarn before ✓");
    ASSERT_EQ(other->sample().title, "zarn before ✓");

    x.shutdown();
    other.reset();
    for (int i = 0; i < 2; ++i) {
        const ActiveWindow a = real.sample();
        EXPECT_EQ(a.window, 0u);
        EXPECT_EQ(a.title, "");
        EXPECT_EQ(a.exe, std::nullopt);
    }

    ASSERT_TRUE(x.start());
    xterm(x, "zarn after", &id);
    ASSERT_NE(id, 0u);
    x.activate(id);
    EXPECT_EQ(real.sample().title, "zarn after");
}

// Xlib decodes compound text on a connection of its own: a server that
// refuses it one gives empty samples, as one that does not answer, until it
// lets it in.
TEST_F(X11Sample, ServerRefusingXlibGivesEmptySamplesUntilItLetsItIn) {
    XServer x(true, false, {"-maxclients", "64"});
    ASSERT_TRUE(x.ok());
    unsigned long id = 0;
    xterm(x, "Документ", &id);
    ASSERT_NE(id, 0u);
    x.activate(id);
    X11WindowSystem real(maxtextlength, x.display().toUtf8());
    std::vector<std::unique_ptr<Client>> clients;
    for (;;) {
        auto c = std::make_unique<Client>(x.display());
        if (!c->ok()) break;
        clients.push_back(std::move(c));
        ASSERT_LT(clients.size(), 64u);
    }

    for (int i = 0; i < 2; ++i) {
        const ActiveWindow a = real.sample();
        EXPECT_EQ(a.window, 0u);
        EXPECT_EQ(a.title, "");
    }
    clients.pop_back();
    EXPECT_EQ(QString::fromUtf8(real.sample().title), "Документ");
}

TEST_F(X11Sample, StalledServerGivesAnEmptySampleAndServesAgainAfter) {
    XServer x;
    ASSERT_TRUE(x.ok());
    unsigned long id = 0;
    xterm(x, "zarn stalled", &id);
    ASSERT_NE(id, 0u);
    x.activate(id);
    X11WindowSystem real(maxtextlength, x.display().toUtf8());
    ASSERT_EQ(real.sample().title, "zarn stalled");

    // While nothing changed a sample does not ask: a stalled server changes nothing.
    x.freeze(true);
    EXPECT_EQ(real.sample().title, "zarn stalled");
    x.freeze(false);

    // A change told of before the server stalled: the sample asks, and no answer comes.
    Client me(x.display());
    ASSERT_TRUE(me.ok());
    me.set(id, "_NET_WM_NAME", "UTF8_STRING", QByteArray("zarn retitled"));
    x.freeze(true);
    const ActiveWindow a = real.sample();
    x.freeze(false);
    EXPECT_EQ(a.window, 0u);
    EXPECT_EQ(a.title, "");

    // The stalled sample's late answers are dropped, and the connection serves on.
    for (int i = 0; i < 2; ++i) {
        const ActiveWindow b = real.sample();
        EXPECT_EQ(b.window, id);
        EXPECT_EQ(b.title, "zarn retitled");
    }
}

// Every field alike, and readable in a failure message.
bool same(const ActiveWindow& a, const ActiveWindow& b) {
    return a.window == b.window && a.title == b.title && a.pid == b.pid &&
           a.pidclaimed == b.pidclaimed && a.owner == b.owner && a.ownertitle == b.ownertitle &&
           a.ownerpid == b.ownerpid && a.ownerpidclaimed == b.ownerpidclaimed && a.exe == b.exe;
}

std::string text(const ActiveWindow& a) {
    std::ostringstream o;
    o << std::hex << "window 0x" << a.window << " \"" << a.title.toStdString() << "\" pid "
      << std::dec << a.pid << (a.pidclaimed ? " claimed" : "") << ", owner 0x" << std::hex
      << a.owner << " \"" << a.ownertitle.toStdString() << "\" pid " << std::dec << a.ownerpid
      << (a.ownerpidclaimed ? " claimed" : "") << ", "
      << (a.exe ? a.exe->toStdString() : "no program file");
    return o.str();
}

// Without a change no round trip; a change to what a sample reads brings
// one, a change to anything else none. An owner named but gone is asked for
// on every sample: a window made later under its id would not be told of.
TEST_F(X11Sample, ASampleAsksOnlyAfterAChangeToWhatItReads) {
    OwnWindow own;
    ASSERT_TRUE(own.ok());
    const xcb_window_t probe = own.me.window(XCB_NONE, false);
    const xcb_window_t owner = own.me.window();
    own.me.set(owner, "_NET_WM_NAME", "UTF8_STRING", QByteArray("zarn owner"));
    own.me.set(own.window, "_NET_WM_NAME", "UTF8_STRING", QByteArray("zarn own"));
    // The window manager makes a new window active.
    own.x.activate(own.window);
    ASSERT_TRUE(own.me.settle(probe));
    ASSERT_EQ(own.real.sample().title, "zarn own");
    EXPECT_GT(own.real.roundtrips(), 0);

    enum Then { unchanged, changed, changedandgone };
    const auto sample = [&](const char* what, Then then) {
        SCOPED_TRACE(what);
        ASSERT_TRUE(own.me.settle(probe));
        const ActiveWindow a = own.real.sample();
        EXPECT_EQ(own.real.roundtrips() > 0, then != unchanged);
        EXPECT_TRUE(same(a, own.real.query())) << text(a);
        const ActiveWindow again = own.real.sample();
        EXPECT_EQ(own.real.roundtrips() > 0, then == changedandgone);
        EXPECT_TRUE(same(again, a)) << text(again);
    };
    sample("nothing", unchanged);
    own.me.set(own.window, "WM_CLASS", "STRING", QByteArray("zarn\0Zarn", 9));
    sample("a property a sample does not read", unchanged);
    own.me.set(own.window, "_NET_WM_NAME", "UTF8_STRING", QByteArray("zarn retitled"));
    sample("its title", changed);
    own.me.set(owner, "_NET_WM_NAME", "UTF8_STRING", QByteArray("zarn owner again"));
    sample("the title of a window that is not its owner yet", unchanged);
    own.me.set(own.window, "WM_TRANSIENT_FOR", "WINDOW", uint32_t(owner));
    sample("its owner", changed);
    own.me.set(owner, "WM_NAME", "STRING", QByteArray("zarn owner's other title"));
    sample("its owner's other title", changed);
    own.me.destroy(owner);
    sample("its owner gone", changedandgone);
    own.me.remove(own.window, "WM_TRANSIENT_FOR");
    sample("no owner", changed);
    const xcb_window_t other = own.me.window();
    own.me.set(other, "_NET_WM_NAME", "UTF8_STRING", QByteArray("zarn other"));
    own.x.activate(other);
    sample("another window active", changed);
    EXPECT_EQ(own.real.sample().title, "zarn other");
    own.me.set(own.window, "_NET_WM_NAME", "UTF8_STRING", QByteArray("zarn not active"));
    sample("the title of the window that was active", unchanged);
}

// A title that changes at every sample (a clock in seconds) is read at each
// one, right every time, and not listened to in between: its changes would
// wake the program between the ticks. Once it stands still, a sample asks
// once more and then no more, and its next change is heard of again. While
// it is read, another window made active is seen at once.
TEST_F(X11Sample, ATitleChangingAtEverySampleIsReadAndNotListenedTo) {
    OwnWindow own;
    ASSERT_TRUE(own.ok());
    const xcb_window_t probe = own.me.window(XCB_NONE, false);
    const auto connection = XConnection::open(own.x.display().toUtf8());
    ASSERT_TRUE(connection);
    const xcb_atom_t netname = own.me.atom("_NET_WM_NAME");
    int heard = 0; // changes of the title told of
    QObject::connect(connection.get(), &XConnection::event, [&](const xcb_generic_event_t* e) {
        const auto* p = reinterpret_cast<const xcb_property_notify_event_t*>(e);
        if ((e->response_type & 0x7f) == XCB_PROPERTY_NOTIFY && p->window == own.window &&
            p->atom == netname)
            ++heard;
    });
    X11WindowSystem real(maxtextlength, [connection] { return connection; });
    const auto retitle = [&](int n) {
        own.me.set(own.window, "_NET_WM_NAME", "UTF8_STRING",
                   QByteArray("zarn ") + QByteArray::number(n));
        ASSERT_TRUE(own.me.settle(probe));
    };
    retitle(0);
    own.x.activate(own.window);
    ASSERT_TRUE(own.me.settle(probe));
    ASSERT_EQ(real.sample().title, "zarn 0");
    for (int n = 1; n <= 6; ++n) {
        SCOPED_TRACE(n);
        const int before = heard;
        retitle(n);
        EXPECT_EQ(real.sample().title, "zarn " + QByteArray::number(n));
        // Heard of up to the second change; from then on read, the root
        // telling that the window is still the active one: one round trip.
        EXPECT_EQ(heard - before, n <= 2 ? 1 : 0);
        EXPECT_EQ(real.roundtrips(), n <= 2 ? 2 : 1);
    }
    ASSERT_TRUE(own.me.settle(probe));
    EXPECT_EQ(real.sample().title, "zarn 6");
    EXPECT_GT(real.roundtrips(), 0);
    EXPECT_EQ(real.sample().title, "zarn 6");
    EXPECT_GT(real.roundtrips(), 0);
    EXPECT_EQ(real.sample().title, "zarn 6");
    EXPECT_EQ(real.roundtrips(), 0);
    const int before = heard;
    retitle(7);
    EXPECT_EQ(real.sample().title, "zarn 7");
    EXPECT_EQ(heard - before, 1);
    EXPECT_EQ(real.sample().title, "zarn 7");
    EXPECT_EQ(real.roundtrips(), 0);
    for (int n = 8; n <= 10; ++n) {
        retitle(n);
        ASSERT_EQ(real.sample().title, "zarn " + QByteArray::number(n));
    }
    const xcb_window_t other = own.me.window();
    own.me.set(other, "_NET_WM_NAME", "UTF8_STRING", QByteArray("zarn other"));
    own.x.activate(other);
    ASSERT_TRUE(own.me.settle(probe));
    const ActiveWindow a = real.sample();
    EXPECT_EQ(a.title, "zarn other");
    EXPECT_TRUE(same(a, real.query())) << text(a);
}

// The server gives the id range of a client that ended to the next one, so
// a window gone comes back under its id: an active window, an owner or a
// window manager's window named but gone is looked for again on every sample.
TEST_F(X11Sample, AWindowBackUnderTheIdOfOneGoneIsSeen) {
    XServer x(false);
    ASSERT_TRUE(x.ok());
    Client me(x.display());
    ASSERT_TRUE(me.ok());
    const xcb_window_t wm = me.window(XCB_NONE, false);
    me.set(wm, "_NET_SUPPORTING_WM_CHECK", "WINDOW", uint32_t(wm));
    me.set(me.root(), "_NET_SUPPORTING_WM_CHECK", "WINDOW", uint32_t(wm));
    const xcb_window_t dialog = me.window();
    me.set(dialog, "_NET_WM_NAME", "UTF8_STRING", QByteArray("zarn dialog"));
    const xcb_window_t focused = me.window();
    me.focus(focused);
    X11WindowSystem real(maxtextlength, x.display().toUtf8());

    constexpr xcb_window_t theirs = 1; // the other client's window
    struct Sample {
        xcb_window_t window, owner;
    };
    const struct {
        const char* name;
        std::function<void(xcb_window_t w)> role; // gives the other client's window its role
        bool manager;                             // the window names itself as the manager's
        Sample before, gone, back;
    } cases[] = {
        {"active",
         [&](xcb_window_t w) { me.set(me.root(), "_NET_ACTIVE_WINDOW", "WINDOW", uint32_t(w)); },
         false,
         {theirs, 0},
         {0, 0},
         {theirs, 0}},
        {"owner",
         [&](xcb_window_t w) {
             me.set(me.root(), "_NET_ACTIVE_WINDOW", "WINDOW", uint32_t(dialog));
             me.set(dialog, "WM_TRANSIENT_FOR", "WINDOW", uint32_t(w));
         },
         false,
         {dialog, theirs},
         {dialog, 0},
         {dialog, theirs}},
        {"window manager",
         [&](xcb_window_t w) {
             me.remove(dialog, "WM_TRANSIENT_FOR");
             me.set(me.root(), "_NET_SUPPORTING_WM_CHECK", "WINDOW", uint32_t(w));
         },
         true,
         {dialog, 0},
         {focused, 0},
         {dialog, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        xcb_window_t w = XCB_NONE;
        const auto expect = [&](const char* when, Sample e) {
            SCOPED_TRACE(when);
            const auto resolve = [&](xcb_window_t v) { return v == theirs ? w : v; };
            const ActiveWindow a = real.sample();
            EXPECT_TRUE(same(a, real.query())) << text(a);
            EXPECT_EQ(a.window, resolve(e.window));
            EXPECT_EQ(a.owner, resolve(e.owner));
        };
        // Only the other client's own window changes when it comes back.
        const auto make = [&](Client& other) {
            w = other.window();
            other.set(w, "_NET_WM_NAME", "UTF8_STRING", QByteArray("zarn theirs"));
            if (c.manager) other.set(w, "_NET_SUPPORTING_WM_CHECK", "WINDOW", uint32_t(w));
            return w;
        };
        auto other = std::make_unique<Client>(x.display());
        make(*other);
        c.role(w);
        expect("before", c.before);

        other.reset();
        ASSERT_TRUE(waitfor([&] { return !me.exists(w); }));
        expect("gone", c.gone);

        const xcb_window_t first = w;
        other = std::make_unique<Client>(x.display());
        ASSERT_EQ(make(*other), first) << "the id came back";
        expect("back", c.back);
    }
}

// A desktop that random steps change in every order: windows of two clients
// made, mapped, unmapped and destroyed (the second client's all at once, as
// when a program ends), retitled in either property, made transient for one
// another, for a window gone, for the root or for themselves, activated
// through the window manager or by setting the root's property by hand,
// focused, claimed for another process. Without a window manager also moved
// into one another, marked as top-level windows, and a manager's word set on
// the root by hand, alive, dead or lying.
class RandomDesktop {
  public:
    RandomDesktop(XServer& x, bool windowmanager, uint32_t seed)
        : wm_(windowmanager), rng_(seed), a_(x.display()),
          b_(std::make_unique<Client>(x.display())) {}
    bool ok() const { return a_.ok() && b_->ok(); }

    // One random step; now is the sample before it, so that steps fall on the
    // active window and its owner often. What it was, for a failure message.
    std::string step(const ActiveWindow& now) {
        static const char* const names[] = {
            "create",         "a child",           "map or unmap",        "destroy",
            "retitle",        "transient",         "claim a process",     "activate",
            "focus",          "move the pointer",  "a property not read", "end the second client",
            "mark top-level", "move into another", "a manager by hand"};
        const int kind = pick(wm_ ? 12 : 15);
        switch (kind) {
        case 0: create(); break;
        case 1: child(); break;
        case 2:
            if (auto w = any()) client(w).map(w, pick(2) == 0);
            break;
        case 3: destroy(focal(now)); break;
        case 4: retitle(focal(now)); break;
        case 5: transient(focal(now)); break;
        case 6: claim(focal(now)); break;
        case 7: activate(); break;
        case 8: focus(); break;
        case 9: a_.warp(int16_t(pick(1280)), int16_t(pick(1024))); break;
        case 10:
            if (auto w = focal(now)) client(w).set(w, "WM_CLASS", "STRING", QByteArray("zarn"));
            break;
        case 11: endsecond(); break;
        case 12:
            if (auto w = any()) mark(w);
            break;
        case 13:
            if (auto w = any())
                if (auto p = any()) client(w).reparent(w, p);
            break;
        case 14: manager(); break;
        }
        return names[kind];
    }
    // Waits for the window manager to be done with the step: what it does
    // in answer to the step may bring it more to do, so until the root and
    // the focus stand as they stood before its last turn.
    bool settle() {
        if (!wm_) return true;
        if (!probe_) probe_ = a_.window(XCB_NONE, false);
        for (int i = 0; i < 50; ++i) {
            const auto was = state();
            if (!a_.settle(probe_)) return false;
            if (state() == was) return true;
        }
        return false;
    }
    std::array<uint32_t, 3> state() { return a_.rootstate(); }

  private:
    struct Win {
        xcb_window_t id;
        bool second; // of the client that ends now and then
    };
    int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng_); }
    Client& client(xcb_window_t w) {
        for (const Win& x : alive_)
            if (x.id == w && x.second) return *b_;
        return a_;
    }
    // A window alive, or now and then one gone; 0 when there is none.
    xcb_window_t any() {
        if (!gone_.empty() && pick(8) == 0) return gone_[size_t(pick(int(gone_.size())))];
        if (alive_.empty()) return 0;
        return alive_[size_t(pick(int(alive_.size())))].id;
    }
    xcb_window_t focal(const ActiveWindow& now) {
        const int k = pick(4);
        if (k == 0 && now.window) return now.window;
        if (k == 1 && now.owner) return now.owner;
        return any();
    }
    void create() {
        if (alive_.size() >= 10) return destroy(any());
        const bool second = pick(3) == 0;
        Client& c = second ? *b_ : a_;
        const xcb_window_t w = c.window(XCB_NONE, pick(4) != 0);
        // Apart, mostly, so that the pointer's moves change the window under it.
        c.move(w, pick(1100), pick(900));
        alive_.push_back({w, second});
        if (pick(3) != 0) retitle(w);
        if (pick(4) == 0) transient(w);
    }
    void child() {
        const xcb_window_t parent = any();
        if (!parent) return;
        Client& c = client(parent);
        const xcb_window_t w = c.window(parent);
        c.move(w, pick(100), pick(50));
        alive_.push_back({w, &c == b_.get()});
    }
    void destroy(xcb_window_t w) {
        if (!w) return;
        client(w).destroy(w);
        // Its children die with it: they are taken for alive, and fail.
        std::erase_if(alive_, [w](const Win& x) { return x.id == w; });
        gone_.push_back(w);
    }
    void retitle(xcb_window_t w) {
        if (!w) return;
        static const char* const utf8[] = {"", "zarn ✓", "Документ", "say \"hi\"", "日本語", "a"};
        static const char* const latin1[] = {"", "plain", "caf\xe9", "b"};
        Client& c = client(w);
        switch (pick(4)) {
        case 0: c.set(w, "_NET_WM_NAME", "UTF8_STRING", QByteArray(utf8[pick(6)])); break;
        case 1: c.remove(w, "_NET_WM_NAME"); break;
        case 2: c.set(w, "WM_NAME", "STRING", QByteArray(latin1[pick(4)])); break;
        case 3: c.remove(w, "WM_NAME"); break;
        }
    }
    void transient(xcb_window_t w) {
        if (!w) return;
        Client& c = client(w);
        switch (pick(4)) {
        case 0: c.remove(w, "WM_TRANSIENT_FOR"); break;
        case 1: c.set(w, "WM_TRANSIENT_FOR", "WINDOW", uint32_t(pick(2) ? c.root() : w)); break;
        default:
            if (auto o = any()) c.set(w, "WM_TRANSIENT_FOR", "WINDOW", uint32_t(o));
        }
    }
    void claim(xcb_window_t w) {
        if (!w) return;
        if (pick(2))
            client(w).set(w, "_NET_WM_PID", "CARDINAL", uint32_t(1 + pick(2)));
        else
            client(w).remove(w, "_NET_WM_PID");
    }
    void activate() {
        const xcb_window_t w = pick(6) == 0 ? XCB_NONE : any();
        const int k = pick(6);
        if (k == 0)
            a_.remove(a_.root(), "_NET_ACTIVE_WINDOW");
        else if (wm_ && k > 2)
            a_.activate(w);
        else
            a_.set(a_.root(), "_NET_ACTIVE_WINDOW", "WINDOW", uint32_t(w));
    }
    void focus() {
        const int k = pick(6);
        a_.focus(k == 0   ? xcb_window_t(XCB_NONE)
                 : k == 1 ? xcb_window_t(XCB_INPUT_FOCUS_POINTER_ROOT)
                          : any());
    }
    void mark(xcb_window_t w) {
        if (pick(2))
            client(w).set(w, "WM_STATE", "WM_STATE", uint32_t(1));
        else
            client(w).remove(w, "WM_STATE");
    }
    // The second client ends: the server destroys its windows all at once.
    void endsecond() {
        for (const Win& x : alive_)
            if (x.second) gone_.push_back(x.id);
        std::erase_if(alive_, [](const Win& x) { return x.second; });
        b_ = std::make_unique<Client>(a_.display());
    }
    // A manager by hand: a window that names itself, one gone, one that
    // names another, or none.
    void manager() {
        const xcb_window_t root = a_.root();
        switch (pick(4)) {
        case 0: {
            const xcb_window_t m = a_.window(XCB_NONE, false);
            alive_.push_back({m, false});
            a_.set(m, "_NET_SUPPORTING_WM_CHECK", "WINDOW", uint32_t(m));
            a_.set(root, "_NET_SUPPORTING_WM_CHECK", "WINDOW", uint32_t(m));
            break;
        }
        case 1:
            if (auto m = any()) a_.set(root, "_NET_SUPPORTING_WM_CHECK", "WINDOW", uint32_t(m));
            break;
        case 2:
            if (auto m = any())
                client(m).set(m, "_NET_SUPPORTING_WM_CHECK", "WINDOW", uint32_t(any()));
            break;
        case 3: a_.remove(root, "_NET_SUPPORTING_WM_CHECK"); break;
        }
    }

    bool wm_;
    std::mt19937 rng_;
    Client a_;
    std::unique_ptr<Client> b_;
    xcb_window_t probe_ = XCB_NONE;
    std::vector<Win> alive_;
    std::vector<xcb_window_t> gone_;
};

// The seed of a random test: ZARN_SEED when set, to repeat a run.
uint32_t testseed() {
    const QByteArray given = qgetenv("ZARN_SEED");
    const uint32_t seed = given.isEmpty() ? std::random_device{}() : given.toUInt();
    std::cout << "seed " << seed << " (ZARN_SEED=" << seed << " repeats this run)" << std::endl;
    ::testing::Test::RecordProperty("seed", std::to_string(seed));
    return seed;
}

// After every step the sample, which asks the server only after an event
// told of a change, is what a fresh query gives; and many samples did not ask.
void samplesfollowrandomsteps(bool windowmanager) {
    const uint32_t seed = testseed();
    SCOPED_TRACE("seed " + std::to_string(seed));
    XServer x(windowmanager);
    ASSERT_TRUE(x.ok());
    RandomDesktop desktop(x, windowmanager, seed);
    ASSERT_TRUE(desktop.ok());
    X11WindowSystem real(maxtextlength, x.display().toUtf8());
    constexpr int steps = 400;
    int kept = 0;
    ActiveWindow now = real.sample();
    for (int i = 0; i < steps && !::testing::Test::HasFailure(); ++i) {
        const std::string what = "step " + std::to_string(i) + ", " + desktop.step(now);
        ASSERT_TRUE(desktop.settle()) << what;
        // A query before the sample reads in every event sent before it; one
        // after tells whether anything (the server ending a client, the
        // window manager) changed in between, and the comparison is made again.
        bool compared = false;
        for (int attempt = 0; attempt < 100 && !compared; ++attempt) {
            const auto was = desktop.state();
            const ActiveWindow before = real.query();
            now = real.sample();
            const bool asked = real.roundtrips() > 0;
            if (!same(real.query(), before) || desktop.state() != was) {
                usleep(1000);
                ASSERT_TRUE(desktop.settle()) << what;
                continue;
            }
            compared = true;
            kept += asked ? 0 : 1;
            EXPECT_TRUE(same(now, before))
                << what << "\n sample: " << text(now) << (asked ? " (asked)" : " (kept)")
                << "\n  fresh: " << text(before);
        }
        ASSERT_TRUE(compared) << what << ": the desktop never stood still";
    }
    std::cout << kept << " of " << steps << " samples did not ask" << std::endl;
    EXPECT_GT(kept, steps / 20);
}

TEST_F(X11Sample, SamplesFollowRandomStepsUnderAWindowManager) {
    samplesfollowrandomsteps(true);
}

TEST_F(X11Sample, SamplesFollowRandomStepsWithoutAWindowManager) {
    samplesfollowrandomsteps(false);
}

TEST_F(X11Sample, NoServerGivesEmptySamples) {
    X11WindowSystem real(maxtextlength, ":none");
    svc.windows = &real;
    takesample();
    EXPECT_EQ(wh, 0u);
    EXPECT_EQ(pws, "");
    EXPECT_EQ(lastused, 0);
}

} // namespace
