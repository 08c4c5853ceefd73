#include "platform/gnomewindowsystem.h"

#include "platform/gnomeextension.h"

#include "platform/dbuscalls.h"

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

const QString nextlogintext =
    "Zarn has installed its GNOME Shell extension and turned it on. It tells Zarn which window "
    "you work in, and it works from your next login. Until then Zarn records only programs "
    "that run through X11.";
const QString enabledtext =
    "Zarn has turned its GNOME Shell extension back on: it tells Zarn which window you work in.";

} // namespace

GnomeWindowSystem::GnomeWindowSystem(const SourceSettings& settings, const QDBusConnection& bus,
                                     std::chrono::milliseconds nullgrace)
    : CompositorWindowSystem(settings, bus, shell, nullgrace, "GNOME Shell", "Zarn's extension"),
      bus_(bus) {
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
        return "asking GNOME Shell about Zarn's extension";
    if (!problem_.isEmpty()) return "Zarn's extension cannot run: " + problem_;
    if (!refused_.isEmpty()) return "Zarn's extension does not report to Zarn: " + refused_;
    if (nextlogin_) return "waiting for the next login to enable Zarn's extension";
    if (turnson_) return "Zarn's extension is turned off, and Zarn turns it on when it starts";
    return "Zarn's extension is turned off";
}

// The shell's version decides the form of the extension; its word on the
// extension decides what is missing.
void GnomeWindowSystem::askshell() {
    const QDBusMessage version = shellcall("org.freedesktop.DBus.Properties", "Get",
                                           {QString(shell), QString("ShellVersion")});
    callasync(bus_, version, this, [this](const QDBusPendingCall& v) {
        const QDBusPendingReply<QDBusVariant> versionreply = v;
        const QString shellversion =
            versionreply.isError() ? QString() : versionreply.value().variant().toString();
        const QDBusMessage info =
            shellcall(extensions, "GetExtensionInfo", {QString(gnomeextensionuuid)});
        callasync(bus_, info, this, [this, shellversion](const QDBusPendingCall& i) {
            const QDBusPendingReply<QVariantMap> reply = i;
            setup(reply.isError() ? QVariantMap() : reply.value(), shellversion);
        });
    });
}

void GnomeWindowSystem::setup(const QVariantMap& info, const QString& version) {
    answered_ = true;
    setstate(info);
    if (state_ == Enabled) {
        askreports();
        return;
    }
    if (userextensionsoff()) {
        problem_ = "extensions of your own are turned off in GNOME Shell";
        return;
    }
    // A copy of the system's that the shell found and that works is only
    // turned on; any other case gets the user's own copy, which the shell
    // prefers to the system's from its next start.
    const bool known = !info.isEmpty();
    const bool systemcopy = known && info.value("path").toString() != userextensiondir();
    const bool usable = state_ == Disabled || state_ == Initialized;
    const bool write = !lookonly();
    ExtensionChange files;
    if (!(systemcopy && usable))
        files = installextension(userextensiondir(), version.section('.', 0, 0).toInt(), write);
    const ExtensionChange enabling =
        files.error.isEmpty() ? enableextension(gnomeextensionuuid, write) : ExtensionChange{};
    problem_ = !files.error.isEmpty() ? files.error : enabling.error;
    if (problem_.isEmpty() && !files.changed && known && !usable)
        problem_ = state_ == OutOfDate
                       ? "it does not declare GNOME Shell " + version + " as one it serves"
                       : "GNOME Shell reports an error in it: " + info.value("error").toString();
    if (!problem_.isEmpty()) return;
    // A shell that found the files at its start turns the extension on as
    // soon as the setting says so; new files wait for the next start.
    nextlogin_ = files.changed || !known;
    turnson_ = lookonly() && enabling.changed;
    if ((files.changed || enabling.changed) && tell && write)
        tell(nextlogin_ ? nextlogintext : enabledtext);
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
