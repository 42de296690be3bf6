/*
 * Keeps replays, their verification jobs, the resulting runs and their GIFs in a database, with
 * the differences between databases held in a Dialect. A call takes a Lease on a pooled connection
 * and, when it writes, opens a Transaction on it; the Lease is declared first, so a rollback comes
 * before the connection goes back. Submit queues a job; WorkOnNextJob takes the pending one with
 * the lowest id, has it verified and writes its runs and final state together. Threads share the
 * pool under one mutex, and writers take turns on a second where the dialect asks for it.
 */
#include "records_service/sql_store.h"

#include <condition_variable>
#include <exception>
#include <mutex>
#include <vector>

#include "records_service/queries.h"

// No migration lock is needed: BEGIN IMMEDIATE takes the file's write lock at once, so a second
// process waits there.
const Dialect SQLITE = {"INTEGER PRIMARY KEY", "BLOB", "BEGIN IMMEDIATE", "", false, 64, true};
// The advisory lock belongs to the transaction, so PostgreSQL releases it at commit or rollback.
const Dialect POSTGRESQL = {"BIGSERIAL PRIMARY KEY",
                            "BYTEA",
                            "BEGIN",
                            "SELECT pg_advisory_xact_lock(2718281828)",
                            true,
                            32,
                            false};

namespace {

// Of POSTGRESQL's 32 connections at most 24 can thus be held through verifications. A dialect with
// lock_jobs needs more than 8, or a HELD lease would wait forever.
constexpr std::size_t CONNECTIONS_NEVER_HELD = 8;

// Columns are read by position, so the run queries must select these twelve in this order.
RunView ReadRun(const std::vector<Value>& row) {
    RunView run;
    run.id = Number(row[0]);
    run.job_id = Number(row[1]);
    run.player = Text(row[2]);
    run.sha256 = Text(row[3]);
    run.result = {static_cast<int>(Number(row[4])),
                  Text(row[5]),
                  Number(row[6]),
                  Number(row[7]),
                  Number(row[8]) != 0,
                  Number(row[9]) != 0};
    run.created_ms = Number(row[10]);
    // Number would turn NULL into 0, so a missing rank is told apart here and left unset.
    if (!std::holds_alternative<std::monostate>(row[11])) run.rank = Number(row[11]);
    return run;
}

class SqlStore : public Store {
  public:
    SqlStore(const Dialect& dialect, Connect connect)
        : dialect_(dialect), connect_(std::move(connect)) {
        // Everything up to the commit is one transaction: a failing migration also undoes the ones
        // applied before it in this start.
        Lease connection(*this);
        Transaction transaction(*this, *connection);
        // Taken before the version is read: a second process waits here, then finds the version
        // the first one committed and skips its migrations.
        if (!dialect_.migration_lock.empty())
            connection->Query(dialect_.migration_lock.c_str(), {});
        connection->Exec("CREATE TABLE IF NOT EXISTS schema_version (version INTEGER NOT NULL)");
        // An empty table still gives one row, holding NULL, which Number reads as 0. With 3
        // stored, migrations up to 3 are skipped and 4 onwards run.
        const std::int64_t version =
            Number(connection->Query("SELECT MAX(version) FROM schema_version", {})[0][0]);
        for (const Migration& migration : Migrations()) {
            if (migration.version <= version) continue;
            connection->Exec(InDialect(migration.sql, dialect_.id_column, dialect_.bytes));
            connection->Query("INSERT INTO schema_version VALUES ($1)",
                              {std::int64_t{migration.version}});
        }
        if (!dialect_.lock_jobs)
            connection->Exec("UPDATE jobs SET state = 'pending' WHERE state = 'running'");
        transaction.Commit();
    }

