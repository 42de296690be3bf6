#include "records_service/board_cache.h"

#include <nlohmann/json.hpp>

#include "records_service/html.h"

const char* BoardName(bool live) {
    return live ? "live" : "tool";
}

namespace {

std::shared_ptr<const Board> ReadBoard(Store& store, int level, bool live, int limit) {
    auto board = std::make_shared<Board>();
    board->entries = store.Board(level, live, limit);
    nlohmann::json entries = nlohmann::json::array();
    for (const BoardEntry& entry : board->entries)
        entries.push_back({{"rank", entry.rank},
                           {"run", entry.run_id},
                           {"player", entry.player},
                           {"ticks", entry.ticks},
                           {"clock_left", entry.clock_left},
                           {"date", IsoDate(entry.created_ms)}});
    board->json =
        nlohmann::json{{"level", level}, {"board", BoardName(live)}, {"entries", entries}}.dump();
    return board;
}

}  // namespace

std::shared_ptr<const Board> BoardCache::Get(int level, bool live, int limit) {
    // Read before the board, so a board kept at this version holds every run counted in it.
    const std::int64_t version = store_.BoardVersion();
    std::unique_lock<std::mutex> lock(mutex_);
    Kept& kept = kept_[{level, live, limit}];
    while (!kept.board || kept.version < version) {
        // A read under way may have begun before a verdict this caller has seen: wait for it,
        // then look again.
        if (kept.reading) {
            read_.wait(lock, [&] { return !kept.reading; });
            continue;
        }
        kept.reading = true;
        lock.unlock();
        std::shared_ptr<const Board> board;
        try {
            board = ReadBoard(store_, level, live, limit);
        } catch (...) {
            lock.lock();
            kept.reading = false;
            read_.notify_all();
            throw;
        }
        lock.lock();
        kept = {version, std::move(board), false};
        read_.notify_all();
    }
    return kept.board;
}
