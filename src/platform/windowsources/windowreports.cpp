#include "platform/windowsources/windowreports.h"

#include "platform/fileio.h"

#include "platform/windowsources/dbuscalls.h"

#include <QDBusPendingReply>
#include <QDBusVirtualObject>
#include <QMetaType>

namespace {

// RequestName without flags: where another connection holds the name (a
// Zarn still ending, another program), Zarn waits in the queue behind it.
constexpr uint queue = 0;
constexpr uint primaryowner = 1;
// No window ids reach a client of a Wayland compositor: fixed ones say that a
// window, and an owner, are there.
constexpr uint32_t reportedwindow = 1;
constexpr uint32_t reportedowner = 2;

// A process id as the caller's language sends it (GJS: int64, KWin's
// scripts: int or double); an unknown one (0, -1) is 0.
std::optional<int64_t> processid(const QVariant& v) {
    switch (v.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double: break;
    default: return std::nullopt;
    }
    bool ok = false;
    const qlonglong n = v.toLongLong(&ok);
    if (!ok) return std::nullopt;
    return n > 0 && n <= INT32_MAX ? n : 0;
}

std::optional<ReportedWindow> parse(const QVariantList& args) {
    if (args.size() != 5) return std::nullopt;
    for (int i : {0, 2, 3})
        if (args[i].metaType().id() != QMetaType::QString) return std::nullopt;
    const auto pid = processid(args[1]);
    const auto parentpid = processid(args[4]);
    if (!pid || !parentpid) return std::nullopt;
    ReportedWindow w;
    w.title = args[0].toString();
    w.pid = *pid;
    w.appid = args[2].toString();
    w.parenttitle = args[3].toString();
    w.parentpid = *parentpid;
    w.hasparent = !w.parenttitle.isEmpty() || w.parentpid != 0;
    return w;
}

bool nothing(const ReportedWindow& w) {
    return w.title.isEmpty() && w.pid == 0 && w.appid.isEmpty();
}

} // namespace

ActiveWindow activewindow(const ReportedWindow& w, int titlelength) {
    ActiveWindow a;
    a.window = reportedwindow;
    a.title = keptitle(w.title.toUtf8(), titlelength);
    a.pid = w.pid;
    if (w.hasparent) {
        a.owner = reportedowner;
        a.ownertitle = keptitle(w.parenttitle.toUtf8(), titlelength);
        a.ownerpid = w.parentpid;
    }
    a.exe = processexe(w.hasparent ? w.parentpid : w.pid);
    return a;
}

class WindowReports::Receiver : public QDBusVirtualObject {
  public:
    explicit Receiver(WindowReports& r) : r_(r) {}
    QString introspect(const QString&) const override {
        return QStringLiteral("<interface name=\"%1\"><method name=\"%2\">"
                              "<arg name=\"title\" type=\"s\" direction=\"in\"/>"
                              "<arg name=\"pid\" type=\"x\" direction=\"in\"/>"
                              "<arg name=\"appid\" type=\"s\" direction=\"in\"/>"
                              "<arg name=\"parenttitle\" type=\"s\" direction=\"in\"/>"
                              "<arg name=\"parentpid\" type=\"x\" direction=\"in\"/>"
                              "</method></interface>")
            .arg(interface, method);
    }
    bool handleMessage(const QDBusMessage& message, const QDBusConnection&) override {
        return r_.receive(message);
    }

  private:
    WindowReports& r_;
};

WindowReports::WindowReports(const QDBusConnection& bus, const QString& compositor,
                             std::chrono::milliseconds nullgrace, bool listen)
    : bus_(bus), compositor_(compositor), listen_(listen),
      watcher_(compositor, bus, QDBusServiceWatcher::WatchForOwnerChange),
      namewatcher_(service, bus, QDBusServiceWatcher::WatchForOwnerChange),
      receiver_(std::make_unique<Receiver>(*this)) {
    grace_.setSingleShot(true);
    grace_.setInterval(nullgrace);
    connect(&grace_, &QTimer::timeout, this, [this] { focused_.reset(); });
    connect(&watcher_, &QDBusServiceWatcher::serviceOwnerChanged, this,
            [this](const QString&, const QString&, const QString& owner) { resolveowner(owner); });
    connect(&namewatcher_, &QDBusServiceWatcher::serviceOwnerChanged, this,
            [this](const QString&, const QString&, const QString& owner) {
                if (owner == bus_.baseService()) setname(Name::Owned);
            });
    if (listen_) bus_.registerVirtualObject(path, receiver_.get());
    // The watch is in place before the question goes out, so a change after
    // the answer comes as a signal behind it.
    callasync(bus_, buscall("GetNameOwner", {compositor_}), this,
              [this](const QDBusPendingCall& c) {
                  const QDBusPendingReply<QString> reply = c;
                  if (!ownerknown_) resolveowner(reply.isError() ? QString() : reply.value());
              });
}

WindowReports::~WindowReports() {
    if (listen_) bus_.unregisterObject(path);
    if (listen_ && name_ != Name::Pending) bus_.send(buscall("ReleaseName", {QString(service)}));
}

void WindowReports::forget() {
    grace_.stop();
    focused_.reset();
}

void WindowReports::resolveowner(const QString& owner) {
    const bool first = !ownerknown_;
    ownerknown_ = true;
    setowner(owner);
    if (!first) return;
    if (listen_)
        requestname();
    else
        askholder(true);
}

void WindowReports::requestname() {
    callasync(bus_, buscall("RequestName", {QString(service), queue}), this,
              [this](const QDBusPendingCall& c) {
                  const QDBusPendingReply<uint> reply = c;
                  if (!reply.isError() && reply.value() == primaryowner)
                      setname(Name::Owned);
                  else
                      askholder(false);
              });
}

// The name is taken once the bus has named the process that holds it, so
// that the first word of it says who. A look counts the name as Zarn's where
// it is free or a process of this very program holds it: a start would find
// it, or that Zarn would go on hearing its reports.
void WindowReports::askholder(bool look) {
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
void WindowReports::setname(Name name) {
    if (name_ == Name::Owned || name_ == name) return;
    name_ = name;
    emit nameresolved();
}

void WindowReports::setowner(const QString& owner) {
    if (owner == owner_) return;
    owner_ = owner;
    forget();
    emit ownerchanged(owner_);
}

bool WindowReports::receive(const QDBusMessage& message) {
    if (message.type() != QDBusMessage::MethodCallMessage || message.member() != method ||
        (!message.interface().isEmpty() && message.interface() != interface))
        return false;
    if (owner_.isEmpty() || message.service() != owner_) {
        bus_.send(message.createErrorReply(QDBusError::AccessDenied,
                                           "Only " + compositor_ + " reports the active window"));
        return true;
    }
    const auto w = parse(message.arguments());
    if (!w) {
        bus_.send(message.createErrorReply(QDBusError::InvalidArgs,
                                           "Report takes title, pid, app id, parent title and "
                                           "parent pid"));
        return true;
    }
    if (nothing(*w))
        takenothing();
    else
        take(*w);
    bus_.send(message.createReply());
    return true;
}

void WindowReports::take(const ReportedWindow& w) {
    grace_.stop();
    focused_ = w;
}

void WindowReports::takenothing() {
    if (!focused_ || grace_.isActive()) return;
    if (grace_.interval() <= 0)
        focused_.reset();
    else
        grace_.start();
}
