// The video formats a run can be written as, told apart by the output file's extension.
#pragma once

#include <string>

enum class VideoFormat { Gif, Webm, Mp4, Mkv };

// The format PATH's extension names; false when it names none.
bool VideoFormatOf(const std::string& path, VideoFormat* format);
bool IsVideoName(const std::string& path);
// The extensions, for messages: ".gif, .webm, .mp4 or .mkv".
const char* VideoExtensions();
