/*
 * Registers the HTTP routes of the records service: JSON under /api, HTML pages, replay and GIF
 * downloads, the browser build and static assets. A request passes a per-address rate limit, then
 * its handler reads from the store, the board cache or the GIF maker. Posting a run stores the
 * replay as a job, wakes the queue and waits a bounded time for the verdict, so results come from
 * verification and not from the submitter. Errors without a body and escaped exceptions are turned
 * into JSON answers at the end.
 */
#include "records_service/service.h"

#include <openssl/sha.h>

#include <atomic>
#include <cstdio>
#include <nlohmann/json.hpp>

#include "records_service/board_cache.h"
#include "records_service/html.h"
#include "records_service/player_name.h"
#include "records_service/static_files.h"

namespace {

using nlohmann::json;

// 1 MiB. The 413 message in the error handler states this figure in words, so change both
// together.
constexpr std::size_t BODY_CAP = 1 << 20;
// ReadBoardQuery's refusal names this number too, and it parses a single digit, so it can serve at
// most nine levels.
constexpr int LEVELS = 3;
constexpr int DEFAULT_LIMIT = 20;
// Also written out in the refusal for a bad limit.
constexpr int MAX_LIMIT = 100;
// A submission waits this long for its verification, then answers with its job to look at.
constexpr auto SUBMIT_WAIT = std::chrono::seconds(30);
// Inline scripts are not admitted, which is why the submit form loads its script from /static. The
// 'self' in frame-src lets a run page frame /play.
constexpr const char* CSP =
    "default-src 'none'; style-src 'self'; script-src 'self'; connect-src 'self'; "
    "img-src 'self'; frame-src 'self'; form-action 'self'; base-uri 'none'; "
    "frame-ancestors 'none'";
// The browser build compiles its WebAssembly and styles its page inline; a run page frames it.
constexpr const char* PLAY_CSP =
    "default-src 'none'; style-src 'self' 'unsafe-inline'; script-src 'self' "
    "'wasm-unsafe-eval'; connect-src 'self'; img-src 'self' data: blob:; manifest-src 'self'; "
    "worker-src 'self'; form-action 'none'; base-uri 'none'; frame-ancestors 'self'";

// Wall-clock time, because these stamps are stored and shown as dates; it can jump when the system
// clock is set.
std::int64_t NowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// Gives 64 lower-case hex digits, a byte 0xAF becoming "af". The digest identifies a submission:
// the same bytes lead to the same job.
std::string Sha256Hex(const std::string& bytes) {
    unsigned char digest[SHA256_DIGEST_LENGTH];
    SHA256(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), digest);
    static const char* const HEX = "0123456789abcdef";
    std::string text;
    for (const unsigned char byte : digest) {
        text += HEX[byte >> 4];
        text += HEX[byte & 15];
    }
    return text;
}

// dump() throws on a string that is not UTF-8, so text from a request has to be checked before it
// is put in an answer.
void Reply(httplib::Response& res, int status, const json& body) {
    res.status = status;
    res.set_content(body.dump(), "application/json");
}

void Refuse(httplib::Response& res, int status, const std::string& reason) {
    Reply(res, status, json{{"error", reason}});
}

// The routes that use this match 1 to 18 digits, and the largest such number, just under 10^18,
// fits in 64 bits, so stoll can neither overflow nor find no number.
std::int64_t Id(const httplib::Request& req) {
    return std::stoll(req.matches[1].str());
}

json RunJson(const RunView& run) {
    // Stays null unless the run is its player's best on its board, so clients must expect null
    // here.
    json rank = nullptr;
    if (run.rank) rank = *run.rank;
    return {{"id", run.id},
            {"player", run.player},
            {"date", IsoDate(run.created_ms)},
            {"level", run.result.level},
            {"outcome", run.result.outcome},
            {"ticks", run.result.ticks},
            {"clock_left", run.result.clock_left},
            {"fresh", run.result.fresh},
            {"live", run.result.live},
            {"board", BoardName(run.result.live)},
            {"rank", rank},
            {"sha256", run.sha256},
            {"replay", "/runs/" + std::to_string(run.id) + ".replay"}};
}

