/*
 * Keeps replays, jobs and runs in one SQLite file, using its own connection class and a pool that
 * grows with the number of simultaneous calls. A call leases a connection, and a write wraps its
 * statements in a Transaction that is destroyed before the lease, so the connection goes back with
 * no transaction left open by a failed statement. Submit queues a job; WorkOnNextJob marks one as
 * running in a first transaction, verifies it with no connection held, and stores the verdict in a
 * second. The constructor brings the schema up to date and requeues interrupted jobs before other
 * calls can start.
 */
#include "records_service/sqlite_store.h"

#include <sqlite3.h>

#include <mutex>
#include <stdexcept>
#include <variant>
#include <vector>

#include "records_service/queries.h"

namespace {

using Value = std::variant<std::int64_t, std::string>;

// A parameter kept as bytes: a replay need not be text.
struct Blob {
    // Refers to the caller's string, which must live until Query returns.
    const std::string& bytes;
};
using Parameter = std::variant<std::int64_t, std::string, Blob>;

// Owns one SQLite handle and closes it, hence no copies. The handle is opened without SQLite's own
// mutex, so one thread at a time may use it; the pool sees to that by lending it to one lease.
class Connection {
  public:
    explicit Connection(const std::string& path) {
        if (sqlite3_open_v2(path.c_str(), &db_,
                            SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                            nullptr) != SQLITE_OK) {
            // The message lives in the handle, so it is copied before the close. Only when memory
            // ran out is there no handle to ask.
            const std::string reason = db_ ? sqlite3_errmsg(db_) : "out of memory";
            sqlite3_close(db_);
            throw std::runtime_error(path + ": " + reason);
        }
        // A locked file is retried for up to 10 seconds before a statement fails, which lets
        // writers on several connections queue.
        sqlite3_busy_timeout(db_, 10000);
        Exec("PRAGMA journal_mode = WAL");
        // With WAL this syncs less often than at each commit: a power cut may undo the last
        // commits but leaves the file consistent.
        Exec("PRAGMA synchronous = NORMAL");
    }
    ~Connection() { sqlite3_close(db_); }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    void Exec(const std::string& sql) {
        char* message = nullptr;
        if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &message) != SQLITE_OK) {
            // SQLite allocated the message, so it is copied and then released with sqlite3_free
            // before the throw.
            const std::string reason = message ? message : sqlite3_errmsg(db_);
            sqlite3_free(message);
            throw std::runtime_error("sqlite: " + reason);
        }
    }

    // Every row of the statement, each column as an integer or as text (NULL as empty text).
    std::vector<std::vector<Value>> Query(const char* sql,
                                          const std::vector<Parameter>& parameters) {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(db_, sql, -1, &statement, nullptr) != SQLITE_OK)
            throw std::runtime_error(std::string("sqlite: ") + sqlite3_errmsg(db_));
        for (std::size_t i = 0; i < parameters.size(); ++i) {
            const std::string name = "$" + std::to_string(i + 1);
            // Indexes follow first appearance in the SQL, not the digits: if $3 comes first, its
            // index is 1. The lookup by name keeps parameters[2] bound to $3 wherever it stands.
            const int index = sqlite3_bind_parameter_index(statement, name.c_str());
            // The statement does not mention this parameter, so there is nothing to bind.
            if (index == 0) continue;
            if (const auto* number = std::get_if<std::int64_t>(&parameters[i])) {
                sqlite3_bind_int64(statement, index, *number);
            } else if (const auto* text = std::get_if<std::string>(&parameters[i])) {
                // SQLITE_TRANSIENT makes SQLite copy the bytes, so the binding does not depend on
                // the caller's buffer.
                sqlite3_bind_text(statement, index, text->data(), static_cast<int>(text->size()),
                                  SQLITE_TRANSIENT);
            } else {
                const std::string& bytes = std::get<Blob>(parameters[i]).bytes;
                sqlite3_bind_blob(statement, index, bytes.data(), static_cast<int>(bytes.size()),
                                  SQLITE_TRANSIENT);
            }
        }
        std::vector<std::vector<Value>> rows;
        int step;
        while ((step = sqlite3_step(statement)) == SQLITE_ROW) {
            std::vector<Value> row;
            for (int column = 0; column < sqlite3_column_count(statement); ++column) {
                switch (sqlite3_column_type(statement, column)) {
                    case SQLITE_INTEGER:
                        row.emplace_back(sqlite3_column_int64(statement, column));
                        break;
                    case SQLITE_NULL:
                        // NULL shares its form with empty text, so callers can tell it apart only
                        // in a column that otherwise holds integers.
                        row.emplace_back(std::string());
                        break;
                    default: {
                        const auto* bytes =
                            static_cast<const char*>(sqlite3_column_blob(statement, column));
                        // An empty blob is a null pointer with length 0. Passing the length keeps
                        // zero bytes, at which a C string would end.
                        row.emplace_back(std::string(bytes ? bytes : "",
                                                     sqlite3_column_bytes(statement, column)));
                    }
                }
            }
            rows.push_back(std::move(row));
        }
        // Finalizing can change the handle's message, so it is saved first; throwing comes last,
        // so a failed statement is released too.
        const std::string reason = sqlite3_errmsg(db_);
        sqlite3_finalize(statement);
        if (step != SQLITE_DONE) throw std::runtime_error("sqlite: " + reason);
        return rows;
    }

  private:
    sqlite3* db_ = nullptr;
};

