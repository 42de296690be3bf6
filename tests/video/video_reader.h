// Reads a video file back with the FFmpeg libraries, frame by frame, as the tests compare them.
#pragma once

#include <functional>
#include <string>

#include "tests/support/picture.h"

struct VideoFacts {
    std::string codec;   // the decoder's name
    std::string pixels;  // the stream's pixel format
    int rate_num = 0;    // frames a second as the stream declares them
    int rate_den = 1;
    double last_start = 0;  // when the last frame is shown, in seconds
};

// Calls `frame` for each frame in order with its picture as RGB; false with a reason when the
// file cannot be read to the end or `frame` returns false.
bool ReadVideo(const std::string& path, VideoFacts* facts,
               const std::function<bool(int index, const Picture& picture)>& frame,
               std::string* error);
