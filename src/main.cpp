#include "core/busy.h"
#include "core/services.h"
#include "core/state.h"
#include "core/taskdb.h"
#include "mainwindow/gridform.h"
#include "persistence/save.h"
#include "platform/clock.h"
#include "platform/gnomewindowsystem.h"
#include "platform/kwinwindowsystem.h"
#include "platform/printer.h"
#include "platform/signals.h"
#include "platform/sound.h"
#include "platform/x11windowsystem.h"

#include <QApplication>
#include <QMessageBox>
#include <QSessionManager>

#include <QWidget>
#include <cstdlib>
#include <memory>

namespace {

// ZARN_WINDOW_SOURCE names the source; X11 otherwise.
std::unique_ptr<WindowSystem> windowsource() {
    const QByteArray forced = qgetenv("ZARN_WINDOW_SOURCE");
    if (forced == "gnome") return std::make_unique<GnomeWindowSystem>();
    if (forced == "kwin") return std::make_unique<KWinWindowSystem>();
    return std::make_unique<X11WindowSystem>();
}

// A note that asks nothing: the program goes on recording while it is open.
void tellonce(const QString& text) {
    auto* box = new QMessageBox(QMessageBox::Information, "Zarn", text, QMessageBox::Ok);
    box->setTextFormat(Qt::PlainText);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->show();
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    app.setApplicationName("Zarn");
    app.setQuitOnLastWindowClosed(false);

    SystemClock clock;
    const std::unique_ptr<WindowSystem> windows = windowsource();
    windows->tell = tellonce;
    CanberraSound sound;
    QtPrinter printer([] { return logfilepath; });
    GridForm form;
    svc = Services{&clock, windows.get(), &sound, &form, &printer};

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
        });
    };

    // For tests: every key of the age key list fails with this number.
    if (const int failure = qEnvironmentVariableIntValue("ZARN_FAIL_AGEKEYS"))
        agekeyfailure = [failure](int) { return failure; };

    if (!form.load()) return quitting ? 0 : 1;
    return app.exec();
}
