/*
 * Runs SQL on one SQLite handle and turns result rows into the variant values the store reads. The
 * constructor opens and configures the file, Exec runs plain statements, and Query prepares,
 * binds, steps and finalizes a single one; an SQLite error that they detect becomes a
 * std::runtime_error carrying SQLite's message.
 */
#include "records_service/sqlite_connection.h"

#include <sqlite3.h>

#include <mutex>
#include <stdexcept>

namespace {

class SqliteConnection : public SqlConnection {
  public:
    explicit SqliteConnection(const std::string& path) {
        // NOMUTEX leaves out SQLite's own locking of the handle, so one thread at a time may use
        // this connection.
        if (sqlite3_open_v2(path.c_str(), &db_,
                            SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                            nullptr) != SQLITE_OK) {
            // A failed open usually still yields a handle, which holds the reason and must be
            // closed; it is null only when memory ran out.
            const std::string reason = db_ ? sqlite3_errmsg(db_) : "out of memory";
            sqlite3_close(db_);
            throw std::runtime_error(path + ": " + reason);
        }
        sqlite3_busy_timeout(db_, 10000);
        Exec("PRAGMA journal_mode = WAL");
        // In WAL mode a power cut may then lose the latest commits but does not corrupt the file.
        Exec("PRAGMA synchronous = NORMAL");
    }
    ~SqliteConnection() override { sqlite3_close(db_); }
    SqliteConnection(const SqliteConnection&) = delete;
    SqliteConnection& operator=(const SqliteConnection&) = delete;

    void Exec(const std::string& sql) override {
        char* message = nullptr;
        if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &message) != SQLITE_OK) {
            const std::string reason = message ? message : sqlite3_errmsg(db_);
            sqlite3_free(message);
            throw std::runtime_error("sqlite: " + reason);
        }
    }

    Rows Query(const char* sql, const std::vector<Parameter>& parameters) override {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(db_, sql, -1, &statement, nullptr) != SQLITE_OK)
            throw std::runtime_error(std::string("sqlite: ") + sqlite3_errmsg(db_));
        for (std::size_t i = 0; i < parameters.size(); ++i) {
            const std::string name = "$" + std::to_string(i + 1);
            // SQLite numbers parameters by first appearance: in "b = $2 AND a = $1", $2 has index
            // 1. Looking the name up binds the right value; index 0 means the statement does not
            // use it.
            const int index = sqlite3_bind_parameter_index(statement, name.c_str());
            if (index == 0) continue;
            if (const auto* number = std::get_if<std::int64_t>(&parameters[i])) {
                sqlite3_bind_int64(statement, index, *number);
            } else if (const auto* text = std::get_if<std::string>(&parameters[i])) {
                sqlite3_bind_text(statement, index, text->data(), static_cast<int>(text->size()),
                                  SQLITE_TRANSIENT);
            } else {
                const std::string& bytes = std::get<Blob>(parameters[i]).bytes;
                sqlite3_bind_blob(statement, index, bytes.data(), static_cast<int>(bytes.size()),
                                  SQLITE_TRANSIENT);
            }
        }
        Rows rows;
        int step;
        while ((step = sqlite3_step(statement)) == SQLITE_ROW) {
            std::vector<Value> row;
            for (int column = 0; column < sqlite3_column_count(statement); ++column) {
                switch (sqlite3_column_type(statement, column)) {
                    case SQLITE_INTEGER:
                        row.emplace_back(sqlite3_column_int64(statement, column));
                        break;
                    case SQLITE_NULL:
                        row.emplace_back(std::monostate());
                        break;
                    default: {
                        const auto* bytes =
                            static_cast<const char*>(sqlite3_column_blob(statement, column));
                        // An empty blob comes back as a null pointer. The explicit length keeps
                        // zero bytes inside a replay.
                        row.emplace_back(std::string(bytes ? bytes : "",
                                                     sqlite3_column_bytes(statement, column)));
                    }
                }
            }
            rows.push_back(std::move(row));
        }
        // Copied before finalizing, which may change the message; the throw waits until the
        // statement is released.
        const std::string reason = sqlite3_errmsg(db_);
        sqlite3_finalize(statement);
        if (step != SQLITE_DONE) throw std::runtime_error("sqlite: " + reason);
        return rows;
    }

  private:
    sqlite3* db_ = nullptr;
};

}  // namespace

std::unique_ptr<SqlConnection> ConnectSqlite(const std::string& path) {
    // Counting memory takes one mutex of the whole library on every allocation: readers on
    // their own connections would queue behind it.
    static std::once_flag configured;
    // SQLite accepts this setting only before it is initialized, which the first open does, so it
    // must precede the connection.
    std::call_once(configured, [] { sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0); });
    return std::make_unique<SqliteConnection>(path);
}
