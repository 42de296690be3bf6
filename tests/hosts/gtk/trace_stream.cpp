/*
 * Collects what is written into a named pipe on a thread of its own, so that the writer is not
 * held up by a full pipe while a test does something else. Read appends to the text under the
 * mutex, and Text copies it out under the same one. If the pipe cannot be made, no thread starts
 * and the text stays empty.
 */
#include "tests/hosts/gtk/trace_stream.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

TraceStream::TraceStream(std::string path) : path_(std::move(path)) {
    // Open for writing too, so that the game's opening and closing its end is no end of file.
    if (mkfifo(path_.c_str(), 0600) == 0) pipe_ = open(path_.c_str(), O_RDWR | O_NONBLOCK);
    if (pipe_ >= 0) reader_ = std::thread([this] { Read(); });
}

TraceStream::~TraceStream() {
    Finish();
}

void TraceStream::Read() {
    char buffer[65536];
    for (;;) {
        pollfd ready{pipe_, POLLIN, 0};
        // Taken before the poll: once it is true, an empty pipe really is the end, and nothing
        // written before Finish is left behind.
        const bool last = finishing_;
        if (poll(&ready, 1, last ? 0 : 50) <= 0) {
            if (last) return;
            continue;
        }
        const ssize_t got = read(pipe_, buffer, sizeof buffer);
        if (got > 0) {
            const std::lock_guard<std::mutex> lock(mutex_);
            text_.append(buffer, static_cast<std::size_t>(got));
        }
    }
}

std::string TraceStream::Text() const {
    const std::lock_guard<std::mutex> lock(mutex_);
    return text_;
}

long TraceStream::LastTick() const {
    const std::string text = Text();
    const std::size_t end = text.rfind('\n');
    if (end == std::string::npos) return -1;
    const std::size_t before = end == 0 ? std::string::npos : text.rfind('\n', end - 1);
    const std::size_t begin = before == std::string::npos ? 0 : before + 1;
    const std::size_t tick = text.find("\"t\":", begin);
    return tick < end ? std::atol(text.c_str() + tick + 4) : -1;
}

std::string TraceStream::Finish() {
    finishing_ = true;
    if (reader_.joinable()) reader_.join();
    if (pipe_ >= 0) close(pipe_);
    pipe_ = -1;
    return Text();
}
