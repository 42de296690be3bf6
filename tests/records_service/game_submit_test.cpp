// The game's Submit (the records screen's, in the window) against the real service: the line it
// shows for a verified best, for a refused file and for a service that is not there.
#include <gio/gio.h>

#include "hosts/gtk/run_submission.h"
#include "tests/records_service/records_fixture.h"
#include "tests/support/case_name.h"

namespace {

struct SubmitCase {
    const char* name;
    const char* replay;  // a committed route's name, or the file itself
    bool service_there;
    const char* line_begins;
};

// The line SubmitRun gives, waited for on the main loop; the deadline only catches a hang.
std::string Submitted(const std::string& url, const std::string& replay) {
    GMainLoop* loop = g_main_loop_new(nullptr, FALSE);
    std::string line = "(no answer)";
    SubmitRun(url, "ann", replay, nullptr, [&](const std::string& said) {
        line = said;
        g_main_loop_quit(loop);
    });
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
    // A port that was just listened on and is now closed.
    ServiceProcess gone;
    StartService(gone, {});
    const int closed = gone.Port();
    gone.Kill(SIGTERM);
    const int port = GetParam().service_there ? service_.Port() : closed;
    const std::string line = Submitted("http://127.0.0.1:" + std::to_string(port) + "/", body);
    EXPECT_EQ(line.rfind(GetParam().line_begins, 0), 0u) << line;
    EXPECT_EQ(line.find('\n'), std::string::npos) << line;
}

INSTANTIATE_TEST_SUITE_P(
    Lines, RecordsGameSubmitTest,
    testing::Values(
        SubmitCase{"a_clear_is_verified_and_ranked", "clear-level-1.replay", true,
                   "verified: level 1 clear in 1497 ticks, rank 1 on the tool board, /runs/1"},
        SubmitCase{"a_bad_file_gets_the_verifiers_line", "velkor2-replay 1\n0 keydown 300\n", true,
                   "submitted.replay:2: "},
        SubmitCase{"no_service_is_told", "clear-level-1.replay", false,
                   "cannot reach the records service: "}),
    [](const testing::TestParamInfo<SubmitCase>& info) { return CaseName(info.param.name); });

}  // namespace
