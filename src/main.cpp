#include "core/busy.h"
#include "core/commandline.h"
#include "core/services.h"
#include "core/state.h"
#include "core/view.h"
#include "persistence/save.h"
#include "platform/away/absence.h"
#include "platform/bus/notifications.h"
#include "platform/bus/tracker.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/desktopsession.h"
#include "platform/desktop.h"
#include "platform/printer.h"
#include "platform/signals.h"
#include "platform/sound.h"
#include "platform/translations.h"
#include "platform/windowsources/windowsources.h"
#include "windows/awayquestion.h"
#include "windows/gridform.h"
#include "windows/programstart.h"
#include "windows/widgets.h"

#include <QApplication>
#include <QSessionManager>
#include <QTimer>

#include <QWidget>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

// Without a display: the version, and the sources that a start now would use.
int printversion() {
    SystemClock clock;
    // The bus and the compositors answer on the event loop, within a moment.
    QTimer limit;
    limit.setSingleShot(true);
    limit.start(2000);
    const auto waitfor = [&limit](const auto& done) {
        while (!done() && limit.isActive())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    };
    Desktop desktop;
    waitfor([&desktop] { return desktop.namesknown(); });
    const std::unique_ptr<Absence> absence = makeabsence(desktop, clock);
    ChosenWindowSystem windows(desktop, {maxtextlength, true});
    waitfor([&windows] { return windows.settled(); });
    std::printf("Zarn %s\nwindow source: %s (%s)\naway: %s\n", ZARN_VERSION,
                qPrintable(windows.sourcename()), qPrintable(windows.status()),
                qPrintable(absencesummary(*absence)));
    return 0;
}

// What runs before a display is opened, with an application of QtCore alone
// for the translations: the command line's own work and its refusals, and
// the missing display. A status to end with, or -1 to start.
int withoutdisplay(int argc, char** argv) {
    // The application takes its own options off a copy; the command line
    // reads them all.
    std::vector<char*> copy(argv, argv + argc + 1);
    int count = argc;
    QCoreApplication app(count, copy.data());
    installtranslations();
    // A report, the help and the version need no display and no lock; an
    // argument neither the program nor Qt knows ends it before anything runs.
    if (const int status = commandline(argc, argv, printversion); status >= 0) return status;
    // Qt would abort without a word a user could act on.
    if (const QString missing = missingdisplay(argc, argv); !missing.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(missing));
        return 1;
    }
    return -1;
}

int main(int argc, char** argv) {
    if (const int status = withoutdisplay(argc, argv); status >= 0) return status;
    ignorebrokenpipes();
    drawoversocket();
    QApplication app(argc, argv);
    installtranslations();
    app.setApplicationName("Zarn");
    // The app id: the desktop finds the menu entry, its icon and name, by it.
    app.setDesktopFileName("org.zarn.Zarn");
    app.setQuitOnLastWindowClosed(false);
    // A second copy ends as any program does: only the running one saves.
    if (!onlycopy()) return 1;

    SystemClock clock;
    Desktop desktop(ZarnName::Take);
    ChosenWindowSystem windows(desktop, {maxtextlength});
    windows.tell = shownote;
    // Said at once where whoever started Zarn looks: what the session loses
    // until the other lets the name go.
    if (ZarnBus* zarn = desktop.zarnbus())
        QObject::connect(zarn, &ZarnBus::nameresolved, zarn, [zarn, &windows] {
            if (zarn->name() == ZarnBus::Name::Taken) writestderr("zarn: " + windows.status());
        });
    CanberraSound sound;
    QtPrinter printer([] { return logfilepath; });
    GridForm form;
    const std::unique_ptr<Absence> absence = makeabsence(desktop, clock);
    // Panels and scripts: the menu's suspend and continue, and the report.
    std::unique_ptr<Tracker> tracker;
    if (ZarnBus* zarn = desktop.zarnbus()) {
        tracker = std::make_unique<Tracker>(*zarn);
        tracker->suspend = [&form] {
            if (!form.suspended()) form.togglesuspend();
        };
        tracker->resume = [&form] {
            if (form.suspended()) form.togglesuspend();
        };
        tracker->report = busreport;
    }
    // Back from away, the question what it was: the desktop's notification, or a window.
    DesktopNotification notification(desktop.sessionbus());
    AwayAsker asker(notification);
    svc = Services{&clock, &windows, &sound, &form, &printer, absence.get(), tracker.get()};

    // Every way the desktop ends the program saves the log first.
    installquitsignals([] {
        requestquit([] { quitprogram(); });
        // A question left open would hold the quit off until someone answers
        // it: it is answered with what changes nothing, and the quit follows.
        if (quitpending)
            if (QWidget* box = QApplication::activeModalWidget()) box->close();
    });
    deferredquit = [] { quitprogram(); };
    // The session manager asks for the data now and may still cancel the
    // logout: the log is saved and the program goes on.
    QObject::connect(&app, &QGuiApplication::commitDataRequest, &app, [](QSessionManager&) {
        if (!busy && !quitting) savedatabase(false);
    });
    QObject::connect(&app, &QCoreApplication::aboutToQuit, &app, [] {
        if (!quitting) quitprogram();
    });
    // Qt ends the program itself when the X server goes: the log is saved on
    // the way out, without a window to show anything in.
    std::atexit([] {
        if (quitting || busy) return;
        static NullView gone;
        svc.view = &gone;
        quitprogram();
        if (gone.endstatus > 0) std::_Exit(gone.endstatus);
    });

    if (!form.load()) return quitting ? form.endstatus() : 1;
    const int status = app.exec();
    // A quit at the session's end runs after the event loop has ended.
    return form.endstatus() != 0 ? form.endstatus() : status;
}
