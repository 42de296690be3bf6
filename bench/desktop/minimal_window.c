/* The least a GTK 3 window does to show a key: a cyan square on black that an arrow key moves,
 * drawn at the frame clock's next paint. What key_latency.sh and start_time.sh measure the game
 * against, with the same probe.
 *
 *   minimal_window */
#include <gtk/gtk.h>

#define WIDTH 460
#define HEIGHT 660

static int column = WIDTH / 2;

static gboolean OnDraw(GtkWidget* area, cairo_t* cairo, gpointer unused) {
    (void)area;
    (void)unused;
    cairo_set_source_rgb(cairo, 0, 0, 0);
    cairo_paint(cairo);
    cairo_set_source_rgb(cairo, 0, 1, 1);
    cairo_rectangle(cairo, column, HEIGHT / 2, 10, 10);
    cairo_fill(cairo);
    return TRUE;
}

static gboolean OnKey(GtkWidget* window, GdkEventKey* event, gpointer area) {
    (void)window;
    if (event->keyval == GDK_KEY_Right) column += 4;
    if (event->keyval == GDK_KEY_Left) column -= 4;
    gtk_widget_queue_draw(GTK_WIDGET(area));
    return TRUE;
}

int main(int argc, char** argv) {
    gtk_init(&argc, &argv);
    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(window), "Minimal");
    GtkWidget* area = gtk_drawing_area_new();
    gtk_widget_set_size_request(area, WIDTH, HEIGHT);
    gtk_container_add(GTK_CONTAINER(window), area);
    g_signal_connect(area, "draw", G_CALLBACK(OnDraw), NULL);
    g_signal_connect(window, "key-press-event", G_CALLBACK(OnKey), area);
    g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), NULL);
    gtk_widget_show_all(window);
    gtk_main();
    return 0;
}
