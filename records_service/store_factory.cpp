#include "records_service/store_factory.h"

#include "records_service/sqlite_store.h"

std::unique_ptr<Store> OpenStore(const std::string& database) {
    if (database.rfind("sqlite:", 0) == 0) return OpenSqliteStore(database.substr(7));
    throw std::runtime_error("--database: PostgreSQL is not built into this program");
}
