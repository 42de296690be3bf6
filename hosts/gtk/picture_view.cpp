#include "hosts/gtk/picture_view.h"

#include <algorithm>
#include <cstdio>

#include <gdk/gdkx.h>

namespace {

// The window manager's title bar and borders, unknown until the window is shown.
constexpr int FRAME_ALLOWANCE = 48;

}  // namespace

GtkWidget* PictureView::Build(int client_width, int client_height) {
    client_width_ = client_width;
    client_height_ = client_height;
    area_ = gtk_drawing_area_new();
    // Any size down to one picture at 1x; the picture follows the window.
    gtk_widget_set_size_request(area_, client_width, client_height);
    gtk_widget_set_hexpand(area_, TRUE);
    gtk_widget_set_vexpand(area_, TRUE);
    g_signal_connect(area_, "draw", G_CALLBACK(OnDraw), this);
    return area_;
}

void PictureView::Release() {
    if (after_first_frame_source_ != 0) g_source_remove(after_first_frame_source_);
    after_first_frame_source_ = 0;
    after_first_frame_ = nullptr;
    area_ = nullptr;
    if (surface_ != nullptr) cairo_surface_destroy(surface_);
    surface_ = nullptr;
    pixels_ = nullptr;
}

int PictureView::StartingScale(GtkWidget* window, int left, int top, int asked,
                               int extra_height) const {
    GdkDisplay* display = gtk_widget_get_display(window);
    GdkMonitor* monitor = gdk_display_get_monitor_at_point(display, left, top);
    if (monitor == nullptr) return std::max(1, asked);
    GdkRectangle area;
    gdk_monitor_get_workarea(monitor, &area);
    const int across = area.width / client_width_;
    const int down = (area.height - extra_height - FRAME_ALLOWANCE) / client_height_;
    const int fits = std::max(1, std::min(across, down));
    if (asked == 0) return fits;
    if (asked > fits) {
        // A window larger than the screen would show a smaller picture in a black margin.
        std::fprintf(stderr,
                     "velkor2: scale %d does not fit the screen's %dx%d work area; using %d\n",
                     asked, area.width, area.height, fits);
        return fits;
    }
    return asked;
}

void PictureView::Present(const std::uint32_t* pixels, int width, int height) {
    if (area_ == nullptr || pixels == nullptr) return;
    if (pixels != pixels_) {
        if (surface_ != nullptr) cairo_surface_destroy(surface_);
        // Cairo's RGB24 is our 0x00RRGGBB in native order: the rows are shown where they are.
        // Cairo only reads them.
        surface_ = cairo_image_surface_create_for_data(
            reinterpret_cast<unsigned char*>(const_cast<std::uint32_t*>(pixels)),
            CAIRO_FORMAT_RGB24, width, height, width * 4);
        pixels_ = pixels;
    }
    cairo_surface_mark_dirty(surface_);
    Redraw();
    ShowNow();
}

// The frame clock keeps its own 60 Hz grid; a tick that lands just after one of its frames
// would wait most of a refresh, and at 60 ticks a second every tick of the run would. On X11
// the paint is drawn at once instead.
void PictureView::ShowNow() {
    GdkWindow* window = gtk_widget_get_window(area_);
    if (window == nullptr || !GDK_IS_X11_WINDOW(window)) return;
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    gdk_window_process_updates(window, FALSE);
    G_GNUC_END_IGNORE_DEPRECATIONS
}

void PictureView::Redraw() {
    if (area_ != nullptr) gtk_widget_queue_draw(area_);
}

gboolean PictureView::OnDraw(GtkWidget* area, cairo_t* cairo, gpointer self) {
    auto* view = static_cast<PictureView*>(self);
    const int width = gtk_widget_get_allocated_width(area);
    const int height = gtk_widget_get_allocated_height(area);
    const int scale =
        std::max(1, std::min(width / view->client_width_, height / view->client_height_));
    if (!view->fullscreen_) view->windowed_scale_ = scale;
    const int left = (width - view->client_width_ * scale) / 2;
    const int top = (height - view->client_height_ * scale) / 2;
    cairo_set_source_rgb(cairo, 0, 0, 0);
    cairo_paint(cairo);
    cairo_save(cairo);
    cairo_translate(cairo, left, top);
    cairo_scale(cairo, scale, scale);
    cairo_rectangle(cairo, 0, 0, view->client_width_, view->client_height_);
    if (view->surface_ == nullptr) {
        // White until the first paint, as the class background would show.
        cairo_set_source_rgb(cairo, 1, 1, 1);
    } else {
        cairo_set_source_surface(cairo, view->surface_, 0, 0);
        cairo_pattern_set_filter(cairo_get_source(cairo), CAIRO_FILTER_NEAREST);
    }
    cairo_fill(cairo);
    cairo_restore(cairo);
    view->screens_->Draw(cairo, left, top, view->client_width_ * scale,
                         view->client_height_ * scale);
    view->drawn_once_ = true;
    if (view->surface_ != nullptr && view->after_first_frame_ &&
        view->after_first_frame_source_ == 0) {
        view->after_first_frame_source_ = g_idle_add(OnFirstFrameDrawn, view);
    }
    return TRUE;
}

gboolean PictureView::OnFirstFrameDrawn(gpointer self) {
    auto* view = static_cast<PictureView*>(self);
    view->after_first_frame_source_ = 0;
    std::function<void()> then = std::move(view->after_first_frame_);
    view->after_first_frame_ = nullptr;
    then();
    return G_SOURCE_REMOVE;
}
