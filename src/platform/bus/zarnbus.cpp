#include "platform/bus/zarnbus.h"

#include <QCoreApplication>

#include "platform/fileio.h"
#include "platform/windowsources/dbuscalls.h"

#include <QDBusPendingReply>
#include <QDBusVirtualObject>

namespace {

// RequestName without flags: where another connection holds the name (a
// Zarn still ending, another program), Zarn waits in the queue behind it.
constexpr uint queue = 0;
constexpr uint primaryowner = 1;

} // namespace

QString nametakentext(const QString& holder) {
    return QCoreApplication::translate(
               "ZarnBus", "another program holds Zarn's name on the session bus (%1)%2")
        .arg(ZarnBus::service, holder.isEmpty() ? QString() : ": " + holder);
}

class ZarnBus::Object : public QDBusVirtualObject {
  public:
    explicit Object(ZarnBus& b) : b_(b) {}
    QString introspect(const QString&) const override {
        QString xml;
        for (const auto& [name, attached] : b_.interfaces_)
            xml += attached.xml;
        return xml;
    }
    bool handleMessage(const QDBusMessage& message, const QDBusConnection&) override {
        return b_.dispatch(message);
    }

  private:
    ZarnBus& b_;
};

ZarnBus::ZarnBus(const QDBusConnection& bus, bool take)
    : bus_(bus), take_(take), watcher_(service, bus, QDBusServiceWatcher::WatchForOwnerChange),
      object_(std::make_unique<Object>(*this)) {
    connect(&watcher_, &QDBusServiceWatcher::serviceOwnerChanged, this,
            [this](const QString&, const QString&, const QString& owner) {
                if (owner == bus_.baseService()) setname(Name::Owned);
            });
    if (!take_) {
        askholder(true);
        return;
    }
    bus_.registerVirtualObject(path, object_.get());
    callasync(bus_, buscall("RequestName", {QString(service), queue}), this,
              [this](const QDBusPendingCall& c) {
                  const QDBusPendingReply<uint> reply = c;
                  if (!reply.isError() && reply.value() == primaryowner)
                      setname(Name::Owned);
                  else
                      askholder(false);
              });
}

ZarnBus::~ZarnBus() {
    if (!take_) return;
    bus_.unregisterObject(path);
    bus_.send(buscall("ReleaseName", {QString(service)}));
}

void ZarnBus::attach(const QString& interface, const QString& xml, const Answer& answer) {
    interfaces_[interface] = {xml, answer};
}

void ZarnBus::detach(const QString& interface) {
    interfaces_.erase(interface);
}

// The name is taken once the bus has named the process that holds it, so
// that the first word of it says who. A look counts the name as Zarn's where
// it is free or a process of this very program holds it: a start would find
// it, or that Zarn would go on being reached through it.
void ZarnBus::askholder(bool look) {
    callasync(bus_, buscall("GetConnectionUnixProcessID", {QString(service)}), this,
              [this, look](const QDBusPendingCall& c) {
                  const QDBusPendingReply<uint> reply = c;
                  if (reply.isError()) {
                      // Gone meanwhile: the bus hands the name on to Zarn.
                      setname(look ? Name::Owned : Name::Taken);
                      return;
                  }
                  const qint64 pid = reply.value();
                  const std::optional<QString> exe = processexe(pid);
                  if (look && exe && *exe == ownexepath()) {
                      setname(Name::Owned);
                      return;
                  }
                  holder_ = exe ? QString("%1, process %2").arg(*exe).arg(pid)
                                : QString("process %1").arg(pid);
                  setname(Name::Taken);
              });
}

// The name comes once, by the answer or, after a wait in the queue, by the
// bus's word that it changed hands.
void ZarnBus::setname(Name name) {
    if (name_ == Name::Owned || name_ == name) return;
    name_ = name;
    emit nameresolved();
}

// The properties' calls name their interface as their first argument.
bool ZarnBus::dispatch(const QDBusMessage& message) {
    if (message.type() != QDBusMessage::MethodCallMessage) return false;
    const QString interface = message.interface() == ZarnBus::properties
                                  ? message.arguments().value(0).toString()
                                  : message.interface();
    if (const auto i = interfaces_.find(interface); i != interfaces_.end())
        return i->second.answer(message);
    if (!interface.isEmpty()) return false;
    for (const auto& [name, attached] : interfaces_)
        if (attached.answer(message)) return true;
    return false;
}
