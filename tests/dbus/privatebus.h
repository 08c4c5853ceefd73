// A private D-Bus bus for a test, and stand-in services on it. The bus is a
// dbus-daemon of its own, stopped by its process id; its socket lives in a
// temporary folder that goes with it.
#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QProcess>
#include <QTemporaryDir>

#include <functional>
#include <map>
#include <optional>
#include <vector>

class PrivateBus {
  public:
    PrivateBus();
    ~PrivateBus();
    PrivateBus(const PrivateBus&) = delete;
    PrivateBus& operator=(const PrivateBus&) = delete;

    bool ok() const { return !address_.isEmpty(); }
    const QString& address() const { return address_; }
    // A new client connection, closed with the bus.
    QDBusConnection connect();
    // The daemon ends: every connection loses the bus.
    void stop();

  private:
    QTemporaryDir dir_;
    QProcess daemon_;
    QString address_;
    QStringList names_;
};

// A service on a connection of its own that answers every call as the test
// says, records the calls, and sends the signals the test asks for.
class StandIn : public QDBusVirtualObject {
  public:
    // The answer's arguments, or nothing for an error reply.
    using Answer = std::function<std::optional<QVariantList>(const QDBusMessage&)>;
    // With a name, owns it at once.
    explicit StandIn(PrivateBus& bus, const QString& name = {});
    ~StandIn() override;

    bool own(const QString& name);
    void release(const QString& name);
    void answer(const QString& member, const Answer& a) { answers_[member] = a; }
    void answer(const QString& member, const QVariantList& args) {
        answers_[member] = [args](const QDBusMessage&) { return args; };
    }
    void emitsignal(const QString& path, const QString& interface, const QString& name,
                    const QVariantList& args = {});
    // The calls received of a member, oldest first.
    std::vector<QDBusMessage> calls(const QString& member) const;
    QString unique() const { return bus_.baseService(); }

    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override;
    QString introspect(const QString&) const override { return {}; }

  private:
    QDBusConnection bus_;
    std::map<QString, Answer> answers_;
    std::vector<QDBusMessage> calls_;
};

// Waits until every signal that from sent before has been handed out on the
// connection on: the signals of one sender come in the order it sent them.
bool barrier(StandIn& from, const QDBusConnection& on);

class BarrierSeen : public QObject {
    Q_OBJECT
  public:
    bool seen = false;
  public slots:
    void ping() { seen = true; }
};
