// The X11 window system against a real X server: xterm and wish windows, and
// windows of the test's own whose properties each case sets by hand.
#include "core/sampling.h"
#include "core/state.h"
#include "platform/fileio.h"
#include "platform/x11windowsystem.h"
#include "support/fixture.h"
#include "support/xserver.h"

#include <QFileInfo>

#include <xcb/xcb.h>

#include <cstring>

namespace {

// An X client of the test's own, for windows with exactly the properties a
// case needs; the server credits them to this process.
class Client {
  public:
    explicit Client(const QString& display) {
        c_ = xcb_connect(display.toUtf8().constData(), nullptr);
        if (!xcb_connection_has_error(c_))
            root_ = xcb_setup_roots_iterator(xcb_get_setup(c_)).data->root;
    }
    ~Client() { xcb_disconnect(c_); }
    Client(const Client&) = delete;
    Client& operator=(const Client&) = delete;

    bool ok() const { return root_ != XCB_NONE && !xcb_connection_has_error(c_); }
    xcb_window_t root() const { return root_; }

    xcb_atom_t atom(const char* name) {
        auto r = xcb_intern_atom_reply(c_, xcb_intern_atom(c_, 0, uint16_t(strlen(name)), name),
                                       nullptr);
        const xcb_atom_t a = r ? r->atom : XCB_NONE;
        free(r);
        return a;
    }
    // A window, mapped; with a parent other than the root, a child inside it.
    xcb_window_t window(xcb_window_t parent = XCB_NONE) {
        const xcb_window_t w = xcb_generate_id(c_);
        xcb_create_window(c_, XCB_COPY_FROM_PARENT, w, parent ? parent : root_, 0, 0, 200, 100, 0,
                          XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, 0, nullptr);
        xcb_map_window(c_, w);
        sync();
        return w;
    }
    void set(xcb_window_t w, const char* property, const char* type, const QByteArray& bytes) {
        xcb_change_property(c_, XCB_PROP_MODE_REPLACE, w, atom(property), atom(type), 8,
                            uint32_t(bytes.size()), bytes.constData());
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
    void focus(xcb_window_t w) {
        xcb_set_input_focus(c_, XCB_INPUT_FOCUS_NONE, w, XCB_CURRENT_TIME);
        sync();
    }
    // Waits until the server has carried out every request sent so far.
    void sync() { free(xcb_get_input_focus_reply(c_, xcb_get_input_focus(c_), nullptr)); }

  private:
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

    X11WindowSystem real(x.display().toUtf8());
    const ActiveWindow a = real.sample();
    EXPECT_EQ(a.window, id);
    EXPECT_EQ(a.title, "zarn plain");
    EXPECT_EQ(a.pid, p->processId());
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
    QProcess* wish = x.spawn("wish", {});
    wish->write("wm title . {zarn main}\n"
                "toplevel .d\n"
                "wm title .d {zarn dialog}\n"
                "wm transient .d .\n");
    const unsigned long main = x.waitwindow("zarn main");
    const unsigned long dialog = x.waitwindow("zarn dialog");
    ASSERT_NE(main, 0u);
    ASSERT_NE(dialog, 0u);
    x.activate(dialog);

    X11WindowSystem real(x.display().toUtf8());
    const ActiveWindow a = real.sample();
    EXPECT_EQ(a.window, dialog);
    EXPECT_EQ(a.owner, main);
    EXPECT_EQ(a.ownertitle, "zarn main");
    EXPECT_EQ(a.ownerpid, wish->processId());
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
    QProcess* wish = x.spawn("wish", {});
    wish->write("wm title . {zarn main}\n"
                "toplevel .d\n"
                "wm title .d {zarn dialog}\n"
                "wm transient .d .\n");
    const unsigned long main = x.waitwindow("zarn main");
    const unsigned long dialog = x.waitwindow("zarn dialog");
    ASSERT_NE(main, 0u);
    ASSERT_NE(dialog, 0u);
    x.activate(main);

    X11WindowSystem real(x.display().toUtf8());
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

    X11WindowSystem real(x.display().toUtf8());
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

TEST_F(X11Sample, TitlesComeWholeAndAreCleaned) {
    XServer x;
    ASSERT_TRUE(x.ok());
    unsigned long id = 0;
    xterm(x, "zarn café ✓", &id);
    ASSERT_NE(id, 0u);
    x.activate(id);
    Client me(x.display());
    ASSERT_TRUE(me.ok());
    X11WindowSystem real(x.display().toUtf8());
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
        {"compound text in Latin-2", {}, "a\x1b-B\xb1\x1b-A\xe9", "a\uFFFDé"},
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

TEST_F(X11Sample, WindowWithoutProcessOrTitle) {
    // The server knows the process of local clients alone.
    XServer x(true, true);
    ASSERT_TRUE(x.ok());
    Client remote("127.0.0.1" + x.display());
    ASSERT_TRUE(remote.ok());
    const xcb_window_t w = remote.window();
    x.activate(w);

    X11WindowSystem real(x.display().toUtf8());
    const ActiveWindow a = real.sample();
    EXPECT_EQ(a.window, w);
    EXPECT_EQ(a.title, "");
    EXPECT_EQ(a.pid, 0);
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
    X11WindowSystem real(x.display().toUtf8());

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
    X11WindowSystem real(x.display().toUtf8());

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
    xterm(x, "zarn before", &id);
    ASSERT_NE(id, 0u);
    x.activate(id);
    X11WindowSystem real(x.display().toUtf8());
    ASSERT_EQ(real.sample().title, "zarn before");

    x.shutdown();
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

TEST_F(X11Sample, StalledServerGivesAnEmptySampleAndServesAgainAfter) {
    XServer x;
    ASSERT_TRUE(x.ok());
    unsigned long id = 0;
    xterm(x, "zarn stalled", &id);
    ASSERT_NE(id, 0u);
    x.activate(id);
    X11WindowSystem real(x.display().toUtf8());
    ASSERT_EQ(real.sample().title, "zarn stalled");

    x.freeze(true);
    const ActiveWindow a = real.sample();
    x.freeze(false);
    EXPECT_EQ(a.window, 0u);
    EXPECT_EQ(a.title, "");

    // The stalled sample's late answers are dropped, and the connection serves on.
    for (int i = 0; i < 2; ++i) {
        const ActiveWindow b = real.sample();
        EXPECT_EQ(b.window, id);
        EXPECT_EQ(b.title, "zarn stalled");
    }
}

TEST_F(X11Sample, NoServerGivesEmptySamples) {
    X11WindowSystem real(":none");
    svc.windows = &real;
    takesample();
    EXPECT_EQ(wh, 0u);
    EXPECT_EQ(pws, "");
    EXPECT_EQ(lastused, 0);
}

} // namespace
