// SIGTERM, SIGHUP and SIGINT reach the event loop as a call of onquit.
#pragma once

#include <functional>

void installquitsignals(std::function<void()> onquit);
// A write to a connection whose other end is gone (the X server's, Xlib's)
// fails with EPIPE instead of ending the program: each of them then sees
// its connection broken. Once, at the start.
void ignorebrokenpipes();
