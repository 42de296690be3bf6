#include "video/video_writer.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/dict.h>
#include <libswscale/swscale.h>
}

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <thread>
#include <utility>

#include "video/gif_palette.h"

namespace {

constexpr int IO_BUFFER_SIZE = 1 << 16;
constexpr unsigned MAX_ENCODER_THREADS = 4;
// The game at scale 3 and 4. x264 keeps several planes of each frame in flight, a thread and a
// frame of lookahead each: at scale 4 it took 750 MB with four threads and its preset's
// lookahead, 380 MB with one and a short one, at the same speed here (the frames' conversion is
// what takes the time at that size). libvpx's memory did not change with its threads.
constexpr int LARGE_FRAME_PIXELS = 2000000;
// GIF counts time in hundredths of a second, and players stretch a frame shown for less than
// two of them to a tenth: above 50 frames a second a GIF plays slower instead.
constexpr AVRational GIF_TIME_BASE = {1, 100};
constexpr int GIF_SHORTEST_FRAME = 2;

struct Encoding {
    VideoFormat format;
    VideoColour colour;
    const char* container;
    const char* encoder;
    AVPixelFormat pixels;
    const char* options;
    const char* large_frame_options;  // added above LARGE_FRAME_PIXELS
};

// GIF and FFV1 keep every pixel. Halved colour (4:2:0) is what phones, browsers and hardware
// decoders play; at an even scale each 2x2 block is one game pixel, so no edge smears. Full
// colour (4:4:4) keeps the thin coloured edges even at scale 1.
const Encoding ENCODINGS[] = {
    {VideoFormat::Gif, VideoColour::Full, "gif", "gif", AV_PIX_FMT_PAL8, "", ""},
    {VideoFormat::Webm, VideoColour::Halved, "webm", "libvpx-vp9", AV_PIX_FMT_YUV420P,
     "deadline=realtime:cpu-used=6:row-mt=1:crf=30:b=0", ""},
    {VideoFormat::Webm, VideoColour::Full, "webm", "libvpx-vp9", AV_PIX_FMT_YUV444P,
     "deadline=realtime:cpu-used=6:row-mt=1:crf=30:b=0", ""},
    {VideoFormat::Mp4, VideoColour::Halved, "mp4", "libx264", AV_PIX_FMT_YUV420P,
     "preset=veryfast:crf=12", "threads=1:rc-lookahead=4"},
    {VideoFormat::Mp4, VideoColour::Full, "mp4", "libx264", AV_PIX_FMT_YUV444P,
     "preset=veryfast:crf=12", "threads=1:rc-lookahead=4"},
    {VideoFormat::Mkv, VideoColour::Full, "matroska", "ffv1", AV_PIX_FMT_BGR0, "level=3:slices=4",
     ""},
};

const Encoding* EncodingOf(const std::string& path, VideoColour colour) {
    VideoFormat format;
    if (!VideoFormatOf(path, &format)) return nullptr;
    if (IsExactFormat(format)) colour = VideoColour::Full;
    for (const Encoding& encoding : ENCODINGS)
        if (encoding.format == format && encoding.colour == colour) return &encoding;
    return nullptr;
}

bool IsYuv(AVPixelFormat pixels) {
    return pixels == AV_PIX_FMT_YUV420P || pixels == AV_PIX_FMT_YUV444P;
}

std::string Reason(int code) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return text;
}

// x264 tells a failed allocation on standard error itself, whatever the library's log level:
// while it works, what it writes there goes nowhere, so that the run's own line is the one.
class QuietStandardError {
  public:
    QuietStandardError() {
        std::fflush(stderr);
        const int nowhere = open("/dev/null", O_WRONLY | O_CLOEXEC);
        saved_ = nowhere >= 0 ? fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 0) : -1;
        if (saved_ >= 0) dup2(nowhere, STDERR_FILENO);
        if (nowhere >= 0) close(nowhere);
    }
    ~QuietStandardError() {
        if (saved_ < 0) return;
        dup2(saved_, STDERR_FILENO);
        close(saved_);
    }
    QuietStandardError(const QuietStandardError&) = delete;
    QuietStandardError& operator=(const QuietStandardError&) = delete;

  private:
    int saved_;
};

