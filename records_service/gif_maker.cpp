/*
 * Answers a request for a run's GIF from the store, or makes it in a child process. Gif joins a
 * make already under way through its shared future, or takes an entry in making_ and does the work
 * on its own thread; Make runs the program and sorts its ending into an answer. The mutex guards
 * only the map and is not held while the child runs. MADE and REFUSED are stored, but FAILED is
 * not, so a later request tries again.
 */
#include "records_service/gif_maker.h"

#include <signal.h>
#include <sys/wait.h>

#include <fstream>
#include <sstream>

#include "records_service/child_process.h"

namespace {

// An empty refusal marks a kept GIF, so a REFUSED answer must carry a reason.
GifAnswer FromKept(const KeptGif& kept) {
    if (kept.refusal.empty()) return {GifAnswer::MADE, kept.gif, ""};
    return {GifAnswer::REFUSED, "", kept.refusal};
}

}  // namespace

GifAnswer GifMaker::Gif(std::int64_t run_id) {
    if (const std::optional<KeptGif> kept = store_.GifOfRun(run_id)) return FromKept(*kept);
    std::promise<GifAnswer> promise;
    std::shared_future<GifAnswer> making;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Joining comes before the limit: with at_once 2, a third run is BUSY, but more requests
        // for the first two wait.
        const auto found = making_.find(run_id);
        if (found != making_.end())
            making = found->second;
        else if (static_cast<int>(making_.size()) >= limits_.at_once)
            return {GifAnswer::BUSY, "", ""};
        else
            making_[run_id] = promise.get_future().share();
    }
    // Valid only for a caller that joined; get() blocks, and rethrows what the maker threw.
    if (making.valid()) return making.get();
    GifAnswer answer;
    try {
        // Another make may have ended between the first look and taking the run.
        if (const std::optional<KeptGif> kept = store_.GifOfRun(run_id)) {
            answer = FromKept(*kept);
        } else if (const std::optional<std::string> replay = store_.ReplayOfRun(run_id)) {
            answer = Make(*replay);
            if (answer.kind == GifAnswer::MADE || answer.kind == GifAnswer::REFUSED)
                store_.KeepGif(run_id, {answer.gif, answer.reason});
        } else {
            answer.kind = GifAnswer::NO_RUN;
        }
    } catch (...) {
        // Waiters get the same exception, and erasing the entry frees its place.
        promise.set_exception(std::current_exception());
        std::lock_guard<std::mutex> lock(mutex_);
        making_.erase(run_id);
        throw;
    }
    promise.set_value(answer);
    std::lock_guard<std::mutex> lock(mutex_);
    making_.erase(run_id);
    return answer;
}

GifAnswer GifMaker::Make(const std::string& replay) const {
    const ChildFolder folder("run.replay", replay);
    if (!folder.Ready()) return {GifAnswer::FAILED, "", "the service has no room to make a GIF"};
    const ChildRun run = RunChild(
        {program_, "--headless", "--replay", "run.replay", "--video", "run.gif"}, folder.Path(),
        {limits_.cpu_seconds, limits_.memory_mib, GIF_FILE_CAP, limits_.niceness});
    if (!run.failure.empty()) return {GifAnswer::FAILED, "", "cannot make a GIF: " + run.failure};
    const int signal = WIFSIGNALED(run.status) ? WTERMSIG(run.status) : 0;
    // Either signal can mark the CPU limit, and RunChild's timeout kills with SIGKILL.
    if (run.timed_out || signal == SIGXCPU || signal == SIGKILL)
        return {GifAnswer::REFUSED, "", "the run is too long to make a GIF of"};
    if (signal == SIGXFSZ)
        return {GifAnswer::REFUSED, "", "the run's GIF would be larger than 64 MiB"};
    if (signal != 0 || WEXITSTATUS(run.status) != 0)
        return {GifAnswer::FAILED, "",
                "the GIF could not be made: " + run.err.substr(0, run.err.find('\n'))};
    std::ifstream in(folder.Path() + "/run.gif", std::ios::binary);
    std::ostringstream gif;
    gif << in.rdbuf();
    if (!in || gif.str().empty()) return {GifAnswer::FAILED, "", "the GIF could not be read"};
    return {GifAnswer::MADE, gif.str(), ""};
}
