// One thing at a time: a tick, a command (with all its message boxes) or a
// load runs whole. Qt's nested event loops would let a timer fire inside a
// message box: a tick that comes meanwhile only takes its sample, which is
// credited when the guard ends; a quit waits for the guard.
#pragma once

#include <functional>

class BusyGuard {
  public:
    BusyGuard();
    ~BusyGuard();
    BusyGuard(const BusyGuard&) = delete;
    BusyGuard& operator=(const BusyGuard&) = delete;
};

// What runs a deferred quit (set by the main window).
extern std::function<void()> deferredquit;

// Runs fn now unless something else runs; then meanwhile runs in its place.
void runtick(const std::function<void()>& fn, const std::function<void()>& meanwhile);
void requestquit(const std::function<void()>& fn);
