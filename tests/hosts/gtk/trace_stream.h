// The trace a game writes into a named pipe, read as it comes: what the game has handled so far,
// for a test to wait on. A stream of ticks flows while the game runs; an inactive game writes
// nothing, and what it wrote last may wait in its buffer until it runs again.
#pragma once

#include <atomic>
#include <mutex>
#include <string>
#include <thread>

class TraceStream {
  public:
    // Makes the pipe at `path` and reads it from then on.
    explicit TraceStream(std::string path);
    ~TraceStream();
    TraceStream(const TraceStream&) = delete;
    TraceStream& operator=(const TraceStream&) = delete;

    const std::string& Path() const { return path_; }
    std::string Text() const;
    // The loop tick of the last whole line; -1 before the first.
    long LastTick() const;
    // All of it, once the game has ended (its last writes are in the pipe by then).
    std::string Finish();

  private:
    void Read();

    std::string path_;
    int pipe_ = -1;
    mutable std::mutex mutex_;
    std::string text_;
    std::atomic<bool> finishing_{false};
    std::thread reader_;
};
