// The video writer of a build without the FFmpeg libraries (the browser's node runner): every
// video fails at once, before the run, and says why.
#include "video/video_writer.h"

VideoWriter::~VideoWriter() = default;

bool VideoWriter::Open(const std::string& path, int, int, int, int, VideoColour,
                       std::string* error) {
    path_ = path;
    return Failed(error);
}

bool VideoWriter::AddFrame(const std::uint32_t*, std::string* error) {
    return Failed(error);
}

bool VideoWriter::HoldLastFrame(int, std::string* error) {
    return Failed(error);
}

bool VideoWriter::Finish(std::string* error) {
    return Failed(error);
}

void VideoWriter::Discard() {}

bool VideoWriter::Failed(std::string* error) const {
    *error = "cannot write video " + path_ + ": this build has no video encoders";
    return false;
}