// The level, board and length of a board's request; false with the answer made when invalid.
struct BoardQuery {
    int level = 0;
    bool live = true;
    int limit = DEFAULT_LIMIT;
};

bool ReadBoardQuery(const httplib::Request& req, httplib::Response& res, BoardQuery& query) {
    const std::string level = req.matches[1].str();
    // The route admits digits of any count, but only a single one is read: "3" gives 3, while "12"
    // and "03" give 0 and are refused below.
    query.level = level.size() == 1 ? level[0] - '0' : 0;
    if (query.level < 1 || query.level > LEVELS) {
        Refuse(res, 404, "level: there are levels 1 to 3");
        return false;
    }
    // A missing parameter means the live board, but an empty one is refused.
    const std::string board = req.has_param("board") ? req.get_param_value("board") : "live";
    if (board != "live" && board != "tool") {
        Refuse(res, 400, "board: live or tool");
        return false;
    }
    query.live = board == "live";
    if (req.has_param("limit")) {
        const std::string limit = req.get_param_value("limit");
        // Length and digits are checked before stoi runs, so it cannot throw. "007" passes as 7;
        // "999" is parsed and then refused as over the maximum.
        if (limit.empty() || limit.size() > 3 ||
            limit.find_first_not_of("0123456789") != std::string::npos || std::stoi(limit) < 1 ||
            std::stoi(limit) > MAX_LIMIT) {
            Refuse(res, 400, "limit: a number from 1 to 100");
            return false;
        }
        query.limit = std::stoi(limit);
    }
    return true;
}

// The player's name is the submitter's own text and goes through Html; the other cells are numbers
// and dates made here.
std::string BoardTable(const std::vector<BoardEntry>& board) {
    if (board.empty()) return "<p>No verified clear yet.</p>";
    std::string rows;
    for (const BoardEntry& entry : board) {
        const std::string id = std::to_string(entry.run_id);
        rows += "<tr><td class=\"number\">" + std::to_string(entry.rank) +
                "</td><td><a href=\"/runs/" + id + "\">" + Html(entry.player) +
                "</a></td><td class=\"number\">" + std::to_string(entry.ticks) +
                "</td><td class=\"number\">" + std::to_string(entry.clock_left) + "</td><td>" +
                DateText(entry.created_ms) + "</td></tr>";
    }
    return "<table><tr><th>Rank</th><th>Player</th><th>Ticks</th><th>Clock left</th>"
           "<th>Date</th></tr>" +
           rows + "</table>";
}

std::string BoardTitle(int level, bool live) {
    return "Level " + std::to_string(level) + (live ? ", played live" : ", made by tools");
}

// The browser's maxlength is only a convenience for the person typing: PlayerNameProblem decides
// on the server.
const char* const SUBMIT_FORM =
    "<h2>Submit a run</h2><form id=\"submit\"><label>Player <input name=\"player\" "
    "maxlength=\"32\" required></label> <label>Replay <input type=\"file\" name=\"replay\" "
    "required></label> <button>Submit</button></form><p id=\"answer\"></p>"
    "<script src=\"/static/submit.js\"></script>";

// A submission's answer as one line: the refusal, or each run found and where it stands.
std::string SubmissionLine(const json& answer) {
    // Must come first: a refused or failed job's answer carries both "job" and "error", while a
    // refusal made before a job exists has no "job" to read.
    if (answer.contains("error")) return answer["error"].get<std::string>();
    const std::string job = std::to_string(answer["job"].get<std::int64_t>());
    // The POST handler adds "runs" only once the job is done, so their absence means that the wait
    // ran out.
    if (!answer.contains("runs")) return "still verifying: see /api/jobs/" + job;
    std::string line = answer["duplicate"].get<bool>() ? "submitted before:" : "verified:";
    if (answer["runs"].empty()) line += " no run in the replay";
    for (const json& run : answer["runs"]) {
        line += " level " + std::to_string(run["level"].get<int>()) + " " +
                run["outcome"].get<std::string>() + " in " +
                std::to_string(run["ticks"].get<std::int64_t>()) + " ticks";
        // A run without a rank simply leaves this part out.
        if (!run["rank"].is_null())
            line += ", rank " + std::to_string(run["rank"].get<std::int64_t>()) + " on the " +
                    run["board"].get<std::string>() + " board";
        line += ", /runs/" + std::to_string(run["id"].get<std::int64_t>()) + ";";
    }
    // Each run ends in ';' to part it from the next, and the last one is dropped. With no runs the
    // line ends in a word and stays whole.
    if (line.back() == ';') line.pop_back();
    return line;
}