// Nearest neighbour: each pixel becomes a scale x scale block.
void ScaleInto(const std::uint32_t* pixels, int width, int height, int scale, AVFrame* picture) {
    for (int y = 0; y < height; ++y) {
        auto* row =
            reinterpret_cast<std::uint32_t*>(picture->data[0] + y * scale * picture->linesize[0]);
        const std::uint32_t* source = pixels + static_cast<std::ptrdiff_t>(y) * width;
        if (scale == 1)
            std::copy_n(source, width, row);  // a whole row at once, not pixel by pixel
        else
            for (int x = 0; x < width; ++x)
                std::fill_n(row + x * scale, scale, source[x]);
        for (int i = 1; i < scale; ++i)
            std::copy_n(picture->data[0] + y * scale * picture->linesize[0], width * scale * 4,
                        picture->data[0] + (y * scale + i) * picture->linesize[0]);
    }
}

}  // namespace

bool VideoWriter::Failed(std::string* error) const {
    *error = failure_.empty() ? "cannot write video " + path_ + ": it was never opened" : failure_;
    return false;
}

VideoWriter::~VideoWriter() {
    Discard();
}

int VideoWriter::WritePacket(void* opaque, std::uint8_t* data, int size) {
    auto* writer = static_cast<VideoWriter*>(opaque);
    if (writer->file_.Write({reinterpret_cast<const char*>(data), static_cast<std::size_t>(size)}))
        return size;
    writer->write_failed_ = true;
    return AVERROR(EIO);
}

std::int64_t VideoWriter::SeekTo(void* opaque, std::int64_t offset, int whence) {
    // The library asks only for absolute positions, or for the size, which is not needed.
    if ((whence & ~AVSEEK_FORCE) != SEEK_SET) return AVERROR(ENOSYS);
    auto* writer = static_cast<VideoWriter*>(opaque);
    if (writer->file_.Seek(offset)) return offset;
    writer->write_failed_ = true;
    return AVERROR(EIO);
}

bool VideoWriter::Fail(const char* doing, int code, std::string* error) {
    Release();
    // The file's own fault (a full disk) says more than what the library made of it.
    if (!write_failed_ || file_.Finish(error)) {
        // With our fixed settings an external encoder (x264) fails only for want of memory.
        const bool no_memory = code == AVERROR(ENOMEM) || code == AVERROR_EXTERNAL;
        *error = no_memory ? "out of memory"
                           : "cannot write video " + path_ + ": " + doing + ": " + Reason(code);
        file_.Discard();
    }
    failure_ = *error;
    return false;
}

bool VideoWriter::Open(const std::string& path, int width, int height, int scale, int rate,
                       VideoColour colour, std::string* error) {
    const Encoding* encoding = EncodingOf(path, colour);
    if (encoding == nullptr) {
        *error = "cannot write video " + path + ": its name must end in " + VideoExtensions();
        return false;
    }
    path_ = path;
    width_ = width;
    height_ = height;
    scale_ = scale;
    if (!file_.Open(path, "video", error)) return false;
    const AVCodec* codec = avcodec_find_encoder_by_name(encoding->encoder);
    if (codec == nullptr) {
        *error =
            "cannot write video " + path + ": this FFmpeg has no " + encoding->encoder + " encoder";
        file_.Discard();
        return false;
    }
    return OpenEncoder(encoding->container, codec, encoding->pixels, encoding->options,
                       encoding->large_frame_options, rate, error);
}

