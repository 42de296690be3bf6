// A run written as a video file with the FFmpeg libraries: frames of the client area go in, and
// the file appears under its name only once it is complete.
#pragma once

#include <cstdint>
#include <string>

#include "cli/output_file.h"
#include "video/video_format.h"

struct AVCodec;
struct AVCodecContext;
struct AVFormatContext;
struct AVFrame;
struct AVIOContext;
struct AVPacket;
struct AVStream;
struct SwsContext;

class VideoWriter {
  public:
    VideoWriter() = default;
    VideoWriter(const VideoWriter&) = delete;
    VideoWriter& operator=(const VideoWriter&) = delete;
    ~VideoWriter();  // discards what was not finished

    // Creates the file in the format its extension names, for width x height frames shown
    // `scale` times larger, `rate` frames a second; false with a one-line reason.
    bool Open(const std::string& path, int width, int height, int scale, int rate,
              VideoColour colour, std::string* error);
    // Appends one frame: 0x00RRGGBB pixels, rows top first, width x height of Open.
    bool AddFrame(const std::uint32_t* pixels, std::string* error);
    // Shows the last frame added for `count` more frames, so that an ending can be seen.
    bool HoldLastFrame(int count, std::string* error);
    // Drains the encoder, completes the container and renames the file into place.
    bool Finish(std::string* error);
    void Discard();

    std::int64_t frames() const { return frames_; }
    bool ReaderGone() const { return file_.ReaderGone(); }

  private:
    // pixels: the AVPixelFormat the encoder takes; large_frame_options are added to options
    // for a large frame.
    bool OpenEncoder(const char* container, const AVCodec* codec, int pixels, const char* options,
                     const char* large_frame_options, int rate, std::string* error);
    bool Encode(AVFrame* frame, std::string* error);  // nullptr drains the encoder
    bool EncodeNext(std::string* error);              // frame_ as the next frame
    bool Fail(const char* doing, int code, std::string* error);
    // What made the writer stop, again: nothing can be added once it has.
    bool Failed(std::string* error) const;
    void Release();

    static int WritePacket(void* opaque, std::uint8_t* data, int size);
    static std::int64_t SeekTo(void* opaque, std::int64_t offset, int whence);

    OutputFile file_;
    std::string path_;
    bool write_failed_ = false;
    std::string failure_;
    int width_ = 0;
    int height_ = 0;
    int scale_ = 1;
    int rate_ = 1;
    std::int64_t frames_ = 0;
    std::int64_t last_pts_ = 0;
    AVIOContext* io_ = nullptr;
    AVFormatContext* container_ = nullptr;
    bool trailer_due_ = false;  // the header is written, the trailer not yet
    AVStream* stream_ = nullptr;
    AVCodecContext* encoder_ = nullptr;
    AVFrame* picture_ = nullptr;  // the scaled frame, 0x00RRGGBB
    AVFrame* frame_ = nullptr;    // what the encoder takes; picture_ itself when that is RGB
    SwsContext* converter_ = nullptr;
    AVPacket* packet_ = nullptr;
};
