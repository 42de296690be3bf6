/*
 * Draws the host's own marks over the game's picture and times the removal of a note. Draw paints
 * from back to front: the ghost's ball, then at most one of the options screen, the records screen
 * and the pause mark, then the note. ShowNote and its timer callback share note_ and note_source_,
 * and both end with redraw_, since changing the text alone puts nothing on the screen.
 */
#include "hosts/gtk/host_screens.h"

#include "hosts/gtk/screen_drawing.h"

namespace {

constexpr unsigned NOTE_SECONDS = 4;
constexpr double GHOST_RADIUS = 7.5;  // the game's ball is 15 pixels across

void DrawPauseMark(cairo_t* cairo, double left, double top, double width, double height) {
    DimPicture(cairo, left, top, width, height, 0.5);
    // Two bars, as on a player's pause button.
    const double bar_height = height / 6;
    // At a height of 480 the bars are 80 tall and about 26.7 wide, and the offsets of 1.5 and 0.5
    // widths leave a gap of one bar width around the centre.
    const double bar_width = bar_height / 3;
    const double x = left + width / 2;
    const double y = top + (height - bar_height) / 2;
    cairo_set_source_rgb(cairo, 1, 1, 1);
    cairo_rectangle(cairo, x - bar_width * 1.5, y, bar_width, bar_height);
    cairo_rectangle(cairo, x + bar_width * 0.5, y, bar_width, bar_height);
    cairo_fill(cairo);
    // The way to the options from here.
    ScreenText text(cairo, bar_height / 5);
    const std::string way = "F2: options / 設定";
    text.Write(way, x - text.Width(way) / 2, y + bar_height * 1.3);
}

// A band across the top of the picture.
void DrawNote(cairo_t* cairo, const std::string& note, double left, double top, double width,
              double height) {
    const double band = height / 12;
    DimPicture(cairo, left, top, width, band, 0.7);
    ScreenText text(cairo, band * 0.55, true);
    cairo_set_source_rgb(cairo, 1, 0.85, 0.2);
    text.Write(note, left + (width - text.Width(note)) / 2, top + band * 0.2);
}

}  // namespace

HostScreens::~HostScreens() {
    // The pending timer holds a bare pointer to this object, so it must not outlive it.
    if (note_source_ != 0) g_source_remove(note_source_);
}

void HostScreens::ShowNote(const std::string& note) {
    note_ = note;
    // Without this the earlier note's timer would clear the new note before its time.
    if (note_source_ != 0) g_source_remove(note_source_);
    note_source_ = g_timeout_add_seconds(NOTE_SECONDS, OnNoteOver, this);
    redraw_();
}

gboolean HostScreens::OnNoteOver(gpointer self) {
    auto* screens = static_cast<HostScreens*>(self);
    screens->note_.clear();
    // Returning G_SOURCE_REMOVE ends the source, so its id is forgotten here, or ShowNote and the
    // destructor would remove a source that is gone.
    screens->note_source_ = 0;
    screens->redraw_();
    return G_SOURCE_REMOVE;
}

void HostScreens::Draw(cairo_t* cairo, double left, double top, double width, double height) const {
    if (ghost_.shown && ghost_.client_width > 0) {
        // A picture 640 wide drawn 1280 wide gives a scale of 2: a ghost at x 100 lands 200 right
        // of the picture's edge, with a radius of 15.
        const double scale = width / ghost_.client_width;
        // The clip keeps a ball at the edge from spilling outside the picture; the restore lifts
        // it again for what is drawn next.
        cairo_save(cairo);
        cairo_rectangle(cairo, left, top, width, height);
        cairo_clip(cairo);
        cairo_set_source_rgba(cairo, 0.6, 0.9, 1, 0.55);
        cairo_arc(cairo, left + ghost_.x * scale, top + ghost_.y * scale, GHOST_RADIUS * scale, 0,
                  2 * G_PI);
        cairo_fill(cairo);
        cairo_restore(cairo);
    }
    if (options_.IsOpen())
        options_.Draw(cairo, left, top, width, height);
    else if (records_.IsOpen())
        records_.Draw(cairo, left, top, width, height);
    else if (paused_)
        DrawPauseMark(cairo, left, top, width, height);
    if (!note_.empty()) DrawNote(cairo, note_, left, top, width, height);
}
