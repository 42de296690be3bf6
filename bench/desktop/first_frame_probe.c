/* Starts a program and polls the screen until one of its windows shows a cyan pixel (the
 * game's ball, the minimal window's square): the time from the start to the first frame.
 * Built and run by start_time.sh; the display is opened before the clock starts.
 *
 *   first_frame_probe PROGRAM [ARGUMENTS...] */
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#define CYAN 0x00FFFF
#define TIMEOUT_MS 20000.0

static double Now(void) {
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

/* A window may go between the query and the read. */
static int IgnoreError(Display* display, XErrorEvent* error) {
    (void)display;
    (void)error;
    return 0;
}

static int ShowsCyan(Display* display, Window window) {
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, window, &attributes) ||
        attributes.map_state != IsViewable)
        return 0;
    XImage* image = XGetImage(display, window, 0, 0, attributes.width, attributes.height,
                              AllPlanes, ZPixmap);
    if (image == NULL) return 0;
    /* Read in place where the pixels are this machine's words: a call a pixel made a poll take
     * milliseconds, more for a picture whose cyan lies further down. */
    const int words = image->bits_per_pixel == 32 && image->byte_order == LSBFirst;
    int found = 0;
    for (int y = 0; y < attributes.height && !found; y += 2) {
        const unsigned* row = (const unsigned*)(image->data + (long)y * image->bytes_per_line);
        for (int x = 0; x < attributes.width && !found; ++x)
            found = ((words ? row[x] : XGetPixel(image, x, y)) & 0xFFFFFF) == CYAN;
    }
    XDestroyImage(image);
    return found;
}

static int AnyShowsCyan(Display* display) {
    Window root, parent, *children = NULL;
    unsigned count = 0;
    if (!XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count))
        return 0;
    int found = 0;
    for (unsigned i = 0; i < count && !found; ++i)
        found = ShowsCyan(display, children[i]);
    if (children != NULL) XFree(children);
    return found;
}

int main(int argc, char** argv) {
    if (argc < 2) {
        fprintf(stderr, "usage: first_frame_probe PROGRAM [ARGUMENTS...]\n");
        return 2;
    }
    Display* display = XOpenDisplay(NULL);
    if (display == NULL) return 1;
    XSetErrorHandler(IgnoreError);
    double started = Now();
    pid_t child = fork();
    if (child == 0) {
        execvp(argv[1], argv + 1);
        _exit(127);
    }
    int shown = 0;
    int ended = 0;
    while (!shown && !ended && Now() - started < TIMEOUT_MS) {
        shown = AnyShowsCyan(display);
        ended = waitpid(child, NULL, WNOHANG) != 0;
    }
    double taken = Now() - started;
    if (!ended) {
        kill(child, SIGTERM);
        waitpid(child, NULL, 0);
    }
    XCloseDisplay(display);
    if (!shown) {
        fprintf(stderr, "first_frame_probe: %s showed no frame\n", argv[1]);
        return 1;
    }
    printf("first frame %.1f ms\n", taken);
    return 0;
}
