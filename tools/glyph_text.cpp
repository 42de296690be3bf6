/*
 * Renders a line of text with FreeType into a one-bit ink map, and centres and paints such maps on
 * palette pictures. RenderText gathers ink pixels relative to a pen on the baseline, then crops
 * them to their bounding box. Callers turn that into an inclusive Area with InkBox, may merge
 * several with Union so that texts share a baseline, get a pen from CentredPen and pass it to
 * PaintInk. The library handle and the opened faces are shared by all calls until CloseFonts.
 */
#include "tools/glyph_text.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <algorithm>
#include <climits>
#include <map>
#include <stdexcept>

namespace {

FT_Library library = nullptr;
// Keyed by font path; the faces are owned here and freed only by CloseFonts.
std::map<std::string, FT_Face> faces;

FT_Face OpenFace(const std::string& path) {
    if (!library && FT_Init_FreeType(&library) != 0) {
        throw std::runtime_error("cannot start FreeType");
    }
    auto found = faces.find(path);
    if (found != faces.end()) return found->second;
    FT_Face face = nullptr;
    if (FT_New_Face(library, path.c_str(), 0, &face) != 0) {
        throw std::runtime_error("cannot open font " + path);
    }
    faces[path] = face;
    return face;
}

// Decodes UTF-8 that we wrote ourselves; a bad sequence is a bug in a caption.
std::vector<char32_t> DecodeUtf8(std::string_view text) {
    std::vector<char32_t> out;
    for (std::size_t i = 0; i < text.size();) {
        const unsigned char lead = static_cast<unsigned char>(text[i]);
        // The lead byte gives the number of bytes that follow: 0xE3 gives 2, while 0x80 to 0xBF
        // cannot start a character and gives -1.
        int extra = lead < 0x80 ? 0 : lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : -1;
        if (extra < 0 || i + std::size_t(extra) >= text.size()) {
            throw std::runtime_error("bad UTF-8 in caption text");
        }
        // The mask keeps the lead byte's payload and each later byte adds six bits: E3 83 AC gives
        // 3, then 0xC3, then 0x30EC.
        char32_t cp = extra == 0 ? lead : lead & (0x3F >> extra);
        for (int k = 1; k <= extra; ++k)
            cp = (cp << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
        out.push_back(cp);
        i += std::size_t(extra) + 1;
    }
    return out;
}

struct InkPoint {
    int x, y;
};

}  // namespace

TextInk RenderText(const TextStyle& style, std::string_view utf8) {
    FT_Face face = OpenFace(style.font_path);
    // Set on every call, since the cached face may still have the size of another style.
    if (FT_Set_Pixel_Sizes(face, FT_UInt(style.pixel_width), FT_UInt(style.pixel_height)) != 0) {
        throw std::runtime_error("font " + style.font_path + " has no size " +
                                 std::to_string(style.pixel_height));
    }
    // In 16.16 fixed point, 0x10000 is 1. A slant of 0.2 becomes 13107 and moves points right in
    // proportion to their height, leaving the baseline in place.
    FT_Matrix shear = {0x10000, FT_Fixed(style.slant * 0x10000), 0, 0x10000};
    FT_Set_Transform(face, &shear, nullptr);

    std::vector<InkPoint> points;
    int pen = 0;
    for (char32_t cp : DecodeUtf8(utf8)) {
        const FT_UInt glyph = FT_Get_Char_Index(face, FT_ULong(cp));
        // Index 0 is the font's missing-glyph box, which must not end up in a picture unnoticed.
        if (glyph == 0) {
            throw std::runtime_error("font " + style.font_path + " lacks U+" +
                                     std::to_string(unsigned(cp)));
        }
        // Hints for one-bit output but does not render yet, so that the outline can still be
        // thickened below.
        if (FT_Load_Glyph(face, glyph, FT_LOAD_TARGET_MONO) != 0) {
            throw std::runtime_error("cannot load a glyph of " + style.font_path);
        }
        FT_GlyphSlot slot = face->glyph;
        if (style.embolden != 0) FT_Outline_Embolden(&slot->outline, style.embolden);
        if (FT_Render_Glyph(slot, FT_RENDER_MODE_MONO) != 0) {
            throw std::runtime_error("cannot render a glyph of " + style.font_path);
        }
        const FT_Bitmap& bitmap = slot->bitmap;
        for (unsigned row = 0; row < bitmap.rows; ++row) {
            // Pitch is signed and may be negative, so row is cast to keep the product signed.
            const unsigned char* line = bitmap.buffer + int(row) * bitmap.pitch;
            for (unsigned col = 0; col < bitmap.width; ++col) {
                // The leftmost pixel is the highest bit: column 10 tests 0x20 in byte 1.
                if (line[col / 8] & (0x80 >> (col % 8))) {
                    // bitmap_top counts upwards from the baseline while y here grows downwards,
                    // hence the subtraction: row 0 with a top of 9 lands at y = -9.
                    points.push_back(
                        {pen + slot->bitmap_left + int(col), int(row) - slot->bitmap_top});
                }
            }
        }
        // The advance is in 1/64 pixel; adding 32 rounds to the nearest pixel, so 500 becomes 8.
        pen += int((slot->advance.x + 32) >> 6) + style.spacing;
    }
    FT_Set_Transform(face, nullptr, nullptr);

    TextInk text;
    // Text without ink, such as spaces, returns an empty box; the extremes below need at least one
    // point.
    if (points.empty()) return text;
    int left = INT_MAX, top = INT_MAX, right = INT_MIN, bottom = INT_MIN;
    for (const InkPoint& p : points) {
        left = std::min(left, p.x);
        right = std::max(right, p.x);
        top = std::min(top, p.y);
        bottom = std::max(bottom, p.y);
    }
    text.left = left;
    text.top = top;
    text.width = right - left + 1;
    text.height = bottom - top + 1;
    text.bits.assign(std::size_t(text.width) * text.height, 0);
    for (const InkPoint& p : points)
        text.bits[std::size_t(p.y - top) * text.width + (p.x - left)] = 1;
    return text;
}

// Edges are inclusive, hence the - 1; a text without ink gives a right edge one less than its
// left.
Area InkBox(const TextInk& text) {
    return {text.left, text.top, text.left + text.width - 1, text.top + text.height - 1};
}

Area Union(const Area& a, const Area& b) {
    return {std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
            std::max(a.bottom, b.bottom)};
}

Pen CentredPen(const Area& ink_box, const Area& area) {
    const int ink_width = ink_box.right - ink_box.left + 1,
              ink_height = ink_box.bottom - ink_box.top + 1;
    const int room_x = area.right - area.left + 1 - ink_width;
    const int room_y = area.bottom - area.top + 1 - ink_height;
    if (room_x < 0 || room_y < 0) {
        throw std::runtime_error("text of " + std::to_string(ink_width) + "x" +
                                 std::to_string(ink_height) + " does not fit its area of " +
                                 std::to_string(area.right - area.left + 1) + "x" +
                                 std::to_string(area.bottom - area.top + 1));
    }
    // Subtracting the box's own offset turns the ink's position into a pen position. In an area
    // from 0 to 15, ink from 1 to 10 leaves 6 spare columns, so the pen is at 2 and the ink covers
    // 3 to 12. An odd spare pixel falls to the right or below.
    return {area.left + room_x / 2 - ink_box.left, area.top + room_y / 2 - ink_box.top};
}

// Ink outside the image is dropped, and pixels without ink keep their colour.
void PaintInk(IndexedImage& image, const TextInk& text, Pen pen, std::uint8_t colour) {
    for (int y = 0; y < text.height; ++y) {
        for (int x = 0; x < text.width; ++x) {
            const int px = pen.x + text.left + x;
            const int py = pen.y + text.top + y;
            if (text.ink(x, y) && image.contains(px, py)) image.set(px, py, colour);
        }
    }
}

// Faces go before the library that owns them. Clearing both lets a later OpenFace start afresh.
void CloseFonts() {
    for (auto& [path, face] : faces)
        FT_Done_Face(face);
    faces.clear();
    if (library) FT_Done_FreeType(library);
    library = nullptr;
}
