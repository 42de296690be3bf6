// A connection to a PostgreSQL server, which several service processes share.
#pragma once

#include <memory>
#include <string>

#include "records_service/sql_connection.h"

// Connects to postgresql://...; throws std::runtime_error with the reason.
std::unique_ptr<SqlConnection> ConnectPostgres(const std::string& url);
