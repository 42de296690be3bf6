// The video formats a run can be written as, told apart by the output file's extension.
#pragma once

#include <string>

enum class VideoFormat { Gif, Webm, Mp4, Mkv };

// How WebM and MP4 keep the colour: halved in each direction (4:2:0), which every player
// decodes, or at every pixel (4:4:4). GIF and MKV keep every pixel either way.
enum class VideoColour { Halved, Full };

// The format PATH's extension names; false when it names none.
bool VideoFormatOf(const std::string& path, VideoFormat* format);
bool IsVideoName(const std::string& path);
// Whether the format keeps every pixel whatever the colour asked for (GIF, MKV).
bool IsExactFormat(VideoFormat format);
// The extensions, for messages: ".gif, .webm, .mp4 or .mkv".
const char* VideoExtensions();
