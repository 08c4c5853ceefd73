#include "core/busy.h"
#include "core/services.h"
#include "core/state.h"
#include "core/view.h"
#include "persistence/save.h"
#include "platform/absence.h"
#include "platform/clock.h"
#include "platform/desktop.h"
#include "platform/printer.h"
#include "platform/signals.h"
#include "platform/sound.h"
#include "platform/x11windowsystem.h"
#include "windows/gridform.h"

#include <QApplication>
#include <QSessionManager>

#include <QWidget>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

// Without a display: the version, and the away sources a start now would use.
int printversion(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    SystemClock clock;
    const std::unique_ptr<Absence> absence = makeabsence(clock);
    std::printf("Zarn %s\naway: %s\n", ZARN_VERSION, qPrintable(absencesummary(*absence)));
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    // Needs no display: it only names what a start would use.
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) return printversion(argc, argv);
    // Qt would abort without a word a user could act on.
    if (const QString missing = missingdisplay(argc, argv); !missing.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(missing));
        return 1;
    }
    QApplication app(argc, argv);
    app.setApplicationName("Zarn");
    app.setQuitOnLastWindowClosed(false);

    SystemClock clock;
    X11WindowSystem windows(maxtextlength);
    CanberraSound sound;
    QtPrinter printer([] { return logfilepath; });
    GridForm form;
    const std::unique_ptr<Absence> absence = makeabsence(clock);
    svc = Services{&clock, &windows, &sound, &form, &printer, absence.get()};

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
            static NullView gone;
            svc.view = &gone;
            quitprogram();
            if (gone.endstatus > 0) std::_Exit(gone.endstatus);
        });
    };

    if (!form.load()) return quitting ? form.endstatus() : 1;
    const int status = app.exec();
    // A quit at the session's end runs after the event loop has ended.
    return form.endstatus() != 0 ? form.endstatus() : status;
}