// Text gives 0, even text made of digits; so does NULL, which Query returns as empty text.
std::int64_t Number(const Value& value) {
    const auto* number = std::get_if<std::int64_t>(&value);
    return number ? *number : 0;
}

std::string Text(const Value& value) {
    const auto* text = std::get_if<std::string>(&value);
    return text ? *text : std::to_string(std::get<std::int64_t>(value));
}

// Reads by position: the run queries must select these twelve columns in this order.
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
    // A NULL rank arrives as empty text, so only an integer sets it; otherwise the run would seem
    // to have rank 0.
    if (std::holds_alternative<std::int64_t>(row[11])) run.rank = Number(row[11]);
    return run;
}

class SqliteStore : public Store {
  public:
    explicit SqliteStore(const std::string& path) : path_(path) {
        Lease connection(*this);
        connection->Exec("CREATE TABLE IF NOT EXISTS schema_version (version INTEGER NOT NULL)");
        for (const Migration& migration : Migrations()) {
            // The write lock is taken before the version is read, so a second process migrating
            // the same file waits and then sees this step as done. If a step throws, the
            // constructor fails, the pool's connection closes and SQLite rolls the step back.
            connection->Exec("BEGIN IMMEDIATE");
            const auto rows = connection->Query("SELECT MAX(version) FROM schema_version", {});
            // MAX over an empty table is NULL, read as 0. With version 2 stored, migrations 1 and
            // 2 are passed over and 3 runs.
            if (Number(rows[0][0]) < migration.version) {
                connection->Exec(InDialect(migration.sql, "INTEGER PRIMARY KEY", "BLOB"));
                // Recorded in the same transaction as the change itself, so a migration is neither
                // applied twice nor recorded without having run.
                connection->Query("INSERT INTO schema_version VALUES ($1)",
                                  {std::int64_t{migration.version}});
            }
            connection->Exec("COMMIT");
        }
        // One process owns the file: a job it was verifying when it stopped starts over.
        connection->Exec("UPDATE jobs SET state = 'pending' WHERE state = 'running'");
    }

    Submission Submit(const std::string& sha256, const std::string& body, const std::string& player,
                      std::int64_t now_ms) override {
        // The lease must come before the transaction: destruction runs in reverse, so a rollback
        // still has its connection.
        Lease connection(*this);
        Transaction transaction(*connection);
        connection->Query(INSERT_REPLAY, {sha256, Blob{body}, now_ms});
        auto rows = connection->Query(INSERT_JOB, {sha256, player, now_ms});
        // No row from INSERT_JOB means this replay already has a job. The flag tells the caller,
        // and the id is then looked up by hash.
        Submission submission{0, rows.empty()};
        if (rows.empty()) rows = connection->Query(FIND_JOB_BY_SHA, {sha256});
        submission.job_id = Number(rows.at(0).at(0));
        transaction.Commit();
        return submission;
    }

    bool WorkOnNextJob(const Verify& verify, std::int64_t now_ms) override {
        // Declared outside the block because they outlive the first lease: verification and the
        // second transaction need them.
        std::int64_t job_id, submitted_ms;
        std::string body, player, sha256;
        {
            Lease connection(*this);
            Transaction transaction(*connection);
            // One statement both picks the lowest pending id and marks it, so two workers cannot
            // get the same job. The mark outlasts the transaction and keeps others off during
            // verification.
            const auto rows = connection->Query(
                "UPDATE jobs SET state = 'running' WHERE id = (SELECT id FROM jobs WHERE "
                "state = 'pending' ORDER BY id LIMIT 1) RETURNING id",
                {});
            // Nothing was changed, so the rollback on leaving has nothing to undo.
            if (rows.empty()) return false;
            job_id = Number(rows[0][0]);
            const auto job = connection->Query(BODY_OF_JOB, {job_id});
            body = Text(job.at(0).at(0));
            player = Text(job[0][1]);
            sha256 = Text(job[0][2]);
            submitted_ms = Number(job[0][3]);
            transaction.Commit();
        }
        // Runs between the two transactions, so other threads can submit and read however long it
        // takes.
        const Verdict verdict = verify(body, sha256);
        Lease connection(*this);
        // Runs and final state are committed together: a reader sees either an unfinished job or
        // the whole verdict.
        Transaction transaction(*connection);
        // Runs are numbered from 0 in the verdict's order: three runs of job 7 are stored as 7
        // with 0, 1 and 2.
        for (std::size_t nth = 0; nth < verdict.runs.size(); ++nth) {
            const RunResult& run = verdict.runs[nth];
            connection->Query(INSERT_RUN,
                              {job_id, static_cast<std::int64_t>(nth), player, sha256,
                               std::int64_t{run.level}, run.outcome, run.ticks, run.clock_left,
                               std::int64_t{run.fresh}, std::int64_t{run.live}, submitted_ms});
        }
        // An empty refusal marks the job as done; otherwise its text is stored with the state
        // 'refused'.
        connection->Query(FINISH_JOB, {job_id, verdict.refusal.empty() ? "done" : "refused",
                                       verdict.refusal, now_ms});
        transaction.Commit();
        return true;
    }