    Submission Submit(const std::string& sha256, const std::string& body, const std::string& player,
                      std::int64_t now_ms) override {
        Lease connection(*this);
        Transaction transaction(*this, *connection);
        connection->Query(INSERT_REPLAY, {sha256, Blob{body}, now_ms});
        auto rows = connection->Query(INSERT_JOB, {sha256, player, now_ms});
        // INSERT_JOB gives no row when the replay already has a job; the flag reports that, and
        // the existing job's id is returned.
        Submission submission{0, rows.empty()};
        if (rows.empty()) rows = connection->Query(FIND_JOB_BY_SHA, {sha256});
        submission.job_id = Number(rows.at(0).at(0));
        transaction.Commit();
        return submission;
    }

    std::optional<std::int64_t> WorkOnNextJob(const Verify& verify, std::int64_t now_ms) override {
        // Here the job stays 'pending' in the table and the row lock alone marks it as taken. If
        // verify throws, the rollback frees the row and the job can be taken again.
        if (dialect_.lock_jobs) {
            Lease connection(*this, Lease::HELD);
            Transaction transaction(*this, *connection);
            // With jobs 5 and 6 pending, one worker locks 5 and a second skips it and gets 6
            // instead of waiting.
            const Rows rows = connection->Query(
                "SELECT id FROM jobs WHERE state = 'pending' ORDER BY id LIMIT 1 "
                "FOR UPDATE SKIP LOCKED",
                {});
            if (rows.empty()) return std::nullopt;
            const TakenJob job = ReadJob(*connection, Number(rows[0][0]));
            WriteVerdict(*connection, job, verify(job.body, job.sha256), now_ms);
            transaction.Commit();
            return job.id;
        }
        TakenJob job;
        {
            Lease connection(*this);
            Transaction transaction(*this, *connection);
            // Choosing and marking are one statement, so two workers cannot take the same job.
            const Rows rows = connection->Query(
                "UPDATE jobs SET state = 'running' WHERE id = (SELECT id FROM jobs WHERE "
                "state = 'pending' ORDER BY id LIMIT 1) RETURNING id",
                {});
            if (rows.empty()) return std::nullopt;
            // Committed first, so the file's write lock is free before the replay's body is read.
            transaction.Commit();
            job = ReadJob(*connection, Number(rows[0][0]));
        }
        // Verified with no connection or transaction held: the file and the pool stay free for
        // readers and other writers meanwhile.
        const Verdict verdict = verify(job.body, job.sha256);
        Lease connection(*this);
        Transaction transaction(*this, *connection);
        WriteVerdict(*connection, job, verdict, now_ms);
        transaction.Commit();
        return job.id;
    }

    std::optional<JobView> FindJob(std::int64_t id) override {
        Lease connection(*this);
        const Rows rows = connection->Query(FIND_JOB, {id});
        if (rows.empty()) return std::nullopt;
        const auto& row = rows[0];
        std::string state = Text(row[3]);
        // With row locks a job under verification reads as pending anyway, so callers see the same
        // states on either database.
        if (state == "running") state = "pending";
        return JobView{Number(row[0]), Text(row[1]), Text(row[2]),
                       state,          Text(row[4]), Number(row[5])};
    }

    std::vector<RunView> RunsOfJob(std::int64_t job_id) override {
        Lease connection(*this);
        std::vector<RunView> runs;
        for (const auto& row : connection->Query(RUNS_OF_JOB, {job_id}))
            runs.push_back(ReadRun(row));
        return runs;
    }

    std::optional<RunView> FindRun(std::int64_t id) override {
        Lease connection(*this);
        const Rows rows = connection->Query(FIND_RUN, {id});
        if (rows.empty()) return std::nullopt;
        return ReadRun(rows[0]);
    }

    std::optional<std::string> ReplayOfRun(std::int64_t id) override {
        Lease connection(*this);
        const Rows rows = connection->Query(REPLAY_OF_RUN, {id});
        if (rows.empty()) return std::nullopt;
        return Text(rows[0][0]);
    }

    std::optional<KeptGif> GifOfRun(std::int64_t id) override {
        Lease connection(*this);
        const Rows rows = connection->Query(GIF_OF_RUN, {id});
        if (rows.empty()) return std::nullopt;
        return KeptGif{Text(rows[0][0]), Text(rows[0][1])};
    }

