// A connection to an SQLite file in WAL mode, where readers never wait for the writer.
#pragma once

#include <memory>
#include <string>

#include "records_service/sql_connection.h"

// Opens the file, creating it when absent; throws std::runtime_error with the reason.
std::unique_ptr<SqlConnection> ConnectSqlite(const std::string& path);