    std::optional<JobView> FindJob(std::int64_t id) override {
        Lease connection(*this);
        const auto rows = connection->Query(FIND_JOB, {id});
        if (rows.empty()) return std::nullopt;
        const auto& row = rows[0];
        std::string state = Text(row[3]);
        // The running state is internal bookkeeping; to callers the job is still waiting for its
        // verdict.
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
        const auto rows = connection->Query(FIND_RUN, {id});
        if (rows.empty()) return std::nullopt;
        return ReadRun(rows[0]);
    }

    std::optional<std::string> ReplayOfRun(std::int64_t id) override {
        Lease connection(*this);
        const auto rows = connection->Query(REPLAY_OF_RUN, {id});
        if (rows.empty()) return std::nullopt;
        return Text(rows[0][0]);
    }

    std::vector<BoardEntry> Board(int level, bool live, int limit) override {
        Lease connection(*this);
        std::vector<BoardEntry> board;
        // The place is the query's first column here, not counted in the loop, so the query alone
        // decides how equal entries rank.
        for (const auto& row : connection->Query(
                 BOARD, {std::int64_t{level}, std::int64_t{live}, std::int64_t{limit}}))
            board.push_back({Number(row[0]), Number(row[1]), Text(row[2]), Number(row[3]),
                             Number(row[4]), Number(row[5])});
        return board;
    }

  private:
    // A connection of the pool for one call; each thread gets its own, so reads run side by side.
    class Lease {
      public:
        // The mutex covers only the look into idle_. Opening a file happens outside it, so one
        // slow open does not block other calls.
        explicit Lease(SqliteStore& store) : store_(store) {
            {
                std::lock_guard<std::mutex> lock(store_.mutex_);
                if (!store_.idle_.empty()) {
                    connection_ = std::move(store_.idle_.back());
                    store_.idle_.pop_back();
                }
            }
            // The pool has no upper limit: a new connection is opened when none is idle, so it
            // grows to the largest number of leases alive at once. If opening throws, the
            // destructor does not run and nothing is put back.
            if (!connection_) connection_ = std::make_unique<Connection>(store_.path_);
        }
        // Connections go back even after a failed call; a transaction declared after the lease has
        // ended by then.
        ~Lease() {
            std::lock_guard<std::mutex> lock(store_.mutex_);
            store_.idle_.push_back(std::move(connection_));
        }
        Connection* operator->() { return connection_.get(); }
        Connection& operator*() { return *connection_; }

      private:
        SqliteStore& store_;
        std::unique_ptr<Connection> connection_;
    };

    // Rolled back unless committed, so a failed statement leaves nothing half-written.
    class Transaction {
      public:
        explicit Transaction(Connection& connection) : connection_(connection) {
            // IMMEDIATE takes the write lock now, waiting if need be. A transaction that began by
            // reading could fail at its first write because another writer got in between. If this
            // throws, no transaction began and no rollback follows.
            connection_.Exec("BEGIN IMMEDIATE");
        }
        ~Transaction() {
            if (!done_) Rollback();
        }
        void Commit() {
            connection_.Exec("COMMIT");
            // Set after COMMIT succeeded, so a commit that throws still leads to a rollback.
            done_ = true;
        }

      private:
        // Called from the destructor, perhaps during another exception, so a failure of its own is
        // swallowed.
        void Rollback() noexcept {
            try {
                connection_.Exec("ROLLBACK");
            } catch (const std::exception&) {
            }
        }
        Connection& connection_;
        bool done_ = false;
    };

    // Kept because connections are opened later too, whenever the pool runs empty.
    const std::string path_;
    // Guards idle_ only; a leased connection belongs to its lease and needs no lock.
    std::mutex mutex_;
    std::vector<std::unique_ptr<Connection>> idle_;
};

}  // namespace

std::unique_ptr<Store> OpenSqliteStore(const std::string& path) {
    return std::make_unique<SqliteStore>(path);
}
