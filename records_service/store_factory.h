// The store a --database value names.
#pragma once

#include <memory>
#include <string>

#include "records_service/store.h"

// sqlite:PATH or postgresql://...; throws std::runtime_error with the reason.
std::unique_ptr<Store> OpenStore(const std::string& database);
