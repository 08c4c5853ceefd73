#include "platform/desktop.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QIcon>
#include <QImage>
#include <QPixmap>

#include <xcb/xcb.h>

#include <array>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

#include <langinfo.h>

namespace {

QString xdg(const char* variable, const QString& fallback) {
    QString v = qEnvironmentVariable(variable);
    return v.startsWith('/') ? v : QDir::homePath() + fallback;
}

} // namespace

QString defaultwindir() {
    QString dir = qEnvironmentVariable("ZARN_WINDIR");
    if (dir.isEmpty()) dir = xdg("XDG_CONFIG_HOME", "/.config") + "/zarn";
    while (dir.size() > 1 && dir.endsWith('/'))
        dir.chop(1);
    return dir;
}

// Tests set ZARN_WINDIR so that no real place is touched: the data stay there too.
QString datadirectory() {
    return qEnvironmentVariableIsEmpty("ZARN_WINDIR") ? xdg("XDG_DATA_HOME", "/.local/share") + "/zarn"
                                                      : QString();
}

QString statedirectory() {
    return xdg("XDG_STATE_HOME", "/.local/state") + "/zarn";
}

QString localeshortdate() {
    const QString fmt = QString::fromUtf8(nl_langinfo(D_FMT));
    QString out;
    for (int i = 0; i < fmt.size(); ++i) {
        if (fmt[i] != '%' || i + 1 >= fmt.size()) {
            out += fmt[i];
            continue;
        }
        switch (fmt[++i].unicode()) {
        case 'd':
        case 'e':
            out += "dd";
            break;
        case 'm':
            out += "MM";
            break;
        case 'y':
            out += "yy";
            break;
        case 'Y':
            out += "yyyy";
            break;
        case 'F':
            out += "yyyy-MM-dd";
            break;
        case 'D':
            out += "MM/dd/yy";
            break;
        default:
            return {}; // a pattern this program cannot write
        }
    }
    return out;
}

QString localetimeseparator() {
    const QString fmt = QString::fromUtf8(nl_langinfo(T_FMT));
    int h = int(fmt.indexOf("%H"));
    if (h < 0) h = int(fmt.indexOf("%I"));
    if (h < 0 || h + 2 >= fmt.size()) return {};
    return fmt.mid(h + 2, 1) == "%" ? QString() : fmt.mid(h + 2, 1);
}

QString desktopshell() {
    static const QStringList shells = {"gnome-shell", "plasmashell", "xfdesktop",
                                       "xfce4-panel", "cinnamon",    "mate-panel",
                                       "lxpanel",     "lxqt-panel",  "budgie-panel"};
    const QStringList pids = QDir("/proc").entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& pid : pids) {
        if (!pid.front().isDigit()) continue;
        QFile comm("/proc/" + pid + "/comm");
        if (!comm.open(QIODevice::ReadOnly)) continue;
        const QString name = QString::fromUtf8(comm.readAll()).trimmed();
        if (shells.contains(name)) return name;
    }
    return {};
}

