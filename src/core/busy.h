// One thing at a time: a tick, a command (with all its message boxes) or a
// load runs whole. Qt's nested event loops would let a timer fire inside a
// message box, so a tick or quit that arrives meanwhile waits for the guard.
#pragma once

#include <functional>

class BusyGuard {
  public:
    BusyGuard();
    ~BusyGuard();
    BusyGuard(const BusyGuard&) = delete;
    BusyGuard& operator=(const BusyGuard&) = delete;
};

// What runs a deferred tick and a deferred quit (set by the main window).
extern std::function<void()> deferredtick;
extern std::function<void()> deferredquit;

// Runs fn now unless something else runs; then it runs when that ends.
void runtick(const std::function<void()>& fn);
void requestquit(const std::function<void()>& fn);
