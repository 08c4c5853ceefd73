// Zarn's well-known name and its object on the session bus, held once for
// the whole run: the object at /org/zarn/Zarn serves every interface the
// program offers there (the compositor's reports of the active window, the
// tracker for panels and scripts), each answered by whoever attached it.
#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusServiceWatcher>
#include <QObject>
#include <QString>

#include <functional>
#include <map>
#include <memory>

// "another program holds Zarn's name on the session bus (org.zarn.Zarn):
// HOLDER", the start of what About, --version and the status line say.
QString nametakentext(const QString& holder);

class ZarnBus : public QObject {
    Q_OBJECT
  public:
    static constexpr auto service = "org.zarn.Zarn";
    static constexpr auto path = "/org/zarn/Zarn";
    // The standard interface whose calls the object's dispatch routes by their argument.
    static constexpr auto properties = "org.freedesktop.DBus.Properties";

    // take: the name is asked for and the object served. Without, only the
    // holder of the name is looked at, to say what a start would find.
    explicit ZarnBus(const QDBusConnection& bus, bool take = true);
    ~ZarnBus() override;
    ZarnBus(const ZarnBus&) = delete;
    ZarnBus& operator=(const ZarnBus&) = delete;

    enum class Name { Pending, Owned, Taken };
    // Taken: another connection holds the name, and Zarn waits in the queue
    // for its turn. A look says what a start would find: Owned where the
    // name is free or a process of this program file holds it.
    Name name() const { return name_; }
    // Who holds the name while it is taken, in words: "PROGRAM, process PID".
    QString holder() const { return holder_; }
    const QDBusConnection& connection() const { return bus_; }

    // An interface of the object: its introspection (the <interface>
    // element) and what answers a message for it (false: not its message).
    // A call naming no interface goes to each in turn.
    using Answer = std::function<bool(const QDBusMessage&)>;
    void attach(const QString& interface, const QString& xml, const Answer& answer);
    void detach(const QString& interface);

  signals:
    void nameresolved(); // owned, or taken by another

  private:
    class Object;
    void askholder(bool look);
    void setname(Name name);
    bool dispatch(const QDBusMessage& message);

    QDBusConnection bus_;
    bool take_;
    QDBusServiceWatcher watcher_;
    std::unique_ptr<Object> object_;
    struct Attached {
        QString xml;
        Answer answer;
    };
    std::map<QString, Attached> interfaces_;
    Name name_ = Name::Pending;
    QString holder_;
};
