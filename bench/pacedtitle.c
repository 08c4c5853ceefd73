/* The title changer of tick.sh: sets a window's _NET_WM_NAME to a title not
 * seen before ("zarn bench 1", "zarn bench 2", ...) at a fixed pace, as a
 * download's percentage or a clock in a title would, only faster.
 * Usage: pacedtitle WINDOW SECONDS [INTERVAL_MS] */
#include <xcb/xcb.h>

#include "paced.h"

#include <stdio.h>
#include <stdlib.h>
#include <time.h>

int main(int argc, char** argv) {
    if (argc < 3) {
        fprintf(stderr, "usage: pacedtitle WINDOW SECONDS [INTERVAL_MS]\n");
        return 2;
    }
    const xcb_window_t w = (xcb_window_t)strtoul(argv[1], NULL, 0);
    const double seconds = atof(argv[2]);
    const long intervalms = argc > 3 ? atol(argv[3]) : 20;
    xcb_connection_t* c = connectordie("pacedtitle");
    const xcb_atom_t wmname = atom(c, "_NET_WM_NAME"), utf8 = atom(c, "UTF8_STRING");
    const long changes = (long)(seconds * 1000.0 / (double)intervalms);
    struct timespec next;
    clock_gettime(CLOCK_MONOTONIC, &next);
    for (long i = 1; i <= changes && !xcb_connection_has_error(c); ++i) {
        char title[32];
        const int n = snprintf(title, sizeof title, "zarn bench %ld", i);
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, wmname, utf8, 8, (uint32_t)n, title);
        xcb_flush(c);
        waitstep(&next, intervalms);
    }
    const int failed = xcb_connection_has_error(c);
    xcb_disconnect(c);
    return failed ? 1 : 0;
}
