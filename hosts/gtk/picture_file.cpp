#include "hosts/gtk/picture_file.h"

#include <cstdio>

#include <glib.h>
#include <glib/gstdio.h>

#include "cli/printable_text.h"
#include "shots/png_writer.h"

namespace {

// velkor2-YYYY-MM-DD-HHMMSS.png in `folder`, with -2, -3, ... when saved twice in a second.
std::string PictureName(const std::string& folder) {
    GDateTime* now = g_date_time_new_now_local();
    gchar* stamp = g_date_time_format(now, "%Y-%m-%d-%H%M%S");
    g_date_time_unref(now);
    const std::string base = folder + "/velkor2-" + stamp;
    g_free(stamp);
    std::string path = base + ".png";
    for (int count = 2; g_file_test(path.c_str(), G_FILE_TEST_EXISTS); ++count)
        path = base + "-" + std::to_string(count) + ".png";
    return path;
}

// Without dots, doubled or trailing slashes; links are left as they are.
std::string Canonical(const char* path) {
    gchar* canonical = g_canonicalize_filename(path, nullptr);
    std::string text = canonical;
    g_free(canonical);
    return text;
}

}  // namespace

std::string ChoosePicturesFolder(const char* pictures, const std::string& home) {
    // Without a pictures folder xdg-user-dir names home itself, where pictures would be lost
    // among everything else; never the current folder, which may be a clone of the game.
    if (pictures != nullptr && g_file_test(pictures, G_FILE_TEST_IS_DIR) &&
        Canonical(pictures) != Canonical(home.c_str()))
        return pictures;
    const std::string folder = home + "/Pictures";
    g_mkdir_with_parents(folder.c_str(), 0755);
    return folder;
}

std::string SavePictureFile(const std::uint32_t* pixels, int width, int height) {
    const std::string path = PictureName(
        ChoosePicturesFolder(g_get_user_special_dir(G_USER_DIRECTORY_PICTURES), g_get_home_dir()));
    std::string error;
    if (!WritePng(path.c_str(), pixels, width, height, &error)) {
        std::fprintf(stderr, "velkor2: %s\n", MessageText(error).c_str());
        return "the picture was not saved: " + error;
    }
    return "saved " + path;
}
