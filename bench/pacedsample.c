/* The yardstick of tick.sh: a bare C loop that takes the raw sample of the
 * active window at a fixed pace, with the requests a fresh sample of the
 * program makes, pipelined alike: the root's manager check and active
 * window with the input focus; then the manager's own check with the active
 * window's titles, claimed process id, owner and X-Resource process id; the
 * owner's the same way when there is one. Nothing is decoded or kept.
 * Usage: pacedsample SECONDS [INTERVAL_MS]; prints the ticks taken and the
 * CPU time a tick cost (getrusage, the waking up included). */
#include <xcb/res.h>
#include <xcb/xcb.h>

#include "paced.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/resource.h>
#include <time.h>

enum { titleunits = 4096, nameunits = 2048 };

static xcb_window_t window32(xcb_get_property_reply_t* r) {
    xcb_window_t w = XCB_NONE;
    if (r && r->format == 32 && xcb_get_property_value_length(r) >= 4)
        memcpy(&w, xcb_get_property_value(r), sizeof w);
    free(r);
    return w;
}

static xcb_atom_t wmcheck, activewindow, wmname, wmpid;

/* One window's requests, sent together; its owner when asked for. */
static xcb_window_t describe(xcb_connection_t* c, xcb_window_t w, int withowner) {
    xcb_get_property_cookie_t p[4];
    p[0] = xcb_get_property(c, 0, w, wmname, XCB_GET_PROPERTY_TYPE_ANY, 0, titleunits);
    p[1] = xcb_get_property(c, 0, w, XCB_ATOM_WM_NAME, XCB_GET_PROPERTY_TYPE_ANY, 0, nameunits);
    p[2] = xcb_get_property(c, 0, w, wmpid, XCB_ATOM_CARDINAL, 0, 1);
    if (withowner)
        p[3] = xcb_get_property(c, 0, w, XCB_ATOM_WM_TRANSIENT_FOR, XCB_ATOM_WINDOW, 0, 1);
    xcb_res_client_id_spec_t spec = {w, XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID};
    xcb_res_query_client_ids_cookie_t ids = xcb_res_query_client_ids(c, 1, &spec);
    for (int i = 0; i < 3; ++i)
        free(xcb_get_property_reply(c, p[i], NULL));
    xcb_window_t owner = withowner ? window32(xcb_get_property_reply(c, p[3], NULL)) : XCB_NONE;
    free(xcb_res_query_client_ids_reply(c, ids, NULL));
    return owner;
}

static void sample(xcb_connection_t* c, xcb_window_t root) {
    xcb_get_property_cookie_t check = xcb_get_property(c, 0, root, wmcheck, XCB_ATOM_WINDOW, 0, 1);
    xcb_get_property_cookie_t active =
        xcb_get_property(c, 0, root, activewindow, XCB_ATOM_WINDOW, 0, 1);
    xcb_get_input_focus_cookie_t focus = xcb_get_input_focus(c);
    xcb_window_t wm = window32(xcb_get_property_reply(c, check, NULL));
    xcb_window_t w = window32(xcb_get_property_reply(c, active, NULL));
    free(xcb_get_input_focus_reply(c, focus, NULL));
    if (wm == XCB_NONE || w == XCB_NONE) return;
    xcb_get_property_cookie_t self = xcb_get_property(c, 0, wm, wmcheck, XCB_ATOM_WINDOW, 0, 1);
    xcb_window_t owner = describe(c, w, 1);
    free(xcb_get_property_reply(c, self, NULL));
    if (owner != XCB_NONE && owner != root && owner != w) describe(c, owner, 0);
}

static double cpuseconds(void) {
    struct rusage u;
    getrusage(RUSAGE_SELF, &u);
    return (double)(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           (double)(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

int main(int argc, char** argv) {
    const double seconds = argc > 1 ? atof(argv[1]) : 10.0;
    const long intervalms = argc > 2 ? atol(argv[2]) : 20;
    xcb_connection_t* c = connectordie("pacedsample");
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    wmcheck = atom(c, "_NET_SUPPORTING_WM_CHECK");
    activewindow = atom(c, "_NET_ACTIVE_WINDOW");
    wmname = atom(c, "_NET_WM_NAME");
    wmpid = atom(c, "_NET_WM_PID");
    sample(c, root); /* the extension's set-up, outside the measure */

    const long ticks = (long)(seconds * 1000.0 / (double)intervalms);
    const double start = cpuseconds();
    struct timespec next;
    clock_gettime(CLOCK_MONOTONIC, &next);
    for (long i = 0; i < ticks; ++i) {
        waitstep(&next, intervalms);
        sample(c, root);
    }
    const double used = cpuseconds() - start;
    printf("ticks %ld cpu_us_per_tick %.1f\n", ticks, used * 1e6 / (double)ticks);
    const int failed = xcb_connection_has_error(c);
    xcb_disconnect(c);
    return failed ? 1 : 0;
}
