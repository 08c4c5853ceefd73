#include "platform/windowsources/swayipc.h"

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

// The payload's length and the message type follow the magic, both in the
// machine's byte order, then JSON.
constexpr char magic[] = "i3-ipc";
constexpr qsizetype magicsize = sizeof magic - 1;
constexpr qsizetype headersize = magicsize + 8;
// More than any tree sway sends; a longer message means a broken stream.
constexpr uint32_t maxpayload = 64u << 20;
// A compositor that has not answered by then is taken as gone.
constexpr std::chrono::milliseconds replytimeout{1000};

} // namespace

SwayIpc::SwayIpc(const QByteArray& socket) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (socket.isEmpty() || size_t(socket.size()) >= sizeof address.sun_path) return;
    std::memcpy(address.sun_path, socket.constData(), size_t(socket.size()));
    fd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd_ >= 0 &&
        ::connect(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
        close();
}

SwayIpc::~SwayIpc() {
    notifier_.reset();
    if (fd_ >= 0) ::close(fd_);
}

bool SwayIpc::send(uint32_t type, const QByteArray& payload) {
    if (fd_ < 0) return false;
    QByteArray message(magic, magicsize);
    const uint32_t length = uint32_t(payload.size());
    message.append(reinterpret_cast<const char*>(&length), sizeof length);
    message.append(reinterpret_cast<const char*>(&type), sizeof type);
    message += payload;
    // A few bytes into an empty socket buffer: they go at once or not at all.
    return ::send(fd_, message.constData(), size_t(message.size()), MSG_NOSIGNAL) ==
           ssize_t(message.size());
}

bool SwayIpc::waituntil(const std::function<bool()>& done) {
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + replytimeout;
    while (fd_ >= 0 && !done()) {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
        pollfd p{fd_, POLLIN, 0};
        const int ready = left.count() > 0 ? ::poll(&p, 1, int(left.count())) : 0;
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0 || !readsocket()) close();
    }
    return fd_ >= 0;
}

void SwayIpc::listen() {
    if (fd_ < 0 || notifier_) return;
    notifier_ = std::make_unique<QSocketNotifier>(fd_, QSocketNotifier::Read);
    QObject::connect(notifier_.get(), &QSocketNotifier::activated, notifier_.get(), [this] {
        if (!readsocket()) close();
    });
}

void SwayIpc::close() {
    // Called from the notifier's own signal too: it goes once that is over.
    if (notifier_) {
        notifier_->setEnabled(false);
        notifier_.release()->deleteLater();
    }
    if (fd_ < 0) return;
    ::close(fd_);
    fd_ = -1;
    if (closed) closed();
}

bool SwayIpc::readsocket() {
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
        // Without its events the connection serves nothing.
        if (type == subscribe && !message["success"].toBool()) return false;
        if (handler) handler(type, message);
        // The handler may have closed it.
        if (fd_ < 0) return true;
    }
    return true;
}

QJsonObject swaynode(const QJsonObject& node, const std::function<bool(const QJsonObject&)>& match) {
    if (match(node)) return node;
    for (const char* children : {"nodes", "floating_nodes"}) {
        for (const QJsonValue child : node[children].toArray()) {
            QJsonObject found = swaynode(child.toObject(), match);
            if (!found.isEmpty()) return found;
        }
    }
    return {};
}
