// Reads a video file back with the FFmpeg libraries, one frame at a time, as RGB pictures.
#pragma once

#include <string>

#include "tests/support/picture.h"

struct AVCodecContext;
struct AVFormatContext;
struct AVFrame;
struct AVPacket;
struct AVStream;
struct SwsContext;

struct VideoFacts {
    std::string codec;   // the decoder's name
    std::string pixels;  // the decoded pixel format's name: yuv420p, yuv444p, ...
    int rate_num = 0;    // frames a second as the stream declares them
    int rate_den = 1;
    double last_start = 0;  // when the last frame read is shown, in seconds
};

class VideoReader {
  public:
    VideoReader() = default;
    VideoReader(const VideoReader&) = delete;
    VideoReader& operator=(const VideoReader&) = delete;
    ~VideoReader();

    // false with a reason that names the file.
    bool Open(const std::string& path, std::string* error);
    // The next frame; false at the end, with `error` set when the file fails before it.
    bool Next(Picture* picture, std::string* error);
    const VideoFacts& facts() const { return facts_; }

  private:
    bool Failed(const char* doing, int code, std::string* error);
    bool ToPicture(Picture* picture, std::string* error);

    std::string path_;
    VideoFacts facts_;
    bool draining_ = false;
    AVFormatContext* container_ = nullptr;
    AVStream* stream_ = nullptr;
    AVCodecContext* decoder_ = nullptr;
    AVPacket* packet_ = nullptr;
    AVFrame* frame_ = nullptr;
    SwsContext* converter_ = nullptr;
};
