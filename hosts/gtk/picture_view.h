// The game's picture in the window: the client surface's own pixels at the largest whole scale
// that fits the widget, centred on black, with the host's screens over it.
#pragma once

#include <cstdint>
#include <functional>
#include <utility>

#include <gtk/gtk.h>

#include "hosts/gtk/host_screens.h"

class PictureView {
  public:
    explicit PictureView(const HostScreens* screens) : screens_(screens) {}
    ~PictureView() { Release(); }
    PictureView(const PictureView&) = delete;
    PictureView& operator=(const PictureView&) = delete;

    // The widget, at least one picture at 1x; it is the window's to destroy.
    GtkWidget* Build(int client_width, int client_height);
    // The widget is gone with its window.
    void Release();

    // The scale to start at: the largest whose window fits the screen at (left, top) of
    // `window`, which has `extra_height` above the picture, or `asked` when it fits; an
    // `asked` that does not fit is said in one line.
    int StartingScale(GtkWidget* window, int left, int top, int asked, int extra_height) const;

    // A paint ended (rows top first, 0x00RRGGBB); shown at once, read where they
    // are, so they must stay valid while the widget lives.
    void Present(const std::uint32_t* pixels, int width, int height);
    void Redraw();
    // The last picture presented, nullptr before the first; client_width x client_height.
    const std::uint32_t* Pixels() const { return pixels_; }
    int Width() const { return client_width_; }
    int Height() const { return client_height_; }
    bool DrawnOnce() const { return drawn_once_; }
    // Runs `then` once from the main loop after the first picture has been drawn, when the
    // frame is on its way to the screen.
    void AfterFirstFrame(std::function<void()> then) { after_first_frame_ = std::move(then); }

    // Fullscreen, the scale it draws at is not the window's own.
    void SetFullscreen(bool fullscreen) { fullscreen_ = fullscreen; }
    int WindowedScale() const { return windowed_scale_; }
    void SetWindowedScale(int scale) { windowed_scale_ = scale; }

  private:
    void ShowNow();
    static gboolean OnDraw(GtkWidget* area, cairo_t* cairo, gpointer self);
    static gboolean OnFirstFrameDrawn(gpointer self);

    const HostScreens* screens_;
    GtkWidget* area_ = nullptr;
    int client_width_ = 0;
    int client_height_ = 0;
    // nullptr before the first paint.
    cairo_surface_t* surface_ = nullptr;
    const std::uint32_t* pixels_ = nullptr;
    bool fullscreen_ = false;
    int windowed_scale_ = 1;
    bool drawn_once_ = false;
    std::function<void()> after_first_frame_;
    guint after_first_frame_source_ = 0;
};
