// The restored main window on a real X server: a merge dragged with Ctrl
// held and the mouse, the About window and the task bar icon as the window
// manager sees them, and a picture of the window for the README.
#include "core/datefmt.h"
#include "core/services.h"
#include "core/state.h"
#include "dbus/privatebus.h"
#include "program.h"
#include "support/fakes.h"
#include "windows/gridform.h"

#include <QDBusMessage>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QMenuBar>
#include <QRegularExpression>
#include <QTableWidget>
#include <QThread>

#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <signal.h>

#include <functional>

namespace {

// A log of eight entries in start order, so loading keeps the order.
QByteArray eightentries() {
    QByteArray log = "\"start date\",\"start time\",\"path\\program\",\"main task title\","
                     "\"child window\",\"minutes\",\"startcode\"\r\n";
    for (int i = 1; i <= 8; ++i)
        log += QString("\"20261222\",\"10:0%1\",\"/usr/bin/tool%1\",\"Task %1\",\"\",%2,"
                       "\"20261222100%1\"\r\n")
                   .arg(i)
                   .arg(i * 10)
                   .toUtf8();
    return log;
}

// Where a point of the main window lies: the same window laid out here under
// the offscreen platform, at the same dpi, with eight entries.
QPoint laidout(const std::function<QPoint(GridForm&)>& where) {
    resetstate();
    FakeClock clock;
    FakeAbsence absence;
    FakeWindowSystem windows;
    GridForm form;
    svc.clock = &clock;
    svc.view = &form;
    svc.absence = &absence;
    svc.windows = &windows;
    for (int i = 1; i <= 8; ++i)
        tasks[i].tasktitle = "x";
    lastused = 8;
    form.setupgrid();
    form.refreshgrid();
    const QPoint p = where(form);
    svc = Services{};
    return p;
}

// Entry k's title cell, in the client area.
QPoint cellcentre(int entry) {
    return laidout([entry](GridForm& form) {
        const QRect r = form.Grid1->visualItemRect(form.Grid1->item(entry - 1, 1));
        return form.Grid1->viewport()->mapTo(form.centralWidget(), r.center());
    });
}

// "About Zarn..." in the menu bar, in the window.
QPoint aboutitem() {
    return laidout([](GridForm& form) {
        return form.menuBar()->mapTo(&form, form.menuBar()->actionGeometry(form.mAbout).center());
    });
}

// The pictures of a window's _NET_WM_ICON, each its width, height and pixels.
QList<uint32_t> wmicon(const QString& display, unsigned long window) {
    xcb_connection_t* c = xcb_connect(display.toUtf8().constData(), nullptr);
    static const char name[] = "_NET_WM_ICON";
    QList<uint32_t> icon;
    if (xcb_intern_atom_reply_t* a =
            xcb_intern_atom_reply(c, xcb_intern_atom(c, 1, sizeof name - 1, name), nullptr)) {
        if (xcb_get_property_reply_t* r = xcb_get_property_reply(
                c, xcb_get_property(c, 0, window, a->atom, XCB_ATOM_CARDINAL, 0, 1 << 20),
                nullptr)) {
            const auto* data = static_cast<const uint32_t*>(xcb_get_property_value(r));
            icon = QList<uint32_t>(data, data + xcb_get_property_value_length(r) / 4);
            free(r);
        }
        free(a);
    }
    xcb_disconnect(c);
    return icon;
}

// An icon whose every picture is wholly transparent.
bool blank(const QList<uint32_t>& icon) {
    qsizetype i = 0;
    while (i + 2 <= icon.size()) {
        const qsizetype end = i + 2 + qsizetype(icon[i]) * icon[i + 1];
        if (end > icon.size()) return false;
        for (i += 2; i < end; ++i)
            if (icon[i] >> 24 != 0) return false;
    }
    return !icon.isEmpty();
}

QImage grab(const QString& display, unsigned long window) {
    xcb_connection_t* c = xcb_connect(display.toUtf8().constData(), nullptr);
    xcb_get_geometry_reply_t* g = xcb_get_geometry_reply(c, xcb_get_geometry(c, window), nullptr);
    QImage image;
    if (g) {
        xcb_get_image_reply_t* img = xcb_get_image_reply(
            c, xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, window, 0, 0, g->width, g->height, ~0u),
            nullptr);
        if (img && img->depth == 24)
            image = QImage(xcb_get_image_data(img), g->width, g->height, g->width * 4,
                           QImage::Format_RGB32)
                        .copy();
        free(img);
        free(g);
    }
    xcb_disconnect(c);
    return image;
}

class DesktopTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(x.ok());
        const QString today = QString::number(daynumber(QDate::currentDate()));
        home.ini(("[database]\nmintime=0\ndaystokeep=30\n[autosave]\nnewlogfile=" + today + "\n")
                     .toUtf8());
        QFile log(home.file("zarn.log"));
        ASSERT_TRUE(log.open(QIODevice::WriteOnly));
        log.write(eightentries());
    }
    // Restores the minimised window and waits until it is mapped.
    void restore(Program& zarn) {
        x.run("xdotool", {"windowmap", "--sync", QString::number(zarn.window)});
        x.activate(zarn.window);
        QThread::msleep(500);
    }
    // The client area begins below the menu bar, where the window's grey starts.
    int clienttop(Program& zarn) {
        const QImage image = grab(x.display(), zarn.window);
        for (int y = 0; y < image.height(); ++y)
            if (image.pixel(3, y) == qRgb(192, 192, 192)) return y;
        return 0;
    }
    // At a point of the window; mouse: of its client area.
    void pointer(const QString& what, Program& zarn, QPoint p) {
        x.run("xdotool", {"mousemove", "--sync", "--window", QString::number(zarn.window),
                          QString::number(p.x()), QString::number(p.y())});
        if (!what.isEmpty()) x.run("xdotool", {what, "1"});
    }
    void mouse(const QString& what, Program& zarn, QPoint p) {
        p.ry() += clienttop(zarn);
        pointer(what, zarn, p);
    }
    bool iconic(unsigned long window) {
        return x.run("xprop", {"-id", QString::number(window), "WM_STATE"}).contains("Iconic");
    }
    // Its size hints hold it at one size.
    bool fixedsize(unsigned long window) {
        static const QRegularExpression size("(minimum|maximum) size: (\\d+ by \\d+)");
        QStringList sizes;
        const QString hints = x.run("xprop", {"-id", QString::number(window), "WM_NORMAL_HINTS"});
        for (auto it = size.globalMatch(hints); it.hasNext();)
            sizes << it.next().captured(2);
        return sizes.size() == 2 && sizes[0] == sizes[1];
    }
    bool infront(unsigned long window) {
        return x.run("xprop", {"-id", QString::number(window), "WM_STATE"}).contains("Normal") &&
               x.run("xdotool", {"getactivewindow"}).trimmed() == QString::number(window);
    }
    XServer x;
    ProgramHome home;
};

} // namespace

TEST_F(DesktopTest, CtrlDragMergesOneEntryIntoAnother) {
    Program zarn(x, home.dir.path(), 60000);
    ASSERT_TRUE(zarn.waitwindow());
    restore(zarn);
    x.run("xdotool", {"keydown", "ctrl"});
    mouse("mousedown", zarn, cellcentre(3));
    mouse("", zarn, cellcentre(5));
    mouse("mouseup", zarn, cellcentre(7));
    x.run("xdotool", {"keyup", "ctrl"});
    QThread::msleep(300);
    zarn.signal(SIGTERM);
    ASSERT_EQ(zarn.waitexit(), 0);
    const QByteArray log = home.read(home.file("zarn.log"));
    EXPECT_FALSE(log.contains("\"Task 3\""));
    EXPECT_TRUE(log.contains("\"Task 7\",\"\",100,")) << log.constData();
    EXPECT_EQ(log.count("\r\n"), 8); // heading and seven entries
}

TEST_F(DesktopTest, AboutMinimisedComesBackInFrontWhenAskedForAgain) {
    Program zarn(x, home.dir.path(), 60000);
    ASSERT_TRUE(zarn.waitwindow());
    restore(zarn);
    pointer("click", zarn, aboutitem());
    const unsigned long about = x.waitwindow("About Zarn");
    ASSERT_NE(about, 0u);
    ASSERT_TRUE(waitfor([&] { return infront(about); }));
    // Once it has grown to its size, as a user meets it.
    ASSERT_TRUE(waitfor([&] { return fixedsize(about); }));
    x.run("xdotool", {"windowminimize", QString::number(about)});
    ASSERT_TRUE(waitfor([&] { return iconic(about); }));
    x.activate(zarn.window);
    // A pixel aside: xdotool waits for a move to the point the pointer is at.
    pointer("click", zarn, aboutitem() + QPoint(1, 0));
    EXPECT_TRUE(waitfor([&] { return infront(about); }));
    EXPECT_EQ(
        x.run("xdotool", {"search", "--name", "^About Zarn$"}).split('\n', Qt::SkipEmptyParts),
        QStringList{QString::number(about)});
    zarn.signal(SIGTERM);
    EXPECT_EQ(zarn.waitexit(), 0);
}