bool VideoWriter::OpenEncoder(const char* container, const AVCodec* codec, int pixel_format,
                              const char* options, const char* large_frame_options, int rate,
                              std::string* error) {
    const auto pixels = static_cast<AVPixelFormat>(pixel_format);
    av_log_set_level(AV_LOG_QUIET);
    int code = avformat_alloc_output_context2(&container_, nullptr, container, nullptr);
    if (code < 0) return Fail("no container", code, error);
    auto* buffer = static_cast<unsigned char*>(av_malloc(IO_BUFFER_SIZE));
    io_ = avio_alloc_context(buffer, IO_BUFFER_SIZE, 1, this, nullptr, WritePacket, SeekTo);
    if (io_ == nullptr) {
        av_free(buffer);
        return Fail("no memory", AVERROR(ENOMEM), error);
    }
    container_->pb = io_;
    container_->flags |= AVFMT_FLAG_CUSTOM_IO;

    stream_ = avformat_new_stream(container_, nullptr);
    encoder_ = avcodec_alloc_context3(codec);
    packet_ = av_packet_alloc();
    picture_ = av_frame_alloc();
    frame_ = pixels == AV_PIX_FMT_BGR0 ? picture_ : av_frame_alloc();
    if (stream_ == nullptr || encoder_ == nullptr || packet_ == nullptr || frame_ == nullptr ||
        picture_ == nullptr)
        return Fail("no memory", AVERROR(ENOMEM), error);

    encoder_->width = width_ * scale_;
    encoder_->height = height_ * scale_;
    encoder_->pix_fmt = pixels;
    encoder_->time_base = pixels == AV_PIX_FMT_PAL8 ? GIF_TIME_BASE : AVRational{1, rate};
    rate_ = rate;
    encoder_->framerate = {rate, 1};
    // One frame in flight a thread: left to the library, memory would grow with the cores
    // (x264 at scale 4 takes gigabytes on a large machine).
    const bool large = encoder_->width * encoder_->height > LARGE_FRAME_PIXELS;
    encoder_->thread_count =
        static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 1u, MAX_ENCODER_THREADS));
    if (IsYuv(pixels)) {
        encoder_->colorspace = AVCOL_SPC_BT709;
        encoder_->color_primaries = AVCOL_PRI_BT709;
        encoder_->color_trc = AVCOL_TRC_BT709;
        encoder_->color_range = AVCOL_RANGE_MPEG;
    }
    if (container_->oformat->flags & AVFMT_GLOBALHEADER)
        encoder_->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    AVDictionary* settings = nullptr;
    av_dict_parse_string(&settings, options, "=", ":", 0);
    if (large) av_dict_parse_string(&settings, large_frame_options, "=", ":", 0);
    {
        QuietStandardError quiet;
        code = avcodec_open2(encoder_, codec, &settings);
    }
    av_dict_free(&settings);
    if (code < 0) return Fail("cannot start the encoder", code, error);
    code = avcodec_parameters_from_context(stream_->codecpar, encoder_);
    if (code < 0) return Fail("cannot start the encoder", code, error);
    stream_->time_base = encoder_->time_base;
    stream_->avg_frame_rate = encoder_->framerate;

    for (AVFrame* frame : {picture_, frame_}) {
        frame->width = encoder_->width;
        frame->height = encoder_->height;
        frame->format = frame == picture_ ? AV_PIX_FMT_BGR0 : pixels;
        if (frame->data[0] == nullptr && (code = av_frame_get_buffer(frame, 0)) < 0)
            return Fail("no memory", code, error);
    }
    if (pixels == AV_PIX_FMT_PAL8)
        FillGifPalette(reinterpret_cast<std::uint32_t*>(frame_->data[1]));
    if (IsYuv(pixels)) {
        converter_ = sws_getContext(encoder_->width, encoder_->height, AV_PIX_FMT_BGR0,
                                    encoder_->width, encoder_->height, pixels,
                                    SWS_POINT | SWS_ACCURATE_RND, nullptr, nullptr, nullptr);
        if (converter_ == nullptr) return Fail("no colour conversion", AVERROR(ENOSYS), error);
        const int* bt709 = sws_getCoefficients(SWS_CS_ITU709);
        sws_setColorspaceDetails(converter_, bt709, 1, bt709, 0, 0, 1 << 16, 1 << 16);
    }
    code = avformat_write_header(container_, nullptr);
    if (code < 0) return Fail("cannot write the header", code, error);
    trailer_due_ = true;
    return true;
}

