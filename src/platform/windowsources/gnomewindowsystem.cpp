#include "platform/windowsources/gnomewindowsystem.h"

#include <QCoreApplication>

#include "platform/windowsources/gnomeextension.h"

#include "platform/windowsources/dbuscalls.h"
#include "platform/fileio.h"

#include <QDBusPendingReply>
#include <QDBusVariant>

namespace {

constexpr auto shell = "org.gnome.Shell";
constexpr auto shellpath = "/org/gnome/Shell";
constexpr auto extensions = "org.gnome.Shell.Extensions";
// The extension's own object on the shell's connection.
constexpr auto reporterpath = "/org/zarn/WindowReporter";
constexpr auto reporterinterface = "org.zarn.WindowReporter";

QDBusMessage shellcall(const QString& interface, const QString& member, const QVariantList& args) {
    return methodcall(shell, shellpath, interface, member, args);
}

// What the user is told once, on screen and on standard error.
QString nextlogintext() {
    return QCoreApplication::translate(
        "WindowSources",
        "Zarn has installed its GNOME Shell extension and turned it on. It tells Zarn which window "
        "you work in, and it works from your next login. Until then Zarn records only programs "
        "that run through X11.");
}
QString enabledtext() {
    return QCoreApplication::translate("WindowSources",
                                       "Zarn has turned its GNOME Shell extension back on: it "
                                       "tells Zarn which window you work in.");
}
QString updatedtext() {
    return QCoreApplication::translate(
        "WindowSources",
        "Zarn has updated its GNOME Shell extension. GNOME Shell loads the new one from your next "
        "login; until then the one loaded at this login goes on telling Zarn which window you work "
        "in.");
}

} // namespace

GnomeWindowSystem::GnomeWindowSystem(const SourceSettings& settings, ZarnBus& zarn,
                                     std::chrono::milliseconds nullgrace)
    : CompositorWindowSystem(settings, zarn, shell, nullgrace, "GNOME Shell",
                             QCoreApplication::translate("WindowSources", "Zarn's extension")),
      bus_(zarn.connection()) {
    bus_.connect(shell, shellpath, extensions, "ExtensionStateChanged", this,
                 SLOT(extensionstatechanged(QString, QVariantMap)));
    bus_.connect(shell, reporterpath, reporterinterface, "Ready", this, SLOT(reporterready()));
    connect(&reports_, &WindowReports::ownerchanged, this, [this](const QString& owner) {
        answered_ = false;
        state_ = 0;
        refused_.clear();
        if (!owner.isEmpty()) askshell();
    });
    connect(&reports_, &WindowReports::nameresolved, this, [this] { askreports(); });
}

QString GnomeWindowSystem::whynot() const {
    if (!answered_ || reports_.name() == WindowReports::Name::Pending)
        return QCoreApplication::translate("WindowSources",
                                           "asking GNOME Shell about Zarn's extension");
    if (!problem_.isEmpty())
        return QCoreApplication::translate("WindowSources", "Zarn's extension cannot run: %1")
            .arg(problem_);
    if (!refused_.isEmpty())
        return QCoreApplication::translate("WindowSources",
                                           "Zarn's extension does not report to Zarn: %1")
            .arg(refused_);
    if (nextlogin_)
        return QCoreApplication::translate("WindowSources",
                                           "waiting for the next login to enable Zarn's extension");
    if (turnson_)
        return QCoreApplication::translate(
            "WindowSources", "Zarn's extension is turned off, and Zarn turns it on when it starts");
    return QCoreApplication::translate("WindowSources", "Zarn's extension is turned off");
}

// The shell's version decides the form of the extension; its word on the
// extension decides what is missing; its start, whether it has seen the
// files there now.
void GnomeWindowSystem::askshell() {
    const QString owner = reports_.owner();
    const QDBusMessage version = shellcall("org.freedesktop.DBus.Properties", "Get",
                                           {QString(shell), QString("ShellVersion")});
    callasync(bus_, version, this, [this, owner](const QDBusPendingCall& v) {
        const QDBusPendingReply<QDBusVariant> versionreply = v;
        const QString shellversion =
            versionreply.isError() ? QString() : versionreply.value().variant().toString();
        const QDBusMessage info =
            shellcall(extensions, "GetExtensionInfo", {QString(gnomeextensionuuid)});
        callasync(bus_, info, this, [this, owner, shellversion](const QDBusPendingCall& i) {
            const QDBusPendingReply<QVariantMap> reply = i;
            askshellstart(owner, reply.isError() ? QVariantMap() : reply.value(), shellversion);
        });
    });
}

