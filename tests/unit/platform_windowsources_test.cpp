// Which window sources a session gets to try, in which order, from what its
// probes found.
#include "platform/windowsources/windowsources.h"
#include "support/fakes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::string names(const std::vector<const WindowSourceRow*>& order) {
    std::string out;
    for (const WindowSourceRow* row : order)
        out += (out.empty() ? "" : " ") + row->name.toStdString();
    return out;
}

} // namespace

TEST(WindowSourcesTest, TheDesktopsOffersDecideTheOrder) {
    struct Case {
        const char* what;
        QByteArray type;
        // W $WAYLAND_DISPLAY, D $DISPLAY, S $SWAYSOCK, G GNOME Shell and
        // K KWin on the bus, M the wlr manager in the registry
        const char* offered;
        const char* order;
        QByteArray forced = {};
    };
    const std::vector<Case> cases = {
        {"GNOME on Xorg, the shell on the bus", "x11", "DG", "x11"},
        {"an X11 session with a Wayland display left over", "x11", "WDSM", "x11"},
        {"an X11 session without a display", "x11", "", ""},
        {"no session type, a display only", "", "D", "x11"},
        {"startx from a console login", "tty", "D", "x11"},
        {"GNOME on Wayland", "wayland", "WDG", "gnome x11"},
        {"Plasma on Wayland", "wayland", "WDK", "kwin x11"},
        {"both shells' names on the bus", "wayland", "WDGK", "gnome kwin x11"},
        {"sway", "wayland", "WDSM", "sway wlr x11"},
        {"sway without Xwayland", "wayland", "WSM", "sway wlr"},
        {"another wlroots compositor", "wayland", "WDM", "wlr x11"},
        {"a compositor with none of them", "wayland", "WD", "x11"},
        {"a compositor with none of them and no Xwayland", "wayland", "W", ""},
        {"sway from a console login", "tty", "WDSM", "sway wlr x11"},
        {"a Wayland display and no session type", "", "WM", "wlr"},
        {"nothing at all", "", "", ""},
        {"forced in an X11 session", "x11", "D", "wlr", "wlr"},
        {"forced, in any case", "wayland", "WDSGKM", "kwin", "KWin"},
        {"forced to a source the session lacks", "wayland", "WD", "gnome", "gnome"},
        {"a forced name that names none", "wayland", "WDSM", "sway wlr x11", "mir"},
    };
    for (const Case& c : cases) {
        const QByteArray offered = c.offered;
        const DesktopOffers o{.sessiontype = c.type,
                              .forced = c.forced,
                              .waylanddisplay = offered.contains('W'),
                              .x11display = offered.contains('D'),
                              .swaysock = offered.contains('S'),
                              .gnomeshell = offered.contains('G'),
                              .kwin = offered.contains('K'),
                              .wlrmanager = offered.contains('M')};
        EXPECT_EQ(names(windowsourceorder(windowsourcetable(), o)), c.order) << c.what;
    }
}

// A new compositor is one row; a source that stops is replaced by the first
// that works then, and what a row cannot see is said with the source's status.
TEST(WindowSourcesTest, ARowAddedIsChosenAndASourceThatStopsIsReplaced) {
    WindowSourceTable table = windowsourcetable();
    FakeSource* made = nullptr;
    int tries = 0;
    table.insert(table.begin(),
                 {"mir", [](const DesktopOffers& o) { return o.wayland(); },
                  [&](Desktop&, const SourceSettings&) -> std::unique_ptr<WindowSource> {
                      ++tries;
                      auto source = std::make_unique<FakeSource>("Mir window");
                      made = source.get();
                      return source;
                  },
                  "its dialogs"});
    Desktop desktop(DesktopOffers{.sessiontype = "wayland"});
    ChosenWindowSystem w(desktop, {80}, table);
    EXPECT_EQ(w.sourcename(), "mir");
    EXPECT_EQ(w.sample().title, "Mir window");
    EXPECT_EQ(w.status(), "fake; but its dialogs");

    // It stops: the next sample makes it anew, the first row offered.
    made->works = false;
    EXPECT_EQ(w.sample().title, "Mir window");
    EXPECT_EQ(tries, 2);
}

// While no source works, the table is tried again only after a back-off.
TEST(WindowSourcesTest, WithoutASourceTheTableIsTriedWithABackoff) {
    int tries = 0;
    const WindowSourceTable table = {
        {"gone", [](const DesktopOffers&) { return true; },
         [&](Desktop&, const SourceSettings&) -> std::unique_ptr<WindowSource> {
             ++tries;
             return nullptr;
         }}};
    Desktop desktop(DesktopOffers{});
    ChosenWindowSystem w(desktop, {80}, table);
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ(w.sample().window, 0u);
    EXPECT_EQ(tries, 1);
    EXPECT_EQ(w.sourcename(), "none");
}

TEST(WindowSourcesTest, ATitleIsKeptAsTheX11SourceAsksForIt) {
    const struct {
        QByteArray title;
        int length;
        QByteArray kept;
    } cases[] = {
        {"Editor", 2, "Editor"},                     // within 4 bytes a character
        {QByteArray(9, 'a'), 2, QByteArray(8, 'a')}, // cut at 4 bytes a character
        {"abcdef\xc3\xa9", 2, "abcdef\xc3\xa9"},     // eight bytes, the last character whole
        {"abcdefg\xc3\xa9", 2, "abcdefg"},           // a lead byte cut from its character goes
        {"abcde\xf0\x9f\x98\x80", 2, "abcde"},       // and three bytes of four
        {"", 0, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(keptitle(c.title, c.length), c.kept) << c.title.toStdString();
}
