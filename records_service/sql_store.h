// The store on either database: the same schema, migrations and queries; only how a worker
// holds its job differs.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "records_service/sql_connection.h"
#include "records_service/store.h"

struct Dialect {
    std::string id_column;       // an integer key the database numbers itself
    std::string bytes;           // the type of a replay's bytes
    std::string begin_write;     // opens a transaction that will write
    std::string migration_lock;  // taken before migrating, so two processes migrate one by one
    // True: a job's row stays locked (FOR UPDATE SKIP LOCKED) while it is verified, so a process
    // that dies frees it for another. False: one process owns the database, and a job it was
    // verifying when it stopped starts over when it starts again.
    bool lock_jobs;
    // Connections a process keeps at most: a PostgreSQL server serves only so many.
    std::size_t max_connections;
    // True: the process writes one transaction at a time, rather than have the database make
    // writers wait and retry (SQLite has one writer at a time anyway).
    bool one_writer;
};

extern const Dialect SQLITE;
extern const Dialect POSTGRESQL;

using Connect = std::function<std::unique_ptr<SqlConnection>()>;

// Connects, migrates to the last version and returns the store; throws std::runtime_error.
std::unique_ptr<Store> OpenSqlStore(const Dialect& dialect, Connect connect);
