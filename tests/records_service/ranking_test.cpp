// The ranking rule, as the store applies it to the runs it keeps.
#include <gtest/gtest.h>

#include <condition_variable>
#include <future>
#include <memory>
#include <mutex>
#include <sstream>
#include <thread>

#include "records_service/queries.h"
#include "records_service/sqlite_connection.h"
#include "records_service/store_factory.h"
#include "tests/records_service/postgres_server.h"
#include "tests/support/scratch_folder.h"

namespace {

// A run as the fake verifier reads it from a replay's body: "LEVEL OUTCOME TICKS CLOCK
// FRESH LIVE" a line.
Verdict FakeVerify(const std::string& body, const std::string&) {
    Verdict verdict;
    std::istringstream lines(body);
    RunResult run;
    // Extraction skips whitespace, newlines included, so six fields make one run, and the loop
    // ends at the end of the text or at the first field that does not parse. "1 clear 120 5 1 1"
    // gives level 1, a clear in 120 ticks with 5 left on the clock, fresh and live. Junk gives a
    // verdict with no runs.
    while (lines >> run.level >> run.outcome >> run.ticks >> run.clock_left >> run.fresh >>
           run.live)
        verdict.runs.push_back(run);
    return verdict;
}

struct Submitted {
    std::string player;
    // Doubles as the replay's body: it goes to Submit as it is, and FakeVerify reads the runs back
    // out of it.
    std::string runs;
};

struct RankingCase {
    // Ends up in the test's name, so it holds letters, digits and underscores only, and must
    // differ from case to case.
    const char* name;
    std::vector<Submitted> submitted;  // in this order, a second apart
    int level;
    bool live;
    std::vector<std::string> board;  // "PLAYER TICKS CLOCK", best first
};

// GoogleTest finds this by the argument's type and prints the name; without it a failing case
// would be shown as raw bytes.
void PrintTo(const RankingCase& row, std::ostream* out) {
    *out << row.name;
}

// Combine hands over tuples: the kind of database first, then the ranking case.
class RecordsRankingTest : public testing::TestWithParam<std::tuple<std::string, RankingCase>> {};

// Plays the submissions one at a time through the store, verifying each before the next goes in,
// then compares the whole board with the expected lines.
TEST_P(RecordsRankingTest, BoardHoldsEachPlayersBest) {
    const RankingCase& row = std::get<1>(GetParam());
    ScratchFolder folder("ranking");
    std::string database = "sqlite:" + folder.path + "/records.sqlite";
    // Made for either database but started only for PostgreSQL, and declared before the store so
    // that it outlives the store's connections.
    PostgresServer postgres;
    if (std::get<0>(GetParam()) == "postgresql") {
        std::string error;
        ASSERT_TRUE(postgres.Start(&error)) << error;
        database = postgres.CreateDatabase("ranking");
    }
    std::unique_ptr<Store> store = OpenStore(database);
    // Milliseconds, so the step of 1000 below is the second between submissions; the value needs
    // 64 bits.
    std::int64_t now = 1'800'000'000'000;
    for (std::size_t i = 0; i < row.submitted.size(); ++i) {
        const Submitted& submitted = row.submitted[i];
        now += 1000;
        // The key comes from the position, not the body: in the full tie both players send the
        // same text, and with equal keys the second would be a duplicate and never rank.
        store->Submit("sha-" + std::to_string(i), submitted.runs, submitted.player, now);
        // Working the job off at once keeps the runs in the order of submission, which the tie on
        // time depends on.
        ASSERT_TRUE(store->WorkOnNextJob(FakeVerify, now));
    }
    // One job for one submission: nothing may be left waiting.
    EXPECT_FALSE(store->WorkOnNextJob(FakeVerify, now));

    std::vector<std::string> board;
    std::int64_t rank = 0;
    for (const BoardEntry& entry : store->Board(row.level, row.live, 100)) {
        // Ranks count 1, 2, 3 without gaps or shared places, even where ticks and clock are equal.
        EXPECT_EQ(entry.rank, ++rank);
        board.push_back(entry.player + " " + std::to_string(entry.ticks) + " " +
                        std::to_string(entry.clock_left));
        // The run's own page gives the rank the board gives it.
        EXPECT_EQ(store->FindRun(entry.run_id)->rank, entry.rank);
    }
    // Comparing whole lists also catches an entry too many, such as a player's second run or a
    // crash.
    EXPECT_EQ(board, row.board);
}

// Two databases times eight cases make sixteen tests. In the case of one entry per player, ann has
// 120, then bob 110, then ann 100 and 130 in one body; her 100 replaces the 120, the 130 changes
// nothing, and the board reads ann 100, bob 110.
INSTANTIATE_TEST_SUITE_P(
    Rule, RecordsRankingTest,
    testing::Combine(
        testing::Values("sqlite", "postgresql"),
        testing::Values(RankingCase{"fewest_ticks_first",
                                    {{"ann", "1 clear 120 5 1 1"}, {"bob", "1 clear 100 5 1 1"}},
                                    1,
                                    true,
                                    {"bob 100 5", "ann 120 5"}},
                        RankingCase{"most_clock_left_breaks_a_tie",
                                    {{"ann", "1 clear 100 5 1 1"}, {"bob", "1 clear 100 9 1 1"}},
                                    1,
                                    true,
                                    {"bob 100 9", "ann 100 5"}},
                        RankingCase{"earliest_breaks_a_full_tie",
                                    {{"ann", "1 clear 100 5 1 1"}, {"bob", "1 clear 100 5 1 1"}},
                                    1,
                                    true,
                                    {"ann 100 5", "bob 100 5"}},
                        RankingCase{"one_entry_per_player_their_best",
                                    {{"ann", "1 clear 120 5 1 1"},
                                     {"bob", "1 clear 110 5 1 1"},
                                     {"ann", "1 clear 100 5 1 1\n1 clear 130 5 1 1"}},
                                    1,
                                    true,
                                    {"ann 100 5", "bob 110 5"}},
                        RankingCase{"only_fresh_clears_rank",
                                    {{"ann", "1 crash 50 5 1 1"},
                                     {"bob", "1 clear 10 5 0 1"},
                                     {"cid", "1 timeout 300 0 1 1"},
                                     {"dee", "1 unfinished 5 5 1 1"},
                                     {"eve", "1 clear 200 5 1 1"}},
                                    1,
                                    true,
                                    {"eve 200 5"}},
                        RankingCase{"tool_made_runs_on_their_own_board",
                                    {{"ann", "1 clear 100 5 1 1"}, {"bob", "1 clear 50 5 1 0"}},
                                    1,
                                    false,
                                    {"bob 50 5"}},
                        RankingCase{"live_board_without_tool_made_runs",
                                    {{"ann", "1 clear 100 5 1 1"}, {"bob", "1 clear 50 5 1 0"}},
                                    1,
                                    true,
                                    {"ann 100 5"}},
                        RankingCase{"each_level_its_own_board",
                                    {{"ann", "2 clear 100 5 1 1\n3 clear 90 5 1 1"},
                                     {"bob", "2 clear 150 5 1 1"}},
                                    2,
                                    true,
                                    {"ann 100 5", "bob 150 5"}})),
    [](const testing::TestParamInfo<std::tuple<std::string, RankingCase>>& info) {
        // Gives names such as "sqlite_fewest_ticks_first".
        return std::get<0>(info.param) + "_" + std::get<1>(info.param).name;
    });

struct HeldCase {
    const char* database;
    // Verifications that can run at once with jobs waiting: on SQLite all of them, as none
    // holds a connection; on PostgreSQL each holds its job's row, so all but the connections
    // kept for the rest.
    int verifying;
};

void PrintTo(const HeldCase& row, std::ostream* out) {
    *out << row.database;
}

class RecordsHeldTest : public testing::TestWithParam<HeldCase> {};

// More workers than the pool has connections, each verifying for as long as the test wants.
TEST_P(RecordsHeldTest, ReadsAnswerWhileEveryWorkerVerifies) {
    // As many jobs as workers, so on SQLite every worker can be inside the verifier at the same
    // moment.
    constexpr int WORKERS = 70;
    ScratchFolder folder("held");
    std::string database = "sqlite:" + folder.path + "/records.sqlite";
    PostgresServer postgres;
    if (std::string(GetParam().database) == "postgresql") {
        std::string error;
        ASSERT_TRUE(postgres.Start(&error)) << error;
        database = postgres.CreateDatabase("held");
    }
    std::unique_ptr<Store> store = OpenStore(database);
    for (int i = 0; i < WORKERS; ++i)
        store->Submit("sha-" + std::to_string(i), "1 clear 100 5 1 1", "p" + std::to_string(i),
                      1000);
    // Guards the count and the gate below, which the workers and the test's own thread share.
    std::mutex mutex;
    std::condition_variable changed;
    int verifying = 0;
    bool open = false;
    std::vector<std::thread> workers;
    for (int i = 0; i < WORKERS; ++i)
        workers.emplace_back([&] {
            // A worker makes this call once and ends, so the 70 runs counted at the end need every
            // worker to have finished a job of its own.
            store->WorkOnNextJob(
                [&](const std::string& body, const std::string& sha256) {
                    std::unique_lock<std::mutex> lock(mutex);
                    // Never counted down: until the gate opens nobody leaves the verifier, so the
                    // count is also the number inside it at once.
                    ++verifying;
                    changed.notify_all();
                    // Waiting gives the mutex up, so further workers can come in and be counted.
                    // One that arrives after the gate has opened passes straight through.
                    changed.wait(lock, [&] { return open; });
                    return FakeVerify(body, sha256);
                },
                2000);
        });
    // Has to run before any way out of the test, as destroying a thread that was not joined ends
    // the whole process.
    const auto release = [&] {
        {
            // Changed under the mutex, so that a worker between checking the gate and falling
            // asleep cannot miss the wake-up.
            std::lock_guard<std::mutex> lock(mutex);
            open = true;
        }
        changed.notify_all();
        for (std::thread& worker : workers)
            worker.join();
    };
    {
        std::unique_lock<std::mutex> lock(mutex);
        // Comes back as soon as enough workers are inside; false means that a minute passed
        // without that.
        const bool reached = changed.wait_for(lock, std::chrono::seconds(60),
                                              [&] { return verifying >= GetParam().verifying; });
        if (!reached) {
            const int most = verifying;
            // The release locks the same mutex, which is not recursive, so keeping it here would
            // deadlock. The count was copied while it was still held.
            lock.unlock();
            release();
            FAIL() << "only " << most << " verifying at once";
        }
    }
    // Read from a thread of its own, so that a read that gets stuck can be noticed instead of
    // hanging the test.
    auto read = std::async(std::launch::async, [&] { return store->FindJob(1)->state; });
    // A bound that only catches a read stuck behind the verifications.
    const bool answered = read.wait_for(std::chrono::seconds(60)) == std::future_status::ready;
    // Comes before the assertion, which would leave the function with threads unjoined. It also
    // frees a stuck read, whose future would otherwise block in its destructor.
    release();
    ASSERT_TRUE(answered);
    // No verification could end before the gate opened, so job 1, the first on a new database,
    // still had to be pending.
    EXPECT_EQ(read.get(), "pending");
    // The workers are joined by now. Seventy players with one equal run each fit under the limit
    // of 100.
    EXPECT_EQ(store->Board(1, true, 100).size(), static_cast<std::size_t>(WORKERS));
}

// The numbers are floors. With 24 of 70 verifying on PostgreSQL, the other jobs may wait until the
// gate opens.
INSTANTIATE_TEST_SUITE_P(Database, RecordsHeldTest,
                         testing::Values(HeldCase{"sqlite", 70}, HeldCase{"postgresql", 24}),
                         [](const testing::TestParamInfo<HeldCase>& info) {
                             return std::string(info.param.database);
                         });

TEST(RecordsRankingTest, RunsOffTheBoardHaveNoRank) {
    ScratchFolder folder("ranking");
    std::unique_ptr<Store> store = OpenStore("sqlite:" + folder.path + "/records.sqlite");
    // One replay with three runs of one player: her best clear, a slower clear, and a crash with
    // fewer ticks than either.
    store->Submit("a", "1 clear 100 5 1 1\n1 clear 120 5 1 1\n1 crash 30 5 1 1", "ann", 1000);
    ASSERT_TRUE(store->WorkOnNextJob(FakeVerify, 1000));
    const std::vector<RunView> runs = store->RunsOfJob(1);
    ASSERT_EQ(runs.size(), 3u);
    EXPECT_EQ(runs[0].rank, 1);
    // A clear, but the player's place is taken by her own 100.
    EXPECT_EQ(runs[1].rank, std::nullopt);
    // Its 30 ticks would win if crashes ranked.
    EXPECT_EQ(runs[2].rank, std::nullopt);
}

TEST(RecordsStoreTest, SameBytesMakeOneJobAndKeepTheFirstPlayer) {
    ScratchFolder folder("store");
    const std::string path = folder.path + "/records.sqlite";
    std::unique_ptr<Store> store = OpenStore("sqlite:" + path);
    const Submission first = store->Submit("same", "1 clear 100 5 1 1", "ann", 1000);
    // The same key under another name and at a later time: the answer points to the first job, and
    // the new name is dropped.
    const Submission second = store->Submit("same", "1 clear 100 5 1 1", "bob", 2000);
    EXPECT_FALSE(first.duplicate);
    EXPECT_TRUE(second.duplicate);
    EXPECT_EQ(first.job_id, second.job_id);
    ASSERT_TRUE(store->WorkOnNextJob(FakeVerify, 3000));
    // The second submission left no job of its own behind.
    EXPECT_FALSE(store->WorkOnNextJob(FakeVerify, 3000));
    EXPECT_EQ(store->Board(1, true, 10).size(), 1u);
    EXPECT_EQ(store->FindJob(first.job_id)->player, "ann");

    // Opened again, the file is at the last version already and keeps what it held.
    store.reset();
    store = OpenStore("sqlite:" + path);
    EXPECT_EQ(store->Board(1, true, 10).at(0).player, "ann");
}

// A file kept before each player's best had a table of its own ranks as it did.
TEST(RecordsStoreTest, RunsOfAnEarlierVersionRankTheSameAfterTheMigration) {
    ScratchFolder folder("store");
    const std::string path = folder.path + "/records.sqlite";
    {
        // Closed at the end of this block, before the store opens the same file.
        const std::unique_ptr<SqlConnection> old = ConnectSqlite(path);
        old->Exec("CREATE TABLE schema_version (version INTEGER NOT NULL)");
        for (const Migration& migration : Migrations()) {
            // Stops at the first later version, which counts on the migrations being listed in
            // rising order.
            if (migration.version > 3) break;
            old->Exec(InDialect(migration.sql, "INTEGER PRIMARY KEY", "BLOB"));
            // One row for each version applied, so that the store starts its migrations after the
            // third.
            old->Query("INSERT INTO schema_version VALUES ($1)", {std::int64_t{migration.version}});
        }
        // Written straight into the table, past the store, since its code would rank them as it
        // does today.
        const std::vector<std::tuple<const char*, const char*, std::int64_t>> runs = {
            {"ann", "clear", 120},
            {"ann", "clear", 100},
            {"bob", "clear", 100},
            {"cid", "crash", 10}};
        for (std::size_t i = 0; i < runs.size(); ++i) {
            const auto& [player, outcome, ticks] = runs[i];
            // Jobs 1 to 4, a second apart: ann's 100 is from 2000 and bob's from 3000, so the tie
            // goes to ann.
            const std::int64_t job = static_cast<std::int64_t>(i) + 1;
            old->Query(
                "INSERT INTO runs (job_id, nth, player, sha256, level, outcome, ticks, "
                "clock_left, fresh, live, created_ms) VALUES ($1, 0, $2, 'x', 1, $3, $4, "
                "5, 1, 1, $5)",
                {job, std::string(player), std::string(outcome), ticks, job * 1000});
        }
    }
    std::unique_ptr<Store> store = OpenStore("sqlite:" + path);
    std::vector<std::string> board;
    for (const BoardEntry& entry : store->Board(1, true, 10))
        board.push_back(std::to_string(entry.rank) + " " + entry.player + " " +
                        std::to_string(entry.ticks));
    EXPECT_EQ(board, (std::vector<std::string>{"1 ann 100", "2 bob 100"}));
    // Run 1 is ann's 120, which her own run 2 beats.
    EXPECT_EQ(store->FindRun(1)->rank, std::nullopt);
    // Run 3 is bob's. The crash with 10 ticks, run 4, moves nobody down.
    EXPECT_EQ(store->FindRun(3)->rank, 2);
}

TEST(RecordsStoreTest, JobLeftRunningIsVerifiedAfterARestart) {
    ScratchFolder folder("store");
    const std::string path = folder.path + "/records.sqlite";
    std::unique_ptr<Store> store = OpenStore("sqlite:" + path);
    const Submission submission = store->Submit("left", "1 clear 100 5 1 1", "ann", 1000);
    // The verifier never answers: the process stops with the job taken.
    EXPECT_THROW(store->WorkOnNextJob([](const std::string&, const std::string&)
                                          -> Verdict { throw std::runtime_error("stopped"); },
                                      1000),
                 std::runtime_error);
    // The job stays taken for as long as this store is open, so nothing is free to work on.
    EXPECT_FALSE(store->WorkOnNextJob(FakeVerify, 1000));
    store.reset();
    store = OpenStore("sqlite:" + path);
    // Opening the file again has put the job back among the waiting ones.
    ASSERT_TRUE(store->WorkOnNextJob(FakeVerify, 2000));
    EXPECT_EQ(store->FindJob(submission.job_id)->state, "done");
    // The attempt cut short added no run.
    EXPECT_EQ(store->RunsOfJob(submission.job_id).size(), 1u);
}

TEST(RecordsStoreTest, RefusalIsKeptWithItsReason) {
    ScratchFolder folder("store");
    std::unique_ptr<Store> store = OpenStore("sqlite:" + folder.path + "/records.sqlite");
    const Submission submission = store->Submit("bad", "junk", "ann", 1000);
    // True although the replay is refused: the job was taken and settled.
    ASSERT_TRUE(store->WorkOnNextJob(
        [](const std::string&, const std::string&) {
            // No runs and a reason; the reason is what makes this a refusal.
            return Verdict{{}, "submitted.replay:1: not a replay"};
        },
        1000));
    const JobView job = *store->FindJob(submission.job_id);
    EXPECT_EQ(job.state, "refused");
    EXPECT_EQ(job.refusal, "submitted.replay:1: not a replay");
    EXPECT_TRUE(store->RunsOfJob(submission.job_id).empty());
}

}  // namespace
