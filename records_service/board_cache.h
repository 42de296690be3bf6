// The boards as of the last verdict that added runs. However many readers ask at once, a board
// is read from the database once a version, and its JSON made once.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <tuple>
#include <vector>

#include "records_service/store.h"

// "live" or "tool", as the API names a board.
const char* BoardName(bool live);

struct Board {
    std::vector<BoardEntry> entries;
    std::string json;  // the API's answer
};

class BoardCache {
  public:
    explicit BoardCache(Store& store) : store_(store) {}
    BoardCache(const BoardCache&) = delete;
    BoardCache& operator=(const BoardCache&) = delete;

    // The board with every verdict kept before the call; throws what the store throws.
    std::shared_ptr<const Board> Get(int level, bool live, int limit);

  private:
    struct Kept {
        std::int64_t version = -1;
        std::shared_ptr<const Board> board;
        bool reading = false;
    };

    Store& store_;
    std::mutex mutex_;
    std::condition_variable read_;
    std::map<std::tuple<int, bool, int>, Kept> kept_;
};
