/* Presses an arrow key through XTest and polls the window's picture until the ball has moved:
 * the time from the press to the frame that shows it. Built and run by key_latency.sh. With
 * $VELKOR2_PRESS_TIMES set, each measured press's monotonic times (pressed, shown) are written
 * there in microseconds, a line each, for present_split.sh.
 *
 *   key_press_probe WINDOW PRESSES */
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>

#define BALL 0x00FFFF
#define TIMEOUT_MS 1000.0
#define BAND 12 /* rows above the ball's top that a poll reads; twice that below */

static double Now(void) {
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

/* Where the ball is in a band of the window's rows: its leftmost column, or -1 when it is not
 * shown; its top row through *row. */
static int BallColumn(Display* display, Window window, int width, int top, int rows, int* row) {
    XImage* image = XGetImage(display, window, 0, top, width, rows, AllPlanes, ZPixmap);
    int column = -1;
    if (image == NULL) return -1;
    for (int y = 0; y < rows && column < 0; y += 2)
        for (int x = 0; x < width; ++x)
            if ((XGetPixel(image, x, y) & 0xFFFFFF) == BALL) {
                column = x;
                *row = top + y;
                break;
            }
    XDestroyImage(image);
    return column;
}

static int Compare(const void* a, const void* b) {
    double d = *(const double*)a - *(const double*)b;
    return d < 0 ? -1 : d > 0;
}

int main(int argc, char** argv) {
    if (argc != 3) {
        fprintf(stderr, "usage: key_press_probe WINDOW PRESSES\n");
        return 2;
    }
    Display* display = XOpenDisplay(NULL);
    if (display == NULL) return 1;
    Window window = strtoul(argv[1], NULL, 0);
    int presses = atoi(argv[2]);
    XWindowAttributes attributes;
    XGetWindowAttributes(display, window, &attributes);
    double* taken = calloc(presses, sizeof *taken);
    const char* times_path = getenv("VELKOR2_PRESS_TIMES");
    FILE* times = times_path != NULL ? fopen(times_path, "w") : NULL;
    int measured = 0;
    for (int i = 0; i < presses; ++i) {
        /* Left and right in turn, so the ball stays where it is. */
        KeyCode key = XKeysymToKeycode(display, i % 2 == 0 ? XK_Right : XK_Left);
        int row = 0;
        int before = BallColumn(display, window, attributes.width, 0, attributes.height, &row);
        /* Only a band around the ball is polled, so that the polls do not keep the X server
         * from drawing what they wait for; the ball moves across, the course scrolls slowly. */
        int top = row < BAND ? 0 : row - BAND;
        int rows = top + 3 * BAND > attributes.height ? attributes.height - top : 3 * BAND;
        double pressed = Now();
        XTestFakeKeyEvent(display, key, True, 0);
        XFlush(display);
        int now = before;
        while (now == before && Now() - pressed < TIMEOUT_MS)
            now = BallColumn(display, window, attributes.width, top, rows, &row);
        double shown = Now();
        XTestFakeKeyEvent(display, key, False, 0);
        XFlush(display);
        if (now != before && before >= 0) {
            taken[measured++] = shown - pressed;
            if (times != NULL) fprintf(times, "%.0f %.0f\n", pressed * 1e3, shown * 1e3);
        }
        /* A pause of 70 ms and a part of a tick at 60 a second that differs each time, so that
         * the presses fall at every phase of the game's ticks instead of keeping one. */
        struct timespec pause = {0, (70 + rand() % 17) * 1000000L + rand() % 1000000L};
        nanosleep(&pause, NULL);
    }
    if (times != NULL) fclose(times);
    if (measured == 0) {
        fprintf(stderr, "key_press_probe: the ball never moved\n");
        return 1;
    }
    qsort(taken, measured, sizeof *taken, Compare);
    printf("%d presses: key to frame min %.1f ms, median %.1f ms, max %.1f ms\n", measured,
           taken[0], taken[measured / 2], taken[measured - 1]);
    XCloseDisplay(display);
    return 0;
}
