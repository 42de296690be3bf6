#include "tests/video/video_reader.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/pixdesc.h>
#include <libswscale/swscale.h>
}

#include <cstring>

namespace {

std::string Reason(int code) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return text;
}

class Reader {
  public:
    ~Reader() {
        sws_freeContext(converter_);
        av_frame_free(&frame_);
        av_packet_free(&packet_);
        avcodec_free_context(&decoder_);
        avformat_close_input(&container_);
    }

    bool Read(const std::string& path, VideoFacts* facts,
              const std::function<bool(int, const Picture&)>& frame, std::string* error) {
        int code = avformat_open_input(&container_, path.c_str(), nullptr, nullptr);
        if (code < 0) return Failed("cannot open", code, error);
        if ((code = avformat_find_stream_info(container_, nullptr)) < 0)
            return Failed("no stream info", code, error);
        const AVCodec* codec = nullptr;
        int index = av_find_best_stream(container_, AVMEDIA_TYPE_VIDEO, -1, -1, &codec, 0);
        if (index < 0) return Failed("no video stream", index, error);
        stream_ = container_->streams[index];
        decoder_ = avcodec_alloc_context3(codec);
        avcodec_parameters_to_context(decoder_, stream_->codecpar);
        if ((code = avcodec_open2(decoder_, codec, nullptr)) < 0)
            return Failed("cannot decode", code, error);
        facts->codec = codec->name;
        facts->rate_num = stream_->avg_frame_rate.num;
        facts->rate_den = stream_->avg_frame_rate.den;
        packet_ = av_packet_alloc();
        frame_ = av_frame_alloc();
        facts_ = facts;
        callback_ = &frame;
        while ((code = av_read_frame(container_, packet_)) >= 0) {
            bool ours = packet_->stream_index == stream_->index;
            if (ours) code = avcodec_send_packet(decoder_, packet_);
            av_packet_unref(packet_);
            if (ours && (code < 0 || !Drain(error)))
                return code < 0 ? Failed("decode", code, error) : false;
        }
        if (code != AVERROR_EOF) return Failed("read", code, error);
        avcodec_send_packet(decoder_, nullptr);
        return Drain(error);
    }

  private:
    bool Failed(const char* doing, int code, std::string* error) {
        *error = std::string(doing) + ": " + Reason(code);
        return false;
    }

    bool Drain(std::string* error) {
        int code;
        while ((code = avcodec_receive_frame(decoder_, frame_)) >= 0) {
            facts_->pixels = av_get_pix_fmt_name(static_cast<AVPixelFormat>(frame_->format));
            std::int64_t start = stream_->start_time == AV_NOPTS_VALUE ? 0 : stream_->start_time;
            facts_->last_start = static_cast<double>(frame_->best_effort_timestamp - start) *
                                 av_q2d(stream_->time_base);
            Picture picture;
            if (!ToPicture(&picture, error)) return false;
            bool go_on = (*callback_)(frames_++, picture);
            av_frame_unref(frame_);
            if (!go_on) {
                *error = "stopped at frame " + std::to_string(frames_ - 1);
                return false;
            }
        }
        if (code != AVERROR(EAGAIN) && code != AVERROR_EOF) return Failed("decode", code, error);
        return true;
    }

    bool ToPicture(Picture* picture, std::string* error) {
        picture->width = frame_->width;
        picture->height = frame_->height;
        picture->pixels.resize(static_cast<std::size_t>(frame_->width) * frame_->height);
        converter_ = sws_getCachedContext(converter_, frame_->width, frame_->height,
                                          static_cast<AVPixelFormat>(frame_->format), frame_->width,
                                          frame_->height, AV_PIX_FMT_BGR0,
                                          SWS_POINT | SWS_ACCURATE_RND, nullptr, nullptr, nullptr);
        if (converter_ == nullptr) return Failed("no colour conversion", AVERROR(ENOSYS), error);
        const int* bt709 = sws_getCoefficients(SWS_CS_ITU709);
        sws_setColorspaceDetails(converter_, bt709, frame_->color_range == AVCOL_RANGE_JPEG, bt709,
                                 1, 0, 1 << 16, 1 << 16);
        std::uint8_t* planes[4] = {reinterpret_cast<std::uint8_t*>(picture->pixels.data())};
        int strides[4] = {frame_->width * 4};
        sws_scale(converter_, frame_->data, frame_->linesize, 0, frame_->height, planes, strides);
        // The picture's pixels are 0x00RRGGBB; the padding byte is whatever came.
        for (std::uint32_t& pixel : picture->pixels)
            pixel &= 0xFFFFFF;
        return true;
    }

    AVFormatContext* container_ = nullptr;
    AVStream* stream_ = nullptr;
    AVCodecContext* decoder_ = nullptr;
    AVPacket* packet_ = nullptr;
    AVFrame* frame_ = nullptr;
    SwsContext* converter_ = nullptr;
    VideoFacts* facts_ = nullptr;
    const std::function<bool(int, const Picture&)>* callback_ = nullptr;
    int frames_ = 0;
};

}  // namespace

bool ReadVideo(const std::string& path, VideoFacts* facts,
               const std::function<bool(int index, const Picture& picture)>& frame,
               std::string* error) {
    Reader reader;
    if (reader.Read(path, facts, frame, error)) return true;
    *error = path + ": " + *error;
    return false;
}
