#include "core/busy.h"

#include "core/state.h"

std::function<void()> deferredtick;
std::function<void()> deferredquit;

BusyGuard::BusyGuard() {
    ++busy;
}

BusyGuard::~BusyGuard() {
    if (--busy != 0 || quitting) return;
    if (quitpending && deferredquit) {
        quitpending = false;
        deferredquit();
    } else if (tickpending && deferredtick) {
        tickpending = false;
        deferredtick();
    }
}

void runtick(const std::function<void()>& fn) {
    if (quitting) return;
    if (busy) {
        tickpending = true;
        return;
    }
    BusyGuard guard;
    fn();
}

void requestquit(const std::function<void()>& fn) {
    if (quitting) return;
    if (busy) {
        quitpending = true;
        return;
    }
    fn();
}