void GnomeWindowSystem::askshellstart(const QString& owner, const QVariantMap& info,
                                      const QString& version) {
    callasync(bus_, buscall("GetConnectionUnixProcessID", {owner}), this,
              [this, owner, info, version](const QDBusPendingCall& p) {
                  const QDBusPendingReply<uint> pid = p;
                  if (owner != reports_.owner()) return;
                  setup(info, version, pid.isError() ? std::nullopt : processstarted(pid.value()));
              });
}

void GnomeWindowSystem::setup(const QVariantMap& info, const QString& version,
                              const std::optional<QDateTime>& shellstart) {
    answered_ = true;
    setstate(info);
    const bool write = !lookonly();
    const bool running = state_ == Enabled;
    if (!running && userextensionsoff()) {
        problem_ = QCoreApplication::translate(
            "WindowSources", "extensions of your own are turned off in GNOME Shell");
        return;
    }
    // The user's own copy in the form for this shell, which the shell prefers
    // to the system's from its next start: over a copy of the other form, one
    // in the error state, an earlier Zarn's.
    const ExtensionChange files =
        installextension(userextensiondir(), version.section('.', 0, 0).toInt(), write);
    if (running) {
        if (files.changed && files.error.isEmpty() && tell && write) tell(updatedtext());
        askreports();
        return;
    }
    const ExtensionChange enabling =
        files.error.isEmpty() ? enableextension(gnomeextensionuuid, write) : ExtensionChange{};
    problem_ = !files.error.isEmpty() ? files.error : enabling.error;
    if (!problem_.isEmpty()) return;
    const bool known = !info.isEmpty();
    const bool usable = state_ == Disabled || state_ == Initialized;
    // The shell keeps what it read at its start: files that came after wait
    // for its next one, and only those it read can have failed.
    const bool unread =
        files.changed || !known || (!usable && (!shellstart || files.modified >= *shellstart));
    if (!usable && !unread) {
        problem_ = state_ == OutOfDate
                       ? QCoreApplication::translate(
                             "WindowSources", "it does not declare GNOME Shell %1 as one it serves")
                             .arg(version)
                       : QCoreApplication::translate("WindowSources",
                                                     "GNOME Shell reports an error in it: %1")
                             .arg(info.value("error").toString());
        return;
    }
    nextlogin_ = unread;
    turnson_ = lookonly() && enabling.changed;
    if ((files.changed || enabling.changed) && tell && write)
        tell(nextlogin_ ? nextlogintext() : enabledtext());
}

void GnomeWindowSystem::setstate(const QVariantMap& info) {
    state_ = info.value("state").toInt();
    if (state_ == Enabled) {
        problem_.clear();
        nextlogin_ = false;
    }
}

// The extension serves only the connection that asked it, and only once it
// has found that connection's process to be Zarn's; another program that
// holds Zarn's name hears nothing, so this Zarn asks only while it holds it.
void GnomeWindowSystem::askreports() {
    if (lookonly() || state_ != Enabled || reports_.name() != WindowReports::Name::Owned ||
        reports_.owner().isEmpty())
        return;
    const QString owner = reports_.owner();
    callasync(bus_, methodcall(owner, reporterpath, reporterinterface, "Register"), this,
              [this, owner](const QDBusPendingCall& c) {
                  if (owner != reports_.owner()) return;
                  // Only a plain no counts. An extension loaded before this
                  // one was installed has no such method, and reports to
                  // the holder of Zarn's name, this Zarn; one still loading
                  // its reporter says Ready when it can be asked.
                  refused_ = c.isError() && c.error().type() == QDBusError::AccessDenied
                                 ? c.error().message()
                                 : QString();
              });
}

// The lock screen, the user or a failure stops the extension mid-run; its
// last report no longer holds, and once it runs again it serves whoever
// asks it afresh.
void GnomeWindowSystem::extensionstatechanged(const QString& uuid, const QVariantMap& info) {
    if (uuid != gnomeextensionuuid) return;
    const bool was = live();
    setstate(info);
    if (was && !live()) reports_.forget();
    askreports();
}