    void KeepGif(std::int64_t id, const KeptGif& gif) override {
        Lease connection(*this);
        Transaction transaction(*this, *connection);
        connection->Query(INSERT_GIF, {id, Blob{gif.gif}, gif.refusal});
        transaction.Commit();
    }

    std::int64_t BoardVersion() override {
        Lease connection(*this);
        return Number(connection->Query(BOARD_VERSION, {}).at(0).at(0));
    }

    std::vector<BoardEntry> Board(int level, bool live, int limit) override {
        Lease connection(*this);
        std::vector<BoardEntry> board;
        // The place is the row's position in the query's order: size() is 0 before the first
        // entry, giving 1, then 2. Equal entries therefore get different places.
        for (const auto& row : connection->Query(
                 BOARD, {std::int64_t{level}, std::int64_t{live}, std::int64_t{limit}}))
            board.push_back({static_cast<std::int64_t>(board.size()) + 1, Number(row[0]),
                             Text(row[1]), Number(row[2]), Number(row[3]), Number(row[4])});
        return board;
    }

  private:
    struct TakenJob {
        std::int64_t id = 0;
        std::string body;
        std::string player;
        std::string sha256;
        std::int64_t submitted_ms = 0;
    };

    // Throws std::out_of_range when the query finds no such job.
    static TakenJob ReadJob(SqlConnection& connection, std::int64_t id) {
        const Rows rows = connection.Query(BODY_OF_JOB, {id});
        const auto& row = rows.at(0);
        return {id, Text(row[0]), Text(row[1]), Text(row[2]), Number(row[3])};
    }

    // Each run is dated by its submission, so of equal runs the earlier submitted ranks first.
    static void WriteVerdict(SqlConnection& connection, const TakenJob& job, const Verdict& verdict,
                             std::int64_t now_ms) {
        // Runs are numbered from 0 within the job. KEEP_BEST names the run by job id and number,
        // so it must follow that run's insert.
        for (std::size_t nth = 0; nth < verdict.runs.size(); ++nth) {
            const RunResult& run = verdict.runs[nth];
            connection.Query(INSERT_RUN,
                             {job.id, static_cast<std::int64_t>(nth), job.player, job.sha256,
                              std::int64_t{run.level}, run.outcome, run.ticks, run.clock_left,
                              std::int64_t{run.fresh}, std::int64_t{run.live}, job.submitted_ms});
            connection.Query(KEEP_BEST, {job.id, static_cast<std::int64_t>(nth)});
        }
        // An empty refusal means the replay was accepted. The caller's transaction publishes state
        // and runs together, so a finished job is not seen without its runs.
        connection.Query(FINISH_JOB, {job.id, verdict.refusal.empty() ? "done" : "refused",
                                      verdict.refusal, now_ms});
        // A verdict without runs adds nothing to a board, so the version stays as it is.
        if (!verdict.runs.empty()) connection.Query(NEXT_BOARD_VERSION, {});
    }

    // A connection of the pool for one call, so calls on several threads run side by side. One
    // that failed is dropped: it may be broken.
    class Lease {
      public:
        // HELD: kept through a verification. Those never take the last few connections, so
        // reads and submissions go on however many verifications run.
        enum Use { BRIEF, HELD };

