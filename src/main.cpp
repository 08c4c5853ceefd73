#include "core/busy.h"
#include "core/services.h"
#include "core/state.h"
#include "core/taskdb.h"
#include "mainwindow/gridform.h"
#include "persistence/save.h"
#include "platform/clock.h"
#include "platform/printer.h"
#include "platform/signals.h"
#include "platform/sound.h"
#include "platform/x11windowsystem.h"

#include <QApplication>
#include <QSessionManager>

#include <QWidget>
#include <cstdlib>

int main(int argc, char** argv) {
    ignorebrokenpipes();
    QApplication app(argc, argv);
    app.setApplicationName("Zarn");
    app.setQuitOnLastWindowClosed(false);

    SystemClock clock;
    X11WindowSystem windows(maxtextlength);
    CanberraSound sound;
    QtPrinter printer([] { return logfilepath; });
    GridForm form;
    svc = Services{&clock, &windows, &sound, &form, &printer};

    // Every way the desktop ends the program saves the log first.
    const auto quit = [] {
        requestquit([] { quitprogram(); });
        // A question left open would hold the quit off until someone answers
        // it: it is answered with what changes nothing, and the quit follows.
        if (quitpending)
            if (QWidget* box = QApplication::activeModalWidget()) box->close();
    };
    deferredquit = [] { quitprogram(); };
    // A second copy ends as any program does; only the running one saves.
    form.onsingleinstance = [&app, quit] {
        installquitsignals(quit);
        // The session manager asks for the data now and may still cancel the
        // logout: the log is saved and the program goes on.
        QObject::connect(&app, &QGuiApplication::commitDataRequest, &app, [](QSessionManager&) {
            if (!busy && !quitting) savedatabase(false);
        });
        QObject::connect(&app, &QCoreApplication::aboutToQuit, &app, [] {
            if (!quitting) quitprogram();
        });
        // Qt ends the program itself when the X server goes: the log is
        // saved on the way out, without a window to show anything in.
        std::atexit([] {
            if (quitting || busy) return;
            static RecordingView silent;
            svc.view = &silent;
            quitprogram();
            if (silent.endstatus > 0) std::_Exit(silent.endstatus);
        });
    };

    // For tests: every key of the age key list fails with this number.
    if (const int failure = qEnvironmentVariableIntValue("ZARN_FAIL_AGEKEYS"))
        agekeyfailure = [failure](int) { return failure; };

    // For tests: every save to the log stops the program between its two writes.
    if (qEnvironmentVariableIsSet("ZARN_STOP_IN_SAVE")) betweenwrites = [] { stopprocess(); };

    if (!form.load()) return quitting ? form.endstatus() : 1;
    const int status = app.exec();
    // A quit at the session's end runs after the event loop has ended.
    return form.endstatus() != 0 ? form.endstatus() : status;
}
