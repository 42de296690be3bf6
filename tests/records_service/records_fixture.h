// A service on a fresh database for one test, and what the tests ask of it.
#pragma once

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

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

class RecordsTest : public testing::Test {
  protected:
    // Starts the service on the test's own SQLite file, with these options added.
    void StartService(const std::vector<std::string>& options = {});
    std::string DatabaseOption() const { return "sqlite:" + folder_.path + "/records.sqlite"; }
    // The options every test's service gets: the verifier and its memory bound.
    static std::vector<std::string> VerifierOptions(const std::string& verifier = VERIFIER);

    ScratchFolder folder_{"records"};
    ServiceProcess service_;
};
