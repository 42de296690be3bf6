// A service on a fresh database for one test, and what the tests ask of it.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "tests/records_service/postgres_server.h"
#include "tests/records_service/service_process.h"
#include "tests/support/scratch_folder.h"

struct Answer {
    int status = 0;  // 0: no answer
    nlohmann::json json;
    std::string body;
    std::string csp;
};

// The whole text of a committed replay (tests/reliability/replays/NAME).
std::string CommittedReplay(const std::string& name);
// What the verifier itself prints for these bytes, each line as JSON.
std::vector<nlohmann::json> VerifierLines(const std::string& body);

Answer Get(const ServiceProcess& service, const std::string& path);
Answer Submit(const ServiceProcess& service, const std::string& player, const std::string& body);
// A submission that answered before its verification ended (202), followed to its job's end as
// a client would; any other answer as it is.
Answer Settled(const ServiceProcess& service, const Answer& submitted);

class RecordsTest : public testing::Test {
  protected:
    // The test's own database: "sqlite" (a file in its scratch folder, the default) or
    // "postgresql" (a server it starts).
    void UseDatabase(const std::string& kind);
    // Starts a service on the test's database, with these options added.
    void StartService(const std::vector<std::string>& options = {}) {
        StartService(service_, options);
    }
    void StartService(ServiceProcess& service, const std::vector<std::string>& options);
    // The options every test's service gets: the verifier and its memory bound.
    static std::vector<std::string> VerifierOptions(const std::string& verifier = VERIFIER);

    ScratchFolder folder_{"records"};
    std::unique_ptr<PostgresServer> postgres_;
    std::string database_ = "sqlite:" + folder_.path + "/records.sqlite";
    ServiceProcess service_;
};

// The tests that hold on either database.
class RecordsOnEachDatabaseTest : public RecordsTest,
                                  public testing::WithParamInterface<std::string> {
  protected:
    void SetUp() override { UseDatabase(GetParam()); }
};