TEST_F(DesktopTest, SuspendedAndMinimisedTheTaskBarIconBlinks) {
    Program zarn(x, home.dir.path(), 60000);
    ASSERT_TRUE(zarn.waitwindow());
    restore(zarn);
    const QList<uint32_t> open = wmicon(x.display(), zarn.window);
    ASSERT_FALSE(open.isEmpty());
    x.run("xdotool", {"key", "ctrl+u"});
    QList<uint32_t> closed;
    ASSERT_TRUE(waitfor([&] {
        closed = wmicon(x.display(), zarn.window);
        return !closed.isEmpty() && closed != open;
    }));
    ASSERT_FALSE(blank(closed));
    x.run("xdotool", {"windowminimize", QString::number(zarn.window)});
    ASSERT_TRUE(waitfor([&] { return iconic(zarn.window); }));
    // Both pictures in turn: the blank one, then the closed one again.
    bool blanked = false, back = false;
    EXPECT_TRUE(waitfor([&] {
        const QList<uint32_t> icon = wmicon(x.display(), zarn.window);
        back = back || (blanked && icon == closed);
        blanked = blanked || blank(icon);
        return back;
    }));
    EXPECT_TRUE(blanked);
    EXPECT_TRUE(iconic(zarn.window));
    // Restored by the window manager, the closed picture, no more blinking:
    // the program saw the restore while it heard nothing of its window but
    // the blink's own changes.
    restore(zarn);
    EXPECT_TRUE(waitfor([&] { return wmicon(x.display(), zarn.window) == closed; }));
    for (int i = 0; i < 15; ++i) {
        EXPECT_FALSE(blank(wmicon(x.display(), zarn.window))) << i;
        QThread::msleep(100);
    }
    // It knows itself restored: Enter (Continue) minimises it again.
    x.run("xdotool", {"key", "Return"});
    EXPECT_TRUE(waitfor([&] { return iconic(zarn.window); }));
    // Woken up, the open picture.
    restore(zarn);
    x.run("xdotool", {"key", "ctrl+u"});
    EXPECT_TRUE(waitfor([&] { return wmicon(x.display(), zarn.window) == open; }));
    zarn.signal(SIGTERM);
    EXPECT_EQ(zarn.waitexit(), 0);
}

// Woken up by a panel while minimised: the window's own picture, no more
// blinking, without a restore; suspended again, the blink starts anew and a
// quit in the midst of it ends the program as ever.
TEST_F(DesktopTest, WokenUpMinimisedTheTaskBarIconStopsBlinking) {
    PrivateBus bus;
    ASSERT_TRUE(bus.ok());
    Program zarn(x, home.dir.path(), 60000, {"DBUS_SESSION_BUS_ADDRESS=" + bus.address()});
    ASSERT_TRUE(zarn.waitwindow());
    restore(zarn);
    const QList<uint32_t> open = wmicon(x.display(), zarn.window);
    x.run("xdotool", {"windowminimize", QString::number(zarn.window)});
    ASSERT_TRUE(waitfor([&] { return iconic(zarn.window); }));
    QDBusConnection connection = bus.connect();
    const auto tracker = [&](const QString& method) {
        const QDBusMessage m = QDBusMessage::createMethodCall("org.zarn.Zarn", "/org/zarn/Zarn",
                                                              "org.zarn.Tracker1", method);
        return connection.call(m, QDBus::Block, 10000).type() == QDBusMessage::ReplyMessage;
    };
    const auto blinks = [&] {
        return waitfor([&] { return blank(wmicon(x.display(), zarn.window)); });
    };
    ASSERT_TRUE(tracker("Suspend"));
    ASSERT_TRUE(blinks());
    ASSERT_TRUE(tracker("Resume"));
    EXPECT_TRUE(waitfor([&] { return wmicon(x.display(), zarn.window) == open; }));
    for (int i = 0; i < 15; ++i) {
        EXPECT_EQ(wmicon(x.display(), zarn.window), open) << i;
        QThread::msleep(100);
    }
    EXPECT_TRUE(iconic(zarn.window));
    ASSERT_TRUE(tracker("Suspend"));
    EXPECT_TRUE(blinks());
    zarn.signal(SIGTERM);
    EXPECT_EQ(zarn.waitexit(), 0);
    EXPECT_FALSE(zarn.errors().contains("XCB error")) << zarn.errors().toStdString();
}

TEST_F(DesktopTest, PictureOfTheRestoredWindow) {
    Program zarn(x, home.dir.path(), 60000);
    ASSERT_TRUE(zarn.waitwindow());
    restore(zarn);
    const QImage image = grab(x.display(), zarn.window);
    ASSERT_FALSE(image.isNull());
    EXPECT_GT(image.width(), 500);
    const QString out = QDir::currentPath() + "/screenshots";
    QDir().mkpath(out);
    EXPECT_TRUE(image.save(out + "/mainwindow.png"));
    zarn.signal(SIGTERM);
    EXPECT_EQ(zarn.waitexit(), 0);
}
