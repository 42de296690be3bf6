// The game's picture in the window: the client surface's own pixels at the largest whole scale
// that fits the widget, centred on black, with the host's screens over it.
#pragma once

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include <gtk/gtk.h>

#include "hosts/gtk/changed_areas.h"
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

    // A paint ended (rows top first, 0x00RRGGBB); shown at once. The pixels must stay valid
    // while the widget lives: a picture saved reads them where they are.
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
    struct Placement {
        int scale;
        int left;
        int top;
    };
    Placement Place() const;
    // Brings the display's copy of the picture up to `pixels`; the areas that changed, or all of
    // the picture when the copy is new.
    std::vector<PictureArea> UpdateKept(int width, int height);
    void QueueAreas(const std::vector<PictureArea>& areas);
    void DropKept();
    void ShowNow();
    static gboolean OnDraw(GtkWidget* area, cairo_t* cairo, gpointer self);
    static gboolean OnFirstFrameDrawn(gpointer self);
    static void OnUnrealize(GtkWidget* area, gpointer self);

    const HostScreens* screens_;
    GtkWidget* area_ = nullptr;
    int client_width_ = 0;
    int client_height_ = 0;
    // nullptr before the first paint.
    cairo_surface_t* surface_ = nullptr;
    const std::uint32_t* pixels_ = nullptr;
    // The picture last presented, on the display's side (an X pixmap) and as it was, so that a
    // present sends only what changed and a draw copies within the display; nullptr until the
    // widget has a window and a picture, and again when the window goes.
    cairo_surface_t* kept_ = nullptr;
    std::vector<std::uint32_t> kept_pixels_;
    int kept_width_ = 0;
    int kept_height_ = 0;
    // The host's screens were drawn over the picture since it was last queued whole: what they
    // left may lie outside the areas that changed.
    bool screens_drawn_ = false;
    bool fullscreen_ = false;
    int windowed_scale_ = 1;
    bool drawn_once_ = false;
    std::function<void()> after_first_frame_;
    guint after_first_frame_source_ = 0;
};
