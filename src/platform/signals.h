// SIGTERM, SIGHUP and SIGINT reach the event loop as a call of onquit.
#pragma once

#include <functional>

void installquitsignals(std::function<void()> onquit);