QString missingdisplay(int argc, char** argv) {
    QString platforms = qEnvironmentVariable("QT_QPA_PLATFORM");
    for (int i = 1; i + 1 < argc; ++i)
        if (qstrcmp(argv[i], "-platform") == 0 || qstrcmp(argv[i], "--platform") == 0)
            platforms = QString::fromLocal8Bit(argv[i + 1]);
    // Named: a list of plugins with their options ("wayland;xcb", "xcb:fontengine=...").
    bool x11 = false, wayland = false;
    for (const QString& plugin : platforms.split(';', Qt::SkipEmptyParts)) {
        const QString name = plugin.section(':', 0, 0);
        if (name == "xcb")
            x11 = true;
        else if (name.startsWith("wayland"))
            wayland = true;
        else
            return {}; // offscreen, vnc, a framebuffer: no display server to find
    }
    if (!x11 && !wayland) x11 = wayland = true; // Qt picks what the session offers
    if (!x11) return {}; // a Wayland plugin on its own tries the default socket
    if (!qEnvironmentVariableIsEmpty("DISPLAY") ||
        (wayland && !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")))
        return {};
    return wayland ? QCoreApplication::translate("Desktop",
                                                 "Zarn needs a graphical desktop session: neither "
                                                 "DISPLAY nor WAYLAND_DISPLAY is set.")
                   : QCoreApplication::translate(
                         "Desktop", "Zarn needs a graphical desktop session: DISPLAY is not set.");
}

namespace {

xcb_connection_t* qtconnection() {
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

xcb_atom_t internatom(xcb_connection_t* c, const char* name) {
    xcb_intern_atom_reply_t* r =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(std::strlen(name)), name), nullptr);
    const xcb_atom_t a = r ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(r);
    return a;
}

// Swaps a window's icon between two pictures at a pace, from a thread of
// its own, as a bare loop would: one wake-up a change. It is safe beside Qt
// because it touches nothing shared but Qt's connection, whose requests xcb
// orders between threads, and only to set the one property: its pictures
// are its own copies, its stop flag is read under its lock. It is joined
// before the window is heard again, so every icon Qt sets after it goes
// down the same connection behind its last change and the server takes
// them in that order; and before the window goes, which hears it again.
class Blinker {
  public:
    using Picture = std::vector<uint32_t>;
    ~Blinker() { stop(); }
    void start(xcb_connection_t* c, xcb_window_t window, xcb_atom_t atom, Picture shown,
               Picture next, std::chrono::milliseconds interval) {
        stop();
        stopping_ = false;
        thread_ = std::thread([=, this, pictures = std::array{std::move(shown), std::move(next)}] {
            run(c, window, atom, pictures, interval);
        });
    }
    void stop() {
        if (!thread_.joinable()) return;
        {
            const std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        wake_.notify_one();
        thread_.join();
    }

  private:
    void run(xcb_connection_t* c, xcb_window_t window, xcb_atom_t atom,
             const std::array<Picture, 2>& pictures, std::chrono::milliseconds interval) {
        // Deadlines a whole interval apart: the pace does not drift with the writes.
        auto deadline = std::chrono::steady_clock::now();
        std::unique_lock lock(mutex_);
        for (std::size_t k = 1;; k ^= 1) {
            deadline += interval;
            if (wake_.wait_until(lock, deadline, [this] { return stopping_; })) return;
            xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, atom, XCB_ATOM_CARDINAL, 32,
                                uint32_t(pictures[k].size()), pictures[k].data());
            xcb_flush(c);
        }
    }
    std::mutex mutex_;
    std::condition_variable wake_;
    bool stopping_ = false;
    std::thread thread_;
};

// Qt's connection deaf to one window's property changes. The events Qt
// still hears of it tell of a restore: seen before Qt handles them, they
// give Qt its hearing back first.
class QuietWindow : public QAbstractNativeEventFilter {
  public:
    // True when the window is quiet (also when it was already).
    bool quieten(xcb_connection_t* c, xcb_window_t window) {
        if (window == window_) return true;
        hear();
        xcb_get_window_attributes_reply_t* r =
            xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, window), nullptr);
        const uint32_t mask = r ? r->your_event_mask : 0;
        std::free(r);
        if (!(mask & XCB_EVENT_MASK_PROPERTY_CHANGE)) return false;
        c_ = c;
        window_ = window;
        mask_ = mask;
        select(mask & ~uint32_t(XCB_EVENT_MASK_PROPERTY_CHANGE));
        qGuiApp->installNativeEventFilter(this);
        return true;
    }
    // Quiet, the icon blinks without the event loop until the window is heard again.
    bool blink(xcb_connection_t* c, xcb_window_t window, xcb_atom_t icon, Blinker::Picture shown,
               Blinker::Picture next, int interval, const std::function<void()>& restored) {
        if (!quieten(c, window)) return false;
        restored_ = restored;
        blinker_.start(c, window, icon, std::move(shown), std::move(next),
                       std::chrono::milliseconds(interval));
        return true;
    }
    // The state the window manager set meanwhile is read anew: an empty
    // append to WM_STATE changes nothing but tells every listener of it,
    // and Qt reads the window's states on that.
    void hear() {
        blinker_.stop();
        restored_ = nullptr;
        if (window_ == XCB_NONE) return;
        qGuiApp->removeNativeEventFilter(this);
        select(mask_);
        static const xcb_atom_t wmstate = internatom(c_, "WM_STATE");
        if (wmstate != XCB_ATOM_NONE)
            xcb_change_property(c_, XCB_PROP_MODE_APPEND, window_, wmstate, wmstate, 32, 0,
                                nullptr);
        xcb_flush(c_);
        window_ = XCB_NONE;
    }
    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
        if (type != "xcb_generic_event_t" ||
            !restores(static_cast<const xcb_generic_event_t*>(message)))
            return false;
        const std::function<void()> restored = std::move(restored_);
        hear();
        if (restored) restored();
        return false;
    }

  private:
    bool restores(const xcb_generic_event_t* e) const {
        switch (e->response_type & 0x7f) {
        case XCB_MAP_NOTIFY:
            return reinterpret_cast<const xcb_map_notify_event_t*>(e)->window == window_;
        case XCB_EXPOSE: return reinterpret_cast<const xcb_expose_event_t*>(e)->window == window_;
        case XCB_FOCUS_IN:
            return reinterpret_cast<const xcb_focus_in_event_t*>(e)->event == window_;
        default: return false;
        }
    }
    void select(uint32_t mask) {
        xcb_change_window_attributes(c_, window_, XCB_CW_EVENT_MASK, &mask);
        xcb_flush(c_);
    }
    xcb_connection_t* c_ = nullptr;
    xcb_window_t window_ = XCB_NONE;
    uint32_t mask_ = 0;
    Blinker blinker_;
    std::function<void()> restored_;
};

