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

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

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
    X11WindowSystem real(maxtextlength, ":none");
    svc.windows = &real;
    takesample();
    EXPECT_EQ(wh, 0u);
    EXPECT_EQ(pws, "");
    EXPECT_EQ(lastused, 0);
}

} // namespace
