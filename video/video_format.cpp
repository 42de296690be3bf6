/*
 * Picks a video format by matching the end of a path's file name, case-sensitively, against one
 * table.
 */
#include "video/video_format.h"

namespace {

const struct {
    const char* extension;
    VideoFormat format;
} FORMATS[] = {{".gif", VideoFormat::Gif},
               {".webm", VideoFormat::Webm},
               {".mp4", VideoFormat::Mp4},
               {".mkv", VideoFormat::Mkv}};

}  // namespace

bool VideoFormatOf(const std::string& path, VideoFormat* format) {
    // Without a slash find_last_of returns npos, and npos + 1 wraps to 0, so the whole path is the
    // name.
    std::string name = path.substr(path.find_last_of('/') + 1);
    for (const auto& known : FORMATS) {
        // A bare ".gif" is a hidden file's name, not an extension.
        std::string extension = known.extension;
        if (name.size() > extension.size() && name.ends_with(extension)) {
            *format = known.format;
            return true;
        }
    }
    return false;
}

bool IsVideoName(const std::string& path) {
    VideoFormat format;
    return VideoFormatOf(path, &format);
}

bool IsExactFormat(VideoFormat format) {
    return format == VideoFormat::Gif || format == VideoFormat::Mkv;
}

// Repeats the extensions of FORMATS by hand, so a change to that table has to be made here too.
const char* VideoExtensions() {
    return ".gif, .webm, .mp4 or .mkv";
}
