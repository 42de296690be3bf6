/*
 * Opens a video file with libavformat, picks its best video stream and hands out the decoded
 * frames one at a time as 0x00RRGGBB pictures. Open has to succeed before Next is called, because
 * Next works with the stream, decoder, packet and frame that Open sets up. Next feeds packets to
 * the decoder until a frame comes out, records its time and has ToPicture convert it. The packet,
 * the frame and the converter are kept from call to call and freed by the destructor.
 */
#include "tests/video/video_reader.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/pixdesc.h>
#include <libswscale/swscale.h>
}

// These calls accept null pointers, so a reader that was never opened, or whose Open stopped
// halfway, is destroyed the same way. The stream belongs to the container and goes with it.
VideoReader::~VideoReader() {
    sws_freeContext(converter_);
    av_frame_free(&frame_);
    av_packet_free(&packet_);
    avcodec_free_context(&decoder_);
    avformat_close_input(&container_);
}

// The result is false in every case, so that a caller can report and leave in one return
// statement.
bool VideoReader::Failed(const char* doing, int code, std::string* error) {
    char reason[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, reason, sizeof reason);
    *error = path_ + ": " + doing + ": " + reason;
    return false;
}

bool VideoReader::Open(const std::string& path, std::string* error) {
    path_ = path;
    int code = avformat_open_input(&container_, path.c_str(), nullptr, nullptr);
    if (code < 0) return Failed("cannot open", code, error);
    if ((code = avformat_find_stream_info(container_, nullptr)) < 0)
        return Failed("no stream info", code, error);
    const AVCodec* codec = nullptr;
    int index = av_find_best_stream(container_, AVMEDIA_TYPE_VIDEO, -1, -1, &codec, 0);
    if (index < 0) return Failed("no video stream", index, error);
    stream_ = container_->streams[index];
    decoder_ = avcodec_alloc_context3(codec);
    packet_ = av_packet_alloc();
    frame_ = av_frame_alloc();
    if (decoder_ == nullptr || packet_ == nullptr || frame_ == nullptr)
        return Failed("no memory", AVERROR(ENOMEM), error);
    avcodec_parameters_to_context(decoder_, stream_->codecpar);
    if ((code = avcodec_open2(decoder_, codec, nullptr)) < 0)
        return Failed("cannot decode", code, error);
    facts_.codec = codec->name;
    const char* pixels = av_get_pix_fmt_name(decoder_->pix_fmt);
    facts_.pixels = pixels != nullptr ? pixels : "";
    facts_.rate_num = stream_->avg_frame_rate.num;
    facts_.rate_den = stream_->avg_frame_rate.den;
    return true;
}

bool VideoReader::Next(Picture* picture, std::string* error) {
    error->clear();
    for (;;) {
        int code = avcodec_receive_frame(decoder_, frame_);
        if (code >= 0) {
            // Times count from the start of the stream, so a first frame stamped later than zero
            // still starts at 0 seconds.
            std::int64_t start = stream_->start_time == AV_NOPTS_VALUE ? 0 : stream_->start_time;
            facts_.last_start = static_cast<double>(frame_->best_effort_timestamp - start) *
                                av_q2d(stream_->time_base);
            bool converted = ToPicture(picture, error);
            av_frame_unref(frame_);
            return converted;
        }
        if (code == AVERROR_EOF) return false;
        if (code != AVERROR(EAGAIN)) return Failed("decode", code, error);
        if (draining_) return false;
        // The decoder wants more: the next packet of our stream, or the end.
        while ((code = av_read_frame(container_, packet_)) >= 0 &&
               packet_->stream_index != stream_->index)
            av_packet_unref(packet_);
        // At the end of the file the decoder may still hold delayed frames. A null packet makes it
        // give them up, and the loop goes on receiving until AVERROR_EOF.
        if (code == AVERROR_EOF) {
            draining_ = true;
            avcodec_send_packet(decoder_, nullptr);
            continue;
        }
        if (code < 0) return Failed("read", code, error);
        code = avcodec_send_packet(decoder_, packet_);
        av_packet_unref(packet_);
        if (code < 0) return Failed("decode", code, error);
    }
}

bool VideoReader::ToPicture(Picture* picture, std::string* error) {
    picture->width = frame_->width;
    picture->height = frame_->height;
    picture->pixels.resize(static_cast<std::size_t>(frame_->width) * frame_->height);
    // The cached converter is kept while size and format stay the same and rebuilt when a frame
    // changes them. On a little-endian machine the bytes B, G, R, 0 read as the number 0x00RRGGBB.
    converter_ = sws_getCachedContext(converter_, frame_->width, frame_->height,
                                      static_cast<AVPixelFormat>(frame_->format), frame_->width,
                                      frame_->height, AV_PIX_FMT_BGR0, SWS_POINT | SWS_ACCURATE_RND,
                                      nullptr, nullptr, nullptr);
    if (converter_ == nullptr) return Failed("no colour conversion", AVERROR(ENOSYS), error);
    // The writer's colours: BT.709, limited range unless the stream says full.
    const int* bt709 = sws_getCoefficients(SWS_CS_ITU709);
    // The output is full range. Brightness is 0, and 1 << 16 is 1.0 in 16.16 fixed point, which
    // leaves contrast and saturation unchanged.
    sws_setColorspaceDetails(converter_, bt709, frame_->color_range == AVCOL_RANGE_JPEG, bt709, 1,
                             0, 1 << 16, 1 << 16);
    std::uint8_t* planes[4] = {reinterpret_cast<std::uint8_t*>(picture->pixels.data())};
    int strides[4] = {frame_->width * 4};
    sws_scale(converter_, frame_->data, frame_->linesize, 0, frame_->height, planes, strides);
    // The picture's pixels are 0x00RRGGBB; the padding byte is whatever came.
    for (std::uint32_t& pixel : picture->pixels)
        pixel &= 0xFFFFFF;
    return true;
}
