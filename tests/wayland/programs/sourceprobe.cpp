// One window source of the program on its own inside a session, for the
// tests: it prints "tell TEXT" whenever the source tells the user something,
// and answers "status" on standard input with "status TEXT". It ends when its
// input does.
#include "core/state.h"
#include "platform/windowsources/gnomewindowsystem.h"
#include "platform/windowsources/kwinwindowsystem.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <cstdio>
#include <memory>
#include <unistd.h>

namespace {

void say(const QString& word, const QString& text) {
    std::printf("%s %s\n", qPrintable(word), qPrintable(text));
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    ZarnBus zarn(QDBusConnection::sessionBus());
    std::unique_ptr<WindowSystem> source;
    if (app.arguments().value(1) == "gnome")
        source = std::make_unique<GnomeWindowSystem>(SourceSettings{maxtextlength}, zarn);
    if (app.arguments().value(1) == "kwin")
        source = std::make_unique<KWinWindowSystem>(SourceSettings{maxtextlength}, zarn);
    if (!source) return 2;
    source->tell = [](const QString& text) { say("tell", text); };
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, [&] {
        char buf[256];
        if (::read(STDIN_FILENO, buf, sizeof buf) <= 0)
            QCoreApplication::quit();
        else
            say("status", source->status());
    });
    return app.exec();
}
