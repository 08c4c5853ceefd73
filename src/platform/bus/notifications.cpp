#include "platform/bus/notifications.h"

#include "platform/windowsources/dbuscalls.h"

#include <QDBusPendingReply>
#include <QVariantMap>

namespace {

const QString service = "org.freedesktop.Notifications";
const QString path = "/org/freedesktop/Notifications";
// Shown until the user answers or dismisses it.
constexpr int neverexpires = 0;

QDBusMessage notificationcall(const QString& member, const QVariantList& args = {}) {
    return methodcall(service, path, service, member, args);
}

} // namespace

DesktopNotification::DesktopNotification(const std::optional<QDBusConnection>& bus) : bus_(bus) {
    if (!bus_) return;
    // From any sender: ours() tells the server's own.
    bus_->connect("", path, service, "ActionInvoked", this, SLOT(actioninvoked(QDBusMessage)));
    bus_->connect("", path, service, "NotificationClosed", this,
                  SLOT(notificationclosed(QDBusMessage)));
}

DesktopNotification::~DesktopNotification() {
    if (!bus_) return;
    // A question of a program that ended can no longer be answered.
    if (id_ != 0) close();
    bus_->disconnect("", path, service, "ActionInvoked", this, SLOT(actioninvoked(QDBusMessage)));
    bus_->disconnect("", path, service, "NotificationClosed", this,
                     SLOT(notificationclosed(QDBusMessage)));
}

void DesktopNotification::ask(const Question& q) {
    next_ = q;
    wanted_ = true;
    if (!asking_) send();
}

void DesktopNotification::withdraw() {
    wanted_ = false;
    next_.reset();
    if (id_ != 0) close();
}

// What the server offers is asked each time: it may have been replaced.
void DesktopNotification::send() {
    if (!bus_ || !bus_->isConnected()) {
        next_.reset();
        emit unavailable();
        return;
    }
    asking_ = true;
    callasync(*bus_, notificationcall("GetCapabilities"), this, [this](const QDBusPendingCall& c) {
        const QDBusPendingReply<QStringList> reply = c;
        if (!reply.isError() && reply.value().contains("actions")) {
            notify(reply.value());
            return;
        }
        asking_ = false;
        next_.reset();
        if (wanted_) emit unavailable();
    });
}

void DesktopNotification::notify(const QStringList& capabilities) {
    if (!wanted_ || !next_) {
        asking_ = false;
        return;
    }
    const Question q = *std::exchange(next_, std::nullopt);
    QStringList actions;
    for (const Action& a : q.actions)
        actions << a.key << a.label;
    // Where the body is read as markup, the text stays the text.
    const QString body = capabilities.contains("body-markup") ? q.body.toHtmlEscaped() : q.body;
    const QVariantMap hints{{"desktop-entry", QString("org.zarn.Zarn")}};
    const QVariantList args{QString("Zarn"), id_,   QString("zarn"), q.summary, body,
                            actions,         hints, neverexpires};
    callasync(*bus_, notificationcall("Notify", args), this,
              [this](const QDBusPendingCall& c) { shown(c.reply()); });
}

void DesktopNotification::shown(const QDBusMessage& reply) {
    asking_ = false;
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
        next_.reset();
        if (wanted_) emit unavailable();
        return;
    }
    id_ = reply.arguments().first().toUInt();
    server_ = reply.service();
    if (!wanted_)
        close();
    else if (next_)
        send();
}

void DesktopNotification::close() {
    bus_->send(methodcall(server_, path, service, "CloseNotification", {std::exchange(id_, 0u)}));
}

bool DesktopNotification::ours(const QDBusMessage& m) const {
    return id_ != 0 && m.service() == server_ && !m.arguments().isEmpty() &&
           m.arguments().first().toUInt() == id_;
}

void DesktopNotification::actioninvoked(const QDBusMessage& m) {
    if (!ours(m) || m.arguments().size() < 2) return;
    // A server that keeps notifications after an action takes it away now.
    close();
    emit invoked(m.arguments().at(1).toString());
}

void DesktopNotification::notificationclosed(const QDBusMessage& m) {
    if (!ours(m)) return;
    id_ = 0;
    // The one on its way replaces it, and asks what it asked.
    if (!asking_) emit dismissed();
}
