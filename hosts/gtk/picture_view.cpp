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
    g_signal_connect(area_, "unrealize", G_CALLBACK(OnUnrealize), this);
    return area_;
}

void PictureView::Release() {
    if (after_first_frame_source_ != 0) g_source_remove(after_first_frame_source_);
    after_first_frame_source_ = 0;
    after_first_frame_ = nullptr;
    area_ = nullptr;
    DropKept();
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
    const std::vector<PictureArea> changed = UpdateKept(width, height);
    if (kept_ == nullptr || screens_drawn_ || screens_->OverPicture()) {
        screens_drawn_ = false;
        Redraw();
    } else {
        QueueAreas(changed);
    }
    ShowNow();
}

std::vector<PictureArea> PictureView::UpdateKept(int width, int height) {
    GdkWindow* window = gtk_widget_get_window(area_);
    if (window == nullptr) return {};
    std::vector<PictureArea> changed;
    if (kept_ == nullptr || width != kept_width_ || height != kept_height_) {
        DropKept();
        kept_ = gdk_window_create_similar_surface(window, CAIRO_CONTENT_COLOR, width, height);
        kept_pixels_.resize(static_cast<std::size_t>(width) * height);
        kept_width_ = width;
        kept_height_ = height;
        changed.push_back({0, 0, width, height});
    } else {
        changed = ChangedAreas(kept_pixels_.data(), pixels_, width, height);
    }
    cairo_t* cairo = cairo_create(kept_);
    cairo_set_operator(cairo, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_surface(cairo, surface_, 0, 0);
    // A display that doubles its pixels keeps them doubled, as the draw would.
    cairo_pattern_set_filter(cairo_get_source(cairo), CAIRO_FILTER_NEAREST);
    for (const PictureArea& area : changed) {
        // One rectangle at a time: each is sent alone, not their bounding box.
        cairo_rectangle(cairo, area.x, area.y, area.width, area.height);
        cairo_fill(cairo);
        for (int y = area.y; y < area.y + area.height; ++y) {
            const std::size_t row = static_cast<std::size_t>(y) * width + area.x;
            std::copy(pixels_ + row, pixels_ + row + area.width, kept_pixels_.begin() + row);
        }
    }
    cairo_destroy(cairo);
    return changed;
}

void PictureView::QueueAreas(const std::vector<PictureArea>& areas) {
    const Placement at = Place();
    cairo_region_t* region = cairo_region_create();
    for (const PictureArea& area : areas) {
        const cairo_rectangle_int_t on_widget{at.left + area.x * at.scale,
                                              at.top + area.y * at.scale, area.width * at.scale,
                                              area.height * at.scale};
        cairo_region_union_rectangle(region, &on_widget);
    }
    if (!cairo_region_is_empty(region)) gtk_widget_queue_draw_region(area_, region);
    cairo_region_destroy(region);
}

void PictureView::DropKept() {
    if (kept_ != nullptr) cairo_surface_destroy(kept_);
    kept_ = nullptr;
    kept_pixels_.clear();
    kept_width_ = 0;
    kept_height_ = 0;
}

void PictureView::OnUnrealize(GtkWidget*, gpointer self) {
    // The copy lives on the window's display.
    static_cast<PictureView*>(self)->DropKept();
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

PictureView::Placement PictureView::Place() const {
    const int width = gtk_widget_get_allocated_width(area_);
    const int height = gtk_widget_get_allocated_height(area_);
    const int scale = std::max(1, std::min(width / client_width_, height / client_height_));
    return {scale, (width - client_width_ * scale) / 2, (height - client_height_ * scale) / 2};
}

gboolean PictureView::OnDraw(GtkWidget*, cairo_t* cairo, gpointer self) {
    auto* view = static_cast<PictureView*>(self);
    const auto [scale, left, top] = view->Place();
    if (!view->fullscreen_) view->windowed_scale_ = scale;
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
        cairo_set_source_surface(cairo, view->kept_ != nullptr ? view->kept_ : view->surface_, 0,
                                 0);
        cairo_pattern_set_filter(cairo_get_source(cairo), CAIRO_FILTER_NEAREST);
    }
    cairo_fill(cairo);
    cairo_restore(cairo);
    if (view->screens_->OverPicture()) view->screens_drawn_ = true;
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
