// Finds the game's client area in a screenshot of the X screen and compares it with a frame
// of the Linux build; also counts the pixels of one colour in a rectangle of the client area.
//
//   frame_match locate SCREEN.ppm FRAME.ppm WX WY WW WH
//     WX..WH: the X window of the game (Wine maps the menu bar and the client area into it).
//     Prints "client X Y W H" and exits 0 when the whole client area shows the frame exactly.
//   frame_match count SCREEN.ppm X Y W H R G B
//     Prints how many pixels of colour R,G,B the rectangle holds.
//   frame_match glyphs SCREEN.ppm X Y W H WORD
//     In a line of dark text on a light ground, exits 0 when the first three glyphs of word
//     WORD (counted from 1; words are apart by 5 blank columns or more) differ from each other:
//     a font without those characters draws one and the same box for each.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

struct Image {
    int width = 0;
    int height = 0;
    std::vector<unsigned char> rgb;

    const unsigned char* At(int x, int y) const { return &rgb[(size_t(y) * width + x) * 3]; }
    bool SamePixel(int x, int y, const Image& other, int ox, int oy) const {
        const unsigned char* a = At(x, y);
        const unsigned char* b = other.At(ox, oy);
        return a[0] == b[0] && a[1] == b[1] && a[2] == b[2];
    }
};

// Binary PPM with 8-bit samples, as ImageMagick writes it.
Image ReadPpm(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error(path + ": cannot be opened");
    std::string magic;
    int max_value = 0;
    Image image;
    in >> magic >> image.width >> image.height >> max_value;
    if (!in || magic != "P6" || max_value != 255 || image.width <= 0 || image.height <= 0)
        throw std::runtime_error(path + ": not an 8-bit binary PPM");
    in.get();
    image.rgb.resize(size_t(image.width) * image.height * 3);
    if (!in.read(reinterpret_cast<char*>(image.rgb.data()), std::streamsize(image.rgb.size())))
        throw std::runtime_error(path + ": pixel data truncated");
    return image;
}

int Number(const char* text) {
    char* end = nullptr;
    long value = std::strtol(text, &end, 10);
    if (*text == '\0' || *end != '\0')
        throw std::runtime_error(std::string("not a number: ") + text);
    return int(value);
}

// Rows of the frame from the top that the screen shows at (ox, oy), up to `rows`.
int MatchingRows(const Image& screen, const Image& frame, int ox, int oy, int width, int rows) {
    for (int y = 0; y < rows; ++y)
        for (int x = 0; x < width; ++x)
            if (!frame.SamePixel(x, y, screen, ox + x, oy + y)) return y;
    return rows;
}

int Locate(const Image& screen, const Image& frame, int wx, int wy, int ww, int wh) {
    if (wx < 0 || wy < 0 || ww <= 0 || wh <= 0 || wx + ww > screen.width || wy + wh > screen.height)
        throw std::runtime_error("window rectangle lies outside the screenshot");
    // The client area shares the window's left, right and bottom edges; only its top is unknown.
    if (ww != frame.width) {
        std::cout << "window is " << ww << " wide, the frame " << frame.width << "\n";
        return 1;
    }
    int best_rows = 0, best_top = -1;
    for (int top = wy; top < wy + wh; ++top) {
        int visible = std::min(wy + wh - top, frame.height);
        int rows = MatchingRows(screen, frame, wx, top, ww, visible);
        if (rows == visible && (wy + wh - top) <= frame.height) {
            std::cout << "client " << wx << " " << top << " " << ww << " " << visible << "\n";
            return 0;
        }
        if (rows > best_rows) best_rows = rows, best_top = top;
    }
    std::cout << "no exact client area; best: " << best_rows << " rows at y " << best_top << "\n";
    return 1;
}

int Count(const Image& screen, int x0, int y0, int w, int h, int r, int g, int b) {
    if (x0 < 0 || y0 < 0 || w <= 0 || h <= 0 || x0 + w > screen.width || y0 + h > screen.height)
        throw std::runtime_error("rectangle lies outside the screenshot");
    int count = 0;
    for (int y = y0; y < y0 + h; ++y)
        for (int x = x0; x < x0 + w; ++x) {
            const unsigned char* p = screen.At(x, y);
            count += p[0] == r && p[1] == g && p[2] == b;
        }
    std::cout << count << "\n";
    return 0;
}

// A glyph: the columns of one run of ink, as text, so that two can be compared.
using Glyph = std::vector<std::string>;

std::vector<std::vector<Glyph>> Words(const Image& screen, int x0, int y0, int w, int h) {
    constexpr int WORD_GAP = 5;
    auto ink = [&](int x, int y) {
        const unsigned char* p = screen.At(x, y);
        return p[0] < 128 && p[1] < 128 && p[2] < 128;
    };
    std::vector<std::vector<Glyph>> words;
    int blank_columns = WORD_GAP;
    for (int x = x0; x < x0 + w; ++x) {
        std::string column;
        for (int y = y0; y < y0 + h; ++y)
            column += ink(x, y) ? '#' : '.';
        if (column.find('#') == std::string::npos) {
            ++blank_columns;
            continue;
        }
        if (blank_columns >= WORD_GAP) words.emplace_back();
        if (blank_columns > 0) words.back().emplace_back();
        words.back().back().push_back(column);
        blank_columns = 0;
    }
    return words;
}

int Glyphs(const Image& screen, int x0, int y0, int w, int h, int word) {
    if (x0 < 0 || y0 < 0 || w <= 0 || h <= 0 || x0 + w > screen.width || y0 + h > screen.height)
        throw std::runtime_error("rectangle lies outside the screenshot");
    std::vector<std::vector<Glyph>> words = Words(screen, x0, y0, w, h);
    std::cout << words.size() << " words\n";
    if (word < 1 || word > int(words.size()) || words[word - 1].size() < 3) {
        std::cout << "no word " << word << " of three glyphs or more\n";
        return 1;
    }
    const std::vector<Glyph>& glyphs = words[word - 1];
    if (glyphs[0] == glyphs[1] || glyphs[1] == glyphs[2] || glyphs[0] == glyphs[2]) {
        std::cout << "word " << word << " starts with the same glyph twice: boxes, not letters\n";
        return 1;
    }
    std::cout << "word " << word << ": " << glyphs.size() << " glyphs, the first three differ\n";
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    try {
        std::string mode = argc > 1 ? argv[1] : "";
        if (mode == "locate" && argc == 8)
            return Locate(ReadPpm(argv[2]), ReadPpm(argv[3]), Number(argv[4]), Number(argv[5]),
                          Number(argv[6]), Number(argv[7]));
        if (mode == "count" && argc == 10)
            return Count(ReadPpm(argv[2]), Number(argv[3]), Number(argv[4]), Number(argv[5]),
                         Number(argv[6]), Number(argv[7]), Number(argv[8]), Number(argv[9]));
        if (mode == "glyphs" && argc == 8)
            return Glyphs(ReadPpm(argv[2]), Number(argv[3]), Number(argv[4]), Number(argv[5]),
                          Number(argv[6]), Number(argv[7]));
        std::cerr << "usage: frame_match locate SCREEN FRAME WX WY WW WH | count SCREEN X Y W H R "
                     "G B | glyphs SCREEN X Y W H WORD\n";
        return 2;
    } catch (const std::exception& error) {
        std::cerr << "frame_match: " << error.what() << "\n";
        return 2;
    }
}
