// The start-up of the program: one copy, and the main window's load.
#include "windows/programstart.h"

#include "windows/gridform.h"

#include "core/away.h"
#include "core/busy.h"
#include "core/datefmt.h"
#include "core/rulesinforce.h"
#include "core/sampling.h"
#include "core/services.h"
#include "core/sorting.h"
#include "core/state.h"
#include "persistence/logfile.h"
#include "persistence/save.h"
#include "platform/clock.h"
#include "platform/desktop.h"
#include "platform/fileio.h"
#include "platform/instance.h"
#include "platform/windowsources/windowshelf.h"
#include "platform/windowsources/windowsystem.h"
#include "settings/dataplace.h"
#include "settings/settings.h"
#include "windows/startupwindow.h"
#include "windows/widgets.h"

#include <QCoreApplication>
#include <QTimer>

namespace {

InstanceLock instancelock;

void initialisestate() {
    lastused = 0;
    const QDateTime now = svc.clock->now();
    lastsave = secondsofday(now);
    lastsavemono = logsavemono = svc.clock->monotonic();
    logsavedat = now;
    autosaved = logsaved = false;
    logfailure = {};
    dbchanged = false;
    fileopen = 0;
    blankrec = taskrecord{};
    work = blankrec;
    readsystemsettings();
}

} // namespace

bool onlycopy() {
    const QString dir = defaultwindir();
    // Where no lock can be made the program runs without one: recording
    // matters more than keeping a second copy out.
    if (instancelock.acquire(dir) != InstanceLock::HeldByOther) return true;
    // Where the running copy keeps its window on a shelf, it comes out.
    askforwindow(dir);
    showmessage(nullptr, QCoreApplication::translate("ProgramStart", "Zarn already running"),
                "Zarn", Buttons::Ok, Icon::Exclamation);
    return false;
}

bool GridForm::load() {
    ownexe = ownexepath();
    ownerh1 = uint32_t(ownpid());

    QString note;
    // A quit that arrives now waits until the database is loaded.
    {
        BusyGuard guard;
        initialisestate();
        migratesettings();
        splash_ = Startup::showsplash();
        tasks.fill(blankrec);
        timer_.start(samplinginterval());
        loadsettings();
        note = settledataplace();
        startrules();
        watchabsence();
        awaysettingschanged();
        fillsortchoices(sortindex());
        setsortstate(Sorted);
        mExclude->setText(
            QCoreApplication::translate("ProgramStart", "Exclude this task\tCtrl+Del"));
        started = formatstamp(svc.clock->now());
        setupgrid();
        splash_->hideclosed();
        loadatstartup();
        // Out of memory while loading ends the program with the files as they are.
        if (!quitting) newautosavefile();
    }
    if (quitting) return false;
    splash_->finish();
    splash_ = nullptr;
    if (quitting) return false;

    setWindowIcon(openicon);
    move(centred(size()).topLeft());
    buildtray();
    startminimised();
    if (!note.isEmpty()) shownote(note);
    ownerh1 = svc.windows->sample().window;
    return !quitting;
}

void GridForm::startminimised() {
    openshelf();
    // The shelf takes only a window the compositor has: it is shown first.
    if (WindowShelf* s = shelf()) {
        show();
        s->shelve();
        return;
    }
    // Hidden, it is never shown: the tray icon brings it up.
    if (hidestotray()) return;
    // A native Wayland window is never told it is minimised: asked once, it
    // may be shown where the compositor minimises nothing.
    if (!nativewayland()) {
        // Some window managers map a new window in its normal state whatever
        // its hint says; asked again once it is mapped, they minimise it.
        minimisepending_ = true;
        QTimer::singleShot(3000, this, [this] { minimisepending_ = false; });
    }
    showMinimized();
}
