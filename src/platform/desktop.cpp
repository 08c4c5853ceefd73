#include "platform/desktop.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>

#include <xcb/xcb.h>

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
    return QString("Zarn needs a graphical desktop session: ") +
           (wayland ? "neither DISPLAY nor WAYLAND_DISPLAY is set." : "DISPLAY is not set.");
}

void flushdisplay() {
    // Qt sends its X requests when events come in, not when a timer set them.
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (xcb_connection_t* c = x11 ? x11->connection() : nullptr) xcb_flush(c);
}
