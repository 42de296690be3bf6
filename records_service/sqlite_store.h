// The store in one SQLite file in WAL mode: readers never wait for the writer.
#pragma once

#include <memory>
#include <string>

#include "records_service/store.h"

// Opens (creating when absent) and migrates the file; throws std::runtime_error with the reason.
std::unique_ptr<Store> OpenSqliteStore(const std::string& path);
