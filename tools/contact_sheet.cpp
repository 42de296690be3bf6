/*
 * Lays the pictures out in rows on a fixed-width sheet, paints a label above each enlarged picture
 * and writes the result as a PNG. Labels are rendered first because their widths affect the
 * layout, which in turn sets the sheet's height and so the size of the pixel buffer. Pictures,
 * labels and placements are parallel lists joined by index. The PNG goes through WriteFileAside,
 * so an encoding error discards the temporary file.
 */
#include "tools/contact_sheet.h"

#include <png.h>

#include <algorithm>
#include <cstdio>

#include "tools/bmp_file.h"
#include "tools/glyph_text.h"

namespace {

constexpr int kScale = 4;
constexpr int kSheetWidth = 1520;
constexpr int kGap = 24;
constexpr int kLabelHeight = 18;
// Darker than the palette's grey so the grey bevels stay visible.
constexpr std::uint8_t kBackground[3] = {0x50, 0x58, 0x60};
constexpr std::uint8_t kLabelColour[3] = {0xFF, 0xFF, 0xFF};

struct RgbImage {
    int width, height;
    std::vector<std::uint8_t> rgb;

    // Does no bounds check: callers must keep x and y inside the sheet.
    void set(int x, int y, const std::uint8_t* colour) {
        std::copy(colour, colour + 3, rgb.begin() + (std::ptrdiff_t(y) * width + x) * 3);
    }
};

struct Placement {
    int x, y;
};

// Left to right, wrapping to a new row when a picture would pass the sheet's edge.
std::vector<Placement> Layout(const std::vector<Picture>& pictures,
                              const std::vector<TextInk>& labels, int& sheet_height) {
    std::vector<Placement> places;
    int x = kGap, y = kGap, row_height = 0;
    for (std::size_t i = 0; i < pictures.size(); ++i) {
        const IndexedImage& image = pictures[i].image;
        // The cell is as wide as the wider of picture and label, so a long name over a narrow
        // picture does not run into the next cell.
        const int w = std::max(image.width * kScale, labels[i].left + labels[i].width);
        const int h = image.height * kScale + kLabelHeight;
        // The second test stops a picture already at the left edge from wrapping, which would only
        // add an empty gap.
        if (x + w + kGap > kSheetWidth && x > kGap) {
            x = kGap;
            y += row_height + kGap;
            row_height = 0;
        }
        places.push_back({x, y});
        x += w + kGap;
        row_height = std::max(row_height, h);
    }
    // Adds the last row, which no wrap has counted; with no pictures the height is 24 + 0 + 24 =
    // 48.
    sheet_height = y + row_height + kGap;
    return places;
}

// libpng reports errors by longjmp, so nothing here may live across it.
bool EncodePng(png_structp png, png_infop info, std::FILE* file, const RgbImage& image) {
    // Must come before the other libpng calls here: an error in one of them returns to this point
    // with a non-zero value. The jump is valid only while this function is still running.
    if (setjmp(png_jmpbuf(png)) != 0) return false;
    png_init_io(png, file);
    png_set_IHDR(png, info, png_uint_32(image.width), png_uint_32(image.height), 8,
                 PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < image.height; ++y) {
        png_write_row(png, image.rgb.data() + std::ptrdiff_t(y) * image.width * 3);
    }
    png_write_end(png, nullptr);
    return true;
}

bool WritePng(const RgbImage& image, const std::string& path) {
    return WriteFileAside(path, [&image](std::FILE* file) {
        png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
        png_infop info = png ? png_create_info_struct(png) : nullptr;
        const bool ok = png && info && EncodePng(png, info, file, image);
        // Reached after success and failure alike, and accepts pointers left null by a failed
        // creation.
        png_destroy_write_struct(&png, &info);
        return ok;
    });
}

}  // namespace

bool WriteContactSheet(const std::vector<Picture>& pictures, const std::string& label_font,
                       const std::string& path) {
    const TextStyle label_style{label_font, 12, 12};
    std::vector<TextInk> labels;
    for (const Picture& picture : pictures) {
        // Cuts the four characters of the extension, so 101-floor.bmp is labelled 101-floor.
        labels.push_back(
            RenderText(label_style, picture.file_name.substr(0, picture.file_name.size() - 4)));
    }
    int sheet_height = 0;
    const std::vector<Placement> places = Layout(pictures, labels, sheet_height);
    RgbImage sheet{kSheetWidth, sheet_height, {}};
    sheet.rgb.resize(std::size_t(sheet.width) * sheet.height * 3);
    for (int y = 0; y < sheet.height; ++y)
        for (int x = 0; x < sheet.width; ++x)
            sheet.set(x, y, kBackground);

    for (std::size_t i = 0; i < pictures.size(); ++i) {
        const IndexedImage& image = pictures[i].image;
        const Placement at = places[i];
        const TextInk& ink = labels[i];
        // The label's baseline lies 12 pixels below the cell's top; ink.top is negative above it,
        // and the other 6 pixels of the label strip leave room for descenders.
        for (int y = 0; y < ink.height; ++y)
            for (int x = 0; x < ink.width; ++x)
                if (ink.ink(x, y))
                    sheet.set(at.x + ink.left + x, at.y + 12 + ink.top + y, kLabelColour);

        const int top = at.y + kLabelHeight;
        // Integer division repeats each source pixel in a 4 x 4 block: sheet columns 0 to 3 read
        // source column 0, and 4 to 7 read column 1.
        for (int y = 0; y < image.height * kScale; ++y)
            for (int x = 0; x < image.width * kScale; ++x)
                sheet.set(at.x + x, top + y, kPalette[image.at(x / kScale, y / kScale)]);
    }
    return WritePng(sheet, path);
}
