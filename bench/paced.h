/* What the bare C tools of tick.sh share: atoms, and a pace kept on the
 * monotonic clock, so that the time a step takes does not slow it. */
#pragma once

#include <xcb/xcb.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

static inline xcb_atom_t atom(xcb_connection_t* c, const char* name) {
    xcb_intern_atom_reply_t* r =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, (uint16_t)strlen(name), name), NULL);
    xcb_atom_t a = r ? r->atom : XCB_NONE;
    free(r);
    return a;
}

/* Sleeps until the step after next, which the call moves on by intervalms. */
static inline void waitstep(struct timespec* next, long intervalms) {
    next->tv_nsec += intervalms * 1000000L;
    while (next->tv_nsec >= 1000000000L) {
        next->tv_nsec -= 1000000000L;
        ++next->tv_sec;
    }
    clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, next, NULL);
}

/* The display's connection; the program ends where there is none. */
static inline xcb_connection_t* connectordie(const char* program) {
    xcb_connection_t* c = xcb_connect(NULL, NULL);
    if (xcb_connection_has_error(c)) {
        fprintf(stderr, "%s: no X server\n", program);
        exit(1);
    }
    return c;
}
