// A PostgreSQL server of the test's own: initdb in a scratch folder, the server on a free
// loopback port, run as the postgres user when the test runs as root (the server refuses
// root), and gone with the test however it ends.
#pragma once

#include <sys/types.h>

#include <string>

class PostgresServer {
  public:
    PostgresServer() = default;
    ~PostgresServer();
    PostgresServer(const PostgresServer&) = delete;
    PostgresServer& operator=(const PostgresServer&) = delete;

    // False with the reason when the server did not start.
    bool Start(std::string* error);
    // A new empty database; its URL, as --database takes it.
    std::string CreateDatabase(const std::string& name);

  private:
    std::string folder_;
    pid_t server_ = 0;
    int port_ = 0;
};
