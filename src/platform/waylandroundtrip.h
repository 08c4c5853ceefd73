// wl_display_roundtrip with a deadline: a stalled compositor cannot hold the
// program up.
#pragma once

#include <chrono>

struct wl_display;

// A compositor that has not answered by then is taken as gone.
constexpr std::chrono::milliseconds waylandreplytimeout{1000};

// False when the answer did not come by the limit.
bool roundtrip(wl_display* d, std::chrono::milliseconds limit = waylandreplytimeout);