        explicit Lease(SqlStore& store, Use use = BRIEF)
            : store_(store), failures_(std::uncaught_exceptions()), held_(use == HELD) {
            std::unique_lock<std::mutex> lock(store_.mutex_);
            // open_ counts idle connections too, so at the limit only a returned one will do. A
            // HELD lease must also leave the reserve: with a limit of 32 it proceeds while held_
            // is at most 23, making it 24.
            const std::size_t most = store_.dialect_.max_connections;
            (held_ ? store_.held_returned_ : store_.returned_).wait(lock, [&] {
                return (!store_.idle_.empty() || store_.open_ < most) &&
                       (!held_ || store_.held_ + CONNECTIONS_NEVER_HELD < most);
            });
            if (held_) ++store_.held_;
            if (!store_.idle_.empty()) {
                connection_ = std::move(store_.idle_.back());
                store_.idle_.pop_back();
                return;
            }
            // The slot is counted before unlocking, so other threads cannot exceed the limit while
            // this one connects, nor do they wait for it.
            ++store_.open_;
            lock.unlock();
            try {
                connection_ = store_.connect_();
            } catch (...) {
                // A constructor that throws gets no destructor call, so the slot and the held
                // count are given back here.
                Drop();
                throw;
            }
        }
        ~Lease() {
            // More exceptions in flight than at construction means one is leaving this lease's
            // scope. Comparing counts keeps a lease taken during an unwinding from being dropped
            // without a failure of its own.
            if (std::uncaught_exceptions() > failures_) {
                // Closed before the slot is given up, so open connections stay within the limit.
                connection_.reset();
                Drop();
                return;
            }
            std::lock_guard<std::mutex> lock(store_.mutex_);
            store_.idle_.push_back(std::move(connection_));
            Returned();
        }
        Lease(const Lease&) = delete;
        Lease& operator=(const Lease&) = delete;
        SqlConnection* operator->() { return connection_.get(); }
        SqlConnection& operator*() { return *connection_; }

      private:
        void Drop() {
            std::lock_guard<std::mutex> lock(store_.mutex_);
            --store_.open_;
            Returned();
        }

        // Either kind of waiter may now go on: each is woken on a variable of its own.
        void Returned() {
            // The caller holds mutex_. On one shared variable, notify_one could wake a HELD waiter
            // still barred by the reserve and leave a BRIEF one asleep beside a free connection.
            if (held_) --store_.held_;
            store_.returned_.notify_one();
            store_.held_returned_.notify_one();
        }

        SqlStore& store_;
        const int failures_;
        const bool held_;
        std::unique_ptr<SqlConnection> connection_;
    };

    // Rolled back unless committed, so a failed statement leaves nothing half-written.
    class Transaction {
      public:
        Transaction(SqlStore& store, SqlConnection& connection) : connection_(connection) {
            // Waiting here keeps a connection leased, but the thread that owns writer_ already has
            // its own and can finish.
            if (store.dialect_.one_writer) writing_ = std::unique_lock<std::mutex>(store.writer_);
            connection_.Exec(store.dialect_.begin_write);
        }
        ~Transaction() {
            if (done_) return;
            // The destructor may run while another exception unwinds, when a second one would end
            // the process.
            try {
                connection_.Exec("ROLLBACK");
            } catch (const std::exception&) {
            }
        }
        Transaction(const Transaction&) = delete;
        Transaction& operator=(const Transaction&) = delete;
        void Commit() {
            connection_.Exec("COMMIT");
            // Reached only when COMMIT succeeded; if it throws, the destructor still tries to roll
            // back.
            done_ = true;
        }

      private:
        // Released after the destructor's body, so a rollback is over before the next writer
        // begins.
        std::unique_lock<std::mutex> writing_;
        SqlConnection& connection_;
        bool done_ = false;
    };

    // Only a reference: the dialect must outlive the store, as the two global constants do.
    const Dialect& dialect_;
    // Called without mutex_ held, so several threads may be in it at once.
    const Connect connect_;
    std::mutex writer_;
    // Guards open_, held_ and idle_.
    std::mutex mutex_;
    std::condition_variable returned_;
    std::condition_variable held_returned_;
    // Connections leased, idle or just being opened.
    std::size_t open_ = 0;
    std::size_t held_ = 0;
    std::vector<std::unique_ptr<SqlConnection>> idle_;
};

}  // namespace

std::unique_ptr<Store> OpenSqlStore(const Dialect& dialect, Connect connect) {
    return std::make_unique<SqlStore>(dialect, std::move(connect));
}
