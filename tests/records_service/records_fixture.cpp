/*
 * Sets up a service on a database for one test, sends it requests and folds each HTTP reply into
 * an Answer. UseDatabase has to come before StartService, because the database's address is handed
 * over among the program's arguments. A submission may be answered before its job has ended, and
 * Settled then polls that job to its end. VerifierLines runs the verifier without the service,
 * which gives tests a second account of the same bytes to compare with.
 */
#include "tests/records_service/records_fixture.h"

#include <chrono>
#include <sstream>
#include <thread>

#include "tests/support/file_text.h"
#include "tests/support/program_run.h"

std::string CommittedReplay(const std::string& name) {
    // The routes through the levels are the product's; the other replays the tests'.
    const char* folder = name.starts_with("clear-level-") ? DEMO_ROUTES : COMMITTED_REPLAYS;
    return FileText(std::string(folder) + "/" + name);
}

std::vector<nlohmann::json> VerifierLines(const std::string& body) {
    ScratchFolder folder("verify");
    // Binary mode and a counted write keep the bytes as they are, zeros included. The file is
    // closed before the verifier opens it.
    FILE* file = std::fopen((folder.path + "/submitted.replay").c_str(), "wb");
    std::fwrite(body.data(), 1, body.size(), file);
    std::fclose(file);
    const ProgramRun run = RunIn(folder.path, VERIFIER, "--verify submitted.replay");
    EXPECT_EQ(run.status, 0) << run.err;
    std::vector<nlohmann::json> lines;
    std::istringstream out(run.out);
    for (std::string line; std::getline(out, line);)
        lines.push_back(nlohmann::json::parse(line));
    return lines;
}

namespace {

Answer Read(const httplib::Result& result) {
    Answer answer;
    // No reply at all, as when the service was killed: the status stays 0 and the body names the
    // error.
    if (!result) {
        answer.body = httplib::to_string(result.error());
        return answer;
    }
    answer.status = result->status;
    answer.body = result->body;
    answer.csp = result->get_header_value("Content-Security-Policy");
    // Broken JSON gives a discarded value here instead of an exception.
    if (result->get_header_value("Content-Type") == "application/json")
        answer.json = nlohmann::json::parse(result->body, nullptr, false);
    return answer;
}

}  // namespace

Answer Get(const ServiceProcess& service, const std::string& path) {
    return Read(service.Client().Get(path.c_str()));
}

Answer Submit(const ServiceProcess& service, const std::string& player, const std::string& body) {
    // Tests send names with newlines, quotes and bytes that are not UTF-8, which must reach the
    // service unchanged.
    const std::string path = "/api/runs?player=" + httplib::detail::encode_query_param(player);
    return Read(service.Client().Post(path.c_str(), body, "application/octet-stream"));
}

Answer Settled(const ServiceProcess& service, const Answer& submitted) {
    if (submitted.status != 202) return submitted;
    const std::string job = "/api/jobs/" + std::to_string(submitted.json["job"].get<long long>());
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(5);
    while (std::chrono::steady_clock::now() < deadline) {
        const Answer answer = Get(service, job);
        const std::string state = answer.json.value("state", "");
        if (state == "done" || state == "refused" || state == "failed") return answer;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    // Out of time: the caller gets the unfinished 202 back.
    return submitted;
}

std::vector<std::string> RecordsTest::VerifierOptions(const std::string& verifier) {
#ifdef VELKOR2_SANITIZED
    // A sanitized program reserves far more address space than any bound would allow.
    return {"--verifier", verifier, "--memory-mib", "0"};
#else
    return {"--verifier", verifier};
#endif
}

void RecordsTest::UseDatabase(const std::string& kind) {
    // Anything else stays on the SQLite file set in the class.
    if (kind != "postgresql") return;
    postgres_ = std::make_unique<PostgresServer>();
    std::string error;
    ASSERT_TRUE(postgres_->Start(&error)) << error;
    database_ = postgres_->CreateDatabase("records");
}

void RecordsTest::StartService(ServiceProcess& service, const std::vector<std::string>& options) {
    std::vector<std::string> arguments = {"--database", database_};
    // A test's own options go last, as some repeat --verifier and count on the later one being
    // used.
    for (const std::vector<std::string>& more : {VerifierOptions(), options})
        arguments.insert(arguments.end(), more.begin(), more.end());
    std::string error;
    ASSERT_TRUE(service.Start(arguments, &error)) << error;
}
