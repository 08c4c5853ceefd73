#include "platform/windowsources/swaywindowsystem.h"

#include <QCoreApplication>

#include "platform/fileio.h"

namespace {

// Only windows carry a shell (xdg_shell, xwayland); workspaces and split
// containers can hold the focus too, and then no window has it.
bool iswindow(const QJsonObject& node) {
    return node.contains("shell");
}

QJsonObject focusedwindow(const QJsonObject& tree) {
    const QJsonObject node =
        swaynode(tree, [](const QJsonObject& n) { return n["focused"].toBool(); });
    return iswindow(node) ? node : QJsonObject();
}

} // namespace

bool SwayWindowSystem::isowner(const QJsonObject& window) const {
    const qint64 owner = focused_["window_properties"]["transient_for"].toInteger();
    return owner != 0 && window["window"].toInteger() == owner;
}

SwayWindowSystem::SwayWindowSystem(const QByteArray& socket, const SourceSettings& settings)
    : titlelength_(settings.titlelength), ipc_(socket),
      xwayland_(settings.titlelength, settings.x11) {
    ipc_.handler = [this](uint32_t type, const QJsonObject& message) { handle(type, message); };
    ipc_.closed = [this] {
        focused_ = {};
        active_ = {};
    };
    // Events that come before the tree are older than it: it decides.
    if (ipc_.send(SwayIpc::subscribe, R"(["window","workspace"])") &&
        ipc_.send(SwayIpc::gettree, {})) {
        ipc_.listen();
        tree_.asked();
    } else {
        ipc_.close();
    }
}

QString SwayWindowSystem::status() const {
    return QCoreApplication::translate("WindowSources",
                                       "sway, through its IPC: every window is seen, native "
                                       "Wayland and X11 through Xwayland");
}

void SwayWindowSystem::handle(uint32_t type, const QJsonObject& message) {
    const QString change = message["change"].toString();
    if (type == SwayIpc::gettree) {
        tree_.came();
        focused_ = focusedwindow(message);
    } else if (type == SwayIpc::windowevent) {
        // Each event carries the window as it is now, its focus included:
        // the focused one moved to another workspace reports that it lost it.
        const QJsonObject window = message["container"].toObject();
        if (change != "close" && window["focused"].toBool() && iswindow(window))
            focused_ = window;
        else if (!focused_.isEmpty() && window["id"] == focused_["id"])
            focused_ = {};
        else if (!isowner(window))
            return; // another window changed
    } else if (type == SwayIpc::workspaceevent) {
        // An empty workspace takes the focus with no window event; one with
        // windows is followed by the event of its focused window.
        if (change == "focus" && message["current"].toObject()["focused"].toBool()) focused_ = {};
    } else {
        return;
    }
    update();
}

void SwayWindowSystem::update() {
    if (focused_.isEmpty()) {
        active_ = {};
        return;
    }
    const QByteArray title = focused_["name"].toString().toUtf8();
    const int64_t pid = focused_["pid"].toInteger();
    // Sway names the X11 id of a window under Xwayland.
    if (focused_["shell"] == "xwayland") {
        if (auto a = xwayland_.describe({title, pid, uint32_t(focused_["window"].toInteger())})) {
            active_ = *a;
            return;
        }
    }
    // A native window, or an X11 one the X server does not answer for.
    active_ = {};
    active_.window = uint32_t(focused_["id"].toInteger());
    active_.title = keptitle(title, titlelength_);
    active_.pid = pid;
    active_.exe = processexe(active_.pid);
}
