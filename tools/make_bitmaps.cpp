// Draws the game's 27 bitmaps and a contact sheet of them. Developer tool:
// the game build only reads the committed files.
#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <string>

#include "tools/bmp_file.h"
#include "tools/contact_sheet.h"
#include "tools/glyph_text.h"
#include "tools/pictures.h"

namespace {

// From the Debian packages fonts-ipafont-gothic and fonts-dejavu-core.
constexpr const char* kJapaneseFont = "/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf";
constexpr const char* kLatinFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

// Returns 2, to tell a wrong command line from the failures that return 1.
int Usage() {
    std::fprintf(stderr, "usage: make_bitmaps RESOURCE_DIR SHEET_PNG\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) return Usage();
    const std::filesystem::path resource_dir = argv[1];
    const std::string sheet_path = argv[2];
    if (!std::filesystem::is_directory(resource_dir)) {
        std::fprintf(stderr, "make_bitmaps: %s: no such folder\n", resource_dir.c_str());
        return 1;
    }
    // Checked up front, so that a missing font is reported with the packages to install before
    // anything is drawn.
    for (const char* font : {kJapaneseFont, kLatinFont}) {
        if (!std::filesystem::exists(font)) {
            std::fprintf(stderr,
                         "make_bitmaps: font %s is missing (install fonts-ipafont-gothic and "
                         "fonts-dejavu-core)\n",
                         font);
            return 1;
        }
    }
    try {
        // Draws the whole set before the first file is written, so a caption that fails leaves the
        // resource folder as it was.
        const std::vector<Picture> pictures = MakePictures({kJapaneseFont, kLatinFont});
        for (const Picture& picture : pictures) {
            // The writer has already printed the reason. Bitmaps written earlier in the loop stay
            // in place.
            if (!WriteFileBytes((resource_dir / picture.file_name).string(),
                                EncodeBmp4(picture.image)))
                return 1;
        }
        if (!WriteContactSheet(pictures, kLatinFont, sheet_path)) return 1;
    } catch (const std::runtime_error& error) {
        std::fprintf(stderr, "make_bitmaps: %s\n", error.what());
        CloseFonts();
        return 1;
    }
    // Must follow the contact sheet, whose labels are also rendered with the cached fonts.
    CloseFonts();
    return 0;
}