QuietWindow& quietwindow() {
    static QuietWindow q;
    return q;
}

} // namespace

void drawoversocket() {
    // A tick draws a cell or two again. Through shared memory the server
    // tells back when it is done with each piece, waking Qt's event thread
    // and the program's at every change; a cell over the socket is a few KiB.
    if (!qEnvironmentVariableIsSet("QT_XCB_NO_MITSHM")) qputenv("QT_XCB_NO_MITSHM", "1");
}

void flushdisplay() {
    // Qt sends its X requests when events come in, not when a timer set them.
    if (xcb_connection_t* c = qtconnection()) xcb_flush(c);
}

QList<uint32_t> x11icon(const QIcon& icon) {
    QList<uint32_t> data;
    if (!qtconnection() || icon.isNull()) return data;
    // A scalable icon offers no sizes: Qt then draws it at these.
    QList<QSize> sizes = icon.availableSizes();
    if (sizes.isEmpty()) sizes = {{16, 16}, {32, 32}, {64, 64}, {128, 128}};
    for (const QSize& size : sizes) {
        const QImage image = icon.pixmap(size).toImage().convertToFormat(QImage::Format_ARGB32);
        if (image.isNull()) continue;
        data << uint32_t(image.width()) << uint32_t(image.height());
        for (int y = 0; y < image.height(); ++y) {
            const auto* line = reinterpret_cast<const uint32_t*>(image.constScanLine(y));
            data.append(QList<uint32_t>(line, line + image.width()));
        }
    }
    return data;
}

namespace {

xcb_atom_t iconatom(xcb_connection_t* c) {
    static const xcb_atom_t atom = internatom(c, "_NET_WM_ICON");
    return atom;
}

} // namespace

bool setx11icon(uint32_t window, const QList<uint32_t>& icon) {
    xcb_connection_t* c = qtconnection();
    if (!c || window == 0 || icon.isEmpty()) return false;
    const xcb_atom_t atom = iconatom(c);
    if (atom == xcb_atom_t(XCB_ATOM_NONE)) return false;
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, atom, XCB_ATOM_CARDINAL, 32,
                        uint32_t(icon.size()), icon.constData());
    xcb_flush(c);
    return true;
}

void quietx11window(uint32_t window) {
    if (xcb_connection_t* c = qtconnection(); c && window != 0) quietwindow().quieten(c, window);
}

void hearx11window() {
    if (qtconnection()) quietwindow().hear();
}

bool blinkx11window(uint32_t window, const QList<uint32_t>& shown, const QList<uint32_t>& next,
                    int interval, const std::function<void()>& restored) {
    xcb_connection_t* c = qtconnection();
    if (!c || window == 0 || shown.isEmpty() || next.isEmpty() ||
        iconatom(c) == xcb_atom_t(XCB_ATOM_NONE))
        return false;
    return quietwindow().blink(c, window, iconatom(c), {shown.begin(), shown.end()},
                               {next.begin(), next.end()}, interval, restored);
}
