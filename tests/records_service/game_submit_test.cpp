// The game's Submit (the records screen's, in the window) against the real service: the line it
// shows for a verified best, for a refused file and for a service that is not there.
#include <arpa/inet.h>
#include <gio/gio.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "hosts/gtk/run_submission.h"
#include "tests/records_service/records_fixture.h"
#include "tests/support/case_name.h"

namespace {

enum class Where { SERVICE, NOTHING_LISTENS, SILENT_LISTENER };

struct SubmitCase {
    const char* name;
    const char* replay;  // a committed route's name, or the file itself
    Where where;
    const char* line_begins;
};

constexpr guint SILENT_WITHIN_SECONDS = 1;

// A loopback port of the test's own: bound, so no other test's server can take it; refusing
// while it does not listen, and silent when it listens (the kernel accepts, nobody answers).
class OwnPort {
  public:
    explicit OwnPort(bool listens) : fd_(socket(AF_INET, SOCK_STREAM, 0)) {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof address;
        if (bind(fd_, reinterpret_cast<sockaddr*>(&address), size) != 0 ||
            (listens && listen(fd_, 4) != 0) ||
            getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &size) != 0)
            ADD_FAILURE() << "no loopback port";
        port_ = ntohs(address.sin_port);
    }
    ~OwnPort() { close(fd_); }
    OwnPort(const OwnPort&) = delete;
    OwnPort& operator=(const OwnPort&) = delete;
    int Port() const { return port_; }

  private:
    int fd_;
    int port_ = 0;
};

// The line SubmitRun gives, waited for on the main loop; the deadline only catches a hang.
std::string Submitted(const std::string& url, const std::string& replay, guint answer_within) {
    GMainLoop* loop = g_main_loop_new(nullptr, FALSE);
    std::string line = "(no answer)";
    SubmitRun(
        url, "ann", replay, nullptr,
        [&](const std::string& said) {
            line = said;
            g_main_loop_quit(loop);
        },
        answer_within);
    const guint hang = g_timeout_add_seconds(
        120, [](gpointer loop) { return g_main_loop_quit(static_cast<GMainLoop*>(loop)), FALSE; },
        loop);
    g_main_loop_run(loop);
    g_source_remove(hang);
    g_main_loop_unref(loop);
    return line;
}

class RecordsGameSubmitTest : public RecordsTest, public testing::WithParamInterface<SubmitCase> {};

TEST_P(RecordsGameSubmitTest, ShowsTheServicesLine) {
    StartService();
    const std::string replay = GetParam().replay;
    const std::string body =
        replay.find('\n') == std::string::npos ? CommittedReplay(replay) : replay;
    const Where where = GetParam().where;
    const OwnPort own(where == Where::SILENT_LISTENER);
    const int port = where == Where::SERVICE ? service_.Port() : own.Port();
    const std::string line = Submitted(
        "http://127.0.0.1:" + std::to_string(port) + "/", body,
        where == Where::SILENT_LISTENER ? SILENT_WITHIN_SECONDS : SUBMISSION_ANSWER_WITHIN_SECONDS);
    EXPECT_EQ(line.rfind(GetParam().line_begins, 0), 0u) << line;
    EXPECT_EQ(line.find('\n'), std::string::npos) << line;
}

INSTANTIATE_TEST_SUITE_P(
    Lines, RecordsGameSubmitTest,
    testing::Values(
        SubmitCase{"a_clear_is_verified_and_ranked", "clear-level-1.replay", Where::SERVICE,
                   "verified: level 1 clear in 1497 ticks, rank 1 on the tool board, /runs/1"},
        SubmitCase{"a_bad_file_gets_the_verifiers_line", "velkor2-replay 1\n0 keydown 300\n",
                   Where::SERVICE, "submitted.replay:2: "},
        SubmitCase{"no_service_is_told", "clear-level-1.replay", Where::NOTHING_LISTENS,
                   "cannot reach the records service: "},
        SubmitCase{"a_silent_service_is_told", "clear-level-1.replay", Where::SILENT_LISTENER,
                   "the records service did not answer within 1 s"}),
    [](const testing::TestParamInfo<SubmitCase>& info) { return CaseName(info.param.name); });

}  // namespace