bool VideoWriter::AddFrame(const std::uint32_t* pixels, std::string* error) {
    if (encoder_ == nullptr) return Failed(error);
    // The encoder may still hold the last frame.
    int code = av_frame_make_writable(frame_);
    if (code < 0) return Fail("no memory", code, error);
    if (frame_ != picture_ && (code = av_frame_make_writable(picture_)) < 0)
        return Fail("no memory", code, error);
    ScaleInto(pixels, width_, height_, scale_, picture_);
    if (frame_->format == AV_PIX_FMT_PAL8) {
        IndexGifRows(picture_->data[0], picture_->linesize[0], encoder_->width, encoder_->height,
                     frame_->data[0], frame_->linesize[0]);
    } else if (converter_ != nullptr) {
        sws_scale(converter_, picture_->data, picture_->linesize, 0, encoder_->height, frame_->data,
                  frame_->linesize);
    }
    return EncodeNext(error);
}

bool VideoWriter::HoldLastFrame(int count, std::string* error) {
    if (encoder_ == nullptr) return Failed(error);
    if (frames_ == 0) return true;
    for (int i = 0; i < count; ++i) {
        // Made writable, the frame keeps its picture: a copy when the encoder still holds it.
        int code = av_frame_make_writable(frame_);
        if (code < 0) return Fail("no memory", code, error);
        if (!EncodeNext(error)) return false;
    }
    return true;
}

bool VideoWriter::EncodeNext(std::string* error) {
    std::int64_t pts = av_rescale_q(frames_, {1, rate_}, encoder_->time_base);
    if (frame_->format == AV_PIX_FMT_PAL8 && frames_ > 0)
        pts = std::max(pts, last_pts_ + GIF_SHORTEST_FRAME);
    frame_->pts = last_pts_ = pts;
    ++frames_;
    return Encode(frame_, error);
}

bool VideoWriter::Encode(AVFrame* frame, std::string* error) {
    QuietStandardError quiet;
    int code = avcodec_send_frame(encoder_, frame);
    if (code < 0) return Fail("cannot encode", code, error);
    while ((code = avcodec_receive_packet(encoder_, packet_)) >= 0) {
        av_packet_rescale_ts(packet_, encoder_->time_base, stream_->time_base);
        packet_->stream_index = stream_->index;
        code = av_interleaved_write_frame(container_, packet_);
        if (code < 0) return Fail("cannot write a frame", code, error);
    }
    if (code != AVERROR(EAGAIN) && code != AVERROR_EOF) return Fail("cannot encode", code, error);
    return true;
}

bool VideoWriter::Finish(std::string* error) {
    if (container_ == nullptr) return Failed(error);
    if (!Encode(nullptr, error)) return false;
    trailer_due_ = false;
    int code = av_write_trailer(container_);
    if (code < 0) return Fail("cannot complete the file", code, error);
    avio_flush(io_);
    if (io_->error < 0) return Fail("cannot complete the file", io_->error, error);
    Release();
    return file_.Finish(error);
}

void VideoWriter::Discard() {
    Release();
    file_.Discard();
}

void VideoWriter::Release() {
    // Only the trailer frees what some muxers hold (the GIF muxer its last frame); what it
    // writes goes into a file about to be discarded.
    if (std::exchange(trailer_due_, false)) av_write_trailer(container_);
    sws_freeContext(converter_);
    converter_ = nullptr;
    if (frame_ != picture_) av_frame_free(&frame_);
    frame_ = nullptr;
    av_frame_free(&picture_);
    av_packet_free(&packet_);
    avcodec_free_context(&encoder_);
    if (container_ != nullptr) avformat_free_context(container_);
    container_ = nullptr;
    stream_ = nullptr;
    if (io_ != nullptr) av_freep(&io_->buffer);
    avio_context_free(&io_);
}
