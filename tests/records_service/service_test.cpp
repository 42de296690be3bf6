// The service over HTTP on a real SQLite file, verifying with the real program.
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <future>
#include <set>
#include <thread>

#include "tests/records_service/records_fixture.h"
#include "tests/support/file_text.h"
#include "tests/support/program_run.h"

namespace {

using nlohmann::json;

// A run as the service answers it, set beside the verifier's own line for the same bytes.
void ExpectSameRun(const json& run, const json& verified) {
    // A key that is absent on either side throws and so fails the test too.
    for (const char* key : {"level", "outcome", "ticks", "clock_left", "fresh", "live", "sha256"})
        EXPECT_EQ(run.at(key), verified.at(key)) << key;
}

class RecordsSubmitTest : public RecordsTest, public testing::WithParamInterface<const char*> {};

// Sends one replay to an empty service, then checks that the answer, the kept run, the download
// and the board agree with what the verifier says of the same bytes.
TEST_P(RecordsSubmitTest, RunsAreTheVerifiersAndRankOnTheirBoard) {
    StartService();
    const std::string replay = CommittedReplay(GetParam());
    const std::vector<json> verified = VerifierLines(replay);
    const Answer answer = Submit(service_, "ann", replay);
    ASSERT_EQ(answer.status, 201) << answer.body;
    EXPECT_FALSE(answer.json.at("duplicate").get<bool>());
    const json& runs = answer.json.at("runs");
    // Stops the test on a difference, since the loop below uses one index for both lists.
    ASSERT_EQ(runs.size(), verified.size());
    for (std::size_t i = 0; i < runs.size(); ++i) {
        ExpectSameRun(runs[i], verified[i]);
        // Worked out from the verifier's line, not from the service's answer, so the rule is
        // checked from outside.
        const bool ranks = verified[i]["outcome"] == "clear" && verified[i]["fresh"] == true;
        // The replay is the first thing submitted, so a run that ranks is first; any other has a
        // JSON null, not a missing key.
        EXPECT_EQ(runs[i]["rank"], ranks ? json(1) : json(nullptr));
        const std::string id = std::to_string(runs[i]["id"].get<int>());
        const Answer kept = Get(service_, "/api/runs/" + id);
        ASSERT_EQ(kept.status, 200);
        ExpectSameRun(kept.json, verified[i]);
        EXPECT_EQ(kept.json["player"], "ann");
        // The download is byte for byte what was sent, not a replay written anew.
        EXPECT_EQ(Get(service_, "/runs/" + id + ".replay").body, replay);
        const Answer board =
            Get(service_, "/api/levels/" + std::to_string(verified[i]["level"].get<int>()) +
                              "?board=" + (verified[i]["live"] == true ? "live" : "tool"));
        ASSERT_EQ(board.status, 200);
        // Without a ranking run the board may be empty, and at(0) would throw.
        if (ranks) {
            EXPECT_EQ(board.json["entries"].at(0)["run"], runs[i]["id"]);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Committed, RecordsSubmitTest,
                         testing::Values("clear-level-1.replay", "clear-level-2.replay",
                                         "clear-level-3.replay", "after-clear.replay",
                                         "stage-clear.replay", "three-shots.replay"),
                         [](const testing::TestParamInfo<const char*>& info) {
                             // "clear-level-1.replay" becomes "clear_level_1", as GoogleTest takes
                             // neither dots nor dashes in a name.
                             std::string name = info.param;
                             name = name.substr(0, name.find('.'));
                             for (char& c : name)
                                 if (c == '-') c = '_';
                             return name;
                         });

TEST_P(RecordsOnEachDatabaseTest, SameReplayTwiceIsOneRunOfItsFirstPlayer) {
    StartService();
    const std::string replay = CommittedReplay("clear-level-1.replay");
    const Answer first = Submit(service_, "ann", replay);
    const Answer again = Submit(service_, "bob", replay);
    ASSERT_EQ(first.status, 201) << first.body;
    // 200 for bytes already known, against 201 for new ones.
    ASSERT_EQ(again.status, 200) << again.body;
    EXPECT_TRUE(again.json["duplicate"].get<bool>());
    EXPECT_EQ(again.json["player"], "ann");
    // Compares the whole list, ids and ranks included, so a second run with equal figures would
    // show.
    EXPECT_EQ(again.json["runs"], first.json["runs"]);
    // The answer names the board its run is on, which saves the test from knowing whether the
    // replay counts as live.
    const std::string board = first.json["runs"][0]["board"];
    const json entries = Get(service_, "/api/levels/1?board=" + board).json["entries"];
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0]["player"], "ann");
}

// Follows one board through three submissions. The third is bob's replay with a comment line
// added: the bytes are new, so it is a job of its own, while the run keeps its 1497 ticks.
TEST_P(RecordsOnEachDatabaseTest, PlayersRankByTheirBestClears) {
    StartService();
    const std::string fast = CommittedReplay("clear-level-1.replay");  // 1497 ticks
    const std::string slow = CommittedReplay("stage-clear.replay");    // 2973 ticks
    const auto board = [&] {
        std::vector<std::string> entries;
        const Answer answer = Get(service_, "/api/levels/1?board=tool");
        for (const json& entry : answer.json["entries"])
            entries.push_back(entry["player"].get<std::string>() + " " +
                              std::to_string(entry["ticks"].get<int>()));
        return entries;
    };
    // First with 2973 ticks because nobody else is there yet; bob's 1497 then takes the place.
    EXPECT_EQ(Submit(service_, "ann", slow).json["runs"][0]["rank"], 1);
    EXPECT_EQ(Submit(service_, "bob", fast).json["runs"][0]["rank"], 1);
    EXPECT_EQ(board(), (std::vector<std::string>{"bob 1497", "ann 2973"}));
    // As fast as bob's but later: behind him, and in place of her slower run.
    EXPECT_EQ(Submit(service_, "ann", fast + "# again\n").json["runs"][0]["rank"], 2);
    EXPECT_EQ(board(), (std::vector<std::string>{"bob 1497", "ann 1497"}));
    // Without a board in the query the live one is meant, and these runs are on the tool board.
    EXPECT_EQ(Get(service_, "/api/levels/1").json["entries"].size(), 0u);
}

struct Refusal {
    const char* name;
    std::string body;
    int status;
    // Compared as a prefix, so a case can fix just the file and line and leave the wording after
    // them open.
    std::string error_start;
};

void PrintTo(const Refusal& refusal, std::ostream* out) {
    *out << refusal.name;
}

class RecordsRefusalTest : public RecordsTest, public testing::WithParamInterface<Refusal> {};

TEST_P(RecordsRefusalTest, RefusedWithItsReasonAndNothingKept) {
    // The budget is set here so that the case with an event at tick 100001 is past it by exactly
    // one.
    StartService({"--tick-budget", "100000"});
    const Answer answer = Submit(service_, "ann", GetParam().body);
    EXPECT_EQ(answer.status, GetParam().status) << answer.body;
    const std::string error = answer.json.value("error", "");
    // An answer shorter than the expected start is compared whole and simply differs.
    EXPECT_EQ(error.substr(0, GetParam().error_start.size()), GetParam().error_start) << error;
    // The reason has to stay on one line, whatever the verifier printed.
    EXPECT_EQ(error.find('\n'), std::string::npos);
    for (int level = 1; level <= 3; ++level)
        EXPECT_TRUE(Get(service_, "/api/levels/" + std::to_string(level)).json["entries"].empty());
}

INSTANTIATE_TEST_SUITE_P(
    Hostile, RecordsRefusalTest,
    testing::Values(
        Refusal{"not_a_replay", "GET / HTTP/1.0\n", 422, "submitted.replay:1: "},
        Refusal{"ticks_going_back", "velkor2-replay 1\n5 keydown 13\n3 keyup 13\n", 422,
                "submitted.replay:3: "},
        Refusal{"past_the_tick_budget",
                "velkor2-replay 1\n0 command 40003\n1 keydown 13\n# waits\n100001 keyup 13\n", 422,
                "submitted.replay:5: the replay runs past 100000 ticks"},
        Refusal{"empty", "", 400, "the body is empty"},
        Refusal{"over_a_mebibyte", "velkor2-replay 1\n" + std::string(1 << 20, '#'), 413,
                "the body is larger than 1 MiB"}),
    [](const testing::TestParamInfo<Refusal>& info) { return info.param.name; });

struct NameCase {
    const char* name;
    std::string player;
};

void PrintTo(const NameCase& row, std::ostream* out) {
    *out << row.name;
}

class RecordsPlayerNameTest : public RecordsTest, public testing::WithParamInterface<NameCase> {};

TEST_P(RecordsPlayerNameTest, RefusedBeforeAnythingIsKept) {
    StartService();
    const Answer answer =
        Submit(service_, GetParam().player, CommittedReplay("clear-level-1.replay"));
    // The replay itself is a good one, so the name alone can be the cause.
    EXPECT_EQ(answer.status, 400) << answer.body;
    // Searching backwards from position 0 can match only at the very start, so 0 means that the
    // error begins with this word.
    EXPECT_EQ(answer.json.value("error", "").rfind("player: ", 0), 0u) << answer.body;
    EXPECT_TRUE(Get(service_, "/api/levels/1").json["entries"].empty());
}

// Thirty-three is one more than the longest name allowed. C2 9B is well-formed UTF-8 for the
// control character U+009B, FF occurs nowhere in UTF-8, and C0 BC is '<' spelled in two bytes
// where one is due.
INSTANTIATE_TEST_SUITE_P(
    Bad, RecordsPlayerNameTest,
    testing::Values(NameCase{"empty", ""},
                    NameCase{"thirty_three_characters", std::string(33, 'a')},
                    NameCase{"newline", "ann\nbob"}, NameCase{"c1_control", "ann\xC2\x9B"},
                    NameCase{"not_utf8", "ann\xFF"}, NameCase{"overlong_utf8", "\xC0\xBC"}),
    [](const testing::TestParamInfo<NameCase>& info) { return info.param.name; });

TEST_F(RecordsTest, NamesAreTextOnEveryPage) {
    StartService();
    // Thirty-two characters, four of them two bytes long.
    const std::string player = "<b>\"é'&</b><script>x()</script>ü";
    const Answer answer = Submit(service_, player, CommittedReplay("clear-level-1.replay"));
    ASSERT_EQ(answer.status, 201) << answer.body;
    const std::string id = std::to_string(answer.json["runs"][0]["id"].get<int>());
    const std::string board = answer.json["runs"][0]["board"];
    // The five characters with a meaning in HTML are replaced; the accented letters stay as they
    // are.
    const std::string escaped =
        "&lt;b&gt;&quot;é&#39;&amp;&lt;/b&gt;&lt;script&gt;x()&lt;/script&gt;ü";
    // The three pages that show a player's name: the front page, the board and the run.
    for (const std::string& path :
         std::vector<std::string>{"/", "/levels/1?board=" + board, "/runs/" + id}) {
        const Answer page = Get(service_, path);
        EXPECT_EQ(page.status, 200) << path;
        EXPECT_NE(page.body.find(escaped), std::string::npos) << path;
        // Looks for the raw tag as well, since a page could hold the name escaped in one place and
        // bare in another.
        EXPECT_EQ(page.body.find("<script>x()"), std::string::npos) << path;
        EXPECT_NE(page.csp.find("script-src 'self'"), std::string::npos) << path;
    }
    // JSON gives the name as it was sent: the escaping belongs to the pages, not to what is kept.
    EXPECT_EQ(Get(service_, "/api/runs/" + id).json["player"], player);
}

TEST_F(RecordsTest, BadReadsAreRefusedAndReachNoFile) {
    StartService();
    // The limit goes from 1 to 100, so 0 and 101 fall just outside, and "1e3" is not a plain whole
    // number. The long id does not fit in 64 bits and has to count as unknown. Nothing has been
    // submitted, so run 1 does not exist either.
    const std::vector<std::pair<std::string, int>> reads = {
        {"/api/levels/0", 404},
        {"/api/levels/4", 404},
        {"/api/levels/1?limit=0", 400},
        {"/api/levels/1?limit=101", 400},
        {"/api/levels/1?limit=1e3", 400},
        {"/api/levels/1?board=mine", 400},
        {"/api/runs/1", 404},
        {"/api/runs/99999999999999999999", 404},
        {"/runs/1.replay", 404},
        {"/runs/../../etc/passwd", 404},
        {"/static/../main.cpp", 404},
        {"/levels/1?limit=100", 200},
    };
    // The path is printed on a mismatch, and the remaining reads are still tried.
    for (const auto& [path, status] : reads)
        EXPECT_EQ(Get(service_, path).status, status) << path;
}

TEST_F(RecordsTest, EachAddressIsHeldToItsRates) {
    StartService({"--submits-per-minute", "2", "--reads-per-second", "1"});
    const std::string replay = CommittedReplay("clear-level-1.replay");
    EXPECT_EQ(Submit(service_, "ann", replay).status, 201);
    // The added line makes these new bytes, so the refusal does not concern a duplicate.
    const Answer refused = Submit(service_, "ann", replay + "# again\n");
    EXPECT_EQ(refused.status, 429);
    EXPECT_FALSE(refused.json.value("error", "").empty());
    int refused_reads = 0;
    // Each comparison adds 0 or 1. Four reads in a row outrun one a second, but how many are
    // refused depends on the machine's speed, so one is enough.
    for (int i = 0; i < 4; ++i)
        refused_reads += Get(service_, "/api/levels/1").status == 429;
    EXPECT_GE(refused_reads, 1);
}

TEST_P(RecordsOnEachDatabaseTest, ParallelSubmissionsAreEachOneRun) {
    // The submissions come from a single address, whose usual rates would refuse many of them.
    StartService({"--submits-per-minute", "100000", "--reads-per-second", "100000"});
    constexpr int SUBMISSIONS = 200;
    const std::string replay = CommittedReplay("clear-level-1.replay");
    std::vector<std::future<Answer>> answers;
    // One thread for each submission. The number is captured by value, because the loop moves on
    // while the threads run.
    for (int i = 0; i < SUBMISSIONS; ++i)
        answers.push_back(std::async(std::launch::async, [&, i] {
            // The number goes into the name and into a comment line, so the bodies differ while
            // the run in them is the same.
            return Submit(service_, "player " + std::to_string(i),
                          replay + "# copy " + std::to_string(i) + "\n");
        }));
    // A set, so that two submissions answered with the same run would leave it short of 200.
    std::set<int> run_ids;
    std::string board;
    for (int i = 0; i < SUBMISSIONS; ++i) {
        // On a busy machine a submission may outwait its answer; its job still ends with the run.
        const Answer submitted = answers[i].get();
        ASSERT_TRUE(submitted.status == 201 || submitted.status == 202) << submitted.body;
        const Answer answer = Settled(service_, submitted);
        ASSERT_EQ(answer.json["state"], "done") << answer.body;
        ASSERT_EQ(answer.json["runs"].size(), 1u);
        const int id = answer.json["runs"][0]["id"].get<int>();
        run_ids.insert(id);
        board = answer.json["runs"][0]["board"];
        // Ties the run to its own sender: answers mixed up between parallel requests would show
        // here.
        EXPECT_EQ(Get(service_, "/api/runs/" + std::to_string(id)).json["player"],
                  "player " + std::to_string(i));
    }
    EXPECT_EQ(run_ids.size(), static_cast<std::size_t>(SUBMISSIONS));
    // Equal runs, each its player's best, rank one after another.
    const json best = Get(service_, "/api/levels/1?limit=100&board=" + board).json["entries"];
    // Half of the 200 runs, as many as one read may ask for. They are equal in ticks and clock and
    // still get the ranks 1 to 100 without a shared place.
    ASSERT_EQ(best.size(), 100u);
    for (std::size_t i = 0; i < best.size(); ++i)
        EXPECT_EQ(best[i]["rank"], i + 1);
}

// A verifier that waits at a gate the test opens, so the service can be killed mid-job.
std::string GateVerifier(const std::string& folder) {
    const std::string path = folder + "/gate-verify";
    // The script leaves a "started" file, looks for "open" every 0.05 s, then turns into the real
    // verifier with the same arguments, so output and exit status are the verifier's own. The
    // stream is a temporary, closed at the end of the statement, before anything can run the file.
    std::ofstream(path) << "#!/bin/sh\n: >'" << folder << "/started'\n"
                        << "while [ ! -e '" << folder << "/open' ]; do sleep 0.05; done\n"
                        << "exec '" << VERIFIER << "' \"$@\"\n";
    // The service runs the script as a program, which needs the execute bit.
    chmod(path.c_str(), 0755);
    return path;
}

bool WaitForFile(const std::string& path) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    struct stat info;
    // Any failure of stat counts as "not there yet", and the minute above bounds the wait.
    while (stat(path.c_str(), &info) != 0) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

// A verifier that cannot start says nothing about the replay, so the job is marked failed and the
// same bytes may be tried again.
TEST_P(RecordsOnEachDatabaseTest, VerifierThatCannotStartKeepsNothingAgainstTheReplay) {
    // Nothing exists at this path until the link is made further down.
    const std::string verifier = folder_.path + "/velkor2";
    StartService(service_, {"--verifier", verifier});
    const std::string replay = CommittedReplay("clear-level-1.replay");
    const Answer failed = Submit(service_, "ann", replay);
    ASSERT_EQ(failed.status, 503) << failed.body;
    const std::string error = failed.json.value("error", "");
    EXPECT_TRUE(error.starts_with("the verifier could not start")) << error;
    EXPECT_TRUE(error.ends_with("; try again later")) << error;
    const std::string job = "/api/jobs/" + std::to_string(failed.json["job"].get<long long>());
    EXPECT_EQ(Get(service_, job).json["state"], "failed");
    // The service keeps running: the program appears at the path it was given at its start.
    ASSERT_EQ(symlink(VERIFIER, verifier.c_str()), 0);
    const Answer again = Submit(service_, "bob", replay);
    // 201 and not 200: bytes whose job failed are not treated as a duplicate.
    ASSERT_EQ(again.status, 201) << again.body;
    EXPECT_FALSE(again.json["duplicate"].get<bool>());
    EXPECT_EQ(again.json["runs"].at(0)["rank"], 1);
    // The new attempt took up the failed job under its old number.
    EXPECT_EQ(Get(service_, job).json["state"], "done");
    const std::string board = again.json["runs"][0]["board"];
    const json entries = Get(service_, "/api/levels/1?board=" + board).json["entries"];
    ASSERT_EQ(entries.size(), 1u);
    // The run belongs to bob, whose submission was verified, and not to ann, whose attempt failed.
    EXPECT_EQ(entries[0]["player"], "bob");
}

TEST_P(RecordsOnEachDatabaseTest, KilledMidVerificationTheJobIsDoneAfterARestart) {
    const std::string gate = GateVerifier(folder_.path);
    StartService({"--verifier", gate, "--workers", "1"});
    const std::string replay = CommittedReplay("clear-level-1.replay");
    // The request cannot be answered while the gate is shut, so it waits on a thread of its own.
    auto cut_off = std::async(std::launch::async, [&] { return Submit(service_, "ann", replay); });
    // Once the file is there, the verifier is running, so the kill below falls in the middle of
    // the job.
    ASSERT_TRUE(WaitForFile(folder_.path + "/started"));
    service_.Kill(SIGKILL);
    // The connection broke without a reply.
    EXPECT_EQ(cut_off.get().status, 0);

    // Creates an empty file, and does so before the restart, so that the second verification
    // passes the gate without waiting.
    std::ofstream(folder_.path + "/open");
    // The same object and the same database: the job is known to the new process only from what
    // was kept.
    StartService({"--verifier", gate, "--workers", "1"});
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    Answer job;
    // The client that sent the replay is gone, so the job is followed by its number, 1 on a new
    // database.
    while ((job = Get(service_, "/api/jobs/1")).json.value("state", "") != "done" &&
           std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_EQ(job.json.value("state", ""), "done") << job.body;
    ASSERT_EQ(job.json["runs"].size(), 1u);
    ExpectSameRun(job.json["runs"][0], VerifierLines(replay).at(0));
    // Both boards are added up, so a second run left by the interrupted attempt would show on
    // whichever it landed.
    EXPECT_EQ(Get(service_, "/api/levels/1?board=tool").json["entries"].size() +
                  Get(service_, "/api/levels/1").json["entries"].size(),
              1u);
    // Submitted again, the same bytes are that one run.
    const Answer again = Submit(service_, "ann", replay);
    // 200 marks a duplicate: the restart has not made the bytes count as new.
    EXPECT_EQ(again.status, 200);
    EXPECT_EQ(again.json["runs"], job.json["runs"]);
}

// A short run, so that its GIF is quick to make.
const char* const RESET_AT_TICK_30 =
    "velkor2-replay 1\n0 keydown 13\n1 keyup 13\n30 command 40002\n";

TEST_P(RecordsOnEachDatabaseTest, RunGifIsTheProgramsMadeOnceAndKept) {
    StartService();
    const Answer submitted = Submit(service_, "ann", RESET_AT_TICK_30);
    ASSERT_EQ(submitted.status, 201) << submitted.body;
    const std::string gif =
        "/runs/" + std::to_string(submitted.json["runs"][0]["id"].get<int>()) + ".gif";
    // Asked twice at once: one make, which both wait for.
    auto other = std::async(std::launch::async, [&] { return Get(service_, gif); });
    const Answer first = Get(service_, gif);
    ASSERT_EQ(first.status, 200) << first.body;
    // Whichever request came first, both get the same bytes.
    EXPECT_EQ(other.get().body, first.body);
    std::ofstream(folder_.path + "/run.replay") << RESET_AT_TICK_30;
    // Makes the GIF once more with the program itself from the same bytes. The comparison below
    // holds only as long as the program draws a run the same way each time.
    ASSERT_EQ(
        RunIn(folder_.path, VERIFIER, "--headless --replay run.replay --video own.gif").status, 0);
    EXPECT_EQ(first.body, FileText(folder_.path + "/own.gif"));
    EXPECT_EQ(Get(service_, "/runs/99.gif").status, 404);

    // Kept: a service whose program cannot make one still serves it.
    service_.Kill(SIGTERM);
    // This program fails at once and writes nothing, so the GIF below can come only from what was
    // kept.
    StartService({"--verifier", "/bin/false"});
    EXPECT_EQ(Get(service_, gif).body, first.body);
}

// Runs the tests above that take a database once on each kind; SetUp gets the name and hands it to
// UseDatabase.
INSTANTIATE_TEST_SUITE_P(Database, RecordsOnEachDatabaseTest,
                         testing::Values("sqlite", "postgresql"),
                         [](const testing::TestParamInfo<std::string>& info) {
                             return info.param;
                         });

TEST_F(RecordsTest, TwoServicesOnOnePostgresqlRankTheSame) {
    // This test has no database parameter, so it picks its own, and has to do so before a service
    // starts.
    UseDatabase("postgresql");
    ServiceProcess other;
    StartService();
    // A second process on its own port, given the same database.
    StartService(other, {});
    const std::string fast = CommittedReplay("clear-level-1.replay");
    EXPECT_EQ(Submit(service_, "ann", CommittedReplay("stage-clear.replay")).status, 201);
    EXPECT_EQ(Submit(other, "bob", fast).status, 201);
    EXPECT_EQ(Submit(service_, "cid", fast + "# mine\n").status, 201);
    // The bytes bob sent to this service, unchanged, so the answer is his run and dan gets none.
    EXPECT_EQ(Submit(other, "dan", fast).json["player"], "bob");
    const json board = Get(service_, "/api/levels/1?board=tool").json["entries"];
    // Whole entries are compared, so ids and ranks must agree between the two services as well.
    EXPECT_EQ(Get(other, "/api/levels/1?board=tool").json["entries"], board);
    std::vector<std::string> players;
    for (const json& entry : board)
        players.push_back(entry["player"]);
    // bob and cid are level at 1497 ticks and bob was earlier; ann's 2973 come last. dan is
    // missing because his submission was a duplicate.
    EXPECT_EQ(players, (std::vector<std::string>{"bob", "cid", "ann"}));
}

TEST_F(RecordsTest, PostgresqlJobOfAKilledServiceIsDoneByAnother) {
    UseDatabase("postgresql");
    const std::string gate = GateVerifier(folder_.path);
    // The one worker stays at the gate with the job in its hands.
    StartService({"--verifier", gate, "--workers", "1"});
    const std::string replay = CommittedReplay("clear-level-1.replay");
    auto cut_off = std::async(std::launch::async, [&] { return Submit(service_, "ann", replay); });
    ASSERT_TRUE(WaitForFile(folder_.path + "/started"));
    // The other service starts while the job is held, so it skips it until the holder dies.
    ServiceProcess other;
    StartService(other, {"--verifier", gate, "--workers", "2"});
    // The holder's connection ends with its process, which frees the job's row for the other
    // service.
    service_.Kill(SIGKILL);
    EXPECT_EQ(cut_off.get().status, 0);
    // Opened only after the holder is dead, so the killed service cannot have finished the job
    // itself.
    std::ofstream(folder_.path + "/open");
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    Answer job;
    // Asks the service that is still alive, which was never sent this replay.
    while ((job = Get(other, "/api/jobs/1")).json.value("state", "") != "done" &&
           std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_EQ(job.json.value("state", ""), "done") << job.body;
    ASSERT_EQ(job.json["runs"].size(), 1u);
    ExpectSameRun(job.json["runs"][0], VerifierLines(replay).at(0));
    EXPECT_EQ(Get(other, "/api/levels/1?board=tool").json["entries"].size(), 1u);
}

TEST_F(RecordsTest, RunGifBeyondTheBoundsIsRefusedAndTheRefusalKept) {
    // One second of processor time is too little for a GIF of this replay's 2973 ticks.
    StartService({"--gif-cpu-seconds", "1"});
    const Answer submitted = Submit(service_, "ann", CommittedReplay("stage-clear.replay"));
    ASSERT_EQ(submitted.status, 201) << submitted.body;
    const std::string gif =
        "/runs/" + std::to_string(submitted.json["runs"][0]["id"].get<int>()) + ".gif";
    const Answer refused = Get(service_, gif);
    // The run itself was accepted above; the refusal concerns its GIF alone.
    EXPECT_EQ(refused.status, 422) << refused.body;
    EXPECT_EQ(refused.json.value("error", ""), "the run is too long to make a GIF of");
    service_.Kill(SIGTERM);
    // Started without the tight bound. The same 422 shows that the refusal was kept and the GIF
    // not tried again.
    StartService();
    EXPECT_EQ(Get(service_, gif).status, 422);
}

}  // namespace
