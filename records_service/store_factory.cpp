/*
 * Chooses the database by prefix and gives the shared SQL store a dialect and a function that
 * connects.
 */
#include "records_service/store_factory.h"

#include "records_service/postgres_connection.h"
#include "records_service/sql_store.h"
#include "records_service/sqlite_connection.h"

std::unique_ptr<Store> OpenStore(const std::string& database) {
    if (database.rfind("sqlite:", 0) == 0) {
        const std::string path = database.substr(7);
        return OpenSqlStore(SQLITE, [path] { return ConnectSqlite(path); });
    }
    // Anything without the `sqlite:` prefix arrives here whole, a mistyped scheme included.
    return OpenSqlStore(POSTGRESQL, [database] { return ConnectPostgres(database); });
}