// Counts the submissions waiting for their verification, so they can never take every thread
// that reads need.
class WaitingSlot {
  public:
    WaitingSlot(std::atomic<int>& waiting, int most) : waiting_(waiting) {
        // fetch_add returns the count before this one, so testing and counting are a single step.
        // With a most of 2, the first two callers see 0 and 1 and get a slot; a third sees 2 and
        // does not.
        taken_ = waiting_.fetch_add(1) < most;
    }
    // Runs for a refused slot as well, matching the constructor, which counts before it decides.
    ~WaitingSlot() { waiting_.fetch_sub(1); }
    bool Taken() const { return taken_; }

  private:
    std::atomic<int>& waiting_;
    bool taken_;
};

}  // namespace

// The handlers keep references to the store, queue, GIF maker and web files, so these must outlive
// the server's use of them. The limits are copied where a handler needs them.
void ServeRecords(httplib::Server& server, Store& store, JobQueue& jobs, GifMaker& gifs,
                  const WebFiles& web, const ServiceLimits& limits) {
    // These objects are used after this function returns, by handlers that httplib stores as
    // copyable functions. Shared pointers keep them alive and let several handlers use the same
    // one.
    auto boards = std::make_shared<BoardCache>(store);
    // The burst is half a minute's worth: 10 a minute refills one token every 6 seconds and allows
    // 5 at once. The floor of 1 matters at low rates, since 1 a minute would give a burst of 0.5
    // and Allow needs a whole token.
    auto submits = std::make_shared<RateLimiter>(limits.submits_per_minute / 60.0,
                                                 std::max(1.0, limits.submits_per_minute / 2));
    // Reads may burst to two seconds' worth: a rate of 5 a second allows 10 at once.
    auto reads =
        std::make_shared<RateLimiter>(limits.reads_per_second, limits.reads_per_second * 2);
    auto waiting = std::make_shared<std::atomic<int>>(0);

    server.set_payload_max_length(BODY_CAP);
    server.set_default_headers({{"Content-Security-Policy", CSP},
                                {"X-Content-Type-Options", "nosniff"},
                                {"Referrer-Policy", "no-referrer"}});
    // Runs before a route is chosen, so pages, assets and unknown paths draw on the read allowance
    // too. Submissions have their own, much as they cost a verification each.
    server.set_pre_routing_handler(
        [submits, reads](const httplib::Request& req, httplib::Response& res) {
            RateLimiter& limiter = req.method == "POST" ? *submits : *reads;
            if (limiter.Allow(req.remote_addr)) return httplib::Server::HandlerResponse::Unhandled;
            res.set_header("Retry-After", "1");
            Refuse(res, 429, "too many requests from this address; try again later");
            return httplib::Server::HandlerResponse::Handled;
        });
    server.set_error_handler([](const httplib::Request&, httplib::Response& res) {
        // A body means that the handler has already given its own reason, as Refuse does; only
        // bare error statuses are filled in below.
        if (!res.body.empty()) return;
        if (res.status == 413)
            Refuse(res, 413, "the body is larger than 1 MiB, more than any replay of a run");
        else if (res.status == 404)
            Refuse(res, 404, "nothing here");
        else
            Refuse(res, res.status, "the request cannot be served");
    });
    server.set_exception_handler(
        [](const httplib::Request& req, httplib::Response& res, std::exception_ptr failure) {
            // The details go to stderr only, and the client gets a general message, so database
            // errors are not shown to it. An exception of another type is not logged but still
            // answers 500.
            try {
                std::rethrow_exception(failure);
            } catch (const std::exception& error) {
                std::fprintf(stderr, "velkor2-records: %s %s: %s\n", req.method.c_str(),
                             req.path.c_str(), error.what());
            } catch (...) {
            }
            Refuse(res, 500, "the service failed to answer; try again later");
        });

    server.Post("/api/runs", [&store, &jobs, limits, waiting](const httplib::Request& req,
                                                              httplib::Response& res) {
        // The game asks for one line to show, the page for JSON.
        const bool plain = req.get_header_value("Accept").rfind("text/plain", 0) == 0;
        // Every answer of this handler goes through here, so that a client asking for plain text
        // gets refusals as one line as well.
        const auto answer_with = [&](int status, const json& answer) {
            if (!plain) return Reply(res, status, answer);
            res.status = status;
            res.set_content(SubmissionLine(answer) + "\n", "text/plain; charset=utf-8");
        };
        const std::string player = req.get_param_value("player");
        // Checked before anything is stored, because the name is kept with the job and later
        // written into JSON and HTML.
        if (const std::string problem = PlayerNameProblem(player); !problem.empty())
            return answer_with(400, json{{"error", problem}});
        if (req.body.empty())
            return answer_with(400, json{{"error", "the body is empty: send the replay file"}});
        // Taken after the cheap checks and held until the handler returns, so it covers the whole
        // wait below. It needs a name: a temporary would give the slot back at once.
        const WaitingSlot slot(*waiting, limits.max_waiting_submits);
        if (!slot.Taken()) {
            res.set_header("Retry-After", "1");
            return answer_with(503,
                               json{{"error", "the service is busy verifying; try again later"}});
        }
        // The job must be stored before the queue is woken, or a worker could look, find nothing
        // and sleep again. WaitFor may return a job that is still unfinished.
        const Submission submission = store.Submit(Sha256Hex(req.body), req.body, player, NowMs());
        jobs.Wake();
        const JobView job = jobs.WaitFor(submission.job_id, SUBMIT_WAIT);
        // The player is the one kept with the job, which for a duplicate can differ from the name
        // in this request.
        json answer = {{"job", job.id},
                       {"sha256", job.sha256},
                       {"player", job.player},
                       {"state", job.state},
                       {"duplicate", submission.duplicate}};
        // A refusal is a verdict on the replay itself, so it answers 422 without Retry-After.
        if (job.state == "refused") {
            answer["error"] = job.refusal;
            return answer_with(422, answer);
        }
        // A failure is no verdict on the replay, so the client is told to send it again;
        // REOPEN_FAILED_JOB can then put the job back to pending.
        if (job.state == "failed") {
            res.set_header("Retry-After", "5");
            answer["error"] = job.refusal + "; try again later";
            return answer_with(503, answer);
        }
        // The wait ran out first. The answer has the job's id but no "runs", and the client can
        // follow it at /api/jobs.
        if (job.state != "done") return answer_with(202, answer);
        answer["runs"] = json::array();
        for (const RunView& run : store.RunsOfJob(job.id))
            answer["runs"].push_back(RunJson(run));
        // 201 for a replay seen for the first time, 200 for one that was already there.
        answer_with(submission.duplicate ? 200 : 201, answer);
    });

    server.Get(R"(/api/jobs/(\d{1,18}))",
               [&store](const httplib::Request& req, httplib::Response& res) {
                   const std::optional<JobView> job = store.FindJob(Id(req));
                   if (!job) return Refuse(res, 404, "no such job");
                   json answer = {{"job", job->id},
                                  {"sha256", job->sha256},
                                  {"player", job->player},
                                  {"state", job->state}};
                   // The status stays 200 even for a refused or failed job, since looking the job
                   // up succeeded. The outcome is in "state" and "error", unlike in the answer to
                   // the POST.
                   if (job->state == "refused" || job->state == "failed")
                       answer["error"] = job->refusal;
                   if (job->state == "done") {
                       answer["runs"] = json::array();
                       for (const RunView& run : store.RunsOfJob(job->id))
                           answer["runs"].push_back(RunJson(run));
                   }
                   Reply(res, 200, answer);
               });

    server.Get(R"(/api/levels/(\d+))",
               [boards](const httplib::Request& req, httplib::Response& res) {
                   BoardQuery query;
                   // ReadBoardQuery has already written the refusal, so there is nothing to add.
                   if (!ReadBoardQuery(req, res, query)) return;
                   // The cache holds the board as finished JSON text, which is sent as it is.
                   res.set_content(boards->Get(query.level, query.live, query.limit)->json,
                                   "application/json");
               });

    server.Get(R"(/api/runs/(\d{1,18}))",
               [&store](const httplib::Request& req, httplib::Response& res) {
                   const std::optional<RunView> run = store.FindRun(Id(req));
                   if (!run) return Refuse(res, 404, "no such run");
                   Reply(res, 200, RunJson(*run));
               });

    server.Get(R"(/runs/(\d{1,18})\.replay)",
               [&store](const httplib::Request& req, httplib::Response& res) {
                   const std::optional<std::string> replay = store.ReplayOfRun(Id(req));
                   if (!replay) return Refuse(res, 404, "no such run");
                   // The captured text is digits only, so it cannot break out of the quoted file
                   // name: run 41 is saved as run-41.replay.
                   res.set_header("Content-Disposition", "attachment; filename=\"run-" +
                                                             req.matches[1].str() + ".replay\"");
                   res.set_content(*replay, "application/octet-stream");
               });

    server.Get(
        R"(/runs/(\d{1,18})\.gif)", [&gifs](const httplib::Request& req, httplib::Response& res) {
            const GifAnswer answer = gifs.Gif(Id(req));
            // Only a made GIF is given a cache lifetime. The other answers go without one, as a
            // busy or failed attempt may turn out differently later.
            switch (answer.kind) {
                case GifAnswer::MADE:
                    // A run's GIF never changes.
                    res.set_header("Cache-Control", "public, max-age=31536000, immutable");
                    return res.set_content(answer.gif, "image/gif");
                case GifAnswer::NO_RUN:
                    return Refuse(res, 404, "no such run");
                case GifAnswer::BUSY:
                    res.set_header("Retry-After", "5");
                    return Refuse(res, 503, "the service is busy making GIFs; try again later");
                case GifAnswer::REFUSED:
                    return Refuse(res, 422, answer.reason);
                case GifAnswer::FAILED:
                    return Refuse(res, 500, answer.reason);
            }
        });

    server.Get(
        R"(/runs/(\d{1,18}))", [&store, &web](const httplib::Request& req, httplib::Response& res) {
            const std::optional<RunView> run = store.FindRun(Id(req));
            if (!run) return Refuse(res, 404, "no such run");
            const RunResult& result = run->result;
            const std::string id = std::to_string(run->id);
            // No rank means that the run is not its player's best on its board, which includes
            // runs that are not clears of a fresh course.
            const std::string rank = run->rank ? "rank " + std::to_string(*run->rank) +
                                                     " on the board of " +
                                                     BoardTitle(result.level, result.live)
                                               : "not on a board";
            // Html is applied to the name, the outcome and the standing; the id comes from the
            // stored run, not from the request's text. The player frame is added only when there
            // are web files to serve under /play.
            const std::string body =
                "<h1>Run " + id + " by " + Html(run->player) + "</h1><dl><dt>Level</dt><dd>" +
                std::to_string(result.level) + "</dd><dt>Ended by</dt><dd>" + Html(result.outcome) +
                "</dd><dt>Ticks</dt><dd>" + std::to_string(result.ticks) +
                "</dd><dt>Clock left</dt><dd>" + std::to_string(result.clock_left) +
                "</dd><dt>Course</dt><dd>" + (result.fresh ? "fresh" : "continued") +
                "</dd><dt>Played</dt><dd>" + (result.live ? "live" : "by a tool or slowly") +
                "</dd><dt>Submitted</dt><dd>" + DateText(run->created_ms) +
                "</dd><dt>Standing</dt><dd>" + Html(rank) + "</dd></dl><p><a href=\"/runs/" + id +
                ".replay\">Download the replay</a> (SHA-256 " + run->sha256 +
                ") or <a href=\"/runs/" + id + ".gif\">watch it as a GIF</a></p>" +
                (web.empty() ? ""
                             : "<iframe class=\"run\" title=\"The run playing\" "
                               "src=\"/play/?replay=/runs/" +
                                   id + ".replay\"></iframe>");
            res.set_content(Page("Run " + id, body), "text/html; charset=utf-8");
        });

    server.Get(R"(/levels/(\d+))", [boards](const httplib::Request& req, httplib::Response& res) {
        BoardQuery query;
        // Takes the same parameters as /api/levels, and refuses bad ones with the same JSON
        // answer.
        if (!ReadBoardQuery(req, res, query)) return;
        const std::string title = BoardTitle(query.level, query.live);
        res.set_content(
            Page(title, "<h1>" + title + "</h1>" +
                            BoardTable(boards->Get(query.level, query.live, query.limit)->entries)),
            "text/html; charset=utf-8");
    });

    server.Get("/", [boards, &web](const httplib::Request&, httplib::Response& res) {
        std::string body =
            "<h1>Verified runs</h1><p>Every run here was played back by the "
            "service, which computed its result from the replay.</p>";
        if (!web.empty())
            body +=
                "<p><a href=\"/play/?submit=/api/runs\">Play in the browser</a>, then submit "
                "your run from the game's page.</p>";
        // Makes two tables of up to ten rows for each level. The live board is the default, so its
        // link needs no query, while the tool board's link must name it.
        for (int level = 1; level <= LEVELS; ++level) {
            const std::string number = std::to_string(level);
            body += "<h2>Level " + number + "</h2>";
            for (const bool live : {true, false})
                body += "<h3>" + std::string(live ? "Played live" : "Made by tools") + "</h3>" +
                        BoardTable(boards->Get(level, live, 10)->entries) +
                        "<p><a href=\"/levels/" + number + (live ? "" : "?board=tool") +
                        "\">The whole board</a></p>";
        }
        res.set_content(Page("Boards", body + SUBMIT_FORM), "text/html; charset=utf-8");
    });

    server.Get(R"(/play/([A-Za-z0-9_.-]*))",
               [&web](const httplib::Request& req, httplib::Response& res) {
                   const std::string name = req.matches[1].str();
                   // The name is only a key into the map of web files, so a request cannot reach
                   // other paths on disk. An empty name, from /play/ itself, gives index.html.
                   const auto file = web.find(name.empty() ? "index.html" : name);
                   if (file == web.end()) return Refuse(res, 404, "nothing here");
                   // set_header adds a header and does not replace one. If the default policy
                   // stayed, browsers would enforce both, and it would still forbid the inline
                   // styles, the WebAssembly and the framing that this page needs.
                   res.headers.erase("Content-Security-Policy");
                   res.set_header("Content-Security-Policy", PLAY_CSP);
                   res.set_content(file->second.bytes, file->second.type);
               });

    server.Get("/static/records.css", [](const httplib::Request&, httplib::Response& res) {
        res.set_content(RECORDS_CSS, "text/css; charset=utf-8");
    });
    server.Get("/static/icon.svg", [](const httplib::Request&, httplib::Response& res) {
        res.set_content(ICON_SVG, "image/svg+xml");
    });
    // Served as a file of its own because the default policy's script-src 'self' would block the
    // same code inline.
    server.Get("/static/submit.js", [](const httplib::Request&, httplib::Response& res) {
        res.set_content(SUBMIT_JS, "text/javascript; charset=utf-8");
    });
}
