/* Preloaded into the window by tick_pace.sh: notes the monotonic time of every paint the window
 * draws at once (one a tick on X11), a line of microseconds each, to the file
 * $VELKOR2_PRESENT_TIMES. With $VELKOR2_PRESENT_STARTS set as well, three times come first on
 * its line (present_split.sh): the last key event read from the X server before it, the
 * window's present begun (its picture marked changed, before it finds and sends what changed)
 * and the paint begun; the pixels sent since the present began come last. The program that starts the window links no GDK and never calls it. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>
#include <unistd.h>

typedef void (*ProcessUpdates)(void* window, int children);
typedef void (*MarkDirty)(void* surface);

static long long Microseconds(const struct timespec* t) {
    return (long long)t->tv_sec * 1000000 + t->tv_nsec / 1000;
}

static struct timespec marked;
static struct timespec key_read;
static long long sent;

typedef int (*NextEvent)(void* display, void* event);

/* GDK reads every X event with it; a key comes as a core KeyPress or an XInput 2 event. */
int XNextEvent(void* display, void* event) {
    static NextEvent real = NULL;
    if (real == NULL) real = (NextEvent)dlsym(RTLD_NEXT, "XNextEvent");
    int result = real(display, event);
    int type = *(int*)event;
    if (type == 2 /* KeyPress */ || type == 35 /* GenericEvent */)
        clock_gettime(CLOCK_MONOTONIC, &key_read);
    return result;
}

void cairo_surface_mark_dirty(void* surface) {
    static MarkDirty real = NULL;
    if (real == NULL) real = (MarkDirty)dlsym(RTLD_NEXT, "cairo_surface_mark_dirty");
    clock_gettime(CLOCK_MONOTONIC, &marked);
    sent = 0;
    real(surface);
}

typedef void (*Rectangle)(void* cairo, double x, double y, double width, double height);

/* The present sends each changed area as one rectangle; the paint's own come after. */
void cairo_rectangle(void* cairo, double x, double y, double width, double height) {
    static Rectangle real = NULL;
    if (real == NULL) real = (Rectangle)dlsym(RTLD_NEXT, "cairo_rectangle");
    sent += (long long)(width * height);
    real(cairo, x, y, width, height);
}

void gdk_window_process_updates(void* window, int children) {
    static ProcessUpdates real = NULL;
    static int out = -1;
    static int starts = 0;
    struct timespec began;
    clock_gettime(CLOCK_MONOTONIC, &began);
    const long long sent_before_paint = sent;
    if (real == NULL) {
        real = (ProcessUpdates)dlsym(RTLD_NEXT, "gdk_window_process_updates");
        const char* path = getenv("VELKOR2_PRESENT_TIMES");
        if (path != NULL) out = open(path, O_WRONLY | O_CREAT | O_APPEND, 0644);
        starts = getenv("VELKOR2_PRESENT_STARTS") != NULL;
    }
    real(window, children);
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    char line[100];
    int length = 0;
    if (starts)
        length = snprintf(line, sizeof line, "%lld %lld %lld ", Microseconds(&key_read),
                          Microseconds(&marked), Microseconds(&began));
    length += snprintf(line + length, sizeof line - length, "%lld", Microseconds(&now));
    if (starts) length += snprintf(line + length, sizeof line - length, " %lld", sent_before_paint);
    length += snprintf(line + length, sizeof line - length, "\n");
    if (out >= 0 && write(out, line, length) != length) out = -1;
}
