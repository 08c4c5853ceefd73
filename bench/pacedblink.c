/* The yardstick of the blink in tick.sh: a bare C loop that swaps a window's
 * icon between two pictures prepared beforehand, at the blink's pace. The
 * pictures are as large as the program's: the closed one at the six sizes it
 * is drawn at, the blank one at 32 pixels.
 * Usage: pacedblink SECONDS [INTERVAL_MS]; prints the changes made. */
#include <xcb/xcb.h>

#include "paced.h"

#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>

/* _NET_WM_ICON's data: width, height and ARGB pixels for each size. */
static uint32_t* picture(const int* sizes, int count, uint32_t argb, uint32_t* length) {
    uint32_t n = 0;
    for (int i = 0; i < count; ++i)
        n += 2 + (uint32_t)(sizes[i] * sizes[i]);
    uint32_t* data = malloc(n * sizeof *data);
    uint32_t* p = data;
    for (int i = 0; i < count; ++i) {
        *p++ = (uint32_t)sizes[i];
        *p++ = (uint32_t)sizes[i];
        for (int k = 0; k < sizes[i] * sizes[i]; ++k)
            *p++ = argb;
    }
    *length = n;
    return data;
}

int main(int argc, char** argv) {
    const double seconds = argc > 1 ? atof(argv[1]) : 10.0;
    const long intervalms = argc > 2 ? atol(argv[2]) : 500;
    xcb_connection_t* c = connectordie("pacedblink");
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    const xcb_window_t w = xcb_generate_id(c);
    xcb_create_window(c, XCB_COPY_FROM_PARENT, w, screen->root, 0, 0, 64, 64, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, 0, NULL);
    const xcb_atom_t icon = atom(c, "_NET_WM_ICON");
    static const int closedsizes[] = {16, 22, 24, 32, 64, 128}, blanksizes[] = {32};
    uint32_t lengths[2];
    uint32_t* pictures[2] = {picture(closedsizes, 6, 0xff808080u, &lengths[0]),
                             picture(blanksizes, 1, 0, &lengths[1])};

    const long changes = (long)(seconds * 1000.0 / (double)intervalms);
    struct timespec next;
    clock_gettime(CLOCK_MONOTONIC, &next);
    for (long i = 0; i < changes; ++i) {
        waitstep(&next, intervalms);
        const int k = (int)(i % 2);
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, w, icon, XCB_ATOM_CARDINAL, 32, lengths[k],
                            pictures[k]);
        xcb_flush(c);
    }
    printf("changes %ld\n", changes);
    free(pictures[0]);
    free(pictures[1]);
    const int failed = xcb_connection_has_error(c);
    xcb_disconnect(c);
    return failed ? 1 : 0;
}
