#include "platform/swaywindowsystem.h"

#include "platform/fileio.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSocketNotifier>

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>

namespace {

// The i3 IPC framing sway speaks: this magic, then the payload's length and
// the message type, both in the machine's byte order, then JSON.
constexpr char magic[] = "i3-ipc";
constexpr qsizetype magicsize = sizeof magic - 1;
constexpr qsizetype headersize = magicsize + 8;
constexpr uint32_t subscribe = 2, gettree = 4;
constexpr uint32_t workspaceevent = 0x80000000u, windowevent = 0x80000003u;
// More than any tree sway sends; a longer message means a broken stream.
constexpr uint32_t maxpayload = 64u << 20;
// A compositor that has not answered by then is taken as gone.
constexpr std::chrono::milliseconds replytimeout{1000};

// Only windows carry a shell (xdg_shell, xwayland); workspaces and split
// containers can hold the focus too, and then no window has it.
bool iswindow(const QJsonObject& node) {
    return node.contains("shell");
}

QJsonObject focusedwindow(const QJsonObject& node) {
    if (node["focused"].toBool()) return iswindow(node) ? node : QJsonObject();
    for (const char* children : {"nodes", "floating_nodes"}) {
        for (const QJsonValue child : node[children].toArray()) {
            QJsonObject found = focusedwindow(child.toObject());
            if (!found.isEmpty()) return found;
        }
    }
    return {};
}

} // namespace

bool SwayWindowSystem::isowner(const QJsonObject& window) const {
    const qint64 owner = focused_["window_properties"]["transient_for"].toInteger();
    return owner != 0 && window["window"].toInteger() == owner;
}

SwayWindowSystem::SwayWindowSystem(const QByteArray& socket, int titlelength)
    : titlelength_(titlelength) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (socket.isEmpty() || size_t(socket.size()) >= sizeof address.sun_path) return;
    std::memcpy(address.sun_path, socket.constData(), size_t(socket.size()));
    fd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd_ < 0) return;
    if (::connect(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        !send(subscribe, R"(["window","workspace"])") || !send(gettree, {})) {
        disconnect();
        return;
    }
    // Events that come before the tree are older than it: it decides.
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + replytimeout;
    while (!hastree_) {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
        pollfd p{fd_, POLLIN, 0};
        const int ready = left.count() > 0 ? ::poll(&p, 1, int(left.count())) : 0;
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0 || !readsocket()) {
            disconnect();
            return;
        }
    }
    notifier_ = std::make_unique<QSocketNotifier>(fd_, QSocketNotifier::Read);
    QObject::connect(notifier_.get(), &QSocketNotifier::activated, notifier_.get(), [this] {
        if (!readsocket()) disconnect();
    });
}

SwayWindowSystem::~SwayWindowSystem() {
    notifier_.reset();
    if (fd_ >= 0) ::close(fd_);
}

QString SwayWindowSystem::status() const {
    return "sway, through its IPC: every window is seen, native Wayland and X11 through "
           "Xwayland";
}

bool SwayWindowSystem::send(uint32_t type, const QByteArray& payload) {
    QByteArray message(magic, magicsize);
    const uint32_t length = uint32_t(payload.size());
    message.append(reinterpret_cast<const char*>(&length), sizeof length);
    message.append(reinterpret_cast<const char*>(&type), sizeof type);
    message += payload;
    // A few bytes into an empty socket buffer: they go at once or not at all.
    return ::send(fd_, message.constData(), size_t(message.size()), MSG_NOSIGNAL) ==
           ssize_t(message.size());
}

bool SwayWindowSystem::readsocket() {
    char chunk[65536];
    for (;;) {
        const ssize_t n = ::recv(fd_, chunk, sizeof chunk, MSG_DONTWAIT);
        if (n > 0) {
            buffer_.append(chunk, n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
        return false;
    }
    while (buffer_.size() >= headersize) {
        if (!buffer_.startsWith(magic)) return false;
        uint32_t length, type;
        std::memcpy(&length, buffer_.constData() + magicsize, sizeof length);
        std::memcpy(&type, buffer_.constData() + magicsize + 4, sizeof type);
        if (length > maxpayload) return false;
        if (buffer_.size() < headersize + qsizetype(length)) break;
        const QJsonObject message =
            QJsonDocument::fromJson(buffer_.mid(headersize, length)).object();
        buffer_.remove(0, headersize + length);
        if (type == subscribe && !message["success"].toBool()) return false;
        handle(type, message);
    }
    return true;
}

void SwayWindowSystem::handle(uint32_t type, const QJsonObject& message) {
    const QString change = message["change"].toString();
    if (type == gettree) {
        hastree_ = true;
        focused_ = focusedwindow(message);
    } else if (type == windowevent) {
        // Each event carries the window as it is now, its focus included:
        // the focused one moved to another workspace reports that it lost it.
        const QJsonObject window = message["container"].toObject();
        if (change != "close" && window["focused"].toBool() && iswindow(window))
            focused_ = window;
        else if (!focused_.isEmpty() && window["id"] == focused_["id"])
            focused_ = {};
        else if (!isowner(window))
            return; // another window changed
    } else if (type == workspaceevent) {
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
    if (focused_["shell"] == "xwayland") {
        const auto window = uint32_t(focused_["window"].toInteger());
        if (!x11_ && !qEnvironmentVariableIsEmpty("DISPLAY"))
            x11_ = std::make_unique<X11WindowSystem>(titlelength_);
        if (x11_ && window != 0) {
            const ActiveWindow a = x11_->describe(window);
            if (a.window == window) {
                active_ = a;
                return;
            }
        }
    }
    // A native window, or an X11 one the X server does not answer for.
    active_ = {};
    active_.window = uint32_t(focused_["id"].toInteger());
    active_.title = keptitle(focused_["name"].toString().toUtf8(), titlelength_);
    active_.pid = focused_["pid"].toInteger();
    active_.exe = processexe(active_.pid);
}

void SwayWindowSystem::disconnect() {
    // Called from the notifier's own signal too: it goes once that is over.
    if (notifier_) {
        notifier_->setEnabled(false);
        notifier_.release()->deleteLater();
    }
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    focused_ = {};
    active_ = {};
}
