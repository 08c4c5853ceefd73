#include "core/busy.h"

#include "core/sampling.h"
#include "core/state.h"

std::function<void()> deferredquit;

BusyGuard::BusyGuard() {
    ++busy;
}

BusyGuard::~BusyGuard() {
    if (--busy != 0 || quitting) return;
    if (quitpending && deferredquit) {
        // Cleared first, so a guard made during the quit does not start it again.
        quitpending = false;
        deferredquit();
    } else if (!waitingsamples.empty()) {
        // Held while crediting: a box it shows lets ticks queue again.
        BusyGuard guard;
        creditwaitingsamples();
    }
}

void runtick(const std::function<void()>& fn, const std::function<void()>& meanwhile) {
    if (quitting) return;
    if (busy) {
        meanwhile();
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
