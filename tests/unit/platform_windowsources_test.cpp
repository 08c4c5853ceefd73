// Which window sources a session gets to try, in which order, from what its
// probes found.
#include "platform/windowsources/windowsources.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using K = WindowSourceKind;

std::string names(const std::vector<K>& order) {
    std::string out;
    for (K k : order)
        out += (out.empty() ? "" : " ") + windowsourcename(k).toStdString();
    return out;
}

} // namespace

TEST(WindowSourcesTest, TheSessionsOffersDecideTheOrder) {
    struct Case {
        const char* what;
        QByteArray type;
        // W $WAYLAND_DISPLAY, D $DISPLAY, S $SWAYSOCK, G GNOME Shell and
        // K KWin on the bus, M the wlr manager in the registry
        const char* offered;
        std::vector<K> order;
        QByteArray forced = {};
    };
    const std::vector<Case> cases = {
        {"GNOME on Xorg, the shell on the bus", "x11", "DG", {K::x11}},
        {"an X11 session with a Wayland display left over", "x11", "WDSM", {K::x11}},
        {"an X11 session without a display", "x11", "", {}},
        {"no session type, a display only", "", "D", {K::x11}},
        {"startx from a console login", "tty", "D", {K::x11}},
        {"GNOME on Wayland", "wayland", "WDG", {K::gnome, K::x11}},
        {"Plasma on Wayland", "wayland", "WDK", {K::kwin, K::x11}},
        {"both shells' names on the bus", "wayland", "WDGK", {K::gnome, K::kwin, K::x11}},
        {"sway", "wayland", "WDSM", {K::sway, K::wlr, K::x11}},
        {"sway without Xwayland", "wayland", "WSM", {K::sway, K::wlr}},
        {"another wlroots compositor", "wayland", "WDM", {K::wlr, K::x11}},
        {"a compositor with none of them", "wayland", "WD", {K::x11}},
        {"a compositor with none of them and no Xwayland", "wayland", "W", {}},
        {"sway from a console login", "tty", "WDSM", {K::sway, K::wlr, K::x11}},
        {"a Wayland display and no session type", "", "WM", {K::wlr}},
        {"nothing at all", "", "", {}},
        {"forced in an X11 session", "x11", "D", {K::wlr}, "wlr"},
        {"forced, in any case", "wayland", "WDSGKM", {K::kwin}, "KWin"},
        {"forced to a source the session lacks", "wayland", "WD", {K::gnome}, "gnome"},
        {"a forced name that names none", "wayland", "WDSM", {K::sway, K::wlr, K::x11}, "mir"},
    };
    for (const Case& c : cases) {
        const QByteArray offered = c.offered;
        SessionOffers s;
        s.sessiontype = c.type;
        s.waylanddisplay = offered.contains('W');
        s.x11display = offered.contains('D');
        s.swaysock = offered.contains('S');
        s.gnomeshell = offered.contains('G');
        s.kwin = offered.contains('K');
        s.wlrmanager = offered.contains('M');
        s.forced = c.forced;
        EXPECT_EQ(names(windowsourceorder(s)), names(c.order)) << c.what;
    }
}

TEST(WindowSourcesTest, EachNameNamesItsKind) {
    for (K k : {K::x11, K::gnome, K::kwin, K::sway, K::wlr})
        EXPECT_EQ(windowsourcenamed(windowsourcename(k).toUtf8()), k);
    EXPECT_EQ(windowsourcenamed(""), std::nullopt);
    EXPECT_EQ(windowsourcenamed("x"), std::nullopt);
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
