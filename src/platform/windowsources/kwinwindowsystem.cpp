#include "platform/windowsources/kwinwindowsystem.h"

#include <QCoreApplication>

#include "platform/windowsources/dbuscalls.h"

#include <QDBusPendingReply>
#include <QFile>
#include <QStandardPaths>

namespace {

constexpr auto kwin = "org.kde.KWin";
constexpr auto scriptname = "zarn-window";
// Unloading at the end waits no longer than this for KWin.
constexpr int unloadtimeoutms = 1000;

QDBusMessage scriptingcall(const QString& member, const QVariantList& args = {}) {
    return methodcall(kwin, "/Scripting", "org.kde.kwin.Scripting", member, args);
}

} // namespace

KWinWindowSystem::KWinWindowSystem(const SourceSettings& settings, ZarnBus& zarn,
                                   std::chrono::milliseconds nullgrace,
                                   std::chrono::milliseconds checkinterval)
    : CompositorWindowSystem(settings, zarn, kwin, nullgrace, "KWin",
                             QCoreApplication::translate("WindowSources", "Zarn's KWin script")),
      bus_(zarn.connection()) {
    check_.setInterval(checkinterval);
    connect(&check_, &QTimer::timeout, this, [this] { checkscript(); });
    connect(&reports_, &WindowReports::ownerchanged, this, [this] {
        ++generation_;
        script_ = Script::Off;
        check_.stop();
        loadscript();
    });
    connect(&reports_, &WindowReports::nameresolved, this, [this] { loadscript(); });
}

KWinWindowSystem::~KWinWindowSystem() {
    if (script_ == Script::Running || script_ == Script::Loading)
        bus_.call(scriptingcall("unloadScript", {QString(scriptname)}), QDBus::Block,
                  unloadtimeoutms);
}

QString KWinWindowSystem::whynot() const {
    if (script_ == Script::Failed)
        return QCoreApplication::translate("WindowSources", "Zarn's KWin script cannot run: %1")
            .arg(problem_);
    return QCoreApplication::translate("WindowSources", "starting Zarn's KWin script");
}

// The script goes out once KWin and Zarn's name are both on the bus, so its
// first report, sent as it starts, reaches Zarn.
void KWinWindowSystem::loadscript() {
    if (lookonly() || reports_.owner().isEmpty() || reports_.name() != WindowReports::Name::Owned ||
        script_ == Script::Loading)
        return;
    script_ = Script::Loading;
    if (!file_.isOpen()) {
        QFile source(":/zarn/kwin/zarn-window.js");
        file_.setFileTemplate(QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation) +
                              "/zarn-kwin-XXXXXX.js");
        const QByteArray header = "var zarn = \"" + bus_.baseService().toUtf8() + "\";\n";
        if (!source.open(QIODevice::ReadOnly) || !file_.open() ||
            file_.write(header + source.readAll()) != header.size() + source.size() ||
            !file_.flush()) {
            fail(QCoreApplication::translate("WindowSources", "its file cannot be written (%1)")
                     .arg(file_.errorString()));
            return;
        }
    }
    // A copy left loaded by an earlier run would report twice.
    const int generation = generation_;
    callasync(bus_, scriptingcall("unloadScript", {QString(scriptname)}), this,
              [this, generation](const QDBusPendingCall&) {
                  if (generation == generation_) load(generation);
              });
}

void KWinWindowSystem::load(int generation) {
    callasync(bus_, scriptingcall("loadScript", {file_.fileName(), QString(scriptname)}), this,
              [this, generation](const QDBusPendingCall& c) {
                  if (generation != generation_) return;
                  const QDBusPendingReply<int> reply = c;
                  if (reply.isError())
                      fail(QCoreApplication::translate("WindowSources", "KWin did not load it (%1)")
                               .arg(reply.error().message()));
                  else if (reply.value() < 0)
                      fail(QCoreApplication::translate("WindowSources", "KWin did not load it"));
                  else
                      run(generation);
              });
}

void KWinWindowSystem::run(int generation) {
    callasync(bus_, scriptingcall("start"), this, [this, generation](const QDBusPendingCall& c) {
        if (generation != generation_) return;
        if (c.isError()) {
            fail(QCoreApplication::translate("WindowSources", "KWin did not start it (%1)")
                     .arg(c.error().message()));
            return;
        }
        script_ = Script::Running;
        check_.start();
    });
}

// A script that could not be loaded is tried again; one that runs is asked
// after. Only KWin's plain "no" counts: a KWin too busy to answer reports
// nothing either, and is asked again next time.
void KWinWindowSystem::checkscript() {
    if (script_ == Script::Failed) {
        script_ = Script::Off;
        loadscript();
        return;
    }
    if (script_ != Script::Running) return;
    const int generation = generation_;
    callasync(bus_, scriptingcall("isScriptLoaded", {QString(scriptname)}), this,
              [this, generation](const QDBusPendingCall& c) {
                  const QDBusPendingReply<bool> reply = c;
                  if (generation != generation_ || script_ != Script::Running || reply.isError() ||
                      reply.value())
                      return;
                  // Its last report no longer holds: nothing is credited until it reports again.
                  reports_.forget();
                  script_ = Script::Off;
                  loadscript();
              });
}

void KWinWindowSystem::fail(const QString& why) {
    script_ = Script::Failed;
    problem_ = why;
    check_.start();
}
