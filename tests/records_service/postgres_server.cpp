#include "tests/records_service/postgres_server.h"

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <pwd.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <pqxx/pqxx>
#include <thread>
#include <vector>

#include "tests/support/bounded_wait.h"

namespace {

// Far longer than each takes on a loaded machine: only a hang reaches them.
constexpr std::chrono::seconds MAKING_THE_DATA(120);  // initdb
constexpr std::chrono::seconds STARTING(60);
constexpr std::chrono::seconds STOPPING(30);
// One probe of the starting server: a port that takes the connection and never answers would
// otherwise hold it past STARTING.
constexpr int PROBE_SECONDS = 10;

// The user the server runs as: postgres when we are root, else ourselves.
struct RunAs {
    uid_t uid;
    gid_t gid;
};

RunAs ServerUser() {
    if (geteuid() != 0) return {geteuid(), getegid()};
    const passwd* user = getpwnam("postgres");
    return user ? RunAs{user->pw_uid, user->pw_gid} : RunAs{65534, 65534};
}

// Starts the program as the server's user, with its output in `log`; dies with the test.
pid_t Spawn(const std::vector<std::string>& arguments, const std::string& log) {
    std::vector<char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    const RunAs user = ServerUser();
    const pid_t test = getpid();
    const pid_t child = fork();
    if (child == 0) {
        if (setgid(user.gid) != 0 || setuid(user.uid) != 0) _exit(126);
        // After the change of user, which clears it.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (getppid() != test) _exit(127);
        if (freopen(log.c_str(), "a", stdout) == nullptr || dup2(STDOUT_FILENO, STDERR_FILENO) < 0)
            _exit(125);
        execv(argv[0], argv.data());
        _exit(127);
    }
    return child;
}

int FreePort() {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size);
    close(fd);
    return ntohs(address.sin_port);
}

std::string Url(int port, const std::string& database) {
    return "postgresql://postgres@127.0.0.1:" + std::to_string(port) + "/" + database;
}

}  // namespace

bool PostgresServer::Start(std::string* error) {
    char pattern[] = "/tmp/velkor2-postgres-XXXXXX";
    if (mkdtemp(pattern) == nullptr) {
        *error = "no scratch folder";
        return false;
    }
    folder_ = pattern;
    const RunAs user = ServerUser();
    if (chown(folder_.c_str(), user.uid, user.gid) != 0) {
        *error = "cannot give " + folder_ + " to the server's user";
        return false;
    }
    const std::string bin = POSTGRES_BIN;
    const std::string log = folder_ + "/log";
    int status = 0;
    const pid_t initdb = Spawn({bin + "/initdb", "-D", folder_ + "/data", "-U", "postgres", "-A",
                                "trust", "-E", "UTF8", "--locale=C", "--no-sync"},
                               log);
    const std::string hung = ReapWithin(initdb, MAKING_THE_DATA, "initdb in " + folder_, &status);
    if (!hung.empty()) {
        *error = hung + "; see " + log;
        return false;
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        *error = "initdb failed; see " + log;
        return false;
    }
    // Another program may take the free port first: then the server stops, and we try another.
    for (int attempt = 0; attempt < 5; ++attempt) {
        port_ = FreePort();
        server_ = Spawn({bin + "/postgres", "-D", folder_ + "/data", "-k", folder_, "-h",
                         "127.0.0.1", "-p", std::to_string(port_), "-c", "fsync=off", "-c",
                         "synchronous_commit=off", "-c", "max_connections=200"},
                        log);
        const auto deadline = WaitClock::now() + STARTING;
        while (WaitClock::now() < deadline) {
            if (waitpid(server_, &status, WNOHANG) == server_) {
                server_ = 0;
                break;
            }
            try {
                // Another test's server may have taken the port first and answer for it: ours
                // then stops, and we try another.
                pqxx::connection probe(Url(port_, "postgres") +
                                       "?connect_timeout=" + std::to_string(PROBE_SECONDS));
                if (pqxx::nontransaction(probe).exec1("SHOW data_directory")[0].as<std::string>() ==
                    folder_ + "/data")
                    return true;
            } catch (const std::exception&) {
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        if (server_ != 0) {
            KillAndReap(server_);
            *error = "postgres (process " + std::to_string(server_) + ") on port " +
                     std::to_string(port_) + " did not answer within " +
                     std::to_string(STARTING.count()) + " s, killed; see " + log;
            server_ = 0;
            return false;
        }
    }
    *error = "postgres ended at each of 5 ports; see " + log;
    return false;
}

std::string PostgresServer::CreateDatabase(const std::string& name) {
    pqxx::connection admin(Url(port_, "postgres"));
    pqxx::nontransaction(admin).exec("CREATE DATABASE " + name);
    return Url(port_, name);
}

PostgresServer::~PostgresServer() {
    if (server_ > 0) {
        // A fast shutdown.
        const std::string hung = EndWithin(server_, SIGINT, STOPPING, "postgres in " + folder_);
        if (!hung.empty()) ADD_FAILURE() << hung;
    }
    std::error_code ignored;
    if (!folder_.empty()) std::filesystem::remove_all(folder_, ignored);
}
