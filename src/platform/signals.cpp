#include "platform/signals.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {

int pipefds[2] = {-1, -1};
std::function<void()> quithandler;

void onsignal(int) {
    const char c = 1;
    [[maybe_unused]] ssize_t n = ::write(pipefds[1], &c, 1);
}

} // namespace

void installquitsignals(std::function<void()> onquit) {
    quithandler = std::move(onquit);
    if (pipefds[0] < 0) {
        if (::pipe2(pipefds, O_CLOEXEC | O_NONBLOCK) != 0) return;
        auto* notifier =
            new QSocketNotifier(pipefds[0], QSocketNotifier::Read, QCoreApplication::instance());
        QObject::connect(notifier, &QSocketNotifier::activated, [] {
            char buf[16];
            while (::read(pipefds[0], buf, sizeof buf) > 0) {
            }
            if (quithandler) quithandler();
        });
    }
    struct sigaction sa {};
    sa.sa_handler = onsignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    for (int sig : {SIGTERM, SIGHUP, SIGINT})
        sigaction(sig, &sa, nullptr);
}

void ignorebrokenpipes() {
    std::signal(SIGPIPE, SIG_IGN);
}
