#include "platform/windowsources/windowreports.h"

#include "platform/fileio.h"

#include "platform/windowsources/dbuscalls.h"

#include <QDBusPendingReply>
#include <QMetaType>

namespace {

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

const QString introspection =
    QStringLiteral("<interface name=\"%1\"><method name=\"%2\">"
                   "<arg name=\"title\" type=\"s\" direction=\"in\"/>"
                   "<arg name=\"pid\" type=\"x\" direction=\"in\"/>"
                   "<arg name=\"appid\" type=\"s\" direction=\"in\"/>"
                   "<arg name=\"parenttitle\" type=\"s\" direction=\"in\"/>"
                   "<arg name=\"parentpid\" type=\"x\" direction=\"in\"/>"
                   "</method></interface>")
        .arg(WindowReports::interface, WindowReports::method);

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

WindowReports::WindowReports(ZarnBus& zarn, const QString& compositor,
                             std::chrono::milliseconds nullgrace, bool listen)
    : zarn_(zarn), bus_(zarn.connection()), compositor_(compositor), listen_(listen),
      watcher_(compositor, bus_, QDBusServiceWatcher::WatchForOwnerChange) {
    grace_.setSingleShot(true);
    grace_.setInterval(nullgrace);
    connect(&grace_, &QTimer::timeout, this, [this] { focused_.reset(); });
    connect(&watcher_, &QDBusServiceWatcher::serviceOwnerChanged, this,
            [this](const QString&, const QString&, const QString& owner) { resolveowner(owner); });
    connect(&zarn_, &ZarnBus::nameresolved, this, &WindowReports::nameresolved);
    if (listen_)
        zarn_.attach(interface, introspection,
                     [this](const QDBusMessage& message) { return receive(message); });
    // The watch is in place before the question goes out, so a change after
    // the answer comes as a signal behind it.
    callasync(bus_, buscall("GetNameOwner", {compositor_}), this,
              [this](const QDBusPendingCall& c) {
                  const QDBusPendingReply<QString> reply = c;
                  if (!ownerknown_) resolveowner(reply.isError() ? QString() : reply.value());
              });
}

WindowReports::~WindowReports() {
    if (listen_) zarn_.detach(interface);
}

void WindowReports::forget() {
    grace_.stop();
    focused_.reset();
}

// The reports that came first, as the name's appearance may bring them, are
// judged once the owner is known.
void WindowReports::resolveowner(const QString& owner) {
    ownerknown_ = true;
    setowner(owner);
    std::vector<QDBusMessage> early;
    early.swap(early_);
    for (const QDBusMessage& m : early)
        receive(m);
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
    if (!ownerknown_) {
        message.setDelayedReply(true);
        early_.push_back(message);
        return true;
    }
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
